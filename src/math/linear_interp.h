#ifndef LINEAR_INTERP_H
#define LINEAR_INTERP_H

#include "base_interp.h"

// Straight line between two neighbours; the end segments extrapolate.
class Linear_interp : public Base_interp
{
public:
    Linear_interp(QVector<double> &x, QVector<double> &y);

    double rawinterp(int j, double x) override;
};

#endif // LINEAR_INTERP_H
