/*
 * Factors a square matrix into L and U with scaled partial pivoting, then reuses the factors for
 * solving, inversion, the determinant and refinement of a solution. The constructor does the
 * elimination once. solve, inverse and mprove first pass through checkSolvable, which sets success
 * afresh for the call, then run substitute on one column at a time. A matrix found singular stays
 * marked so, and these calls then return with their output untouched.
 */
#include "ludcmp.h"

#include <cmath>

namespace {
const char *singularText = "Singular matrix in LUdcmp";
const char *badSizesText = "LUdcmp::solve bad sizes";
} // namespace

LUdcmp::LUdcmp(QVector<QVector<double>> &a)
    : order(a.size())
    , factors(a)
    , permutation(a.size(), 0)
    , sign(1.0)
    , source(a)
    , success(true)
    , singular(false)
{
    const int n = order;
    QVector<double> scale(n);
    for (int i = 0; i < n; ++i) {
        double big = 0.0;
        const double *row = a[i].constData();
        for (int j = 0; j < n; ++j) {
            const double temp = std::abs(row[j]);
            if (temp > big) // a NaN never counts as largest
                big = temp;
        }
        if (big == 0.0) {
            singular = true;
            success = false;
            message = QString::fromLatin1(singularText);
        }
        scale[i] = 1.0 / big;
    }
    for (int k = 0; k < n; ++k) {
        double big = 0.0;
        int imax = k;
        for (int i = k; i < n; ++i) {
            // Scaling by the row's largest element keeps a row's units from deciding the pivot:
            // for rows {2, 100} and {1, 1} the candidates are 0.02 and 1, so the second row moves
            // up although 2 > 1.
            const double temp = scale[i] * std::abs(factors[i][k]);
            if (temp > big) {
                big = temp;
                imax = i;
            }
        }
        if (imax != k) {
            // Whole rows move, multipliers left of the diagonal included, so substitute can replay
            // the exchanges as it goes.
            factors[imax].swap(factors[k]);
            sign = -sign;
            // Row k's own scale is not read again, so a one-way copy is enough.
            scale[imax] = scale[k];
        }
        permutation[k] = imax;
        double *pivotRow = factors[k].data();
        if (pivotRow[k] == 0.0) {
            // The factors stay usable for det(); solving with them would divide by the stand-in.
            pivotRow[k] = 1.0e-40;
            singular = true;
            success = false;
            message = QString::fromLatin1(singularText);
        }
        for (int i = k + 1; i < n; ++i) {
            double *row = factors[i].data();
            // The multiplier is stored where elimination leaves a zero: under pivot row {1, 1},
            // row {2, 100} becomes {2, 98}.
            const double multiplier = row[k] /= pivotRow[k];
            for (int j = k + 1; j < n; ++j)
                row[j] -= multiplier * pivotRow[j];
        }
    }
}

bool LUdcmp::checkSolvable(bool sizesMatch)
{
    // A call with bad sizes must not block later ones; only singular persists.
    success = true;
    if (!sizesMatch) {
        success = false;
        message = QString::fromLatin1(badSizesText);
    } else if (singular) {
        success = false;
        message = QString::fromLatin1(singularText);
    }
    return success;
}

void LUdcmp::substitute(double *x) const
{
    const int n = order;
    int first = -1; // first non-zero position of the permuted right-hand side
    for (int i = 0; i < n; ++i) {
        const int ip = permutation[i];
        double sum = x[ip];
        x[ip] = x[i];
        const double *row = factors[i].constData();
        if (first >= 0) {
            for (int j = first; j < i; ++j)
                sum -= row[j] * x[j];
        } else if (sum != 0.0) { // NaN counts as non-zero
            // Zeros before this position add nothing to the sums, which shortens the work for the
            // unit columns of inverse.
            first = i;
        }
        x[i] = sum;
    }
    for (int i = n - 1; i >= 0; --i) {
        const double *row = factors[i].constData();
        double sum = x[i];
        for (int j = i + 1; j < n; ++j)
            sum -= row[j] * x[j];
        x[i] = sum / row[i];
    }
}

void LUdcmp::solve(QVector<double> &b, QVector<double> &x)
{
    if (!checkSolvable(b.size() == order && x.size() == order))
        return;
    x = b;
    substitute(x.data());
}

void LUdcmp::solve(QVector<QVector<double>> &b, QVector<QVector<double>> &x)
{
    // Every row is checked, not only the first, so that a ragged matrix is never read past its end.
    bool sizesMatch = b.size() == order && x.size() == b.size();
    const int m = b.isEmpty() ? 0 : b[0].size();
    for (int i = 0; sizesMatch && i < b.size(); ++i)
        sizesMatch = b[i].size() == m && x[i].size() == m;
    if (!checkSolvable(sizesMatch))
        return;
    QVector<double> column(order);
    for (int j = 0; j < m; ++j) {
        for (int i = 0; i < order; ++i)
            column[i] = b[i][j];
        substitute(column.data());
        for (int i = 0; i < order; ++i)
            x[i][j] = column[i];
    }
}

void LUdcmp::inverse(QVector<QVector<double>> &ainv)
{
    if (!checkSolvable(true))
        return;
    ainv = QVector<QVector<double>>(order, QVector<double>(order, 0.0));
    for (int i = 0; i < order; ++i)
        ainv[i][i] = 1.0;
    // One matrix can be both input and output because solve copies each column out before writing
    // it back.
    solve(ainv, ainv);
}

double LUdcmp::det()
{
    // L has a unit diagonal, so U's diagonal and the exchange sign suffice: −1 · 1 · 98 = −98 for
    // the rows {2, 100} and {1, 1}.
    double dd = sign;
    for (int i = 0; i < order; ++i)
        dd *= factors[i][i];
    return dd;
}

void LUdcmp::mprove(QVector<double> &b, QVector<double> &x)
{
    if (!checkSolvable(b.size() == order && x.size() == order))
        return;
    const int n = order;
    QVector<double> r(n);
    for (int i = 0; i < n; ++i) {
        const double *row = source[i].constData();
        // A·x and b nearly cancel, so the residual is accumulated in long double and rounded once
        // at the end.
        long double sdp = 0.0L;
        for (int j = 0; j < n; ++j)
            sdp += static_cast<long double>(row[j]) * static_cast<long double>(x[j]);
        sdp -= b[i];
        r[i] = static_cast<double>(sdp);
    }
    substitute(r.data());
    for (int i = 0; i < n; ++i)
        x[i] -= r[i];
}
