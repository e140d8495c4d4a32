#ifndef SPLINE_INTERP_H
#define SPLINE_INTERP_H

#include "base_interp.h"

// Cubic spline; an end slope above 0.99e99 gives a natural end there.
class Spline_interp : public Base_interp
{
public:
    Spline_interp(QVector<double> &x, QVector<double> &y, double yp1 = 1.e99, double ypn = 1.e99);
    Spline_interp(QVector<double> &x, const double *y, double yp1 = 1.e99, double ypn = 1.e99);

    void sety2(const double *xv, const double *yv, double yp1, double ypn);
    double rawinterp(int j, double x) override;

    QVector<double> y2;
};

#endif // SPLINE_INTERP_H
