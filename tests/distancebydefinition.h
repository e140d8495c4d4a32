#ifndef DISTANCEBYDEFINITION_H
#define DISTANCEBYDEFINITION_H

#include <QPair>
#include <QVector>

#include <cmath>

// The biased distance covariance and distance correlation of two equally long vectors from
// their definition, in long double: the means of the products of the double-centred matrices
// of the distances. O(n²), a reference for small tests only.
inline QPair<double, double> distanceByDefinition(
    const QVector<double> &x, const QVector<double> &y)
{
    const int n = x.size();
    const auto centred = [n](const QVector<double> &v) {
        QVector<QVector<long double>> a(n, QVector<long double>(n));
        QVector<long double> rows(n, 0.0L);
        long double all = 0.0L;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                a[i][j] = std::fabs(static_cast<long double>(v.at(i)) - v.at(j));
                rows[i] += a[i][j] / n;
                all += a[i][j] / (n * n);
            }
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                a[i][j] += all - rows.at(i) - rows.at(j);
        return a;
    };
    const auto a = centred(x);
    const auto b = centred(y);
    long double ab = 0.0L;
    long double aa = 0.0L;
    long double bb = 0.0L;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            ab += a[i][j] * b[i][j] / (n * n);
            aa += a[i][j] * a[i][j] / (n * n);
            bb += b[i][j] * b[i][j] / (n * n);
        }
    return { double(std::sqrt(ab)), double(std::sqrt(ab / std::sqrt(aa * bb))) };
}

#endif // DISTANCEBYDEFINITION_H
