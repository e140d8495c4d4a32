#ifndef GRAMEIGENPAIRS_H
#define GRAMEIGENPAIRS_H

#include <QVector>

#include <functional>
#include <memory>

// Eigenpairs of S = X·Xᵀ / divisor (X n × m) through the m × m Gram matrix of X's columns, for X
// with fewer columns than rows: O(n·m² + m³) in place of O(n³).
namespace MatrixOperations {

// G = Xᵀ·X / divisor, each sum as dotProduct's, divided in long double.
QVector<QVector<double>> gramMatrixOfColumns_multiThreaded(
    const QVector<QVector<double>> &X, double divisor);

// The Householder QR of the n × r matrix L (LAPACK's dgeqrf and dlarft): its reflectors Y (n × r,
// unit lower trapezoidal) and the upper triangular T (r × r) of Q = I − Y·T·Yᵀ.
void householderReflectors(
    const QVector<QVector<double>> &L, QVector<QVector<double>> &Y, QVector<QVector<double>> &T);
// The same, asking stopRequested before each panel of the QR; false, with Y and T not made,
// once it answers true.
bool householderReflectors(const QVector<QVector<double>> &L, QVector<QVector<double>> &Y,
    QVector<QVector<double>> &T, const std::function<bool()> &stopRequested);

// Columns r .. k − 1 of the orthogonal factor Q = I − Y·T·Yᵀ of a Householder QR of n × r
// leading eigenvectors (their columns orthonormal up to rounding), each turned so that its
// element of largest magnitude (the first of equal ones) is positive: an orthonormal basis of
// part of their complement. Elements are made when read, from the reflectors Y and P = Y·T, as
// P's row times the column of Yᵀ (fused terms in index order, as the product kernels add them),
// so n·r doubles stand for n·(k − r). Read from any thread.
class OrthonormalCompletion
{
public:
    // stopRequested is asked between the steps and, from pool threads, between the blocks of the
    // pass that turns the columns; once it answers true the completion is left unfinished and
    // stopped() says so.
    OrthonormalCompletion(const QVector<QVector<double>> &leading, int k,
        const std::function<bool()> &stopRequested = {});

    // Whether a stop left the completion unfinished: its elements are then of no use.
    bool stopped() const;

    int rowCount() const;
    int columnCount() const;
    // Element (v, j): row v of completion column j, column r + j of Q.
    double value(int v, int j) const;
    // Rows [v0, v1) of columns [first, first + count) into out, row after row.
    void rows(int v0, int v1, int first, int count, double *out) const;

private:
    // The same without the turn, Q's own elements.
    void unturnedRows(int v0, int v1, int first, int count, double *out) const;

    int d_n;
    int d_r;
    int d_k;
    bool d_stopped = false;
    QVector<QVector<double>> d_P;
    // Yᵀ's columns r .. k − 1 in blocks of BlockColumns, each r rows.
    QVector<QVector<QVector<double>>> d_blocks;
    QVector<double> d_signs;
};

// The n × k eigenvectors of S from the Gram route: the leading columns, held, and when k passes
// them, the completion, made when read.
struct GramEigenvectors
{
    QVector<QVector<double>> leading;
    std::shared_ptr<const OrthonormalCompletion> completion;

    int rowCount() const;
    int columnCount() const;
    double value(int v, int c) const;
    // Rows [v0, v1) of columns [first, first + count) into out, row after row.
    void rows(int v0, int v1, int first, int count, double *out) const;
};

// As eigenvectorsThroughGramMatrix below, with the columns past the leading ones made when read.
// stopRequested goes to the completion, whose stopped() then tells a caller to drop the result.
GramEigenvectors gramEigenvectors(const QVector<QVector<double>> &X, double divisor,
    const QVector<QVector<double>> &V, QVector<double> &eigenvalues, int k,
    const std::function<bool()> &stopRequested = {});

// From G's eigenvectors V (m × k', columns largest first) and eigenvalues (k' of them): the n × k
// eigenvectors of S, E = X·V·Λ^(−½) / √divisor for the eigenvalues above m·ε·λ₁, completed by
// an orthonormal basis of the rest (Householder QR of those columns) up to k columns. Each
// column is turned so that its element of largest magnitude (the first of equal ones) is
// positive. eigenvalues is resized to k, with 0 past the k' that G has.
QVector<QVector<double>> eigenvectorsThroughGramMatrix(const QVector<QVector<double>> &X,
    double divisor, const QVector<QVector<double>> &V, QVector<double> &eigenvalues, int k);

} // namespace MatrixOperations

#endif // GRAMEIGENPAIRS_H
