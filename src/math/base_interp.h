#ifndef BASE_INTERP_H
#define BASE_INTERP_H

#include <QVector>

// Finds the block of table points for a query point, by bisection or, for
// correlated queries, by hunting from the previous position. The table is not
// copied: the caller keeps both vectors alive and unchanged in size.
// Invalid input throws the message as const char *.
class Base_interp
{
public:
    Base_interp(QVector<double> &x, const double *y, int m);

    double interp(double x);
    int locate(double x);
    int hunt(double x);

    virtual double rawinterp(int j, double x) = 0;

    int n;
    int mm;
    int jsav;
    int cor;
    int dj;
    const double *xx;
    const double *yy;

private:
    int finishSearch(int jl);
};

#endif // BASE_INTERP_H
