/*
 * Tests that FastICA recovers known sources from a mixture, and that its plain and multi-threaded
 * methods give the same answer. Three synthetic sources are mixed by a fixed matrix and sent
 * through a recorded worker run, whose whitened, whitening and dewhitening matrices are kept
 * beside the sources. Both tests then call the FastICA methods directly on these stored matrices,
 * so they depend on initTestCase having filled them. Recovery is judged against the sources that
 * went in, agreement by comparing two runs from the same start. Contrast code 40 gets a mixture of
 * its own.
 */
#include "fasticafixture.h"

#include "dataset.h"
#include "result.h"
#include "tableresultitem.h"

#include "io/recordedworkerrun.h"

#include <QThreadPool>
#include <QtTest>

using namespace FastICAFixture;

namespace {

// Mixed, whitened by the analysis' own whitening stage, with the sources that went in.
struct Mixture
{
    Rows sources;
    Rows X; // the mixed variables
    Rows Z;
    Rows W;
    Rows D;
};

// Gathers the rows of the result tables called name. The name is matched exactly, and tables that
// share it would be joined one below the other. Without a match the result is empty, which the
// size checks in initTestCase catch. The cast is static, so name has to belong to a table.
Rows valuesOf(const RecordedRun &run, const QString &name)
{
    Rows rows;
    for (const auto &item : run.resultItems)
        if (item->name() == name)
            for (const QVector<QVariant> &row : static_cast<const TableResultItem *>(item.data())->data()) {
                QVector<double> values;
                for (const QVariant &value : row)
                    values.append(value.toDouble());
                rows.append(values);
            }
    return rows;
}

Mixture mixture(const QList<Kind> &kinds, unsigned seed)
{
    const int m = 5000;
    Mixture mix;
    mix.sources = sources(kinds, m, seed);
    // Row r holds the weights of the sources in one mixed variable, so x1 = 1.0·s1 + 0.5·s2 +
    // 0.3·s3. The three columns require kinds to have three entries.
    const Rows mixing { { 1.0, 0.5, 0.3 }, { 0.2, 1.0, 0.4 }, { 0.6, 0.1, 1.0 } };
    mix.X = product(mixing, mix.sources);

    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    QStringList items;
    QList<int> itemIndexes;
    for (int i = 0; i < m; ++i) {
        items.append(QStringLiteral("i%1").arg(i));
        itemIndexes.append(i);
    }
    dataset->header(BaseMatrix::column).append(items);
    const QStringList variables { "x1", "x2", "x3" };
    // The variables are stored as rows, which is why d_orientation has to be row and the selected
    // indexes 0 to 2 are row numbers.
    for (int r = 0; r < 3; ++r)
        dataset->appendVector<double>(variables.at(r), mix.X.at(r), BaseMatrix::row);

    Worker::Parameters p = parameters(m);
    p.d_dataset = dataset;
    p.d_clusteringCorrelationThreshold = 0.9;
    p.d_contrastFunction = "Raise to power 3";
    p.d_credibilityIndexThreshold = 0.5;
    p.d_epsilon = 0.00001;
    p.d_maximumIterations = 1000;
    p.d_multiThreadMode = "Perform runs sequentially with multiple threads";
    p.d_mu = 1.0;
    p.d_numberOfRunsToPerform = 1;
    p.d_orientation = BaseMatrix::row;
    p.d_proportionOfSamplesToUseInAnIteration = 1.0;
    p.d_selectedVariableIdentifiersAndIndexes = { variables, { 0, 1, 2 } };
    // With 100 percent as threshold and room for three components, none of the three directions is
    // dropped; the tests need square 3 × 3 matrices.
    p.d_thresholdCumulativeExplainedVariance = 100.0L;
    p.d_thresholdMaximumNumberOfComponents = 3;
    p.d_whiteningMode = 0;
    p.d_distanceCorrelationThreshold = 0.5;
    auto *worker = new Worker(nullptr, &p);
    // A direct connection runs the lambda inside the emit, on the emitting thread, so deleting the
    // result needs no event loop.
    QObject::connect(
            worker, &BaseWorkerClass::resultAvailable, worker, [](Result *result) { delete result; },
            Qt::DirectConnection);
    const RecordedRun run = runRecorded(worker);
    // The three names differ in their capitals, and valuesOf does not ignore case.
    mix.Z = valuesOf(run, "Whitened matrix");
    mix.W = valuesOf(run, "whitening matrix");
    mix.D = valuesOf(run, "Dewhitening matrix");
    return mix;
}

// A constant passed to fixedSources by both tests, to keep their runs repeatable.
const Rows raw { { 0.3, -0.2, 0.1 }, { 0.05, 0.4, -0.3 }, { -0.25, 0.1, 0.35 } };

// The columns 0 … count − 1 of Z.
Rows firstSamples(const Rows &Z, int count)
{
    // Whitened over all 5000 samples, the shortened matrix is only roughly white. That is enough
    // for comparing two methods on equal input, but recovery uses the full matrix.
    Rows result;
    for (const auto &row : Z)
        result.append(row.mid(0, count));
    return result;
}

struct Variant
{
    double mu;
    bool stabilizationMode;
    double proportion;
};

} // namespace

class TestFastICARecovery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void recovery_data();
    void recovery();
    void formsAgree_data();
    void formsAgree();

private:
    // Filled once and then read through const references: a change made by one data row would
    // reach the rows after it.
    Mixture d_symmetric;
    Mixture d_skewed;
};

void TestFastICARecovery::initTestCase()
{
    d_symmetric = mixture({ Kind::uniform, Kind::laplace, Kind::sign }, 17);
    // Skewness separates only skewed sources.
    d_skewed = mixture({ Kind::exponential, Kind::gamma2, Kind::bernoulli }, 23);
    for (const Mixture *mix : { &d_symmetric, &d_skewed }) {
        // The row count comes first because a failing QCOMPARE leaves the function, so first() is
        // not reached on an empty matrix.
        QCOMPARE(mix->Z.size(), 3);
        QCOMPARE(mix->Z.first().size(), 5000);
        QCOMPARE(mix->W.size(), 3);
        QCOMPARE(mix->D.size(), 3);
    }
}

void TestFastICARecovery::recovery_data()
{
    QTest::addColumn<int>("contrastCode");
    QTest::addColumn<double>("mu");
    QTest::addColumn<bool>("stabilizationMode");
    QTest::addColumn<double>("proportion");
    QTest::addColumn<double>("epsilon");
    // With a proportion of 0.3 a subset has 1500 of the 5000 samples, and 1/1500 is about 7e-4:
    // above the 1e-6 of the other rows, which might then never be met, but below 1e-3.
    for (const int code : { 10, 20, 30, 40 }) {
        const QByteArray name = QByteArray::number(code);
        QTest::newRow(name + " basic") << code << 1.0 << false << 1.0 << 1e-6;
        QTest::newRow(name + " stabilised") << code << 0.75 << true << 1.0 << 1e-6;
        // A new subset in every iteration keeps B moving by about 1/ms: a coarser criterion.
        QTest::newRow(name + " subsets") << code << 1.0 << false << 0.3 << 1e-3;
    }
}

void TestFastICARecovery::recovery()
{
    QFETCH(int, contrastCode);
    QFETCH(double, mu);
    QFETCH(bool, stabilizationMode);
    QFETCH(double, proportion);
    QFETCH(double, epsilon);
    const Mixture &mix = contrastCode == 40 ? d_skewed : d_symmetric;
    auto p = parameters(5000);
    Worker worker(nullptr, &p);
    // Every subset draw takes 1500 samples anew.
    worker.d_randomSources = fixedSources(raw, 31, false);
    Record record;
    record.attach(&worker);
    Rows A, S;
    QVERIFY(worker.fastICA(nullptr, 2, mix.Z, mix.W, mix.D, A, S, contrastCode, 1000, false,
                           stabilizationMode, mu, epsilon, proportion));
    QVERIFY(record.convergedAfter() > 0);

    // Each source is one component up to sign and scale.
    const Rows components = product(S, mix.X);
    QList<int> matched;
    for (const QVector<double> &source : mix.sources) {
        // If no correlation exceeds 0, best stays −1, but bestCorrelation is then 0 and the 0.98
        // check fails before best is used.
        int best = -1;
        double bestCorrelation = 0;
        for (int j = 0; j < 3; ++j) {
            const double r = std::abs(correlation(components.at(j), source));
            if (r > bestCorrelation) {
                bestCorrelation = r;
                best = j;
            }
        }
        QVERIFY2(bestCorrelation >= 0.98, qPrintable(QString::number(bestCorrelation)));
        // Two sources claiming the same component would mean that another component matches
        // nothing, even with high correlations.
        QVERIFY(!matched.contains(best));
        matched.append(best);
    }
    // S·A = Bᵀ·W·D·B and B = W·A, both the identity for an orthonormal B.
    QVERIFY(maxDifference(product(S, A), identity(3)) < 1e-8);
    const Rows B = product(mix.W, A);
    QVERIFY(maxDifference(product(transposed(B), B), identity(3)) < 1e-8);
}

void TestFastICARecovery::formsAgree_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("contrastCode");
    QTest::addColumn<int>("form");
    for (const int threads : { 1, 8 })
        for (const int code : { 10, 20, 30, 40 })
            for (int form = 0; form < 4; ++form)
                QTest::newRow(qPrintable(QStringLiteral("%1 threads, code %2")
                                                 .arg(threads)
                                                 .arg(code + form)))
                        << threads << code << form;
}

void TestFastICARecovery::formsAgree()
{
    QFETCH(int, threads);
    QFETCH(int, contrastCode);
    QFETCH(int, form);
    const Variant variants[] = { { 1.0, false, 1.0 }, { 0.75, false, 1.0 }, { 1.0, false, 0.5 },
                                 { 0.75, true, 0.5 } };
    // The index is also the offset expected in the start code: for contrast code 20, form 3 (mu
    // 0.75, stabilised, half the samples) has to give 23. Reordering the table breaks that link.
    const Variant v = variants[form];
    const Mixture &mix = contrastCode == 40 ? d_skewed : d_symmetric;
    // 2000 samples: a proportion of 0.5 gives subsets of 1000.
    const Rows Z = firstSamples(mix.Z, 2000);
    QCOMPARE(FastICAEstimation::prepare(2000, v.proportion, v.mu, v.stabilizationMode, contrastCode)
                     .startCode,
             contrastCode + form);

    auto p = parameters(2000);
    Rows A[2], S[2];
    int iterations[2];
    for (int pool = 0; pool < 2; ++pool) {
        Worker worker(nullptr, &p);
        // Built anew from the same arguments in each pass, so the second method starts as the
        // first did instead of continuing its random numbers.
        worker.d_randomSources = fixedSources(raw, 7);
        Record record;
        record.attach(&worker);
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
        const bool converged = pool
                ? worker.fastICA_multiThreaded(Z, mix.W, mix.D, A[pool], S[pool], contrastCode,
                                               1000, false, v.stabilizationMode, v.mu, 1e-6,
                                               v.proportion)
                : worker.fastICA(nullptr, 1, Z, mix.W, mix.D, A[pool], S[pool], contrastCode,
                                 1000, false, v.stabilizationMode, v.mu, 1e-6, v.proportion);
        // Restored before the check, since a failing QVERIFY returns at once and would leave the
        // global pool limited for later rows.
        QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
        QVERIFY(converged);
        iterations[pool] = record.convergedAfter();
    }
    // Equal iteration counts show that both methods took the same path, not merely that they ended
    // at the same place.
    QCOMPARE(iterations[1], iterations[0]);
    // The tolerance scales with the largest entry: if that is 2, differences up to 2e-9 pass.
    // Floating-point sums taken in another order may differ in their last digits, so exact
    // equality would be too strict.
    QVERIFY(maxDifference(A[1], A[0]) <= 1e-9 * maxAbs(A[0]));
    QVERIFY(maxDifference(S[1], S[0]) <= 1e-9 * maxAbs(S[0]));
}

QTEST_GUILESS_MAIN(TestFastICARecovery)
#include "tst_fasticarecovery.moc"
