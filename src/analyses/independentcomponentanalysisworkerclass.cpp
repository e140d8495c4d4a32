/*
 * Runs an independent component analysis in a worker thread and hands over its tables on the way.
 * doWork checks the parameters, and runSteps then passes the data through an association matrix,
 * its eigen-decomposition and the whitening into one estimation, or into several runs whose
 * stacked components are clustered to a consensus. Steps return false, or simply return, to end
 * the sequence, and Stop is an interruption request on the worker thread which they poll between
 * and within the heavy computations. Two atomic counters carry progress from the computing threads
 * to the progress thread. With an export directory, the tables are planned by title before the
 * first step and compared afterwards with the titles recorded as written.
 */
#include "independentcomponentanalysisworkerclass.h"

#include "blasthreads.h"
#include "componentanalysistables.h"
#include "functionsformultithreading.h"
#include "grameigenpairs.h"
#include "icaconsensus.h"
#include "logtext.h"
#include "matrixoperations.h"
#include "resourcelimits.h"
#include "result.h"
#include "vectoroperations.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

namespace {

// Six significant digits, with an exponent where that is shorter: 0.5 gives "0.5" and 2^−52 gives
// "2.22045e-16". Log lines use it, so the text is for reading and does not hold the full double.
QString number(double value)
{
    return QString::number(value, 'g', 6);
}

QString enabledText(bool enabled)
{
    return enabled ? QStringLiteral("enabled") : QStringLiteral("disabled");
}

// 2^−52: eigenvalues at or below it are numerically zero.
constexpr double smallestEigenvalue = std::numeric_limits<double>::epsilon();

// A pair function that, once Stop was pressed, returns NaN at once instead: the symmetric
// builder then runs out over the pairs left, and the matrix is not used.
template <typename F> auto skippedOnceStopped(QThread *thread, const F &f)
{
    // The thread is passed in because the pair function may run in pool threads, where
    // QThread::currentThread() would not be the thread that Stop was requested on. Both returns
    // must have one type for the lambda's deduction, hence the conversion of f's result to double.
    return [thread, f](const QVector<double> &x, const QVector<double> &y) {
        if (thread->isInterruptionRequested())
            return std::numeric_limits<double>::quiet_NaN();
        return static_cast<double>(f(x, y));
    };
}

// The labels along one side of a table as a bound counts them.
struct LabelsBound
{
    // Long double, since these sums and products are formed for tables that may be far too large
    // to exist; an integer could overflow before the bound is compared with anything. An empty
    // side keeps the zeros.
    long double count = 0.0L;
    long double bytes = 0.0L;
    long double longest = 0.0L;
};

// Sums the bound of each label's text and keeps the largest single one. The sum serves where every
// label is written once, the largest where a cell may repeat whichever label is longest.
LabelsBound boundOf(const QStringList &labels)
{
    LabelsBound bound;
    bound.count = labels.size();
    for (const QString &label : labels) {
        const qint64 bytes = ExportToFileFunctions::textBytesBound(label);
        bound.bytes += bytes;
        bound.longest = std::max<long double>(bound.longest, bytes);
    }
    return bound;
}

// "<prefix>1" … "<prefix><count>", counted without being made: there may be many.
LabelsBound numberedLabels(const QString &prefix, qint64 count)
{
    // Labels are taken in groups with the same number of digits: 1–9, 10–99 and so on. With a
    // count of 12 and a prefix of P bytes, the first group gives 9 labels of P + 1 bytes and the
    // second min(12, 99) − 10 + 1 = 3 of P + 2, together 12·P + 15. A count of zero enters no
    // group and leaves bytes and longest at zero.
    LabelsBound bound;
    bound.count = count;
    const qint64 prefixBytes = ExportToFileFunctions::textBytesBound(prefix);
    qint64 digits = 1;
    for (qint64 first = 1; first <= count; first *= 10, ++digits)
        bound.bytes
            += (long double)(std::min(count, first * 10 - 1) - first + 1) * (prefixBytes + digits);
    if (count > 0)
        bound.longest = prefixBytes + QString::number(count).size();
    return bound;
}

// Covers what surrounds the cells; callers add the cells' own bytes, as these differ between
// tables of numbers and tables of text.
long double layoutBound(const LabelsBound &columns, const LabelsBound &rows)
{
    return ExportToFileFunctions::layoutBytesBound(
        columns.count, columns.bytes, rows.count, rows.bytes);
}

// Takes every cell at the longest text a double can have, so 3 columns by 10 rows add 30 such
// texts. The result is an upper bound, and real tables usually stay well below it.
long double doublesBound(const LabelsBound &columns, const LabelsBound &rows)
{
    return layoutBound(columns, rows)
        + columns.count * rows.count * ExportToFileFunctions::longestDoubleText;
}

// The cap is half the qint64 range because the full maximum may round up to 2^63 as a
// floating-point number, which no longer fits when converted back. A NaN fails the comparison and
// also gives the cap, so an undefined bound counts as very large and not as small.
qint64 saturated(long double bytes)
{
    const long double largest = (long double)std::numeric_limits<qint64>::max() / 2;
    return bytes < largest ? qint64(bytes) : qint64(largest);
}

QString quotedList(const QStringList &values)
{
    QStringList quoted;
    quoted.reserve(values.size());
    for (const QString &value : values)
        quoted.append(LogText::quoted(value));
    return quoted.join(QStringLiteral(", "));
}

} // namespace

// Hands a table over and, on success, records its title for reportUnwrittenTables, which looks
// titles up by exact text: a title changed here must change in plannedTables too. The lock is
// needed because runBlockTask calls this from several pool threads at once; it is taken after the
// table is processed, so threads do not wait for one another's writes.
template <typename Values>
bool IndependentComponentAnalysisWorkerClass::exportTable(const QString &title,
    const QStringList &columnLabels, const QStringList &rowLabels, Values &&values)
{
    if (!processTableResult(title, columnLabels, rowLabels, std::forward<Values>(values),
            d_parameters.d_exportDirectory))
        return false;
    const std::lock_guard<std::mutex> locker(d_writtenTablesMutex);
    d_writtenTables.insert(title);
    return true;
}

// The void pointer must point to a Parameters object, as the static_cast cannot check it. The
// solver, the random sources, the estimator, the inverse and the distance correlation are held as
// replaceable functions, and the steps call them through these members; the constructor sets the
// ones used by default.
IndependentComponentAnalysisWorkerClass::IndependentComponentAnalysisWorkerClass(
    QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_tridiagonalEigenSolver(&MatrixOperations::eigenvaluesAndEigenVectorsOfRealTridiagonalMatrix)
    , d_parameters(*static_cast<Parameters *>(parameters))
{
    // These are positions 0 … m − 1 within the selected items, not the items' indexes in the
    // dataset: the whitened matrix has one column per selected item, in the order of the
    // selection.
    const int m = d_parameters.d_selectedItemIdentifiersAndIndexes.first.count();
    d_sampleIndexes.reserve(m);
    for (int i = 0; i < m; ++i)
        d_sampleIndexes.append(i);
    d_progressCounters[0].store(0.0);
    d_progressCounters[1].store(0.0);
    d_randomSources.initialMatrix = &IndependentComponentAnalysisWorkerClass::randomInitialMatrix;
    d_randomSources.subsetOrder = &IndependentComponentAnalysisWorkerClass::shuffleSampleIndexes;
    // The estimator is the one place where the two forms part: multi-threaded calls spread one
    // estimation over the pool, the others stay in the calling thread and report on the progress
    // row of the call. The remaining settings come from the parameters, so both forms estimate
    // under the same conditions.
    d_estimator = [this](const EstimationCall &call, const WhitenedData &whitened,
                      QVector<QVector<double>> &A, QVector<QVector<double>> &S) {
        const Parameters &p = d_parameters;
        if (call.multiThreaded)
            return fastICA_multiThreaded(whitened.d_whitenedMatrix, whitened.d_whiteningMatrix,
                whitened.d_dewhiteningMatrix, A, S, call.contrastCode, p.d_maximumIterations,
                p.d_finetuneMode, p.d_stabilizationMode, p.d_mu, p.d_epsilon,
                p.d_proportionOfSamplesToUseInAnIteration);
        return fastICA(call.thread, call.progressIndex, whitened.d_whitenedMatrix,
            whitened.d_whiteningMatrix, whitened.d_dewhiteningMatrix, A, S, call.contrastCode,
            p.d_maximumIterations, p.d_finetuneMode, p.d_stabilizationMode, p.d_mu, p.d_epsilon,
            p.d_proportionOfSamplesToUseInAnIteration);
    };
    d_scalarProductInverse = &ICAConsensus::invert_inplace;
    d_componentDistanceCorrelation = ComponentAnalysisFunctions::componentDistanceCorrelation;
}

IndependentComponentAnalysisWorkerClass::~IndependentComponentAnalysisWorkerClass() = default;

const QList<int> &IndependentComponentAnalysisWorkerClass::sampleIndexes() const
{
    return d_sampleIndexes;
}

// Makes a c × c start matrix, c being the number of components, with entries drawn evenly between
// −0.5 and 0.5, so both signs occur.
QVector<QVector<double>> IndependentComponentAnalysisWorkerClass::randomInitialMatrix(int c)
{
    // A seed of its own for every matrix: estimations started within one clock tick would
    // otherwise start alike and count as independent confirmations of one another.
    std::random_device device;
    QVector<QVector<double>> M(c, QVector<double>(c, 0.0));
    return MatrixOperations::fillMatrixWithRandomNumbersFromUniformRealDistribution(
        M, -0.5, 0.5, static_cast<std::uint32_t>(device()));
}

// Permutes the positions in place: each stays in the list exactly once, so a subset taken from the
// front holds no sample twice. The engine is seeded anew on each call, so two calls do not repeat
// one order.
void IndependentComponentAnalysisWorkerClass::shuffleSampleIndexes(QList<int> &indexes)
{
    std::random_device device;
    std::mt19937 engine(device());
    std::shuffle(indexes.begin(), indexes.end(), engine);
}

// The flag is shared by all estimations of this worker, which get its address in
// estimationContext. One failed solver therefore ends the attempts of every block running at the
// same time, through ended().
bool IndependentComponentAnalysisWorkerClass::solverFailed() const
{
    return d_solverFailed.load();
}

// Fills in what both forms of the estimation share. The caller must still set stopRequested,
// because the two forms ask different threads whether Stop was pressed.
FastICAEstimation::Estimation::Context IndependentComponentAnalysisWorkerClass::estimationContext(
    FastICAEstimation::ControlForm form, int progressIndex)
{
    FastICAEstimation::Estimation::Context context;
    context.worker = this;
    context.form = form;
    context.progressIndex = progressIndex;
    context.searchTimeConstant = d_parameters.d_searchTimeConstant;
    context.sampleIndexes = d_sampleIndexes;
    context.sources = d_randomSources;
    context.solverFailed = &d_solverFailed;
    return context;
}

// Estimates within the calling thread. Stop is asked of the thread given, not of the current one:
// runBlockTask calls this from a pool thread, while the interruption is requested on the worker
// thread. A null thread means that no stop request is seen.
bool IndependentComponentAnalysisWorkerClass::fastICA(QThread *thread, int progressIndex,
    const QVector<QVector<double>> &whitenedData, const QVector<QVector<double>> &whiteningMatrix,
    const QVector<QVector<double>> &dewhiteningMatrix, QVector<QVector<double>> &mixingMatrix,
    QVector<QVector<double>> &separatingMatrix, int contrastCode, int maximumIterations,
    bool finetuneMode, bool stabilizationMode, double mu, const double &epsilon,
    double proportionOfSamplesToUseInAnIteration)
{
    FastICAEstimation::Estimation::Context context
        = estimationContext(FastICAEstimation::ControlForm::callingThread, progressIndex);
    context.stopRequested = [thread] { return thread && thread->isInterruptionRequested(); };
    return FastICAEstimation::Estimation(std::move(context))
        .run(whitenedData, whiteningMatrix, dewhiteningMatrix, mixingMatrix, separatingMatrix,
            contrastCode, maximumIterations, finetuneMode, stabilizationMode, mu, epsilon,
            proportionOfSamplesToUseInAnIteration);
}

// Estimates over the thread pool and reports on progress row 1. The stop function looks up the
// current thread at the moment it is called, so it sees the interruption only when it is asked
// from the worker thread itself.
bool IndependentComponentAnalysisWorkerClass::fastICA_multiThreaded(
    const QVector<QVector<double>> &whitenedData, const QVector<QVector<double>> &whiteningMatrix,
    const QVector<QVector<double>> &dewhiteningMatrix, QVector<QVector<double>> &mixingMatrix,
    QVector<QVector<double>> &separatingMatrix, int contrastCode, int maximumIterations,
    bool finetuneMode, bool stabilizationMode, double mu, const double &epsilon,
    double proportionOfSamplesToUseInAnIteration)
{
    FastICAEstimation::Estimation::Context context
        = estimationContext(FastICAEstimation::ControlForm::pool, 1);
    context.stopRequested = [] { return QThread::currentThread()->isInterruptionRequested(); };
    return FastICAEstimation::Estimation(std::move(context))
        .run(whitenedData, whiteningMatrix, dewhiteningMatrix, mixingMatrix, separatingMatrix,
            contrastCode, maximumIterations, finetuneMode, stabilizationMode, mu, epsilon,
            proportionOfSamplesToUseInAnIteration);
}

// Finds the first setting the analysis cannot run with and logs that one alone. The order matters
// for the message: with no variables selected, the later range check on the components would fail
// as well, but the user is told of the empty selection. The caller quits the thread.
bool IndependentComponentAnalysisWorkerClass::checkInputParameters()
{
    const Parameters &p = d_parameters;
    const int n = p.d_selectedVariableIdentifiersAndIndexes.first.count();
    QString error;
    // An empty directory is a valid choice and means that the tables are not written to files; a
    // path that is given must exist and be a directory, as it is not created here.
    const QFileInfo directory(p.d_exportDirectory);
    if (!p.d_exportDirectory.isEmpty() && !(directory.exists() && directory.isDir()))
        error = QStringLiteral("no valid export directory : ")
            + LogText::quotedPath(p.d_exportDirectory);
    else if (n == 0)
        error = QStringLiteral("no variables selected");
    else if (p.d_selectedItemIdentifiersAndIndexes.first.isEmpty())
        error = QStringLiteral("no items selected");
    else if (p.d_searchTimeConstant == 0)
        error = QStringLiteral("search time constant of zero is not allowed");
    // Fewer iterations can never report convergence, and an estimation would be retried forever.
    else if (p.d_maximumIterations < 3)
        error = QStringLiteral("maximum number of iterations must be at least 3");
    // The eigen-solver takes only 1 <= k <= n.
    else if (p.d_thresholdMaximumNumberOfComponents < 1
        || p.d_thresholdMaximumNumberOfComponents > n)
        error = QStringLiteral("maximum number of components to enter ICA must be between 1 and "
                               "the number of selected variables");
    if (error.isEmpty())
        return true;
    emit appendLogItem(LogListModel::Error, error);
    return false;
}

// Lists every eigenvalue in the summary and counts the leading ones that pass. With eigenvalues 6,
// 3 and 1, a trace of 10 and a threshold of 90, the cumulative shares are 60, 90 and 100 %: the
// first two pass and the count is 2, while the summary has three rows. The eigenvalues must come
// in descending order for the count to mean the largest ones.
IndependentComponentAnalysisWorkerClass::EigenvalueFilter
IndependentComponentAnalysisWorkerClass::filterEigenvalues(const QVector<double> &eigenvalues,
    long double trace, long double thresholdCumulativeExplainedVariance)
{
    EigenvalueFilter filter;
    filter.d_summary.reserve(eigenvalues.size());
    long double cumulative = 0.0L;
    bool passing = true;
    // Rounding lifts the last cumulative share just above 100 %, so the comparison allows a
    // relative 1e-9; a threshold of 100 % or more keeps every component whatever the shares add up
    // to, as negative eigenvalues count with their absolute value.
    const bool keepAll = thresholdCumulativeExplainedVariance >= 100.0L;
    const long double limit = thresholdCumulativeExplainedVariance
        + 1e-9L * std::fabs(thresholdCumulativeExplainedVariance);
    for (const double eigenvalue : eigenvalues) {
        // The share is taken of the trace of the whole matrix, not of the sum of the eigenvalues
        // given. When the solver was asked for the k largest alone, the percentages thus still
        // refer to the total variance and need not reach 100.
        const long double share = std::fabs(static_cast<long double>(eigenvalue)) / trace;
        cumulative += share;
        filter.d_summary.append(
            QVector<QVariant> { eigenvalue, double(share * 100.0L), double(cumulative * 100.0L) });
        // Comparisons with NaN are false, so a NaN fails both tests.
        passing = passing && eigenvalue > smallestEigenvalue
            && (keepAll || limit >= cumulative * 100.0L);
        // Once one eigenvalue fails, passing stays false, so the count is the length of an
        // unbroken leading stretch. Callers rely on this when they cut the matrices to their first
        // columns.
        if (passing)
            ++filter.d_numberOfComponents;
    }
    return filter;
}

// Sets eigenvalues without numerical meaning to exactly zero and returns how many it changed;
// values that were zero before are not counted. With an order of 1000 and a largest eigenvalue of
// 4 the floor is 1000 · 2.2e-16 · 4, about 8.9e-13. An empty vector, or one of zeros, is left as
// it is.
int IndependentComponentAnalysisWorkerClass::zeroRoundingEigenvalues(
    QVector<double> &eigenvalues, int order, int rank)
{
    double largest = 0.0;
    for (const double eigenvalue : qAsConst(eigenvalues))
        if (std::abs(eigenvalue) > largest)
            largest = std::abs(eigenvalue);
    // The decomposition's error in each eigenvalue is of this order: below it an eigenvalue has
    // no size of its own, and its whitened row would be rounding noise blown up.
    const double floor = double(std::max(order, 1)) * smallestEigenvalue * largest;
    int zeroed = 0;
    for (int i = 0; i < eigenvalues.size(); ++i) {
        double &eigenvalue = eigenvalues[i];
        // Positions from rank onwards are cleared whatever their size, which presumes descending
        // order: the data cannot support more nonzero eigenvalues than their rank. Negative values
        // are compared by absolute size, as rounding errors go either way.
        if (eigenvalue != 0.0 && (i >= rank || std::abs(eigenvalue) <= floor)) {
            eigenvalue = 0.0;
            ++zeroed;
        }
    }
    return zeroed;
}

// Splits the seconds into units and leaves out those that are zero. For 93784, one day leaves
// 7384, two hours leave 184 and three minutes leave 4, which gives 1d, 2h, 3m and 4s. Hours,
// minutes and seconds are padded to two places and each part ends in a space. Zero gives "< 1s ".
QString IndependentComponentAnalysisWorkerClass::secondsToTimeString(int seconds)
{
    QString text;
    const int days = seconds / 86400;
    if (seconds >= 86400 || seconds <= -86400)
        text += QStringLiteral("%1d ").arg(days, 1);
    int rest = seconds - days * 86400;
    const int hours = rest / 3600;
    if (rest >= 3600)
        text += QStringLiteral("%1h ").arg(hours, 2);
    rest -= hours * 3600;
    const int minutes = rest / 60;
    if (rest >= 60)
        text += QStringLiteral("%1m ").arg(minutes, 2);
    const int secs = rest - minutes * 60;
    if (secs > 0)
        text += QStringLiteral("%1s ").arg(secs, 2);
    return text.isEmpty() ? QStringLiteral("< 1s ") : text;
}

// Runs in the progress thread while a step computes, so it reads atomics and nothing else of the
// step's data. The index says which of the two counters the running step adds to.
void IndependentComponentAnalysisWorkerClass::counterProgressRelay()
{
    const int index = d_countedProgressIndex.load();
    emit updateProgress(index, d_progressCounters[index].load());
}

// Runs a step in this thread while the progress thread reports its counter. Calls must not nest or
// overlap, because one timer, one progress thread and one index serve both counters.
void IndependentComponentAnalysisWorkerClass::runCounted(
    int progressIndex, const std::function<void()> &step)
{
    Q_ASSERT(progressIndex >= 0 && progressIndex < 2);
    // Index and counter are set before the progress thread starts; otherwise its first tick could
    // show the final count of the step before, or report on the other row.
    d_countedProgressIndex.store(progressIndex);
    d_progressCounters[progressIndex].store(0.0);
    // The tick runs in the progress thread while this thread computes.
    connect(d_progressTimer, &QTimer::timeout, this,
        &IndependentComponentAnalysisWorkerClass::counterProgressRelay, Qt::DirectConnection);
    d_progressThread.start(QThread::InheritPriority);
    step();
    stopProgressThread();
}

// Writes the settings into the log before the work starts, so that they are there even when the
// run fails or is stopped.
void IndependentComponentAnalysisWorkerClass::logParameters()
{
    const Parameters &p = d_parameters;
    const auto log
        = [this](const QString &line) { emit appendLogItem(LogListModel::Parameter, line); };
    log(QStringLiteral("dataset: ") + LogText::quoted(p.d_dataset->name()));
    log(QStringLiteral("orientation: ") + BaseMatrix::orientationToString(p.d_orientation));
    log(QStringLiteral("number of variables selected: ")
        + QString::number(p.d_selectedVariableIdentifiersAndIndexes.first.count()));
    log(QStringLiteral("number of items selected: ")
        + QString::number(p.d_selectedItemIdentifiersAndIndexes.first.count()));
    log(QStringLiteral("contrast function: ") + p.d_contrastFunction);
    log(QStringLiteral("cumulative explained variance threshold that determines the number of "
                       "components to enter ICA: ")
        + number(double(p.d_thresholdCumulativeExplainedVariance)));
    log(QStringLiteral("maximum number of components to enter ICA: ")
        + QString::number(p.d_thresholdMaximumNumberOfComponents));
    log(QStringLiteral("maximum number of iterations: ") + QString::number(p.d_maximumIterations));
    log(QStringLiteral("finetune mode: ") + enabledText(p.d_finetuneMode));
    log(QStringLiteral("stabilization mode: ") + enabledText(p.d_stabilizationMode));
    log(QStringLiteral("step size (mu) in stabilization mode: ") + number(p.d_mu));
    log(QStringLiteral("search time constant in stabilization mode: ")
        + (p.d_searchTimeConstant == -1 ? QStringLiteral("disabled")
                                        : QString::number(p.d_searchTimeConstant)));
    log(QStringLiteral("stopping criteria (epsilon): ") + number(p.d_epsilon));
    log(QStringLiteral("proportion of samples to use in an iteration: ")
        + number(p.d_proportionOfSamplesToUseInAnIteration));
    log(QStringLiteral("number of runs to perform: ") + QString::number(p.d_numberOfRunsToPerform));
    // These thresholds act in the consensus over several runs, so they are left out for a single
    // run, where they would suggest an influence they do not have.
    if (p.d_numberOfRunsToPerform >= 2) {
        log(QStringLiteral("correlation threshold for clustering independent components from "
                           "multiple runs : ")
            + number(p.d_clusteringCorrelationThreshold));
        log(QStringLiteral("credibility index threshold: ")
            + number(p.d_credibilityIndexThreshold));
        log(QStringLiteral("distance correlation threshold: ")
            + number(p.d_distanceCorrelationThreshold));
    }
    // Mode 1 means the distance covariance and any other value the covariance, the same test that
    // associationMatrix applies.
    log(p.d_whiteningMode == 1 ? QStringLiteral("whitening mode: distance covariance")
                               : QStringLiteral("whitening mode: covariance"));
    if (!p.d_exportDirectory.isEmpty())
        log(QStringLiteral("export directory: ") + LogText::quotedPath(p.d_exportDirectory));
    if (p.d_numberOfRunsToPerform != 1)
        log(QStringLiteral("multithread mode: ") + LogText::quoted(p.d_multiThreadMode));
}

// Returns one row per selected variable and one column per selected item, in the order of the
// selections. The values are as stored in the dataset, not centred. Steps fetch the data again
// when they need them, which costs time but spares holding a copy through the decomposition.
QVector<QVector<double>> IndependentComponentAnalysisWorkerClass::fetchData(int progressIndex)
{
    const Parameters &p = d_parameters;
    const QList<int> &variables = p.d_selectedVariableIdentifiersAndIndexes.second;
    const QList<int> &items = p.d_selectedItemIdentifiersAndIndexes.second;
    const BaseMatrix *matrix = static_cast<const BaseDataset &>(*p.d_dataset).baseMatrix();

    emit startProgress(
        progressIndex, QStringLiteral("Fetching data"), 0.0, double(variables.count()));
    QVector<QVector<double>> X;
    X.reserve(variables.count());
    for (const int variable : variables) {
        X.append(matrix->vectorOfDouble(variable, items, p.d_orientation));
        emit updateProgress(progressIndex, double(X.count()));
    }
    emit stopProgress(progressIndex);
    return X;
}

void IndependentComponentAnalysisWorkerClass::centreData(
    QVector<QVector<double>> &X, int progressIndex)
{
    // A Qt Concurrent map waits for pool threads and stalls while other work holds them all;
    // parallelFor runs the rows in this thread when no pool thread is free. The counted form
    // reports the rows done: a future watcher made here would never signal, as this thread runs
    // no event loop.
    FunctionsForMultiThreading::detachMatrix(X);
    // The raw pointer is taken after the matrix was detached. The rows are implicitly shared, and
    // non-const access through X from several threads could make them detach at the same moment.
    // Each task then changes its own row.
    QVector<double> *rows = X.data();
    std::atomic<double> &counter = d_progressCounters[progressIndex];
    emit startProgress(progressIndex, QStringLiteral("Centering data"), 0.0, double(X.size()));
    runCounted(progressIndex, [rows, &X, &counter] {
        MatrixOperations::Detail::parallelFor(X.size(), [rows, &counter](int i) {
            VectorOperations::centerToMeanOfZero_inplace(rows[i]);
            double seen = counter.load();
            // An atomic double has no addition before C++20, so one is added by
            // compare-and-exchange. When another thread got in between, the failed exchange loads
            // the new value into seen and the addition is tried again on it; no finished row is
            // lost from the count.
            while (!counter.compare_exchange_weak(seen, seen + 1.0)) { }
        });
    });
    emit stopProgress(progressIndex);
}

// Yields one of two forms for whiten. Normally S is the n × n association matrix and centred is
// empty; with fewer items than variables and the covariance, S comes back empty and centred holds
// the data. For 20000 variables and 100 items the second form avoids a matrix of 20000² doubles,
// 3.2 GB, in favour of a 100 × 100 one. trace is set either way.
bool IndependentComponentAnalysisWorkerClass::associationMatrix(
    QVector<QVector<double>> &S, long double &trace, QVector<QVector<double>> &centred)
{
    const Parameters &p = d_parameters;
    const bool distance = p.d_whiteningMode == 1;
    const QString association
        = distance ? QStringLiteral("distance covariance") : QStringLiteral("covariance");
    const QStringList &variableIdentifiers = p.d_selectedVariableIdentifiersAndIndexes.first;

    S = fetchData(0);
    centreData(S, 0);
    if (stopAsked())
        return false;
    // The covariance's eigenpairs come through the m × m Gram matrix of the items when they are
    // fewer than the variables.
    centred = QVector<QVector<double>>();
    // The assignment shares the rows instead of copying them, and S is emptied before anything
    // writes to it, so the data are held once. Equal numbers of items and variables take the
    // ordinary route, where the Gram matrix would be no smaller.
    if (!distance && p.d_selectedItemIdentifiersAndIndexes.first.count() < S.size())
        centred = S;

    // A double, since n · n would overflow an int from 46341 variables on. (n · n − n) / 2 is the
    // number of distinct pairs, the progress maximum: 4 variables have 6.
    const double n = S.size();
    const QString calculatingLabel
        = QStringLiteral("Calculating ") + association + QStringLiteral(" matrix");
    const QString exportingLabel
        = QStringLiteral("Exporting ") + association + QStringLiteral(" matrix");
    const QString title = distance ? QStringLiteral("Distance covariance matrix")
                                   : QStringLiteral("Covariance matrix");
    QStringList errors;
    if (!centred.isEmpty()) {
        // The route through the items whitens from the centred data: S is shown as cells made
        // when read from them, n × n being too large for a genome-wide selection.
        emit startProgress(0, calculatingLabel, 0.0, (n * n - n) * 0.5);
        const auto cells = std::make_shared<const ComponentAnalysisTables::AssociationCells>(
            centred, static_cast<long double>(centred.at(0).size() - 1));
        S = QVector<QVector<double>>();
        trace = 0.0L;
        // Reads the n diagonal cells alone, so the full matrix is not formed. Their sum is also
        // the trace of the items' Gram matrix, as X·Xᵀ and Xᵀ·X have the same trace; the explained
        // shares therefore agree on both routes.
        for (int i = 0; i < cells->rowCount(); ++i)
            trace += cells->value(i, i);
        errors = ComponentAnalysisFunctions::undefinedAssociationErrorsOfSelection(
            *cells, variableIdentifiers, association, p);
        emit updateProgress(0, (n * n - n) * 0.5);
        emit stopProgress(0);
        emit startProgress(0, exportingLabel, 0.0, 0.0);
        if (!exportTable(title, variableIdentifiers, variableIdentifiers, cells))
            return false;
    } else {
        emit startProgress(0, calculatingLabel, 0.0, (n * n - n) * 0.5);
        std::atomic<double> &counter = d_progressCounters[0];
        QThread *thread = QThread::currentThread();
        // The matrix replaces the data in S. The distance covariance costs far more per pair, so
        // Stop is polled for each pair; the covariance is computed to its end and a stop request
        // is noticed at the check after it.
        runCounted(0, [&S, &counter, distance, thread] {
            if (distance)
                MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(S,
                    skippedOnceStopped(
                        thread, ComponentAnalysisFunctions::distanceCovarianceFunction),
                    counter);
            else
                MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(
                    S, ComponentAnalysisFunctions::covarianceFunction, counter);
        });
        emit stopProgress(0);
        if (stopAsked())
            return false;

        trace = 0.0L;
        for (int i = 0; i < S.size(); ++i)
            trace += S.at(i).at(i);

        // Found before the export and logged after it.
        errors = ComponentAnalysisFunctions::undefinedAssociationErrorsOfSelection(
            S, variableIdentifiers, association, p);

        emit startProgress(0, exportingLabel, 0.0, 0.0);
        if (!exportTable(title, variableIdentifiers, variableIdentifiers, S))
            return false;
    }
    emit stopProgress(0);

    // By now the table has been handed over, so the user can look up the undefined entries that
    // the messages speak of. The run ends here because the decomposition needs defined numbers
    // throughout.
    if (!errors.isEmpty()) {
        for (const QString &error : errors)
            emit appendLogItem(LogListModel::Error, error);
        QThread::currentThread()->quit();
        return false;
    }
    return true;
}

// Turns the association matrix into the whitening, dewhitening and whitened matrices for the c
// components kept. From S ≈ E·D·Eᵀ the whitening matrix is D^(−1/2)·Eᵀ, c × n, and the dewhitening
// matrix E·D^(1/2), n × c. S and centred are used up: both are empty afterwards. False means that
// the run is over, with the reason already logged or shown.
bool IndependentComponentAnalysisWorkerClass::whiten(QVector<QVector<double>> &S,
    long double trace, WhitenedData &whitened, QVector<QVector<double>> &centred)
{
    const Parameters &p = d_parameters;
    const QStringList &variableIdentifiers = p.d_selectedVariableIdentifiersAndIndexes.first;
    const QStringList &itemIdentifiers = p.d_selectedItemIdentifiersAndIndexes.first;
    const int k = p.d_thresholdMaximumNumberOfComponents;
    // Without a directory the association matrix was handed over without a write to poll Stop.
    if (stopAsked())
        return false;

    QVector<double> d;
    QVector<double> e;
    const bool throughItems = !centred.isEmpty();
    const double m = itemIdentifiers.count();
    // The reduced matrix: S, or the Gram matrix G = Xᵀ·X / (m − 1) of the centred data.
    const double n = throughItems ? m : S.size();
    // The formula fits the reduction's operation count; its value is shown, never used.
    emit startProgress(0, QStringLiteral("Performing Householder transformation"), 0.0,
        (7.0 * n * n * n - 918.0 * n * n + 93605.0 * n - 182388.0) * 0.16666666666666666);
    std::atomic<double> &counter = d_progressCounters[0];
    QThread *thread = QThread::currentThread();
    // On the route through the items the Gram matrix, m × m, is first built into S; from there
    // both routes are alike. The reduction to tridiagonal form leaves the diagonal in d and the
    // off-diagonal in e, and S goes on to the solver, which needs all three.
    runCounted(0, [&S, &centred, throughItems, m, &d, &e, &counter, thread] {
        if (throughItems)
            S = MatrixOperations::gramMatrixOfColumns_multiThreaded(centred, m - 1.0);
        MatrixOperations::tred2_multiThreaded(
            S, d, e, counter, [thread] { return thread->isInterruptionRequested(); });
    });
    emit stopProgress(0);
    if (stopAsked())
        return false;

    emit startProgress(0,
        QStringLiteral("Calculating eigenvalues and eigenvectors of real tridiagonal matrix"), 0.0,
        0.0);
    // The Gram matrix has no more than m eigenpairs, while k may be as large as the number of
    // variables: with k = 500 and 100 items the solver is asked for 100. The full k is passed on
    // afterwards, when the vectors are mapped back to the variables.
    QVector<double> eigenvalues;
    const int info
        = d_tridiagonalEigenSolver(d, e, throughItems ? std::min(k, int(m)) : k, eigenvalues, S);
    // E: the solver's vectors, or on the route through the items the leading ones mapped from
    // G's and the rest made when read: with all components of a genome-wide selection E is
    // n × n, far more than the data.
    auto E = std::make_shared<MatrixOperations::GramEigenvectors>();
    if (throughItems && info == 0)
        *E = MatrixOperations::gramEigenvectors(centred, m - 1.0, S, eigenvalues, k);
    else
        E->leading = std::move(S);
    S = QVector<QVector<double>>();
    centred = QVector<QVector<double>>();
    // The outcome is logged for success as well as for failure, its type telling the two apart;
    // info is zero when the eigenpairs are usable.
    const QPair<LogListModel::Type, QString> outcome
        = ComponentAnalysisFunctions::eigenSolverOutcome(info);
    emit appendLogItem(outcome.first, outcome.second);
    emit stopProgress(0);
    // Undefined eigenpairs would make every later table meaningless.
    if (info != 0) {
        QThread::currentThread()->quit();
        return false;
    }
    if (stopAsked())
        return false;
    // The centred data of m items have rank m − 1 at most; the distance covariance has no such
    // bound.
    const int variables = variableIdentifiers.count();
    const int rank = p.d_whiteningMode == 1 ? variables : std::min(int(m) - 1, variables);
    // Must come before the filter, which drops an eigenvalue by its size: a zeroed one fails the
    // test against the smallest eigenvalue. With 100 items and 20000 variables the covariance has
    // rank 99 at most, so a hundredth eigenvalue is cleared even if rounding left it above the
    // floor.
    zeroRoundingEigenvalues(eigenvalues, int(n), rank);

    const EigenvalueFilter filter
        = filterEigenvalues(eigenvalues, trace, p.d_thresholdCumulativeExplainedVariance);
    // Only the leading vectors are held; the rest lie where the data have no variance.
    const int held = E->leading.isEmpty() ? 0 : E->leading.at(0).size();
    const int c = std::min(filter.d_numberOfComponents, held);
    // This also happens with sound data: when the first component alone explains 95 % and the
    // threshold is 90 %, it already exceeds the limit and none is kept.
    if (c == 0) {
        emit appendLogItem(LogListModel::Error,
            QStringLiteral(
                "the number of components remaining after whitening the data is to low to start "
                "ICA"));
        QThread::currentThread()->quit();
        return false;
    }
    // A reference into the result: the labels first name every eigenvalue, for the summary and the
    // eigenvector table, and are later cut to the c components kept. The tables of the estimations
    // use the shortened list.
    QStringList &componentLabels = whitened.d_componentLabels;
    componentLabels.clear();
    for (int i = 0; i < eigenvalues.size(); ++i)
        componentLabels.append(QStringLiteral("Component ") + QString::number(i + 1));

    emit startProgress(0, QStringLiteral("Exporting eigenvalue summary"), 0.0, 0.0);
    if (!exportTable(QStringLiteral("Eigenvalue summary"),
            { QStringLiteral("Eigenvalue"), QStringLiteral("Explained variance"),
                QStringLiteral("Cumulative explained variance") },
            componentLabels, filter.d_summary))
        return false;
    emit stopProgress(0);

    emit startProgress(0, QStringLiteral("Exporting eigenvectors"), 0.0, 0.0);
    // The pointer to const gives the table read access only. When completion is set, leading does
    // not hold all columns and the table has to read through EigenvectorCells; otherwise the
    // matrix itself is complete and is handed over directly.
    const std::shared_ptr<const MatrixOperations::GramEigenvectors> vectors = E;
    if (vectors->completion) {
        if (!exportTable(QStringLiteral("Eigenvectors"), componentLabels, variableIdentifiers,
                std::make_shared<const ComponentAnalysisTables::EigenvectorCells>(vectors)))
            return false;
    } else if (!exportTable(QStringLiteral("Eigenvectors"), componentLabels, variableIdentifiers,
                   vectors->leading)) {
        return false;
    }
    emit stopProgress(0);

    emit startProgress(0, QStringLiteral("Filtering eigenvectors"), 0.0, double(variables));
    eigenvalues.resize(c);
    while (componentLabels.size() > c)
        componentLabels.removeLast();
    // The table holds E; the whitening takes its first c columns.
    S = vectors->leading;
    E.reset();
    // S shares its rows with the eigenvectors until one is resized, which gives S a copy of its
    // own. The vectors handed over for the table thus keep all their columns.
    for (int r = 0; r < S.size(); ++r) {
        S[r].resize(c);
        emit updateProgress(0, double(r + 1));
    }
    emit appendLogItem(LogListModel::Message,
        QString::number(c)
            + QStringLiteral(" components remained after removing components that did not meet "
                             "the threshold of (eigenvalue > ")
            + number(smallestEigenvalue) + QStringLiteral(" AND cumulative explained variance < ")
            + number(double(p.d_thresholdCumulativeExplainedVariance)) + QStringLiteral("%)"));
    emit stopProgress(0);

    emit startProgress(0, QStringLiteral("Whitening data"), 0.0, 0.0);
    // The components kept have eigenvalues above 2^−52, so neither the root nor its inverse can be
    // undefined or infinite. An eigenvalue of 4 gives the factors 2 and 0.5 for its column.
    QVector<double> roots(c);
    QVector<double> inverseRoots(c);
    for (int j = 0; j < c; ++j) {
        roots[j] = std::sqrt(eigenvalues.at(j));
        inverseRoots[j] = std::pow(eigenvalues.at(j), -0.5);
    }
    // The dewhitening matrix is made first, into a new matrix, because the next call scales S in
    // place and the plain eigenvectors are gone after it. Element j of each row is multiplied by
    // factor j, so rows and factors must both have length c.
    whitened.d_dewhiteningMatrix
        = MatrixOperations::applyFunctor_elementWise_multiThreaded_horizontal(
            S, roots, ComponentAnalysisFunctions::productFunction);
    MatrixOperations::applyFunctor_elementWise_inplace_multiThreaded_horizontal(
        S, inverseRoots, ComponentAnalysisFunctions::productFunction);
    MatrixOperations::transpose_inplace_multiThreaded(S);
    whitened.d_whiteningMatrix = std::move(S);
    S = QVector<QVector<double>>();

    // The data were released before the labels were made, so they are fetched and centred again.
    // The centring must be repeated: the eigenvectors belong to centred data, and uncentred rows
    // would give whitened components with a mean.
    QVector<QVector<double>> X = fetchData(1);
    centreData(X, 1);
    if (stopAsked())
        return false;
    emit startProgress(
        1, QStringLiteral("Multiplying whitening matrix with scaled data"), 0.0, 0.0);
    // (c × n) · (n × m) gives c × m: one row per component kept and one column per item, the
    // layout in which the estimation takes it.
    whitened.d_whitenedMatrix
        = MatrixOperations::matrix1_x_matrix2_multiThreaded(whitened.d_whiteningMatrix, X);
    emit stopProgress(1);
    emit stopProgress(0);
    if (stopAsked())
        return false;

    // Holds references, so the matrices and labels are not copied for the list; its entries are
    // valid only as long as whitened and the parameters are, which covers the loop below.
    struct Export
    {
        const char *label;
        QString title;
        const QStringList &columns;
        const QStringList &rows;
        const QVector<QVector<double>> &values;
    };
    const Export exports[] = {
        { "Exporting whitening matrix", QStringLiteral("whitening matrix"), variableIdentifiers,
            componentLabels, whitened.d_whiteningMatrix },
        { "Exporting dewhitening matrix", QStringLiteral("Dewhitening matrix"), componentLabels,
            variableIdentifiers, whitened.d_dewhiteningMatrix },
        { "Exporting whitened matrix", QStringLiteral("Whitened matrix"), itemIdentifiers,
            componentLabels, whitened.d_whitenedMatrix },
    };
    for (const Export &table : exports) {
        emit startProgress(0, QString::fromLatin1(table.label), 0.0, 0.0);
        if (!exportTable(table.title, table.columns, table.rows, table.values))
            return false;
        emit stopProgress(0);
    }
    return true;
}

// Turns the name of the contrast function into the code the estimation takes. The comparison is
// exact, including upper and lower case, so a name spelled differently ends in the last return.
int IndependentComponentAnalysisWorkerClass::contrastCode(const QString &contrastFunction)
{
    if (contrastFunction == QLatin1String("Raise to power 3"))
        return 10;
    if (contrastFunction == QLatin1String("Hyperbolic tangent"))
        return 20;
    if (contrastFunction == QLatin1String("Skewness"))
        return 40;
    // An unknown code would make the estimation update nothing and "converge" on its random
    // start; the Gaussian is the safe default.
    return 30;
}

// Tells whether attempts should end, for a stop request or a failed solver. Unlike stopAsked it
// quits no thread, because pool threads ask it too and the decision to end the run is left to the
// worker thread.
bool IndependentComponentAnalysisWorkerClass::ended(QThread *thread) const
{
    return (thread && thread->isInterruptionRequested()) || solverFailed();
}

bool IndependentComponentAnalysisWorkerClass::estimate(const EstimationCall &call,
    const WhitenedData &whitened, QVector<QVector<double>> &mixingMatrix,
    QVector<QVector<double>> &separatingMatrix)
{
    // A run that does not converge is tried again from a new start; only a stop request or a
    // failed solver ends the attempts.
    for (;;) {
        const bool converged = d_estimator(call, whitened, mixingMatrix, separatingMatrix);
        // Asked before looking at converged: a result that arrives together with a stop request is
        // dropped. When this returns false, mixingMatrix and separatingMatrix must not be used,
        // and the caller has to quit the thread.
        if (ended(call.thread))
            return false;
        if (converged)
            return true;
    }
}

// Estimates once and hands over the mixing matrix (n × c), the separating matrix (c × n) and the
// components. It ends the worker thread's event loop itself, after success as after a failed
// estimation.
void IndependentComponentAnalysisWorkerClass::singleRun(
    const WhitenedData &whitened, int contrastCode)
{
    const Parameters &p = d_parameters;
    const QStringList &variableLabels = p.d_selectedVariableIdentifiersAndIndexes.first;
    const QStringList &itemLabels = p.d_selectedItemIdentifiersAndIndexes.first;
    const QStringList &componentLabels = whitened.d_componentLabels;
    QThread *thread = QThread::currentThread();

    emit startProgress(0, QStringLiteral("Peforming ICA"), 0.0, 0.0);
    QVector<QVector<double>> A;
    QVector<QVector<double>> S;
    EstimationCall call;
    call.thread = thread;
    call.contrastCode = contrastCode;
    if (!estimate(call, whitened, A, S)) {
        thread->quit();
        return;
    }
    if (!exportTable(QStringLiteral("ICA - Mixing matrix"), componentLabels, variableLabels, A))
        return;
    if (!exportTable(QStringLiteral("ICA - Seperating matrix"), variableLabels, componentLabels, S))
        return;
    const QVector<QVector<double>> X = fetchData(1);
    emit startProgress(1, QStringLiteral("Calculating independent components"), 0.0, 0.0);
    // The product overwrites S, so the separating matrix has to be exported before this line. The
    // data are not centred here, so the components keep an offset from the variables' means.
    // Afterwards S is components by items, and the transposition gives the table its items as
    // rows.
    MatrixOperations::matrix1_x_matrix2_inplace_multiThreaded(S, X);
    MatrixOperations::transpose_inplace_multiThreaded(S);
    emit stopProgress(1);
    if (stopAsked())
        return;
    if (!exportTable(
            QStringLiteral("ICA - Independent components"), componentLabels, itemLabels, S))
        return;
    emit stopProgress(0);
    thread->quit();
}

namespace {

// A run's components as its table shows them, items by components, reading the rows kept for the
// consensus: a transposed copy of every run would hold as much again.
std::shared_ptr<const TableCellSource> transposedTable(const QVector<QVector<double>> &S)
{
    return std::make_shared<const ComponentAnalysisTables::TransposedCells>(S);
}

} // namespace

// Does the runs range.first up to but not including range.second and returns their components one
// below the other: the range (0, 3) gives the runs titled 1 to 3 and 3 · c rows. On a stop or a
// failed solver it returns what is finished, and runs() then discards it. finishedRuns is shared
// by the blocks and guarded by mutex.
QVector<QVector<double>> IndependentComponentAnalysisWorkerClass::runBlockTask(QThread *thread,
    int blockNumber, const QPair<int, int> &range, const WhitenedData &whitened,
    int contrastCode, const QVector<QVector<double>> &X, std::mutex &mutex, double &finishedRuns)
{
    const Parameters &p = d_parameters;
    const QStringList &variableLabels = p.d_selectedVariableIdentifiersAndIndexes.first;
    const QStringList &itemLabels = p.d_selectedItemIdentifiersAndIndexes.first;
    const QStringList &componentLabels = whitened.d_componentLabels;
    // Progress row 0 belongs to the count of finished runs over all blocks. runs() passes its
    // index plus one, so the first block reports on row 2 and no two blocks share a row.
    const int row = blockNumber + 1;
    EstimationCall call;
    call.thread = thread;
    call.progressIndex = row;
    call.multiThreaded = false;
    call.contrastCode = contrastCode;

    const bool ownThread = ResourceLimits::addressSpaceLimit() != 0;
    QVector<QVector<double>> result;
    for (int i = range.first; i < range.second; ++i) {
        const QString title = QStringLiteral("ICA run ") + QString::number(i + 1);
        QVector<QVector<double>> A;
        QVector<QVector<double>> S;
        if (!estimate(call, whitened, A, S))
            return result;
        // A failed export here quits only this pool thread, which has no event loop: the task
        // goes on, and the worker thread's next failing export ends the command.
        exportTable(title + QStringLiteral(" - Mixing matrix"), componentLabels, variableLabels, A);
        exportTable(
            title + QStringLiteral(" - Seperating matrix"), variableLabels, componentLabels, S);
        emit startProgress(row, QStringLiteral("Calculating independent components"), 0.0, 0.0);
        // Under a limit the room was counted for this thread's product buffer only.
        if (ownThread)
            MatrixOperations::matrix1_x_matrix2_inplace(S, X);
        else
            MatrixOperations::matrix1_x_matrix2_inplace_multiThreaded(S, X);
        // The rows are kept in the order of the runs within the block, so the c components of one
        // run stay next to each other.
        result += S;
        exportTable(title + QStringLiteral(" - Independent components"), componentLabels,
            itemLabels, transposedTable(S));
        emit stopProgress(row);
        // The signal is emitted under the lock as well, so the totals leave in increasing order;
        // outside it, a thread that was held up could report an older count last. The lock ends
        // with each pass of the loop.
        const std::lock_guard<std::mutex> locker(mutex);
        finishedRuns += 1.0;
        emit updateProgress(0, finishedRuns);
    }
    return result;
}

namespace {

// The runs of the simultaneous mode that go at once: without an address-space limit one per pool
// thread; under one as many as the room left holds, at least one, each run then multiplying in
// its own thread. A run holds its thread's product buffer and about sixteen items × components
// tables of doubles (its workspaces and components, with the allocator's slack), a malloc
// arena's heap and a BLAS buffer, measured as VmPeak with one to fifteen runs at once. The
// components of every run are held to the end whatever the number; the consensus copies them a
// few times and multiplies them in blocks of eight rows over threads that may
// hold no buffer yet: their room is not the runs'.
int simultaneousRuns(int wanted, int runs, qint64 items, qint64 components)
{
    // A limit of zero means that none is set. One thread or fewer leaves nothing to divide either,
    // and the result is still at least 1.
    const quint64 limit = ResourceLimits::addressSpaceLimit();
    if (limit == 0 || wanted <= 1)
        return std::max(1, wanted);
    const quint64 table = quint64(items) * quint64(components) * sizeof(double);
    const quint64 buffer = MatrixOperations::productBufferBytes(int(items));
    // Each run's decorrelation calls LAPACK in its own thread, which then holds a BLAS buffer.
    const quint64 perRun
        = buffer + 16 * table + (quint64(64) << 20) + BlasThreads::addressSpacePerThread();
    // The consensus multiplies after the runs but in the same process, so its buffers are set
    // aside beforehand: 20 components make (20 + 7) / 8 = 3 blocks of rows, and no more threads
    // than wanted can hold one.
    const quint64 consensusBuffers = std::min<quint64>(wanted, (components + 7) / 8);
    // Room taken whatever the answer: the address space in use now, four times the components of
    // all runs, and the consensus buffers. With 1000 items and 100 components a table has 800000
    // bytes, so 20 runs reserve 64 MB for the second part.
    const quint64 held = ResourceLimits::addressSpaceHeld() + 4 * quint64(runs) * table
        + consensusBuffers * buffer;
    // The values are unsigned, so a difference below zero would wrap round to an enormous room;
    // the test gives zero instead.
    const quint64 room = limit > held ? limit - held : 0;
    // With a room of 1000 MB and 300 MB per run the division gives 3, and with 200 MB it gives 0,
    // which is raised to 1 so that the series still goes on. The clamp needs wanted to be at least
    // 1, as the early return ensures.
    return int(std::clamp<quint64>(room / perRun, 1, quint64(wanted)));
}

} // namespace

// Repeats the estimation and stacks the components of all runs in stacked, run after run: N runs
// of c components make N · c rows with one column per item. The data are fetched once and shared
// by the runs for reading.
bool IndependentComponentAnalysisWorkerClass::runs(
    const WhitenedData &whitened, int contrastCode, QVector<QVector<double>> &stacked)
{
    const Parameters &p = d_parameters;
    const QStringList &variableLabels = p.d_selectedVariableIdentifiersAndIndexes.first;
    const QStringList &itemLabels = p.d_selectedItemIdentifiersAndIndexes.first;
    const QStringList &componentLabels = whitened.d_componentLabels;
    const int N = p.d_numberOfRunsToPerform;
    QThread *thread = QThread::currentThread();

    const QVector<QVector<double>> X = fetchData(0);
    emit startProgress(0, QStringLiteral("Peforming ICA runs"), 0.0, double(N));
    // The mode is recognised by its full text. Any other text takes the branch below, where the
    // runs follow one another and each may use the whole pool.
    if (p.d_multiThreadMode
        == QLatin1String("Perform runs simultaneously, each within a single thread")) {
        const QVector<QVector<double>> &whitenedMatrix = whitened.d_whitenedMatrix;
        const QList<QPair<int, int>> blocks
            = FunctionsForMultiThreading::createIndexBlocksForMultiThreading(N,
                simultaneousRuns(QThreadPool::globalInstance()->maxThreadCount(), N,
                    whitenedMatrix.isEmpty() ? 0 : whitenedMatrix.at(0).size(),
                    whitenedMatrix.size()));
        // A lock the thread sanitizer sees, unlike QMutex.
        std::mutex mutex;
        double finishedRuns = 0.0;
        // Sized before the tasks start, so that each block fills its own entry and the vector does
        // not grow while others write to it.
        QVector<QVector<QVector<double>>> results(blocks.size());
        // parallelFor runs a block whose task has not started in this thread, so a busy or
        // one-thread pool cannot stall the series.
        MatrixOperations::Detail::parallelFor(blocks.size(), [&](int b) {
            results[b] = runBlockTask(
                thread, b + 1, blocks.at(b), whitened, contrastCode, X, mutex, finishedRuns);
        });
        // Asked once all blocks have come back: the tasks cannot end the worker thread from their
        // pool threads, so it is done here, and the incomplete results are dropped.
        if (ended(thread)) {
            thread->quit();
            return false;
        }
        // Appended in the order of the blocks, not in that of their completion, so the stack runs
        // from the first run to the last however the threads were scheduled.
        for (const QVector<QVector<double>> &rows : results)
            stacked += rows;
    } else {
        EstimationCall call;
        call.thread = thread;
        call.contrastCode = contrastCode;
        for (int r = 1; r <= N; ++r) {
            const QString title = QStringLiteral("ICA run ") + QString::number(r);
            QVector<QVector<double>> A;
            QVector<QVector<double>> S;
            if (!estimate(call, whitened, A, S)) {
                thread->quit();
                return false;
            }
            if (!exportTable(
                    title + QStringLiteral(" - Mixing matrix"), componentLabels, variableLabels, A))
                return false;
            if (!exportTable(title + QStringLiteral(" - Seperating matrix"), variableLabels,
                    componentLabels, S))
                return false;
            emit startProgress(1, QStringLiteral("Calculating independent components"), 0.0, 0.0);
            // Overwrites the separating matrix with the components, components by items, after
            // that matrix was exported. stacked then takes them in this layout, and the table
            // shows the same rows turned round.
            MatrixOperations::matrix1_x_matrix2_inplace_multiThreaded(S, X);
            stacked += S;
            emit stopProgress(1);
            if (!exportTable(title + QStringLiteral(" - Independent components"), componentLabels,
                    itemLabels, transposedTable(S)))
                return false;
            if (ended(thread)) {
                thread->quit();
                return false;
            }
            emit updateProgress(0, double(r));
        }
    }
    emit stopProgress(0);
    return true;
}

// Clusters the stacked components of all runs and derives the remaining tables from the clusters:
// credibility, consensus components, their distance correlations, the independent winners and the
// consensus mixing matrix. The consensus components are needed to the end, so steps that overwrite
// their input work on a copy. With no cluster found (q = 0) the computations are skipped and the
// tables are still handed over, without components.
void IndependentComponentAnalysisWorkerClass::consensus(const QVector<QVector<double>> &stacked)
{
    const Parameters &p = d_parameters;
    const QStringList &variableLabels = p.d_selectedVariableIdentifiersAndIndexes.first;
    const QStringList &itemLabels = p.d_selectedItemIdentifiersAndIndexes.first;
    QThread *thread = QThread::currentThread();
    std::atomic<double> &counter = d_progressCounters[1];

    emit startProgress(0, QStringLiteral("Clustering independent components"), 0.0, 0.0);
    QVector<QVector<double>> C;
    // The connection matrix is made in several steps that share progress row 1. A new step first
    // closes the one before it, if there was one, and the last is closed after runCounted, so that
    // starts and stops stay paired.
    bool stepShown = false;
    const ICAConsensus::StepStarted showStep
        = [this, &stepShown](const QString &label, double maximum) {
              if (stepShown)
                  emit stopProgress(1);
              emit startProgress(1, label, 0.0, maximum);
              stepShown = true;
          };
    runCounted(1, [&] {
        C = ICAConsensus::connectionMatrix(
            stacked, p.d_clusteringCorrelationThreshold, counter, showStep);
    });
    emit stopProgress(1);
    if (stopAsked())
        return;

    emit startProgress(1, QStringLiteral("Calculating consensus independent components"), 0.0, 0.0);
    ICAConsensus::Consensus consensus = ICAConsensus::cluster(C, stacked,
        p.d_numberOfRunsToPerform, p.d_credibilityIndexThreshold,
        [thread] { return thread->isInterruptionRequested(); });
    C = QVector<QVector<double>>();
    // Asks both, since the request may arrive after the clustering last polled it. Clusters from
    // an interrupted pass are not handed over.
    if (consensus.stopped || thread->isInterruptionRequested()) {
        thread->quit();
        return;
    }
    emit stopProgress(1);
    const QStringList &labels = consensus.labels;
    const int q = labels.size();

    emit startProgress(1, QStringLiteral("Exporting credibility summary"), 0.0, 0.0);
    if (!exportTable(QStringLiteral("Credibility summary"),
            { QStringLiteral("Number of clustered independent components"),
                QStringLiteral("Credibility index") },
            labels, consensus.credibility))
        return;
    emit stopProgress(1);

    emit startProgress(1, QStringLiteral("Exporting consensus independent components"), 0.0, 0.0);
    // Begins with one empty row per item. For q = 0 this is already the right shape, matching the
    // item labels with no columns; transposing an empty matrix could not tell how many items there
    // are.
    QVector<QVector<double>> itemsByComponent(itemLabels.size());
    if (q > 0)
        itemsByComponent = MatrixOperations::transpose_multiThreaded(consensus.components);
    if (!exportTable(QStringLiteral("Consensus independent components"), labels, itemLabels,
            itemsByComponent))
        return;
    itemsByComponent = QVector<QVector<double>>();
    emit stopProgress(1);
    emit stopProgress(0);
    if (stopAsked())
        return;

    emit startProgress(
        0, QStringLiteral("Calculating correlations between consensus independent components"),
        0.0, 0.0);
    // A copy, because the correlation matrix is built in place over its input, while the
    // components themselves are needed again for the mixing matrix. For q = 5 there are (25 − 5) /
    // 2 = 10 pairs to compute.
    QVector<QVector<double>> D = consensus.components;
    const double dq = q;
    emit startProgress(
        1, QStringLiteral("Calculating distance correlation matrix"), 0.0, (dq * dq - dq) * 0.5);
    if (q > 0)
        runCounted(1, [&] {
            MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(
                D, skippedOnceStopped(thread, d_componentDistanceCorrelation), counter);
        });
    emit stopProgress(1);
    if (stopAsked())
        return;
    emit startProgress(1,
        QStringLiteral("Exporting correlations between consensus independent components"), 0.0,
        0.0);
    if (!exportTable(
            QStringLiteral("Distance correlations between consensus independent component"), labels,
            labels, D))
        return;
    emit stopProgress(1);

    emit startProgress(1,
        QStringLiteral("Detecting dependency between consensus independent components"), 0.0,
        0.0);
    // Works on the finished correlation matrix together with the credibility indexes, so it has to
    // follow both. Its rows have one entry per consensus component, whereas winners lists those
    // that remain.
    const ICAConsensus::DependencyFilter filter = ICAConsensus::dependencyFilter(
        D, labels, consensus.credibility, p.d_distanceCorrelationThreshold);
    if (!exportTable(QStringLiteral("Filtering results based on independency and CI"),
            { QStringLiteral("IC label"), QStringLiteral("IC label of winner"),
                QStringLiteral("CI of winner"), QStringLiteral("Summary [label, dCor, CI") },
            labels, filter.rows))
        return;
    emit stopProgress(1);
    QVector<QVector<QVariant>> winners;
    // The label serves both as the row's name and as its single cell, so each winner becomes a row
    // of one value.
    for (const QString &winner : filter.winners)
        winners.append({ QVariant(winner) });
    if (!exportTable(QStringLiteral("Final set of sources"), { QStringLiteral("IC label") },
            filter.winners, winners))
        return;
    emit stopProgress(0);

    if (stopAsked())
        return;
    emit startProgress(0, QStringLiteral("Calculating consensus mixing matrix"), 0.0, 0.0);
    // One row per variable, empty at first, so for q = 0 the table still has a row for each
    // variable label.
    QVector<QVector<double>> A(variableLabels.size());
    // With X ≈ A·S the least-squares solution is A = X·Sᵀ·(S·Sᵀ)⁻¹. The steps follow this: the q ×
    // q matrix S·Sᵀ, its inverse, then the products with the components and the data, which give
    // one row per variable and one column per consensus component.
    if (q > 0) {
        emit startProgress(1,
            QStringLiteral("Calculating consensus independent components scalar product matrix"),
            0.0, (dq * dq - dq) * 0.5);
        QVector<QVector<double>> G;
        runCounted(
            1, [&] { G = ICAConsensus::scalarProductMatrix(consensus.components, counter); });
        emit stopProgress(1);
        if (stopAsked())
            return;
        emit startProgress(1,
            QStringLiteral(
                "Calculating inverse of consensus independent components scalar product matrix"),
            0.0, double(variableLabels.size()));
        int info = 0;
        // The inverse takes the place of G. The code in info has to be read before G is used, as
        // its contents have no meaning after a failure.
        d_scalarProductInverse(G, &info);
        emit stopProgress(1);
        if (info != 0) {
            // Without the inverse of S·Sᵀ the mixing matrix would be meaningless.
            emit appendLogItem(LogListModel::Error,
                QStringLiteral("DSTEGR: Algorithm failed with INFO ") + QString::number(info));
            emit stopProgress(0);
            thread->quit();
            return;
        }
        const QVector<QVector<double>> X = fetchData(1);
        emit startProgress(1, QStringLiteral("Matrix multiplication"), 0.0, 0.0);
        A = ICAConsensus::mixingMatrixOfInverse(std::move(G), consensus.components, X);
        emit stopProgress(1);
        if (stopAsked())
            return;
    }
    emit startProgress(1, QStringLiteral("Exporting consensus mixing matrix"), 0.0, 0.0);
    if (!exportTable(QStringLiteral("Consensus mixing matrix"), labels, variableLabels, A))
        return;
    emit stopProgress(1);
    emit stopProgress(0);
    thread->quit();
}

// Lists the tables a run with these parameters hands over, each with an upper bound of its size,
// before anything is computed. The titles must equal those given to exportTable letter for letter,
// as a table whose title differs would be reported as not written. The bounds have to err upwards,
// since plannedTablesFit decides by them.
QVector<IndependentComponentAnalysisWorkerClass::PlannedTable>
IndependentComponentAnalysisWorkerClass::plannedTables(const Parameters &p)
{
    const LabelsBound variables = boundOf(p.d_selectedVariableIdentifiersAndIndexes.first);
    const LabelsBound items = boundOf(p.d_selectedItemIdentifiersAndIndexes.first);
    const qint64 n = p.d_selectedVariableIdentifiersAndIndexes.first.size();
    const qint64 m = p.d_selectedItemIdentifiersAndIndexes.first.size();
    const qint64 k = std::max(0, p.d_thresholdMaximumNumberOfComponents);
    // The components kept: at most k, and no more than the rank the eigenvalue filter lets
    // through (the centred data of m items have rank m − 1 at most).
    const qint64 rank = p.d_whiteningMode == 1 ? n : std::max<qint64>(m - 1, 0);
    // With k = 50, 2000 variables and 30 items the covariance has rank 29 at most, so c is 29. The
    // eigenvalue summary and the eigenvectors still count k labels, because they are exported
    // before the components are filtered.
    const qint64 c = std::min({ k, n, rank });
    const QString componentPrefix = QStringLiteral("Component ");
    const LabelsBound computed = numberedLabels(componentPrefix, k);
    const LabelsBound kept = numberedLabels(componentPrefix, c);

    QVector<PlannedTable> plan;
    const auto add = [&plan](const QString &title, long double bytes) {
        plan.append({ title, saturated(bytes) });
    };
    add(p.d_whiteningMode == 1 ? QStringLiteral("Distance covariance matrix")
                               : QStringLiteral("Covariance matrix"),
        doublesBound(variables, variables));
    add(QStringLiteral("Eigenvalue summary"),
        doublesBound(boundOf({ QStringLiteral("Eigenvalue"), QStringLiteral("Explained variance"),
                         QStringLiteral("Cumulative explained variance") }),
            computed));
    add(QStringLiteral("Eigenvectors"), doublesBound(computed, variables));
    add(QStringLiteral("whitening matrix"), doublesBound(variables, kept));
    add(QStringLiteral("Dewhitening matrix"), doublesBound(kept, variables));
    add(QStringLiteral("Whitened matrix"), doublesBound(items, kept));
    // Adds the three tables of one estimation. The prefix makes the difference between "ICA -
    // Mixing matrix" of a single run and "ICA run 2 - Mixing matrix" of a series.
    const auto addRun = [&](const QString &prefix) {
        add(prefix + QStringLiteral("Mixing matrix"), doublesBound(kept, variables));
        add(prefix + QStringLiteral("Seperating matrix"), doublesBound(variables, kept));
        add(prefix + QStringLiteral("Independent components"), doublesBound(kept, items));
    };
    const qint64 runs = p.d_numberOfRunsToPerform;
    // A single run has no consensus, so the plan ends with its three tables.
    if (runs == 1) {
        addRun(QStringLiteral("ICA - "));
        return plan;
    }
    for (qint64 r = 1; r <= runs; ++r)
        addRun(QStringLiteral("ICA run %1 - ").arg(r));

    // Every cluster holds at least threshold · N of the N·c components of the runs, and one.
    const qint64 stacked = runs * c;
    // With a threshold of 0.5, 10 runs and c = 29 there are 290 stacked components, at least 5 to
    // a cluster, so at most 58 clusters. Rounding down keeps the bound on the high side: 0.25 · 10
    // = 2.5 counts as 2.
    const long double least = p.d_credibilityIndexThreshold > 0.0
        ? std::floor((long double)p.d_credibilityIndexThreshold * runs)
        : 1.0L;
    // When a cluster would need more components than there are, none can form. The test also keeps
    // a huge value from being converted to an integer, and the maximum with 1 prevents a division
    // by zero when the threshold times the runs is below 1.
    const qint64 q = least > stacked ? 0 : stacked / std::max<qint64>(1, qint64(least));
    const LabelsBound consensus = numberedLabels(QStringLiteral("Consensus IC "), q);
    const long double dq = q;
    add(QStringLiteral("Credibility summary"),
        doublesBound(boundOf({ QStringLiteral("Number of clustered independent components"),
                         QStringLiteral("Credibility index") }),
            consensus));
    add(QStringLiteral("Consensus independent components"), doublesBound(consensus, items));
    add(QStringLiteral("Distance correlations between consensus independent component"),
        doublesBound(consensus, consensus));
    // A row: its label, the winner's, the winner's index and a summary of up to q entries
    // "[label; dCor; CI]" (both numbers at most a double's longest text) joined by ", ".
    const long double longest = ExportToFileFunctions::longestDoubleText;
    // The 6 is the fixed text of an entry: two brackets and two "; ". For q = 3 that makes 18
    // characters, plus 4 for the two ", " between the entries, the three labels and six numbers.
    // For q = 0 the separator term would be negative, hence the case of its own.
    const long double summary
        = q > 0 ? consensus.bytes + dq * (6.0L + 2.0L * longest) + 2.0L * (dq - 1.0L) : 0.0L;
    // The components' own labels fill the first column once each, so their sum suffices. The
    // winner's label may be the longest one in every row, so that one is counted q times.
    add(QStringLiteral("Filtering results based on independency and CI"),
        layoutBound(
            boundOf({ QStringLiteral("IC label"), QStringLiteral("IC label of winner"),
                QStringLiteral("CI of winner"), QStringLiteral("Summary [label, dCor, CI") }),
            consensus)
            + consensus.bytes + dq * (consensus.longest + longest + summary));
    add(QStringLiteral("Final set of sources"),
        layoutBound(boundOf({ QStringLiteral("IC label") }), consensus) + consensus.bytes);
    add(QStringLiteral("Consensus mixing matrix"), doublesBound(consensus, variables));
    return plan;
}

// Compares the sum of the planned bounds with the free space of the directory's file system. A
// negative amount of free space does not hold the run back, and a sum exactly equal to the free
// space still fits. Files already in the directory are not credited, although a table may replace
// one of them.
bool IndependentComponentAnalysisWorkerClass::plannedTablesFit()
{
    const QString &directory = d_parameters.d_exportDirectory;
    long double bytes = 0.0L;
    for (const PlannedTable &table : qAsConst(d_plannedTables))
        bytes += table.bytesBound;
    const qint64 bound = saturated(bytes);
    // Tables that fit one by one could still fill the disk between them, leaving the run half
    // written over an earlier one.
    const qint64 free
        = ExportToFileFunctions::freeSpaceFunction()(QFileInfo(directory).absoluteFilePath());
    if (free < 0 || bound <= free)
        return true;
    emit appendLogItem(LogListModel::Error,
        QStringLiteral("could not write the tables of this run into ")
            + LogText::quotedPath(directory) + QStringLiteral(" : they need up to ")
            + ExportToFileFunctions::dataSizeText(bound) + QStringLiteral(", its file system has ")
            + ExportToFileFunctions::dataSizeText(free) + QStringLiteral(" free"));
    return false;
}

// Logs one warning that names the planned tables this run did not write, and nothing when all were
// written. It also serves a run that was refused for lack of space: then no title is recorded and
// the whole plan is listed.
void IndependentComponentAnalysisWorkerClass::reportUnwrittenTables()
{
    QStringList written;
    QStringList notWritten;
    {
        const std::lock_guard<std::mutex> locker(d_writtenTablesMutex);
        for (const PlannedTable &table : qAsConst(d_plannedTables))
            (d_writtenTables.contains(table.title) ? written : notWritten).append(table.title);
    }
    if (notWritten.isEmpty())
        return;
    // Files of the same names that this run did not write are another run's: a reader must not
    // take them with the tables of this one.
    const QString &directory = d_parameters.d_exportDirectory;
    const QDir folder(directory);
    QStringList older;
    for (const QString &title : qAsConst(notWritten))
        if (QFileInfo(folder.filePath(title + QStringLiteral(".txt"))).isFile())
            older.append(title);
    QString line = written.isEmpty()
        ? QStringLiteral("no table of this run was written to ") + LogText::quotedPath(directory)
        : QStringLiteral("tables of this run written to ") + LogText::quotedPath(directory)
            + QStringLiteral(": ") + quotedList(written);
    line += QStringLiteral("; not written: ") + quotedList(notWritten);
    // Three endings: if each unwritten title has a file, the line says "these" instead of
    // repeating the list; if some have one, it names them; if none has, it adds nothing. With two
    // titles unwritten and a file for the first, the first alone is named as older.
    if (older.size() == notWritten.size())
        line += QStringLiteral("; the files of these in the directory are older, from before "
                               "this run");
    else if (!older.isEmpty())
        line += QStringLiteral("; the files of ") + quotedList(older)
            + QStringLiteral(" in the directory are older, from before this run");
    emit appendLogItem(LogListModel::Warning, line);
}

// Polls Stop in the worker thread and ends its event loop when it was requested. quit() does not
// interrupt the code that is running, so a caller must return at once when this is true. It is not
// for pool threads, where the current thread is a different one.
bool IndependentComponentAnalysisWorkerClass::stopAsked()
{
    QThread *thread = QThread::currentThread();
    if (!thread->isInterruptionRequested())
        return false;
    thread->quit();
    return true;
}

// Carries the matrices from step to step. A step that returns false has already asked the thread
// to end, so nothing is left to do here. whiten empties S and centred, which makes room before the
// estimations start.
void IndependentComponentAnalysisWorkerClass::runSteps()
{
    const Parameters &p = d_parameters;
    QVector<QVector<double>> S;
    QVector<QVector<double>> centred;
    long double trace = 0.0L;
    if (!associationMatrix(S, trace, centred))
        return;
    WhitenedData whitened;
    if (!whiten(S, trace, whitened, centred))
        return;

    const int code = contrastCode(p.d_contrastFunction);
    // One run has nothing to be compared with and goes without clustering; its components are
    // final as they are.
    if (p.d_numberOfRunsToPerform == 1) {
        singleRun(whitened, code);
        return;
    }
    QVector<QVector<double>> stacked;
    if (!runs(whitened, code, stacked))
        return;
    consensus(stacked);
}

void IndependentComponentAnalysisWorkerClass::doWork()
{
    const Parameters &p = d_parameters;
    emit processStarted(QStringLiteral("independent component analysis"));
    if (!checkInputParameters()) {
        QThread::currentThread()->quit();
        return;
    }
    // Without a directory a Result is announced before the first step, since the steps hand over
    // their tables as they go. No plan is made, because no disk space is at stake and there is no
    // file that could be left unwritten.
    if (p.d_exportDirectory.isEmpty()) {
        announceResult(new Result(nullptr, QStringLiteral("Independent component analysis")));
        logParameters();
        runSteps();
        return;
    }
    logParameters();
    // The plan has to exist before the space check and before the report, which both read it. The
    // report follows whatever the steps did, so tables left out by a stop or an error are named
    // too.
    d_plannedTables = plannedTables(p);
    if (plannedTablesFit())
        runSteps();
    else
        QThread::currentThread()->quit();
    reportUnwrittenTables();
}
