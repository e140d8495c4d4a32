/*
 * Finds where a query lies in a sorted table, ascending or descending, and passes the start of a
 * block of mm points to the derived class's rawinterp. Each search stores its position and whether
 * it landed near the last one, which decides between hunting and full bisection next time.
 * Searches therefore change the object, so threads must not share one unguarded.
 */
#include "base_interp.h"

#include <algorithm>
#include <cmath>

Base_interp::Base_interp(QVector<double> &x, const double *y, int m)
    : n(x.size())
    , mm(m)
    , jsav(0)
    , cor(0)
    , dj(std::max(1, static_cast<int>(std::pow(static_cast<double>(x.size()), 0.25))))
    , xx(x.data())
    , // non-const access detaches a shared vector, so the pointer stays ours
    yy(y)
{
}

double Base_interp::interp(double x)
{
    const int j = cor ? hunt(x) : locate(x);
    return rawinterp(j, x);
}

int Base_interp::finishSearch(int jl)
{
    // With 100 points dj is 3, so a move of up to 3 positions makes the next interp call hunt.
    cor = std::abs(jl - jsav) > dj ? 0 : 1;
    jsav = jl;
    // Centres the block, then clamps it to the table: for n = 10 and mm = 4, jl = 5 gives 4, jl =
    // 0 gives 0 and jl = 8 gives 6.
    return std::max(0, std::min(n - mm, jl - (mm - 2) / 2));
}

int Base_interp::locate(double x)
{
    if (n < 2 || mm < 2 || mm > n)
        throw "locate size error";
    const bool ascending = (xx[n - 1] >= xx[0]);
    int jl = 0;
    int ju = n - 1;
    while (ju - jl > 1) {
        const int jm = (ju + jl) / 2;
        // Comparing with ascending reverses the test for a descending table.
        if ((x >= xx[jm]) == ascending)
            jl = jm;
        else
            ju = jm;
    }
    return finishSearch(jl);
}

int Base_interp::hunt(double x)
{
    if (n < 2 || mm < 2 || mm > n)
        throw "hunt size error";
    const bool ascending = (xx[n - 1] >= xx[0]);
    int jl = jsav;
    int ju = 0;
    int step = 1;
    if (jl < 0 || jl > n - 1) {
        jl = 0;
        ju = n - 1;
    } else if ((x >= xx[jl]) == ascending) {
        // Doubles the step until x is bracketed: from 5 the upper bound tries 6, 8, 12, and so on.
        for (;;) {
            ju = jl + step;
            if (ju >= n - 1) {
                ju = n - 1;
                break;
            }
            if ((x < xx[ju]) == ascending)
                break;
            jl = ju;
            step += step;
        }
    } else {
        ju = jl;
        for (;;) {
            jl = jl - step;
            if (jl <= 0) {
                jl = 0;
                break;
            }
            if ((x >= xx[jl]) == ascending)
                break;
            ju = jl;
            step += step;
        }
    }
    while (ju - jl > 1) {
        const int jm = (ju + jl) / 2;
        if ((x >= xx[jm]) == ascending)
            jl = jm;
        else
            ju = jm;
    }
    return finishSearch(jl);
}
