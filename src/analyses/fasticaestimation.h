#ifndef FASTICAESTIMATION_H
#define FASTICAESTIMATION_H

#include <QVector>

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

// One update of B by the code. Zs is the data the update sees (all samples, or the subset of a
// subset code) and ZsT its transpose; the sample count is Zs's column count. A code outside the
// sixteen leaves B unchanged.
void update(Executor executor, int code, const Matrix &Zs, const Matrix &ZsT, Matrix &B,
            double mu);

} // namespace FastICAEstimation

#endif // FASTICAESTIMATION_H
