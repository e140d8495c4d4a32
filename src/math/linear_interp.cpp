/*
 * Evaluates the line through points j and j + 1; equal abscissae give yy[j].
 */
#include "linear_interp.h"

Linear_interp::Linear_interp(QVector<double> &x, QVector<double> &y)
    : Base_interp(x, y.data(), 2)
{
}

double Linear_interp::rawinterp(int j, double x)
{
    if (xx[j] == xx[j + 1])
        return yy[j];
    return yy[j] + ((x - xx[j]) / (xx[j + 1] - xx[j])) * (yy[j + 1] - yy[j]);
}
