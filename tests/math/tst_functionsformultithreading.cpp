/*
 * Checks helpers that divide index ranges into work for several threads and that give a matrix
 * buffers of its own. The tests of blocks, schedules and sequences compare whole containers with
 * hand-made ones, so the order of the entries and empty lists count too. The matrix tests compare
 * buffer addresses instead, because a shared and an unshared QVector are equal by value.
 */
#include "functionsformultithreading.h"

#include <QtTest>

#include <algorithm>

using Blocks = QList<QPair<int, int>>;
using Lists = QVector<QVector<int>>;

// Qt Test calls a slot ending in _data first and then runs the slot of the same stem once for each
// row it added.
class TestFunctionsForMultiThreading : public QObject
{
    Q_OBJECT

private slots:
    void indexBlocks_data();
    void indexBlocks();
    void indexScheduler_data();
    void indexScheduler();
    void sequence_data();
    void sequence();
    void shuffledSequenceIsPermutation();
    void detachMatrixUnsharesEveryRow();
    void detachMatrixKeepsUnsharedBuffers();
};

void TestFunctionsForMultiThreading::indexBlocks_data()
{
    // QFETCH looks columns up by name at run time, so these names must match the variables fetched
    // in indexBlocks().
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("k");
    QTest::addColumn<Blocks>("expected");
    // Hand-computed: q = n / k, the first n mod k blocks one longer.
    QTest::newRow("10 by 4") << 10 << 4 << Blocks { { 0, 3 }, { 3, 6 }, { 6, 8 }, { 8, 10 } };
    QTest::newRow("8 by 4") << 8 << 4 << Blocks { { 0, 2 }, { 2, 4 }, { 4, 6 }, { 6, 8 } };
    // With more blocks than indexes the empty ones are left out: q = 0 and 3 mod 8 = 3, so three
    // blocks of one index remain.
    QTest::newRow("3 by 8") << 3 << 8 << Blocks { { 0, 1 }, { 1, 2 }, { 2, 3 } };
    QTest::newRow("k 1") << 5 << 1 << Blocks { { 0, 5 } };
    QTest::newRow("n 0") << 0 << 4 << Blocks {};
    QTest::newRow("k 0") << 10 << 0 << Blocks {};
    QTest::newRow("k negative") << 10 << -2 << Blocks {};
    QTest::newRow("n negative") << -3 << 2 << Blocks {};
}

void TestFunctionsForMultiThreading::indexBlocks()
{
    QFETCH(int, n);
    QFETCH(int, k);
    QFETCH(Blocks, expected);
    QCOMPARE(FunctionsForMultiThreading::createIndexBlocksForMultiThreading(n, k), expected);
}

void TestFunctionsForMultiThreading::indexScheduler_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("k");
    QTest::addColumn<Lists>("expected");
    // Index i goes to list i mod k, so 0 to 4 are dealt out in turn to two lists.
    QTest::newRow("5 by 2") << 5 << 2 << Lists { { 0, 2, 4 }, { 1, 3 } };
    // Unlike the blocks, the schedule keeps k lists even if some stay empty, so a caller can index
    // it by thread.
    QTest::newRow("2 by 4") << 2 << 4 << Lists { { 0 }, { 1 }, {}, {} };
    QTest::newRow("n 0") << 0 << 3 << Lists { {}, {}, {} };
    QTest::newRow("k 0") << 5 << 0 << Lists {};
    QTest::newRow("k negative") << 5 << -1 << Lists {};
}

void TestFunctionsForMultiThreading::indexScheduler()
{
    QFETCH(int, n);
    QFETCH(int, k);
    QFETCH(Lists, expected);
    QCOMPARE(FunctionsForMultiThreading::createIndexSchedulerForMultiThreading(n, k), expected);
}

void TestFunctionsForMultiThreading::sequence_data()
{
    QTest::addColumn<int>("countOrEnd");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("step");
    QTest::addColumn<QVector<int>>("expected");
    // With step 1 the first argument is a count, with a larger step it is an end that is itself
    // excluded: 3 from 7 gives 7, 8, 9, but 10 from 4 by 3 stops after 7.
    QTest::newRow("count 3 from 7") << 3 << 7 << 1 << QVector<int> { 7, 8, 9 };
    QTest::newRow("end 10 from 4 by 3") << 10 << 4 << 3 << QVector<int> { 4, 7 };
    QTest::newRow("count 0") << 0 << 5 << 1 << QVector<int> {};
    QTest::newRow("end below start") << 2 << 4 << 2 << QVector<int> {};
    QTest::newRow("step 0") << 10 << 0 << 0 << QVector<int> {};
    QTest::newRow("step negative") << 10 << 0 << -1 << QVector<int> {};
}

void TestFunctionsForMultiThreading::sequence()
{
    QFETCH(int, countOrEnd);
    QFETCH(int, start);
    QFETCH(int, step);
    QFETCH(QVector<int>, expected);
    QCOMPARE(FunctionsForMultiThreading::createSequenceOfIndexes(countOrEnd, start, step, false),
        expected);
}

void TestFunctionsForMultiThreading::shuffledSequenceIsPermutation()
{
    QVector<int> shuffled = FunctionsForMultiThreading::createSequenceOfIndexes(200, 0, 1, true);
    QCOMPARE(shuffled.size(), 200);
    // 200 values staying in order by chance has probability 1/200!.
    QVERIFY(!std::is_sorted(shuffled.cbegin(), shuffled.cend()));
    // Sorting back must give 0 to 199, which rules out lost and repeated values.
    std::sort(shuffled.begin(), shuffled.end());
    QCOMPARE(shuffled, FunctionsForMultiThreading::createSequenceOfIndexes(200));
    QCOMPARE(
        FunctionsForMultiThreading::createSequenceOfIndexes(1, 5, 1, true), QVector<int> { 5 });
}

void TestFunctionsForMultiThreading::detachMatrixUnsharesEveryRow()
{
    QVector<QVector<double>> matrix { { 1, 2 }, { 3, 4 }, { 5, 6 } };
    // Copying shares the outer buffer, and rowCopy adds another reference to row 1, so both levels
    // have something to detach.
    const QVector<QVector<double>> copy = matrix;
    const QVector<double> rowCopy = matrix.at(1);
    FunctionsForMultiThreading::detachMatrix(matrix);
    QVERIFY(matrix.isDetached());
    for (int r = 0; r < matrix.size(); ++r) {
        QVERIFY(matrix.at(r).isDetached());
        // at() and constData() never detach. A non-const operator[] here would unshare the row
        // itself and hide a failure of detachMatrix().
        QVERIFY(matrix.at(r).constData() != copy.at(r).constData());
    }
    QVERIFY(matrix.at(1).constData() != rowCopy.constData());
    matrix[1][0] = 30;
    QCOMPARE(copy.at(1).at(0), 3.0);
    QCOMPARE(rowCopy.at(0), 3.0);
}

void TestFunctionsForMultiThreading::detachMatrixKeepsUnsharedBuffers()
{
    QVector<QVector<QString>> matrix { { "a", "b" }, { "c", "d" } };
    // Addresses are taken before the call, since equal addresses afterwards prove that unshared
    // buffers were not reallocated.
    const void *outer = matrix.constData();
    const QString *row0 = matrix.at(0).constData();
    const QString *row1 = matrix.at(1).constData();
    QVector<QVector<QString>> &result = FunctionsForMultiThreading::detachMatrix(matrix);
    QCOMPARE(&result, &matrix);
    QCOMPARE(static_cast<const void *>(matrix.constData()), outer);
    QCOMPARE(matrix.at(0).constData(), row0);
    QCOMPARE(matrix.at(1).constData(), row1);

    QVector<QVector<QString>> empty;
    QVERIFY(FunctionsForMultiThreading::detachMatrix(empty).isEmpty());
}

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestFunctionsForMultiThreading)
#include "tst_functionsformultithreading.moc"
