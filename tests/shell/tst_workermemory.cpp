#include "hangguard.h"
#include "matrixoperations.h"
#include "memoryrelease.h"
#include "processcontroler.h"
#include "scriptedworker.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Matrix = MatrixOperations::Matrix;

namespace {

// Entry (i, j) = (i + 2j) mod 7 - 3: exact small integers, so that every order of the sums gives
// the same bits.
Matrix counted(int rows, int columns)
{
    Matrix m(rows, QVector<double>(columns));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            m[i][j] = double((i + 2 * j) % 7 - 3);
    return m;
}

} // namespace

// What a command's products keep between calls goes back once its worker goes, and a product
// after that gives the same bits.
class TestWorkerMemory : public QObject
{
    Q_OBJECT

private slots:
    void productBuffersGoBackWithTheWorker();
};

void TestWorkerMemory::productBuffersGoBackWithTheWorker()
{
    // 64 rows of A times 57 x 5,000: packed, a buffer of 57 x 5,000 doubles and more per thread.
    const Matrix A = counted(64, 57);
    const Matrix B = counted(57, 5000);
    auto product = std::make_shared<Matrix>();
    auto keptAtTheEnd = std::make_shared<int>(0);
    QAtomicInt destructions;
    ProcessControler controller;
    QSignalSpy stopped(&controller, &ProcessControler::processStopped);
    controller.startProcess(new ScriptedWorker(
        [=](ScriptedWorker *) {
            *product = MatrixOperations::matrix1_x_matrix2_multiThreaded(A, B);
            *keptAtTheEnd = MemoryRelease::keptProductBuffers();
        },
        &destructions));
    QVERIFY(stopped.wait(HangGuard::ms));
    QTRY_COMPARE_WITH_TIMEOUT(destructions.loadAcquire(), 1, HangGuard::ms);
    QVERIFY2(*keptAtTheEnd >= 1, "the product kept no buffer to give back");
    QCOMPARE(MemoryRelease::keptProductBuffers(), 0);
    QCOMPARE(MatrixOperations::matrix1_x_matrix2_multiThreaded(A, B), *product);
}

QTEST_MAIN(TestWorkerMemory)

#include "tst_workermemory.moc"
