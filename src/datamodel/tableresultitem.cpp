#include "tableresultitem.h"

#include "matrixoperations.h"

TableResultItem::TableResultItem(QObject *parent, const QString &name)
    : BaseResultItem(parent, name)
{
    setType(0);
}

TableResultItem::~TableResultItem() = default;

template<>
void TableResultItem::setTableData<QVariant>(const QStringList &horizontalHeaderLabels,
                                             const QStringList &verticalHeaderLabels,
                                             const QVector<QVector<QVariant>> &data)
{
    d_horizontalHeaderLabels = horizontalHeaderLabels;
    d_verticalHeaderLabels = verticalHeaderLabels;
    d_data = data;
}

template<>
void TableResultItem::setTableData<double>(const QStringList &horizontalHeaderLabels,
                                           const QStringList &verticalHeaderLabels,
                                           const QVector<QVector<double>> &data)
{
    d_horizontalHeaderLabels = horizontalHeaderLabels;
    d_verticalHeaderLabels = verticalHeaderLabels;
    // Rows are converted over the pool: a large table done in series here is the part of a
    // parallel command that does not scale.
    d_data = QVector<QVector<QVariant>>(data.size());
    QVector<QVariant> *rows = d_data.data();
    MatrixOperations::Detail::parallelFor(data.size(),
                                          [rows, &data](int r) { rows[r] = cellsOf(data.at(r)); });
}

void TableResultItem::setTableData(const QStringList &horizontalHeaderLabels,
    const QStringList &verticalHeaderLabels, QVector<QVector<double>> &&data)
{
    d_horizontalHeaderLabels = horizontalHeaderLabels;
    d_verticalHeaderLabels = verticalHeaderLabels;
    QVector<QVector<double>> taken = std::move(data);
    d_data = QVector<QVector<QVariant>>(taken.size());
    QVector<QVariant> *rows = d_data.data();
    QVector<double> *source = taken.data();
    MatrixOperations::Detail::parallelFor(taken.size(), [rows, source](int r) {
        rows[r] = cellsOf(source[r]);
        source[r] = QVector<double>();
    });
}

QVector<QVariant> TableResultItem::cellsOf(const QVector<double> &row)
{
    // Built in place: default cells overwritten one by one would write every cell twice.
    QVector<QVariant> cells;
    cells.reserve(row.size());
    for (const double value : row)
        cells.append(QVariant(value));
    return cells;
}

void TableResultItem::appendHorizontalHeaderLabel(const QString &label)
{
    d_horizontalHeaderLabels.append(label);
}

void TableResultItem::appendHorizontalHeaderLabels(const QStringList &labels)
{
    d_horizontalHeaderLabels.append(labels);
}

void TableResultItem::appendVerticalHeaderLabel(const QString &label)
{
    d_verticalHeaderLabels.append(label);
}

void TableResultItem::appendVerticalHeaderLabels(const QStringList &labels)
{
    d_verticalHeaderLabels.append(labels);
}

void TableResultItem::appendRow(const QString &label, const QVector<QVariant> &row)
{
    d_verticalHeaderLabels.append(label);
    d_data.append(row);
}

void TableResultItem::appendRow(const QVector<QVariant> &row)
{
    appendRow(QString(), row);
}

void TableResultItem::appendColumn(const QString &label, const QVector<QVariant> &column)
{
    d_horizontalHeaderLabels.append(label);
    // A short column pads with invalid values rather than reading past its end.
    for (int r = 0; r < d_data.size(); ++r)
        d_data[r].append(r < column.size() ? column.at(r) : QVariant());
}

void TableResultItem::appendColumn(const QVector<QVariant> &column)
{
    appendColumn(QString(), column);
}

const QVector<QVector<QVariant>> &TableResultItem::data() const
{
    return d_data;
}

const QStringList &TableResultItem::horizontalHeaderLabels() const
{
    return d_horizontalHeaderLabels;
}

const QStringList &TableResultItem::verticalHeaderLabels() const
{
    return d_verticalHeaderLabels;
}
