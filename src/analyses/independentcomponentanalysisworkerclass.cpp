#include "independentcomponentanalysisworkerclass.h"

#include "functionsformultithreading.h"
#include "matrixoperations.h"
#include "result.h"
#include "vectoroperations.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace {

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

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

} // namespace

IndependentComponentAnalysisWorkerClass::IndependentComponentAnalysisWorkerClass(
    QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_tridiagonalEigenSolver(&MatrixOperations::eigenvaluesAndEigenVectorsOfRealTridiagonalMatrix)
    , d_parameters(*static_cast<Parameters *>(parameters))
{
    const int m = d_parameters.d_selectedItemIdentifiersAndIndexes.first.count();
    d_sampleIndexes.reserve(m);
    for (int i = 0; i < m; ++i)
        d_sampleIndexes.append(i);
    d_progressCounters[0].store(0.0);
    d_progressCounters[1].store(0.0);
    d_randomSources.initialMatrix = &IndependentComponentAnalysisWorkerClass::randomInitialMatrix;
    d_randomSources.subsetOrder = &IndependentComponentAnalysisWorkerClass::shuffleSampleIndexes;
}

IndependentComponentAnalysisWorkerClass::~IndependentComponentAnalysisWorkerClass() = default;

const QList<int> &IndependentComponentAnalysisWorkerClass::sampleIndexes() const
{
    return d_sampleIndexes;
}

QVector<QVector<double>> IndependentComponentAnalysisWorkerClass::randomInitialMatrix(int c)
{
    // A seed of its own for every matrix: estimations started within one clock tick would
    // otherwise start alike and count as independent confirmations of one another.
    std::random_device device;
    QVector<QVector<double>> M(c, QVector<double>(c, 0.0));
    return MatrixOperations::fillMatrixWithRandomNumbersFromUniformRealDistribution(
        M, -0.5, 0.5, static_cast<std::uint32_t>(device()));
}

void IndependentComponentAnalysisWorkerClass::shuffleSampleIndexes(QList<int> &indexes)
{
    std::random_device device;
    std::mt19937 engine(device());
    std::shuffle(indexes.begin(), indexes.end(), engine);
}

bool IndependentComponentAnalysisWorkerClass::solverFailed() const
{
    return d_solverFailed.load();
}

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

bool IndependentComponentAnalysisWorkerClass::checkInputParameters()
{
    const Parameters &p = d_parameters;
    const int n = p.d_selectedVariableIdentifiersAndIndexes.first.count();
    QString error;
    const QFileInfo directory(p.d_exportDirectory);
    if (!p.d_exportDirectory.isEmpty() && !(directory.exists() && directory.isDir()))
        error = QStringLiteral("no valid export directory : ") + quoted(p.d_exportDirectory);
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

IndependentComponentAnalysisWorkerClass::EigenvalueFilter
IndependentComponentAnalysisWorkerClass::filterEigenvalues(const QVector<double> &eigenvalues,
    long double trace, long double thresholdCumulativeExplainedVariance)
{
    EigenvalueFilter filter;
    filter.d_summary.reserve(eigenvalues.size());
    long double cumulative = 0.0L;
    bool passing = true;
    for (const double eigenvalue : eigenvalues) {
        const long double share = std::fabs(static_cast<long double>(eigenvalue)) / trace;
        cumulative += share;
        filter.d_summary.append(
            QVector<QVariant> { eigenvalue, double(share * 100.0L), double(cumulative * 100.0L) });
        // Comparisons with NaN are false, so a NaN fails both tests.
        passing = passing && eigenvalue > smallestEigenvalue
            && thresholdCumulativeExplainedVariance >= cumulative * 100.0L;
        if (passing)
            ++filter.d_numberOfComponents;
    }
    return filter;
}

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

void IndependentComponentAnalysisWorkerClass::counterProgressRelay()
{
    const int index = d_countedProgressIndex.load();
    emit updateProgress(index, d_progressCounters[index].load());
}

void IndependentComponentAnalysisWorkerClass::runCounted(
    int progressIndex, const std::function<void()> &step)
{
    Q_ASSERT(progressIndex >= 0 && progressIndex < 2);
    d_countedProgressIndex.store(progressIndex);
    d_progressCounters[progressIndex].store(0.0);
    // The tick runs in the progress thread while this thread computes.
    connect(d_progressTimer, &QTimer::timeout, this,
        &IndependentComponentAnalysisWorkerClass::counterProgressRelay, Qt::DirectConnection);
    d_progressThread.start(QThread::InheritPriority);
    step();
    stopProgressThread();
}

void IndependentComponentAnalysisWorkerClass::logParameters()
{
    const Parameters &p = d_parameters;
    const auto log
        = [this](const QString &line) { emit appendLogItem(LogListModel::Parameter, line); };
    log(QStringLiteral("dataset: ") + quoted(p.d_dataset->name()));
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
    if (p.d_numberOfRunsToPerform >= 2) {
        log(QStringLiteral("correlation threshold for clustering independent components from "
                           "multiple runs : ")
            + number(p.d_clusteringCorrelationThreshold));
        log(QStringLiteral("credibility index threshold: ")
            + number(p.d_credibilityIndexThreshold));
        log(QStringLiteral("distance correlation threshold: ")
            + number(p.d_distanceCorrelationThreshold));
    }
    log(p.d_whiteningMode == 1 ? QStringLiteral("whitening mode: distance covariance")
                               : QStringLiteral("whitening mode: covariance"));
    if (!p.d_exportDirectory.isEmpty())
        log(QStringLiteral("export directory: ") + quoted(p.d_exportDirectory));
    if (p.d_numberOfRunsToPerform != 1)
        log(QStringLiteral("multithread mode: ") + quoted(p.d_multiThreadMode));
}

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
    QVector<double> *rows = X.data();
    std::atomic<double> &counter = d_progressCounters[progressIndex];
    emit startProgress(progressIndex, QStringLiteral("Centering data"), 0.0, double(X.size()));
    runCounted(progressIndex, [rows, &X, &counter] {
        MatrixOperations::Detail::parallelFor(X.size(), [rows, &counter](int i) {
            VectorOperations::centerToMeanOfZero_inplace(rows[i]);
            double seen = counter.load();
            while (!counter.compare_exchange_weak(seen, seen + 1.0)) { }
        });
    });
    emit stopProgress(progressIndex);
}

bool IndependentComponentAnalysisWorkerClass::associationMatrix(
    QVector<QVector<double>> &S, long double &trace)
{
    const Parameters &p = d_parameters;
    const bool distance = p.d_whiteningMode == 1;
    const QString association
        = distance ? QStringLiteral("distance covariance") : QStringLiteral("covariance");
    const QStringList &variableIdentifiers = p.d_selectedVariableIdentifiersAndIndexes.first;

    S = fetchData(0);
    centreData(S, 0);

    const double n = S.size();
    emit startProgress(0, QStringLiteral("Calculating ") + association + QStringLiteral(" matrix"),
        0.0, (n * n - n) * 0.5);
    std::atomic<double> &counter = d_progressCounters[0];
    runCounted(0, [&S, &counter, distance] {
        if (distance)
            MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(
                S, ComponentAnalysisFunctions::distanceCovarianceFunction, counter);
        else
            MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(
                S, ComponentAnalysisFunctions::covarianceFunction, counter);
    });
    emit stopProgress(0);

    trace = 0.0L;
    for (int i = 0; i < S.size(); ++i)
        trace += S.at(i).at(i);

    emit startProgress(
        0, QStringLiteral("Exporting ") + association + QStringLiteral(" matrix"), 0.0, 0.0);
    if (!processTableResult<double>(distance ? QStringLiteral("Distance covariance matrix")
                                             : QStringLiteral("Covariance matrix"),
            variableIdentifiers, variableIdentifiers, S, p.d_exportDirectory))
        return false;
    emit stopProgress(0);
    return true;
}

bool IndependentComponentAnalysisWorkerClass::whiten(
    QVector<QVector<double>> &S, long double trace, WhitenedData &whitened)
{
    const Parameters &p = d_parameters;
    const QStringList &variableIdentifiers = p.d_selectedVariableIdentifiersAndIndexes.first;
    const QStringList &itemIdentifiers = p.d_selectedItemIdentifiersAndIndexes.first;
    const int k = p.d_thresholdMaximumNumberOfComponents;

    QVector<double> d;
    QVector<double> e;
    const double n = S.size();
    // The formula fits the reduction's operation count; its value is shown, never used.
    emit startProgress(0, QStringLiteral("Performing Householder transformation"), 0.0,
        (7.0 * n * n * n - 918.0 * n * n + 93605.0 * n - 182388.0) * 0.16666666666666666);
    std::atomic<double> &counter = d_progressCounters[0];
    runCounted(
        0, [&S, &d, &e, &counter] { MatrixOperations::tred2_multiThreaded(S, d, e, counter); });
    emit stopProgress(0);

    emit startProgress(0,
        QStringLiteral("Calculating eigenvalues and eigenvectors of real tridiagonal matrix"), 0.0,
        0.0);
    QVector<double> eigenvalues;
    const int info = d_tridiagonalEigenSolver(d, e, k, eigenvalues, S);
    const QPair<LogListModel::Type, QString> outcome
        = ComponentAnalysisFunctions::eigenSolverOutcome(info);
    emit appendLogItem(outcome.first, outcome.second);
    emit stopProgress(0);
    // Undefined eigenpairs would make every later table meaningless.
    if (info != 0) {
        QThread::currentThread()->quit();
        return false;
    }

    const EigenvalueFilter filter
        = filterEigenvalues(eigenvalues, trace, p.d_thresholdCumulativeExplainedVariance);
    const int c = filter.d_numberOfComponents;
    if (c == 0) {
        emit appendLogItem(LogListModel::Error,
            QStringLiteral(
                "the number of components remaining after whitening the data is to low to start "
                "ICA"));
        QThread::currentThread()->quit();
        return false;
    }
    QStringList &componentLabels = whitened.d_componentLabels;
    componentLabels.clear();
    for (int i = 0; i < eigenvalues.size(); ++i)
        componentLabels.append(QStringLiteral("Component ") + QString::number(i + 1));

    emit startProgress(0, QStringLiteral("Exporting eigenvalue summary"), 0.0, 0.0);
    if (!processTableResult<QVariant>(QStringLiteral("Eigenvalue summary"),
            { QStringLiteral("Eigenvalue"), QStringLiteral("Explained variance"),
                QStringLiteral("Cumulative explained variance") },
            componentLabels, filter.d_summary, p.d_exportDirectory))
        return false;
    emit stopProgress(0);

    emit startProgress(0, QStringLiteral("Exporting eigenvectors"), 0.0, 0.0);
    if (!processTableResult<double>(QStringLiteral("Eigenvectors"), componentLabels,
            variableIdentifiers, S, p.d_exportDirectory))
        return false;
    emit stopProgress(0);

    emit startProgress(0, QStringLiteral("Filtering eigenvectors"), 0.0, double(S.size()));
    eigenvalues.resize(c);
    while (componentLabels.size() > c)
        componentLabels.removeLast();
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
    QVector<double> roots(c);
    QVector<double> inverseRoots(c);
    for (int j = 0; j < c; ++j) {
        roots[j] = std::sqrt(eigenvalues.at(j));
        inverseRoots[j] = std::pow(eigenvalues.at(j), -0.5);
    }
    whitened.d_dewhiteningMatrix
        = MatrixOperations::applyFunctor_elementWise_multiThreaded_horizontal(
            S, roots, ComponentAnalysisFunctions::productFunction);
    MatrixOperations::applyFunctor_elementWise_inplace_multiThreaded_horizontal(
        S, inverseRoots, ComponentAnalysisFunctions::productFunction);
    MatrixOperations::transpose_inplace_multiThreaded(S);
    whitened.d_whiteningMatrix = std::move(S);
    S = QVector<QVector<double>>();

    QVector<QVector<double>> X = fetchData(1);
    centreData(X, 1);
    emit startProgress(
        1, QStringLiteral("Multiplying whitening matrix with scaled data"), 0.0, 0.0);
    whitened.d_whitenedMatrix
        = MatrixOperations::matrix1_x_matrix2_multiThreaded(whitened.d_whiteningMatrix, X);
    emit stopProgress(1);
    emit stopProgress(0);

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
        if (!processTableResult<double>(
                table.title, table.columns, table.rows, table.values, p.d_exportDirectory))
            return false;
        emit stopProgress(0);
    }
    return true;
}

void IndependentComponentAnalysisWorkerClass::doWork()
{
    const Parameters &p = d_parameters;
    emit processStarted(QStringLiteral("independent component analysis"));
    if (!checkInputParameters()) {
        QThread::currentThread()->quit();
        return;
    }
    if (p.d_exportDirectory.isEmpty())
        announceResult(new Result(nullptr, QStringLiteral("Independent component analysis")));
    logParameters();

    QVector<QVector<double>> S;
    long double trace = 0.0L;
    if (!associationMatrix(S, trace))
        return;
    WhitenedData whitened;
    if (!whiten(S, trace, whitened))
        return;

    // The estimation of the components from the whitened data comes here.
    QThread::currentThread()->quit();
}
