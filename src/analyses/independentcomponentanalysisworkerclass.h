#ifndef INDEPENDENTCOMPONENTANALYSISWORKERCLASS_H
#define INDEPENDENTCOMPONENTANALYSISWORKERCLASS_H

#include "basedataset.h"
#include "basematrix.h"
#include "baseworkerclass.h"
#include "componentanalysisfunctions.h"
#include "fasticaestimation.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <mutex>
#include <functional>

// Independent components of the selected variables: the data are centred and whitened from
// their covariance or distance covariance matrix, then separated by FastICA in one or more runs
// whose components are joined into consensus components.
class IndependentComponentAnalysisWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

public:
    struct Parameters
    {
        QSharedPointer<BaseDataset> d_dataset;
        double d_clusteringCorrelationThreshold = 0.0;
        QString d_contrastFunction;
        double d_credibilityIndexThreshold = 0.0;
        double d_epsilon = 0.0;
        bool d_finetuneMode = false;
        int d_maximumIterations = 0;
        QString d_multiThreadMode;
        double d_mu = 0.0;
        int d_numberOfRunsToPerform = 0;
        BaseMatrix::Orientation d_orientation = BaseMatrix::row;
        QString d_exportDirectory;
        double d_proportionOfSamplesToUseInAnIteration = 0.0;
        int d_searchTimeConstant = 0;
        QPair<QStringList, QList<int>> d_selectedItemIdentifiersAndIndexes;
        QPair<QStringList, QList<int>> d_selectedVariableIdentifiersAndIndexes;
        bool d_stabilizationMode = false;
        long double d_thresholdCumulativeExplainedVariance = 0.0L;
        int d_thresholdMaximumNumberOfComponents = 0;
        // 0 covariance, 1 distance covariance
        int d_whiteningMode = 0;
        double d_distanceCorrelationThreshold = 0.0;
    };

    // What the whitening hands to the estimation: Z = W·X (c × m) of the centred data X, the
    // whitening matrix W = diag(λ^−½)·Eᵀ (c × n), the dewhitening matrix D = E·diag(λ^½) (n × c)
    // and the labels of the c components kept.
    struct WhitenedData
    {
        QVector<QVector<double>> d_whitenedMatrix;
        QVector<QVector<double>> d_whiteningMatrix;
        QVector<QVector<double>> d_dewhiteningMatrix;
        QStringList d_componentLabels;
    };

    // The eigenvalue summary (λ, |λ| / T × 100, Σ|λ| / T × 100 per eigenvalue) and how many of
    // the leading components pass: λ > 2^−52 and a cumulative percentage at most the threshold,
    // within a relative 1e-9; at a threshold of 100 % or more only the eigenvalue test remains.
    struct EigenvalueFilter
    {
        QVector<QVector<QVariant>> d_summary;
        int d_numberOfComponents = 0;
    };

    IndependentComponentAnalysisWorkerClass(QObject *parent, void *parameters);
    ~IndependentComponentAnalysisWorkerClass() override;

    bool checkInputParameters();

    static EigenvalueFilter filterEigenvalues(const QVector<double> &eigenvalues, long double trace,
        long double thresholdCumulativeExplainedVariance);

    // Sets to 0 the eigenvalues that are zero up to rounding, so that no whitening divides by
    // their roots: |λ| at or below order·ε·max|λ| (order being that of the decomposed matrix), and
    // every one from position rank on (the rank of the centred data, min(m − 1, n), for the
    // covariance). Returns how many it set.
    static int zeroRoundingEigenvalues(QVector<double> &eigenvalues, int order, int rank);

    // "1d  1h  1m  1s " and the like; "< 1s " when no part is positive.
    static QString secondsToTimeString(int seconds);

    // 0, 1, …, m − 1 for the m selected items: the pool the estimations draw samples from.
    const QList<int> &sampleIndexes() const;

    // The eigen-solver is reached through this member so that its failures can be provoked.
    ComponentAnalysisFunctions::TridiagonalEigenSolver d_tridiagonalEigenSolver;

    // One FastICA estimation with every step in the calling thread: reports on progressIndex
    // and stops when thread is asked to. Runs on pool threads when runs are simultaneous.
    bool fastICA(QThread *thread, int progressIndex, const QVector<QVector<double>> &whitenedData,
        const QVector<QVector<double>> &whiteningMatrix,
        const QVector<QVector<double>> &dewhiteningMatrix,
        QVector<QVector<double>> &mixingMatrix, QVector<QVector<double>> &separatingMatrix,
        int contrastCode, int maximumIterations, bool finetuneMode, bool stabilizationMode,
        double mu, const double &epsilon, double proportionOfSamplesToUseInAnIteration);
    // The same estimation with its updates on the global pool, reported on row 1 and stopped by
    // a request to the calling thread.
    bool fastICA_multiThreaded(const QVector<QVector<double>> &whitenedData,
        const QVector<QVector<double>> &whiteningMatrix,
        const QVector<QVector<double>> &dewhiteningMatrix,
        QVector<QVector<double>> &mixingMatrix, QVector<QVector<double>> &separatingMatrix,
        int contrastCode, int maximumIterations, bool finetuneMode, bool stabilizationMode,
        double mu, const double &epsilon, double proportionOfSamplesToUseInAnIteration);

    // Where the estimations' randomness comes from; by default a random initial matrix with a
    // seed of its own per call and a fresh shuffle per subset draw, sharing no engine.
    FastICAEstimation::RandomSources d_randomSources;
    static QVector<QVector<double>> randomInitialMatrix(int c);
    static void shuffleSampleIndexes(QList<int> &indexes);

    // Set when an estimation's SVD or eigen-solver failed; the command then ends.
    bool solverFailed() const;

    // 10, 20, 30 or 40 for "Raise to power 3", "Hyperbolic tangent", "Gaussian" and
    // "Skewness"; any other name gives the Gaussian's 30.
    static int contrastCode(const QString &contrastFunction);

    // One estimation attempt: thread is the one whose stop request ends it, multiThreaded picks
    // fastICA_multiThreaded (row 1) over fastICA (progressIndex). Both go through d_estimator,
    // which tests replace.
    struct EstimationCall
    {
        QThread *thread = nullptr;
        int progressIndex = 1;
        bool multiThreaded = true;
        int contrastCode = 30;
    };
    using Estimator = std::function<bool(const EstimationCall &call,
        const WhitenedData &whitened, QVector<QVector<double>> &mixingMatrix,
        QVector<QVector<double>> &separatingMatrix)>;
    Estimator d_estimator;

    // G := G⁻¹ for the consensus scalar products G = S·Sᵀ, info receiving the eigen step's INFO;
    // replaceable so that a failing eigen step can be shown.
    using InverseFunction = std::function<void(QVector<QVector<double>> &G, int *info)>;
    InverseFunction d_scalarProductInverse;

    // The runs [first, last) of a simultaneous series, one after another in the calling pool
    // thread, reporting on row blockNumber + 1; returns their components' rows in run order, and
    // only those of finished runs when thread is asked to stop or an estimation's solver fails.
    QVector<QVector<double>> runBlockTask(QThread *thread, int blockNumber,
        const QPair<int, int> &range, const WhitenedData &whitened, int contrastCode,
        const QVector<QVector<double>> &X, std::mutex &mutex, double &finishedRuns);

    // The distance correlation of two consensus components; replaceable so that its calls can
    // be counted.
    using PairFunction = std::function<double(const QVector<double> &, const QVector<double> &)>;
    PairFunction d_componentDistanceCorrelation;

    // A table that a complete run writes into its export directory (in the order of runs made one
    // after another) with the bytes its text may take at most: known from the parameters alone,
    // which bound the number of components kept and of consensus components.
    struct PlannedTable
    {
        QString title;
        qint64 bytesBound = 0;
    };
    static QVector<PlannedTable> plannedTables(const Parameters &parameters);

public slots:
    void doWork() override;

    // Tick of the progress timer during a counted step: reports that step's counter on its row.
    void counterProgressRelay();

private:
    void logParameters();
    // Every step after the parameter echo; a step that ends the command early quits the thread.
    void runSteps();
    // Hands a table to processTableResult with the export directory and notes it when written.
    template <typename Values>
    bool exportTable(const QString &title, const QStringList &columnLabels,
        const QStringList &rowLabels, Values &&values);
    // Whether the free space of the export directory holds every planned table; else the error.
    bool plannedTablesFit();
    // The line of a run that ended with tables of its plan not written.
    void reportUnwrittenTables();
    // Stop polled between steps: true, with the thread quit, once it was pressed.
    bool stopAsked();
    QVector<QVector<double>> fetchData(int progressIndex);
    void centreData(QVector<QVector<double>> &X, int progressIndex);
    // Runs step in this thread while the progress thread ticks counterProgressRelay for the row.
    void runCounted(int progressIndex, const std::function<void()> &step);
    // The covariance or distance covariance matrix S of the centred data, its trace and its
    // table; false when the command has ended. With fewer items than variables in covariance
    // mode, centred receives the centred data for the eigenpairs through the items.
    bool associationMatrix(
        QVector<QVector<double>> &S, long double &trace, QVector<QVector<double>> &centred);
    // From S, or from the centred data when those are given: eigenpairs, summary, filter and
    // whitening with their tables; false when the command has ended.
    bool whiten(QVector<QVector<double>> &S, long double trace, WhitenedData &whitened,
        QVector<QVector<double>> &centred);
    // Attempts until one converges; false when the command ends instead (stop or solver failure).
    bool estimate(const EstimationCall &call, const WhitenedData &whitened,
        QVector<QVector<double>> &mixingMatrix, QVector<QVector<double>> &separatingMatrix);
    bool ended(QThread *thread) const;
    void singleRun(const WhitenedData &whitened, int contrastCode);
    // The stacked components of all runs in run order; false when the command has ended.
    bool runs(const WhitenedData &whitened, int contrastCode, QVector<QVector<double>> &stacked);
    void consensus(const QVector<QVector<double>> &stacked);

    Parameters d_parameters;
    QList<int> d_sampleIndexes;
    // One counter per progress row that counted steps report on; the timer tick reads them.
    std::atomic<double> d_progressCounters[2];
    std::atomic<int> d_countedProgressIndex { 0 };
    std::atomic<bool> d_solverFailed { false };
    QVector<PlannedTable> d_plannedTables;
    // A lock the thread sanitizer sees; simultaneous runs write their tables from pool threads.
    std::mutex d_writtenTablesMutex;
    QSet<QString> d_writtenTables;

    FastICAEstimation::Estimation::Context estimationContext(
        FastICAEstimation::ControlForm form, int progressIndex);
};

#endif // INDEPENDENTCOMPONENTANALYSISWORKERCLASS_H
