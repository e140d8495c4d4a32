#include "tablecellsource.h"

#include <algorithm>

TableCellSource::~TableCellSource() = default;

void TableCellSource::values(int row, int first, int count, double *out) const
{
    for (int c = 0; c < count; ++c)
        out[c] = value(row, first + c);
}

bool TableCellSource::computed() const
{
    return true;
}

DenseTableCells::DenseTableCells(int rows, int columns)
    : d_rows(std::max(0, rows))
    , d_columns(std::max(0, columns))
    // Left unset: the maker writes every cell, on the pool, so that the pages are touched once.
    , d_values(new double[size_t(d_rows) * size_t(d_columns)])
{
}

DenseTableCells::~DenseTableCells() = default;

int DenseTableCells::rowCount() const
{
    return d_rows;
}

int DenseTableCells::columnCount() const
{
    return d_columns;
}

double DenseTableCells::value(int row, int column) const
{
    return d_values[size_t(row) * size_t(d_columns) + size_t(column)];
}

void DenseTableCells::values(int row, int first, int count, double *out) const
{
    const double *cells = this->row(row) + first;
    std::copy(cells, cells + count, out);
}

bool DenseTableCells::computed() const
{
    return false;
}

double *DenseTableCells::row(int row)
{
    return d_values.get() + size_t(row) * size_t(d_columns);
}

const double *DenseTableCells::row(int row) const
{
    return d_values.get() + size_t(row) * size_t(d_columns);
}
