#include "tableresultitem.h"

#include "matrixoperations.h"

#include "memoryrelease.h"

#include <atomic>
#include <memory>
#include <system_error>
#include <thread>

namespace {

// Below this many cells a table frees in no time where it is.
constexpr qint64 releasedAsideFrom = qint64(1) << 16;

QVector<QVector<QVariant>> variantRowsOf(const TableCells &cells)
{
    if (cells.storage() == TableCells::Storage::Variants)
        return cells.variantRows();
    const TableCellSource *source = cells.doubles();
    QVector<QVector<QVariant>> rows(source->rowCount());
    QVector<QVariant> *out = rows.data();
    const int columns = source->columnCount();
    MatrixOperations::Detail::parallelFor(rows.size(), [out, source, columns](int r) {
        QVector<double> values(columns);
        source->values(r, 0, columns, values.data());
        out[r] = TableResultItem::cellsOf(values);
    });
    return rows;
}

} // namespace

TableResultItem::TableResultItem(QObject *parent, const QString &name)
    : BaseResultItem(parent, name)
{
    setType(0);
}

TableResultItem::~TableResultItem()
{
    if (d_cells.cellCount() < releasedAsideFrom)
        return;
    // Freeing half a billion cells takes the thread a second; a thread of its own does it
    // instead. Not a pool task: the pool loses a task whose thread it cannot create, and the
    // cells with it, where a thread that does not start says so and the cells are freed here.
    struct Cells
    {
        TableCells cells;
        std::shared_ptr<const QVector<QVector<QVariant>>> data;
    };
    // The only reference goes with the thread: none may be left here to drop last.
    auto held = std::make_unique<Cells>(Cells { std::move(d_cells), std::move(d_data) });
    // What the tables held goes back to the system, not only to the allocator, once the last of
    // those closed together is freed: under an address-space limit closing a result makes room
    // for the next command.
    static std::atomic<int> pending { 0 };
    pending.fetch_add(1);
    const auto freed = [] {
        if (pending.fetch_sub(1) == 1)
            MemoryRelease::giveBack();
    };
    try {
        std::thread([held = std::shared_ptr<Cells>(std::move(held)), freed]() mutable {
            held.reset();
            freed();
        }).detach();
    } catch (const std::system_error &) {
        // The closure and what it held were destroyed with the thread that did not start.
        freed();
    }
}

template<>
void TableResultItem::setTableData<QVariant>(const QStringList &horizontalHeaderLabels,
                                             const QStringList &verticalHeaderLabels,
                                             const QVector<QVector<QVariant>> &data)
{
    d_horizontalHeaderLabels = horizontalHeaderLabels;
    d_verticalHeaderLabels = verticalHeaderLabels;
    d_data.reset();
    d_cells = TableCells::of(data);
}

template<>
void TableResultItem::setTableData<double>(const QStringList &horizontalHeaderLabels,
                                           const QStringList &verticalHeaderLabels,
                                           const QVector<QVector<double>> &data)
{
    QVector<QVector<double>> copy = data;
    setTableData(horizontalHeaderLabels, verticalHeaderLabels, std::move(copy));
}

void TableResultItem::setTableData(const QStringList &horizontalHeaderLabels,
    const QStringList &verticalHeaderLabels, QVector<QVector<double>> &&data)
{
    QVector<QVector<double>> taken = std::move(data);
    const int rows = taken.size();
    const int columns = rows ? taken.at(0).size() : 0;
    bool uniform = true;
    for (const QVector<double> &row : qAsConst(taken))
        uniform = uniform && row.size() == columns;
    // Rows of different lengths keep their lengths, as cells.
    if (!uniform) {
        QVector<QVector<QVariant>> cells(rows);
        QVector<QVariant> *out = cells.data();
        MatrixOperations::Detail::parallelFor(
            rows, [out, &taken](int r) { out[r] = cellsOf(taken.at(r)); });
        d_horizontalHeaderLabels = horizontalHeaderLabels;
        d_verticalHeaderLabels = verticalHeaderLabels;
        d_data.reset();
        d_cells = TableCells(cells);
        return;
    }
    auto dense = std::make_shared<DenseTableCells>(rows, columns);
    DenseTableCells *cells = dense.get();
    // Shared rows are left to their other owners; a row given up is freed once copied.
    QVector<double> *source = taken.data();
    MatrixOperations::Detail::parallelFor(rows, [cells, source, columns](int r) {
        std::copy(source[r].constData(), source[r].constData() + columns, cells->row(r));
        source[r] = QVector<double>();
    });
    setTableData(horizontalHeaderLabels, verticalHeaderLabels,
        std::shared_ptr<const TableCellSource>(std::move(dense)));
}

void TableResultItem::setTableData(const QStringList &horizontalHeaderLabels,
    const QStringList &verticalHeaderLabels, std::shared_ptr<const TableCellSource> source)
{
    d_horizontalHeaderLabels = horizontalHeaderLabels;
    d_verticalHeaderLabels = verticalHeaderLabels;
    d_data.reset();
    d_cells = source ? TableCells(std::move(source)) : TableCells();
}

TableResultItem::Storage TableResultItem::storage() const
{
    return d_cells.storage();
}

int TableResultItem::rowCount() const
{
    return d_verticalHeaderLabels.count();
}

int TableResultItem::columnCount() const
{
    return d_horizontalHeaderLabels.count();
}

QVariant TableResultItem::cell(int row, int column) const
{
    return d_cells.cell(row, column);
}

TableCells TableResultItem::cells() const
{
    return d_cells;
}

template<typename Change>
void TableResultItem::changeRows(Change change)
{
    QVector<QVector<QVariant>> rows = variantRowsOf(d_cells);
    // Let go of the shared rows first, so that changing them copies nothing unless a reader
    // still holds the cells.
    d_cells = TableCells();
    d_data.reset();
    change(rows);
    d_cells = TableCells(rows);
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
    changeRows([&row](QVector<QVector<QVariant>> &rows) { rows.append(row); });
}

void TableResultItem::appendRow(const QVector<QVariant> &row)
{
    appendRow(QString(), row);
}

void TableResultItem::appendColumn(const QString &label, const QVector<QVariant> &column)
{
    d_horizontalHeaderLabels.append(label);
    // A short column pads with invalid values rather than reading past its end.
    changeRows([&column](QVector<QVector<QVariant>> &rows) {
        for (int r = 0; r < rows.size(); ++r)
            rows[r].append(r < column.size() ? column.at(r) : QVariant());
    });
}

void TableResultItem::appendColumn(const QVector<QVariant> &column)
{
    appendColumn(QString(), column);
}

const QVector<QVector<QVariant>> &TableResultItem::data() const
{
    if (d_cells.storage() == Storage::Variants)
        return d_cells.variantRows();
    const std::lock_guard<std::mutex> locker(d_dataMutex);
    if (!d_data)
        d_data = std::make_shared<const QVector<QVector<QVariant>>>(variantRowsOf(d_cells));
    return *d_data;
}

const QStringList &TableResultItem::horizontalHeaderLabels() const
{
    return d_horizontalHeaderLabels;
}

const QStringList &TableResultItem::verticalHeaderLabels() const
{
    return d_verticalHeaderLabels;
}
