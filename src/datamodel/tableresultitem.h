#ifndef TABLERESULTITEM_H
#define TABLERESULTITEM_H

#include "baseresultitem.h"

#include <QStringList>
#include <QVariant>
#include <QVector>

// A table of values with one label per column and per row.
class TableResultItem : public BaseResultItem
{
    Q_OBJECT

public:
    TableResultItem(QObject *parent, const QString &name);
    ~TableResultItem() override;

    template<typename T>
    void setTableData(const QStringList &horizontalHeaderLabels,
                      const QStringList &verticalHeaderLabels,
                      const QVector<QVector<T>> &data);

    // The same for a matrix the caller gives up: each row is freed as its cells are made, so that
    // a large table is not held twice.
    void setTableData(const QStringList &horizontalHeaderLabels,
        const QStringList &verticalHeaderLabels, QVector<QVector<double>> &&data);

    void appendHorizontalHeaderLabel(const QString &label);
    void appendHorizontalHeaderLabels(const QStringList &labels);
    void appendVerticalHeaderLabel(const QString &label);
    void appendVerticalHeaderLabels(const QStringList &labels);
    void appendRow(const QString &label, const QVector<QVariant> &row);
    void appendRow(const QVector<QVariant> &row);
    void appendColumn(const QString &label, const QVector<QVariant> &column);
    void appendColumn(const QVector<QVariant> &column);

    const QVector<QVector<QVariant>> &data() const;

    // The cells that setTableData stores for a row of doubles.
    static QVector<QVariant> cellsOf(const QVector<double> &row);
    const QStringList &horizontalHeaderLabels() const;
    const QStringList &verticalHeaderLabels() const;

private:
    QStringList d_horizontalHeaderLabels;
    QStringList d_verticalHeaderLabels;
    QVector<QVector<QVariant>> d_data;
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
