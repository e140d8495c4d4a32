#ifndef GRAMEIGENPAIRS_H
#define GRAMEIGENPAIRS_H

#include <QVector>

// Eigenpairs of S = X·Xᵀ / divisor (X n × m) through the m × m Gram matrix of X's columns, for X
// with fewer columns than rows: O(n·m² + m³) in place of O(n³).
namespace MatrixOperations {

// G = Xᵀ·X / divisor, each sum as dotProduct's, divided in long double.
QVector<QVector<double>> gramMatrixOfColumns_multiThreaded(
    const QVector<QVector<double>> &X, double divisor);

// From G's eigenvectors V (m × k', columns largest first) and eigenvalues (k' of them): the n × k
// eigenvectors of S, E = X·V·Λ^(−½) / √divisor for the eigenvalues above m·ε·λ₁, completed by
// an orthonormal basis of the rest (Householder QR of those columns) up to k columns. Each
// column is turned so that its element of largest magnitude (the first of equal ones) is
// positive. eigenvalues is resized to k, with 0 past the k' that G has.
QVector<QVector<double>> eigenvectorsThroughGramMatrix(const QVector<QVector<double>> &X,
    double divisor, const QVector<QVector<double>> &V, QVector<double> &eigenvalues, int k);

} // namespace MatrixOperations

#endif // GRAMEIGENPAIRS_H
