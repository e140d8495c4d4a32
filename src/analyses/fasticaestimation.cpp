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
#include <type_traits>
#include <utility>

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

// Rows, element maps and column sums in the calling thread: sums in long double over the rows
// in order.
struct CallingThreadExecutor
{
    template<typename RowFunction>
    Matrix mapRows(int rows, const RowFunction &rowFunction) const
    {
        Matrix result(rows);
        for (int i = 0; i < rows; ++i)
            result[i] = rowFunction(i);
        return result;
    }

    template<typename RowBody>
    void forEachRow(int rows, const RowBody &body) const
    {
        for (int i = 0; i < rows; ++i)
            body(i);
    }

    template<typename BlockBody>
    void forBlocks(int rows, const BlockBody &body) const
    {
        if (rows > 0)
            body(0, rows);
    }

    template<typename F>
    QVector<double> columnSums(const Matrix &M1, const Matrix &M2, int columns, const F &f) const
    {
        QVector<long double> partial(columns, 0.0L);
        for (int i = 0; i < M1.size(); ++i) {
            const double *a = M1.at(i).constData();
            const double *b = M2.at(i).constData();
            for (int j = 0; j < columns; ++j)
                partial[j] += f(a[j], b[j]);
        }
        QVector<double> result(columns);
        for (int j = 0; j < columns; ++j)
            result[j] = static_cast<double>(partial.at(j));
        return result;
    }

    // Filled row by row into fresh rows: the library's in-place form detaches and regrows every
    // row of a tall matrix, which costs more than the update itself.
    Matrix transpose(const Matrix &M) const
    {
        const int n = M.size();
        const int p = n ? M.at(0).size() : 0;
        Matrix result(p);
        QVector<double *> rows(p);
        for (int j = 0; j < p; ++j) {
            result[j].resize(n);
            rows[j] = result[j].data();
        }
        for (int i = 0; i < n; ++i) {
            const double *source = M.at(i).constData();
            for (int j = 0; j < p; ++j)
                rows[j][i] = source[j];
        }
        return result;
    }
};

// The same stages on the global pool; the column sums add their block partials in the order the
// blocks finish.
struct PoolExecutor
{
    // Rows are grouped into one block per pool thread: a work item per row of a matrix of
    // samples costs more in hand-over than its row takes to compute.
    template<typename RowFunction>
    Matrix mapRows(int rows, const RowFunction &rowFunction) const
    {
        Matrix result(rows);
        QVector<double> *out = result.data();
        forBlocks(rows, [out, &rowFunction](int first, int last) {
            for (int i = first; i < last; ++i)
                out[i] = rowFunction(i);
        });
        return result;
    }

    template<typename RowBody>
    void forEachRow(int rows, const RowBody &body) const
    {
        forBlocks(rows, [&body](int first, int last) {
            for (int i = first; i < last; ++i)
                body(i);
        });
    }

    // Contiguous row ranges, one per pool thread.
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

    template<typename F>
    QVector<double> columnSums(const Matrix &M1, const Matrix &M2, int columns, const F &f) const
    {
        QVector<double> result =
                MathDescriptives::sum_vertical_applyFunctorElementWise_multiThreaded(M1, M2, f);
        if (result.isEmpty())
            result.fill(0.0, columns);
        return result;
    }

    Matrix transpose(const Matrix &M) const
    {
        return MatrixOperations::transpose_multiThreaded(M);
    }
};

template<typename F>
QVector<double> applied(const QVector<double> &row, const F &f)
{
    QVector<double> result(row.size());
    for (int j = 0; j < row.size(); ++j)
        result[j] = f(row.at(j));
    return result;
}

template<typename Ex>
class Update
{
public:
    Update(const Ex &ex, const Matrix &B) : d_ex(ex), d_B(B), d_c(B.size()) { }

    // post((pre(A)·R)) with the library's row kernel, a block of rows per call: its products
    // are bitwise those of one row at a time, without the per-call set-up for every row.
    template<typename Pre, typename Post>
    Matrix times(const Matrix &A, const Matrix &R, const Pre &pre, const Post &post) const
    {
        Matrix result(A.size());
        QVector<double> *out = result.data();
        d_ex.forBlocks(A.size(), [&](int first, int last) {
            if constexpr (std::is_same_v<Pre, Identity>) {
                MatrixOperations::rowsTimesMatrix(A.constData(), first, last, R, out);
            } else {
                Matrix scaled(last - first);
                for (int i = first; i < last; ++i)
                    scaled[i - first] = applied(A.at(i), pre);
                MatrixOperations::rowsTimesMatrix(scaled.constData(), 0, last - first, R,
                                                  out + first);
            }
            if constexpr (!std::is_same_v<Post, Identity>) {
                for (int i = first; i < last; ++i) {
                    double *data = out[i].data();
                    for (int j = 0; j < out[i].size(); ++j)
                        data[j] = post(data[j]);
                }
            }
        });
        return result;
    }

    template<typename F>
    Matrix map(const Matrix &M, const F &f) const
    {
        return d_ex.mapRows(M.size(), [&](int i) { return applied(M.at(i), f); });
    }

    template<typename F>
    Matrix map(const Matrix &M1, const Matrix &M2, const F &f) const
    {
        return d_ex.mapRows(M1.size(), [&](int i) {
            const QVector<double> &a = M1.at(i);
            const double *b = M2.at(i).constData();
            QVector<double> row(a.size());
            for (int j = 0; j < a.size(); ++j)
                row[j] = f(a.at(j), b[j]);
            return row;
        });
    }

    // f(M(i, j), v(j)): a column scaling without a diagonal matrix.
    template<typename F>
    Matrix horizontal(const Matrix &M, const QVector<double> &v, const F &f) const
    {
        return d_ex.mapRows(M.size(), [&](int i) {
            const QVector<double> &a = M.at(i);
            QVector<double> row(a.size());
            for (int j = 0; j < a.size(); ++j)
                row[j] = f(a.at(j), v.at(j));
            return row;
        });
    }

    template<typename F>
    QVector<double> columnSums(const Matrix &M, const F &f) const
    {
        return d_ex.columnSums(M, M, d_c, [&f](double a, double) { return f(a); });
    }

    template<typename F>
    QVector<double> columnSums(const Matrix &M1, const Matrix &M2, const F &f) const
    {
        return d_ex.columnSums(M1, M2, d_c, f);
    }

    // B + ((mu·B)·(YᵀG − diag β))·diag(d), written into B row by row.
    void addStabilisedIncrement(Matrix &B, const Matrix &Y, const Matrix &G,
                                const QVector<double> &beta, const QVector<double> &d,
                                const double &mu) const
    {
        Matrix M = times(d_ex.transpose(Y), G, Identity(), Identity());
        const differenceFunction difference;
        for (int j = 0; j < M.size() && j < beta.size(); ++j)
            M[j][j] = difference(M.at(j).at(j), beta.at(j));
        const Matrix P = horizontal(times(d_B, M, scaleByStepSizeFunction { mu }, Identity()), d,
                                    [](double a, double b) { return a * b; });
        FunctionsForMultiThreading::detachMatrix(B);
        QVector<double> *rows = B.data();
        const sumFunction sum;
        d_ex.forEachRow(B.size(), [rows, &P, &sum](int i) {
            double *data = rows[i].data();
            const double *p = P.at(i).constData();
            for (int j = 0; j < rows[i].size(); ++j)
                data[j] = sum(p[j], data[j]);
        });
    }

private:
    const Ex &d_ex;
    const Matrix d_B; // B as it stood at the start of the update
    const int d_c;
};

template<typename Ex>
void updateWith(const Ex &ex, int code, const Matrix &Zs, const Matrix &ZsT, Matrix &B, double mu)
{
    const int contrast = code / 10;
    const int form = code % 10;
    if (contrast < 1 || contrast > 4 || form > 3 || code < 10)
        return;
    const double a1 = 1.0;
    const double a2 = 1.0;
    const double n = Zs.isEmpty() ? 0.0 : static_cast<double>(Zs.at(0).size());
    const Identity id;
    const divideBySampleCountFunction divide { n };
    const Update<Ex> u(ex, B);

    if ((form & 1) == 0) {
        switch (contrast) {
        case 1: {
            const Matrix G = u.times(ZsT, B, id, cubeFunction());
            const Matrix T = u.times(Zs, G, id, id);
            B = u.map(T, B, powerThreeBasicUpdateFunction { n });
            break;
        }
        case 2: {
            const Matrix G = u.times(ZsT, B, scaleByA1Function { a1 },
                                     hyperbolicTangentFunction { a1, true });
            const Matrix T = u.times(Zs, G, id, divide);
            const QVector<double> s = u.columnSums(G, tanhDerivativeFunction());
            const Matrix K = u.horizontal(B, s, secondTermFunction { n, a1 });
            B = u.map(T, K, differenceFunction());
            break;
        }
        case 3: {
            const Matrix U = u.times(ZsT, B, id, id);
            const Matrix U2 = u.map(U, squareFunction());
            const Matrix E = u.map(U2, gaussianFactorOfSquareFunction { a2 });
            const Matrix F = u.map(U2, E, gaussianDerivativeFunction { a2 });
            const Matrix G = u.map(U, E, [](double a, double b) { return a * b; });
            const Matrix T = u.times(Zs, G, id, divide);
            const QVector<double> s = u.columnSums(F, id);
            const Matrix K = u.horizontal(B, s, gaussianSecondTermFunction { n });
            B = u.map(T, K, differenceFunction());
            break;
        }
        default: {
            const Matrix G = u.times(ZsT, B, id, squareFunction());
            B = u.times(Zs, G, id, divide);
            break;
        }
        }
        return;
    }

    const auto product = [](double a, double b) { return a * b; };
    const Matrix Y = u.times(ZsT, B, id, id);
    Matrix G;
    QVector<double> beta;
    QVector<double> d;
    switch (contrast) {
    case 1: {
        G = u.map(Y, cubeFunction());
        beta = u.columnSums(Y, fourthPowerFunction());
        d = applied(beta, powerThreeDenominatorFunction { n });
        break;
    }
    case 2: {
        G = u.map(Y, hyperbolicTangentFunction { a1 });
        beta = u.columnSums(Y, G, product);
        const QVector<double> s = u.columnSums(G, tanhDerivativeFunction());
        d.resize(beta.size());
        for (int j = 0; j < beta.size(); ++j)
            d[j] = 1.0 / (beta.at(j) - s.at(j) * a1);
        break;
    }
    case 3: {
        const Matrix E = u.map(Y, gaussianFactorFunction { a2 });
        G = u.map(Y, E, product);
        beta = u.columnSums(Y, G, product);
        const QVector<double> s = u.columnSums(Y, E, gaussianDerivativeOfValueFunction { a2 });
        d.resize(beta.size());
        for (int j = 0; j < beta.size(); ++j)
            d[j] = 1.0 / (beta.at(j) - s.at(j));
        break;
    }
    default: {
        G = u.map(Y, squareFunction());
        beta = u.columnSums(Y, G, product);
        d.resize(beta.size());
        for (int j = 0; j < beta.size(); ++j)
            d[j] = 1.0 / beta.at(j);
        break;
    }
    }
    u.addStabilisedIncrement(B, Y, G, beta, d, mu);
}

} // namespace

void update(Executor executor, int code, const Matrix &Zs, const Matrix &ZsT, Matrix &B, double mu)
{
    if (executor == Executor::pool)
        updateWith(PoolExecutor(), code, Zs, ZsT, B, mu);
    else
        updateWith(CallingThreadExecutor(), code, Zs, ZsT, B, mu);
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
            update(executor, code, Zs, transposed(Zs), B, newMu);
        } else if (isUpdateCode(code)) {
            if (ZT.isEmpty() && c > 0)
                ZT = transposed(Z);
            update(executor, code, Z, ZT, B, newMu);
        }

        stopProgress();
        state.mu = newMu;
        if (d_context.stopRequested && d_context.stopRequested())
            return false;
    }
}

} // namespace FastICAEstimation
