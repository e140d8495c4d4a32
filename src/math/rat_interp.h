#ifndef RAT_INTERP_H
#define RAT_INTERP_H

#include "base_interp.h"

// Diagonal rational function through m points (Bulirsch-Stoer); dy holds the
// error estimate of the last evaluation.
class Rat_interp : public Base_interp
{
public:
    Rat_interp(QVector<double> &x, QVector<double> &y, int m);

    double rawinterp(int j, double x) override;

    double dy;
};

#endif // RAT_INTERP_H
