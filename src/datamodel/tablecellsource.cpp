#include "tablecellsource.h"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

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

DenseTableCells::~DenseTableCells()
{
#if defined(__linux__)
    // Unmapping gigabytes in one call holds the process's memory map for a tenth of a second,
    // in which every other thread's allocation that needs the map waits. Pages given back a
    // stretch at a time hold it only shortly each; the unmapping then finds none left.
    const size_t bytes = size_t(d_rows) * size_t(d_columns) * sizeof(double);
    constexpr size_t stretch = size_t(32) << 20;
    if (bytes < 2 * stretch)
        return;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(d_values.get());
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t last = (start + bytes) / page * page;
    for (std::uintptr_t at = first; at < last; at += stretch)
        madvise(reinterpret_cast<void *>(at), std::min<size_t>(stretch, last - at), MADV_DONTNEED);
#endif
}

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
