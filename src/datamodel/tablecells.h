#ifndef TABLECELLS_H
#define TABLECELLS_H

#include "tablecellsource.h"

#include <QVariant>
#include <QVector>

#include <memory>

// The cells of a table in the form they came in, behind one reading interface: rows of QVariant,
// or doubles, held as a dense matrix or computed when read from a compact source. Copies share
// the cells, which never change, so a copy taken in one thread may be read in another.
class TableCells
{
public:
    enum class Storage { Variants, Doubles, Computed };

    TableCells() = default;
    explicit TableCells(const QVector<QVector<QVariant>> &rows);
    explicit TableCells(std::shared_ptr<const TableCellSource> doubles);

    Storage storage() const;
    // Rows held, and the cells held in a row.
    int rowCount() const;
    int columnCount(int row) const;
    // The cell as the table shows it, a QVariant holding the double for a table of doubles;
    // invalid outside the cells held.
    QVariant cell(int row, int column) const;
    // The doubles of a table of doubles, null for rows of QVariant.
    const TableCellSource *doubles() const;
    const std::shared_ptr<const TableCellSource> &sharedDoubles() const;
    const QVector<QVector<QVariant>> &variantRows() const;
    // How many cells are held or computed.
    qint64 cellCount() const;

    // The form a table of QVariant is best held in: a dense matrix of doubles when every row
    // has the same length and every cell holds a double (the same QVariant comes back from it),
    // else the rows themselves.
    static TableCells of(const QVector<QVector<QVariant>> &rows);

private:
    QVector<QVector<QVariant>> d_rows;
    std::shared_ptr<const TableCellSource> d_doubles;
};

#endif // TABLECELLS_H
