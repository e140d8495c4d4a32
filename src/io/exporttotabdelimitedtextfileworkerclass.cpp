#include "exporttotabdelimitedtextfileworkerclass.h"

#include "io/exporttofilefunctions.h"

#include <QAbstractItemModel>
#include <QSaveFile>
#include <QTextStream>
#include <QThread>

namespace {
QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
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
    emit appendLogItem(
        LogListModel::Parameter, QStringLiteral("exporting: ") + quoted(d_parameters.description));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("path to file: ") + quoted(d_parameters.pathToFile));

    const Table emptyTable;
    const Table &table = d_parameters.table ? *d_parameters.table : emptyTable;

    // Written aside and committed at the end, so that a failure never destroys the old file.
    QSaveFile file(d_parameters.pathToFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        emit appendLogItem(LogListModel::Error,
            QStringLiteral("could not open file ") + quoted(d_parameters.pathToFile));
        QThread::currentThread()->quit();
        return;
    }

    const auto commit = [&](QTextStream &out) {
        out.flush();
        QString errorMessage;
        if (ExportToFileFunctions::commitWholeFile(
                file, out.status() == QTextStream::Ok, errorMessage))
            return true;
        emit appendLogItem(LogListModel::Error, errorMessage);
        return false;
    };

    const int rowCount = table.rowLabels.count();
    const int columnCount = table.columnLabels.count();
    emit startProgress(0, QStringLiteral("Exporting"), 0.0, double(rowCount));

    QTextStream out(&file);
    ExportToFileFunctions::writeHeaderLine(out, table.columnLabels);
    for (int row = 0; row < rowCount; ++row) {
        ExportToFileFunctions::writeRowLine(
            out, table.rowLabels.at(row), table.rows.at(row), columnCount);
        emit updateProgress(0, double(row + 1));
        if (QThread::currentThread()->isInterruptionRequested()) {
            // A partial table under the chosen name would look complete: keep the earlier file.
            file.cancelWriting();
            emit appendLogItem(LogListModel::Warning,
                QStringLiteral("export to ") + quoted(d_parameters.pathToFile)
                    + QStringLiteral(" stopped, no file written"));
            QThread::currentThread()->quit();
            return;
        }
    }

    if (commit(out))
        emit stopProgress(0);
    QThread::currentThread()->quit();
}
