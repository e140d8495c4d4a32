#ifndef SYMMETRICDOTPRODUCTS_H
#define SYMMETRICDOTPRODUCTS_H

#include <QVector>

#include <atomic>
#include <functional>

namespace MatrixOperations {
namespace Detail {

// The dot products of the rows of M for every pair j >= i, each bitwise that of
// VectorOperations::dotProduct, in blocks of rows (on the global pool when multiThreaded).
// rowDone(i, sums) receives row i's n - i sums, sums[0] being row i with itself, from the
// thread that computed them, so that a caller can keep them in whatever form it needs; the
// counter, when given, grows by n - i - 1 for row i. M is only read. False, calling nothing,
// when the rows are empty or of unequal length.
bool symmetricDotProductRows(const QVector<QVector<double>> &M, bool multiThreaded,
    std::atomic<double> *counter, const std::function<void(int i, const long double *sums)> &rowDone);

// The dot products of x with each of the count rows ys, all of p >= 1 elements, into sums, each
// bitwise that of VectorOperations::dotProduct: a row of the matrix above by itself.
void dotProductsWithRows(
    const double *x, const double *const *ys, int count, int p, long double *sums);

} // namespace Detail
} // namespace MatrixOperations

#endif // SYMMETRICDOTPRODUCTS_H
