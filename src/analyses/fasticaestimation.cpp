#include "fasticaestimation.h"

#include "baseworkerclass.h"
#include "fasticaelementfunctions.h"
#include "functionsformultithreading.h"
#include "independentcomponentanalysisworkerclass.h"
#include "mathdescriptives.h"
#include "matrixoperations.h"
#include "vectoroperations.h"

#include <QElapsedTimer>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace FastICAEstimation {

Preparation prepare(int m, double p, double mu0, bool stabilizationMode, int code)
{
    Preparation result;
    result.proportion = p * m < 1000.0 ? std::min(1000.0 / m, 1.0) : p;
    result.subsetSize = static_cast<int>(std::floor(result.proportion * m));
    result.stabilization = stabilizationMode || mu0 != 1.0;
    result.startCode = code + (result.proportion != 1.0 ? 2 : 0) + (result.stabilization ? 1 : 0);
    result.finetuneCode = code + 1;
    result.finetuneMu = 0.01 * mu0;
    return result;
}

bool converged(ControlForm form, double epsilon, double minAbsCos)
{
    const double change = 1.0 - minAbsCos;
    return epsilon > (form == ControlForm::pool ? std::abs(change) : change);
}

double controlStepSize(ControlForm form, StepState &state, int i, int maximumIterations,
                       double mu0, double epsilon, double minAbsCos2, int searchTimeConstant,
                       bool stabilization, StepWarning *warning)
{
    if (warning)
        *warning = StepWarning::none;
    if (!stabilization)
        return state.mu;
    double newMu = state.mu;
    if (state.strokeStepSize != 0.0) {
        newMu = state.strokeStepSize;
        const double tolerance = form == ControlForm::pool ? 2.220446049250313e-16 : epsilon;
        if (std::abs(state.strokeStepSize - 1.0) < tolerance && state.activeCode % 2 == 1)
            --state.activeCode;
        state.strokeStepSize = 0.0;
    } else if (epsilon > std::abs(1.0 - minAbsCos2)) {
        // B came back to where it stood two iterations earlier.
        if (warning)
            *warning = StepWarning::stroke;
        state.strokeStepSize = state.mu;
        newMu = state.mu / 2;
        if (state.activeCode % 2 == 0)
            ++state.activeCode;
    } else if (!state.takingLong && i > maximumIterations / 2) {
        if (warning)
            *warning = StepWarning::takingLong;
        state.takingLong = true;
        newMu = state.mu / 2;
        if (state.activeCode % 2 == 0)
            ++state.activeCode;
    }
    if (searchTimeConstant != -1)
        newMu = mu0 / (static_cast<double>(i) / static_cast<double>(searchTimeConstant) + 1.0);
    return newMu;
}

namespace {

using namespace FastICAElementFunctions;

struct Identity
{
    double operator()(double x) const { return x; }
};

// A row-major matrix of doubles in one allocation: an update's temporaries have a row per
// sample, and a QVector per row costs a malloc in a pool task and a free in the calling thread
// for every sample of every iteration. A table over a workspace reuses its storage.
class Table
{
public:
    Table(int rows, int columns) : d_rows(rows), d_columns(columns) { d_values = use(d_own); }
    Table(std::vector<double> &storage, int rows, int columns)
        : d_rows(rows), d_columns(columns)
    {
        d_values = use(storage);
    }
    Table(const Table &) = delete;
    Table &operator=(const Table &) = delete;

    int rows() const { return d_rows; }
    int columns() const { return d_columns; }
    double *row(int i) { return d_values + static_cast<size_t>(i) * d_columns; }
    const double *row(int i) const { return d_values + static_cast<size_t>(i) * d_columns; }

private:
    double *use(std::vector<double> &storage) const
    {
        const size_t size = static_cast<size_t>(std::max(d_rows, 0))
                * static_cast<size_t>(std::max(d_columns, 0));
        if (storage.size() < size)
            storage.resize(size);
        return storage.data();
    }

    std::vector<double> d_own;
    int d_rows;
    int d_columns;
    double *d_values = nullptr;
};

void flatten(const Matrix &M, Table &out)
{
    for (int i = 0; i < M.size(); ++i)
        std::copy_n(M.at(i).constData(), out.columns(), out.row(i));
}

// Row blocks and column sums in the calling thread: one block, sums in long double over the
// rows in order.
struct CallingThreadExecutor
{
    template<typename BlockBody>
    void forBlocks(int rows, const BlockBody &body) const
    {
        if (rows > 0)
            body(0, rows);
    }

    // addRows(first, last, partial) adds the terms of rows [first, last) into partial.
    template<typename AddRows>
    QVector<double> columnSums(int rows, int columns, const AddRows &addRows) const
    {
        std::vector<long double> partial(static_cast<size_t>(columns), 0.0L);
        if (rows > 0)
            addRows(0, rows, partial.data());
        QVector<double> result(columns);
        for (int j = 0; j < columns; ++j)
            result[j] = static_cast<double>(partial[static_cast<size_t>(j)]);
        return result;
    }
};

// The same on the global pool: contiguous row blocks, one per pool thread (a work item per row
// of a matrix of samples costs more in hand-over than its row takes). The column sums add their
// block partials in the order the blocks finish.
struct PoolExecutor
{
    template<typename BlockBody>
    void forBlocks(int rows, const BlockBody &body) const
    {
        if (rows <= 0)
            return;
        const QList<QPair<int, int>> blocks =
                FunctionsForMultiThreading::createIndexBlocksForMultiThreading(
                        rows, std::max(1, QThreadPool::globalInstance()->maxThreadCount()));
        MatrixOperations::Detail::parallelFor(blocks.size(), [&blocks, &body](int b) {
            body(blocks.at(b).first, blocks.at(b).second);
        });
    }

    template<typename AddRows>
    QVector<double> columnSums(int rows, int columns, const AddRows &addRows) const
    {
        QVector<double> result =
                MathDescriptives::Detail::columnSumsOnThreadPool(rows, columns, addRows);
        if (result.isEmpty())
            result.fill(0.0, columns);
        return result;
    }
};

typedef double v4d __attribute__((vector_size(32)));

// o[j] = r[j]·s + o[j] (or r[j]·s + 0.0 to start a sum) in vectors of four: one rounding per
// product and per addition as in the scalar loop, since contraction is off.
template<bool Start>
[[gnu::always_inline]] inline void axpy(const double *r, double s, double *o, int q)
{
    int j = 0;
    for (; j + 4 <= q; j += 4) {
        v4d rv;
        v4d ov;
        std::memcpy(&rv, r + j, sizeof rv);
        if (Start)
            ov = v4d { 0.0, 0.0, 0.0, 0.0 };
        else
            std::memcpy(&ov, o + j, sizeof ov);
        ov = rv * s + ov;
        std::memcpy(o + j, &ov, sizeof ov);
    }
    for (; j < q; ++j)
        o[j] = r[j] * s + (Start ? 0.0 : o[j]);
}

// out = post(pre(a)·R) for a row a of length K and R of K rows of q, with the row kernel's
// order: every element the sum of its terms for k ascending from +0.0, one rounding per product
// and per addition, so each executor gives bitwise what the library's products give.
template<typename Pre, typename Post>
[[gnu::always_inline]] inline void rowTimes(const double *a, int K, const Table &R, double *out, const Pre &pre,
                     const Post &post)
{
    const int q = R.columns();
    if (K <= 0) {
        for (int j = 0; j < q; ++j)
            out[j] = post(0.0);
        return;
    }
    // The first term is added to +0.0 as in the row kernel, which makes a −0.0 product +0.0.
    axpy<true>(R.row(0), pre(a[0]), out, q);
    for (int k = 1; k < K; ++k)
        axpy<false>(R.row(k), pre(a[k]), out, q);
    for (int j = 0; j < q; ++j)
        out[j] = post(out[j]);
}

// Rows [first, last) of pre(A)·R into out, A's rows being those of a matrix of samples.
template<typename Pre>
[[gnu::always_inline]] inline void productRowsBody(const Matrix &A, int first, int last,
                                                   const Table &R, Table &out, const Pre &pre)
{
    for (int t = first; t < last; ++t)
        rowTimes(A.at(t).constData(), R.rows(), R, out.row(t), pre, Identity());
}

template<typename Pre>
__attribute__((target("avx2"))) void productRowsAvx2(const Matrix &A, int first, int last,
                                                     const Table &R, Table &out, const Pre &pre)
{
    productRowsBody(A, first, last, R, out, pre);
}

template<typename Pre>
void productRows(const Matrix &A, int first, int last, const Table &R, Table &out,
                 const Pre &pre)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        productRowsAvx2(A, first, last, R, out, pre);
    else
        productRowsBody(A, first, last, R, out, pre);
}

// Rows [first, last) of Aᵀ·R for A of n rows (samples) of c, R of n rows of q: out row a sums
// A(t, a)·R(t, ·) over t ascending from +0.0, the row kernel's order for the rows of Aᵀ. One
// pass over the samples serves all rows of the block. The sums grow in the task's own buffer:
// rows of out share cache lines with other blocks' rows, which every sample would move between
// cores.
template<typename Element>
[[gnu::always_inline]] inline void transposedTimesBody(int first, int last, int n,
                                                       const Element &A, const Table &R,
                                                       Table &out)
{
    const int q = R.columns();
    const int rows = last - first;
    std::vector<double> sums(static_cast<size_t>(rows) * static_cast<size_t>(q), 0.0);
    for (int t = 0; t < n; ++t) {
        const double *r = R.row(t);
        for (int a = 0; a < rows; ++a)
            axpy<false>(r, A(t, first + a), sums.data() + static_cast<size_t>(a) * q, q);
    }
    for (int a = 0; a < rows; ++a)
        std::copy_n(sums.data() + static_cast<size_t>(a) * q, q, out.row(first + a));
}

template<typename Element>
__attribute__((target("avx2"))) void transposedTimesAvx2(int first, int last, int n,
                                                         const Element &A, const Table &R,
                                                         Table &out)
{
    transposedTimesBody(first, last, n, A, R, out);
}

template<typename Element>
void transposedTimes(int first, int last, int n, const Element &A, const Table &R, Table &out)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        transposedTimesAvx2(first, last, n, A, R, out);
    else
        transposedTimesBody(first, last, n, A, R, out);
}

// A c × c matrix whose rows the tasks fill through pointers taken before they start.
class SmallResult
{
public:
    SmallResult(int rows, int columns) : d_matrix(rows, QVector<double>(columns))
    {
        d_rows.reserve(rows);
        for (QVector<double> &row : d_matrix)
            d_rows.append(row.data());
    }
    double *row(int i) const { return d_rows.at(i); }
    Matrix take() { return std::move(d_matrix); }

private:
    Matrix d_matrix;
    QVector<double *> d_rows;
};

// The sixteen updates over flat temporaries, each in as few passes over the samples as its
// values allow: the element functions and the column sums run in the tasks that compute the
// rows of Y, the same row blocks as the library's column sums.
template<typename Ex>
void updateWith(const Ex &ex, int code, const Matrix &Zs, const Matrix &ZsT, Matrix &B, double mu,
                UpdateWorkspace &workspace)
{
    const int contrast = code / 10;
    const int form = code % 10;
    if (contrast < 1 || contrast > 4 || form > 3 || code < 10)
        return;
    const double a1 = 1.0;
    const double a2 = 1.0;
    const double n = Zs.isEmpty() ? 0.0 : static_cast<double>(Zs.at(0).size());
    const int samples = ZsT.size();
    const int c = B.size();
    const Identity id;
    const divideBySampleCountFunction divide { n };
    Table oldB(c, c); // B as it stood at the start of the update
    flatten(B, oldB);
    // Calls each(t) for the samples t of [first, last) once their rows of pre(Zsᵀ)·B stand in
    // out, a few at a time, so that the element functions find them in cache.
    const auto forProductRows = [&](int first, int last, Table &out, const auto &pre,
                                    const auto &each) {
        constexpr int Chunk = 64;
        for (int t0 = first; t0 < last; t0 += Chunk) {
            const int t1 = std::min(t0 + Chunk, last);
            productRows(ZsT, t0, t1, oldB, out, pre);
            for (int t = t0; t < t1; ++t)
                each(t);
        }
    };

    if ((form & 1) == 0) {
        // B := f(Zs·G, B) row by row, G being g(Zsᵀ·B) and s column sums over the samples.
        Table G(workspace.first, samples, c);
        QVector<double> s;
        switch (contrast) {
        case 1:
            ex.forBlocks(samples, [&](int first, int last) {
                forProductRows(first, last, G, id, [&](int t) {
                    double *g = G.row(t);
                    for (int j = 0; j < c; ++j)
                        g[j] = cubeFunction()(g[j]);
                });
            });
            break;
        case 2: {
            const hyperbolicTangentFunction h { a1, true };
            const tanhDerivativeFunction derivative;
            s = ex.columnSums(samples, c, [&](int first, int last, long double *partial) {
                forProductRows(first, last, G, scaleByA1Function { a1 }, [&](int t) {
                    double *g = G.row(t);
                    for (int j = 0; j < c; ++j) {
                        g[j] = h(g[j]);
                        partial[j] += derivative(g[j]);
                    }
                });
            });
            break;
        }
        case 3: {
            const gaussianFactorOfSquareFunction factor { a2 };
            const gaussianDerivativeFunction derivative { a2 };
            const squareFunction square;
            s = ex.columnSums(samples, c, [&](int first, int last, long double *partial) {
                forProductRows(first, last, G, id, [&](int t) {
                    double *g = G.row(t);
                    for (int j = 0; j < c; ++j) {
                        const double u2 = square(g[j]);
                        const double e = factor(u2);
                        partial[j] += derivative(u2, e);
                        g[j] = g[j] * e;
                    }
                });
            });
            break;
        }
        default:
            ex.forBlocks(samples, [&](int first, int last) {
                forProductRows(first, last, G, id, [&](int t) {
                    double *g = G.row(t);
                    for (int j = 0; j < c; ++j)
                        g[j] = squareFunction()(g[j]);
                });
            });
            break;
        }

        SmallResult result(c, c);
        Table T(c, c);
        std::vector<const double *> zsRows(static_cast<size_t>(c));
        for (int a = 0; a < c && a < Zs.size(); ++a)
            zsRows[static_cast<size_t>(a)] = Zs.at(a).constData();
        const auto zs = [&zsRows](int t, int a) { return zsRows[static_cast<size_t>(a)][t]; };
        ex.forBlocks(c, [&](int first, int last) {
            transposedTimes(first, last, samples, zs, G, T);
            for (int i = first; i < last; ++i) {
                const double *p = T.row(i);
                const double *b = oldB.row(i);
                double *out = result.row(i);
                for (int j = 0; j < c; ++j) {
                    switch (contrast) {
                    case 1: out[j] = powerThreeBasicUpdateFunction { n }(p[j], b[j]); break;
                    case 2:
                        out[j] = differenceFunction()(divide(p[j]),
                                                      secondTermFunction { n, a1 }(b[j], s.at(j)));
                        break;
                    case 3:
                        out[j] = differenceFunction()(
                                divide(p[j]), gaussianSecondTermFunction { n }(b[j], s.at(j)));
                        break;
                    default: out[j] = divide(p[j]); break;
                    }
                }
            }
        });
        B = result.take();
        return;
    }

    // Stabilised: B := B + ((mu·B)·(YᵀG − diag β))·diag d with Y = Zsᵀ·B. One pass computes Y,
    // G, β and s; β and s share one partial vector, β in its first c entries.
    Table Y(workspace.first, samples, c);
    Table G(workspace.second, samples, c);
    const QVector<double> sums =
            ex.columnSums(samples, 2 * c, [&](int first, int last, long double *partial) {
                long double *beta = partial;
                long double *s = partial + c;
                forProductRows(first, last, Y, id, [&](int t) {
                    const double *y = Y.row(t);
                    double *g = G.row(t);
                    switch (contrast) {
                    case 1:
                        for (int j = 0; j < c; ++j) {
                            g[j] = cubeFunction()(y[j]);
                            beta[j] += fourthPowerFunction()(y[j]);
                        }
                        break;
                    case 2: {
                        const hyperbolicTangentFunction h { a1 };
                        for (int j = 0; j < c; ++j) {
                            g[j] = h(y[j]);
                            beta[j] += y[j] * g[j];
                            s[j] += tanhDerivativeFunction()(g[j]);
                        }
                        break;
                    }
                    case 3: {
                        const gaussianFactorFunction factor { a2 };
                        const gaussianDerivativeOfValueFunction derivative { a2 };
                        for (int j = 0; j < c; ++j) {
                            const double e = factor(y[j]);
                            g[j] = y[j] * e;
                            beta[j] += y[j] * g[j];
                            s[j] += derivative(y[j], e);
                        }
                        break;
                    }
                    default:
                        for (int j = 0; j < c; ++j) {
                            g[j] = squareFunction()(y[j]);
                            beta[j] += y[j] * g[j];
                        }
                        break;
                    }
                });
            });
    QVector<double> d(c);
    for (int j = 0; j < c; ++j) {
        const double beta = sums.at(j);
        const double s = sums.at(c + j);
        switch (contrast) {
        case 1: d[j] = powerThreeDenominatorFunction { n }(beta); break;
        case 2: d[j] = 1.0 / (beta - s * a1); break;
        case 3: d[j] = 1.0 / (beta - s); break;
        default: d[j] = 1.0 / beta; break;
        }
    }

    // M = Yᵀ·G − diag β.
    Table M(c, c);
    const auto y = [&Y](int t, int a) { return Y.row(t)[a]; };
    ex.forBlocks(c, [&](int first, int last) {
        transposedTimes(first, last, samples, y, G, M);
        for (int j = first; j < last; ++j)
            M.row(j)[j] = differenceFunction()(M.row(j)[j], sums.at(j));
    });

    SmallResult result(c, c);
    ex.forBlocks(c, [&](int first, int last) {
        std::vector<double> u(static_cast<size_t>(c));
        for (int i = first; i < last; ++i) {
            rowTimes(oldB.row(i), c, M, u.data(), scaleByStepSizeFunction { mu }, id);
            const double *b = oldB.row(i);
            double *out = result.row(i);
            for (int j = 0; j < c; ++j)
                out[j] = sumFunction()(u[static_cast<size_t>(j)] * d.at(j), b[j]);
        }
    });
    B = result.take();
}

} // namespace

void update(Executor executor, int code, const Matrix &Zs, const Matrix &ZsT, Matrix &B, double mu,
            UpdateWorkspace &workspace)
{
    if (executor == Executor::pool)
        updateWith(PoolExecutor(), code, Zs, ZsT, B, mu, workspace);
    else
        updateWith(CallingThreadExecutor(), code, Zs, ZsT, B, mu, workspace);
}

void update(Executor executor, int code, const Matrix &Zs, const Matrix &ZsT, Matrix &B, double mu)
{
    UpdateWorkspace workspace;
    update(executor, code, Zs, ZsT, B, mu, workspace);
}

namespace {

bool isUpdateCode(int code)
{
    return code >= 10 && code / 10 <= 4 && code % 10 <= 3;
}

bool isFinite(const Matrix &M)
{
    for (const QVector<double> &row : M)
        for (const double x : row)
            if (!std::isfinite(x))
                return false;
    return true;
}

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

int decorrelate(Matrix &B)
{
    using namespace MatrixOperations;
    Matrix G = transpose(B);
    createSymmetricMatrix_inplace(G, VectorOperations::dotProduct);
    int info = 0;
    mPower_inplace(G, -0.5, &info);
    matrix1_x_matrix2_inplace(B, G);
    return info;
}

Estimation::Estimation(Context context) : d_context(std::move(context)) { }

void Estimation::startProgress(const QString &label)
{
    emit d_context.worker->startProgress(d_context.progressIndex, label, 0.0, 0.0);
}

void Estimation::stopProgress()
{
    emit d_context.worker->stopProgress(d_context.progressIndex);
}

void Estimation::log(LogListModel::Type type, const QString &text)
{
    emit d_context.worker->appendLogItem(type, text);
}

// Results built on an undefined decomposition would be exported as if valid: the estimation
// ends, and the caller ends the command instead of retrying.
bool Estimation::solverFailed(const char *solver, int info)
{
    if (info == 0)
        return false;
    log(LogListModel::Error,
        QString::fromLatin1(solver) + QStringLiteral(": Algorithm failed with INFO ")
                + QString::number(info));
    if (d_context.solverFailed)
        d_context.solverFailed->store(true);
    stopProgress();
    return true;
}

bool Estimation::run(const Matrix &Z, const Matrix &W, const Matrix &D, Matrix &A, Matrix &S,
                     int contrastCode, int maximumIterations, bool finetuneMode,
                     bool stabilizationMode, double mu0, const double &epsilon, double proportion)
{
    using namespace MatrixOperations;
    const ControlForm form = d_context.form;
    const Executor executor =
            form == ControlForm::pool ? Executor::pool : Executor::callingThread;
    const auto transposed = [executor](const Matrix &M) {
        return executor == Executor::pool ? transpose_multiThreaded(M) : transpose(M);
    };
    const int c = Z.size();
    const int m = Z.isEmpty() ? 0 : Z.at(0).size();
    const Preparation preparation = prepare(m, proportion, mu0, stabilizationMode, contrastCode);
    QList<int> &indexes = d_context.sampleIndexes;

    startProgress(QStringLiteral("Initializing"));
    Matrix B = d_context.sources.initialMatrix(c);
    int info = 0;
    orthogonalizeMatrix_inplace(B, &info);
    if (solverFailed("DGESDD", info))
        return false;
    stopProgress();
    const Matrix zero(c, QVector<double>(c, 0.0));
    Matrix previous = zero;
    Matrix previous2 = zero;
    QElapsedTimer clock;
    clock.start();
    if (maximumIterations <= 0) {
        S = matrix1_x_matrix2(transpose(B), W);
        return true;
    }

    StepState state;
    state.mu = mu0;
    state.activeCode = preparation.startCode;
    bool finetunePending = true;
    double minAbsCos = 0.0;
    Matrix ZT; // Zᵀ, made once when an all-sample code first needs it
    UpdateWorkspace workspace;
    for (int i = 0;; ++i) {
        QString label = QStringLiteral("Iteration ") + QString::number(i + 1);
        if (preparation.stabilization)
            label += QStringLiteral(" - mu: ") + number(state.mu);
        if (i > 0)
            label += QStringLiteral(" - convergence change: ") + number(1.0 - minAbsCos)
                    + QStringLiteral(" - average time per iteration: ")
                    + IndependentComponentAnalysisWorkerClass::secondsToTimeString(
                            static_cast<int>(clock.elapsed() / 1000 / i));
        startProgress(label);

        if (i == maximumIterations - 1) {
            log(LogListModel::Warning, QStringLiteral("no convergence reached"));
            A = matrix1_x_matrix2(D, B);
            S = matrix1_x_matrix2(transpose(B), W);
            stopProgress();
            return false;
        }

        // A B that already broke down numerically runs on to the limit; a solver failure on a
        // finite B ends the estimation.
        const bool finite = isFinite(B);
        info = decorrelate(B);
        if (finite && solverFailed("DSTEGR", info))
            return false;

        const Matrix BT = transpose(B);
        minAbsCos = MathDescriptives::minimumAbsoluteValueOnDiagonalOfSquareMatrix(
                matrix1_x_matrix2(BT, previous));
        const double minAbsCos2 = MathDescriptives::minimumAbsoluteValueOnDiagonalOfSquareMatrix(
                matrix1_x_matrix2(BT, previous2));

        double newMu = state.mu;
        if (converged(form, epsilon, minAbsCos)) {
            if (!(finetunePending && finetuneMode)) {
                log(LogListModel::Message,
                    QStringLiteral("convergence after ") + QString::number(i)
                            + QStringLiteral(" iterations"));
                A = matrix1_x_matrix2(D, B);
                stopProgress();
                S = matrix1_x_matrix2(BT, W);
                return true;
            }
            finetunePending = false;
            previous = zero;
            previous2 = zero;
            newMu = preparation.finetuneMu;
            state.activeCode = preparation.finetuneCode;
        } else {
            StepWarning warning = StepWarning::none;
            newMu = controlStepSize(form, state, i, maximumIterations, mu0, epsilon, minAbsCos2,
                                    d_context.searchTimeConstant, preparation.stabilization,
                                    &warning);
            if (warning == StepWarning::stroke)
                log(LogListModel::Warning,
                    QStringLiteral("stroke! Reducing step size by a factor of two"));
            else if (warning == StepWarning::takingLong)
                log(LogListModel::Warning,
                    QStringLiteral("convergence is taking to long, reducing step size by a "
                                   "factor of two"));
        }

        previous2 = previous;
        previous = B;

        const int code = state.activeCode;
        if (isUpdateCode(code) && code % 10 >= 2) {
            d_context.sources.subsetOrder(indexes);
            const Matrix Zs = subMatrixBasedOnColumnIndexes(Z, indexes.mid(0, preparation.subsetSize));
            update(executor, code, Zs, transposed(Zs), B, newMu, workspace);
        } else if (isUpdateCode(code)) {
            if (ZT.isEmpty() && c > 0)
                ZT = transposed(Z);
            update(executor, code, Z, ZT, B, newMu, workspace);
        }

        stopProgress();
        state.mu = newMu;
        if (d_context.stopRequested && d_context.stopRequested())
            return false;
    }
}

} // namespace FastICAEstimation
