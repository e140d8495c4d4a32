#ifndef COMPONENTANALYSISTABLES_H
#define COMPONENTANALYSISTABLES_H

#include "grameigenpairs.h"
#include "tablecellsource.h"

#include <QVector>

#include <memory>

// Tables of the component analyses whose cells are made when read, on the route through the
// items, where the n × n tables would not fit in memory for a genome-wide selection.
namespace ComponentAnalysisTables {

// The association matrix S = X·Xᵀ / divisor of the preprocessed rows X (n × m): cell (i, j) is
// dotProduct(X[i], X[j]) divided in long double and rounded to double, the bits the symmetric
// builder gives it (the product of two doubles does not depend on their order).
class AssociationCells : public TableCellSource
{
public:
    AssociationCells(const QVector<QVector<double>> &rows, long double divisor);

    int rowCount() const override;
    int columnCount() const override;
    double value(int row, int column) const override;
    void values(int row, int first, int count, double *out) const override;

    // Whether every cell is finite without reading them: a finite diagonal below 2^1022 bounds
    // every other cell (|S[i][j]| <= √(S[i][i]·S[j][j]) up to a few roundings).
    bool boundedByFiniteDiagonal() const;

private:
    QVector<QVector<double>> d_rows;
    std::vector<const double *> d_data;
    long double d_divisor;
    int d_length;
};

// Eigenvectors of the route through the items, the columns past the leading ones made when
// read; with scales, each column times its scale (the factor loadings, E[v][c]·√λc).
class EigenvectorCells : public TableCellSource
{
public:
    explicit EigenvectorCells(std::shared_ptr<const MatrixOperations::GramEigenvectors> vectors,
        const QVector<double> &scales = QVector<double>());

    int rowCount() const override;
    int columnCount() const override;
    double value(int row, int column) const override;
    void values(int row, int first, int count, double *out) const override;

private:
    std::shared_ptr<const MatrixOperations::GramEigenvectors> d_vectors;
    QVector<double> d_scales;
};

// A matrix held as rows, shown transposed: cell (r, c) is rows[c][r]. The rows are shared, not
// copied, so a table of a run's components costs nothing beside the components kept for the
// consensus.
class TransposedCells : public TableCellSource
{
public:
    explicit TransposedCells(const QVector<QVector<double>> &rows);

    int rowCount() const override;
    int columnCount() const override;
    double value(int row, int column) const override;
    void values(int row, int first, int count, double *out) const override;

private:
    QVector<QVector<double>> d_rows;
    std::vector<const double *> d_data;
    int d_length;
};

} // namespace ComponentAnalysisTables

#endif // COMPONENTANALYSISTABLES_H
