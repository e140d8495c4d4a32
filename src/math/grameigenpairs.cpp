// Eigenpairs of S = X·Xᵀ / divisor through the Gram matrix of X's columns, for X with fewer
// columns (items) than rows (variables).

#include "grameigenpairs.h"

#include "lapack.h"
#include "matrixoperations.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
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

// Columns r .. k - 1 of the orthogonal Q of a Householder QR of the n × r matrix L (its columns
// orthonormal up to rounding): an orthonormal basis of part of the complement of L's span, as
// rows of n × (k - r). Q = I − Y·T·Yᵀ from the reflectors Y and LAPACK's triangular factor T.
Matrix orthonormalComplementColumns(const Matrix &L, int r, int k)
{
    const int n = L.size();
    Matrix tail(n, QVector<double>(k - r, 0.0));
    if (r == 0) {
        for (int j = 0; j < k; ++j)
            tail[j][j] = 1.0;
        return tail;
    }
    std::vector<double> a(size_t(n) * size_t(r));
    for (int v = 0; v < n; ++v)
        for (int c = 0; c < r; ++c)
            a[size_t(v) + size_t(c) * size_t(n)] = L.at(v).at(c);
    std::vector<double> tau(static_cast<size_t>(r));
    int info = 0;
    int lwork = -1;
    double query = 0.0;
    dgeqrf_(&n, &r, a.data(), &n, tau.data(), &query, &lwork, &info);
    lwork = std::max(1, int(query));
    std::vector<double> work(static_cast<size_t>(lwork));
    dgeqrf_(&n, &r, a.data(), &n, tau.data(), work.data(), &lwork, &info);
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

    // P = Y·T (n × r) and the rows r .. k - 1 of Y as the columns of Yt (r × (k - r)).
    Matrix T(r, QVector<double>(r, 0.0));
    for (int i = 0; i < r; ++i)
        for (int j = i; j < r; ++j)
            T[i][j] = t[size_t(i) + size_t(j) * size_t(r)];
    Matrix Y = columnMajorOrderArrayToMatrix(a.data(), n, r);
    a = std::vector<double>();
    const Matrix P = matrix1_x_matrix2_multiThreaded(Y, T);
    Matrix Yt(r, QVector<double>(k - r));
    for (int i = 0; i < r; ++i)
        for (int j = r; j < k; ++j)
            Yt[i][j - r] = Y.at(j).at(i);
    Y = Matrix();
    tail = matrix1_x_matrix2_multiThreaded(P, Yt);
    QVector<double> *rows = tail.data();
    Detail::parallelFor(n, [rows, r, k](int v) {
        double *row = rows[v].data();
        for (int j = 0; j < k - r; ++j)
            row[j] = -row[j];
        if (v >= r && v < k)
            row[v - r] += 1.0;
    });
    return tail;
}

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

Matrix eigenvectorsThroughGramMatrix(const Matrix &X, double divisor, const Matrix &V,
                                     QVector<double> &eigenvalues, int k)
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
    Matrix E = r ? matrix1_x_matrix2_multiThreaded(X, scaled) : Matrix(n);
    fixSignsOfColumns(E, 0, r);

    eigenvalues.resize(k);
    for (int c = found; c < k; ++c)
        eigenvalues[c] = 0.0;
    if (r == k)
        return E;

    Matrix tail = orthonormalComplementColumns(E, r, k);
    QVector<double> *rows = E.data();
    QVector<double> *tails = tail.data();
    Detail::parallelFor(n, [rows, tails, r, k](int v) {
        QVector<double> row(k);
        double *out = row.data();
        std::copy(rows[v].constData(), rows[v].constData() + r, out);
        std::copy(tails[v].constData(), tails[v].constData() + (k - r), out + r);
        rows[v] = row;
        tails[v] = QVector<double>();
    });
    fixSignsOfColumns(E, r, k);
    return E;
}

} // namespace MatrixOperations
