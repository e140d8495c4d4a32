// Eigenpairs of S = X·Xᵀ / divisor through the Gram matrix of X's columns, for X with fewer
// columns (items) than rows (variables).

#include "grameigenpairs.h"

#include "blasthreads.h"
#include "lapack.h"
#include "matrixoperations.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <mutex>
#include <vector>

namespace MatrixOperations {

namespace {

// Columns [first, last) turned so that each one's element of largest magnitude (the first of
// equal ones) is positive: the new route's eigenvectors then have one sign whatever the solver
// returned. Blocks of rows find their candidates, merged in row order, then rows are turned.
void fixSignsOfColumns(Matrix &E, int first, int last)
{
    const int n = E.size();
    const int width = last - first;
    if (n == 0 || width <= 0)
        return;
    const int blockRows = 256;
    const int blocks = (n + blockRows - 1) / blockRows;
    std::vector<double> largest(size_t(blocks) * size_t(width), -1.0);
    std::vector<char> negative(size_t(blocks) * size_t(width), 0);
    QVector<double> *rows = E.data();
    Detail::parallelFor(blocks, [&, rows](int b) {
        double *big = largest.data() + size_t(b) * size_t(width);
        char *neg = negative.data() + size_t(b) * size_t(width);
        for (int v = b * blockRows; v < std::min(n, (b + 1) * blockRows); ++v) {
            const double *row = rows[v].constData() + first;
            for (int c = 0; c < width; ++c)
                if (std::abs(row[c]) > big[c]) {
                    big[c] = std::abs(row[c]);
                    neg[c] = row[c] < 0.0;
                }
        }
    });
    std::vector<double> sign(size_t(width), 1.0);
    bool anyNegative = false;
    for (int c = 0; c < width; ++c) {
        double big = -1.0;
        for (int b = 0; b < blocks; ++b)
            if (largest[size_t(b) * size_t(width) + size_t(c)] > big) {
                big = largest[size_t(b) * size_t(width) + size_t(c)];
                sign[size_t(c)] = negative[size_t(b) * size_t(width) + size_t(c)] ? -1.0 : 1.0;
            }
        anyNegative = anyNegative || sign[size_t(c)] < 0.0;
    }
    if (!anyNegative)
        return;
    Detail::parallelFor(n, [&sign, rows, first, width](int v) {
        double *row = rows[v].data() + first;
        for (int c = 0; c < width; ++c)
            row[c] *= sign[size_t(c)];
    });
}

// Completion columns a block of Yᵀ holds: its r rows stay in cache while a stretch of rows
// passes over them.
constexpr int BlockColumns = 512;
// Rows a task of the turning pass takes.
constexpr int StretchRows = 64;

} // namespace

Matrix gramMatrixOfColumns_multiThreaded(const Matrix &X, double divisor)
{
    Matrix G = transpose_multiThreaded(X);
    const int m = G.size();
    // Columns of no elements: every sum is that of nothing.
    if (!Detail::symmetricDotProductsDividedBy(G, divisor, true, nullptr))
        G = Matrix(m, QVector<double>(m, 0.0));
    return G;
}

namespace {

// dgeqrf of the n × r column-major a, taken step by step as dgeqrf takes it (the same calls in
// the same order, so the same bits), with a look at Stop before each panel; false when stopped.
bool panelledQR(int n, int r, double *a, double *tau, const std::function<bool()> &stopRequested)
{
    const int k = std::min(n, r);
    if (k == 0)
        return true;
    const int blockSize = 1;
    const int crossover = 3;
    const int unused = -1;
    const int nb = ilaenv_(&blockSize, "DGEQRF", " ", &n, &r, &unused, &unused, 6, 1);
    const int nx = nb > 1 && nb < k
        ? std::max(0, ilaenv_(&crossover, "DGEQRF", " ", &n, &r, &unused, &unused, 6, 1))
        : 0;
    // A work of r · nb, as the workspace query asks: nb is never cut down.
    const int ldwork = r;
    std::vector<double> work(size_t(r) * size_t(std::max(1, nb)));
    int info = 0;
    int i = 0;
    if (nb >= 2 && nb < k && nx < k) {
        for (; i < k - nx; i += nb) {
            if (stopRequested && stopRequested())
                return false;
            const int ib = std::min(k - i, nb);
            const int rows = n - i;
            double *panel = a + size_t(i) + size_t(i) * size_t(n);
            dgeqr2_(&rows, &ib, panel, &n, tau + i, work.data(), &info);
            if (i + ib < r) {
                dlarft_("F", "C", &rows, &ib, panel, &n, tau + i, work.data(), &ldwork, 1, 1);
                const int columns = r - i - ib;
                dlarfb_("L", "T", "F", "C", &rows, &columns, &ib, panel, &n, work.data(), &ldwork,
                    panel + size_t(ib) * size_t(n), &n, work.data() + ib, &ldwork, 1, 1, 1, 1);
            }
        }
    }
    if (stopRequested && stopRequested())
        return false;
    if (i < k) {
        const int rows = n - i;
        const int columns = r - i;
        dgeqr2_(&rows, &columns, a + size_t(i) + size_t(i) * size_t(n), &n, tau + i, work.data(),
            &info);
    }
    return true;
}

} // namespace

void householderReflectors(const Matrix &L, Matrix &Y, Matrix &T)
{
    householderReflectors(L, Y, T, {});
}

bool householderReflectors(
    const Matrix &L, Matrix &Y, Matrix &T, const std::function<bool()> &stopRequested)
{
    const int n = L.size();
    const int r = n ? L.at(0).size() : 0;
    std::vector<double> a(size_t(n) * size_t(r));
    for (int v = 0; v < n; ++v)
        for (int c = 0; c < r; ++c)
            a[size_t(v) + size_t(c) * size_t(n)] = L.at(v).at(c);
    std::vector<double> tau(static_cast<size_t>(r));
    const BlasThreads::Caller caller;
    if (!panelledQR(n, r, a.data(), tau.data(), stopRequested))
        return false;
    // Y: unit lower trapezoidal, written out so that nothing depends on what LAPACK leaves above
    // the diagonal.
    for (int c = 0; c < r; ++c) {
        for (int v = 0; v < c; ++v)
            a[size_t(v) + size_t(c) * size_t(n)] = 0.0;
        a[size_t(c) + size_t(c) * size_t(n)] = 1.0;
    }
    std::vector<double> t(size_t(r) * size_t(r), 0.0);
    const char direct = 'F';
    const char storev = 'C';
    dlarft_(&direct, &storev, &n, &r, a.data(), &n, tau.data(), t.data(), &r, 1, 1);
    T = Matrix(r, QVector<double>(r, 0.0));
    for (int i = 0; i < r; ++i)
        for (int j = i; j < r; ++j)
            T[i][j] = t[size_t(i) + size_t(j) * size_t(r)];
    Y = columnMajorOrderArrayToMatrix(a.data(), n, r);
    return true;
}

OrthonormalCompletion::OrthonormalCompletion(
    const Matrix &L, int k, const std::function<bool()> &stopRequested)
    : d_n(L.size())
    , d_r(L.isEmpty() ? 0 : L.at(0).size())
    , d_k(k)
{
    const int n = d_n;
    const int r = d_r;
    d_signs = QVector<double>(std::max(0, k - r), 1.0);
    if (r == 0 || k <= r)
        return;
    // Once one look finds Stop, the other tasks skip their work without asking again: the looks
    // are taken one at a time, so none asks while another's yes is on its way.
    std::atomic<bool> stopSeen { false };
    std::mutex lookMutex;
    const auto stopNow = [&stopRequested, &stopSeen, &lookMutex] {
        if (stopSeen.load(std::memory_order_acquire))
            return true;
        if (!stopRequested)
            return false;
        const std::lock_guard<std::mutex> locker(lookMutex);
        if (stopSeen.load(std::memory_order_relaxed))
            return true;
        if (!stopRequested())
            return false;
        stopSeen.store(true, std::memory_order_release);
        return true;
    };
    const auto stopHere = [this, &stopNow] {
        if (!stopNow())
            return false;
        d_stopped = true;
        d_P = Matrix();
        d_blocks.clear();
        return true;
    };
    if (stopHere())
        return;
    Matrix Y;
    Matrix T;
    // The QR too looks between its panels: with many leading vectors it is long. A QR left
    // unfinished has seen Stop, which stopHere then finds.
    householderReflectors(L, Y, T, stopNow);
    if (stopHere())
        return;
    d_P = matrix1_x_matrix2_multiThreaded(Y, T);
    if (stopHere())
        return;
    for (int first = r; first < k; first += BlockColumns) {
        const int count = std::min(BlockColumns, k - first);
        Matrix block(r, QVector<double>(count));
        for (int i = 0; i < r; ++i)
            for (int j = 0; j < count; ++j)
                block[i][j] = Y.at(first + j).at(i);
        d_blocks.append(block);
    }
    Y = Matrix();

    // The turn of each column from its element of largest magnitude: one pass over every
    // element, stretches of rows on the pool, merged in row order so that the first of equal
    // ones counts.
    const int columns = k - r;
    const int stretches = (n + StretchRows - 1) / StretchRows;
    std::vector<double> largest(size_t(stretches) * size_t(columns), -1.0);
    std::vector<char> negative(size_t(stretches) * size_t(columns), 0);
    Detail::parallelFor(stretches, [&](int s) {
        const int v0 = s * StretchRows;
        const int v1 = std::min(n, v0 + StretchRows);
        double *big = largest.data() + size_t(s) * size_t(columns);
        char *neg = negative.data() + size_t(s) * size_t(columns);
        std::vector<double> part(size_t(v1 - v0) * size_t(BlockColumns));
        for (int first = 0; first < columns; first += BlockColumns) {
            if (stopNow())
                return;
            const int count = std::min(BlockColumns, columns - first);
            unturnedRows(v0, v1, first, count, part.data());
            for (int v = v0; v < v1; ++v) {
                const double *row = part.data() + size_t(v - v0) * size_t(count);
                for (int c = 0; c < count; ++c)
                    if (std::abs(row[c]) > big[first + c]) {
                        big[first + c] = std::abs(row[c]);
                        neg[first + c] = row[c] < 0.0;
                    }
            }
        }
    });
    if (stopHere())
        return;
    for (int c = 0; c < columns; ++c) {
        double big = -1.0;
        for (int s = 0; s < stretches; ++s)
            if (largest[size_t(s) * size_t(columns) + size_t(c)] > big) {
                big = largest[size_t(s) * size_t(columns) + size_t(c)];
                d_signs[c] = negative[size_t(s) * size_t(columns) + size_t(c)] ? -1.0 : 1.0;
            }
    }
}

bool OrthonormalCompletion::stopped() const
{
    return d_stopped;
}

int OrthonormalCompletion::rowCount() const
{
    return d_n;
}

int OrthonormalCompletion::columnCount() const
{
    return std::max(0, d_k - d_r);
}

double OrthonormalCompletion::value(int v, int j) const
{
    double x = 0.0;
    if (d_r == 0) {
        x = v == j ? 1.0 : 0.0;
    } else {
        const int b = j / BlockColumns;
        const int c = j % BlockColumns;
        const Matrix &Yt = d_blocks.at(b);
        const double *p = d_P.at(v).constData();
        // P's row times Yᵀ's column, the terms fused in index order from +0.0, as the product
        // kernels add them; then I − that.
        double sum = 0.0;
        for (int i = 0; i < d_r; ++i)
            sum = std::fma(Yt.at(i).at(c), p[i], sum);
        x = -sum;
        if (v == d_r + j)
            x += 1.0;
    }
    return d_signs.at(j) < 0.0 ? -x : x;
}

void OrthonormalCompletion::unturnedRows(int v0, int v1, int first, int count, double *out) const
{
    const int rows = v1 - v0;
    if (d_r == 0) {
        for (int v = v0; v < v1; ++v)
            for (int j = 0; j < count; ++j)
                out[size_t(v - v0) * size_t(count) + size_t(j)] = v == first + j ? 1.0 : 0.0;
        return;
    }
    QVector<QVector<double>> products(rows);
    for (int b = first / BlockColumns; b * BlockColumns < first + count; ++b) {
        const int blockFirst = b * BlockColumns;
        const Matrix &Yt = d_blocks.at(b);
        rowsTimesMatrix(d_P.constData() + v0, 0, rows, Yt, products.data());
        const int from = std::max(first, blockFirst);
        const int to = std::min(first + count, blockFirst + int(Yt.at(0).size()));
        for (int v = v0; v < v1; ++v) {
            const double *row = products.at(v - v0).constData();
            double *target = out + size_t(v - v0) * size_t(count);
            for (int j = from; j < to; ++j) {
                double x = -row[j - blockFirst];
                if (v == d_r + j)
                    x += 1.0;
                target[j - first] = x;
            }
        }
    }
}

void OrthonormalCompletion::rows(int v0, int v1, int first, int count, double *out) const
{
    unturnedRows(v0, v1, first, count, out);
    for (int v = v0; v < v1; ++v) {
        double *row = out + size_t(v - v0) * size_t(count);
        for (int j = 0; j < count; ++j)
            if (d_signs.at(first + j) < 0.0)
                row[j] = -row[j];
    }
}

int GramEigenvectors::rowCount() const
{
    return leading.size();
}

int GramEigenvectors::columnCount() const
{
    const int held = leading.isEmpty() ? 0 : leading.at(0).size();
    return held + (completion ? completion->columnCount() : 0);
}

double GramEigenvectors::value(int v, int c) const
{
    const int held = leading.at(v).size();
    return c < held ? leading.at(v).at(c) : completion->value(v, c - held);
}

void GramEigenvectors::rows(int v0, int v1, int first, int count, double *out) const
{
    const int held = leading.isEmpty() ? 0 : leading.at(0).size();
    const int heldEnd = std::min(first + count, held);
    for (int v = v0; v < v1; ++v)
        for (int c = first; c < heldEnd; ++c)
            out[size_t(v - v0) * size_t(count) + size_t(c - first)] = leading.at(v).at(c);
    if (first + count <= held)
        return;
    const int from = std::max(first, held);
    const int width = first + count - from;
    if (width == count) {
        completion->rows(v0, v1, from - held, width, out);
        return;
    }
    std::vector<double> part(size_t(v1 - v0) * size_t(width));
    completion->rows(v0, v1, from - held, width, part.data());
    for (int v = v0; v < v1; ++v)
        std::copy(part.data() + size_t(v - v0) * size_t(width),
            part.data() + size_t(v - v0 + 1) * size_t(width),
            out + size_t(v - v0) * size_t(count) + size_t(from - first));
}

GramEigenvectors gramEigenvectors(const Matrix &X, double divisor, const Matrix &V,
    QVector<double> &eigenvalues, int k, const std::function<bool()> &stopRequested)
{
    const int n = X.size();
    const int m = n ? X.at(0).size() : 0;
    const int found = std::min(int(eigenvalues.size()), k);
    // Eigenvalues at the rounding level of the largest have no direction of their own: their
    // mapped vectors would be noise, so they join the completion.
    const double largest = found ? eigenvalues.at(0) : 0.0;
    const double floor = largest * double(std::max(m, 1)) * 2.220446049250313e-16;
    int r = 0;
    while (r < found && eigenvalues.at(r) > floor && eigenvalues.at(r) > 0.0)
        ++r;

    // E = X·V'·with V'[a][c] = V[a][c] / √(λc · divisor), so that ‖E[:, c]‖ = 1.
    Matrix scaled(m, QVector<double>(r));
    for (int a = 0; a < m; ++a)
        for (int c = 0; c < r; ++c)
            scaled[a][c] = V.at(a).at(c) / std::sqrt(eigenvalues.at(c) * divisor);
    GramEigenvectors E;
    E.leading = r ? matrix1_x_matrix2_multiThreaded(X, scaled) : Matrix(n);
    fixSignsOfColumns(E.leading, 0, r);

    eigenvalues.resize(k);
    for (int c = found; c < k; ++c)
        eigenvalues[c] = 0.0;
    if (r < k)
        E.completion = std::make_shared<const OrthonormalCompletion>(E.leading, k, stopRequested);
    return E;
}

Matrix eigenvectorsThroughGramMatrix(const Matrix &X, double divisor, const Matrix &V,
                                     QVector<double> &eigenvalues, int k)
{
    const GramEigenvectors E = gramEigenvectors(X, divisor, V, eigenvalues, k);
    if (!E.completion)
        return E.leading;
    const int n = E.rowCount();
    Matrix full(n);
    QVector<double> *rows = full.data();
    const int stretches = (n + StretchRows - 1) / StretchRows;
    Detail::parallelFor(stretches, [rows, &E, n, k](int s) {
        const int v0 = s * StretchRows;
        const int v1 = std::min(n, v0 + StretchRows);
        std::vector<double> part(size_t(v1 - v0) * size_t(k));
        E.rows(v0, v1, 0, k, part.data());
        for (int v = v0; v < v1; ++v)
            rows[v] = QVector<double>(part.data() + size_t(v - v0) * size_t(k),
                part.data() + size_t(v - v0 + 1) * size_t(k));
    });
    return full;
}

} // namespace MatrixOperations
