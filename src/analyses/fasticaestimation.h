#ifndef FASTICAESTIMATION_H
#define FASTICAESTIMATION_H

#include "loglistmodel.h"

#include <QList>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

class BaseWorkerClass;

// The FastICA estimation's pure parts: the preparation of an estimation and the update of the
// weight matrix B for each of the sixteen contrast codes, computed in the calling thread or on
// the global pool. Both executors apply the same element functions through the same row kernel;
// they differ only in the order in which the pool's column sums add their block partials.
namespace FastICAEstimation {

using Matrix = QVector<QVector<double>>;

struct Preparation
{
    double proportion = 1.0; // p′, raised so that a subset holds about 1000 samples at least
    int subsetSize = 0; // ms = floor(p′ · m)
    bool stabilization = false;
    int startCode = 0;
    int finetuneCode = 0;
    double finetuneMu = 0.0;
};

// m samples, proportion p, step size mu0, the contrast's base code (10, 20, 30 or 40).
Preparation prepare(int m, double p, double mu0, bool stabilizationMode, int code);

// The two forms of the estimation differ in two deliberate points: the calling-thread form
// converges when epsilon > 1 − minAbsCos and drops a restored stroke step back to the basic code
// within epsilon; the pool form tests |1 − minAbsCos| and restores within 2⁻⁵².
enum class ControlForm { callingThread, pool };

bool converged(ControlForm form, double epsilon, double minAbsCos);

struct StepState
{
    double mu = 1.0;
    double strokeStepSize = 0.0; // the mu a stroke halved; 0 when none is pending
    bool takingLong = false;
    int activeCode = 0;
};

enum class StepWarning { none, stroke, takingLong };

// The step size for the next iteration after iteration i failed to converge; changes the stroke
// step size, the taking-long flag and the active code. searchTimeConstant −1 disables the
// schedule mu0 / (i / T + 1).
double controlStepSize(ControlForm form, StepState &state, int i, int maximumIterations,
                       double mu0, double epsilon, double minAbsCos2, int searchTimeConstant,
                       bool stabilization, StepWarning *warning = nullptr);

enum class Executor { callingThread, pool };

// Doubles that are not initialised: every stage writes its rows before any stage reads them,
// so a fresh buffer's pages are first touched by the tasks that fill them, in their own threads,
// instead of all of them by a zero fill in the calling thread.
class UpdateBuffer
{
public:
    double *atLeast(size_t size)
    {
        if (size > d_size) {
            d_values.reset(new double[size]);
            d_size = size;
        }
        return d_values.get();
    }

private:
    std::unique_ptr<double[]> d_values;
    size_t d_size = 0;
};

// Storage that the updates of one estimation reuse: their temporaries have a row per sample,
// and fresh pages for them in every iteration cost more than the arithmetic. One update at a
// time may use it.
struct UpdateWorkspace
{
    UpdateBuffer first;
    UpdateBuffer second;
    UpdateBuffer third;
};

// One update of B by the code. Zs is the data the update sees (all samples, or the subset of a
// subset code) and ZsT its transpose; the sample count is Zs's column count. A code outside the
// sixteen leaves B unchanged.
void update(Executor executor, int code, const Matrix &Zs, const Matrix &ZsT, Matrix &B,
            double mu, UpdateWorkspace &workspace);
void update(Executor executor, int code, const Matrix &Zs, const Matrix &ZsT, Matrix &B,
            double mu);

// The symmetric decorrelation B := B·(BᵀB)^−½ in the calling thread; returns the eigen-solver's
// INFO of the power.
int decorrelate(Matrix &B);

// Where an estimation's randomness comes from, replaceable so that tests fix it: the raw c × c
// matrix that orthogonalisation turns into B₀, and the order of a subset draw, which shuffles
// the estimation's own copy of the sample indexes (the first ms entries are the subset).
struct RandomSources
{
    std::function<Matrix(int c)> initialMatrix;
    std::function<void(QList<int> &indexes)> subsetOrder;
};

// One FastICA estimation by the symmetric approach: the control loop that both forms share.
// The form chooses the convergence test, the stroke-restore tolerance and the executor of the
// updates; everything else is the same code.
class Estimation
{
public:
    struct Context
    {
        BaseWorkerClass *worker = nullptr; // whose signals report progress and log lines
        ControlForm form = ControlForm::callingThread;
        int progressIndex = 0;
        std::function<bool()> stopRequested;
        int searchTimeConstant = -1;
        QList<int> sampleIndexes; // the estimation's own copy
        RandomSources sources;
        std::atomic<bool> *solverFailed = nullptr; // set when an SVD or eigen solver fails
    };

    explicit Estimation(Context context);

    // Z (c × m), W (c × n), D (n × c); A = D·B and S = Bᵀ·W on the way out. True on
    // convergence; false after the iteration limit (A and S from the last estimate), after a
    // stop request or a solver failure (A and S untouched).
    bool run(const Matrix &Z, const Matrix &W, const Matrix &D, Matrix &A, Matrix &S,
             int contrastCode, int maximumIterations, bool finetuneMode, bool stabilizationMode,
             double mu0, const double &epsilon, double proportion);

private:
    void startProgress(const QString &label);
    void stopProgress();
    void log(LogListModel::Type type, const QString &text);
    bool solverFailed(const char *solver, int info);

    Context d_context;
};

} // namespace FastICAEstimation

#endif // FASTICAESTIMATION_H
