#ifndef POLY_INTERP_H
#define POLY_INTERP_H

#include "base_interp.h"

// Polynomial through m points by Neville's algorithm; dy holds the error
// estimate of the last evaluation.
class Poly_interp : public Base_interp
{
public:
    Poly_interp(QVector<double> &x, QVector<double> &y, int m);

    double rawinterp(int j, double x) override;

    double dy;
};

#endif // POLY_INTERP_H
