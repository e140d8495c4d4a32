/*
 * Answers every read from one of two stores: the shared source of doubles when that pointer is
 * set, otherwise the rows of QVariant. The factory at the end chooses the store by scanning the
 * rows in parallel, then copies them into a dense matrix if all qualify. No method changes the
 * cells once an object is built.
 */
#include "tablecells.h"

#include "matrixoperations.h"

#include <atomic>

TableCells::TableCells(const QVector<QVector<QVariant>> &rows)
    : d_rows(rows)
{
}

TableCells::TableCells(std::shared_ptr<const TableCellSource> doubles)
    : d_doubles(std::move(doubles))
{
}

TableCells::Storage TableCells::storage() const
{
    if (!d_doubles)
        return Storage::Variants;
    return d_doubles->computed() ? Storage::Computed : Storage::Doubles;
}

int TableCells::rowCount() const
{
    return d_doubles ? d_doubles->rowCount() : d_rows.size();
}

int TableCells::columnCount(int row) const
{
    if (row < 0 || row >= rowCount())
        return 0;
    return d_doubles ? d_doubles->columnCount() : d_rows.at(row).size();
}

QVariant TableCells::cell(int row, int column) const
{
    if (row < 0 || column < 0)
        return QVariant();
    if (d_doubles) {
        // Checked here because a dense source indexes its array without checking.
        if (row >= d_doubles->rowCount() || column >= d_doubles->columnCount())
            return QVariant();
        return QVariant(d_doubles->value(row, column));
    }
    // Rows may differ in length, so the column is held against its own row.
    if (row >= d_rows.size() || column >= d_rows.at(row).size())
        return QVariant();
    return d_rows.at(row).at(column);
}

const TableCellSource *TableCells::doubles() const
{
    return d_doubles.get();
}

const std::shared_ptr<const TableCellSource> &TableCells::sharedDoubles() const
{
    return d_doubles;
}

const QVector<QVector<QVariant>> &TableCells::variantRows() const
{
    return d_rows;
}

qint64 TableCells::cellCount() const
{
    if (d_doubles)
        return qint64(d_doubles->rowCount()) * d_doubles->columnCount();
    qint64 count = 0;
    for (const QVector<QVariant> &row : d_rows)
        count += row.size();
    return count;
}

TableCells TableCells::of(const QVector<QVector<QVariant>> &rows)
{
    const int rowCount = rows.size();
    if (rowCount == 0)
        return TableCells(rows);
    const int columns = rows.at(0).size();
    // Only ever goes from true to false, so rows may clear it in any order.
    std::atomic<bool> allDoubles { true };
    MatrixOperations::Detail::parallelFor(rowCount, [&](int r) {
        const QVector<QVariant> &row = rows.at(r);
        if (row.size() != columns) {
            allDoubles.store(false, std::memory_order_relaxed);
            return;
        }
        for (const QVariant &cell : row)
            if (cell.userType() != QMetaType::Double) {
                allDoubles.store(false, std::memory_order_relaxed);
                return;
            }
    });
    if (!allDoubles.load())
        return TableCells(rows);
    auto dense = std::make_shared<DenseTableCells>(rowCount, columns);
    DenseTableCells *cells = dense.get();
    // The matrix starts uninitialised; equal row lengths, checked above, mean each task fills
    // exactly its own row.
    MatrixOperations::Detail::parallelFor(rowCount, [cells, &rows](int r) {
        double *out = cells->row(r);
        for (const QVariant &cell : rows.at(r))
            *out++ = cell.toDouble();
    });
    return TableCells(std::shared_ptr<const TableCellSource>(std::move(dense)));
}
