#ifndef MATRIXOPERATIONS_H
#define MATRIXOPERATIONS_H

#include "functionsformultithreading.h"

#include <QFutureSynchronizer>
#include <QThreadPool>
#include <QVector>
#include <QtConcurrent>

#include <algorithm>
#include <utility>

// Operations on matrices held row by row as QVector<QVector<T>> (outer index = row).
namespace MatrixOperations {

// Transposes M in place on the global thread pool and returns M once every task has finished.
// All rows must hold as many elements as row 0. A matrix whose rows hold no elements ends with
// no rows. The tasks write disjoint elements of storage made private by detachMatrix, so they
// need neither locks nor barriers; the wait is QFutureSynchronizer's, which runs a task that
// has not started yet in the waiting thread, so the call also finishes from inside a pool task
// or with a pool that is busy or allows a single thread.
template <typename T> QVector<QVector<T>> &transpose_inplace_multiThreaded(QVector<QVector<T>> &M)
{
    const int m = M.size();
    if (m == 0)
        return M;
    const int n = M.at(0).size();
    if (m == 1 && n == 1)
        return M;
    for (int r = 1; r < m; ++r)
        Q_ASSERT(M.at(r).size() == n);
    if (n == 0) {
        M.clear();
        return M;
    }

    // An edited setting can leave the pool's maximum at 0 or below; one task still does the work.
    const int k = std::max(1, QThreadPool::globalInstance()->maxThreadCount());

    if (m < n) {
        for (int i = m; i < n; ++i)
            M.append(QVector<T>(m));
    } else if (m > n) {
        for (int r = 0; r < n; ++r)
            M[r].resize(m);
    }
    FunctionsForMultiThreading::detachMatrix(M);

    // Rows by address: once detached, nothing is shared, so no task copies or moves a vector.
    const int rowsNow = M.size();
    QVector<T *> rows(rowsNow);
    for (int r = 0; r < rowsNow; ++r)
        rows[r] = M[r].data();
    T *const *const R = rows.constData();

    const QVector<QVector<int>> lists
        = FunctionsForMultiThreading::createIndexSchedulerForMultiThreading(m, k);
    QFutureSynchronizer<void> synchronizer;
    for (const QVector<int> &list : lists) {
        synchronizer.addFuture(QtConcurrent::run([list, R, m, n]() {
            using std::swap;
            const int square = std::min(m, n);
            for (int r : list) {
                if (r < square) {
                    for (int i = r + 1; i < square; ++i)
                        swap(R[r][i], R[i][r]);
                    // Wide: the tail of row r becomes column r of the appended rows.
                    for (int i = square; i < n; ++i)
                        R[i][r] = std::move(R[r][i]);
                } else {
                    // Tall: row r becomes column r of the lengthened first rows.
                    for (int i = 0; i < n; ++i)
                        R[i][r] = std::move(R[r][i]);
                }
            }
        }));
    }
    synchronizer.waitForFinished();

    if (m < n) {
        for (int r = 0; r < m; ++r)
            M[r].resize(m);
    } else if (m > n) {
        M.resize(n);
    }
    return M;
}

} // namespace MatrixOperations

#endif // MATRIXOPERATIONS_H
