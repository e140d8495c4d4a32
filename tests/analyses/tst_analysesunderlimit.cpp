#include "childprocess.h"
#include "dataset.h"
#include "hangguard.h"
#include "independentcomponentanalysisworkerclass.h"
#include "principalcomponentanalysisworkerclass.h"
#include "processcontroler.h"
#include "result.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

// A PCA and an ICA as the window runs them, through a ProcessControler, in a child under
// ulimit -v 800000: each ends with its result or with the one line that says what ran out, and
// ICA's simultaneous runs that fit a few at a time end with the result.
namespace {

const char *const underLimitVariable = "CORVALA_ANALYSESUNDERLIMIT_LIMIT";
const char *const runVariable = "CORVALA_ANALYSESUNDERLIMIT_RUN";
constexpr rlim_t limitBytes = rlim_t(800000) * 1024;
const QString outOfMemory = QStringLiteral(
    " stopped: not enough memory under the address-space limit (ulimit -v) of 781 MiB");

// Variables as rows of uniform values, the same from run to run.
QSharedPointer<BaseDataset> randomDataset(int variables, int items, QStringList &variableLabels,
    QStringList &itemLabels)
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    for (int j = 0; j < items; ++j)
        itemLabels << QStringLiteral("i%1").arg(j);
    dataset->header(BaseMatrix::column).append(itemLabels);
    QRandomGenerator random(7);
    for (int i = 0; i < variables; ++i) {
        QVector<double> row(items);
        for (double &x : row)
            x = random.generateDouble();
        variableLabels << QStringLiteral("v%1").arg(i);
        dataset->appendVector<double>(variableLabels.last(), row, BaseMatrix::row);
    }
    return dataset;
}

QList<int> indexes(int n)
{
    QList<int> list;
    for (int i = 0; i < n; ++i)
        list << i;
    return list;
}

BaseWorkerClass *pcaWorker()
{
    QStringList variables, items;
    PrincipalComponentAnalysisWorkerClass::Parameters p;
    p.d_dataset = randomDataset(2000, 2000, variables, items);
    p.d_mode = 0;
    p.d_numberOfComponentsToExtract = 10;
    p.d_orientation = BaseMatrix::row;
    p.d_selectedVariableIdentifiersAndIndexes = { variables, indexes(2000) };
    p.d_selectedItemIdentifiersAndIndexes = { items, indexes(2000) };
    return new PrincipalComponentAnalysisWorkerClass(nullptr, &p);
}

BaseWorkerClass *icaWorker(int variableCount, int itemCount, int runs)
{
    QStringList variables, items;
    IndependentComponentAnalysisWorkerClass::Parameters p;
    p.d_dataset = randomDataset(variableCount, itemCount, variables, items);
    p.d_clusteringCorrelationThreshold = 0.9;
    p.d_contrastFunction = QStringLiteral("Hyperbolic tangent");
    p.d_credibilityIndexThreshold = 0.5;
    p.d_epsilon = 0.0001;
    p.d_maximumIterations = 200;
    p.d_multiThreadMode
        = QStringLiteral("Perform runs simultaneously, each within a single thread");
    p.d_mu = 1.0;
    p.d_numberOfRunsToPerform = runs;
    p.d_proportionOfSamplesToUseInAnIteration = 1.0;
    p.d_searchTimeConstant = -1;
    p.d_selectedVariableIdentifiersAndIndexes = { variables, indexes(variableCount) };
    p.d_selectedItemIdentifiersAndIndexes = { items, indexes(itemCount) };
    p.d_thresholdCumulativeExplainedVariance = 100.0L;
    p.d_thresholdMaximumNumberOfComponents = 10;
    p.d_distanceCorrelationThreshold = 1.0;
    return new IndependentComponentAnalysisWorkerClass(nullptr, &p);
}

// The child: runs the command and says "result" or its error lines.
[[noreturn]] void runCommand(int argc, char **argv, const QByteArray &command)
{
    QApplication application(argc, argv);
    QByteArray said;
    try {
        ProcessControler controller;
        QStringList errors;
        bool result = false;
        QObject::connect(&controller, &ProcessControler::appendLogItem,
            [&errors](LogListModel::Type type, const QString &text) {
                if (type == LogListModel::Error)
                    errors << text;
            });
        QObject::connect(&controller, &ProcessControler::resultAvailable, [&result](Result *r) {
            result = true;
            delete r;
        });
        QSignalSpy stopped(&controller, &ProcessControler::processStopped);
        BaseWorkerClass *worker = nullptr;
        if (command == "pca") {
            worker = pcaWorker();
        } else if (command == "ica") {
            worker = icaWorker(60, 5000, 4);
        } else {
            // Fifteen runs at once, as on a 15-core machine, each with its own tables: the
            // command ends with its result, however many of them the room lets run together.
            QThreadPool::globalInstance()->setMaxThreadCount(15);
            worker = icaWorker(20, 11141, 15);
        }
        controller.startProcess(worker);
        if (!stopped.wait(HangGuard::childMs))
            sayAndExit("no end");
        said = errors.isEmpty() ? (result ? QByteArray("result") : QByteArray("nothing"))
                                : errors.join(QLatin1Char('\n')).toUtf8();
    } catch (const std::bad_alloc &) {
        sayAndExit("bad_alloc outside the command");
    }
    sayAndExit(said);
}

} // namespace

class TestAnalysesUnderLimit : public QObject
{
    Q_OBJECT

private slots:
    void endsWithResultOrLine_data();
    void endsWithResultOrLine();
};

void TestAnalysesUnderLimit::endsWithResultOrLine_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    // Whether the command fits with fewer runs at once, so that the line would be wrong.
    QTest::addColumn<bool>("fits");
    QTest::newRow("PCA of 2,000 x 2,000") << "pca" << "principal component analysis" << false;
    QTest::newRow("ICA of 60 x 5,000") << "ica" << "independent component analysis" << false;
    QTest::newRow("ICA, 15 runs at once of 20 x 11,141")
        << "icaruns" << "independent component analysis" << true;
}

void TestAnalysesUnderLimit::endsWithResultOrLine()
{
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(bool, fits);
    if (sanitizerSlowdown() > 1.0)
        QSKIP("a sanitizer's shadow memory leaves no address-space limit to test with");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(runVariable), command);
    const QString said = runChildWithin(
        underLimitVariable, limitBytes, {}, HangGuard::childMs / 1000 + 30, environment);
    // A run still inside BLAS when the guard ends says "still running after ...".
    QVERIFY2(said == QLatin1String("result") || (!fits && said == name + outOfMemory),
        qPrintable(said));
}

int main(int argc, char *argv[])
{
    const QByteArray limit = qgetenv(underLimitVariable);
    if (!limit.isEmpty())
        startAgainUnder(argv, rlim_t(limit.toULongLong()), underLimitVariable);
    const QByteArray command = qgetenv(runVariable);
    if (!command.isEmpty())
        runCommand(argc, argv, command);
    QApplication application(argc, argv);
    TestAnalysesUnderLimit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_analysesunderlimit.moc"
