/*
 * Evaluates a rational function through mm consecutive table points: the sample nearest to x, plus
 * one correction per round, the last of which stays in dy.
 */
#include "rat_interp.h"

#include <QVarLengthArray>

#include <cmath>

Rat_interp::Rat_interp(QVector<double> &x, QVector<double> &y, int m)
    : Base_interp(x, y.data(), m)
    , dy(0.0)
{
}

double Rat_interp::rawinterp(int j, double x)
{
    // Keeps a zero numerator from turning into 0/0.
    const double tiny = 1.0e-99;
    const double *xa = &xx[j];
    const double *ya = &yy[j];
    QVarLengthArray<double, 16> c(mm);
    QVarLengthArray<double, 16> d(mm);
    int ns = 0;
    double hh = std::abs(x - xa[0]);
    for (int i = 0; i < mm; ++i) {
        const double h = std::abs(x - xa[i]);
        // On a sample the stored value is the answer, with no error. Returning here also keeps the
        // divisor h in the rounds below from being zero.
        if (h == 0.0) {
            dy = 0.0;
            return ya[i];
        }
        if (h < hh) {
            ns = i;
            hh = h;
        }
        c[i] = ya[i];
        d[i] = ya[i] + tiny;
    }
    // ns now lies one below the nearest sample; at -1 the test below picks c[0].
    double y = ya[ns--];
    for (int m = 1; m < mm; ++m) {
        for (int i = 0; i < mm - m; ++i) {
            const double w = c[i + 1] - d[i];
            const double h = xa[i + m] - x;
            const double t = (xa[i] - x) * d[i] / h;
            double dd = t - c[i + 1];
            if (dd == 0.0)
                throw "Error in routine ratint";
            dd = w / dd;
            d[i] = c[i + 1] * dd;
            c[i] = t * dd;
        }
        if (2 * (ns + 1) < mm - m)
            dy = c[ns + 1];
        else
            dy = d[ns--];
        y += dy;
    }
    return y;
}
