#ifndef TABLEVALUES_H
#define TABLEVALUES_H

// A result table's cells as doubles, read in the form the table holds them: a table of doubles
// a row at a time from its source, so that large computed tables are not turned into QVariants.

#include "tablecells.h"
#include "tablecellsource.h"
#include "tableresultitem.h"

#include <QVector>

inline QVector<QVector<double>> valuesOf(const TableResultItem *item)
{
    QVector<QVector<double>> rows;
    if (!item)
        return rows;
    const TableCells cells = item->cells();
    if (const TableCellSource *source = cells.doubles()) {
        rows.resize(source->rowCount());
        for (int r = 0; r < source->rowCount(); ++r) {
            rows[r].resize(source->columnCount());
            source->values(r, 0, source->columnCount(), rows[r].data());
        }
        return rows;
    }
    for (int r = 0; r < cells.rowCount(); ++r) {
        QVector<double> row(cells.columnCount(r));
        for (int c = 0; c < row.size(); ++c)
            row[c] = cells.cell(r, c).toDouble();
        rows.append(row);
    }
    return rows;
}

#endif // TABLEVALUES_H
