/*
 * Drives the principal component analysis worker from end to end on small datasets and checks what
 * it shows, logs and writes. A test builds a dataset and parameters, hands them to runWorker, and
 * reads the recorded run: log lines, progress entries and tables in the order they were made.
 * Expected numbers come from hand calculation, from a second numerical route such as the SVD, or
 * from the same sums written out with std::fma. Some tests go below the worker and compare the
 * matrix routines it relies on with LAPACK or with themselves. The global thread pool is shared
 * state: tests change its size, and init() sets it back before each row.
 */
#include "blasthreads.h"
#include "componentanalysisfunctions.h"
#include "dataset.h"
#include "functionsformultithreading.h"
#include "grameigenpairs.h"
#include "kernelwidths.h"
#include "lapack.h"
#include "matrixoperations.h"
#include "principalcomponentanalysisworkerclass.h"
#include "result.h"
#include "tableresultitem.h"
#include "vectoroperations.h"

#include "io/recordedworkerrun.h"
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

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using Rows = QVector<QVector<double>>;
using Parameters = PrincipalComponentAnalysisWorkerClass::Parameters;

namespace {

// Variables x = (1, 2, 3, 4) and y = (1, 3, 2, 4) over items i1..i4, as rows of the dataset or,
// transposed, as its columns.
template <typename T> QSharedPointer<BaseDataset> makeFixture(BaseMatrix::Orientation variables)
{
    // The four values are small integers, so Dataset<int> and Dataset<double> hold the same
    // numbers and one set of hand-calculated tables serves both element types.
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<T>());
    const QStringList items { "i1", "i2", "i3", "i4" };
    const QVector<T> x { 1, 2, 3, 4 };
    const QVector<T> y { 1, 3, 2, 4 };
    const BaseMatrix::Orientation other = BaseMatrix::switchOrientation(variables);
    if (variables == BaseMatrix::row) {
        dataset->header(other).append(items);
        dataset->template appendVector<T>("x", x, variables);
        dataset->template appendVector<T>("y", y, variables);
    } else {
        dataset->header(other).append(QStringList { "x", "y" });
        // Here one vector is appended per item instead of per variable: i2, for example,
        // contributes (2, 3), its x and its y.
        for (int i = 0; i < items.size(); ++i)
            dataset->template appendVector<T>(items.at(i), QVector<T> { x.at(i), y.at(i) }, other);
    }
    return dataset;
}

// Selects both variables and all four items of the small fixture. Tests with other datasets
// overwrite the two selections afterwards. In each selection the names and the indexes belong
// together by position, so both lists must be changed together and kept equally long. No export
// directory is set here, which makes the worker show its tables instead of writing files.
Parameters parametersFor(const QSharedPointer<BaseDataset> &dataset,
    BaseMatrix::Orientation orientation, int mode, int k = 2)
{
    Parameters p;
    p.d_dataset = dataset;
    p.d_mode = mode;
    p.d_numberOfComponentsToExtract = k;
    p.d_orientation = orientation;
    p.d_selectedVariableIdentifiersAndIndexes = { { "x", "y" }, { 0, 1 } };
    p.d_selectedItemIdentifiersAndIndexes = { { "i1", "i2", "i3", "i4" }, { 0, 1, 2, 3 } };
    return p;
}

// What a test can look at once the worker has ended. Results are kept by name alone, because the
// Result objects are deleted as they arrive.
struct Outcome
{
    RecordedRun run;
    QStringList resultNames;
};

// Runs one worker to its end and returns the record. The order matters: prepare may replace parts
// of the worker, such as its solver, and the result signal must be connected before runRecorded
// starts the work. The parameters are taken by value and passed on by address, so a caller's copy
// is untouched and the local one lives until the run is over.
Outcome runWorker(Parameters p,
    std::function<void(PrincipalComponentAnalysisWorkerClass *)> prepare = {},
    std::function<void(const RecordedRun &)> onProgress = {})
{
    auto *worker = new PrincipalComponentAnalysisWorkerClass(nullptr, &p);
    if (prepare)
        prepare(worker);
    Outcome outcome;
    // The direct connection runs the lambda in the thread that emits the signal, while the emitter
    // waits. It writes to the local outcome by reference, which holds because runRecorded returns
    // before outcome goes out of scope.
    QObject::connect(
        worker, &BaseWorkerClass::resultAvailable, worker,
        [&outcome](Result *result) {
            // The receiver disposes of the result, so its name has to be copied before the delete.
            outcome.resultNames.append(result->name());
            delete result;
        },
        Qt::DirectConnection);
    outcome.run = runRecorded(worker, onProgress);
    return outcome;
}

// Keeps the order in which the tables were recorded; comparing the list with titlesOf() therefore
// checks the sequence as well as the set.
QStringList namesOf(const RecordedRun &run)
{
    QStringList names;
    for (const auto &item : run.resultItems)
        names.append(item->name());
    return names;
}

// Returns the first table of that name, or null if the run did not make it. The pointer refers to
// an item held by run, so it must not be used after the run is gone. The cast is unchecked and
// relies on the recorded items being tables.
const TableResultItem *table(const RecordedRun &run, const QString &name)
{
    for (const auto &item : run.resultItems)
        if (item->name() == name)
            return static_cast<const TableResultItem *>(item.data());
    return nullptr;
}

// The mode is the index into this list, so it must lie in 0 to 3; at() does not accept another
// value.
QString associationTitle(int mode)
{
    return QStringList { "Covariance matrix", "Correlation matrix", "Distance covariance matrix",
        "Distance correlation matrix" }
        .at(mode);
}

// Lists the tables in the order in which the worker makes them. The stop tests depend on this:
// titlesOf(0).mid(0, 3) stands for the tables finished before the scores. The loadings exist in
// the two correlation modes, 1 and 3, and come last.
QStringList titlesOf(int mode)
{
    QStringList titles { associationTitle(mode), "Eigenvalue summary", "Eigenvectors",
        "principal component scores" };
    if (mode == 1 || mode == 3)
        titles.append("Factorloadings");
    return titles;
}

// The tolerance is absolute, and a difference of exactly that size still passes. A NaN on either
// side makes the comparison false, so an undefined value never counts as near.
bool near(double a, double b, double tolerance)
{
    return std::abs(a - b) <= tolerance;
}

// Column c of actual equals column c of expected, or its negative.
bool columnsEqualUpToSign(const Rows &actual, const Rows &expected, double tolerance)
{
    if (actual.size() != expected.size())
        return false;
    // value(0) gives an empty row when expected has none, so two empty tables are equal and the
    // loop does not run.
    for (int c = 0; c < expected.value(0).size(); ++c) {
        // The sign is chosen once for the whole column. Against (1, 1), the column (−1, −1) passes
        // as flipped, while (1, −1) clears both flags: its second element rules out same and its
        // first rules out flipped. An eigenvector is determined up to such a common factor of −1
        // and no further.
        bool same = true;
        bool flipped = true;
        for (int r = 0; r < expected.size(); ++r) {
            if (actual.at(r).size() != expected.at(r).size())
                return false;
            same = same && near(actual.at(r).at(c), expected.at(r).at(c), tolerance);
            flipped = flipped && near(actual.at(r).at(c), -expected.at(r).at(c), tolerance);
        }
        if (!same && !flipped)
            return false;
    }
    return true;
}

// Compares shape first, then each element with the absolute tolerance. The row lengths are checked
// before the elements are read, so at() stays within bounds even when the tables differ in shape.
bool equal(const Rows &actual, const Rows &expected, double tolerance)
{
    if (actual.size() != expected.size())
        return false;
    for (int r = 0; r < expected.size(); ++r) {
        if (actual.at(r).size() != expected.at(r).size())
            return false;
        for (int c = 0; c < expected.at(r).size(); ++c)
            if (!near(actual.at(r).at(c), expected.at(r).at(c), tolerance))
                return false;
    }
    return true;
}

// Extracts the labels of the progress rows that were started under id 0, in order. The label may
// hold spaces, so the pattern takes it greedily and leaves the last two words to the range: "start
// 0 Performing Householder transformation 0 229752" gives "Performing Householder transformation".
// Entries of another form, such as "stop 0", do not match and are skipped.
QStringList startedLabels(const RecordedRun &run)
{
    QStringList labels;
    const QRegularExpression start(QStringLiteral("^start 0 (.*) \\S+ \\S+$"));
    for (const QString &entry : run.progress) {
        const QRegularExpressionMatch match = start.match(entry);
        if (match.hasMatch())
            labels.append(match.captured(1));
    }
    return labels;
}

// Expected both for too few and for too many components, so the two data rows below share it.
const QString failedRange = QStringLiteral(
    "number of components to extract must be between 1 and the number of selected variables");

} // namespace

// Qt Test calls the private slots in the order of their declaration. A slot ending in _data fills
// the table for the slot of the same name without the ending, which then runs once per row. A
// failed QVERIFY or QCOMPARE returns from the slot at once, so statements after it cannot be
// counted on for tidying up.
class TestPrincipalComponentAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void fixtureInEveryMode_data();
    void fixtureInEveryMode();
    void wideDataRunsThroughTheItems_data();
    void wideDataRunsThroughTheItems();
    void failedCheckLogsOnlyItsLine_data();
    void failedCheckLogsOnlyItsLine();
    void solverFailureStopsAfterTheMatrix_data();
    void solverFailureStopsAfterTheMatrix();
    void undefinedAssociationStopsBeforeTheSolver_data();
    void undefinedAssociationStopsBeforeTheSolver();
    void exportDirectoryReceivesTheTables_data();
    void exportDirectoryReceivesTheTables();
    void blockedExportFileEndsTheRun();
    void stopEndsAtTheNextCheck_data();
    void stopEndsAtTheNextCheck();
    void stopLineNamesTheTablesNotWritten();
    void stopDuringALongCompletionNamesTheMissingTables();
    void completionLooksAtStopBetweenItsSteps_data();
    void completionLooksAtStopBetweenItsSteps();
    void panelledQRIsLapacksOwn_data();
    void panelledQRIsLapacksOwn();
    void finishesOnASmallOrBusyPool_data();
    void finishesOnASmallOrBusyPool();
    void gatherOfASelectionMatchesTheGenericPath_data();
    void gatherOfASelectionMatchesTheGenericPath();
    void scoresAreFusedSumsInVariableOrder_data();
    void scoresAreFusedSumsInVariableOrder();
    void signRuleTakesTheFirstOfEqualMagnitudes();
};

namespace {

// 5 variables over 600 items, values k / 8 so that float holds them exactly; the variables along
// the given orientation.
template <typename T>
QSharedPointer<BaseDataset> eighthsDataset(BaseMatrix::Orientation variables)
{
    const int variableCount = 5;
    const int itemCount = 600;
    // The seed is fixed and the values are drawn before the layout is chosen. The double and the
    // float dataset therefore hold the same numbers, in either orientation. bounded() excludes its
    // upper end, so the values run from −50 to 49.875.
    QRandomGenerator generator(62);
    Rows values(variableCount, QVector<double>(itemCount));
    for (QVector<double> &row : values)
        for (double &value : row)
            value = double(generator.bounded(-400, 400)) / 8.0;
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<T>());
    QStringList variableNames;
    for (int v = 0; v < variableCount; ++v)
        variableNames << QStringLiteral("v%1").arg(v);
    QStringList itemNames;
    for (int i = 0; i < itemCount; ++i)
        itemNames << QStringLiteral("i%1").arg(i);
    if (variables == BaseMatrix::row) {
        dataset->header(BaseMatrix::column).append(itemNames);
        for (int v = 0; v < variableCount; ++v) {
            QVector<T> row;
            for (double value : qAsConst(values.at(v)))
                row.append(T(value));
            dataset->template appendVector<T>(variableNames.at(v), row, BaseMatrix::row);
        }
    } else {
        // The transposed layout: the header along the columns names the variables, and each item
        // is appended as a row of five values, one from each variable.
        dataset->header(BaseMatrix::column).append(variableNames);
        for (int i = 0; i < itemCount; ++i) {
            QVector<T> row;
            for (int v = 0; v < variableCount; ++v)
                row.append(T(values.at(v).at(i)));
            dataset->template appendVector<T>(itemNames.at(i), row, BaseMatrix::row);
        }
    }
    return dataset;
}

} // namespace

// Double matrices are gathered by blocks of items; float ones, holding the same values, one
// variable at a time. A selection out of order, with gaps, over more than two blocks must give
// the same tables to the last bit.
void TestPrincipalComponentAnalysis::gatherOfASelectionMatchesTheGenericPath_data()
{
    QTest::addColumn<int>("orientation");
    QTest::newRow("variables are rows") << int(BaseMatrix::row);
    QTest::newRow("variables are columns") << int(BaseMatrix::column);
}

void TestPrincipalComponentAnalysis::gatherOfASelectionMatchesTheGenericPath()
{
    QFETCH(int, orientation);
    const auto variables = BaseMatrix::Orientation(orientation);
    QPair<QStringList, QList<int>> selectedVariables { { "v3", "v0", "v4" }, { 3, 0, 4 } };
    QPair<QStringList, QList<int>> selectedItems;
    // Runs from the last item to the first and leaves out those with remainder 3 on division by 7:
    // 599, 597, 596 and so on, without 598. That drops 86 of the 600 items and leaves 514, in
    // descending order with gaps.
    for (int i = 599; i >= 0; --i) {
        if (i % 7 == 3)
            continue;
        selectedItems.first << QStringLiteral("i%1").arg(i);
        selectedItems.second << i;
    }
    // Index 0 holds the tables of the double dataset, index 1 those of the float one; both runs
    // get the same selections.
    QMap<QString, Rows> tables[2];
    const QSharedPointer<BaseDataset> datasets[2]
        = { eighthsDataset<double>(variables), eighthsDataset<float>(variables) };
    for (int d = 0; d < 2; ++d) {
        Parameters p = parametersFor(datasets[d], variables, 0, 3);
        p.d_selectedVariableIdentifiersAndIndexes = selectedVariables;
        p.d_selectedItemIdentifiersAndIndexes = selectedItems;
        const Outcome outcome = runWorker(p);
        QVERIFY(outcome.run.linesOfType(LogListModel::Error).isEmpty());
        for (const QString name : { "Covariance matrix", "Eigenvectors",
                 "principal component scores" }) {
            const TableResultItem *item = table(outcome.run, name);
            QVERIFY2(item, qPrintable(name));
            tables[d].insert(name, valuesOf(item));
        }
    }
    QCOMPARE(tables[0].value("principal component scores").size(), selectedItems.second.size());
    // Comparing the maps compares the doubles with ==. QCOMPARE on two bare doubles would allow a
    // small relative difference, which would hide a gather that changes the last bits.
    QCOMPARE(tables[0], tables[1]);
}

void TestPrincipalComponentAnalysis::scoresAreFusedSumsInVariableOrder_data()
{
    QTest::addColumn<int>("variables");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("components");
    // Shapes below, at and past the tiles of items and components, whole and partial.
    QTest::newRow("1 x 2, 1") << 1 << 2 << 1;
    QTest::newRow("3 x 5, 2") << 3 << 5 << 2;
    QTest::newRow("13 x 37, 12") << 13 << 37 << 12;
    QTest::newRow("13 x 37, 13") << 13 << 37 << 13;
    QTest::newRow("25 x 40, 24") << 25 << 40 << 24;
    QTest::newRow("25 x 300, 25") << 25 << 300 << 25;
    QTest::newRow("30 x 529, 7") << 30 << 529 << 7;
    // Past one stretch of 256 variables; blocks of items fewer than the threads, whose tasks
    // share the tiles of components. More components than one packed block are the kernel's
    // own test, with small blocks; the wide test runs the worker past its block of 1,024.
    QTest::newRow("300 x 600, 13") << 300 << 600 << 13;
    QTest::newRow("300 x 20, 40") << 300 << 20 << 40;
}

// Score (t, c) is the row product of item t's centred values and the eigenvectors: the terms
// Z[v][t]·E[v][c] for v ascending from +0.0, each added with its product in one rounding, which
// std::fma computes exactly so, whatever the tiles of the kernel, at every width the processor
// runs.
void TestPrincipalComponentAnalysis::scoresAreFusedSumsInVariableOrder()
{
    QFETCH(int, variables);
    QFETCH(int, items);
    QFETCH(int, components);
    // The seed is made from the shape, 3005 for 3 variables and 5 items, so a failing row gives
    // the same data when it is run again.
    std::mt19937 engine(variables * 1000 + items);
    std::uniform_real_distribution<double> value(-3.0, 3.0);
    Rows data(variables, QVector<double>(items));
    for (auto &row : data)
        for (double &x : row)
            x = value(engine);
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    QPair<QStringList, QList<int>> selectedVariables, selectedItems;
    for (int t = 0; t < items; ++t) {
        selectedItems.first << QStringLiteral("i%1").arg(t);
        selectedItems.second << t;
    }
    dataset->header(BaseMatrix::column).append(selectedItems.first);
    for (int v = 0; v < variables; ++v) {
        selectedVariables.first << QStringLiteral("v%1").arg(v);
        selectedVariables.second << v;
        dataset->appendVector<double>(selectedVariables.first.last(), data.at(v), BaseMatrix::row);
    }
    Parameters p = parametersFor(dataset, BaseMatrix::row, 0, components);
    p.d_selectedVariableIdentifiersAndIndexes = selectedVariables;
    p.d_selectedItemIdentifiersAndIndexes = selectedItems;
    // The expected sums are compared exactly, so the centred values must agree with the worker's
    // to the last bit. A mean computed here in another order of summation could differ in its
    // rounding.
    Rows centred = data;
    for (auto &row : centred)
        VectorOperations::centerToMeanOfZero_inplace(row);
    // The eigenvectors do not depend on the kernel's width or the threads; the expected scores
    // are summed once, from the first run's, and later runs must show the same eigenvectors.
    Rows firstE;
    Rows expectedScores;
    for (int kernel = 0; kernel < MatrixOperations::Detail::kernelCount(); ++kernel) {
        // Lives for one pass of the kernel loop and so covers the runs with one thread and with
        // four.
        KernelWidthInUse width(kernel);
        for (int threads : { 1, 4 }) {
            QThreadPool::globalInstance()->setMaxThreadCount(threads);
            const Outcome outcome = runWorker(p);
            QVERIFY(outcome.run.linesOfType(LogListModel::Error).isEmpty());
            const Rows E = valuesOf(table(outcome.run, "Eigenvectors"));
            // True in the first run alone. Its eigenvectors fix the expected scores; each later
            // run must first repeat these eigenvectors exactly, otherwise a difference in the
            // scores would say nothing about the scores kernel.
            if (firstE.isEmpty()) {
                firstE = E;
                expectedScores = Rows(items, QVector<double>(components));
                for (int t = 0; t < items; ++t)
                    for (int c = 0; c < components; ++c) {
                        double expected = 0.0;
                        // The order of the terms and the single rounding are part of the expected
                        // value. Adding in another order, or rounding the product before the sum,
                        // may change the last bit and fail the test though the result is just as
                        // accurate.
                        for (int v = 0; v < variables; ++v)
                            expected = std::fma(centred[v][t], E[v][c], expected);
                        expectedScores[t][c] = expected;
                    }
            }
            QVERIFY(E == firstE);
            const Rows scores = valuesOf(table(outcome.run, "principal component scores"));
            QCOMPARE(scores.size(), items);
            for (int t = 0; t < items; ++t) {
                QCOMPARE(scores.at(t).size(), components);
                for (int c = 0; c < components; ++c) {
                    const double expected = expectedScores[t][c];
                    // Exact equality through ==, since QCOMPARE is approximate for doubles. The
                    // message prints 17 significant digits, enough to tell two neighbouring
                    // doubles apart.
                    QVERIFY2(scores[t][c] == expected,
                        qPrintable(QStringLiteral("%1, %2 threads, (%3, %4): %5 vs %6")
                                       .arg(QLatin1String(MatrixOperations::Detail::kernelName(kernel)))
                                       .arg(threads)
                                       .arg(t)
                                       .arg(c)
                                       .arg(scores[t][c], 0, 'g', 17)
                                       .arg(expected, 0, 'g', 17)));
                }
            }
        }
    }
}

// Rows (1, −1), (−1, 1), (0.5, −0.5) over two items: S = X·Xᵀ has rank one, λ₁ = 4.5 and the unit
// vector (1, −1, 0.5) / 1.5, whose first two elements tie in magnitude. The first of equal ones
// sets the sign, whichever sign the Gram matrix's eigenvector came with.
void TestPrincipalComponentAnalysis::signRuleTakesTheFirstOfEqualMagnitudes()
{
    const Rows X { { 1, -1 }, { -1, 1 }, { 0.5, -0.5 } };
    // The squares 1 + 1 + 0.25 sum to 2.25, whose root is the 1.5 that divides the vector: (2/3,
    // −2/3, 1/3). The comparisons below use these signs as they stand, not up to a factor of −1.
    const QVector<double> expected { 2.0 / 3, -2.0 / 3, 1.0 / 3 };
    const double h = 1 / std::sqrt(2.0);
    // With sign = 1 the first row gives X·v = 2h = √2, and divided by √4.5 that is 2/3, already
    // positive. With sign = −1 the same steps give (−2/3, 2/3, −1/3), so the whole vector has to
    // be turned to meet the expected one.
    for (const double sign : { 1.0, -1.0 }) {
        // G = Xᵀ·X = 2.25·[[1, −1], [−1, 1]]: eigenvalues 4.5 and 0.
        const Rows V { { sign * h, h }, { -sign * h, h } };
        QVector<double> eigenvalues { 4.5, 0.0 };
        const Rows E = MatrixOperations::eigenvectorsThroughGramMatrix(X, 1.0, V, eigenvalues, 1);
        QCOMPARE(E.size(), 3);
        for (int v = 0; v < 3; ++v)
            QVERIFY2(near(E.at(v).at(0), expected.at(v), 1e-15),
                qPrintable(QStringLiteral("sign %1, row %2: %3").arg(sign).arg(v).arg(E.at(v).at(0))));
    }

    // The worker takes the same route: the rows are centred already, and two items divide by 1.
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset->header(BaseMatrix::column).append(QStringList { "i1", "i2" });
    const QStringList names { "a", "b", "c" };
    for (int v = 0; v < 3; ++v)
        dataset->appendVector<double>(names.at(v), X.at(v), BaseMatrix::row);
    // Three variables over two items give fewer items than variables, the case that goes through
    // the Gram matrix.
    Parameters p = parametersFor(dataset, BaseMatrix::row, 0, 1);
    p.d_selectedVariableIdentifiersAndIndexes = { names, { 0, 1, 2 } };
    p.d_selectedItemIdentifiersAndIndexes = { { "i1", "i2" }, { 0, 1 } };
    const Outcome outcome = runWorker(p);
    QVERIFY(outcome.run.linesOfType(LogListModel::Error).isEmpty());
    // The variances of a, b and c are 2, 2 and 0.5 with the divisor 1. They sum to 4.5, and since
    // the rank is one, the first component carries the whole of it.
    QVERIFY(near(valuesOf(table(outcome.run, "Eigenvalue summary")).at(0).at(0), 4.5, 1e-14));
    const Rows E = valuesOf(table(outcome.run, "Eigenvectors"));
    QCOMPARE(E.size(), 3);
    for (int v = 0; v < 3; ++v)
        QVERIFY2(near(E.at(v).at(0), expected.at(v), 1e-15), qPrintable(QString::number(v)));
}

// Qt Test calls this before each data row of each test. Tests that shrink the global pool, to one
// thread for instance, do not restore it themselves, and one that fails returns early, so the size
// is reset here rather than at their ends.
void TestPrincipalComponentAnalysis::init()
{
    QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
}

// Builds twelve rows, the four modes in three layouts, with every expected table worked out by
// hand. The layouts of one mode share their expected tables, since neither the orientation nor the
// element type may influence the result.
void TestPrincipalComponentAnalysis::fixtureInEveryMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSharedPointer<BaseDataset>>("dataset");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<Rows>("association");
    QTest::addColumn<Rows>("summary");
    QTest::addColumn<Rows>("scores");
    QTest::addColumn<Rows>("loadings");

    const double r2 = std::sqrt(2.0);
    // Hand calculation: centred x = (−1.5, −0.5, 0.5, 1.5), y = (−1.5, 0.5, −0.5, 1.5); the
    // eigenvectors of a 2 × 2 matrix with equal diagonal are (1, 1)/√2 and (1, −1)/√2.
    const Rows covariance { { 5.0 / 3, 4.0 / 3 }, { 4.0 / 3, 5.0 / 3 } };
    // Each row is an eigenvalue, its share in percent and the running share. The eigenvalues are
    // 5/3 ± 4/3, so 3 and 1/3; 3 of the total 10/3 is 90 percent.
    const Rows covarianceSummary { { 3, 90, 90 }, { 1.0 / 3, 10, 100 } };
    // Item i1 gives (−1.5 − 1.5)/√2 = −3/√2 on the first component and (−1.5 + 1.5)/√2 = 0 on the
    // second; i2 gives 0 and (−0.5 − 0.5)/√2 = −1/√2.
    const Rows centredScores { { -3 / r2, 0 }, { 0, -1 / r2 }, { 0, 1 / r2 }, { 3 / r2, 0 } };
    // x and y have the same standard deviation, so standardising the variables divides each score
    // by this one number.
    const double sd = std::sqrt(5.0 / 3);
    Rows standardScores;
    for (const QVector<double> &row : centredScores)
        standardScores.append({ row.at(0) / sd, row.at(1) / sd });
    const Rows correlation { { 1, 0.8 }, { 0.8, 1 } };
    const Rows correlationSummary { { 1.8, 90, 90 }, { 0.2, 10, 100 } };
    // A loading is an eigenvector's entry times the root of its eigenvalue: √1.8/√2 = √0.9 for the
    // first component and ±√0.2/√2 = ±√0.1 for the second.
    const Rows correlationLoadings { { std::sqrt(0.9), std::sqrt(0.1) },
        { std::sqrt(0.9), -std::sqrt(0.1) } };
    // Distance moments by the V-statistic with exact fractions: dVar² = 13/16, dCov² = 9/16.
    const double dVar = std::sqrt(13.0 / 16);
    const double dCov = std::sqrt(9.0 / 16);
    const Rows distanceCovariance { { dVar, dCov }, { dCov, dVar } };
    const Rows distanceCovarianceSummary { { dVar + dCov, (dVar + dCov) / (2 * dVar) * 100,
                                               (dVar + dCov) / (2 * dVar) * 100 },
        { dVar - dCov, (dVar - dCov) / (2 * dVar) * 100, 100 } };
    // The squared distance correlation divides dCov² by the root of the product of the two dVar².
    // These are equal for x and y, so the quotient is 9/13 and dCor about 0.832.
    const double dCor = std::sqrt((9.0 / 16) / (13.0 / 16));
    const Rows distanceCorrelation { { 1, dCor }, { dCor, 1 } };
    const Rows distanceCorrelationSummary { { 1 + dCor, (1 + dCor) / 2 * 100,
                                                (1 + dCor) / 2 * 100 },
        { 1 - dCor, (1 - dCor) / 2 * 100, 100 } };
    const Rows distanceCorrelationLoadings { { std::sqrt((1 + dCor) / 2),
                                                 std::sqrt((1 - dCor) / 2) },
        { std::sqrt((1 + dCor) / 2), -std::sqrt((1 - dCor) / 2) } };

    // Pairs a way to store the fixture with the orientation that the worker is told to read it in;
    // the two must agree. The name becomes part of the row's tag and keeps the tags of one mode
    // apart.
    struct Layout
    {
        const char *name;
        QSharedPointer<BaseDataset> (*make)(BaseMatrix::Orientation);
        BaseMatrix::Orientation orientation;
    };
    const Layout layouts[] = { { "double rows", &makeFixture<double>, BaseMatrix::row },
        { "double columns", &makeFixture<double>, BaseMatrix::column },
        { "int rows", &makeFixture<int>, BaseMatrix::row } };
    for (const Layout &layout : layouts) {
        const auto add = [&](int mode, const Rows &s, const Rows &summary, const Rows &scores,
                             const Rows &loadings) {
            QTest::addRow("mode %d, %s", mode, layout.name)
                << mode << layout.make(layout.orientation) << int(layout.orientation) << s
                << summary << scores << loadings;
        };
        // The distance modes reuse the scores of the ordinary ones. All four matrices have an
        // equal diagonal and a positive element beside it, which gives the same eigenvectors, and
        // the scores are projections of the centred or standardised data, not of distances. Empty
        // loadings mark the modes in which that table is not made.
        add(0, covariance, covarianceSummary, centredScores, Rows());
        add(1, correlation, correlationSummary, standardScores, correlationLoadings);
        add(2, distanceCovariance, distanceCovarianceSummary, centredScores, Rows());
        add(3, distanceCorrelation, distanceCorrelationSummary, standardScores,
            distanceCorrelationLoadings);
    }
}

// Follows a complete run and checks each thing it leaves behind: the result, the order of the
// tables, the log lines, the progress rows and then the headers and values of each table.
void TestPrincipalComponentAnalysis::fixtureInEveryMode()
{
    QFETCH(int, mode);
    QFETCH(QSharedPointer<BaseDataset>, dataset);
    QFETCH(int, orientation);
    QFETCH(Rows, association);
    QFETCH(Rows, summary);
    QFETCH(Rows, scores);
    QFETCH(Rows, loadings);

    const Outcome outcome
        = runWorker(parametersFor(dataset, BaseMatrix::Orientation(orientation), mode));
    const RecordedRun &run = outcome.run;
    QVERIFY(run.finished);
    QCOMPARE(run.title, QStringLiteral("principal component analysis"));
    QCOMPARE(outcome.resultNames, QStringList { "Principal component analysis" });
    QCOMPARE(namesOf(run), titlesOf(mode));
    QVERIFY(run.linesOfType(LogListModel::Error).isEmpty());
    QCOMPARE(run.linesOfType(LogListModel::Message), QStringList { "DSTEGR: Algorithm succeeded" });

    const QStringList modeNames { "covariance", "correlation", "distance covariance",
        "distance correlation" };
    // Compares the whole list, so an additional, missing or reordered parameter line fails. The
    // orientation is compared with 0, which the expected text takes as the value for rows.
    QCOMPARE(run.linesOfType(LogListModel::Parameter),
        QStringList({ "dataset: \"New dataset\"",
            QStringLiteral("orientation: ") + (orientation == 0 ? "row" : "column"),
            "number of variables selected: 2", "number of items selected: 4",
            QStringLiteral("mode: ") + modeNames.at(mode), "number of components to extract: 2" }));

    // The distance modes take the data as fetched, so the first centring belongs to modes 0 and 1,
    // and the scaling to unit length to mode 1. Fetching and centring appear a second time in
    // every mode, because the scores start from the data again and need them centred or
    // standardised, not scaled to unit length.
    QStringList labels { "Fetching data" };
    if (mode <= 1)
        labels << "Centering data";
    if (mode == 1)
        labels << "Scaling data with l2norm";
    labels << "Calculating " + modeNames.at(mode) + " matrix"
           << "Exporting " + modeNames.at(mode) + " matrix"
           << "Performing Householder transformation"
           << "Calculating eigenvalues and eigenvectors of real tridiagonal matrix"
           << "Exporting eigenvalue summary"
           << "Exporting eigenvectors"
           << "Fetching data"
           << "Centering data";
    if (mode == 1 || mode == 3)
        labels << "Scaling data";
    labels << "Calculating principal component scores"
           << "Exporting principal component scores";
    if (mode == 1 || mode == 3)
        labels << "Calculating factorloadings"
               << "Exporting factorloadings";
    QCOMPARE(startedLabels(run), labels);

    const TableResultItem *s = table(run, associationTitle(mode));
    QVERIFY(s);
    QCOMPARE(s->horizontalHeaderLabels(), QStringList({ "x", "y" }));
    QCOMPARE(s->verticalHeaderLabels(), QStringList({ "x", "y" }));
    QVERIFY(equal(valuesOf(s), association, 1e-12));

    const TableResultItem *summaryTable = table(run, "Eigenvalue summary");
    QCOMPARE(summaryTable->horizontalHeaderLabels(),
        QStringList({ "Eigenvalue", "Explained variance", "Cumulative explained variance" }));
    QCOMPARE(summaryTable->verticalHeaderLabels(), QStringList({ "Component 1", "Component 2" }));
    QVERIFY(equal(valuesOf(summaryTable), summary, 1e-10));

    const TableResultItem *eigenvectors = table(run, "Eigenvectors");
    QCOMPARE(eigenvectors->horizontalHeaderLabels(), QStringList({ "Component 1", "Component 2" }));
    QCOMPARE(eigenvectors->verticalHeaderLabels(), QStringList({ "x", "y" }));
    const double h = 1 / std::sqrt(2.0);
    // The columns must come in the order of falling eigenvalues: (1, 1)/√2 belongs to the larger
    // one because the element off the diagonal is positive. Exchanged columns would fail, a
    // reversed sign would not.
    QVERIFY(columnsEqualUpToSign(valuesOf(eigenvectors), { { h, h }, { h, -h } }, 1e-12));

    const TableResultItem *scoreTable = table(run, "principal component scores");
    QCOMPARE(scoreTable->verticalHeaderLabels(), QStringList({ "i1", "i2", "i3", "i4" }));
    QVERIFY(columnsEqualUpToSign(valuesOf(scoreTable), scores, 1e-10));

    if (!loadings.isEmpty()) {
        const TableResultItem *loadingTable = table(run, "Factorloadings");
        QCOMPARE(loadingTable->verticalHeaderLabels(), QStringList({ "x", "y" }));
        QVERIFY(columnsEqualUpToSign(valuesOf(loadingTable), loadings, 1e-10));
        // With the eigenvectors' own signs, not up to sign: each loading is its eigenvector's
        // entry times the square root of the component's eigenvalue.
        const Rows vectors = valuesOf(eigenvectors);
        const Rows eigenvalues = valuesOf(summaryTable);
        Rows signedLoadings = vectors;
        for (int r = 0; r < vectors.size(); ++r)
            for (int c = 0; c < vectors.at(r).size(); ++c)
                signedLoadings[r][c] = vectors.at(r).at(c) * std::sqrt(eigenvalues.at(c).at(0));
        QVERIFY(equal(valuesOf(loadingTable), signedLoadings, 1e-10));
    }
}

// The rows vary the number of components around the rank. With 20 items the rank is 19: k = 5
// stays below it, while k = 25 and k = 300 need further eigenvectors with eigenvalue 0, which the
// items alone do not supply.
void TestPrincipalComponentAnalysis::wideDataRunsThroughTheItems_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("variables");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("components");
    QTest::addColumn<int>("orientation");
    QTest::newRow("covariance, 300 x 20, k 5") << 0 << 300 << 20 << 5 << int(BaseMatrix::row);
    QTest::newRow("covariance, 300 x 20, k 300") << 0 << 300 << 20 << 300 << int(BaseMatrix::row);
    QTest::newRow("correlation, 300 x 20, k 5") << 1 << 300 << 20 << 5 << int(BaseMatrix::row);
    QTest::newRow("correlation, 300 x 20, k 300")
        << 1 << 300 << 20 << 300 << int(BaseMatrix::row);
    // Past the rank (m − 1) but short of n; one item fewer than the variables; columns.
    QTest::newRow("covariance, 300 x 20, k 25") << 0 << 300 << 20 << 25 << int(BaseMatrix::row);
    QTest::newRow("correlation, 21 x 20, k 21") << 1 << 21 << 20 << 21 << int(BaseMatrix::row);
    QTest::newRow("covariance, variables as columns, 40 x 7, k 40")
        << 0 << 40 << 7 << 40 << int(BaseMatrix::column);
    // The scores of more than a block of components.
    QTest::newRow("covariance, 1100 x 10, k 1100") << 0 << 1100 << 10 << 1100 << int(BaseMatrix::row);
}

// With fewer items than variables the eigenpairs come through the items' Gram matrix. Checked
// against the reduction of the shown association matrix and against the SVD of the
// preprocessed data: eigenvalues within 1e-12 of the largest, eigenvectors, scores and loadings
// up to sign within 1e-10 norm-wise; past the rank an orthonormal completion with S·e = 0.
void TestPrincipalComponentAnalysis::wideDataRunsThroughTheItems()
{
    QFETCH(int, mode);
    QFETCH(int, variables);
    QFETCH(int, items);
    QFETCH(int, components);
    QFETCH(int, orientation);
    const int n = variables;
    const int m = items;
    const int k = components;
    // The fixture carries the dataset together with its selections and the plain values by
    // variable and item. The reference calculations below start from those values and not from
    // anything the worker produced.
    const WideData::Fixture f = WideData::make(n, m, BaseMatrix::Orientation(orientation));
    Parameters p = parametersFor(f.dataset, BaseMatrix::Orientation(orientation), mode, k);
    p.d_selectedVariableIdentifiersAndIndexes = f.variables;
    p.d_selectedItemIdentifiersAndIndexes = f.items;
    const Outcome outcome = runWorker(p);
    const RecordedRun &run = outcome.run;
    QVERIFY(run.finished);
    QVERIFY(run.linesOfType(LogListModel::Error).isEmpty());
    QCOMPARE(namesOf(run), titlesOf(mode));
    QCOMPARE(run.linesOfType(LogListModel::Message), QStringList { "DSTEGR: Algorithm succeeded" });
    const QString association = mode == 0 ? "covariance" : "correlation";
    QStringList labels { "Fetching data", "Centering data" };
    if (mode == 1)
        labels << "Scaling data with l2norm";
    labels << "Calculating " + association + " matrix" << "Exporting " + association + " matrix"
           << "Performing Householder transformation"
           << "Calculating eigenvalues and eigenvectors of real tridiagonal matrix"
           << "Exporting eigenvalue summary" << "Exporting eigenvectors" << "Fetching data"
           << "Centering data";
    if (mode == 1)
        labels << "Scaling data";
    labels << "Calculating principal component scores" << "Exporting principal component scores";
    if (mode == 1)
        labels << "Calculating factorloadings" << "Exporting factorloadings";
    QCOMPARE(startedLabels(run), labels);
    // The Householder row counts the reduction of G, m × m.
    const double md = m;
    // For 20 items the formula gives 229752. Had the reduction run on the 300 × 300 association
    // matrix, the end of the range would be a different number, so this line shows which of the
    // two matrices was reduced.
    QVERIFY(run.progress.contains(
        QStringLiteral("start 0 Performing Householder transformation 0 %1")
            .arg((7.0 * md * md * md - 918.0 * md * md + 93605.0 * md - 182388.0) / 6.0)));

    // The covariance divides the products of centred rows by m − 1. For the correlation the rows
    // are scaled to unit length beforehand, so their products are correlations already and the
    // divisor is 1.
    const double divisor = mode == 0 ? m - 1.0 : 1.0;
    const Rows P = WideData::preprocessed(f.values, mode == 1);
    // The association matrix is shown as before: P·Pᵀ / divisor.
    const Rows S = valuesOf(table(run, associationTitle(mode)));
    QCOMPARE(S.size(), n);
    // Checks a grid of elements instead of the full matrix; for n = 300 that is 43 × 100 of them.
    // The steps differ, so elements on both sides of the diagonal are met. The tolerance grows
    // with the first variance when that exceeds 1.
    for (int i = 0; i < n; i += 7)
        for (int j = 0; j < n; j += 3) {
            double expected = 0.0;
            for (int t = 0; t < m; ++t)
                expected += P[i][t] * P[j][t];
            QVERIFY(near(S[i][j], expected / divisor, 1e-12 * std::max(1.0, std::abs(S[0][0]))));
        }

    // The reduction route on S, as items >= variables run it, and the SVD of P.
    Rows reduced = S;
    QVector<double> d, e, reference;
    MatrixOperations::tred2_multiThreaded(reduced, d, e);
    QCOMPARE(MatrixOperations::eigenvaluesAndEigenVectorsOfRealTridiagonalMatrix(
                 d, e, k, reference, reduced),
        0);
    const WideData::Eigenpairs svd = WideData::bySvd(P, divisor);
    const double largest = svd.values.at(0);

    const Rows summary = valuesOf(table(run, "Eigenvalue summary"));
    QCOMPARE(summary.size(), k);
    for (int c = 0; c < k; ++c) {
        const double eigenvalue = summary.at(c).at(0);
        QVERIFY2(near(eigenvalue, reference.at(c), 1e-12 * largest), qPrintable(QString::number(c)));
        // The SVD yields no more values than the smaller dimension of P. For components beyond
        // them the eigenvalue must be 0 within the same tolerance, which is measured against the
        // largest eigenvalue because rounding in a small one is of that order.
        QVERIFY(near(eigenvalue, c < svd.values.size() ? svd.values.at(c) : 0.0, 1e-12 * largest));
    }
    // The centred rows leave rank m − 1; the eigenvalues below are apart by far more than the
    // rounding that the comparison of their vectors allows for.
    const int rank = m - 1;
    for (int c = 0; c + 1 < rank; ++c)
        QVERIFY(svd.values.at(c) - svd.values.at(c + 1) > 1e-6 * largest);

    const Rows E = valuesOf(table(run, "Eigenvectors"));
    QCOMPARE(E.size(), n);
    QCOMPARE(E.at(0).size(), k);
    for (int c = 0; c < k; ++c) {
        const QVector<double> vector = WideData::column(E, c);
        // Checked for the completed columns too, not just for those with a positive eigenvalue:
        // the sign rule holds for the full width of the table.
        QVERIFY2(WideData::largestElementIsPositive(vector), qPrintable(QString::number(c)));
        if (c < rank) {
            QVERIFY(WideData::relativeDifferenceUpToSign(vector, WideData::column(svd.vectors, c))
                <= 1e-10);
            QVERIFY(WideData::relativeDifferenceUpToSign(vector, WideData::column(reduced, c))
                <= 1e-10);
        } else {
            // The completion: S·e = P·(Pᵀ·e) / divisor = 0 within rounding.
            QVector<double> projected(m, 0.0);
            for (int v = 0; v < n; ++v)
                for (int t = 0; t < m; ++t)
                    projected[t] += P[v][t] * vector[v];
            double most = 0.0;
            for (int v = 0; v < n; ++v) {
                double sum = 0.0;
                for (int t = 0; t < m; ++t)
                    sum += P[v][t] * projected[t];
                most = std::max(most, std::abs(sum / divisor));
            }
            QVERIFY2(most <= 1e-12 * largest, qPrintable(QString::number(most)));
        }
    }
    // All k columns orthonormal: Eᵀ·E = I, by the reference BLAS.
    const double worst = WideData::largestDeviationFromOrthonormal(E);
    QVERIFY2(worst <= 1e-12, qPrintable(QString::number(worst)));

    // Scores: the centred (and, for the correlation, standardised) items times the SVD's vectors.
    Rows Z = WideData::preprocessed(f.values, false);
    if (mode == 1)
        for (QVector<double> &row : Z) {
            const double sd = WideData::norm(row) / std::sqrt(m - 1.0);
            for (double &x : row)
                x /= sd;
        }
    const Rows scores = valuesOf(table(run, "principal component scores"));
    QCOMPARE(scores.size(), m);
    QCOMPARE(scores.at(0).size(), k);
    QVector<double> first;
    for (int c = 0; c < k; ++c) {
        const QVector<double> actual = WideData::column(scores, c);
        if (c == 0)
            first = actual;
        // Past the rank the direction is orthogonal to the data, so its scores are rounding noise.
        // A comparison of such a column up to sign would be meaningless; its length is measured
        // against that of the first component's scores instead.
        if (c < rank) {
            QVector<double> expected(m, 0.0);
            for (int t = 0; t < m; ++t)
                for (int v = 0; v < n; ++v)
                    expected[t] += Z[v][t] * svd.vectors[v][c];
            QVERIFY(WideData::relativeDifferenceUpToSign(actual, expected) <= 1e-10);
        } else {
            QVERIFY(WideData::norm(actual) <= 1e-10 * WideData::norm(first));
        }
    }

    if (mode == 0) {
        // Each score is the fused sum of the shown eigenvector's terms in variable order, as the
        // scores kernel makes it, in every block of components.
        Rows centred = f.values;
        for (QVector<double> &row : centred)
            VectorOperations::centerToMeanOfZero_inplace(row);
        for (int t = 0; t < m; ++t)
            for (int c = 0; c < k; ++c) {
                double expected = 0.0;
                for (int v = 0; v < n; ++v)
                    expected = std::fma(centred[v][t], E[v][c], expected);
                QVERIFY(scores[t][c] == expected);
            }
        // The covariance has no loadings table, so there is nothing left to compare in this mode.
        return;
    }
    const Rows loadings = valuesOf(table(run, "Factorloadings"));
    for (int c = 0; c < k; ++c) {
        const double root = std::sqrt(summary.at(c).at(0));
        // A negative eigenvalue at the rounding level has no root, in either route.
        for (int v = 0; v < n; ++v)
            QVERIFY(std::isnan(root) ? std::isnan(loadings[v][c])
                                     : near(loadings[v][c], E[v][c] * root, 1e-15));
        if (c < rank) {
            // The reference loading takes both the vector and the eigenvalue from the SVD, while
            // the check above uses the shown tables and so tests that these agree with each other,
            // signs included.
            QVector<double> expected = WideData::column(svd.vectors, c);
            for (double &x : expected)
                x *= std::sqrt(svd.values.at(c));
            QVERIFY(WideData::relativeDifferenceUpToSign(WideData::column(loadings, c), expected)
                <= 1e-10);
        }
    }
}

void TestPrincipalComponentAnalysis::failedCheckLogsOnlyItsLine_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("line");

    // This row breaks several conditions at once, so its single line also fixes the order of the
    // checks: the directory is looked at before the selections. The next row does the same for the
    // variables, with items and components at 0 as well.
    QTest::newRow("missing directory, nothing selected")
        << "/nonexistent" << QStringList() << 0 << 0
        << "no valid export directory : \"/nonexistent\"";
    QTest::newRow("nothing selected")
        << QString() << QStringList() << 0 << 0 << "no variables selected";
    QTest::newRow("no items") << QString() << QStringList { "x", "y" } << 0 << 2
                              << "no items selected";
    // The sample covariance divides by the number of items less one, so a single item leaves
    // nothing to divide by.
    QTest::newRow("one item") << QString() << QStringList { "x", "y" } << 1 << 2
                              << "at least 2 items need to be selected";
    QTest::newRow("no component") << QString() << QStringList { "x", "y" } << 4 << 0 << failedRange;
    QTest::newRow("more components than variables")
        << QString() << QStringList { "x", "y" } << 4 << 3 << failedRange;
}

// The small fixture is cut down to the selection that a row asks for. A check that fails has to
// end the run before the parameters are logged, and with neither a result nor a table.
void TestPrincipalComponentAnalysis::failedCheckLogsOnlyItsLine()
{
    QFETCH(QString, directory);
    QFETCH(QStringList, variables);
    QFETCH(int, items);
    QFETCH(int, k);
    QFETCH(QString, line);

    Parameters p = parametersFor(makeFixture<double>(BaseMatrix::row), BaseMatrix::row, 0, k);
    p.d_exportDirectory = directory;
    // The names and the indexes are cut to the same length, so the row fails for the count it is
    // about and not for lists that do not match.
    p.d_selectedVariableIdentifiersAndIndexes
        = { variables, QList<int>({ 0, 1 }).mid(0, variables.size()) };
    p.d_selectedItemIdentifiersAndIndexes.first
        = p.d_selectedItemIdentifiersAndIndexes.first.mid(0, items);
    p.d_selectedItemIdentifiersAndIndexes.second
        = p.d_selectedItemIdentifiersAndIndexes.second.mid(0, items);

    const Outcome outcome = runWorker(p);
    QVERIFY(outcome.run.finished);
    QCOMPARE(outcome.run.title, QStringLiteral("principal component analysis"));
    // The number before the bar is the type of the line: 2 for an error, as 0 is for a plain
    // message further down. Comparing all lines shows that nothing was logged beside it.
    QCOMPARE(outcome.run.lines, QStringList { QStringLiteral("2|") + line });
    QVERIFY(outcome.resultNames.isEmpty());
    QVERIFY(outcome.run.resultItems.isEmpty());
}

// Each row pairs a return code of the solver with the line it must lead to. Codes 1 and 2 have a
// text of their own, another positive code is printed as a number, and a negative one names the
// position of the argument, so −3 speaks of the third. The row with 0 shows that the replaced
// solver alone does not disturb a run.
void TestPrincipalComponentAnalysis::solverFailureStopsAfterTheMatrix_data()
{
    QTest::addColumn<int>("info");
    QTest::addColumn<QString>("line");

    QTest::newRow("illegal argument") << -3 << "2|DSTEGR: 3th parameter had illegal value";
    QTest::newRow("no convergence") << 1 << "2|DSTEGR: Algorithm failed to converge";
    QTest::newRow("inverse iteration") << 2 << "2|DSTEGR: Inverse iteration failed to converge";
    QTest::newRow("other code") << 12 << "2|DSTEGR: Algorithm failed with INFO 12";
    QTest::newRow("success") << 0 << "0|DSTEGR: Algorithm succeeded";
}

void TestPrincipalComponentAnalysis::solverFailureStopsAfterTheMatrix()
{
    QFETCH(int, info);
    QFETCH(QString, line);

    const Outcome outcome
        = runWorker(parametersFor(makeFixture<double>(BaseMatrix::row), BaseMatrix::row, 1),
            [info](PrincipalComponentAnalysisWorkerClass *worker) {
                // The worker's own solver is copied before the member is replaced. The new
                // function calls that copy; calling through the member would call itself without
                // end. The real solver fills the eigenvalues and vectors first, then the code
                // under test replaces its return value.
                const auto solver = worker->d_tridiagonalEigenSolver;
                worker->d_tridiagonalEigenSolver
                    = [info, solver](QVector<double> &d, QVector<double> &e, int k,
                          QVector<double> &eigenvalues, Rows &q) {
                          solver(d, e, k, eigenvalues, q);
                          return info;
                      };
            });
    QVERIFY(outcome.run.finished);
    const QStringList logged = outcome.run.lines.filter(QStringLiteral("DSTEGR"));
    QCOMPARE(logged, QStringList { line });
    // A failing code leaves the error as the last line and the association matrix as the one
    // table, because that was shown before the solver ran.
    if (info != 0)
        QCOMPARE(outcome.run.lines.last(), line);
    QCOMPARE(namesOf(outcome.run), info == 0 ? titlesOf(1) : QStringList { associationTitle(1) });
    // The progress row is closed before the command ends.
    QCOMPARE(outcome.run.progress.last(), QStringLiteral("stop 0"));
}

// Covers variables for which the association has no usable value: constant ones under a
// correlation, missing or infinite values, and variances too large or too small for a double. The
// names and their order are checked, so a variable that merely shares a bad matrix entry with the
// guilty one must not be reported.
void TestPrincipalComponentAnalysis::undefinedAssociationStopsBeforeTheSolver_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<Rows>("values"); // rows: variables x, c, y over items i1..i4
    QTest::addColumn<int>("items"); // the first ones selected
    QTest::addColumn<QStringList>("errors");

    const double nan = std::nan("");
    const Rows constantC { { 1, 2, 3, 4 }, { 5, 5, 5, 5 }, { 1, 3, 2, 4 } };
    // Ends in "its " because the rows append the name of the association, which differs between
    // the correlation modes.
    const QString constant = "variable \"c\" is constant over the selected items: its ";
    QTest::newRow("correlation, constant variable")
        << 1 << constantC << 4 << QStringList { constant + "correlation is undefined" };
    QTest::newRow("distance correlation, constant variable")
        << 3 << constantC << 4 << QStringList { constant + "distance correlation is undefined" };
    // c varies over all four items but not over the three selected.
    QTest::newRow("constant over the selected items only")
        << 1 << Rows { { 1, 2, 3, 4 }, { 5, 5, 5, 9 }, { 1, 3, 2, 4 } } << 3
        << QStringList { constant + "correlation is undefined" };
    QTest::newRow("two constant variables, in selection order")
        << 1 << Rows { { 7, 7, 7, 7 }, { 5, 5, 5, 5 }, { 1, 3, 2, 4 } } << 4
        << QStringList { "variable \"x\" is constant over the selected items: its correlation is "
                         "undefined",
               constant + "correlation is undefined" };
    const QString missing = "variable \"y\" has a missing or infinite value over the selected "
                            "items: its ";
    QTest::newRow("covariance, missing value")
        << 0 << Rows { { 1, 2, 3, 4 }, { 5, 6, 5, 6 }, { 1, nan, 2, 4 } } << 4
        << QStringList { missing + "covariance is undefined" };
    QTest::newRow("correlation, infinite value")
        << 1
        << Rows { { 1, 2, 3, 4 }, { 5, 6, 5, 6 },
               { 1, 3, std::numeric_limits<double>::infinity(), 4 } }
        << 4 << QStringList { missing + "correlation is undefined" };
    // By hand: x's squared deviations, 1e400 and more, overflow, so var(x) = cov(x, y) = +inf;
    // var(y) = 8.75e300 / 3 stays finite. Only x is to blame.
    QTest::newRow("covariance, infinite variance")
        << 0
        << Rows { { 1e200, 3e200, 5e200, 7e200 }, { 5, 6, 5, 6 }, { 1e150, 2e150, 3e150, 5e150 } }
        << 4
        << QStringList { "variable \"x\" has an undefined covariance over the selected items" };
    // By hand: x's squared deviations, 2^-2000 and less, underflow to 0 (and so var(x)), and
    // at 1e-160 to a subnormal var(x) = 5e-320 / 3 of a few digits; var(y) = 8.75e-300 / 3 is
    // a normal double. Only x is to blame, as where its variance overflows.
    const double tiny = std::ldexp(1.0, -1000);
    QTest::newRow("covariance, variance underflowed to 0")
        << 0
        << Rows { { tiny, 2 * tiny, 3 * tiny, 4 * tiny }, { 5, 6, 5, 6 },
               { 1e-150, 2e-150, 3e-150, 5e-150 } }
        << 4
        << QStringList { "variable \"x\" has an undefined covariance over the selected items" };
    QTest::newRow("covariance, subnormal variance")
        << 0
        << Rows { { 1e-160, 2e-160, 3e-160, 4e-160 }, { 5, 6, 5, 6 },
               { 1e-150, 2e-150, 3e-150, 5e-150 } }
        << 4
        << QStringList { "variable \"x\" has an undefined covariance over the selected items" };
    // Two items, fewer than the variables: the covariance is made from the items' products, and
    // var(x) = 2^-2000 / 2 underflows there too.
    QTest::newRow("covariance through the items, variance underflowed to 0")
        << 0
        << Rows { { tiny, 2 * tiny, 3 * tiny, 4 * tiny }, { 5, 6, 5, 6 },
               { 1e-150, 2e-150, 3e-150, 5e-150 } }
        << 2
        << QStringList { "variable \"x\" has an undefined covariance over the selected items" };
    // A constant variable has a covariance of 0: nothing undefined.
    QTest::newRow("covariance, constant variable") << 0 << constantC << 4 << QStringList();
}

void TestPrincipalComponentAnalysis::undefinedAssociationStopsBeforeTheSolver()
{
    QFETCH(int, mode);
    QFETCH(Rows, values);
    QFETCH(int, items);
    QFETCH(QStringList, errors);

    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    const QStringList itemLabels { "i1", "i2", "i3", "i4" };
    const QStringList variables { "x", "c", "y" };
    dataset->header(BaseMatrix::column).append(itemLabels);
    for (int v = 0; v < variables.size(); ++v)
        dataset->appendVector<double>(variables.at(v), values.at(v), BaseMatrix::row);
    Parameters p = parametersFor(dataset, BaseMatrix::row, mode, 3);
    p.d_selectedVariableIdentifiersAndIndexes = { variables, { 0, 1, 2 } };
    p.d_selectedItemIdentifiersAndIndexes
        = { itemLabels.mid(0, items), QList<int> { 0, 1, 2, 3 }.mid(0, items) };

    // Counts calls to tell a run that stopped before the solver from one whose solver ran without
    // leaving a trace in the log.
    int solverCalls = 0;
    const Outcome outcome
        = runWorker(p, [&solverCalls](PrincipalComponentAnalysisWorkerClass *worker) {
              const auto solver = worker->d_tridiagonalEigenSolver;
              worker->d_tridiagonalEigenSolver
                  = [&solverCalls, solver](QVector<double> &d, QVector<double> &e, int k,
                        QVector<double> &eigenvalues, Rows &q) {
                        ++solverCalls;
                        return solver(d, e, k, eigenvalues, q);
                    };
          });
    QVERIFY(outcome.run.finished);
    QCOMPARE(outcome.run.linesOfType(LogListModel::Error), errors);
    // With no error expected, the run must be complete: the solver is called once and the full set
    // of tables appears.
    if (errors.isEmpty()) {
        QCOMPARE(solverCalls, 1);
        QCOMPARE(namesOf(outcome.run), titlesOf(mode));
        return;
    }
    // The association matrix is shown with its undefined entries; nothing after it is made.
    QCOMPARE(solverCalls, 0);
    QCOMPARE(namesOf(outcome.run), QStringList { associationTitle(mode) });
    QVERIFY(outcome.run.lines.filter("DSTEGR").isEmpty());
    QCOMPARE(outcome.run.lines.last(), QStringLiteral("2|") + errors.last());
}

void TestPrincipalComponentAnalysis::exportDirectoryReceivesTheTables_data()
{
    QTest::addColumn<int>("mode");
    for (int mode = 0; mode < 4; ++mode)
        QTest::addRow("mode %d", mode) << mode;
}

void TestPrincipalComponentAnalysis::exportDirectoryReceivesTheTables()
{
    QFETCH(int, mode);
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    Parameters p = parametersFor(makeFixture<double>(BaseMatrix::row), BaseMatrix::row, mode);
    p.d_exportDirectory = directory.path();

    const Outcome outcome = runWorker(p);
    QVERIFY(outcome.run.finished);
    // With an export directory the tables go to files, so neither a result nor table items may be
    // left over.
    QVERIFY(outcome.resultNames.isEmpty());
    QVERIFY(outcome.run.resultItems.isEmpty());
    QCOMPARE(outcome.run.linesOfType(LogListModel::Parameter).last(),
        QStringLiteral("export directory: \"") + directory.path() + '"');

    QStringList expected;
    for (const QString &title : titlesOf(mode))
        expected.append(title + ".txt");
    // titlesOf() follows the order of making, the directory listing the order of names. In mode 1
    // the loadings are made last but are listed before the scores, so the expected list has to be
    // sorted.
    expected.sort();
    QCOMPARE(QDir(directory.path()).entryList(QDir::Files, QDir::Name), expected);

    QFile eigenvectors(directory.filePath("Eigenvectors.txt"));
    QVERIFY(eigenvectors.open(QIODevice::ReadOnly | QIODevice::Text));
    // The line starts with a tab because the column of row labels has no heading of its own; the
    // fields are separated by tabs.
    QCOMPARE(eigenvectors.readLine(), QByteArray("\tComponent 1\tComponent 2\n"));
    QVERIFY(eigenvectors.readLine().startsWith("x\t"));
}

// A directory that bears the name of the third file makes opening that file fail. The two tables
// before it are already written and stay, and those after it are not attempted.
void TestPrincipalComponentAnalysis::blockedExportFileEndsTheRun()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    QVERIFY(QDir(directory.path()).mkdir("Eigenvectors.txt"));
    Parameters p = parametersFor(makeFixture<double>(BaseMatrix::row), BaseMatrix::row, 1);
    p.d_exportDirectory = directory.path();

    const Outcome outcome = runWorker(p);
    QVERIFY(outcome.run.finished);
    QVERIFY(outcome.run.lines.last().startsWith(
        QStringLiteral("2|could not open file \"") + directory.filePath("Eigenvectors.txt")));
    // The filter lists files and leaves out directories, so the blocking Eigenvectors.txt does not
    // appear in the result.
    QCOMPARE(QDir(directory.path()).entryList(QDir::Files, QDir::Name),
        QStringList({ "Correlation matrix.txt", "Eigenvalue summary.txt" }));
}

// Each row names a progress label and the occurrence at which Stop is pressed. Labels such as
// "Centering data" appear twice in a run, before the association matrix and again before the
// scores, and the tables finished by then differ: none the first time, three the second.
void TestPrincipalComponentAnalysis::stopEndsAtTheNextCheck_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("occurrence");
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<bool>("solved"); // whether the solver's line comes

    QTest::newRow("first centring") << 0 << "Centering data" << 1 << QStringList() << false;
    QTest::newRow("second centring")
        << 0 << "Centering data" << 2 << QStringList(titlesOf(0).mid(0, 3)) << true;
    // The distance matrices skip their pairs once Stop is seen, and are not shown.
    QTest::newRow("distance covariance, first fetch")
        << 2 << "Fetching data" << 1 << QStringList() << false;
    QTest::newRow("distance correlation, association")
        << 3 << "Calculating distance correlation matrix" << 1 << QStringList() << false;
    QTest::newRow("correlation, reduction") << 1 << "Performing Householder transformation" << 1
                                            << QStringList(titlesOf(1).mid(0, 1)) << false;
    // Stop comes as the solver starts. The solver still finishes and logs its line, but the
    // eigenvalue summary that would follow is not made.
    QTest::newRow("covariance, solver")
        << 0 << "Calculating eigenvalues and eigenvectors of real tridiagonal matrix" << 1
        << QStringList(titlesOf(0).mid(0, 1)) << true;
    QTest::newRow("correlation, scores") << 1 << "Calculating principal component scores" << 1
                                         << QStringList(titlesOf(1).mid(0, 3)) << true;
}

void TestPrincipalComponentAnalysis::stopEndsAtTheNextCheck()
{
    QFETCH(int, mode);
    QFETCH(QString, label);
    QFETCH(int, occurrence);
    QFETCH(QStringList, tables);
    QFETCH(bool, solved);

    const QString wanted = QStringLiteral("start 0 ") + label + ' ';
    // The callback is stored in a std::function, which may be copied. The counter is held by a
    // shared pointer so that the copies and this test see the same number.
    auto seen = std::make_shared<int>(0);
    const Outcome outcome
        = runWorker(parametersFor(makeFixture<double>(BaseMatrix::row), BaseMatrix::row, mode), {},
            [wanted, occurrence, seen](const RecordedRun &run) {
                // Start signals come from the worker thread itself.
                if (run.progress.last().startsWith(wanted) && ++*seen == occurrence)
                    QThread::currentThread()->requestInterruption();
            });
    QVERIFY(outcome.run.finished);
    // Guards against a label that never came up: without this, a renamed progress row would show
    // as a puzzling difference in the tables.
    QVERIFY(*seen >= occurrence);
    QCOMPARE(namesOf(outcome.run), tables);
    QCOMPARE(outcome.run.linesOfType(LogListModel::Message),
        solved ? QStringList { "DSTEGR: Algorithm succeeded" } : QStringList());
    // What remains after the finished tables are removed keeps its order, which is the order in
    // which the warning must name it.
    QStringList notMade = titlesOf(mode);
    for (const QString &title : tables)
        notMade.removeOne(title);
    const auto quotedList = [](const QStringList &titles) {
        return titles.isEmpty() ? QString() : '"' + titles.join("\", \"") + '"';
    };
    const QString made = tables.isEmpty()
        ? QStringLiteral("no table of this run was made")
        : QStringLiteral("tables of this run made: ") + quotedList(tables);
    QCOMPARE(outcome.run.linesOfType(LogListModel::Warning),
        QStringList { QStringLiteral("principal component analysis stopped: ") + made
            + QStringLiteral("; not made: ") + quotedList(notMade) });
    // Apart from the parameter lines the log holds the warning and, if the solver ran, its
    // message. A stopped run must not add anything else.
    QCOMPARE(outcome.run.lines.size() - outcome.run.linesOfType(LogListModel::Parameter).size(),
        solved ? 2 : 1);
    QCOMPARE(outcome.resultNames.size(), 1);
}

// With an export directory the warning speaks of written files and names the directory. The second
// centring follows the export of the eigenvectors, so in mode 1 three files exist by then and two
// are missing.
void TestPrincipalComponentAnalysis::stopLineNamesTheTablesNotWritten()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    Parameters p = parametersFor(makeFixture<double>(BaseMatrix::row), BaseMatrix::row, 1);
    p.d_exportDirectory = directory.path();
    auto seen = std::make_shared<int>(0);
    const Outcome outcome = runWorker(p, {}, [seen](const RecordedRun &run) {
        if (run.progress.last().startsWith(QStringLiteral("start 0 Centering data "))
            && ++*seen == 2)
            QThread::currentThread()->requestInterruption();
    });
    QVERIFY(outcome.run.finished);
    QCOMPARE(QDir(directory.path()).entryList(QDir::Files, QDir::Name),
        QStringList({ "Correlation matrix.txt", "Eigenvalue summary.txt", "Eigenvectors.txt" }));
    QCOMPARE(outcome.run.linesOfType(LogListModel::Warning),
        QStringList { QStringLiteral("principal component analysis stopped: tables of this run "
                                     "written to \"")
            + directory.path()
            + QStringLiteral("\": \"Correlation matrix\", \"Eigenvalue summary\", "
                             "\"Eigenvectors\"; not written: \"principal component scores\", "
                             "\"Factorloadings\"") });
}

// 4,000 variables over 30 items with every component: the completion to 3,971 columns is the long
// step, and Stop, pressed as the solver starts, ends the run there with the matrix shown.
void TestPrincipalComponentAnalysis::stopDuringALongCompletionNamesTheMissingTables()
{
    // 30 centred items leave a rank of 29, so 4,000 − 29 = 3,971 eigenvectors have to be supplied
    // by the completion.
    const int n = 4000;
    const WideData::Fixture f = WideData::make(n, 30, BaseMatrix::row);
    Parameters p = parametersFor(f.dataset, BaseMatrix::row, 0, n);
    p.d_selectedVariableIdentifiersAndIndexes = f.variables;
    p.d_selectedItemIdentifiersAndIndexes = f.items;
    const QString solverStart = QStringLiteral(
        "start 0 Calculating eigenvalues and eigenvectors of real tridiagonal matrix ");
    const Outcome outcome = runWorker(p, {}, [solverStart](const RecordedRun &run) {
        if (run.progress.last().startsWith(solverStart))
            QThread::currentThread()->requestInterruption();
    });
    QVERIFY(outcome.run.finished);
    QCOMPARE(namesOf(outcome.run), QStringList { "Covariance matrix" });
    QCOMPARE(outcome.run.linesOfType(LogListModel::Warning),
        QStringList { "principal component analysis stopped: tables of this run made: "
                      "\"Covariance matrix\"; not made: \"Eigenvalue summary\", \"Eigenvectors\", "
                      "\"principal component scores\"" });
}

void TestPrincipalComponentAnalysis::completionLooksAtStopBetweenItsSteps_data()
{
    QTest::addColumn<int>("stopAt"); // the look that first answers yes; 0 never
    // Looks: before the QR, before its last panel (20 columns are one), after it, after the
    // product; then the tasks', in the pass that turns the columns.
    QTest::newRow("never") << 0;
    QTest::newRow("before the QR") << 1;
    QTest::newRow("in the QR") << 2;
    QTest::newRow("before the product") << 3;
    // The fourth look comes after the product, so the fifth is the first one made by the tasks of
    // the turning pass.
    QTest::newRow("in the turning pass") << 5;
}

// A completion told to stop is left unfinished and says so; one that looks and is never told
// is the same, bit for bit, as one that does not look.
void TestPrincipalComponentAnalysis::completionLooksAtStopBetweenItsSteps()
{
    QFETCH(int, stopAt);
    const int n = 3000;
    const int r = 20;
    std::mt19937 engine(5);
    std::normal_distribution<double> normal;
    Rows L(n, QVector<double>(r));
    for (QVector<double> &row : L)
        for (double &x : row)
            x = normal(engine);

    // L has 20 columns of length 3,000, and the completion supplies the other 2,980. Without a
    // stop function it runs through to the end and is the reference for the watched one.
    const MatrixOperations::OrthonormalCompletion whole(L, n);
    QVERIFY(!whole.stopped());

    // Atomic because the tasks of the last pass may ask from several threads at once.
    // looksAfterYes counts questions asked after the answer was yes: with stopAt = 5 the fifth
    // look is answered yes and a sixth would be counted.
    std::atomic<int> looks { 0 };
    std::atomic<int> looksAfterYes { 0 };
    const std::function<bool()> stopRequested = [&looks, &looksAfterYes, stopAt] {
        const int look = ++looks;
        if (stopAt > 0 && look > stopAt)
            ++looksAfterYes;
        return stopAt > 0 && look >= stopAt;
    };
    const MatrixOperations::OrthonormalCompletion watched(L, n, stopRequested);
    QCOMPARE(watched.stopped(), stopAt > 0);
    if (stopAt == 0) {
        // Looking changes nothing: the same bits in every column.
        QVERIFY(looks > 5);
        std::vector<double> a(size_t(n) * size_t(n - r));
        std::vector<double> b(a.size());
        whole.rows(0, n, 0, n - r, a.data());
        watched.rows(0, n, 0, n - r, b.data());
        // Compares the 3,000 × 2,980 values as bytes. This is stricter than ==, which takes +0 and
        // −0 for equal.
        QVERIFY(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
        return;
    }
    // Once one look has said yes, the others skip their work without asking again.
    QCOMPARE(int(looks), stopAt);
    QCOMPARE(int(looksAfterYes), 0);
}

void TestPrincipalComponentAnalysis::panelledQRIsLapacksOwn_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("stopAt"); // the look that first answers yes; 0 never
    QTest::newRow("20 columns, unblocked") << 300 << 20 << 0;
    QTest::newRow("129 columns, one panel") << 400 << 129 << 0;
    QTest::newRow("300 columns in panels") << 700 << 300 << 0;
    QTest::newRow("square, 260") << 260 << 260 << 0;
    QTest::newRow("stopped after the first panel") << 700 << 300 << 2;
}

// The QR taken panel by panel gives LAPACK's dgeqrf and dlarft bit for bit (reference: the two
// called whole here, as before); told to stop, it makes nothing.
void TestPrincipalComponentAnalysis::panelledQRIsLapacksOwn()
{
    QFETCH(int, n);
    QFETCH(int, r);
    QFETCH(int, stopAt);
    std::mt19937 engine(unsigned(n * 1000 + r));
    std::normal_distribution<double> normal;
    Rows L(n, QVector<double>(r));
    for (QVector<double> &row : L)
        for (double &x : row)
            x = normal(engine);

    int looks = 0;
    // Y receives the reflectors as an n × r matrix and T the r × r triangular factor. Both stay
    // empty when the function is told to stop, in which case it returns false.
    Rows Y;
    Rows T;
    // looks starts at 1 for the first question, so with stopAt = 0 the comparison is never true
    // and the factorisation runs to its end.
    const bool made = MatrixOperations::householderReflectors(
        L, Y, T, [&looks, stopAt] { return ++looks == stopAt; });
    if (stopAt > 0) {
        QVERIFY(!made);
        QCOMPARE(looks, stopAt);
        QVERIFY(Y.isEmpty() && T.isEmpty());
        return;
    }
    QVERIFY(made);

    // LAPACK expects the matrix by columns: element (v, c) lies at v + c·n, so with n = 300
    // element (2, 1) is at 302.
    std::vector<double> a(size_t(n) * size_t(r));
    for (int v = 0; v < n; ++v)
        for (int c = 0; c < r; ++c)
            a[size_t(v) + size_t(c) * size_t(n)] = L.at(v).at(c);
    std::vector<double> tau(static_cast<size_t>(r));
    int info = 0;
    // A work size of −1 makes the first dgeqrf call a query: it writes the best size to query and
    // leaves the matrix unfactored. The second call does the work with a buffer of that size.
    int lwork = -1;
    double query = 0.0;
    {
        const BlasThreads::Caller caller;
        dgeqrf_(&n, &r, a.data(), &n, tau.data(), &query, &lwork, &info);
        lwork = std::max(1, int(query));
        std::vector<double> work(static_cast<size_t>(lwork));
        dgeqrf_(&n, &r, a.data(), &n, tau.data(), work.data(), &lwork, &info);
        QCOMPARE(info, 0);
        // dgeqrf leaves R on and above the diagonal and the reflectors below it, with their
        // leading ones implied. Writing the zeros and ones out turns the array into the explicit
        // form in which Y is given, so that the two can be compared in full. R is overwritten, as
        // it is not needed here.
        for (int c = 0; c < r; ++c) {
            for (int v = 0; v < c; ++v)
                a[size_t(v) + size_t(c) * size_t(n)] = 0.0;
            a[size_t(c) + size_t(c) * size_t(n)] = 1.0;
        }
        std::vector<double> t(size_t(r) * size_t(r), 0.0);
        // "F" and "C" ask for the product of the reflectors in forward order, stored by columns,
        // which makes the factor upper triangular. The two ones at the end are the lengths of
        // these character arguments, as Fortran passes them.
        dlarft_("F", "C", &n, &r, a.data(), &n, tau.data(), t.data(), &r, 1, 1);
        // j starts at i because the factor is upper triangular; the elements below the diagonal
        // are not part of the comparison.
        for (int i = 0; i < r; ++i)
            for (int j = i; j < r; ++j)
                QVERIFY(std::memcmp(
                            &T.at(i).at(j), &t[size_t(i) + size_t(j) * size_t(r)], sizeof(double))
                    == 0);
    }
    for (int v = 0; v < n; ++v)
        for (int c = 0; c < r; ++c)
            QVERIFY(
                std::memcmp(&Y.at(v).at(c), &a[size_t(v) + size_t(c) * size_t(n)], sizeof(double))
                == 0);
}

void TestPrincipalComponentAnalysis::finishesOnASmallOrBusyPool_data()
{
    QTest::addColumn<bool>("busy");
    QTest::newRow("one thread") << false;
    QTest::newRow("every thread held") << true;
}

// Runs the distance correlation of 50 variables with a pool of one thread, or with a pool whose
// threads are all taken. The worker must come to its end and give correct values in both.
void TestPrincipalComponentAnalysis::finishesOnASmallOrBusyPool()
{
    QFETCH(bool, busy);

    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    QStringList items;
    QList<int> itemIndexes;
    for (int i = 0; i < 30; ++i) {
        items.append(QStringLiteral("i%1").arg(i));
        itemIndexes.append(i);
    }
    dataset->header(BaseMatrix::column).append(items);
    QRandomGenerator generator(7);
    QStringList variables;
    QList<int> variableIndexes;
    for (int v = 0; v < 50; ++v) {
        QVector<double> values;
        for (int i = 0; i < items.size(); ++i)
            values.append(double(generator.bounded(10)));
        variables.append(QStringLiteral("v%1").arg(v));
        variableIndexes.append(v);
        dataset->appendVector<double>(variables.last(), values, BaseMatrix::row);
    }
    Parameters p = parametersFor(dataset, BaseMatrix::row, 3, 5);
    p.d_selectedVariableIdentifiersAndIndexes = { variables, variableIndexes };
    p.d_selectedItemIdentifiersAndIndexes = { items, itemIndexes };

    QThreadPool *pool = QThreadPool::globalInstance();
    // Declared before holders, so it is destroyed after it. The destructor of the synchronizer
    // waits for the tasks, and these still use the semaphore while it does.
    QSemaphore release;
    FunctionsForMultiThreading::TaskHandOff holdHandOff;
    QFutureSynchronizer<void> holders;
    if (busy) {
        // Each holder reports that it has started and then blocks. Once as many reports have come
        // as the pool has threads, every thread is held, and only then may the worker start. The
        // limits of 10 and 60 seconds keep a failed start or an early return from hanging the test
        // for good.
        QSemaphore started;
        for (int t = 0; t < pool->maxThreadCount(); ++t)
            holders.addFuture(holdHandOff.run([&release, &started] {
                started.release();
                release.tryAcquire(1, 60000);
            }));
        QVERIFY(started.tryAcquire(pool->maxThreadCount(), 10000));
    } else {
        pool->setMaxThreadCount(1);
    }

    const Outcome outcome = runWorker(p);
    // One permit for each holder. In the case of a single free thread nobody waits and the permit
    // stays unused.
    release.release(pool->maxThreadCount());
    holders.waitForFinished();
    holdHandOff.collect();

    QVERIFY(outcome.run.finished);
    QCOMPARE(namesOf(outcome.run), titlesOf(3));
    const Rows s = valuesOf(table(outcome.run, associationTitle(3)));
    QCOMPARE(s.size(), 50);
    // Every element is the functor of its two rows, lower row first, as a loop over pairs gives it.
    const BaseMatrix *matrix = static_cast<const BaseDataset &>(*dataset).baseMatrix();
    // Looks at 8 × 10 elements on both sides of the diagonal and, at (0, 0) and (35, 35), on it.
    // The smaller index goes first into the functor, so an element and its mirror image are
    // compared with the same call.
    for (int i = 0; i < 50; i += 7)
        for (int j = 0; j < 50; j += 5)
            QCOMPARE(s.at(i).at(j),
                ComponentAnalysisFunctions::componentDistanceCorrelation(
                    matrix->vectorOfDouble(std::min(i, j), BaseMatrix::row),
                    matrix->vectorOfDouble(std::max(i, j), BaseMatrix::row)));
}

// Gives the program a main() with a core application and no graphical one, so the tests run
// without a display. The generated file is included after it because the class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPrincipalComponentAnalysis)
#include "tst_principalcomponentanalysis.moc"
