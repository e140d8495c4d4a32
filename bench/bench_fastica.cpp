// A hundred FastICA iterations (update and symmetric decorrelation) for code 11 ("Raise to power
// 3", stabilised, mu 0.75), code 20 (tanh) and code 21 (stabilised tanh) on the estimation's pool
// executor and in the calling thread, against a plain single-threaded loop of the same update
// over a flat row-major array in the same run.
// Data: 20 sources × 20,000 items (uniform, Laplace, ±1) mixed into 200 variables with Gaussian
// noise (sd 0.1), whitened to 20 components by the analysis' whitening stage. The strong
// reference does the same iterations with its products by cblas_dgemm (OpenBLAS at one thread,
// and at the pool's count for the pool executor) and tanh by the same vector library over the
// whole projection matrix, as NumPy would run them.
#include "benchratioreporter.h"
#include "benchreference.h"
#include "benchworkerrun.h"
#include "dataset.h"
#include "fasticaelementfunctions.h"
#include "fasticaestimation.h"
#include "independentcomponentanalysisworkerclass.h"
#include "matrixoperations.h"
#include "result.h"
#include "tableresultitem.h"
#include "vectormath.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using Rows = QVector<QVector<double>>;

// Runs the same hundred FastICA iterations in four forms: the estimation code on its pool, the
// same code in the calling thread, plain loops, and BLAS products. Z() and initialB() create the
// whitened data and the starting matrix once, and each form iterates on its own copy of the
// latter. Before any timing, main compares the final matrices with the plain loops and exits with
// 1 if the estimation code differs by more than 1e-9. The registered benchmarks then repeat the
// runs, and main pairs them by name for the ratios.
constexpr int Sources = 20;
constexpr int Items = 20000;
constexpr int Variables = 200;
constexpr int Iterations = 100;
constexpr double Mu = 0.75;

// Caps the count at 8: a machine with 16 threads gives 8, one with 4 gives 4.
int threads()
{
    return std::min(8, QThread::idealThreadCount());
}

// Builds synthetic data, passes it to the analysis worker and catches the whitened matrix as the
// worker announces it. The result has one row per component and one column per item, the layout in
// which the loops below index it. The engine's seed is fixed, so adding or reordering draws
// changes all the data that follow.
Rows whitenedData()
{
    std::mt19937 engine(2024);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::exponential_distribution<double> exponential(1.0);
    std::normal_distribution<double> normal;
    Rows S(Sources, QVector<double>(Items));
    for (int k = 0; k < Sources; ++k)
        for (double &v : S[k]) {
            // The kinds alternate by source: with 20 sources, 7 are uniform, 7 Laplace and 6 are
            // ±1. None is Gaussian, which matters because ICA cannot separate several Gaussian
            // sources.
            switch (k % 3) {
            case 0: v = uniform(engine); break;
            // An exponential draw given a random sign follows the Laplace distribution.
            case 1: v = exponential(engine) * (uniform(engine) < 0 ? -1.0 : 1.0); break;
            default: v = uniform(engine) < 0 ? -1.0 : 1.0; break;
            }
        }
    Rows mixing(Variables, QVector<double>(Sources));
    for (auto &row : mixing)
        for (double &v : row)
            v = normal(engine);
    // 200 x 20 times 20 x 20,000 gives one row per variable and one column per item.
    Rows X = MatrixOperations::matrix1_x_matrix2(mixing, S);
    // Without the noise the 200 rows would be combinations of 20 sources and have rank 20 at most.
    for (auto &row : X)
        for (double &v : row)
            v += 0.1 * normal(engine);

    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    QStringList items, variables;
    QList<int> itemIndexes, variableIndexes;
    for (int i = 0; i < Items; ++i) {
        items << QStringLiteral("i%1").arg(i);
        itemIndexes << i;
    }
    dataset->header(BaseMatrix::column).append(items);
    for (int r = 0; r < Variables; ++r) {
        variables << QStringLiteral("v%1").arg(r);
        variableIndexes << r;
        dataset->appendVector<double>(variables.last(), X.at(r), BaseMatrix::row);
    }
    IndependentComponentAnalysisWorkerClass::Parameters p;
    p.d_dataset = dataset;
    p.d_contrastFunction = QStringLiteral("Raise to power 3");
    p.d_epsilon = 0.00001;
    p.d_maximumIterations = 1000;
    p.d_multiThreadMode = QStringLiteral("Perform runs sequentially with multiple threads");
    p.d_mu = 0.75;
    p.d_numberOfRunsToPerform = 1;
    p.d_proportionOfSamplesToUseInAnIteration = 1.0;
    p.d_searchTimeConstant = -1;
    p.d_selectedItemIdentifiersAndIndexes = { items, itemIndexes };
    p.d_selectedVariableIdentifiersAndIndexes = { variables, variableIndexes };
    p.d_thresholdCumulativeExplainedVariance = 100.0L;
    // The later loops read rows 0 to Sources - 1 of the whitened matrix, so the analysis has to
    // keep that many components.
    p.d_thresholdMaximumNumberOfComponents = Sources;
    p.d_whiteningMode = 0;
    Rows Z;
    // Gathers everything the worker announces, wanted or not, so that it can be deleted in one
    // place after the run.
    QList<QObject *> announced;
    runWorkerInThread(new IndependentComponentAnalysisWorkerClass(nullptr, &p),
                      [&](BaseWorkerClass *worker) {
                          QObject::connect(
                                  worker, &BaseWorkerClass::resultAvailable, worker,
                                  [&announced](Result *result) { announced.append(result); },
                                  Qt::DirectConnection);
                          // The direct connection runs the lambda in the emitting thread, at the
                          // moment of the signal. Only then is currentThread() the worker's
                          // thread, and only then is the interruption requested before the worker
                          // moves on. A queued call would come too late.
                          QObject::connect(
                                  worker, &BaseWorkerClass::resultItemAvailable, worker,
                                  [&](BaseResultItem *item) {
                                      // Appended before the name is tested, so that items skipped
                                      // by the early return are deleted as well.
                                      announced.append(item);
                                      if (item->name() != QLatin1String("Whitened matrix"))
                                          return;
                                      // Only the whitening is needed: the estimation that
                                      // follows retries from random starts until one converges,
                                      // which can take minutes.
                                      QThread::currentThread()->requestInterruption();
                                      for (const auto &row :
                                           static_cast<TableResultItem *>(item)->data()) {
                                          QVector<double> values;
                                          for (const QVariant &value : row)
                                              values.append(value.toDouble());
                                          Z.append(values);
                                      }
                                  },
                                  Qt::DirectConnection);
                      });
    // The lambdas write to the locals announced and Z, so this point relies on runWorkerInThread
    // returning only once the worker has finished.
    qDeleteAll(announced);
    return Z;
}

// The whitening runs on the first call only. main makes that call before the benchmarks, which
// keeps it out of their times.
const Rows &Z()
{
    static const Rows z = whitenedData();
    return z;
}

// The seed 77 is fixed, and the random entries between -0.5 and 0.5 are orthogonalised once. Since
// all forms start from this matrix, their final matrices can be compared entry by entry.
const Rows &initialB()
{
    static const Rows b = [] {
        Rows M(Sources, QVector<double>(Sources));
        MatrixOperations::fillMatrixWithRandomNumbersFromUniformRealDistribution(M, -0.5, 0.5, 77u);
        return MatrixOperations::orthogonalizeMatrix_inplace(M);
    }();
    return b;
}

// Runs the estimation's own update and decorrelation with the chosen executor. The whole call is
// timed, so the transpose counts as well; it is done once, because z does not change between
// iterations.
Rows ours(FastICAEstimation::Executor executor, int code)
{
    const Rows &z = Z();
    const Rows ZT = executor == FastICAEstimation::Executor::pool
            ? MatrixOperations::transpose_multiThreaded(z)
            : MatrixOperations::transpose(z);
    Rows B = initialB();
    FastICAEstimation::UpdateWorkspace workspace; // as the estimation keeps one
    for (int it = 0; it < Iterations; ++it) {
        FastICAEstimation::update(executor, code, z, ZT, B, Mu, workspace);
        // Has to follow each update: the update moves the columns of B apart from orthogonality,
        // and without this step several of them could settle on the same component.
        FastICAEstimation::decorrelate(B);
    }
    return B;
}

// The same update as plain loops: Y = ZᵀB, G = g(Y), β and s in long double, M = YᵀG − diag β,
// B += ((mu·B)·M)·diag d; then the same decorrelation of the small matrix.
Rows reference(int code)
{
    using namespace FastICAElementFunctions;
    const int c = Sources;
    const int m = Items;
    // Flat storage with component k in elements k * m to k * m + m - 1: component 2 at item 5 is
    // element 40,005. Unpacking the nested rows belongs to the timed call.
    std::vector<double> z(static_cast<size_t>(c) * m);
    for (int k = 0; k < c; ++k)
        for (int t = 0; t < m; ++t)
            z[size_t(k) * m + t] = Z()[k][t];
    std::vector<double> b(size_t(c) * c);
    for (int i = 0; i < c; ++i)
        for (int j = 0; j < c; ++j)
            b[size_t(i) * c + j] = initialB()[i][j];
    const double a1 = 1.0;
    const double n = m;
    const hyperbolicTangentFunction tanhOf { a1 };
    const powerThreeDenominatorFunction denominator { n };
    std::vector<double> y(size_t(m) * c), g(size_t(m) * c), M(size_t(c) * c), U(size_t(c) * c);
    // The sums over 20,000 items are kept in long double to limit rounding error and are narrowed
    // to double only where they enter the update.
    std::vector<long double> beta(c), s(c);
    for (int it = 0; it < Iterations; ++it) {
        // Code 20 replaces B outright, without Mu and without the step matrix M, so it has its own
        // branch and leaves through continue.
        if (code == 20) {
            // B := Z·tanh(ZᵀB)/n − B·diag(s)/n, s_j = Σ (1 − tanh²).
            std::fill(y.begin(), y.end(), 0.0);
            // With j innermost, both y and b are read along consecutive elements. y is an
            // accumulator here, which is why it is zeroed first.
            for (int t = 0; t < m; ++t)
                for (int k = 0; k < c; ++k) {
                    const double zt = z[size_t(k) * m + t];
                    for (int j = 0; j < c; ++j)
                        y[size_t(t) * c + j] = zt * b[size_t(k) * c + j] + y[size_t(t) * c + j];
                }
            std::fill(s.begin(), s.end(), 0.0L);
            for (int t = 0; t < m; ++t)
                for (int j = 0; j < c; ++j) {
                    const double h = tanhOf(y[size_t(t) * c + j]);
                    g[size_t(t) * c + j] = h;
                    // The derivative function receives the tanh value rather than y, since 1 -
                    // tanh² needs nothing else. For h = 0.5 it adds 0.75.
                    s[j] += tanhDerivativeFunction()(h);
                }
            std::vector<double> next(size_t(c) * c);
            for (int i = 0; i < c; ++i)
                for (int j = 0; j < c; ++j) {
                    double p = 0.0;
                    for (int t = 0; t < m; ++t)
                        p = g[size_t(t) * c + j] * z[size_t(i) * m + t] + p;
                    next[size_t(i) * c + j] = p / n - b[size_t(i) * c + j] * double(s[j]) / n * a1;
                }
            b = next;
            // decorrelate works on nested rows, so the 20 x 20 matrix is copied over and back.
            // These 400 values are few beside the 400,000 in y.
            Rows B(c, QVector<double>(c));
            for (int i = 0; i < c; ++i)
                for (int j = 0; j < c; ++j)
                    B[i][j] = b[size_t(i) * c + j];
            FastICAEstimation::decorrelate(B);
            for (int i = 0; i < c; ++i)
                for (int j = 0; j < c; ++j)
                    b[size_t(i) * c + j] = B[i][j];
            continue;
        }
        std::fill(y.begin(), y.end(), 0.0);
        for (int t = 0; t < m; ++t)
            for (int k = 0; k < c; ++k) {
                const double zt = z[size_t(k) * m + t];
                for (int j = 0; j < c; ++j)
                    y[size_t(t) * c + j] = zt * b[size_t(k) * c + j] + y[size_t(t) * c + j];
            }
        // Both sums start afresh in each iteration. For code 11 s stays zero and is not used.
        std::fill(beta.begin(), beta.end(), 0.0L);
        std::fill(s.begin(), s.end(), 0.0L);
        for (int t = 0; t < m; ++t)
            for (int j = 0; j < c; ++j) {
                const double v = y[size_t(t) * c + j];
                // In both cases beta[j] sums y times g for column j. For code 11 and v = 2, g is 8
                // and 16 is added to beta.
                if (code == 11) {
                    g[size_t(t) * c + j] = cubeFunction()(v);
                    beta[j] += fourthPowerFunction()(v);
                } else {
                    const double h = tanhOf(v);
                    g[size_t(t) * c + j] = h;
                    beta[j] += v * h;
                    s[j] += tanhDerivativeFunction()(h);
                }
            }
        // M accumulates over the items as well, so it has to be cleared before the loop.
        std::fill(M.begin(), M.end(), 0.0);
        for (int t = 0; t < m; ++t)
            for (int a = 0; a < c; ++a) {
                const double ya = y[size_t(t) * c + a];
                for (int j = 0; j < c; ++j)
                    M[size_t(a) * c + j] = ya * g[size_t(t) * c + j] + M[size_t(a) * c + j];
            }
        // beta[j] is the same sum as M[j][j], so the diagonal drops to about zero. Column j of B
        // is then moved by the other columns, not by itself.
        for (int j = 0; j < c; ++j)
            M[size_t(j) * c + j] -= double(beta[j]);
        // The step is gathered in U while b stays untouched. Each entry of U reads a whole row of
        // b, so changing b on the way would mix old and new values.
        std::fill(U.begin(), U.end(), 0.0);
        for (int i = 0; i < c; ++i)
            for (int k = 0; k < c; ++k) {
                const double scaled = Mu * b[size_t(i) * c + k];
                for (int j = 0; j < c; ++j)
                    U[size_t(i) * c + j] = scaled * M[size_t(k) * c + j] + U[size_t(i) * c + j];
            }
        // Each column has its own scale d, applied to all rows of that column. Code 11 derives it
        // from beta alone, code 21 from beta less the derivative sum.
        for (int j = 0; j < c; ++j) {
            const double d = code == 11 ? denominator(double(beta[j]))
                                        : 1.0 / (double(beta[j]) - double(s[j]) * a1);
            for (int i = 0; i < c; ++i)
                b[size_t(i) * c + j] += U[size_t(i) * c + j] * d;
        }
        Rows B(c, QVector<double>(c));
        for (int i = 0; i < c; ++i)
            for (int j = 0; j < c; ++j)
                B[i][j] = b[size_t(i) * c + j];
        FastICAEstimation::decorrelate(B);
        for (int i = 0; i < c; ++i)
            for (int j = 0; j < c; ++j)
                b[size_t(i) * c + j] = B[i][j];
    }
    // Turns the flat result back into nested rows, the form in which maxDifference compares it.
    Rows B(c, QVector<double>(c));
    for (int i = 0; i < c; ++i)
        for (int j = 0; j < c; ++j)
            B[i][j] = b[size_t(i) * c + j];
    return B;
}

// The same update with Y = ZᵀB, M = YᵀG and (mu·B)·M by cblas_dgemm, the element functions and
// the column sums in plain loops, as NumPy would run them.
Rows blasReference(int code)
{
    using namespace FastICAElementFunctions;
    using namespace BenchReference;
    const int c = Sources;
    const int m = Items;
    std::vector<double> z(static_cast<size_t>(c) * m);
    for (int k = 0; k < c; ++k)
        for (int t = 0; t < m; ++t)
            z[size_t(k) * m + t] = Z()[k][t];
    std::vector<double> b(size_t(c) * c);
    for (int i = 0; i < c; ++i)
        for (int j = 0; j < c; ++j)
            b[size_t(i) * c + j] = initialB()[i][j];
    const double a1 = 1.0;
    std::vector<double> y(size_t(m) * c), g(size_t(m) * c), M(size_t(c) * c), U(size_t(c) * c);
    std::vector<double> beta(c), s(c);
    Rows B(c, QVector<double>(c));
    for (int it = 0; it < Iterations; ++it) {
        // z is stored as 20 x 20,000 with a row length of m, so Trans makes the product 20,000 x
        // 20. The factor 0.0 overwrites y, so no clearing is needed between iterations.
        cblas_dgemm(RowMajor, Trans, NoTrans, m, c, c, 1.0, z.data(), m, b.data(), c, 0.0,
                    y.data(), c);
        if (code != 11) {
            // The tanh works in place on a copy, because code 21 still needs y itself for beta and
            // for M. Code 11 skips this and fills g in the loop further down.
            std::copy(y.begin(), y.end(), g.begin());
            VectorMath::tanh_inplace(g.data(), qsizetype(g.size()));
        }
        if (code == 20) {
            // Summed in plain double here, unlike the long double of the plain loops, so small
            // differences in the last digits are to be expected.
            std::fill(s.begin(), s.end(), 0.0);
            for (int t = 0; t < m; ++t)
                for (int j = 0; j < c; ++j) {
                    const double h = g[size_t(t) * c + j];
                    s[j] += 1.0 - h * h;
                }
            // T = Z·G / m, then B := T − B·diag(s) / m.
            cblas_dgemm(RowMajor, NoTrans, NoTrans, c, c, m, 1.0 / m, z.data(), m, g.data(), c, 0.0,
                M.data(), c);
            // Can be done in place, since each entry depends on its own old value and on M and s,
            // which are complete by now.
            for (int i = 0; i < c; ++i)
                for (int j = 0; j < c; ++j)
                    b[size_t(i) * c + j] = M[size_t(i) * c + j] - b[size_t(i) * c + j] * s[j] / m;
        } else {
            std::fill(beta.begin(), beta.end(), 0.0);
            std::fill(s.begin(), s.end(), 0.0);
            for (int t = 0; t < m; ++t) {
                const double *yt = y.data() + size_t(t) * c;
                double *gt = g.data() + size_t(t) * c;
                for (int j = 0; j < c; ++j) {
                    const double v = yt[j];
                    if (code == 11) {
                        gt[j] = v * v * v;
                        beta[j] += v * v * v * v;
                    } else {
                        const double h = gt[j];
                        beta[j] += v * h;
                        s[j] += 1.0 - h * h;
                    }
                }
            }
            // y and g are both 20,000 x 20, so transposing the first gives the 20 x 20 matrix
            // whose diagonal is reduced by beta below.
            cblas_dgemm(
                RowMajor, Trans, NoTrans, c, c, m, 1.0, y.data(), c, g.data(), c, 0.0, M.data(), c);
            for (int j = 0; j < c; ++j)
                M[size_t(j) * c + j] -= beta[j];
            // Mu goes in as the product's scale factor. The result needs its own array U, because
            // dgemm's output may not overlap its inputs.
            cblas_dgemm(RowMajor, NoTrans, NoTrans, c, c, c, Mu, b.data(), c, M.data(), c, 0.0,
                U.data(), c);
            for (int j = 0; j < c; ++j) {
                // With 20,000 items, 3.0 * m is 60,000, so a beta of 100,000 gives d = 1 / 40,000
                // = 0.000025.
                const double d
                    = code == 11 ? 1.0 / (beta[j] - 3.0 * m) : 1.0 / (beta[j] - s[j] * a1);
                for (int i = 0; i < c; ++i)
                    b[size_t(i) * c + j] += U[size_t(i) * c + j] * d;
            }
        }
        for (int i = 0; i < c; ++i)
            for (int j = 0; j < c; ++j)
                B[i][j] = b[size_t(i) * c + j];
        FastICAEstimation::decorrelate(B);
        for (int i = 0; i < c; ++i)
            for (int j = 0; j < c; ++j)
                b[size_t(i) * c + j] = B[i][j];
    }
    return B;
}

// The first argument is the code, the second the thread count handed to BenchReference. One
// registration can so cover the single-threaded and the threaded reference.
void BM_blas(benchmark::State &state)
{
    BenchReference::setThreads(int(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(blasReference(int(state.range(0))));
    // The global pool is shared with the benchmarks that run afterwards, so it is left at the
    // usual count whatever this run used.
    QThreadPool::globalInstance()->setMaxThreadCount(threads());
}

// Times the complete call, including the copies into flat arrays before the first iteration.
void BM_reference(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(reference(int(state.range(0))));
}

void BM_pool(benchmark::State &state)
{
    // Sets the pool explicitly, so the result does not depend on which benchmark ran before. It
    // happens outside the timed loop.
    QThreadPool::globalInstance()->setMaxThreadCount(threads());
    for (auto _ : state)
        benchmark::DoNotOptimize(ours(FastICAEstimation::Executor::pool, int(state.range(0))));
}

void BM_callingThread(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
                ours(FastICAEstimation::Executor::callingThread, int(state.range(0))));
}

// Largest absolute difference over all entries; b must have at least the shape of a. Columns are
// matched by position and sign, which is meaningful only because all forms start from the same
// matrix. Two empty matrices give 0.
double maxDifference(const Rows &a, const Rows &b)
{
    double m = 0;
    for (int i = 0; i < a.size(); ++i)
        for (int j = 0; j < a[i].size(); ++j)
            m = std::max(m, std::abs(a[i][j] - b[i][j]));
    return m;
}

} // namespace

// Without UseRealTime the names end in "/iterations:3". Those of BM_blas carry "/real_time" as
// well, and the strings built in main follow this difference.
BENCHMARK(BM_reference)->Arg(11)->Arg(20)->Arg(21)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_blas)
    ->Args({ 11, 1 })
    ->Args({ 20, 1 })
    ->Args({ 21, 1 })
    ->Args({ 11, threads() })
    ->Args({ 20, threads() })
    ->Args({ 21, threads() })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_pool)->Arg(11)->Arg(20)->Arg(21)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_callingThread)
    ->Arg(11)
    ->Arg(20)
    ->Arg(21)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // Forces the whitening now, after the application object exists and before anything is timed.
    Z();
    // Set after the whitening, so a count that the worker may have left in the pool does not carry
    // over.
    QThreadPool::globalInstance()->setMaxThreadCount(threads());
    if (threads() < 8)
        std::printf("only %d threads on this machine: the pool runs at %d, not 8\n", threads(),
                    threads());
    for (const int code : { 11, 20, 21 }) {
        const Rows expected = reference(code);
        const double pool = maxDifference(ours(FastICAEstimation::Executor::pool, code), expected);
        const double single =
                maxDifference(ours(FastICAEstimation::Executor::callingThread, code), expected);
        // The BLAS form's difference is only printed. The limit below applies to the two forms of
        // the estimation code.
        std::printf("code %d: largest difference of the BLAS reference's final B: %.3g\n", code,
                    maxDifference(blasReference(code), expected));
        std::printf("code %d: largest difference of the final B to the reference: pool %.3g, "
                    "calling thread %.3g\n",
                    code, pool, single);
        if (!(pool <= 1e-9 && single <= 1e-9)) {
            std::printf("the final B differs from the reference by more than 1e-9\n");
            return 1;
        }
    }
    // Comes after the comparison, so the agreement is checked on every start, whichever benchmarks
    // the command line selects.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Against the plain loops reference first: the ratio printed is reference / ours, the
    // speed-up.
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string code : { "11", "20", "21" }) {
        // The parts after the function name are the code and the thread count, in the order of
        // Args, as in "BM_blas/11/1/iterations:3/real_time".
        const std::string blas1 = "BM_blas/" + code + "/1/iterations:3/real_time";
        const std::string blasAll
            = "BM_blas/" + code + "/" + std::to_string(threads()) + "/iterations:3/real_time";
        const std::string pool = "BM_pool/" + code + "/iterations:3";
        const std::string single = "BM_callingThread/" + code + "/iterations:3";
        pairs.push_back({ "BM_reference/" + code + "/iterations:3", pool });
        pairs.push_back({ "BM_reference/" + code + "/iterations:3", single });
        // Against the BLAS form the other way round: ours / reference, as the goal is stated.
        pairs.push_back({ single, blas1 });
        pairs.push_back({ pool, blas1 });
        pairs.push_back({ pool, blasAll });
    }
    BenchRatioReporter reporter(pairs, true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
