#include "../childprocess.h"
#include "dataset.h"
#include "hangguard.h"
#include "independentcomponentanalysisworkerclass.h"
#include "processcontroler.h"
#include "result.h"
#include "threadcputime.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <random>

namespace {

// Set in the child to the bytes its address space may grow by once its data are made.
const char childVariable[] = "CORVALA_TEST_STOP_CHILD";

const int variables = 60;
const int items = 400;

// Random data, the same every run: 60 variables of 400 items, so that each run decomposes
// 60 × 60 matrices, past the size OpenBLAS does on the stack.
QSharedPointer<BaseDataset> randomDataset(QStringList &variableNames, QStringList &itemNames)
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    for (int i = 0; i < items; ++i)
        itemNames.append(QStringLiteral("i%1").arg(i));
    dataset->header(BaseMatrix::column).append(itemNames);
    std::mt19937 generator(109);
    std::normal_distribution<double> normal;
    for (int v = 0; v < variables; ++v) {
        QVector<double> row(items);
        for (double &value : row)
            value = normal(generator);
        variableNames.append(QStringLiteral("v%1").arg(v));
        dataset->appendVector<double>(variableNames.last(), row, BaseMatrix::row);
    }
    return dataset;
}

QList<int> indexes(int count)
{
    QList<int> list;
    for (int i = 0; i < count; ++i)
        list.append(i);
    return list;
}

// Eight runs at once on four pool threads, each calling LAPACK every iteration and stopping only
// on Stop: no convergence to wait for.
IndependentComponentAnalysisWorkerClass::Parameters endlessRuns()
{
    IndependentComponentAnalysisWorkerClass::Parameters p;
    QStringList variableNames;
    QStringList itemNames;
    p.d_dataset = randomDataset(variableNames, itemNames);
    p.d_clusteringCorrelationThreshold = 0.9;
    p.d_contrastFunction = QStringLiteral("Hyperbolic tangent");
    p.d_credibilityIndexThreshold = 0.5;
    p.d_epsilon = 0.0;
    p.d_maximumIterations = std::numeric_limits<int>::max();
    p.d_multiThreadMode = QStringLiteral("Perform runs simultaneously, each within a single thread");
    p.d_mu = 0.75;
    p.d_numberOfRunsToPerform = 8;
    p.d_proportionOfSamplesToUseInAnIteration = 1.0;
    p.d_searchTimeConstant = -1;
    p.d_selectedItemIdentifiersAndIndexes = { itemNames, indexes(items) };
    p.d_selectedVariableIdentifiersAndIndexes = { variableNames, indexes(variables) };
    p.d_thresholdCumulativeExplainedVariance = 100.0L;
    p.d_thresholdMaximumNumberOfComponents = variables;
    p.d_distanceCorrelationThreshold = 1.0;
    return p;
}

// The child: the command runs through a controller as the window runs it, with room for one BLAS
// buffer and not for one per run; Stop is pressed once the runs go on. It says whether the
// command ended after Stop.
[[noreturn]] void stopRunsWithin(int &argc, char **argv, rlim_t growth)
{
    QCoreApplication application(argc, argv);
    QThreadPool::globalInstance()->setMaxThreadCount(4);
    // Stacks of a known size, whatever "ulimit -s" says.
    QThreadPool::globalInstance()->setStackSize(4u << 20);
    IndependentComponentAnalysisWorkerClass::Parameters p = endlessRuns();
    if (!limitAddressSpaceGrowth(growth))
        sayAndExit("no limit");
    ProcessControler controller;
    bool stopPressed = false;
    QObject::connect(&controller, &ProcessControler::startProgress, &application,
        [&controller, &stopPressed](int, const QString &label) {
            if (stopPressed || !label.startsWith(QLatin1String("Peforming ICA runs")))
                return;
            stopPressed = true;
            // The runs have their first LAPACK calls behind them a moment later.
            QTimer::singleShot(500, &controller, [&controller] {
                controller.cancelWorkerThread();
                QTimer::singleShot(HangGuard::ms, [] { sayAndExit("not ended after Stop"); });
            });
        });
    QObject::connect(&controller, &ProcessControler::resultAvailable, &application,
        [](Result *result) { delete result; });
    QObject::connect(&controller, &ProcessControler::processRunningChanged, &application,
        [&stopPressed](bool running) {
            if (!running)
                sayAndExit(stopPressed ? "ended after Stop" : "ended before Stop");
        });
    controller.startProcess(new IndependentComponentAnalysisWorkerClass(nullptr, &p));
    QTimer::singleShot(HangGuard::childMs, [] { sayAndExit("no runs"); });
    application.exec();
    sayAndExit("event loop left");
}

} // namespace

class TestStopUnderLimit : public QObject
{
    Q_OBJECT

private slots:
    void stopEndsRunsThatShareOneBlasBuffer();
};

// Runs that would each need a BLAS buffer of their own, where the address space has room for one:
// they take turns in it, and Stop ends the command; none is left retrying OpenBLAS's mmap.
void TestStopUnderLimit::stopEndsRunsThatShareOneBlasBuffer()
{
    if (sanitizerSlowdown() > 1.0)
        QSKIP("a sanitizer's shadow memory leaves no address-space limit to test with");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OPENBLAS_NUM_THREADS"), QStringLiteral("1"));
    // One malloc arena: each further one reserves 64 MiB of address space.
    environment.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("1"));
    // The threads' stacks, the data and one buffer of 128 MiB; not two buffers.
    const rlim_t growth = rlim_t(288) << 20;
    const QString said
        = runChildWithin(childVariable, growth, {}, HangGuard::childMs / 1000, environment);
    QCOMPARE(said, QStringLiteral("ended after Stop"));
}

int main(int argc, char *argv[])
{
    const QByteArray growth = qgetenv(childVariable);
    if (!growth.isEmpty())
        stopRunsWithin(argc, argv, rlim_t(growth.toULongLong()));
    QCoreApplication application(argc, argv);
    TestStopUnderLimit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stopunderlimit.moc"
