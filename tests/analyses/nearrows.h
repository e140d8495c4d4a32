#ifndef NEARROWS_H
#define NEARROWS_H

// Tables of doubles compared cell by cell within an absolute tolerance.

#include <QVector>

#include <cmath>

namespace NearRows {

using Rows = QVector<QVector<double>>;

// Same shape, and every cell within tolerance (scale ±1: the cell or its negative).
inline bool cellsNear(
    const Rows &actual, const Rows &expected, double tolerance, int column, double scale)
{
    for (int r = 0; r < expected.size(); ++r)
        if (!(std::abs(actual.at(r).at(column) - scale * expected.at(r).at(column)) <= tolerance))
            return false;
    return true;
}

inline bool sameShape(const Rows &actual, const Rows &expected)
{
    if (actual.size() != expected.size())
        return false;
    for (int r = 0; r < expected.size(); ++r)
        if (actual.at(r).size() != expected.at(r).size())
            return false;
    return true;
}

inline bool equal(const Rows &actual, const Rows &expected, double tolerance)
{
    if (!sameShape(actual, expected))
        return false;
    for (int c = 0; c < expected.value(0).size(); ++c)
        if (!cellsNear(actual, expected, tolerance, c, 1.0))
            return false;
    return true;
}

// Each column of actual is that of expected or its negative: an eigenvector's sign is free.
inline bool equalUpToColumnSign(const Rows &actual, const Rows &expected, double tolerance)
{
    if (!sameShape(actual, expected))
        return false;
    for (int c = 0; c < expected.value(0).size(); ++c)
        if (!cellsNear(actual, expected, tolerance, c, 1.0)
            && !cellsNear(actual, expected, tolerance, c, -1.0))
            return false;
    return true;
}

} // namespace NearRows

#endif // NEARROWS_H
