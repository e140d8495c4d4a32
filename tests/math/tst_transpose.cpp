/*
 * Checks the multithreaded in-place transposition for correct values, for leaving copies of its
 * data alone, and for finishing when the global thread pool is small or full. Expected results
 * come from a plain double loop or are written out by hand, and sit in tables of their own because
 * the call overwrites its argument. Tests that occupy the pool wait with a time limit, so a
 * deadlock shows as a failure and not as a hang. The pool's thread limit is global state, which a
 * scope guard changes and puts back.
 */
#include "finisheswithin.h"
#include "functionsformultithreading.h"
#include "hangguard.h"
#include "matrixoperations.h"

#include <QFutureSynchronizer>
#include <QSemaphore>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

namespace {

// A table without rows or without columns gives a result with no rows, so 3x0 becomes an empty
// table. The width is read from the first row, so all rows must be equally long. A 2x3 table gives
// three rows of two.
template <typename T> QVector<QVector<T>> naiveTranspose(const QVector<QVector<T>> &matrix)
{
    const int m = matrix.size();
    const int n = m ? matrix.at(0).size() : 0;
    QVector<QVector<T>> result(m && n ? n : 0, QVector<T>(m));
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < n; ++c)
            result[c][r] = matrix[r][c];
    return result;
}

// Values that a wrong copy or swap would not reproduce: NaN payloads, -0.0, distinct numbers.
QVector<QVector<double>> doubleMatrix(int m, int n)
{
    QVector<QVector<double>> matrix(m, QVector<double>(n));
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < n; ++c)
            matrix[r][c] = r * 1000.0 + c + 0.25;
    // The special values need at least two rows and two columns; a 1x4 table holds ordinary
    // numbers only.
    if (m > 1 && n > 1) {
        quint64 bits = 0x7FF8000000000ABCULL;
        // Copying the bits sets the exact NaN pattern, low bits included, which must turn up
        // unchanged at [0][1] of the transposed table.
        std::memcpy(&matrix[1][0], &bits, sizeof bits);
        matrix[0][1] = -0.0;
    }
    return matrix;
}

QVector<QVector<QString>> textMatrix(int m, int n)
{
    QVector<QVector<QString>> matrix(m, QVector<QString>(n));
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < n; ++c)
            matrix[r][c] = QStringLiteral("%1,%2").arg(r).arg(c);
    if (m > 0 && n > 1)
        matrix[0][1] = QString(); // a null text stays null
    return matrix;
}

// Compares bytes because == would not do: a NaN differs from itself, and -0.0 equals 0.0. Row
// lengths are compared first, so memcmp stays within both rows.
bool bitwiseEqual(const QVector<QVector<double>> &a, const QVector<QVector<double>> &b)
{
    if (a.size() != b.size())
        return false;
    for (int r = 0; r < a.size(); ++r) {
        if (a[r].size() != b[r].size())
            return false;
        if (a[r].size()
            && std::memcmp(a[r].constData(), b[r].constData(), a[r].size() * sizeof(double)))
            return false;
    }
    return true;
}

bool textEqual(const QVector<QVector<QString>> &a, const QVector<QVector<QString>> &b)
{
    // QString's == takes a null and an empty text as equal, hence the isNull pass below. This
    // comparison also settles that the shapes agree, which keeps the indices of that pass in
    // range.
    if (a != b)
        return false;
    for (int r = 0; r < a.size(); ++r)
        for (int c = 0; c < a[r].size(); ++c)
            if (a[r][c].isNull() != b[r][c].isNull())
                return false;
    return true;
}

// Sets the global pool's thread limit for one scope. The destructor restores it because a failing
// QVERIFY returns from the test early, and the limit would otherwise carry over into later tests.
class PoolMaximum
{
public:
    explicit PoolMaximum(int maximum)
        : d_saved(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(maximum);
    }
    ~PoolMaximum()
    {
        QThreadPool::globalInstance()->setMaxThreadCount(d_saved);
    }

private:
    int d_saved;
};

// A check run as a pool task. Its hand-off and verdict are shared with the task, which a
// failure leaves running.
class PoolCheck
{
public:
    explicit PoolCheck(const std::function<bool()> &check)
        : d_state(std::make_shared<State>())
    {
        // The task captures its own reference to the state, not this, so it can still store its
        // verdict after a timed-out test has destroyed the PoolCheck. The task is handed over
        // here, not in passesWithin.
        const std::shared_ptr<State> state = d_state;
        d_future = state->handOff.run([state, check] { state->passed = check(); });
    }
    bool passesWithin(int milliseconds) const
    {
        // After a timeout the verdict stays unread, since the task may still be writing it.
        if (!finishesWithin(milliseconds, d_future))
            return false;
        d_state->handOff.collect();
        return d_state->passed;
    }

private:
    struct State
    {
        FunctionsForMultiThreading::TaskHandOff handOff;
        bool passed = false;
    };
    std::shared_ptr<State> d_state;
    QFuture<void> d_future;
};

} // namespace

class TestTranspose : public QObject
{
    Q_OBJECT

private slots:
    void shapes_data();
    void shapes();
    void valuesOfTwoByThree();
    void sharedCopyStaysUnchanged();
    void finishesInsidePoolTaskWithOneThread();
    void finishesWhilePoolIsBusy();
};

void TestTranspose::shapes_data()
{
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("poolMaximum");
    const QList<QPair<int, int>> shapes { { 0, 0 }, { 1, 1 }, { 1, 4 }, { 4, 1 }, { 2, 3 },
        { 3, 2 }, { 5, 5 }, { 3, 0 }, { 7, 3 }, { 3, 7 }, { 130, 130 }, { 65, 131 }, { 131, 65 } };
    // Each of the 13 shapes meets each of the 7 limits, 91 rows in all. Qt's pool keeps using at
    // least one thread when the limit is 0 or negative.
    for (const auto &shape : shapes)
        for (int maximum : { 1, 2, 3, 8, 64, 0, -1 })
            QTest::addRow("%dx%d pool %d", shape.first, shape.second, maximum)
                << shape.first << shape.second << maximum;
}

void TestTranspose::shapes()
{
    QFETCH(int, m);
    QFETCH(int, n);
    QFETCH(int, poolMaximum);
    PoolMaximum pool(poolMaximum);

    QVector<QVector<double>> numbers = m ? doubleMatrix(m, n) : QVector<QVector<double>>();
    const QVector<QVector<double>> expectedNumbers = naiveTranspose(numbers);
    QVERIFY(
        bitwiseEqual(MatrixOperations::transpose_inplace_multiThreaded(numbers), expectedNumbers));

    QVector<QVector<QString>> texts = m ? textMatrix(m, n) : QVector<QVector<QString>>();
    const QVector<QVector<QString>> expectedTexts = naiveTranspose(texts);
    QVERIFY(textEqual(MatrixOperations::transpose_inplace_multiThreaded(texts), expectedTexts));
}

void TestTranspose::valuesOfTwoByThree()
{
    QVector<QVector<int>> matrix { { 1, 2, 3 }, { 4, 5, 6 } };
    MatrixOperations::transpose_inplace_multiThreaded(matrix);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(matrix, (QVector<QVector<int>> { { 1, 4 }, { 2, 5 }, { 3, 6 } }));
    MatrixOperations::transpose_inplace_multiThreaded(matrix);
    QCOMPARE(matrix, (QVector<QVector<int>> { { 1, 2, 3 }, { 4, 5, 6 } }));
}

void TestTranspose::sharedCopyStaysUnchanged()
{
    // Square, wide and tall, each with the second row that at(1) below needs.
    for (const auto &shape : { qMakePair(4, 4), qMakePair(2, 5), qMakePair(5, 2) }) {
        QVector<QVector<double>> matrix = doubleMatrix(shape.first, shape.second);
        // Built anew and not copied from matrix: a copy would share its data, and a write reaching
        // the shared data would change both sides of the comparison.
        const QVector<QVector<double>> before = doubleMatrix(shape.first, shape.second);
        const QVector<QVector<double>> copy = matrix;
        const QVector<double> rowCopy = matrix.at(1);
        MatrixOperations::transpose_inplace_multiThreaded(matrix);
        QVERIFY(bitwiseEqual(copy, before));
        QVERIFY(bitwiseEqual(
            QVector<QVector<double>> { rowCopy }, QVector<QVector<double>> { before.at(1) }));
        QVERIFY(bitwiseEqual(matrix, naiveTranspose(before)));
    }
}

void TestTranspose::finishesInsidePoolTaskWithOneThread()
{
    // The transposition runs on the pool's only thread, so it would never end if it waited for a
    // task that is still queued.
    PoolMaximum pool(1);
    const PoolCheck outer([]() {
        QVector<QVector<double>> matrix = doubleMatrix(30, 20);
        const QVector<QVector<double>> expected = naiveTranspose(matrix);
        MatrixOperations::transpose_inplace_multiThreaded(matrix);
        return bitwiseEqual(matrix, expected);
    });
    QVERIFY(outer.passesWithin(HangGuard::ms));
}

void TestTranspose::finishesWhilePoolIsBusy()
{
    PoolMaximum pool(2);
    QSemaphore release;
    FunctionsForMultiThreading::TaskHandOff handOff;
    // Declared after the semaphore and the hand-off, so it is destroyed first; its destructor
    // waits for the sleepers, which still use the semaphore.
    QFutureSynchronizer<void> sleepers;
    for (int i = 0; i < 2; ++i)
        sleepers.addFuture(handOff.run([&release]() { release.acquire(); }));

    // Shared with the transposing thread, which a failure leaves running.
    const auto matrix = std::make_shared<QVector<QVector<QString>>>(textMatrix(9, 4));
    const QVector<QVector<QString>> expected = naiveTranspose(*matrix);
    const bool finished = finishesWithin(
        HangGuard::ms, [matrix]() { MatrixOperations::transpose_inplace_multiThreaded(*matrix); });
    // Must come before QVERIFY(finished): a failure there returns at once, and the destructor of
    // sleepers would wait forever for tasks still blocked in acquire().
    release.release(2);
    QVERIFY(finished);
    sleepers.waitForFinished();
    handOff.collect();
    QVERIFY(textEqual(*matrix, expected));

    // Two pool tasks, each transposing its own table while they fill the pool.
    const PoolCheck first([]() {
        QVector<QVector<double>> a = doubleMatrix(300, 200);
        const QVector<QVector<double>> expectedA = naiveTranspose(a);
        return bitwiseEqual(MatrixOperations::transpose_inplace_multiThreaded(a), expectedA);
    });
    const PoolCheck second([]() {
        QVector<QVector<double>> b = doubleMatrix(200, 300);
        const QVector<QVector<double>> expectedB = naiveTranspose(b);
        return bitwiseEqual(MatrixOperations::transpose_inplace_multiThreaded(b), expectedB);
    });
    // Both tasks were handed over when first and second were constructed, so they can overlap
    // before the first wait begins.
    QVERIFY(first.passesWithin(HangGuard::ms));
    QVERIFY(second.passesWithin(HangGuard::ms));
}

QTEST_GUILESS_MAIN(TestTranspose)
#include "tst_transpose.moc"
