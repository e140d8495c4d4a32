/*
 * Builds a new dataset from a delimited text file, with one row for each data line read. The
 * constructor creates an empty dataset of the chosen type; doWork names its columns from the
 * header line, appends the rows and finally hands the dataset on through announceDataset. Until
 * then the worker owns it, and d_baseDataset is null whenever there is nothing left to delete.
 * Failure and interruption both go through fail, which discards the whole dataset, so a partly
 * read one is not announced.
 */
#include "importdatasetfromsinglefileworkerclass.h"

#include "basedataset.h"
#include "convertfunctions.h"
#include "dataset.h"
#include "header.h"
#include "importdelimitedtext.h"
#include "logtext.h"

#include <QThread>

// createDataset reads the copied parameters, so d_parameters must be declared before d_baseDataset
// in the class: members are initialized in the order of declaration, not in the order of this
// list.
ImportDatasetFromSingleFileWorkerClass::ImportDatasetFromSingleFileWorkerClass(
    QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_parameters(*static_cast<Parameters *>(parameters))
    , d_baseDataset(createDataset(d_parameters.datasetDataType))
{
}

ImportDatasetFromSingleFileWorkerClass::~ImportDatasetFromSingleFileWorkerClass()
{
    // The progress tick reads the line reader: stop it before the reader and the file go.
    stopProgressThread();
    // A worker that never ran (refused by the controller) still owns its empty dataset.
    delete d_baseDataset;
}

// The match is exact and case-sensitive. An unknown name gives null, which doWork reports, because
// the constructor has no way to fail with a message.
BaseDataset *ImportDatasetFromSingleFileWorkerClass::createDataset(const QString &datasetDataType)
{
    if (datasetDataType == QLatin1String("short"))
        return new Dataset<short>(nullptr);
    if (datasetDataType == QLatin1String("unsigned short"))
        return new Dataset<unsigned short>(nullptr);
    if (datasetDataType == QLatin1String("int"))
        return new Dataset<int>(nullptr);
    if (datasetDataType == QLatin1String("unsigned int"))
        return new Dataset<unsigned int>(nullptr);
    if (datasetDataType == QLatin1String("long long"))
        return new Dataset<long long>(nullptr);
    if (datasetDataType == QLatin1String("unsigned long long"))
        return new Dataset<unsigned long long>(nullptr);
    if (datasetDataType == QLatin1String("float"))
        return new Dataset<float>(nullptr);
    if (datasetDataType == QLatin1String("double"))
        return new Dataset<double>(nullptr);
    if (datasetDataType == QLatin1String("unsigned char"))
        return new Dataset<unsigned char>(nullptr);
    if (datasetDataType == QLatin1String("string"))
        return new Dataset<QString>(nullptr);
    if (datasetDataType == QLatin1String("bool"))
        return new Dataset<bool>(nullptr);
    return nullptr;
}

// Drops the dataset and ends the thread it is called in. The pointer is cleared so that the
// destructor's delete does nothing instead of freeing the dataset twice.
void ImportDatasetFromSingleFileWorkerClass::cancel()
{
    delete d_baseDataset;
    d_baseDataset = nullptr;
    QThread::currentThread()->quit();
}

// Runs in the thread where the timer fires, at the same time as the read loop of doWork.
void ImportDatasetFromSingleFileWorkerClass::updateFileProgress()
{
    emit updateProgress(0, double(d_lineReader.position()));
}

// Logs the text unless it is empty, then discards the dataset and quits the thread. The caller
// must return at once: d_baseDataset is null afterwards, and references into the dataset, such as
// columnHeader in doWork, are dangling.
void ImportDatasetFromSingleFileWorkerClass::fail(LogListModel::Type type, const QString &text)
{
    if (!text.isEmpty())
        emit appendLogItem(type, text);
    delete d_baseDataset;
    d_baseDataset = nullptr;
    QThread::currentThread()->quit();
}

void ImportDatasetFromSingleFileWorkerClass::warnOfMissingLineFeeds()
{
    // Up to the header: once a line feed is read, the rest of the file has line ends.
    if (d_lineReader.readCarriageReturnsWithoutLineFeed())
        emit appendLogItem(LogListModel::Warning, ImportDelimitedText::noLineFeedWarning());
}

void ImportDatasetFromSingleFileWorkerClass::doWork()
{
    const Parameters &p = d_parameters;
    emit processStarted(QStringLiteral("Import dataset from single file"));

    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("import data type: ") + LogText::quoted(p.datasetDataType));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("path to file: ") + LogText::quotedPath(p.pathToFile));
    emit appendLogItem(LogListModel::Parameter,
        p.natureOfFirstLabelInHeader != 0
            ? QStringLiteral("first label in header mode: represents first column with data")
            : QStringLiteral("first label in header mode: represents column with row identifiers"));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("line number of header: ") + QString::number(p.lineNumberOfHeader));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("line number of first data line: ")
            + QString::number(p.lineNumberOfFirstDataLine));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("line number of last data line: ")
            + QString::number(p.lineNumberOfLastDataLine));
    const auto columnLine = [](const char *what, const QPair<int, QString> &indexAndLabel) {
        return QLatin1String(what) + QString::number(indexAndLabel.first)
            + QStringLiteral(", label ") + LogText::quoted(indexAndLabel.second);
    };
    emit appendLogItem(LogListModel::Parameter,
        columnLine("column defining row identifiers: index ",
            p.indexAndLabelOfColumnDefiningRowIdentifiers));
    emit appendLogItem(LogListModel::Parameter,
        columnLine("column defining first data column: index ",
            p.indexAndLabelOfColumnDefiningFirstDataColumn));
    emit appendLogItem(LogListModel::Parameter,
        columnLine("column defining second data column: index ",
            p.indexAndLabelOfColumnDefiningSecondDataColumn));
    for (const QString &line : ImportDelimitedText::delimiterParameterLines(
             p.delimiterType, p.delimiter, p.caseSensitivity))
        emit appendLogItem(LogListModel::Parameter, line);

    // Comes after the parameters are logged, so that the log shows the settings even when the
    // import is refused.
    if (!d_baseDataset) {
        fail(LogListModel::Error,
            QStringLiteral("unknown data type ") + LogText::quoted(p.datasetDataType));
        return;
    }

    const QString delimiterError
        = ImportDelimitedText::delimiterError(p.delimiterType, p.delimiter);
    if (!delimiterError.isNull()) {
        fail(LogListModel::Error, delimiterError);
        return;
    }

    d_file.setFileName(p.pathToFile);
    // Nothing has been read yet, so a failure here only has the empty dataset to discard.
    if (!d_file.exists() || !d_file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        fail(LogListModel::Error,
            QStringLiteral("could not open file ") + LogText::quotedPath(p.pathToFile));
        return;
    }
    d_lineReader.setDevice(&d_file);

    emit startProgress(0, QStringLiteral("Importing file"), 0.0, double(d_file.size()));
    // Direct, because this thread is busy in the loop below and would deliver a queued call only
    // after doWork has returned.
    connect(d_progressTimer, &QTimer::timeout, this,
        &ImportDatasetFromSingleFileWorkerClass::updateFileProgress, Qt::DirectConnection);
    startProgressThread();

    // n counts the lines actually read, so that a file ending early is always noticed.
    qint64 n = 0;
    // A header number of 1 or less skips nothing, so the first line is then taken as the header.
    for (qint64 i = 1; i < p.lineNumberOfHeader && !d_lineReader.atEnd(); ++i) {
        d_lineReader.skipLine();
        ++n;
    }
    // Past the end there is no header: an empty one would still give the "[DUMMY]" token a
    // column of its own, named by nothing in the file.
    if (d_lineReader.atEnd()) {
        warnOfMissingLineFeeds();
        fail(LogListModel::Error,
            QStringLiteral("could not read header line %1: the file has %2 lines")
                .arg(qMax(p.lineNumberOfHeader, 1))
                .arg(n));
        return;
    }
    ++n;
    QStringList headerTokens = ImportLineReader::splitLine(
        d_lineReader.readLine(), p.delimiterType, p.delimiter, p.caseSensitivity);
    warnOfMissingLineFeeds();
    // In this mode the header has no label for the identifier column. A header of "s1", "s2" above
    // a line of "g1", "1", "2" becomes "[DUMMY]", "s1", "s2", so that both have three tokens and
    // the same index means the same column. It must happen before the tokens are counted and the
    // indexes checked.
    if (p.natureOfFirstLabelInHeader == 1)
        headerTokens.prepend(QStringLiteral("[DUMMY]"));
    const int numberOfHeaderTokens = headerTokens.size();

    const int rowColumn = p.indexAndLabelOfColumnDefiningRowIdentifiers.first;
    const int firstColumn = p.indexAndLabelOfColumnDefiningFirstDataColumn.first;
    const int secondColumn = p.indexAndLabelOfColumnDefiningSecondDataColumn.first;
    const QString indexError = ImportDelimitedText::columnIndexesError(
        rowColumn, firstColumn, secondColumn, numberOfHeaderTokens);
    if (!indexError.isNull()) {
        fail(LogListModel::Error, indexError);
        return;
    }
    const int step
        = ImportDelimitedText::columnStep(firstColumn, secondColumn, numberOfHeaderTokens);

    Header &columnHeader = d_baseDataset->header(BaseMatrix::column);
    const QVector<QString> columnIdentifiers
        = ImportDelimitedText::columns(headerTokens, firstColumn, step);
    for (const QString &identifier : columnIdentifiers)
        columnHeader.append(identifier);
    // The width each data line must have. It counts the labels taken from the header line, in the
    // same way as the values are counted below.
    const int numberOfColumns = columnIdentifiers.size();

    const qint64 linesToSkip = qint64(p.lineNumberOfFirstDataLine) - p.lineNumberOfHeader - 1;
    for (qint64 i = 0; i < linesToSkip && !d_lineReader.atEnd(); ++i) {
        d_lineReader.skipLine();
        ++n;
    }

    // Settled once, so that the type name is not compared again for each line.
    const bool readsDoubles = p.datasetDataType == QLatin1String("double");
    QString conversionErrors;
    // Reads until the file ends or n reaches the last requested line. A last line beyond the end
    // of the file costs only a warning, and the rows read so far are kept.
    while (true) {
        if (d_lineReader.atEnd()) {
            if (n != p.lineNumberOfLastDataLine)
                emit appendLogItem(LogListModel::Warning,
                    QStringLiteral("could not read until last data line requested"));
            break;
        }
        if (n == p.lineNumberOfLastDataLine)
            break;

        // Views into the line: the tokens are not copied, only the identifier and, for other
        // types than double, the values are.
        const QString line = d_lineReader.readLine();
        const QVector<QStringRef> tokens = ImportLineReader::splitLineIntoViews(
            line, p.delimiterType, p.delimiter, p.caseSensitivity);
        ++n;
        if (tokens.size() != numberOfHeaderTokens)
            emit appendLogItem(LogListModel::Warning,
                QStringLiteral("the number of tokens read at line %1 is unequal to the %2 tokens "
                               "detected in the header line")
                    .arg(n)
                    .arg(numberOfHeaderTokens));

        const QVector<QStringRef> values = ImportDelimitedText::columns(tokens, firstColumn, step);
        // A differing number of tokens is only a warning, but the chosen columns must give as many
        // values as there are column labels; otherwise the import fails and the rows already read
        // are lost.
        if (values.size() != numberOfColumns) {
            fail(LogListModel::Error,
                QStringLiteral(
                    "at line number %1 the number of data tokens %2 is unequal to the %3 "
                    "column labels detected in the header line")
                    .arg(n)
                    .arg(values.size())
                    .arg(numberOfColumns));
            return;
        }

        // A line too short to reach the identifier column gets an empty identifier instead of an
        // access out of range.
        const QString identifier
            = rowColumn < tokens.size() ? tokens.at(rowColumn).toString() : QString();
        // Cleared for each line, as the string is reused and old messages would otherwise show up
        // under a later line number.
        conversionErrors.clear();
        bool converted = true;
        // Doubles are parsed straight from the views. For the other types each value becomes a
        // string of its own, and the dataset converts it to its element type.
        if (readsDoubles) {
            const QVector<double> numbers
                = ConvertFunctions::textsToDoubles(values, &converted, &conversionErrors);
            d_baseDataset->appendVector<double>(identifier, numbers, BaseMatrix::row);
        } else {
            QVector<QString> texts;
            texts.reserve(values.size());
            for (const QStringRef &value : values)
                texts.append(value.toString());
            converted = d_baseDataset->appendVector<QString>(
                identifier, texts, BaseMatrix::row, &conversionErrors);
        }
        // A failed conversion is a warning with the line number; it does not end the import.
        if (!converted)
            emit appendLogItem(
                LogListModel::Warning, QStringLiteral("at line %1 ").arg(n) + conversionErrors);

        // An empty text makes fail log nothing, so the type passed here has no effect.
        if (QThread::currentThread()->isInterruptionRequested()) {
            fail(LogListModel::Message, QString());
            return;
        }
    }

    emit stopProgress(0);
    // The counts are logged while the member still points to the dataset.
    emit appendLogItem(LogListModel::Message,
        QStringLiteral("number of rows: ")
            + QString::number(d_baseDataset->header(BaseMatrix::row).count(false)));
    emit appendLogItem(LogListModel::Message,
        QStringLiteral("number of columns: ")
            + QString::number(d_baseDataset->header(BaseMatrix::column).count(false)));
    // The member is cleared before the dataset is handed on, so that neither the destructor nor
    // cancel can delete it once others may be using it.
    BaseDataset *baseDataset = d_baseDataset;
    d_baseDataset = nullptr;
    announceDataset(baseDataset);
    QThread::currentThread()->quit();
}
