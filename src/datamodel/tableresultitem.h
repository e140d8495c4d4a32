#ifndef TABLERESULTITEM_H
#define TABLERESULTITEM_H

#include "baseresultitem.h"
#include "tablecells.h"

#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <mutex>

// A table of values with one label per column and per row. The cells are held in the form they
// come in (TableCells): rows of QVariant, a dense matrix of doubles, or doubles computed when read.
class TableResultItem : public BaseResultItem
{
    Q_OBJECT

public:
    using Storage = TableCells::Storage;

    TableResultItem(QObject *parent, const QString &name);
    // A large table's cells are freed in the pool, so that closing it does not hold the window.
    ~TableResultItem() override;

    // Rows of doubles, and rows of QVariant that all hold doubles, become a dense matrix of
    // doubles; other rows of QVariant are kept as they are.
    template<typename T>
    void setTableData(const QStringList &horizontalHeaderLabels,
                      const QStringList &verticalHeaderLabels,
                      const QVector<QVector<T>> &data);

    // The same for a matrix the caller gives up: each row is freed as its cells are copied, so
    // that a large table is not held twice.
    void setTableData(const QStringList &horizontalHeaderLabels,
        const QStringList &verticalHeaderLabels, QVector<QVector<double>> &&data);
    // Cells held or computed by a source: one row per vertical label, one column per horizontal
    // one.
    void setTableData(const QStringList &horizontalHeaderLabels,
        const QStringList &verticalHeaderLabels, std::shared_ptr<const TableCellSource> source);

    void appendHorizontalHeaderLabel(const QString &label);
    void appendHorizontalHeaderLabels(const QStringList &labels);
    void appendVerticalHeaderLabel(const QString &label);
    void appendVerticalHeaderLabels(const QStringList &labels);
    void appendRow(const QString &label, const QVector<QVariant> &row);
    void appendRow(const QVector<QVariant> &row);
    void appendColumn(const QString &label, const QVector<QVariant> &column);
    void appendColumn(const QVector<QVariant> &column);

    // The reading interface of every reader: one row per vertical label, one column per
    // horizontal label, and the cell as the table shows it (invalid where no cell is held).
    Storage storage() const;
    int rowCount() const;
    int columnCount() const;
    QVariant cell(int row, int column) const;
    // The cells as they are now; a copy, which later changes of the item leave alone.
    TableCells cells() const;

    // Every cell as rows of QVariant. A table held otherwise makes them at the first call and
    // keeps them: for small tables; readers of large ones use cell().
    const QVector<QVector<QVariant>> &data() const;

    // The cells that setTableData stores for a row of doubles.
    static QVector<QVariant> cellsOf(const QVector<double> &row);
    const QStringList &horizontalHeaderLabels() const;
    const QStringList &verticalHeaderLabels() const;

private:
    // Changes the cells as rows of QVariant: a table held otherwise becomes them first.
    template<typename Change> void changeRows(Change change);

    QStringList d_horizontalHeaderLabels;
    QStringList d_verticalHeaderLabels;
    TableCells d_cells;
    mutable std::mutex d_dataMutex;
    mutable std::shared_ptr<const QVector<QVector<QVariant>>> d_data;
};

template<>
void TableResultItem::setTableData<QVariant>(const QStringList &horizontalHeaderLabels,
                                             const QStringList &verticalHeaderLabels,
                                             const QVector<QVector<QVariant>> &data);
template<>
void TableResultItem::setTableData<double>(const QStringList &horizontalHeaderLabels,
                                           const QStringList &verticalHeaderLabels,
                                           const QVector<QVector<double>> &data);

#endif // TABLERESULTITEM_H
