#include "childprocess.h"
#include "dataset.h"
#include "hangguard.h"
#include "independentcomponentanalysisworkerclass.h"
#include "poolthreads.h"
#include "principalcomponentanalysisworkerclass.h"
#include "processcontroler.h"
#include "result.h"
#include "tableresultitem.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>

// A PCA and an ICA as the window runs them, through a ProcessControler, in a child under
// ulimit -v 800000: each ends with its result or with the one line that says what ran out, and
// ICA's simultaneous runs that fit a few at a time end with the result.
namespace {

const char *const underLimitVariable = "CORVALA_ANALYSESUNDERLIMIT_LIMIT";
const char *const runVariable = "CORVALA_ANALYSESUNDERLIMIT_RUN";
const char *const studyVariable = "CORVALA_ANALYSESUNDERLIMIT_STUDY";
constexpr rlim_t limitBytes = rlim_t(800000) * 1024;
// The study's ICA: room for what it needs with its run tables read from the components it keeps,
// and some to spare, but not for a copy of them beside.
constexpr rlim_t studyLimitBytes = rlim_t(900000) * 1024;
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

BaseWorkerClass *pcaWorker(int size = 2000)
{
    QStringList variables, items;
    PrincipalComponentAnalysisWorkerClass::Parameters p;
    p.d_dataset = randomDataset(size, size, variables, items);
    p.d_mode = 0;
    p.d_numberOfComponentsToExtract = 10;
    p.d_orientation = BaseMatrix::row;
    p.d_selectedVariableIdentifiersAndIndexes = { variables, indexes(size) };
    p.d_selectedItemIdentifiersAndIndexes = { items, indexes(size) };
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

// A study as arrays give it: items (probes) by 57 samples, log-normal expression around a level
// of each probe, with a few sample factors; the same from run to run.
QSharedPointer<BaseDataset> studyDataset(int items, QStringList &samples, QStringList &probes)
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    constexpr int sampleCount = 57;
    for (int s = 0; s < sampleCount; ++s)
        samples << QStringLiteral("GSM%1").arg(71000 + s);
    dataset->header(BaseMatrix::column).append(samples);
    std::mt19937 engine(22283u);
    std::normal_distribution<double> normal;
    std::gamma_distribution<double> gamma(2.0, 1.0);
    double factors[4][sampleCount];
    for (auto &factor : factors)
        for (double &v : factor)
            v = normal(engine);
    for (int i = 0; i < items; ++i) {
        const double level = std::min(15.0, 5.0 + 1.3 * gamma(engine));
        const double spread = 0.15 + 0.35 * std::abs(normal(engine));
        double loadings[4];
        for (double &l : loadings)
            l = 0.3 * normal(engine);
        QVector<double> row(sampleCount);
        for (int s = 0; s < sampleCount; ++s) {
            double v = level + spread * normal(engine);
            for (int f = 0; f < 4; ++f)
                v += loadings[f] * factors[f][s];
            row[s] = std::exp2(v);
        }
        probes << QStringLiteral("%1_at").arg(200000 + i);
        dataset->appendVector<double>(probes.last(), row, BaseMatrix::row);
    }
    return dataset;
}

// ICA of the study with the samples as variables, fifteen runs of ten components; every run
// starts from the same matrix, so that the tables do not depend on which thread ran which run.
BaseWorkerClass *studyIcaWorker()
{
    QStringList samples, probes;
    IndependentComponentAnalysisWorkerClass::Parameters p;
    p.d_dataset = studyDataset(100000, samples, probes);
    p.d_orientation = BaseMatrix::column;
    p.d_clusteringCorrelationThreshold = 0.9;
    p.d_contrastFunction = QStringLiteral("Hyperbolic tangent");
    p.d_credibilityIndexThreshold = 0.5;
    p.d_epsilon = 0.001;
    p.d_finetuneMode = false;
    p.d_maximumIterations = 1000;
    p.d_multiThreadMode
        = QStringLiteral("Perform runs simultaneously, each within a single thread");
    p.d_mu = 0.75;
    p.d_numberOfRunsToPerform = 15;
    p.d_proportionOfSamplesToUseInAnIteration = 1.0;
    p.d_searchTimeConstant = -1;
    p.d_selectedVariableIdentifiersAndIndexes = { samples, indexes(samples.size()) };
    p.d_selectedItemIdentifiersAndIndexes = { probes, indexes(probes.size()) };
    p.d_stabilizationMode = false;
    p.d_thresholdCumulativeExplainedVariance = 100.0L;
    p.d_thresholdMaximumNumberOfComponents = 10;
    p.d_whiteningMode = 0;
    p.d_distanceCorrelationThreshold = 0.5;
    auto *worker = new IndependentComponentAnalysisWorkerClass(nullptr, &p);
    worker->d_randomSources.initialMatrix = [](int c) {
        std::mt19937 engine(1u);
        std::uniform_real_distribution<double> uniform(-1.0, 1.0);
        QVector<QVector<double>> start(c, QVector<double>(c));
        for (QVector<double> &row : start)
            for (double &v : row)
                v = uniform(engine);
        return start;
    };
    worker->d_randomSources.subsetOrder = [](QList<int> &) {};
    return worker;
}

// Each table by its name, its form and a digest of its cells' bits, in the order of the names.
QByteArray tablesDigest(const QList<TableResultItem *> &tables)
{
    std::map<QString, QByteArray> digests;
    for (const TableResultItem *table : tables) {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (int r = 0; r < table->rowCount(); ++r) {
            for (int c = 0; c < table->columnCount(); ++c) {
                const QVariant cell = table->cell(r, c);
                if (cell.userType() == QMetaType::Double) {
                    const double value = cell.toDouble();
                    char bits[sizeof value];
                    std::memcpy(bits, &value, sizeof value);
                    hash.addData(bits, int(sizeof value));
                } else {
                    hash.addData(cell.toString().toUtf8());
                }
            }
        }
        digests[table->name()] = QByteArray::number(table->rowCount()) + 'x'
            + QByteArray::number(table->columnCount()) + ' ' + hash.result().toHex().left(16);
    }
    QByteArray said;
    for (const auto &entry : digests)
        said += entry.first.toUtf8() + ' ' + entry.second + '\n';
    return said;
}

// Runs the worker through the controller; "result", or the error lines. The tables it made stay
// with the caller, as the window keeps a result.
QByteArray runThrough(BaseWorkerClass *worker, QList<TableResultItem *> &tables)
{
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
    QObject::connect(&controller, &ProcessControler::resultItemAvailable,
        [&tables](BaseResultItem *item) {
            if (auto *table = qobject_cast<TableResultItem *>(item))
                tables << table;
            else
                delete item;
        });
    QSignalSpy stopped(&controller, &ProcessControler::processStopped);
    controller.startProcess(worker);
    if (!stopped.wait(HangGuard::childMs))
        sayAndExit("no end");
    // The worker is deleted once its thread has ended, by a queued call.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (!errors.isEmpty())
        return errors.join(QLatin1Char('\n')).toUtf8();
    return result ? QByteArray("result") : QByteArray("nothing");
}

// Fifteen runs of 60,000 items one or two at a time take a loaded two-core machine minutes.
int guardMs(const QByteArray &command)
{
    return command == "icaruns60000" ? 3 * HangGuard::childMs : HangGuard::childMs;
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
        } else if (command == "icaruns") {
            // Fifteen runs at once, as on a 15-core machine, each with its own tables: the
            // command ends with its result, however many of them the room lets run together.
            QThreadPool::globalInstance()->setMaxThreadCount(15);
            worker = icaWorker(20, 11141, 15);
        } else {
            // A pool of fifteen set after the fitting, as from the Progress tab, whatever the
            // machine: fifteen runs of 20 x 60,000 at once do not fit under the limit, fewer do.
            PoolThreads::fitToLimits();
            QThreadPool::globalInstance()->setMaxThreadCount(15);
            worker = icaWorker(20, 60000, 15);
        }
        controller.startProcess(worker);
        if (!stopped.wait(guardMs(command)))
            sayAndExit("no end");
        said = errors.isEmpty() ? (result ? QByteArray("result") : QByteArray("nothing"))
                                : errors.join(QLatin1Char('\n')).toUtf8();
    } catch (const std::bad_alloc &) {
        sayAndExit("bad_alloc outside the command");
    }
    sayAndExit(said);
}

// The study's ICA, or PCA, PCA again beside the first result and then the study's ICA, all in
// this process with a pool of eight, as on an eight-core machine: what each said, and the
// digest of the ICA's tables.
[[noreturn]] void runStudy(int argc, char **argv, const QByteArray &sequence)
{
    QApplication application(argc, argv);
    QThreadPool::globalInstance()->setMaxThreadCount(8);
    QByteArray said;
    try {
        QList<TableResultItem *> kept;
        if (sequence == "again") {
            for (int time = 0; time < 2; ++time)
                said += "PCA " + runThrough(pcaWorker(1000), kept) + '\n';
        }
        QList<TableResultItem *> tables;
        said += "ICA " + runThrough(studyIcaWorker(), tables) + '\n';
        said += tablesDigest(tables);
    } catch (const std::bad_alloc &) {
        said += "bad_alloc outside the command";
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
    void studyIcaGivesTheTablesOfTheRunWithoutLimit_data();
    void studyIcaGivesTheTablesOfTheRunWithoutLimit();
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
    QTest::newRow("ICA, 15 runs of 20 x 60,000 with a pool of 15")
        << "icaruns60000" << "independent component analysis" << true;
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
    // One BLAS thread, so that no server's buffer, which comes with the machine's cores, takes
    // the room the runs are fitted to.
    if (command == QLatin1String("icaruns60000"))
        environment.insert(QStringLiteral("OPENBLAS_NUM_THREADS"), QStringLiteral("1"));
    const QString said = runChildWithin(underLimitVariable, limitBytes, {},
        guardMs(command.toUtf8()) / 1000 + 30, environment);
    // A run still inside BLAS when the guard ends says "still running after ...".
    QVERIFY2(said == QLatin1String("result") || (!fits && said == name + outOfMemory),
        qPrintable(said));
}

void TestAnalysesUnderLimit::studyIcaGivesTheTablesOfTheRunWithoutLimit_data()
{
    QTest::addColumn<QString>("sequence");
    QTest::newRow("ICA of 100,000 x 57") << "ica";
    QTest::newRow("PCA, PCA beside its result, then the ICA") << "again";
}

// Under the limit the study's ICA ends with the very tables it makes without one, alone or after
// two PCAs whose tables are kept.
void TestAnalysesUnderLimit::studyIcaGivesTheTablesOfTheRunWithoutLimit()
{
    QFETCH(QString, sequence);
    if (sanitizerSlowdown() > 1.0)
        QSKIP("a sanitizer's shadow memory leaves no address-space limit to test with");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(studyVariable), QStringLiteral("ica"));
    const QString unlimited = runChildWithin(
        underLimitVariable, RLIM_INFINITY, {}, HangGuard::childMs / 1000 + 30, environment);
    QVERIFY2(unlimited.startsWith(QLatin1String("ICA result\n")), qPrintable(unlimited));
    environment.insert(QLatin1String(studyVariable), sequence);
    const QString limited = runChildWithin(
        underLimitVariable, studyLimitBytes, {}, HangGuard::childMs / 1000 + 30, environment);
    const QString expected = sequence == QLatin1String("again")
        ? QStringLiteral("PCA result\nPCA result\n") + unlimited
        : unlimited;
    QCOMPARE(limited, expected);
}

int main(int argc, char *argv[])
{
    const QByteArray limit = qgetenv(underLimitVariable);
    if (!limit.isEmpty())
        startAgainUnder(argv, rlim_t(limit.toULongLong()), underLimitVariable);
    const QByteArray command = qgetenv(runVariable);
    if (!command.isEmpty())
        runCommand(argc, argv, command);
    const QByteArray sequence = qgetenv(studyVariable);
    if (!sequence.isEmpty())
        runStudy(argc, argv, sequence);
    QApplication application(argc, argv);
    TestAnalysesUnderLimit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_analysesunderlimit.moc"
