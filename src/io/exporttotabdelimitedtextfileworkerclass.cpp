#include "exporttotabdelimitedtextfileworkerclass.h"

#include "annotations.h"
#include "annotationsmodel.h"
#include "basedataset.h"
#include "elementtraits.h"
#include "elementtypedispatch.h"
#include "exportcelltext.h"
#include "exporttofilefunctions.h"
#include "functionsformultithreading.h"
#include "header.h"
#include "logtext.h"
#include "matrix.h"
#include "matrixmodel.h"
#include "matrixoperations.h"
#include "savefile.h"
#include "tableresultitem.h"
#include "tableresultitemmodel.h"

#include <QAbstractItemModel>
#include <QAbstractProxyModel>
#include <QFuture>
#include <QSortFilterProxyModel>
#include <QTextCodec>
#include <QTextStream>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <type_traits>
#include <vector>

namespace {

using Cells = ExportToTabDelimitedTextFileWorkerClass::Cells;

// A matrix's rows, shared with it: its writers detach before they change an element.
template <typename T> class MatrixCells : public Cells
{
public:
    explicit MatrixCells(const QVector<QVector<T>> &elements)
        : d_elements(elements)
    {
    }

    void appendText(QString &out, int row, int column) const override
    {
        // A header longer than the matrix shows empty cells, as the model does.
        if (row >= d_elements.size() || column >= d_elements.at(row).size())
            return;
        const T &element = d_elements.at(row).at(column);
        if constexpr (ExportToFileFunctions::hasPlainText<T>)
            ExportToFileFunctions::appendText(out, element);
        else
            out += ElementTraits<T>::toVariant(element).toString();
    }

    bool appendAsciiCells(QByteArray &out, int row, const QVector<int> &columns) const override
    {
        if constexpr (ExportToFileFunctions::hasPlainText<T>) {
            const QVector<T> empty;
            const QVector<T> &elements = row < d_elements.size() ? d_elements.at(row) : empty;
            const T *values = elements.constData();
            const int size = elements.size();
            // Written in place: the longest text of each cell fits in the room made for it.
            const int start = out.size();
            out.resize(start + columns.size() * (1 + ExportToFileFunctions::maxTextLength));
            char *bytes = out.data() + start;
            for (int column : columns) {
                *bytes++ = '\t';
                if (column < size)
                    bytes = ExportToFileFunctions::writeText(bytes, values[column]);
            }
            out.resize(int(bytes - out.constData()));
            return true;
        } else {
            return Cells::appendAsciiCells(out, row, columns);
        }
    }

    qint64 textBytesBound(const QVector<int> &rows, const QVector<int> &columns) const override
    {
        if constexpr (ExportToFileFunctions::hasPlainText<T>) {
            const int longest = std::is_same<T, double>::value
                ? ExportToFileFunctions::longestDoubleText
                : ExportToFileFunctions::longestIntegerText;
            return qint64(rows.size()) * columns.size() * longest;
        } else {
            qint64 bytes = 0;
            for (int row : rows)
                for (int column : columns)
                    if (row < d_elements.size() && column < d_elements.at(row).size())
                        bytes += ExportToFileFunctions::cellBytesBound(
                            ElementTraits<T>::toVariant(d_elements.at(row).at(column)));
            return bytes;
        }
    }

private:
    const QVector<QVector<T>> d_elements;
};

} // namespace

bool ExportToTabDelimitedTextFileWorkerClass::Cells::appendAsciiCells(
    QByteArray &out, int row, const QVector<int> &columns) const
{
    QString text;
    for (int column : columns) {
        text.clear();
        appendText(text, row, column);
        out += '\t';
        if (!ExportToFileFunctions::appendAscii(out, text))
            return false;
    }
    return true;
}

qint64 ExportToTabDelimitedTextFileWorkerClass::Cells::textBytesBound(
    const QVector<int> &rows, const QVector<int> &columns) const
{
    qint64 bytes = 0;
    QString text;
    for (int row : rows) {
        for (int column : columns) {
            text.clear();
            appendText(text, row, column);
            bytes += ExportToFileFunctions::textBytesBound(text);
        }
    }
    return bytes;
}

namespace {
// The values of every label for the header's identifiers, one list per label.
class AnnotationCells : public Cells
{
public:
    AnnotationCells(const Annotations &annotations, const QStringList &identifiers)
    {
        for (const QString &label : annotations.labels())
            d_values.append(annotations.values(identifiers, label).toVector());
    }

    void appendText(QString &out, int row, int column) const override
    {
        out += d_values.at(column).at(row).toString();
    }

    qint64 textBytesBound(const QVector<int> &rows, const QVector<int> &columns) const override
    {
        qint64 bytes = 0;
        for (int row : rows)
            for (int column : columns)
                bytes += ExportToFileFunctions::cellBytesBound(d_values.at(column).at(row));
        return bytes;
    }

private:
    QVector<QVector<QVariant>> d_values;
};

// A table item's cells as they were when the export started, shared with it: rows of QVariant,
// or doubles held or computed, a row at a time.
class TableItemCells : public Cells
{
public:
    explicit TableItemCells(const TableCells &cells)
        : d_cells(cells)
    {
    }

    void appendText(QString &out, int row, int column) const override
    {
        const TableCellSource *doubles = d_cells.doubles();
        if (!doubles) {
            out += d_cells.cell(row, column).toString();
            return;
        }
        if (row < doubles->rowCount() && column < doubles->columnCount())
            ExportToFileFunctions::appendText(out, doubles->value(row, column));
    }

    bool appendAsciiCells(QByteArray &out, int row, const QVector<int> &columns) const override
    {
        const TableCellSource *doubles = d_cells.doubles();
        if (!doubles)
            return Cells::appendAsciiCells(out, row, columns);
        // A header longer than the table shows empty cells, as the model does.
        const int count = row < doubles->rowCount() ? doubles->columnCount() : 0;
        std::vector<double> values(static_cast<size_t>(count));
        if (count > 0)
            doubles->values(row, 0, count, values.data());
        const int start = out.size();
        out.resize(start + columns.size() * (1 + ExportToFileFunctions::maxTextLength));
        char *bytes = out.data() + start;
        for (int column : columns) {
            *bytes++ = '\t';
            if (column < count)
                bytes = ExportToFileFunctions::writeText(bytes, values[size_t(column)]);
        }
        out.resize(int(bytes - out.constData()));
        return true;
    }

    qint64 textBytesBound(const QVector<int> &rows, const QVector<int> &columns) const override
    {
        if (d_cells.doubles())
            return qint64(rows.size()) * columns.size() * ExportToFileFunctions::longestDoubleText;
        qint64 bytes = 0;
        for (int row : rows)
            for (int column : columns)
                bytes += ExportToFileFunctions::cellBytesBound(d_cells.cell(row, column));
        return bytes;
    }

private:
    const TableCells d_cells;
};

// The cells of the program's own table models, or null for any other model (and for one that is
// being reset, whose cells show nothing).
QSharedPointer<const Cells> sharedCellsOf(const QAbstractItemModel *source)
{
    QSharedPointer<const Cells> cells;
    if (const auto *matrixModel = qobject_cast<const MatrixModel *>(source)) {
        const QSharedPointer<BaseDataset> &dataset = matrixModel->baseDataset();
        if (!dataset || matrixModel->isResetting() || !dataset->baseMatrix())
            return cells;
        const BaseMatrix *matrix = dataset->baseMatrix();
        dispatchOnElementType(matrix->metaTypeIdentifier(), [&](auto tag) {
            using T = typename decltype(tag)::type;
            cells.reset(new MatrixCells<T>(static_cast<const Matrix<T> *>(matrix)->elements()));
        });
    } else if (const auto *annotationsModel = qobject_cast<const AnnotationsModel *>(source)) {
        const QSharedPointer<BaseDataset> &dataset = annotationsModel->baseDataset();
        if (!dataset || annotationsModel->isResetting())
            return cells;
        const BaseMatrix::Orientation orientation = annotationsModel->orientation();
        cells.reset(new AnnotationCells(
            dataset->annotations(orientation), dataset->header(orientation).identifiers(false)));
    } else if (const auto *tableModel = qobject_cast<const TableResultItemModel *>(source)) {
        if (tableModel->tableResultItem())
            cells.reset(new TableItemCells(tableModel->tableResultItem()->cells()));
    }
    return cells;
}

// Where each row (Qt::Vertical) or column of the model on show lies in its source. A proxy that
// neither sorts nor leaves anything out shows the source as it is.
QVector<int> sourcePositions(const QAbstractItemModel *model, const QAbstractProxyModel *proxy,
    const QAbstractItemModel *source, Qt::Orientation orientation)
{
    const bool rows = orientation == Qt::Vertical;
    const int count = rows ? model->rowCount() : model->columnCount();
    QVector<int> positions(count);
    const auto *sorting = qobject_cast<const QSortFilterProxyModel *>(proxy);
    const bool identity = !proxy
        || (sorting && sorting->sortColumn() < 0
            && count == (rows ? source->rowCount() : source->columnCount()));
    for (int i = 0; i < count; ++i) {
        if (identity) {
            positions[i] = i;
        } else {
            const QModelIndex index
                = proxy->mapToSource(rows ? proxy->index(i, 0) : proxy->index(0, i));
            positions[i] = rows ? index.row() : index.column();
        }
    }
    return positions;
}
} // namespace

QSharedPointer<const ExportToTabDelimitedTextFileWorkerClass::Table>
ExportToTabDelimitedTextFileWorkerClass::snapshotOfModel(const QAbstractItemModel *model)
{
    auto table = QSharedPointer<Table>::create();
    if (!model)
        return table;
    const int columnCount = model->columnCount();
    const int rowCount = model->rowCount();
    table->columnLabels.reserve(columnCount);
    for (int column = 0; column < columnCount; ++column)
        table->columnLabels.append(
            model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());

    const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model);
    const QAbstractItemModel *source = proxy ? proxy->sourceModel() : model;
    table->cells = sharedCellsOf(source);
    if (table->cells) {
        table->rowPositions = sourcePositions(model, proxy, source, Qt::Vertical);
        table->columnPositions = sourcePositions(model, proxy, source, Qt::Horizontal);
        table->rowLabels.reserve(rowCount);
        for (int row : qAsConst(table->rowPositions))
            table->rowLabels.append(source->headerData(row, Qt::Vertical, Qt::DisplayRole).toString());
        return table;
    }

    table->rowLabels.reserve(rowCount);
    table->rows.reserve(rowCount);
    for (int row = 0; row < rowCount; ++row) {
        table->rowLabels.append(model->headerData(row, Qt::Vertical, Qt::DisplayRole).toString());
        QVector<QVariant> cells;
        cells.reserve(columnCount);
        for (int column = 0; column < columnCount; ++column)
            cells.append(model->data(model->index(row, column), Qt::DisplayRole));
        table->rows.append(cells);
    }
    return table;
}

ExportToTabDelimitedTextFileWorkerClass::ExportToTabDelimitedTextFileWorkerClass(
    QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_parameters(*static_cast<Parameters *>(parameters))
{
}

ExportToTabDelimitedTextFileWorkerClass::~ExportToTabDelimitedTextFileWorkerClass() = default;

void ExportToTabDelimitedTextFileWorkerClass::doWork()
{
    emit processStarted(QStringLiteral("Export to tab-delimited text file"));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("exporting: ") + LogText::quoted(d_parameters.description));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("path to file: ") + LogText::quotedPath(d_parameters.pathToFile));

    const Table emptyTable;
    const Table &table = d_parameters.table ? *d_parameters.table : emptyTable;

    // Refused before the old file is touched when its text may not fit the free space.
    const qint64 bytesBound
        = ExportToFileFunctions::layoutBytesBound(table.columnLabels, table.rowLabels)
        + (table.cells ? table.cells->textBytesBound(table.rowPositions, table.columnPositions)
                       : ExportToFileFunctions::cellsBytesBound(
                           table.rows, table.rowLabels.count(), table.columnLabels.count()));
    QString refusal;
    if (!ExportToFileFunctions::fitsFreeSpace(d_parameters.pathToFile, bytesBound, refusal)) {
        emit appendLogItem(LogListModel::Error, refusal);
        QThread::currentThread()->quit();
        return;
    }

    // Written aside and committed at the end, so that a failure never destroys the old file.
    SaveFile file(d_parameters.pathToFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        emit appendLogItem(LogListModel::Error,
            ExportToFileFunctions::openFailureMessage(d_parameters.pathToFile, file));
        QThread::currentThread()->quit();
        return;
    }

    const auto commit = [&](bool written) {
        QString errorMessage;
        if (ExportToFileFunctions::commitWholeFile(file, written, errorMessage))
            return true;
        emit appendLogItem(LogListModel::Error, errorMessage);
        return false;
    };

    const int rowCount = table.rowLabels.count();
    const int columnCount = table.columnLabels.count();
    emit startProgress(0, QStringLiteral("Exporting"), 0.0, double(rowCount));

    // Encoded as a QTextStream on the file would encode (the locale's codec, no byte order mark),
    // block by block in the pool; the codecs are stateless across whole lines.
    QTextCodec *codec = QTextCodec::codecForLocale();
    // A codec that keeps ASCII as it is lets a block whose texts are all ASCII (numbers, plain
    // labels) go straight to its bytes, with no UTF-16 text built and encoded on the way.
    const bool asciiAsItIs = ExportToFileFunctions::keepsAscii(codec);
    bool written = true;
    {
        QString header;
        QTextStream headerStream(&header);
        ExportToFileFunctions::writeHeaderLine(headerStream, table.columnLabels);
        headerStream.flush();
        const QByteArray bytes = codec->fromUnicode(header);
        written = file.write(bytes) == bytes.size();
    }

    const Cells *cells = table.cells.data();
    const auto appendLine = [&table, cells, columnCount](QString &text, int row) {
        text += table.rowLabels.at(row);
        if (cells) {
            const int sourceRow = table.rowPositions.at(row);
            for (int column = 0; column < columnCount; ++column) {
                text += QLatin1Char('\t');
                cells->appendText(text, sourceRow, table.columnPositions.at(column));
            }
        } else {
            const QVector<QVariant> &values = table.rows.at(row);
            for (int column = 0; column < columnCount; ++column) {
                text += QLatin1Char('\t');
                text += values.at(column).toString();
            }
        }
        text += QLatin1Char('\n');
    };
    // The same line in bytes, or false as soon as a text is not all ASCII.
    const auto appendAsciiLine = [&table, cells, columnCount](QByteArray &bytes, int row) {
        if (!ExportToFileFunctions::appendAscii(bytes, table.rowLabels.at(row)))
            return false;
        if (cells) {
            if (!cells->appendAsciiCells(bytes, table.rowPositions.at(row), table.columnPositions))
                return false;
        } else {
            const QVector<QVariant> &values = table.rows.at(row);
            for (int column = 0; column < columnCount; ++column) {
                bytes += '\t';
                if (!ExportToFileFunctions::appendAscii(bytes, values.at(column).toString()))
                    return false;
            }
        }
        bytes += '\n';
        return true;
    };

    // The pool formats rounds of blocks of rows, one text per block, and this thread writes them
    // in order while the pool formats the next round: formatting is most of the work. A block
    // holds at most about 32k cells, so that wide tables do not hold gigabytes of text at once.
    const int blockRows = std::clamp(32768 / std::max(1, columnCount), 1, 128);
    const int blocksPerRound = std::max(1, QThreadPool::globalInstance()->maxThreadCount()) * 4;
    const int rowsPerRound = blockRows * blocksPerRound;
    const int rounds = (rowCount + rowsPerRound - 1) / rowsPerRound;
    // Two sets of blocks, one written while the other is formatted, kept from one round to the
    // next so that their memory is reused.
    QVector<QByteArray> texts(2 * blocksPerRound);
    QByteArray *const blockBytes = texts.data();
    const auto blocksOfRound = [=](int round) {
        return std::min(
            blocksPerRound, (rowCount - round * rowsPerRound + blockRows - 1) / blockRows);
    };
    const auto formatRound = [&](int round) {
        QByteArray *const set = blockBytes + (round % 2) * blocksPerRound;
        const int first = round * rowsPerRound;
        MatrixOperations::Detail::parallelFor(blocksOfRound(round), [&](int block) {
            const int begin = first + block * blockRows;
            const int end = std::min(rowCount, begin + blockRows);
            QByteArray &bytes = set[block];
            bytes.resize(0);
            bool ascii = asciiAsItIs;
            for (int row = begin; ascii && row < end; ++row)
                ascii = appendAsciiLine(bytes, row);
            if (ascii)
                return;
            QString text;
            for (int row = begin; row < end; ++row)
                appendLine(text, row);
            bytes = codec->fromUnicode(text);
        });
    };

    // Waiting runs a round here that no pool thread has begun, so a busy pool, or one that
    // cannot start a thread, cannot stall the export.
    FunctionsForMultiThreading::TaskGroup formatting;
    ExportToFileFunctions::WriteBehind writeBehind(file);
    if (rounds > 0)
        formatting.run([&formatRound] { formatRound(0); });
    for (int round = 0; round < rounds; ++round) {
        formatting.wait();
        if (round + 1 < rounds)
            formatting.run([&formatRound, round] { formatRound(round + 1); });
        const QByteArray *const set = blockBytes + (round % 2) * blocksPerRound;
        for (int block = 0; block < blocksOfRound(round); ++block) {
            const QByteArray &bytes = set[block];
            written = written && file.write(bytes) == bytes.size();
            writeBehind.wrote(bytes.size());
            const int begin = round * rowsPerRound + block * blockRows;
            const int end = std::min(rowCount, begin + blockRows);
            for (int row = begin; row < end; ++row) {
                emit updateProgress(0, double(row + 1));
                if (QThread::currentThread()->isInterruptionRequested()) {
                    // The buffers the round wrote are freed on the way out.
                    formatting.wait();
                    // A partial table under the chosen name would look complete: keep the
                    // earlier file.
                    file.cancelWriting();
                    emit appendLogItem(LogListModel::Warning,
                        ExportToFileFunctions::stoppedWriteMessage(d_parameters.pathToFile));
                    QThread::currentThread()->quit();
                    return;
                }
            }
        }
    }

    if (commit(written))
        emit stopProgress(0);
    QThread::currentThread()->quit();
}
