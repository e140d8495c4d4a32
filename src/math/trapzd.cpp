#include "trapzd.h"

// The plain-function form, compiled once here so the template is always checked.
template class Trapzd<double (*)(const double &)>;
