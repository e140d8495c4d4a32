/*
 * Checks and logs a copied set of parameters, then writes the chosen part of a dataset as JSON in
 * one of two layouts. The chart layout first writes a key file that numbers the variables, then
 * one file per variable under the same number, with its finite values sorted. The grid layout
 * writes a single file with one object per item. Both take their labels from the same label texts
 * and write through a wrapper that has to be opened, streamed to and then committed. The loops
 * poll for interruption, and the run ends by quitting the event loop of its thread.
 */
#include "exporttojsonfileworkerclass.h"

#include "basedataset.h"
#include "convertfunctions.h"
#include "exporttofilefunctions.h"
#include "jsontext.h"
#include "logtext.h"
#include "savefile.h"

#include <QDir>
#include <QHash>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

// The format parameter is compared with these texts as a whole, so the two must stay equal. With
// any other text doWork logs the parameters and writes no file.
const QString distroChartFormat = QStringLiteral("json for distroChart");
const QString dataGridFormat = QStringLiteral("json for JEasyUI DataGrid");

// Asks about the calling thread, so it has to be called from the thread that runs the export. The
// request stops nothing by itself: each loop that sees it must return.
bool interruptionRequested()
{
    return QThread::currentThread()->isInterruptionRequested();
}

// The label as a JSON string: joined by three backslashes, which the escaping doubles, so that
// the file carries six and a reader gets three.
QString jsonLabel(const QStringList &texts)
{
    return JsonText::stringLiteral(
        texts.join(QLatin1Char(' ') + QString(3, QLatin1Char('\\')) + QLatin1Char(' ')));
}

// A file written aside in UTF-8 whatever the locale, put in place only when it is whole.
class JsonFile
{
public:
    explicit JsonFile(const QString &path)
        : d_file(path)
    {
    }

    bool open(QString &errorMessage)
    {
        if (!d_file.open(QIODevice::WriteOnly | QIODevice::Text)) {
            errorMessage = ExportToFileFunctions::openFailureMessage(d_file.fileName(), d_file);
            return false;
        }
        d_stream.setDevice(&d_file);
        // Set after the device, because attaching a device puts the stream back to the locale's
        // codec.
        d_stream.setCodec("UTF-8");
        return true;
    }

    QTextStream &stream()
    {
        return d_stream;
    }

    bool commit(QString &errorMessage)
    {
        // The stream buffers its text, so a failed last write shows in the status only after the
        // flush. Without it a cut-off file could pass as whole.
        d_stream.flush();
        return ExportToFileFunctions::commitWholeFile(
            d_file, d_stream.status() == QTextStream::Ok, errorMessage);
    }

private:
    // Declared before the stream and so destroyed after it: the stream still has its device when
    // it goes.
    SaveFile d_file;
    QTextStream d_stream;
};

struct DistroChartEntry
{
    // Counts within the chosen items, not within the dataset, so that it can index the labels
    // prepared for them.
    int labelIndex;
    int position;
    double value;
};

// Position first, then value with NaN after every number: a strict weak order over NaN too.
bool entryBefore(const DistroChartEntry &left, const DistroChartEntry &right)
{
    if (left.position != right.position)
        return left.position < right.position;
    // A NaN comes before nothing, not even another NaN. For 2 and NaN the last line gives true,
    // and for NaN and 2 this one gives false. With a plain comparison NaN would count as equal to
    // both 1 and 2, which differ, and std::sort does not allow that.
    if (std::isnan(left.value))
        return false;
    return std::isnan(right.value) || left.value < right.value;
}

} // namespace

QStringList ExportToJSONFileWorkerClass::labelTexts(const BaseDataset &dataset, int index,
    const QStringList &annotationLabels, BaseMatrix::Orientation orientation)
{
    QStringList texts;
    if (annotationLabels.isEmpty()) {
        texts.append(dataset.header(orientation).identifier(index));
    } else {
        const QList<QVariant> values
            = dataset.annotationValues(index, annotationLabels, orientation);
        texts.reserve(values.size());
        for (const QVariant &value : values)
            texts.append(value.toString());
    }
    // Done here, before any joining, so that the JSON label and the matching label start from
    // equal texts.
    for (QString &text : texts)
        text.remove(QLatin1Char('"'));
    return texts;
}

// The six backslashes stand in the string itself, whereas jsonLabel joins by three and gets six in
// the file through escaping. Valid item labels have to be joined in this way, or the lookup in the
// chart export finds none of those made of several texts.
QString ExportToJSONFileWorkerClass::matchingLabel(const QStringList &texts)
{
    return texts.join(QLatin1Char(' ') + QString(6, QLatin1Char('\\')) + QLatin1Char(' '));
}

// The pointer must refer to a Parameters object, as the cast cannot check it. The object is copied
// and need not outlive this call; the copied shared pointer keeps the dataset alive.
ExportToJSONFileWorkerClass::ExportToJSONFileWorkerClass(QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_parameters(*static_cast<Parameters *>(parameters))
{
}

ExportToJSONFileWorkerClass::~ExportToJSONFileWorkerClass() = default;

void ExportToJSONFileWorkerClass::doWork()
{
    emit processStarted(QStringLiteral("export to JSON file"));
    if (!checkInputParameters()) {
        // This only asks the event loop to end, so the return is still needed to keep the rejected
        // parameters from being used.
        QThread::currentThread()->quit();
        return;
    }

    const Parameters &p = d_parameters;
    const auto parameter
        = [this](const QString &text) { emit appendLogItem(LogListModel::Parameter, text); };
    parameter(QStringLiteral("dataset: ") + LogText::quoted(p.dataset->name()));
    parameter(QStringLiteral("orientation: ") + BaseMatrix::orientationToString(p.orientation));
    parameter(QStringLiteral("number of variables selected: ")
        + QString::number(p.variables.second.count()));
    parameter(
        QStringLiteral("number of items selected: ") + QString::number(p.items.second.count()));
    parameter(QStringLiteral("export format: ") + LogText::quoted(p.exportFormat));
    if (!p.annotationLabelsForVariable.isEmpty())
        parameter(QStringLiteral("annotations labels used for variables: ")
            + ConvertFunctions::toString(p.annotationLabelsForVariable));
    if (!p.annotationLabelsForItem.isEmpty())
        parameter(QStringLiteral("annotations labels used for items: ")
            + ConvertFunctions::toString(p.annotationLabelsForItem));
    if (!p.annotationIdentifiersForItem.isEmpty())
        parameter(QStringLiteral("annotations identifiers used for items: ")
            + ConvertFunctions::toString(p.annotationIdentifiersForItem));
    parameter(QStringLiteral("export directory: ") + LogText::quotedPath(p.exportDirectory));

    if (p.exportFormat == distroChartFormat)
        processExportFormat_forDistroChart();
    else if (p.exportFormat == dataGridFormat)
        processExportFormat_forJEasyUIDataGrid();

    // Reached after success, failure and interruption alike, since both exports simply return. An
    // early return in them therefore still ends the thread's event loop.
    QThread::currentThread()->quit();
}

// Logs the first problem found and stops there. Of each pair only the index list is tested,
// because the export works from the indexes and does not read the names. The dataset has to be set
// by the caller.
bool ExportToJSONFileWorkerClass::checkInputParameters()
{
    const Parameters &p = d_parameters;
    // An empty directory would put the files at the root of the file system.
    if (p.exportDirectory.isEmpty() || !QDir(p.exportDirectory).exists()) {
        emit appendLogItem(LogListModel::Error,
            QStringLiteral("no valid export directory : ")
                + LogText::quotedPath(p.exportDirectory));
        return false;
    }
    if (p.variables.second.isEmpty()) {
        emit appendLogItem(LogListModel::Error, QStringLiteral("no variables selected"));
        return false;
    }
    if (p.items.second.isEmpty()) {
        emit appendLogItem(LogListModel::Error, QStringLiteral("no items selected"));
        return false;
    }
    return true;
}

// Builds all labels before it opens the file, so an interruption comes before anything is written.
// False stands for an interruption as well as a failed write, and either keeps the chart files
// from being started.
bool ExportToJSONFileWorkerClass::exportSearchableKeysForVariables()
{
    const Parameters &p = d_parameters;
    const QList<int> &variableIndexes = p.variables.second;
    emit startProgress(0, QStringLiteral("Constructing searchable keys for variables"), 0,
        variableIndexes.count());
    QStringList labels;
    labels.reserve(variableIndexes.count());
    for (int i = 0; i < variableIndexes.count(); ++i) {
        labels.append(jsonLabel(labelTexts(
            *p.dataset, variableIndexes.at(i), p.annotationLabelsForVariable, p.orientation)));
        if (interruptionRequested())
            return false;
        emit updateProgress(0, i + 1);
    }
    emit stopProgress(0);

    const QString path = p.exportDirectory + QStringLiteral("/variableLabelToIndex.json");
    JsonFile file(path);
    QString errorMessage;
    if (!file.open(errorMessage)) {
        emit appendLogItem(LogListModel::Error, errorMessage);
        return false;
    }
    QTextStream &out = file.stream();
    out << '[' << Qt::endl;
    for (int i = 0; i < labels.count(); ++i) {
        if (i > 0)
            out << ',' << Qt::endl;
        out << "\t{" << Qt::endl;
        // Counts from 1 within the selection and is not the dataset's index. The first chosen
        // variable gets 1, which is also the number at the start of its file name,
        // 1_variableDistroChart.json.
        out << "\t\t\"value\":" << i + 1 << ',' << Qt::endl;
        // The label already carries its quotes and escapes from jsonLabel.
        out << "\t\t\"label\":" << labels.at(i) << Qt::endl;
        out << "\t}";
    }
    out << Qt::endl << ']';

    if (!file.commit(errorMessage)) {
        emit appendLogItem(LogListModel::Error, errorMessage);
        return false;
    }
    return true;
}

// Each variable's file is committed on its own, so those finished before an error or interruption
// stay in the directory.
void ExportToJSONFileWorkerClass::processExportFormat_forDistroChart()
{
    if (!exportSearchableKeysForVariables())
        return;

    const Parameters &p = d_parameters;
    QHash<QString, int> positionOfValidLabel;
    // A label given twice keeps its last place, as insert replaces the earlier value: A, B, A
    // gives 2 for A and 1 for B.
    for (int position = 0; position < p.annotationIdentifiersForItem.count(); ++position)
        positionOfValidLabel.insert(p.annotationIdentifiersForItem.at(position), position);

    // An item's label does not depend on the variable: built once.
    const BaseMatrix::Orientation itemOrientation = BaseMatrix::switchOrientation(p.orientation);
    const QList<int> &itemIndexes = p.items.second;
    QStringList itemJsonLabels;
    QList<int> itemPositions;
    for (int itemIndex : itemIndexes) {
        const QStringList texts
            = labelTexts(*p.dataset, itemIndex, p.annotationLabelsForItem, itemOrientation);
        itemJsonLabels.append(jsonLabel(texts));
        // An item whose label is not among the valid ones gets -1 and is left out for every
        // variable. With no valid labels at all, each file holds an empty array.
        itemPositions.append(positionOfValidLabel.value(matchingLabel(texts), -1));
    }

    const QList<int> &variableIndexes = p.variables.second;
    emit startProgress(0, QStringLiteral("Exporting variables"), 0, variableIndexes.count());
    const BaseMatrix &matrix = *p.dataset->baseMatrix();
    for (int i = 0; i < variableIndexes.count(); ++i) {
        const QVector<double> values
            = matrix.vectorOfDouble(variableIndexes.at(i), itemIndexes, p.orientation);
        QVector<DistroChartEntry> entries;
        // The values, positions and labels are all read by k, so the three lists must keep the
        // order of the chosen items.
        for (int k = 0; k < itemIndexes.count(); ++k) {
            if (itemPositions.at(k) >= 0)
                entries.append(DistroChartEntry { k, itemPositions.at(k), values.at(k) });
            if (interruptionRequested())
                return;
        }
        // Groups the points by label in the order of the valid labels, with the smallest value
        // first in each group. Items 0, 1 and 2 with positions 1, 0, 1 and values 5, 7, 3 come out
        // as 1, 2, 0.
        std::sort(entries.begin(), entries.end(), entryBefore);

        const QString path = p.exportDirectory + QLatin1Char('/') + QString::number(i + 1)
            + QStringLiteral("_variableDistroChart.json");
        JsonFile file(path);
        QString errorMessage;
        if (!file.open(errorMessage)) {
            emit appendLogItem(LogListModel::Error, errorMessage);
            QThread::currentThread()->quit();
            return;
        }
        QTextStream &out = file.stream();
        out << '[' << Qt::endl;
        // A flag and not the loop position decides on the comma, because the first entry may be
        // skipped: minus infinity sorts to the front of its group, and a comma after it would
        // break the array.
        bool first = true;
        QString line;
        for (const DistroChartEntry &entry : entries) {
            // JSON has no number for NaN or infinity, so such points are dropped.
            if (!std::isfinite(entry.value))
                continue;
            if (!first)
                out << ',' << Qt::endl;
            first = false;
            line = QStringLiteral("\t{\"value\":");
            JsonText::appendNumber(line, entry.value);
            line += QStringLiteral(",\"label\":");
            line += itemJsonLabels.at(entry.labelIndex);
            line += QLatin1Char('}');
            out << line;
        }
        out << Qt::endl << ']';
        if (!file.commit(errorMessage)) {
            emit appendLogItem(LogListModel::Error, errorMessage);
            QThread::currentThread()->quit();
            return;
        }

        if (interruptionRequested())
            return;
        emit updateProgress(0, i + 1);
    }
    emit stopProgress(0);
}

// Items become rows and variables columns. The file is opened before any label is built, so a path
// that cannot be written is reported before the longer work begins.
void ExportToJSONFileWorkerClass::processExportFormat_forJEasyUIDataGrid()
{
    const Parameters &p = d_parameters;
    const QString path = p.exportDirectory + QStringLiteral("/JEasyUIDataGrid.json");
    JsonFile file(path);
    QString errorMessage;
    if (!file.open(errorMessage)) {
        emit appendLogItem(LogListModel::Error, errorMessage);
        QThread::currentThread()->quit();
        return;
    }

    const QList<int> &variableIndexes = p.variables.second;
    const QList<int> &itemIndexes = p.items.second;
    emit startProgress(0, QStringLiteral("Constructing column labels"), 0, variableIndexes.count());
    QStringList keys;
    keys.reserve(variableIndexes.count());
    for (int i = 0; i < variableIndexes.count(); ++i) {
        // The colon is part of the stored key, so a row only has to append key and value. The keys
        // are built once and used again for each item.
        keys.append(jsonLabel(labelTexts(*p.dataset, variableIndexes.at(i),
                        p.annotationLabelsForVariable, p.orientation))
            + QLatin1Char(':'));
        if (interruptionRequested())
            return;
        emit updateProgress(0, i + 1);
    }
    // The same progress number serves both loops, so the count over variables is closed before the
    // one over items starts.
    emit stopProgress(0);
    emit startProgress(0, QStringLiteral("Constructing column labels"), 0, itemIndexes.count());

    QTextStream &out = file.stream();
    out << "{\"rows\": [" << Qt::endl;
    const BaseMatrix::Orientation itemOrientation = BaseMatrix::switchOrientation(p.orientation);
    const BaseMatrix &matrix = *p.dataset->baseMatrix();
    QString line;
    for (int k = 0; k < itemIndexes.count(); ++k) {
        // Reads along one item, hence the switched orientation. The values follow the order of
        // variableIndexes, as the keys do, which is why j can index both.
        const QVector<QVariant> values
            = matrix.vectorOfQVariant(itemIndexes.at(k), variableIndexes, itemOrientation);
        if (k > 0)
            out << ',' << Qt::endl;
        line = QStringLiteral("\t{");
        for (int j = 0; j < values.count(); ++j) {
            if (j > 0)
                line += QLatin1Char(',');
            line += keys.at(j);
            // What converts to a number is written bare and anything else as a quoted string, so
            // one column can hold both kinds.
            double number = 0.0;
            if (ConvertFunctions::canConvert(values.at(j), number))
                JsonText::appendNumber(line, number);
            else
                line += JsonText::stringLiteral(values.at(j).toString().remove(QLatin1Char('"')));
        }
        line += QLatin1Char('}');
        out << line;
        // Not committed: the earlier file of that name stays.
        if (interruptionRequested())
            return;
        emit updateProgress(0, k + 1);
    }
    out << Qt::endl << "]}";

    // Nothing appears under the final name until this succeeds, so the closing brackets have to be
    // in the stream by now.
    if (!file.commit(errorMessage)) {
        emit appendLogItem(LogListModel::Error, errorMessage);
        return;
    }
    emit stopProgress(0);
}
