/*
 * Computes table cells on request from shared rows or eigenvectors instead of storing whole
 * tables. In each source, value gives one cell, while values writes count cells of one row,
 * starting at column first, into a buffer the caller provides. The sources built on rows take raw
 * row pointers once, at construction, and read through them afterwards.
 */
#include "componentanalysistables.h"

#include "symmetricdotproducts.h"
#include "vectoroperations.h"

#include <cmath>
#include <vector>

namespace ComponentAnalysisTables {

AssociationCells::AssociationCells(const QVector<QVector<double>> &rows, long double divisor)
    : d_rows(rows)
    , d_divisor(divisor)
    , d_length(rows.isEmpty() ? 0 : rows.at(0).size())
{
    d_data.reserve(size_t(d_rows.size()));
    // qAsConst and constData avoid detaching the shared rows. The pointers stay valid because
    // d_rows keeps its reference even if the caller changes its own vectors.
    for (const QVector<double> &row : qAsConst(d_rows))
        d_data.push_back(row.constData());
}

int AssociationCells::rowCount() const
{
    return d_rows.size();
}

int AssociationCells::columnCount() const
{
    return d_rows.size();
}

double AssociationCells::value(int row, int column) const
{
    return static_cast<double>(
        VectorOperations::dotProduct(d_rows.at(row), d_rows.at(column)) / d_divisor);
}

void AssociationCells::values(int row, int first, int count, double *out) const
{
    if (d_length == 0) {
        TableCellSource::values(row, first, count, out);
        return;
    }
    std::vector<long double> sums(static_cast<size_t>(count));
    MatrixOperations::Detail::dotProductsWithRows(
        d_data[size_t(row)], d_data.data() + first, count, d_length, sums.data());
    // Divides in long double and rounds last, as value does, so no second rounding creeps in.
    for (int c = 0; c < count; ++c)
        out[c] = static_cast<double>(sums[size_t(c)] / d_divisor);
}

bool AssociationCells::boundedByFiniteDiagonal() const
{
    // A quarter of 2^1024, where doubles overflow, which leaves room for rounding. Diagonals 9 and
    // 4 bound their shared cell by 6. False only means that the rows must be read.
    const double bound = std::ldexp(1.0, 1022);
    for (int i = 0; i < d_rows.size(); ++i) {
        const double diagonal = value(i, i);
        if (!(std::isfinite(diagonal) && std::abs(diagonal) < bound))
            return false;
    }
    return true;
}

EigenvectorCells::EigenvectorCells(
    std::shared_ptr<const MatrixOperations::GramEigenvectors> vectors,
    const QVector<double> &scales)
    : d_vectors(std::move(vectors))
    , d_scales(scales)
{
}

int EigenvectorCells::rowCount() const
{
    return d_vectors->rowCount();
}

int EigenvectorCells::columnCount() const
{
    return d_vectors->columnCount();
}

double EigenvectorCells::value(int row, int column) const
{
    const double x = d_vectors->value(row, column);
    return d_scales.isEmpty() ? x : x * d_scales.at(column);
}

void EigenvectorCells::values(int row, int first, int count, double *out) const
{
    d_vectors->rows(row, row + 1, first, count, out);
    // Scales go by table column, not buffer position: with first = 3, out[0] takes d_scales[3].
    if (!d_scales.isEmpty())
        for (int c = 0; c < count; ++c)
            out[c] = out[c] * d_scales.at(first + c);
}

TransposedCells::TransposedCells(const QVector<QVector<double>> &rows)
    : d_rows(rows)
    , d_length(rows.isEmpty() ? 0 : rows.at(0).size())
{
    d_data.reserve(size_t(d_rows.size()));
    for (const QVector<double> &row : qAsConst(d_rows))
        d_data.push_back(row.constData());
}

int TransposedCells::rowCount() const
{
    // Three stored rows of five values show as 5 × 3; the first row's length stands for all.
    return d_length;
}

int TransposedCells::columnCount() const
{
    return d_rows.size();
}

double TransposedCells::value(int row, int column) const
{
    return d_data[size_t(column)][row];
}

void TransposedCells::values(int row, int first, int count, double *out) const
{
    for (int c = 0; c < count; ++c)
        out[c] = d_data[size_t(first + c)][row];
}

} // namespace ComponentAnalysisTables
