#ifndef BARYRAT_INTERP_H
#define BARYRAT_INTERP_H

#include "base_interp.h"

// Barycentric rational interpolation of order d over all points (Floater-Hormann).
class BaryRat_interp : public Base_interp
{
public:
    BaryRat_interp(QVector<double> &x, QVector<double> &y, int d);

    double rawinterp(int j, double x) override;
    // Every query uses the whole table, so no block search is needed.
    double interp(double x);

    QVector<double> w;
    int d;
};

#endif // BARYRAT_INTERP_H
