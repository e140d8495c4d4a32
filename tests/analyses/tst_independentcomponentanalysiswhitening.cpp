/*
 * Runs the independent component analysis worker on small datasets with known answers and checks
 * everything it does up to the whitened data. A test takes parametersFor, changes the fields it is
 * about and hands them to runWorker, which stubs the estimation and returns log lines, progress
 * entries and tables as one Outcome. Tests find tables by name and compare them with hand
 * calculations, closed forms or references from LAPACK. The pool size is the one state shared
 * between tests; init sets it anew each time.
 */
#include "componentanalysisfunctions.h"
#include "dataset.h"
#include "functionsformultithreading.h"
#include "independentcomponentanalysisworkerclass.h"
#include "matrixoperations.h"
#include "result.h"
#include "tableresultitem.h"

#include "io/recordedworkerrun.h"
#include "lapack.h"
#include "tablevalues.h"
#include "widedatafixture.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using Rows = QVector<QVector<double>>;
using Parameters = IndependentComponentAnalysisWorkerClass::Parameters;
using Worker = IndependentComponentAnalysisWorkerClass;

namespace {

// Names of the five samples, in dataset order. parametersFor pairs them with the indexes 0 to 4,
// so the order here and the order of the fixture's values belong together.
const QStringList items { "i1", "i2", "i3", "i4", "i5" };

// x = (3, 5, 5, 5, 7) and y = (9, 8, 11, 11, 11): centred, their covariance matrix is
// [[2, 1], [1, 2]] exactly. As rows of the dataset or, transposed, as its columns.
QSharedPointer<BaseDataset> makeFixture(BaseMatrix::Orientation variables = BaseMatrix::row)
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    const QVector<double> x { 3, 5, 5, 5, 7 };
    const QVector<double> y { 9, 8, 11, 11, 11 };
    const BaseMatrix::Orientation other = BaseMatrix::switchOrientation(variables);
    if (variables == BaseMatrix::row) {
        // The item names go into the header of the crossing axis first; x and y then bring one
        // value for each of the five names.
        dataset->header(other).append(items);
        dataset->appendVector<double>("x", x, variables);
        dataset->appendVector<double>("y", y, variables);
    } else {
        dataset->header(other).append(QStringList { "x", "y" });
        for (int i = 0; i < items.size(); ++i)
            dataset->appendVector<double>(items.at(i), QVector<double> { x.at(i), y.at(i) }, other);
    }
    return dataset;
}

// The dialog's defaults, one run, both variables and all items.
Parameters parametersFor(const QSharedPointer<BaseDataset> &dataset,
    BaseMatrix::Orientation orientation = BaseMatrix::row)
{
    // The selection fits makeFixture. A test with another dataset has to replace both identifier
    // pairs, and also the component maximum, which must lie between 1 and the number of selected
    // variables.
    Parameters p;
    p.d_dataset = dataset;
    p.d_clusteringCorrelationThreshold = 0.9;
    p.d_contrastFunction = "Raise to power 3";
    p.d_credibilityIndexThreshold = 0.5;
    // The echo test expects this value printed as 1e-05, so a change here changes that text too.
    p.d_epsilon = 0.00001;
    p.d_finetuneMode = true;
    p.d_maximumIterations = 1000;
    p.d_multiThreadMode = "Perform runs simultaneously, each within a single thread";
    p.d_mu = 0.75;
    p.d_numberOfRunsToPerform = 1;
    p.d_orientation = orientation;
    p.d_proportionOfSamplesToUseInAnIteration = 1.0;
    // -1 switches the search time constant off and is echoed as "disabled"; 0 is refused by the
    // worker's checks.
    p.d_searchTimeConstant = -1;
    // Names and indexes are matched by position: "i1" goes with 0, "i5" with 4.
    p.d_selectedItemIdentifiersAndIndexes = { items, { 0, 1, 2, 3, 4 } };
    p.d_selectedVariableIdentifiersAndIndexes = { { "x", "y" }, { 0, 1 } };
    p.d_stabilizationMode = true;
    p.d_thresholdCumulativeExplainedVariance = 100.0L;
    p.d_thresholdMaximumNumberOfComponents = 2;
    // 0 whitens by the covariance, 1 by the distance covariance.
    p.d_whiteningMode = 0;
    p.d_distanceCorrelationThreshold = 0.5;
    return p;
}

// What is left of a run once it has ended: the recorded log, progress and tables, and the names of
// the results the worker announced by signal.
struct Outcome
{
    // Owns the result items, so the pointers that table() returns are good as long as this object
    // lives.
    RecordedRun run;
    // Names only, in the order of the signals; the Result objects themselves are deleted on
    // arrival.
    QStringList resultNames;
};

// Builds the worker from its own copy of the parameters, replaces the estimation by a stub, lets
// the caller adjust the worker and records the run. The order matters: prepare comes after the
// stub, so it can override it, and before the run starts, so its hooks are in place from the first
// step.
Outcome runWorker(Parameters p, std::function<void(Worker *)> prepare = {})
{
    auto *worker = new Worker(nullptr, &p);
    // These tests end at the estimation: a stop at its first attempt keeps them quick.
    worker->d_estimator = [](const Worker::EstimationCall &call, const Worker::WhitenedData &,
                              Rows &, Rows &) {
        // requestInterruption sets a flag on the thread and stops nothing by itself; the worker
        // has to look at the flag and end the run.
        call.thread->requestInterruption();
        return false;
    };
    // An empty std::function tests false; calling it would throw std::bad_function_call, hence the
    // check.
    if (prepare)
        prepare(worker);
    // Declared before the connection because the lambda writes into it by reference; it has to
    // outlive the run.
    Outcome outcome;
    // With a direct connection the lambda runs inside the emitting thread at the moment of the
    // signal. The names are therefore complete when the run is over, without an event loop having
    // to deliver them. The lambda deletes the result, as no one else receives it here.
    QObject::connect(
        worker, &BaseWorkerClass::resultAvailable, worker,
        [&outcome](Result *result) {
            outcome.resultNames.append(result->name());
            delete result;
        },
        Qt::DirectConnection);
    outcome.run = runRecorded(worker);
    return outcome;
}

// Keeps the order in which the items were recorded; tests rely on it when they compare the first
// six names with the expected sequence.
QStringList namesOf(const RecordedRun &run)
{
    QStringList names;
    for (const auto &item : run.resultItems)
        names.append(item->name());
    return names;
}

// Returns the first item of that name, or null if the run produced none. The cast is unchecked, so
// the name must belong to a table. The pointer is borrowed from the run and must not be deleted.
const TableResultItem *table(const RecordedRun &run, const QString &name)
{
    for (const auto &item : run.resultItems)
        if (item->name() == name)
            return static_cast<const TableResultItem *>(item.data());
    return nullptr;
}

// Plain matrix product; each row of a must have as many values as b has rows. A 2 × 2 matrix W
// times 2 × 5 data gives 2 × 5. Using value(0) lets an empty b give rows without columns instead
// of an out-of-range access.
Rows product(const Rows &a, const Rows &b)
{
    Rows result(a.size(), QVector<double>(b.value(0).size(), 0.0));
    for (int i = 0; i < a.size(); ++i)
        for (int j = 0; j < b.value(0).size(); ++j)
            for (int l = 0; l < b.size(); ++l)
                result[i][j] += a.at(i).at(l) * b.at(l).at(j);
    return result;
}

// The first row decides the width, so the rows must be equally long. An empty matrix gives an
// empty one.
Rows transposed(const Rows &a)
{
    Rows result(a.value(0).size(), QVector<double>(a.size()));
    for (int i = 0; i < a.size(); ++i)
        for (int j = 0; j < a.at(i).size(); ++j)
            result[j][i] = a.at(i).at(j);
    return result;
}

// Expected value of W·D and of the covariance of whitened data.
Rows identity(int n)
{
    Rows result(n, QVector<double>(n, 0.0));
    for (int i = 0; i < n; ++i)
        result[i][i] = 1.0;
    return result;
}

// Compares shapes first, so a missing row or column counts as a difference, then each element by
// absolute difference. The comparison is written as not (difference <= tolerance) because every
// comparison with NaN is false: a NaN on either side thus makes the matrices unequal.
bool equal(const Rows &actual, const Rows &expected, double tolerance)
{
    if (actual.size() != expected.size())
        return false;
    for (int r = 0; r < expected.size(); ++r) {
        if (actual.at(r).size() != expected.at(r).size())
            return false;
        for (int c = 0; c < expected.at(r).size(); ++c)
            if (!(std::abs(actual.at(r).at(c) - expected.at(r).at(c)) <= tolerance))
                return false;
    }
    return true;
}

// Labels of the steps started in one progress row, in order. An entry such as "start 0 Calculating
// covariance matrix 0 1" gives "Calculating covariance matrix" for index 0.
QStringList startedLabels(const RecordedRun &run, int index)
{
    QStringList labels;
    // Labels contain spaces, so the pattern pins down the two last fields, the range's start and
    // end, and leaves everything between the index and them to the capture. The space after the
    // index keeps 1 from matching 10.
    const QRegularExpression start(QStringLiteral("^start %1 (.*) \\S+ \\S+$").arg(index));
    for (const QString &entry : run.progress) {
        const QRegularExpressionMatch match = start.match(entry);
        if (match.hasMatch())
            labels.append(match.captured(1));
    }
    return labels;
}

// Tables that follow the association matrix, in export order. The same strings, with ".txt" added,
// are the file names in an export directory, so capitals and small letters count.
const QStringList whiteningTitles { "Eigenvalue summary", "Eigenvectors", "whitening matrix",
    "Dewhitening matrix", "Whitened matrix" };

// Compared as a whole with the worker's line, so both texts have to change together.
const QString tooFewComponents = QStringLiteral(
    "the number of components remaining after whitening the data is to low to start ICA");

// Expected both for a maximum of 0 and for one above the number of selected variables.
const QString componentsOutOfRange = QStringLiteral(
    "maximum number of components to enter ICA must be between 1 and the number of selected "
    "variables");

// n variables over m items of levels about 1000, spread 300: large enough that eigenvalues at
// the rounding level of the decomposition lie above 2^−52. The last variable may be the sum of
// the first two or a copy of the first, so that the centred data lose a rank.
enum class LastVariable { ownValues, sumOfTwo, copy };

// Values offset + spread · N(0, 1).
WideData::Fixture rankDeficient(
    int n, int m, LastVariable last, unsigned seed, double offset, double spread)
{
    // Draws the values, then overwrites the last variable where a dependency is wanted, then
    // builds the dataset and a selection that covers all of it.
    WideData::Fixture f;
    // The engine's sequence is fixed by the seed, but the standard leaves the algorithm of
    // normal_distribution to the library. Values repeat with one standard library and may differ
    // with another.
    std::mt19937 engine(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    f.values = Rows(n, QVector<double>(m));
    for (int v = 0; v < n; ++v)
        for (double &x : f.values[v])
            x = offset + spread * normal(engine);
    // Done after all draws, so for one seed the first n - 1 variables are the same whichever kind
    // of last variable is asked for. With n = 4 and sumOfTwo, row 3 becomes row 0 + row 1;
    // centring keeps that relation, and the rank falls to 3.
    for (int t = 0; t < m; ++t) {
        if (last == LastVariable::sumOfTwo)
            f.values[n - 1][t] = f.values[0][t] + f.values[1][t];
        else if (last == LastVariable::copy)
            f.values[n - 1][t] = f.values[0][t];
    }
    f.dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    for (int t = 0; t < m; ++t) {
        f.items.first << QStringLiteral("i%1").arg(t);
        f.items.second << t;
    }
    // Item names come before the rows, as in makeFixture; each appended row then has m values for
    // m names.
    f.dataset->header(BaseMatrix::column).append(f.items.first);
    for (int v = 0; v < n; ++v) {
        f.variables.first << QStringLiteral("v%1").arg(v);
        f.variables.second << v;
        f.dataset->appendVector<double>(f.variables.first.at(v), f.values.at(v), BaseMatrix::row);
    }
    return f;
}

// The leading left and right singular vectors and value of P (n × m), by LAPACK's dgesdd.
struct LeadingSingularTriple
{
    QVector<double> u;
    QVector<double> v;
    // Stays 0, with u and v empty, when the decomposition fails; the caller tests for that before
    // dividing by it.
    double sigma = 0.0;
};

// Copies P into column-major storage, asks dgesdd for its workspace size, decomposes, and picks
// the first singular triple. P needs at least one row and one column. The signs of u and v are
// LAPACK's choice, so results have to be compared up to sign.
LeadingSingularTriple leadingSingularTriple(const Rows &P)
{
    const int n = P.size();
    const int m = P.at(0).size();
    const int k = std::min(n, m);
    // A separate buffer because dgesdd overwrites its input.
    std::vector<double> a(std::size_t(n) * std::size_t(m));
    // LAPACK stores columns one after another: element (i, j) of an n × m matrix lies at i + j·n.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
            a[std::size_t(i) + std::size_t(j) * std::size_t(n)] = P.at(i).at(j);
    std::vector<double> s(static_cast<std::size_t>(k));
    std::vector<double> u(static_cast<std::size_t>(n * k));
    std::vector<double> vt(static_cast<std::size_t>(k * m));
    // dgesdd requires 8·min(n, m) integers here; unlike the size of work, this one is not part of
    // the query.
    std::vector<int> iwork(static_cast<std::size_t>(8 * k));
    int info = 0;
    // -1 turns the first call into a query: nothing is decomposed and the best workspace size
    // comes back in the first element of work, here the double named query.
    int lwork = -1;
    double query = 0.0;
    // "S" asks for the k leading singular vectors only, so u is n × k and vt is k × m. The final 1
    // is the length of the character argument, which Fortran compilers expect as a hidden
    // parameter.
    dgesdd_("S", &n, &m, a.data(), &n, s.data(), u.data(), &n, vt.data(), &k, &query, &lwork,
        iwork.data(), &info, 1);
    lwork = int(query);
    std::vector<double> work(static_cast<std::size_t>(lwork));
    dgesdd_("S", &n, &m, a.data(), &n, s.data(), u.data(), &n, vt.data(), &k, work.data(), &lwork,
        iwork.data(), &info, 1);
    LeadingSingularTriple triple;
    if (info != 0)
        return triple;
    // LAPACK returns singular values in descending order, so the leading one is the first, and its
    // vectors are the first column of u and the first row of vt.
    triple.sigma = s[0];
    for (int i = 0; i < n; ++i)
        triple.u.append(u[std::size_t(i)]);
    // vt has k rows, so neighbours within its first row are k elements apart: for a 40 × 8 matrix
    // k is 8 and the elements are 0, 8, 16 and so on.
    for (int j = 0; j < m; ++j)
        triple.v.append(vt[std::size_t(j) * std::size_t(k)]);
    return triple;
}

// The largest eigenvalue of the symmetric S and its eigenvector, by LAPACK's dsyevr.
QPair<double, QVector<double>> leadingEigenpair(const Rows &S)
{
    // Asks dsyevr for a single eigenpair by index instead of decomposing everything. S has to be
    // square and symmetric, since only its upper triangle is read.
    const int n = S.size();
    std::vector<double> a(std::size_t(n) * std::size_t(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            a[std::size_t(i) + std::size_t(j) * std::size_t(n)] = S.at(i).at(j);
    // Passed for the bounds of a value range, which are not used when selecting by index, and as
    // the tolerance, where 0 lets the routine take its own default.
    const double none = 0.0;
    // dsyevr counts eigenvalues from 1 in ascending order, so the index range n to n means the
    // largest one.
    const int il = n;
    const int iu = n;
    int found = 0;
    // Must have room for n values although a single one is asked for; the found eigenvalue is in
    // w[0].
    std::vector<double> w(static_cast<std::size_t>(n));
    std::vector<double> z(static_cast<std::size_t>(n));
    std::vector<int> isuppz(static_cast<std::size_t>(2 * n));
    // Two workspaces, one of doubles and one of integers, are queried in the same call by passing
    // -1 for both sizes.
    int lwork = -1;
    int liwork = -1;
    double query = 0.0;
    int iquery = 0;
    int info = 0;
    dsyevr_("V", "I", "U", &n, a.data(), &n, &none, &none, &il, &iu, &none, &found, w.data(),
        z.data(), &n, isuppz.data(), &query, &lwork, &iquery, &liwork, &info, 1, 1, 1);
    lwork = int(query);
    liwork = iquery;
    std::vector<double> work(static_cast<std::size_t>(lwork));
    std::vector<int> iwork(static_cast<std::size_t>(liwork));
    dsyevr_("V", "I", "U", &n, a.data(), &n, &none, &none, &il, &iu, &none, &found, w.data(),
        z.data(), &n, isuppz.data(), work.data(), &lwork, iwork.data(), &liwork, &info, 1, 1, 1);
    // A failure gives NaN as eigenvalue. Comparisons with NaN are false, so a check built on it
    // fails instead of passing by accident.
    return { info == 0 ? w[0] : std::nan(""), QVector<double>(z.cbegin(), z.cend()) };
}

} // namespace

// QtTest calls the private slots as tests. A slot with the suffix _data fills the table for the
// slot of the same name, which then runs once per row, and init runs before each of those runs. A
// slot must be declared here to be found, since moc reads this list.
class TestIndependentComponentAnalysisWhitening : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void constructorNumbersTheSamples();
    void whitensTheFixture_data();
    void whitensTheFixture();
    void filterKeepsTheLeadingComponents_data();
    void filterKeepsTheLeadingComponents();
    void tooLowThresholdEndsBeforeTheSummary();
    void defaultsKeepEveryComponent();
    void wideDataWhitensThroughTheItems_data();
    void wideDataWhitensThroughTheItems();
    void wideDataWhitensByTheShownDistanceCovariance();
    void rankDeficientDataWhitenToTheirRank_data();
    void rankDeficientDataWhitenToTheirRank();
    void undefinedAssociationStopsBeforeTheSolver_data();
    void undefinedAssociationStopsBeforeTheSolver();
    void solverOutcome_data();
    void solverOutcome();
    void failedCheckLogsOnlyItsLine_data();
    void failedCheckLogsOnlyItsLine();
    void parameterEcho_data();
    void parameterEcho();
    void exportDirectoryReceivesTheTables();
    void blockedExportFileEndsTheRun();
    void oneVariable();
    void oneItemEndsWithAnError();
    void secondsToTimeString_data();
    void secondsToTimeString();
    void finishesOnASmallOrBusyPool_data();
    void finishesOnASmallOrBusyPool();
};

// Gives the global pool its normal size back. finishesOnASmallOrBusyPool cuts it to one thread and
// leaves it so, which would otherwise carry over to whatever runs next.
void TestIndependentComponentAnalysisWhitening::init()
{
    QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
}

// Needs no run: five selected items give the sample numbers 0 to 4 as soon as the worker is
// constructed.
void TestIndependentComponentAnalysisWhitening::constructorNumbersTheSamples()
{
    Parameters p = parametersFor(makeFixture());
    const Worker worker(nullptr, &p);
    QCOMPARE(worker.sampleIndexes(), QList<int>({ 0, 1, 2, 3, 4 }));
}

// Expected association matrix for both whitening modes and, for the covariance, both dataset
// layouts; the layout must not change the result. The orientation travels as int and is cast back
// in the test.
void TestIndependentComponentAnalysisWhitening::whitensTheFixture_data()
{
    QTest::addColumn<int>("whiteningMode");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<Rows>("association");

    const Rows covariance { { 2, 1 }, { 1, 2 } };
    // V-statistic distance moments with exact fractions: dVar² = 544/625 and 784/625,
    // dCov² = 224/625 (hand calculation, checked with numpy 1.24).
    const double dCov = std::sqrt(224.0 / 625);
    // The matrix holds the roots of the squared moments: √(544/625) ≈ 0.933 for x, √(784/625) =
    // 1.12 for y and √(224/625) ≈ 0.599 between them.
    const Rows distanceCovariance { { std::sqrt(544.0 / 625), dCov },
        { dCov, std::sqrt(784.0 / 625) } };
    QTest::newRow("covariance, rows") << 0 << int(BaseMatrix::row) << covariance;
    QTest::newRow("covariance, columns") << 0 << int(BaseMatrix::column) << covariance;
    QTest::newRow("distance covariance") << 1 << int(BaseMatrix::row) << distanceCovariance;
}

// Follows the chain from data to whitened matrix and checks each link against the one before: S
// against the hand calculation, the eigenvalues against the closed form for S, W and D against the
// eigenvectors and eigenvalues, and Z against W times the centred data.
void TestIndependentComponentAnalysisWhitening::whitensTheFixture()
{
    QFETCH(int, whiteningMode);
    QFETCH(int, orientation);
    QFETCH(Rows, association);

    // Dataset and parameters must be given the same layout, otherwise the selected indexes would
    // address the wrong axis.
    const auto layout = BaseMatrix::Orientation(orientation);
    Parameters p = parametersFor(makeFixture(layout), layout);
    p.d_whiteningMode = whiteningMode;
    const Outcome outcome = runWorker(p);
    const RecordedRun &run = outcome.run;
    // QVERIFY and QCOMPARE leave the test function on failure, so the lines below can rely on a
    // run that ended.
    QVERIFY(run.finished);
    QCOMPARE(run.title, QStringLiteral("independent component analysis"));
    QCOMPARE(outcome.resultNames, QStringList { "Independent component analysis" });
    const QString associationTitle
        = whiteningMode == 0 ? "Covariance matrix" : "Distance covariance matrix";
    // Limited to six names so that the test does not depend on what the stopped estimation adds
    // after them.
    QCOMPARE(namesOf(run).mid(0, 6), QStringList { associationTitle } + whiteningTitles);
    QVERIFY(run.linesOfType(LogListModel::Error).isEmpty());
    // 2.22045e-16 is 2^-52, the machine epsilon of double, printed with six digits.
    QCOMPARE(run.linesOfType(LogListModel::Message),
        QStringList({ "DSTEGR: Algorithm succeeded",
            "2 components remained after removing components that did not meet the threshold of "
            "(eigenvalue > 2.22045e-16 AND cumulative explained variance < 100%)" }));

    const QString associationName = whiteningMode == 0 ? "covariance" : "distance covariance";
    // Row 0 goes on with the estimation, which the stub stops.
    QCOMPARE(startedLabels(run, 0).mid(0, 13),
        QStringList(
            { "Fetching data", "Centering data", "Calculating " + associationName + " matrix",
                "Exporting " + associationName + " matrix", "Performing Householder transformation",
                "Calculating eigenvalues and eigenvectors of real tridiagonal matrix",
                "Exporting eigenvalue summary", "Exporting eigenvectors", "Filtering eigenvectors",
                "Whitening data", "Exporting whitening matrix", "Exporting dewhitening matrix",
                "Exporting whitened matrix" }));
    // Row 1 is the run itself: as its labels show, it fetches and centres the data again before it
    // multiplies them with the whitening matrix.
    QCOMPARE(startedLabels(run, 1),
        QStringList({ "Fetching data", "Centering data",
            "Multiplying whitening matrix with scaled data" }));
    // One pair of distinct variables; (7·8 − 918·4 + 93605·2 − 182388) / 6 = 201.
    QVERIFY(run.progress.contains("start 0 Calculating " + associationName + " matrix 0 1"));
    QVERIFY(run.progress.contains("start 0 Performing Householder transformation 0 201"));

    const TableResultItem *s = table(run, associationTitle);
    QCOMPARE(s->horizontalHeaderLabels(), QStringList({ "x", "y" }));
    QCOMPARE(s->verticalHeaderLabels(), QStringList({ "x", "y" }));
    const Rows S = valuesOf(s);
    if (whiteningMode == 0)
        QCOMPARE(S, association); // exactly, as the hand calculation gives it
    else
        QVERIFY(equal(S, association, 1e-15));
    // The eigenvalues of S add up to its trace, so it is the denominator of the explained
    // variance.
    const double trace = S.at(0).at(0) + S.at(1).at(1);

    const TableResultItem *summaryTable = table(run, "Eigenvalue summary");
    QCOMPARE(summaryTable->horizontalHeaderLabels(),
        QStringList({ "Eigenvalue", "Explained variance", "Cumulative explained variance" }));
    QCOMPARE(summaryTable->verticalHeaderLabels(), QStringList({ "Component 1", "Component 2" }));
    const Rows summary = valuesOf(summaryTable);
    // Eigenvalues of a symmetric 2 × 2 matrix: the mean of the diagonal ± the root below.
    const double half = (S.at(0).at(0) - S.at(1).at(1)) / 2;
    const double root = std::sqrt(half * half + S.at(0).at(1) * S.at(0).at(1));
    // For the covariance the trace is 4, half is 0 and root is 1, which gives 3 and 1 and the
    // shares 75 % and 25 %.
    const double l1 = trace / 2 + root;
    const double l2 = trace / 2 - root;
    QVERIFY(equal(summary,
        { { l1, l1 / trace * 100, l1 / trace * 100 }, { l2, l2 / trace * 100, 100 } }, 1e-12));
    if (whiteningMode == 0)
        QVERIFY(equal(summary, { { 3, 75, 75 }, { 1, 25, 100 } }, 1e-12));

    const TableResultItem *eigenvectorTable = table(run, "Eigenvectors");
    QCOMPARE(
        eigenvectorTable->horizontalHeaderLabels(), QStringList({ "Component 1", "Component 2" }));
    QCOMPARE(eigenvectorTable->verticalHeaderLabels(), QStringList({ "x", "y" }));
    // Rows are variables and columns are components, so E.at(i).at(j) is the weight of variable i
    // in component j.
    const Rows E = valuesOf(eigenvectorTable);

    const TableResultItem *wTable = table(run, "whitening matrix");
    QCOMPARE(wTable->horizontalHeaderLabels(), QStringList({ "x", "y" }));
    QCOMPARE(wTable->verticalHeaderLabels(), QStringList({ "Component 1", "Component 2" }));
    const TableResultItem *dTable = table(run, "Dewhitening matrix");
    QCOMPARE(dTable->horizontalHeaderLabels(), QStringList({ "Component 1", "Component 2" }));
    QCOMPARE(dTable->verticalHeaderLabels(), QStringList({ "x", "y" }));
    const TableResultItem *zTable = table(run, "Whitened matrix");
    QCOMPARE(zTable->horizontalHeaderLabels(), items);
    QCOMPARE(zTable->verticalHeaderLabels(), QStringList({ "Component 1", "Component 2" }));
    const Rows W = valuesOf(wTable);
    const Rows D = valuesOf(dTable);
    const Rows Z = valuesOf(zTable);

    const double lambdas[] = { summary.at(0).at(0), summary.at(1).at(0) };
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            // D = E·√Λ and W = Λ^(-1/2)·Eᵀ; W is transposed against E, hence the swapped indexes.
            // For λ = 3 and an element of size 1/√2, D has about 1.225 and W about 0.408. QCOMPARE
            // on doubles is a relative comparison, not an exact one.
            QCOMPARE(D.at(i).at(j), E.at(i).at(j) * std::sqrt(lambdas[j]));
            QVERIFY(std::abs(W.at(j).at(i) - E.at(i).at(j) / std::sqrt(lambdas[j])) <= 1e-15);
        }
    // The eigenvectors are orthonormal and the roots cancel, so W·D must be the identity.
    QVERIFY(equal(product(W, D), identity(2), 1e-12));
    QCOMPARE(Z.size(), 2);
    // Centred variables have mean 0, and so has any linear combination of them.
    for (const QVector<double> &row : Z) {
        QCOMPARE(row.size(), 5);
        double sum = 0;
        for (double value : row)
            sum += value;
        QVERIFY(std::abs(sum / 5) <= 1e-12);
    }
    // Z = W·X of the centred data.
    const Rows centred { { -2, 0, 0, 0, 2 }, { -1, -2, 1, 1, 1 } };
    QVERIFY(equal(Z, product(W, centred), 1e-12));
    // Holds for the covariance alone: whitening by the distance covariance uses another matrix, so
    // the ordinary covariance of Z need not be the identity there. The divisor is 4, the five
    // items less one.
    if (whiteningMode == 0) {
        Rows covarianceOfZ = product(Z, transposed(Z));
        for (QVector<double> &row : covarianceOfZ)
            for (double &value : row)
                value /= 4;
        QVERIFY(equal(covarianceOfZ, identity(2), 1e-12));
    }
}

// Every row is evaluated with the trace 4 that the test passes in, also where the eigenvalues add
// up to something else. The summary lists each eigenvalue with its absolute share of that trace
// and the running sum, whether the component is kept or not.
void TestIndependentComponentAnalysisWhitening::filterKeepsTheLeadingComponents_data()
{
    QTest::addColumn<QVector<double>>("eigenvalues");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<int>("components");
    QTest::addColumn<Rows>("summary");

    // Trace 4: the shares 3/4 and 1/4 are exact in binary.
    const Rows exact { { 3, 75, 75 }, { 1, 25, 100 } };
    QTest::newRow("100%") << QVector<double> { 3, 1 } << 100.0 << 2 << exact;
    // The share 75 meets the threshold 75 and stays; the second component would reach 100 and is
    // dropped.
    QTest::newRow("cumulative equal to the threshold passes")
        << QVector<double> { 3, 1 } << 75.0 << 1 << exact;
    // The first component alone already explains 75 %, more than allowed, so none is left, while
    // the summary still shows both.
    QTest::newRow("below the first share") << QVector<double> { 3, 1 } << 74.9999 << 0 << exact;
    // The sign decides about keeping, the absolute value about the share: |-1| / 4 gives 25 %.
    QTest::newRow("negative eigenvalue")
        << QVector<double> { 3, -1 } << 100.0 << 1 << Rows { { 3, 75, 75 }, { -1, 25, 100 } };
    // The lower bound is strict: an eigenvalue has to be greater than epsilon, not equal to it.
    QTest::newRow("2^-52 itself fails")
        << QVector<double> { 3, std::numeric_limits<double>::epsilon() } << 100.0 << 1
        << Rows { { 3, 75, 75 },
               { std::numeric_limits<double>::epsilon(),
                   std::numeric_limits<double>::epsilon() / 4 * 100, 75 } };
    QTest::newRow("no eigenvalue") << QVector<double>() << 100.0 << 0 << Rows();
    // Rounding may lift a cumulative share just past the threshold: within a relative 1e-9 it
    // passes, beyond it not.
    QTest::newRow("within 1e-9 above the threshold")
        << QVector<double> { 3, 1 } << 75.0 * (1.0 - 5e-10) << 1 << exact;
    // 75 lies a relative 2e-9 above this threshold, beyond the allowance of 1e-9, so not even the
    // first component is kept.
    QTest::newRow("2e-9 above the threshold")
        << QVector<double> { 3, 1 } << 75.0 * (1.0 - 2e-9) << 0 << exact;
    // Shares that add up past 100 %, as the positive eigenvalues of a matrix with negative ones
    // do: 100 % keeps them all, 99 % only those below it.
    const Rows beyond { { 3, 75, 75 }, { 2, 50, 125 }, { -1, 25, 150 } };
    // The second component stays although its cumulative share is 125: at 100 % the share is no
    // limit, and just the sign removes the third.
    QTest::newRow("100% keeps every positive eigenvalue")
        << QVector<double> { 3, 2, -1 } << 100.0 << 2 << beyond;
    QTest::newRow("99% keeps the first") << QVector<double> { 3, 2, -1 } << 99.0 << 1 << beyond;
}

// Calls the static filter directly, without a worker, and compares the count and the complete
// summary.
void TestIndependentComponentAnalysisWhitening::filterKeepsTheLeadingComponents()
{
    QFETCH(QVector<double>, eigenvalues);
    QFETCH(double, threshold);
    QFETCH(int, components);
    QFETCH(Rows, summary);

    const Worker::EigenvalueFilter filter
        = Worker::filterEigenvalues(eigenvalues, 4.0L, static_cast<long double>(threshold));
    QCOMPARE(filter.d_numberOfComponents, components);
    Rows rows;
    for (const QVector<QVariant> &row : filter.d_summary)
        rows.append({ row.at(0).toDouble(), row.at(1).toDouble(), row.at(2).toDouble() });
    QVERIFY(equal(rows, summary, 1e-12));
}

void TestIndependentComponentAnalysisWhitening::tooLowThresholdEndsBeforeTheSummary()
{
    // A NaN eigenvalue fails like a too low threshold does.
    const Worker::EigenvalueFilter nan
        = Worker::filterEigenvalues({ std::nan(""), 1 }, 4.0L, 100.0L);
    // The 1 behind the NaN is not kept either: the kept components are a leading stretch that ends
    // at the first one that fails.
    QCOMPARE(nan.d_numberOfComponents, 0);

    Parameters p = parametersFor(makeFixture());
    // Just below the 75 % of the fixture's first component, so the filter leaves nothing to go on
    // with.
    p.d_thresholdCumulativeExplainedVariance = static_cast<long double>(74.9999);
    const Outcome outcome = runWorker(p);
    QVERIFY(outcome.run.finished);
    // The covariance is exported before the eigenvalues are filtered, the summary after it, so
    // just the first table exists.
    QCOMPARE(namesOf(outcome.run), QStringList { "Covariance matrix" });
    // A recorded line is the number of its type, a bar and the text: 0 is a message, 2 an error
    // and 3 a parameter.
    QCOMPARE(outcome.run.lines.last(), QStringLiteral("2|") + tooFewComponents);
    QCOMPARE(outcome.run.linesOfType(LogListModel::Error), QStringList { tooFewComponents });
}

void TestIndependentComponentAnalysisWhitening::defaultsKeepEveryComponent()
{
    // Three variables whose explained-variance shares add up to just above 100 in floating point:
    // at the dialog's defaults all three components must still pass.
    const Rows values { { 0.1, -0.1, 0.6, 0.1, -0.5, 0.4 }, { 1.3, 0.9, -0.7, -1.3, -0.6, 0.0 },
        { -2.3, -0.2, -1.2, -0.7, -0.5, -0.3 } };
    const QStringList variables { "v0", "v1", "v2" };
    const QStringList sixItems { "i1", "i2", "i3", "i4", "i5", "i6" };
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset->header(BaseMatrix::column).append(sixItems);
    for (int v = 0; v < 3; ++v)
        dataset->appendVector<double>(variables.at(v), values.at(v), BaseMatrix::row);
    Parameters p = parametersFor(dataset);
    // parametersFor selects x, y and five items; this dataset has three variables and six items,
    // so both selections are replaced.
    p.d_selectedVariableIdentifiersAndIndexes = { variables, { 0, 1, 2 } };
    p.d_selectedItemIdentifiersAndIndexes = { sixItems, { 0, 1, 2, 3, 4, 5 } };
    p.d_thresholdMaximumNumberOfComponents = 3;

    const Outcome outcome = runWorker(p);
    QVERIFY(outcome.run.finished);
    QVERIFY(outcome.run.lines.contains(
        "0|3 components remained after removing components that did not meet the threshold of "
        "(eigenvalue > 2.22045e-16 AND cumulative explained variance < 100%)"));
    const Rows summary = valuesOf(table(outcome.run, "Eigenvalue summary"));
    QCOMPARE(summary.size(), 3);
    // The last cumulative share need not be exactly 100, which is the case this test is about; it
    // just has to be within rounding of it.
    QVERIFY(std::abs(summary.at(2).at(2) - 100.0) <= 1e-9);
    // Three whitened components of unit variance, uncorrelated: Z·Zᵀ / (m − 1) = I.
    const Rows Z = valuesOf(table(outcome.run, "Whitened matrix"));
    QCOMPARE(Z.size(), 3);
    // Six items, so the product is divided by 5 below.
    Rows covarianceOfZ = product(Z, transposed(Z));
    for (QVector<double> &row : covarianceOfZ)
        for (double &value : row)
            value /= 5.0;
    QVERIFY(equal(covarianceOfZ, identity(3), 1e-12));
}

// Twelve centred items span at most 11 dimensions. The first and last rows ask for fewer
// components than that, the middle one for all 60, where the threshold has to end the selection.
void TestIndependentComponentAnalysisWhitening::wideDataWhitensThroughTheItems_data()
{
    QTest::addColumn<int>("components");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<int>("orientation");
    QTest::newRow("60 x 12, k 5") << 5 << 100.0 << int(BaseMatrix::row);
    // All components asked for; the threshold keeps the rank's leading ones.
    QTest::newRow("60 x 12, k 60, 95 %") << 60 << 95.0 << int(BaseMatrix::row);
    QTest::newRow("variables as columns, 60 x 12, k 8") << 8 << 100.0 << int(BaseMatrix::column);
}

// With fewer items than variables the covariance's eigenpairs come through the items' Gram
// matrix. W, D and Z of the kept components against the SVD of the centred data, up to each
// component's sign; the eigenvalues against it within 1e-12 of the largest.
void TestIndependentComponentAnalysisWhitening::wideDataWhitensThroughTheItems()
{
    QFETCH(int, components);
    QFETCH(double, threshold);
    QFETCH(int, orientation);
    const int n = 60;
    const int m = 12;
    const auto layout = BaseMatrix::Orientation(orientation);
    const WideData::Fixture f = WideData::make(n, m, layout, 5u);
    Parameters p = parametersFor(f.dataset, layout);
    p.d_selectedVariableIdentifiersAndIndexes = f.variables;
    p.d_selectedItemIdentifiersAndIndexes = f.items;
    p.d_thresholdMaximumNumberOfComponents = components;
    p.d_thresholdCumulativeExplainedVariance = threshold;
    const Outcome outcome = runWorker(p);
    const RecordedRun &run = outcome.run;
    QVERIFY(run.finished);
    QVERIFY(run.linesOfType(LogListModel::Error).isEmpty());
    QCOMPARE(namesOf(run).mid(0, 6), QStringList { "Covariance matrix" } + whiteningTitles);
    // The solver's line is the first message of the run, before the one about the remaining
    // components.
    QCOMPARE(run.linesOfType(LogListModel::Message).value(0), "DSTEGR: Algorithm succeeded");
    // The Householder row counts the reduction of G, 12 × 12:
    // (7·1728 − 918·144 + 93605·12 − 182388) / 6 = 136796.
    QVERIFY(run.progress.contains("start 0 Performing Householder transformation 0 136796"));

    // S is shown as cells made when read from the centred rows, with the bits of the matrix the
    // symmetric builder materialises from them.
    const TableResultItem *S = table(run, "Covariance matrix");
    QCOMPARE(S->storage(), TableResultItem::Storage::Computed);
    Rows materialised = f.values;
    // The covariance functor works on rows that are already centred, so this has to come before
    // the matrix is built.
    for (QVector<double> &row : materialised)
        VectorOperations::centerToMeanOfZero_inplace(row);
    std::atomic<double> counter { 0.0 };
    // Works in place: the 60 rows of 12 centred values go in and the 60 × 60 covariance matrix
    // comes out in the same variable. The counter is a required argument whose value is not used
    // here.
    MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(
        materialised, ComponentAnalysisFunctions::covarianceFunction, counter);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double cell = S->cell(i, j).toDouble();
            // Compares bits, which is stricter than ==: 0.0 and -0.0 are equal as numbers but not
            // here. The computed cells have to follow the same order of operations as the builder
            // to pass.
            QVERIFY(std::memcmp(&cell, &materialised[i][j], sizeof cell) == 0);
        }

    const Rows X = WideData::preprocessed(f.values, false);
    // The divisor m - 1 = 11 puts the squared singular values on the scale of the covariance's
    // eigenvalues, so both can be compared directly.
    const WideData::Eigenpairs svd = WideData::bySvd(X, m - 1.0);
    const double largest = svd.values.at(0);
    const Rows summary = valuesOf(table(run, "Eigenvalue summary"));
    // The summary has a row for each requested component, also past the rank. When 60 are asked
    // for, the SVD has no value for the rows from 12 on and 0 is expected.
    QCOMPARE(summary.size(), components);
    for (int c = 0; c < components; ++c)
        QVERIFY(std::abs(summary.at(c).at(0) - (c < m ? svd.values.at(c) : 0.0))
            <= 1e-12 * largest);

    const Rows W = valuesOf(table(run, "whitening matrix"));
    const Rows D = valuesOf(table(run, "Dewhitening matrix"));
    const Rows Z = valuesOf(table(run, "Whitened matrix"));
    const int kept = W.size();
    // The count the filter keeps, from the SVD: the leading components above ε whose cumulative
    // share of the trace stays within the threshold, up to k and the rank m − 1, whose last
    // eigenvalue is at the rounding level.
    long double trace = 0.0L;
    for (const double value : svd.values)
        trace += std::abs(value);
    long double cumulative = 0.0L;
    int expected = 0;
    // The rank bounds the count: 60 requested components are cut to 11, while 5 and 8 stay as they
    // are.
    for (int c = 0; c < std::min(components, m - 1); ++c) {
        cumulative += std::abs(svd.values.at(c)) / trace;
        // At a threshold of 100 the share is not tested, as in the worker's filter, because
        // rounding could lift the sum just above 100.
        if (!(svd.values.at(c) > std::numeric_limits<double>::epsilon())
            || (threshold < 100.0 && cumulative * 100.0L > threshold))
            break;
        ++expected;
    }
    // With nothing kept, the loop below would have nothing to compare and the test would pass
    // without checking a component.
    QVERIFY(expected >= 1);
    QCOMPARE(kept, expected);
    QCOMPARE(D.size(), n);
    QCOMPARE(Z.size(), kept);
    for (int c = 0; c < kept; ++c) {
        const QVector<double> u = WideData::column(svd.vectors, c);
        const double root = std::sqrt(svd.values.at(c));
        // Both start from the same unit vector u: w becomes u / √λ, a row of W, and dewhitening
        // u·√λ, a column of D.
        QVector<double> w = u, dewhitening = u;
        for (int v = 0; v < n; ++v) {
            w[v] /= root;
            dewhitening[v] *= root;
        }
        QVERIFY(WideData::relativeDifferenceUpToSign(W.at(c), w) <= 1e-10);
        QVERIFY(WideData::relativeDifferenceUpToSign(WideData::column(D, c), dewhitening)
            <= 1e-10);
        // One row of Z computed directly: z[t] is the sum over the variables of w[v]·X[v][t]. Its
        // sign follows u, so it too is compared up to sign.
        QVector<double> z(m, 0.0);
        for (int t = 0; t < m; ++t)
            for (int v = 0; v < n; ++v)
                z[t] += w[v] * X[v][t];
        QVERIFY(WideData::relativeDifferenceUpToSign(Z.at(c), z) <= 1e-10);
        // An eigenvector's sign is arbitrary; the worker fixes it so that the largest element is
        // positive. Scaling by √λ > 0 does not change that, so it can be read from D.
        QVERIFY(WideData::largestElementIsPositive(WideData::column(D, c)));
    }
    QVERIFY(equal(product(W, D), identity(kept), 1e-12));
}

// The items' Gram matrix stands for the covariance only: with fewer items than variables the
// distance covariance is still reduced whole, 60 × 60, and whitening uses the matrix it shows.
void TestIndependentComponentAnalysisWhitening::wideDataWhitensByTheShownDistanceCovariance()
{
    const int n = 60;
    const int m = 12;
    const int components = 5;
    const WideData::Fixture f = WideData::make(n, m, BaseMatrix::row, 5u);
    Parameters p = parametersFor(f.dataset);
    p.d_selectedVariableIdentifiersAndIndexes = f.variables;
    p.d_selectedItemIdentifiersAndIndexes = f.items;
    p.d_thresholdMaximumNumberOfComponents = components;
    p.d_whiteningMode = 1;
    const Outcome outcome = runWorker(p);
    const RecordedRun &run = outcome.run;
    QVERIFY(run.finished);
    QVERIFY(run.linesOfType(LogListModel::Error).isEmpty());
    QCOMPARE(namesOf(run).mid(0, 6), QStringList { "Distance covariance matrix" } + whiteningTitles);
    // (7·216000 − 918·3600 + 93605·60 − 182388) / 6 = 606852.
    QVERIFY(run.progress.contains("start 0 Performing Householder transformation 0 606852"));

    // Starts as a copy of the exported matrix and is then overwritten twice: tred2 leaves the
    // transformation in it, the solver turns that into eigenvectors, one per column.
    Rows reduced = valuesOf(table(run, "Distance covariance matrix"));
    QCOMPARE(reduced.size(), n);
    QVector<double> d, e, reference;
    MatrixOperations::tred2_multiThreaded(reduced, d, e);
    // Has to follow tred2, which supplies the diagonal d, the off-diagonal e and the
    // transformation. 0 is the success code.
    QCOMPARE(MatrixOperations::eigenvaluesAndEigenVectorsOfRealTridiagonalMatrix(
                 d, e, components, reference, reduced),
        0);
    const Rows summary = valuesOf(table(run, "Eigenvalue summary"));
    QCOMPARE(summary.size(), components);
    // The tolerance is relative to the largest eigenvalue, since the error of a symmetric
    // eigenvalue solver scales with the matrix and not with the single value.
    for (int c = 0; c < components; ++c)
        QVERIFY2(std::abs(summary.at(c).at(0) - reference.at(c)) <= 1e-12 * reference.at(0),
            qPrintable(QStringLiteral("%1: %2 vs %3").arg(c).arg(summary.at(c).at(0)).arg(
                reference.at(c))));
    // Each row of W is an eigenvector of the shown matrix over the root of its eigenvalue.
    const Rows W = valuesOf(table(run, "whitening matrix"));
    // Without this an empty W would skip the loop below and pass.
    QVERIFY(!W.isEmpty());
    for (int c = 0; c < W.size(); ++c) {
        // Taken from the decomposition above, not from the run's eigenvector table, so W is
        // checked independently of that table.
        QVector<double> w = WideData::column(reduced, c);
        for (double &x : w)
            x /= std::sqrt(reference.at(c));
        QVERIFY(WideData::relativeDifferenceUpToSign(W.at(c), w) <= 1e-9);
    }
}

void TestIndependentComponentAnalysisWhitening::rankDeficientDataWhitenToTheirRank_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("whiteningMode");
    QTest::addColumn<int>("components");
    QTest::addColumn<int>("rank");
    // The rows write their seeds as 3u because QtTest requires the type of a streamed value to be
    // the type of its column; a plain 3 would be an int.
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("spread");
    // Of the whitened data against the reference's.
    QTest::addColumn<double>("tolerance");
    // Through the items: the m × m Gram matrix has rank m − 1, its last eigenvalue is rounding.
    QTest::newRow("wide 40 x 8, all components")
        << 40 << 8 << int(LastVariable::ownValues) << 0 << 40 << 7 << 3u
        << 1000.0 << 300.0 << 1e-10;
    // Exactly as many components as the Gram matrix has eigenpairs: the eighth exists but holds
    // rounding alone, so 7 must remain.
    QTest::newRow("wide 40 x 8, k 8")
        << 40 << 8 << int(LastVariable::ownValues) << 0 << 8 << 7 << 3u
        << 1000.0 << 300.0 << 1e-10;
    // Far from zero the stored mean misses the true one by up to half its ulp δ (about 1e-6
    // here), so a centred row sums to m·δ, not 0, and G's null vector 1/√m keeps the eigenvalue
    // Σ r² / (m (m − 1)) over the rows' sums r: at most 40 · (8e-6)² / 56 ≈ 5e-11 (2e-11 for
    // this seed), far above the floor m · ε · λ₁ ≈ 8 · 2.2e-16 · 10.5 ≈ 2e-14. Only the rank
    // m − 1 drops it; kept, an eighth component of pure rounding would be whitened. The
    // reference's mean, a plain sum, misses ours by as much, which shifts each whitened value
    // by about 1e-7 of the row.
    QTest::newRow("wide 40 x 8, far from zero")
        << 40 << 8 << int(LastVariable::ownValues) << 0 << 40 << 7 << 3u
        << 1e10 << 1.0 << 1e-6;
    // Through the variables: the last variable the sum of the first two.
    QTest::newRow("tall 4 x 30, a sum of two")
        << 4 << 30 << int(LastVariable::sumOfTwo) << 0 << 4 << 3 << 6u
        << 1000.0 << 300.0 << 1e-10;
    // The distance covariance of a sum is no combination of the others': a copy is.
    QTest::newRow("tall 4 x 30, distance covariance of a copy")
        << 4 << 30 << int(LastVariable::copy) << 1 << 4 << 3 << 2u
        << 1000.0 << 300.0 << 1e-10;
}

// Eigenvalues at the decomposition's rounding level count as 0, on either route: the kept
// components are the data's rank, the summary shows 0 past them, and the first component
// matches an SVD of the centred data (or, for the distance covariance, an eigen decomposition
// of the matrix shown), both by LAPACK directly.
void TestIndependentComponentAnalysisWhitening::rankDeficientDataWhitenToTheirRank()
{
    QFETCH(int, n);
    QFETCH(int, m);
    QFETCH(int, last);
    QFETCH(int, whiteningMode);
    QFETCH(int, components);
    QFETCH(int, rank);
    QFETCH(unsigned, seed);
    QFETCH(double, offset);
    QFETCH(double, spread);
    QFETCH(double, tolerance);
    const WideData::Fixture f = rankDeficient(n, m, LastVariable(last), seed, offset, spread);
    Parameters p = parametersFor(f.dataset);
    p.d_selectedVariableIdentifiersAndIndexes = f.variables;
    p.d_selectedItemIdentifiersAndIndexes = f.items;
    p.d_thresholdMaximumNumberOfComponents = components;
    p.d_whiteningMode = whiteningMode;
    const Outcome outcome = runWorker(p);
    const RecordedRun &run = outcome.run;
    QVERIFY(run.finished);
    QVERIFY(run.linesOfType(LogListModel::Error).isEmpty());
    // The message must give the exact rank; if it does not, the failure text shows the messages
    // that were logged instead.
    QVERIFY2(run.lines.contains(QStringLiteral("0|%1 components remained after removing components "
                                               "that did not meet the threshold of (eigenvalue > "
                                               "2.22045e-16 AND cumulative explained variance < "
                                               "100%)")
                                    .arg(rank)),
        qPrintable(run.linesOfType(LogListModel::Message).join('\n')));

    const Rows summary = valuesOf(table(run, "Eigenvalue summary"));
    QCOMPARE(summary.size(), components);
    // QCOMPARE's tolerance is relative to the smaller operand, so against 0.0 it accepts nothing
    // but 0. Small leftovers of the decomposition do not pass.
    for (int c = rank; c < components; ++c)
        QCOMPARE(summary.at(c).at(0), 0.0);
    const TableResultItem *eigenvectors = table(run, "Eigenvectors");
    QVERIFY(eigenvectors);
    // Through the items the vectors past the rank are made when read, never held n × k.
    if (n > m)
        QCOMPARE(eigenvectors->storage(), TableResultItem::Storage::Computed);

    const Rows W = valuesOf(table(run, "whitening matrix"));
    const Rows Z = valuesOf(table(run, "Whitened matrix"));
    QCOMPARE(W.size(), rank);
    QCOMPARE(Z.size(), rank);
    // Whitening divides by the root of each kept eigenvalue, so a component with eigenvalue 0 that
    // slipped through would show up as infinite or NaN.
    for (const Rows *matrix : { &W, &Z })
        for (const QVector<double> &row : *matrix)
            for (const double x : row)
                QVERIFY(std::isfinite(x));

    const Rows X = WideData::preprocessed(f.values, false);
    QVector<double> w;
    if (whiteningMode == 0) {
        const LeadingSingularTriple svd = leadingSingularTriple(X);
        QVERIFY(svd.sigma > 0.0);
        // λ₁ = σ₁² / (m − 1): W's row is u₁ / √λ₁ and Z's row √(m − 1) · v₁.
        const double root = svd.sigma / std::sqrt(m - 1.0);
        // For m = 8 items, root is σ₁ / √7. The vector u goes to W divided by it, and v goes to Z
        // multiplied by √7.
        w = svd.u;
        for (double &x : w)
            x /= root;
        QVector<double> z = svd.v;
        for (double &x : z)
            x *= std::sqrt(m - 1.0);
        QVERIFY(WideData::relativeDifferenceUpToSign(Z.at(0), z) <= tolerance);
        QVERIFY(std::abs(summary.at(0).at(0) - root * root) <= 1e-12 * root * root);
    } else {
        // The reference starts from the matrix the run exported, so this branch checks the
        // decomposition and W, not the distance covariances themselves.
        const QPair<double, QVector<double>> pair
            = leadingEigenpair(valuesOf(table(run, "Distance covariance matrix")));
        w = pair.second;
        for (double &x : w)
            x /= std::sqrt(pair.first);
    }
    QVERIFY(WideData::relativeDifferenceUpToSign(W.at(0), w) <= 1e-10);
}

void TestIndependentComponentAnalysisWhitening::undefinedAssociationStopsBeforeTheSolver_data()
{
    QTest::addColumn<int>("whiteningMode");
    QTest::addColumn<QString>("association");

    QTest::newRow("covariance") << 0 << "covariance";
    QTest::newRow("distance covariance") << 1 << "distance covariance";
}

// One NaN in y makes its row of the association matrix undefined. The run has to notice this
// before the eigenvalue solver sees the matrix and must name the variable in its error.
void TestIndependentComponentAnalysisWhitening::undefinedAssociationStopsBeforeTheSolver()
{
    QFETCH(int, whiteningMode);
    QFETCH(QString, association);

    // y misses its value at i2.
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset->header(BaseMatrix::column).append(items);
    dataset->appendVector<double>("x", QVector<double> { 3, 5, 5, 5, 7 }, BaseMatrix::row);
    dataset->appendVector<double>(
        "y", QVector<double> { 9, std::nan(""), 11, 11, 11 }, BaseMatrix::row);
    Parameters p = parametersFor(dataset);
    p.d_whiteningMode = whiteningMode;

    int solverCalls = 0;
    const Outcome outcome = runWorker(p, [&solverCalls](Worker *worker) {
        // The copy is taken first so that the counting wrapper calls the solver that was installed
        // before, and not itself.
        const auto solver = worker->d_tridiagonalEigenSolver;
        worker->d_tridiagonalEigenSolver
            = [&solverCalls, solver](QVector<double> &d, QVector<double> &e, int k,
                  QVector<double> &eigenvalues, Rows &q) {
                  ++solverCalls;
                  return solver(d, e, k, eigenvalues, q);
              };
    });
    QVERIFY(outcome.run.finished);
    // The counter is what proves the order: the error line alone could also come after a call of
    // the solver.
    QCOMPARE(solverCalls, 0);
    QCOMPARE(outcome.run.linesOfType(LogListModel::Error),
        QStringList { "variable \"y\" has a missing or infinite value over the selected items: "
                      "its "
            + association + " is undefined" });
    // The matrix is exported before the check, so it is present even though the run ends there.
    QCOMPARE(namesOf(outcome.run),
        QStringList { whiteningMode == 1 ? "Distance covariance matrix" : "Covariance matrix" });
}

// Return codes and the log lines they must produce. By LAPACK's convention a negative code -i
// points to the i-th argument, so -8 becomes "8th parameter". Codes without a text of their own
// are printed as they are, such as 12.
void TestIndependentComponentAnalysisWhitening::solverOutcome_data()
{
    QTest::addColumn<int>("info");
    QTest::addColumn<QString>("line");

    QTest::newRow("illegal argument") << -8 << "2|DSTEGR: 8th parameter had illegal value";
    QTest::newRow("no convergence") << 1 << "2|DSTEGR: Algorithm failed to converge";
    QTest::newRow("inverse iteration") << 2 << "2|DSTEGR: Inverse iteration failed to converge";
    QTest::newRow("other code") << 12 << "2|DSTEGR: Algorithm failed with INFO 12";
    QTest::newRow("success") << 0 << "0|DSTEGR: Algorithm succeeded";
}

void TestIndependentComponentAnalysisWhitening::solverOutcome()
{
    QFETCH(int, info);
    QFETCH(QString, line);

    const Outcome outcome = runWorker(parametersFor(makeFixture()), [info](Worker *worker) {
        const auto solver = worker->d_tridiagonalEigenSolver;
        worker->d_tridiagonalEigenSolver = [info, solver](QVector<double> &d, QVector<double> &e,
                                               int k, QVector<double> &eigenvalues, Rows &q) {
            // The real solver runs first, so the outputs hold true eigenpairs, and just the return
            // code is replaced. With code 0 the run can therefore go on and produce its tables.
            solver(d, e, k, eigenvalues, q);
            return info;
        };
    });
    QVERIFY(outcome.run.finished);
    QCOMPARE(outcome.run.lines.filter(QStringLiteral("DSTEGR")), QStringList { line });
    if (info != 0) {
        // A failure ends the run at once: its line is the last one, no table follows the
        // covariance and progress row 0 is closed.
        QCOMPARE(outcome.run.lines.last(), line);
        QCOMPARE(namesOf(outcome.run), QStringList { "Covariance matrix" });
        QCOMPARE(outcome.run.progress.last(), QStringLiteral("stop 0"));
    } else {
        QCOMPARE(namesOf(outcome.run).mid(0, 6), QStringList { "Covariance matrix" } + whiteningTitles);
    }
}

// Going down the rows, one more parameter becomes valid each time, so the next check in line is
// the first that fails. The last two rows cover both ends of the component range, 0 and 3 for two
// variables.
void TestIndependentComponentAnalysisWhitening::failedCheckLogsOnlyItsLine_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<int>("variables");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("searchTimeConstant");
    QTest::addColumn<int>("maximumIterations");
    QTest::addColumn<int>("components");
    QTest::addColumn<QString>("line");

    // Each row breaks its own check and every later one, so the order shows.
    QTest::newRow("missing directory")
        << "/nope" << 0 << 0 << 0 << 2 << 0 << "no valid export directory : \"/nope\"";
    // A default-constructed QString means no export directory, which is allowed; the check for a
    // valid directory applies to a given one.
    QTest::newRow("no variables") << QString() << 0 << 0 << 0 << 2 << 0 << "no variables selected";
    QTest::newRow("no items") << QString() << 2 << 0 << 0 << 2 << 0 << "no items selected";
    QTest::newRow("search time constant 0")
        << QString() << 2 << 5 << 0 << 2 << 0 << "search time constant of zero is not allowed";
    QTest::newRow("two iterations")
        << QString() << 2 << 5 << -1 << 2 << 0 << "maximum number of iterations must be at least 3";
    QTest::newRow("no component") << QString() << 2 << 5 << 10 << 3 << 0 << componentsOutOfRange;
    QTest::newRow("more components than variables")
        << QString() << 2 << 5 << 10 << 3 << 3 << componentsOutOfRange;
}

void TestIndependentComponentAnalysisWhitening::failedCheckLogsOnlyItsLine()
{
    QFETCH(QString, directory);
    QFETCH(int, variables);
    // Hides the list of item names within this function; parametersFor still uses the list.
    QFETCH(int, items);
    QFETCH(int, searchTimeConstant);
    QFETCH(int, maximumIterations);
    QFETCH(int, components);
    QFETCH(QString, line);

    Parameters p = parametersFor(makeFixture());
    p.d_exportDirectory = directory;
    auto &v = p.d_selectedVariableIdentifiersAndIndexes;
    // Shortens names and indexes by the same count so that the pairs stay aligned; a count of 0
    // empties both.
    v = { v.first.mid(0, variables), v.second.mid(0, variables) };
    auto &i = p.d_selectedItemIdentifiersAndIndexes;
    i = { i.first.mid(0, items), i.second.mid(0, items) };
    p.d_searchTimeConstant = searchTimeConstant;
    p.d_maximumIterations = maximumIterations;
    p.d_thresholdMaximumNumberOfComponents = components;

    const Outcome outcome = runWorker(p);
    QVERIFY(outcome.run.finished);
    QCOMPARE(outcome.run.title, QStringLiteral("independent component analysis"));
    // Comparing the complete log shows that a refused run reports one problem and stops, before it
    // echoes its parameters.
    QCOMPARE(outcome.run.lines, QStringList { QStringLiteral("2|") + line });
    QVERIFY(outcome.resultNames.isEmpty());
    QVERIFY(outcome.run.resultItems.isEmpty());
}

void TestIndependentComponentAnalysisWhitening::parameterEcho_data()
{
    QTest::addColumn<bool>("severalRuns");
    QTest::newRow("one run, no directory") << false;
    QTest::newRow("25 runs into a directory") << true;
}

// Checks text and order of the parameter lines. Settings that matter only with several runs, or
// with a directory, are left out of the echo in the short case.
void TestIndependentComponentAnalysisWhitening::parameterEcho()
{
    QFETCH(bool, severalRuns);

    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    Parameters p = parametersFor(makeFixture());
    if (severalRuns) {
        p.d_numberOfRunsToPerform = 25;
        p.d_searchTimeConstant = 10;
        p.d_whiteningMode = 1;
        p.d_exportDirectory = directory.path();
    }
    // The lines common to both cases, 15 in number, in the order of the log.
    QStringList expected { "dataset: \"New dataset\"", "orientation: row",
        "number of variables selected: 2", "number of items selected: 5",
        "contrast function: Raise to power 3",
        "cumulative explained variance threshold that determines the number of components to "
        "enter ICA: 100",
        "maximum number of components to enter ICA: 2", "maximum number of iterations: 1000",
        "finetune mode: enabled", "stabilization mode: enabled",
        "step size (mu) in stabilization mode: 0.75",
        severalRuns ? "search time constant in stabilization mode: 10"
                    : "search time constant in stabilization mode: disabled",
        "stopping criteria (epsilon): 1e-05", "proportion of samples to use in an iteration: 1",
        severalRuns ? "number of runs to perform: 25" : "number of runs to perform: 1" };
    // Six more lines for several runs into a directory, a single one otherwise: 15 + 6 = 21 and 15
    // + 1 = 16.
    if (severalRuns)
        expected << "correlation threshold for clustering independent components from multiple "
                    "runs : 0.9"
                 << "credibility index threshold: 0.5"
                 << "distance correlation threshold: 0.5"
                 << "whitening mode: distance covariance"
                 << "export directory: \"" + directory.path() + '"'
                 << "multithread mode: \"Perform runs simultaneously, each within a single "
                    "thread\"";
    else
        expected << "whitening mode: covariance";
    QCOMPARE(expected.size(), severalRuns ? 21 : 16);

    const Outcome outcome = runWorker(p);
    QVERIFY(outcome.run.finished);
    const QStringList echoed = outcome.run.linesOfType(LogListModel::Parameter);
    // The sizes are compared first so that the loop can index both lists; the loop then reports
    // the one line that differs.
    QCOMPARE(echoed.size(), expected.size());
    for (int line = 0; line < expected.size(); ++line)
        QCOMPARE(echoed.at(line), expected.at(line));
    // The echo comes first, right after the start.
    QCOMPARE(outcome.run.lines.mid(0, expected.size()).join('\n'),
        QStringLiteral("3|") + expected.join(QStringLiteral("\n3|")));
}

// With a directory the tables go to text files named after their titles, and neither result items
// nor result signals are produced.
void TestIndependentComponentAnalysisWhitening::exportDirectoryReceivesTheTables()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    Parameters p = parametersFor(makeFixture());
    p.d_exportDirectory = directory.path();

    const Outcome outcome = runWorker(p);
    QVERIFY(outcome.run.finished);
    QVERIFY(outcome.resultNames.isEmpty());
    QVERIFY(outcome.run.resultItems.isEmpty());
    QStringList expected { "Covariance matrix.txt" };
    for (const QString &title : whiteningTitles)
        expected.append(title + ".txt");
    // Sorted by character code like the directory listing, which places "Whitened matrix.txt"
    // before "whitening matrix.txt".
    expected.sort();
    QCOMPARE(QDir(directory.path()).entryList(QDir::Files, QDir::Name), expected);

    QFile whitening(directory.filePath("whitening matrix.txt"));
    QVERIFY(whitening.open(QIODevice::ReadOnly | QIODevice::Text));
    // The header line starts with a tab because the column of row names has no title. The next
    // call of readLine then reads the first component's row.
    QCOMPARE(whitening.readLine(), QByteArray("\tx\ty\n"));
    QVERIFY(whitening.readLine().startsWith("Component 1\t"));
}

void TestIndependentComponentAnalysisWhitening::blockedExportFileEndsTheRun()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    // A directory that already has the file's name cannot be opened for writing, which makes this
    // one export fail while the others before it succeed.
    QVERIFY(QDir(directory.path()).mkdir("whitening matrix.txt"));
    Parameters p = parametersFor(makeFixture());
    p.d_exportDirectory = directory.path();

    const Outcome outcome = runWorker(p);
    QVERIFY(outcome.run.finished);
    const QStringList &lines = outcome.run.lines;
    // Guards the access to the last line but one below.
    QVERIFY(lines.size() >= 2);
    QVERIFY(lines.at(lines.size() - 2)
                .startsWith(QStringLiteral("2|could not open file \"")
                    + directory.filePath("whitening matrix.txt")));
    // Then the run names the tables it wrote and those it did not.
    QVERIFY2(lines.last().startsWith(QStringLiteral("1|tables of this run written to \"")
                 + directory.path()
                 + QStringLiteral("\": \"Covariance matrix\", \"Eigenvalue "
                                  "summary\", \"Eigenvectors\"; not written: "
                                  "\"whitening matrix\", ")),
        qPrintable(lines.last()));
    // The tables exported before the failure stay on disk and those after it are missing.
    // QDir::Files leaves out the directory that blocks the name.
    QCOMPARE(QDir(directory.path()).entryList(QDir::Files, QDir::Name),
        QStringList({ "Covariance matrix.txt", "Eigenvalue summary.txt", "Eigenvectors.txt" }));
}

// The smallest case: a 1 × 1 matrix. The centred y is (-1, -2, 1, 1, 1) with the square sum 8, so
// the variance is 8 / 4 = 2, the single eigenvalue.
void TestIndependentComponentAnalysisWhitening::oneVariable()
{
    Parameters p = parametersFor(makeFixture());
    // 1 is the position of y in the dataset, not in the selection.
    p.d_selectedVariableIdentifiersAndIndexes = { { "y" }, { 1 } };
    // Must be lowered along with the selection, as the default of 2 would exceed the number of
    // variables and be refused.
    p.d_thresholdMaximumNumberOfComponents = 1;
    const Outcome outcome = runWorker(p);
    QVERIFY(outcome.run.finished);
    QVERIFY(outcome.run.linesOfType(LogListModel::Error).isEmpty());
    QCOMPARE(valuesOf(table(outcome.run, "Covariance matrix")), Rows { { 2 } });
    // (7 − 918 + 93605 − 182388) / 6
    QVERIFY(
        outcome.run.progress.contains("start 0 Performing Householder transformation 0 -14949"));
    // n variables have n(n - 1)/2 distinct pairs, which is 0 here: the step still appears, with an
    // empty range.
    QVERIFY(outcome.run.progress.contains("start 0 Calculating covariance matrix 0 0"));
    QVERIFY(equal(valuesOf(table(outcome.run, "Eigenvalue summary")), { { 2, 100, 100 } }, 1e-12));
    const Rows W = valuesOf(table(outcome.run, "whitening matrix"));
    QCOMPARE(W.size(), 1);
    // 1/√2 up to sign, as the eigenvector of a 1 × 1 matrix is 1 or -1.
    QVERIFY(std::abs(std::abs(W.at(0).at(0)) - 1 / std::sqrt(2.0)) <= 1e-15);
    QCOMPARE(valuesOf(table(outcome.run, "Whitened matrix")).value(0).size(), 5);
}

// With one item the divisor m - 1 is 0 and no covariance is defined. The matrix is still exported,
// then the run ends with an error before the summary. The wording of the error is left open.
void TestIndependentComponentAnalysisWhitening::oneItemEndsWithAnError()
{
    Parameters p = parametersFor(makeFixture());
    p.d_selectedItemIdentifiersAndIndexes = { { "i2" }, { 1 } };
    const Outcome outcome = runWorker(p);
    QVERIFY(outcome.run.finished);
    QVERIFY(outcome.run.lines.last().startsWith(QStringLiteral("2|")));
    QVERIFY(!namesOf(outcome.run).contains("Eigenvalue summary"));
    QCOMPARE(namesOf(outcome.run).value(0), QStringLiteral("Covariance matrix"));
}

// Units that are 0 are skipped, as 3605 shows with its missing minutes. Hours, minutes and seconds
// are padded to two characters, days are not, and each unit ends in a space. Zero and negative
// times give "< 1s "; 90061 is 86400 + 3600 + 60 + 1 and shows all four units.
void TestIndependentComponentAnalysisWhitening::secondsToTimeString_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("0") << 0 << "< 1s ";
    QTest::newRow("-5") << -5 << "< 1s ";
    QTest::newRow("-86399") << -86399 << "< 1s ";
    QTest::newRow("5") << 5 << " 5s ";
    QTest::newRow("59") << 59 << "59s ";
    QTest::newRow("60") << 60 << " 1m ";
    QTest::newRow("65") << 65 << " 1m  5s ";
    QTest::newRow("3600") << 3600 << " 1h ";
    QTest::newRow("3605") << 3605 << " 1h  5s ";
    QTest::newRow("86400") << 86400 << "1d ";
    QTest::newRow("90061") << 90061 << "1d  1h  1m  1s ";
}

void TestIndependentComponentAnalysisWhitening::secondsToTimeString()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(Worker::secondsToTimeString(seconds), text);
}

void TestIndependentComponentAnalysisWhitening::finishesOnASmallOrBusyPool_data()
{
    QTest::addColumn<bool>("busy");
    QTest::addColumn<int>("whiteningMode");
    QTest::newRow("one thread, covariance") << false << 0;
    QTest::newRow("one thread, distance covariance") << false << 1;
    QTest::newRow("every thread held, covariance") << true << 0;
    QTest::newRow("every thread held, distance covariance") << true << 1;
}

// The run must end, with correct values, when the global pool has one thread or when all its
// threads are taken. A step that waited for a free pool thread without doing the work itself would
// hang here.
void TestIndependentComponentAnalysisWhitening::finishesOnASmallOrBusyPool()
{
    QFETCH(bool, busy);
    QFETCH(int, whiteningMode);

    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    QStringList itemIdentifiers;
    QList<int> itemIndexes;
    for (int i = 0; i < 30; ++i) {
        itemIdentifiers.append(QStringLiteral("i%1").arg(i));
        itemIndexes.append(i);
    }
    dataset->header(BaseMatrix::column).append(itemIdentifiers);
    // A fixed seed, so each call works on the same 40 × 30 values.
    QRandomGenerator generator(11);
    QStringList variables;
    QList<int> variableIndexes;
    for (int v = 0; v < 40; ++v) {
        QVector<double> values;
        for (int i = 0; i < itemIdentifiers.size(); ++i)
            values.append(generator.generateDouble());
        variables.append(QStringLiteral("v%1").arg(v));
        variableIndexes.append(v);
        dataset->appendVector<double>(variables.last(), values, BaseMatrix::row);
    }
    Parameters p = parametersFor(dataset);
    p.d_selectedVariableIdentifiersAndIndexes = { variables, variableIndexes };
    p.d_selectedItemIdentifiersAndIndexes = { itemIdentifiers, itemIndexes };
    p.d_thresholdMaximumNumberOfComponents = 5;
    p.d_whiteningMode = whiteningMode;

    QThreadPool *pool = QThreadPool::globalInstance();
    // Declared before holders, whose destructor waits for its futures: the semaphore thus outlives
    // the tasks that wait on it.
    QSemaphore release;
    FunctionsForMultiThreading::TaskHandOff holdHandOff;
    QFutureSynchronizer<void> holders;
    if (busy) {
        // Each holder first reports that it runs and then blocks. Acquiring as many permits as the
        // pool has threads succeeds when all of them are occupied, so the worker does not start on
        // a pool that is still half free.
        QSemaphore started;
        for (int t = 0; t < pool->maxThreadCount(); ++t)
            holders.addFuture(holdHandOff.run([&release, &started] {
                started.release();
                // The time limit of a minute lets the holders end even if their permit does not
                // come.
                release.tryAcquire(1, 60000);
            }));
        QVERIFY(started.tryAcquire(pool->maxThreadCount(), 10000));
    } else {
        pool->setMaxThreadCount(1);
    }

    const Outcome outcome = runWorker(p);
    // One permit for each possible holder, given after the run is over so that the threads stay
    // taken throughout it. With the small pool no one is waiting and the permits are left unused.
    release.release(pool->maxThreadCount());
    holders.waitForFinished();
    holdHandOff.collect();

    QVERIFY(outcome.run.finished);
    // Skips the first name, the association matrix, whose title depends on the mode.
    QCOMPARE(namesOf(outcome.run).mid(1, 5), whiteningTitles);
    const Rows S = valuesOf(table(
        outcome.run, whiteningMode == 0 ? "Covariance matrix" : "Distance covariance matrix"));
    QCOMPARE(S.size(), 40);
    // Every element is the functor of its two centred rows, as a loop over pairs gives it.
    const BaseMatrix *matrix = static_cast<const BaseDataset &>(*dataset).baseMatrix();
    // Steps of 7 and 5 give a sample of 6 × 8 = 48 cells from both triangles, with 0 and 35 on the
    // diagonal.
    for (int i = 0; i < 40; i += 7)
        for (int j = 0; j < 40; j += 5) {
            // Smaller index first, so cells (7, 5) and (5, 7) are both compared with the functor
            // of rows 5 and 7, and the order of the arguments cannot add a rounding difference.
            QVector<double> a = matrix->vectorOfDouble(std::min(i, j), BaseMatrix::row);
            QVector<double> b = matrix->vectorOfDouble(std::max(i, j), BaseMatrix::row);
            VectorOperations::centerToMeanOfZero_inplace(a);
            VectorOperations::centerToMeanOfZero_inplace(b);
            const double expected = whiteningMode == 0
                ? double(ComponentAnalysisFunctions::covarianceFunction(a, b))
                : ComponentAnalysisFunctions::distanceCovarianceFunction(a, b);
            QVERIFY(std::abs(S.at(i).at(j) - expected) <= 1e-14);
        }
    const Rows Z = valuesOf(table(outcome.run, "Whitened matrix"));
    QCOMPARE(Z.size(), 5);
}

// Runs the tests on a QCoreApplication, without a display. The moc include below is needed because
// the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestIndependentComponentAnalysisWhitening)
#include "tst_independentcomponentanalysiswhitening.moc"
