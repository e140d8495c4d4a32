/*
 * Reads annotation values from a delimited text file and writes them straight into the annotations
 * of a dataset that is already in use. doWork logs the settings, checks them, reads the header
 * line for the labels and then handles one data line at a time, while a timer reports the position
 * in the file. Changes to the dataset lie between annotationsBeginChange and annotationsEndChange,
 * so each way out after the first signal has to emit the second. Each way out also quits the
 * thread, whose event loop would otherwise go on running after doWork returns.
 */
#include "importannotationsworkerclass.h"

#include "annotations.h"
#include "basedataset.h"
#include "header.h"
#include "importdelimitedtext.h"
#include "logtext.h"

#include <QThread>

// Copies the parameters, shared dataset pointer included, so the caller's block may go as soon as
// the constructor returns. The pointer must not be null and must point to this class's Parameters,
// as the cast checks neither.
ImportAnnotationsWorkerClass::ImportAnnotationsWorkerClass(QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_parameters(*static_cast<Parameters *>(parameters))
{
}

ImportAnnotationsWorkerClass::~ImportAnnotationsWorkerClass()
{
    // The progress tick reads the line reader: stop it before the reader and the file go.
    stopProgressThread();
}

// The reference points into the worker and is valid only as long as the worker is.
const ImportAnnotationsWorkerClass::Parameters &ImportAnnotationsWorkerClass::parameters() const
{
    return d_parameters;
}

// Called directly by the timer's signal while doWork is still busy in its read loop, so it should
// do no more than read the position and emit.
void ImportAnnotationsWorkerClass::updateFileProgress()
{
    emit updateProgress(0, double(d_lineReader.position()));
}

void ImportAnnotationsWorkerClass::doWork()
{
    const Parameters &p = d_parameters;
    const BaseMatrix::Orientation orientation = p.orientation;
    const QString o = BaseMatrix::orientationToString(orientation);
    emit processStarted(QStringLiteral("import ") + o + QStringLiteral(" annotations"));

    // Tested before the parameters are logged, because the first of those lines already asks the
    // dataset for its name.
    if (!p.dataset) {
        emit appendLogItem(LogListModel::Error,
            QStringLiteral("could not import ") + o
                + QStringLiteral(" annotations, no dataset selected"));
        QThread::currentThread()->quit();
        return;
    }

    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("import ") + o + QStringLiteral(" annotations for dataset ")
            + LogText::quoted(p.dataset->name()));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("path to file: ") + LogText::quotedPath(p.pathToFile));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("line number of header containing annotation labels: ")
            + QString::number(p.lineNumberOfHeader));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("line number of first annotations line: ")
            + QString::number(p.lineNumberOfFirstDataLine));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("line number of last annotations line: ")
            + QString::number(p.lineNumberOfLastDataLine));
    const auto columnLine = [](const char *what, const QPair<int, QString> &indexAndLabel) {
        return QLatin1String(what) + QString::number(indexAndLabel.first)
            + QStringLiteral(", label ") + LogText::quoted(indexAndLabel.second);
    };
    emit appendLogItem(LogListModel::Parameter,
        columnLine("column defining row identifiers: index ",
            p.indexAndLabelOfColumnDefiningRowIdentifiers));
    emit appendLogItem(LogListModel::Parameter,
        columnLine("column defining first annotation column: index ",
            p.indexAndLabelOfColumnDefiningFirstDataColumn));
    emit appendLogItem(LogListModel::Parameter,
        columnLine("column defining second annotation column: index ",
            p.indexAndLabelOfColumnDefiningSecondDataColumn));
    for (const QString &line : ImportDelimitedText::delimiterParameterLines(
             p.delimiterType, p.delimiter, p.caseSensitivity))
        emit appendLogItem(LogListModel::Parameter, line);

    const QString delimiterError
        = ImportDelimitedText::delimiterError(p.delimiterType, p.delimiter);
    // A null string means no error here, which is not the same as an empty one: an empty but
    // non-null text would still stop the import.
    if (!delimiterError.isNull()) {
        emit appendLogItem(LogListModel::Error, delimiterError);
        QThread::currentThread()->quit();
        return;
    }

    // Both references point into the dataset; the shared pointer in d_parameters keeps it alive
    // for as long as the worker exists.
    Annotations &annotations = p.dataset->annotations(orientation);
    const Header &header = p.dataset->header(orientation);

    d_file.setFileName(p.pathToFile);
    if (!d_file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        emit appendLogItem(LogListModel::Error,
            QStringLiteral("could not open file ") + LogText::quotedPath(p.pathToFile)
                + QStringLiteral(" -> ") + d_file.errorString());
        QThread::currentThread()->quit();
        return;
    }
    d_lineReader.setDevice(&d_file);

    // The file size is the upper end of the progress scale, against which updateFileProgress
    // reports the reader's position.
    emit startProgress(0, QStringLiteral("Importing file"), 0.0, double(d_file.size()));
    // The direct connection runs the slot in the thread where the timer fires. A queued call would
    // wait for this thread's event loop, which gets no turn until doWork returns.
    connect(d_progressTimer, &QTimer::timeout, this,
        &ImportAnnotationsWorkerClass::updateFileProgress, Qt::DirectConnection);
    startProgressThread();

    // n counts the lines actually read, so that a file ending early is always noticed.
    qint64 n = 0;
    for (qint64 i = 1; i < p.lineNumberOfHeader && !d_lineReader.atEnd(); ++i) {
        d_lineReader.skipLine();
        ++n;
    }
    // Counted only when there is a line left to read, so a file that ends before its header does
    // not push n past its real length.
    if (!d_lineReader.atEnd())
        ++n;
    const QStringList headerTokens = ImportLineReader::splitLine(
        d_lineReader.readLine(), p.delimiterType, p.delimiter, p.caseSensitivity);
    // Up to the header: once a line feed is read, the rest of the file has line ends.
    if (d_lineReader.readCarriageReturnsWithoutLineFeed())
        emit appendLogItem(LogListModel::Warning, ImportDelimitedText::noLineFeedWarning());
    const int numberOfHeaderTokens = headerTokens.size();
    // One column would have to hold both the identifiers and the values. A delimiter that does not
    // occur in the header also ends up here, as the line then stays a single token.
    if (numberOfHeaderTokens < 2) {
        emit appendLogItem(
            LogListModel::Error, QStringLiteral("header line needs at least two columns"));
        QThread::currentThread()->quit();
        return;
    }

    const int rowColumn = p.indexAndLabelOfColumnDefiningRowIdentifiers.first;
    const int firstColumn = p.indexAndLabelOfColumnDefiningFirstDataColumn.first;
    const int secondColumn = p.indexAndLabelOfColumnDefiningSecondDataColumn.first;
    // Checked against the header before the step is worked out and before the dataset is touched,
    // so a bad index leaves the annotations as they were.
    const QString indexError = ImportDelimitedText::columnIndexesError(
        rowColumn, firstColumn, secondColumn, numberOfHeaderTokens);
    if (!indexError.isNull()) {
        emit appendLogItem(LogListModel::Error, indexError);
        QThread::currentThread()->quit();
        return;
    }
    const int step
        = ImportDelimitedText::columnStep(firstColumn, secondColumn, numberOfHeaderTokens);

    const QUuid uuid = p.dataset->universallyUniqueIdentifier();
    emit annotationsBeginChange(uuid, orientation);

    // Values go to every annotation column of the header, also to labels that already exist, so
    // that importing a file again adds what is missing and changes nothing else.
    const QVector<QString> labels = ImportDelimitedText::columns(headerTokens, firstColumn, step);
    // Holds only the labels this run has added, so that abandon does not remove labels the dataset
    // had before.
    QStringList labelsAdded;
    for (const QString &label : labels) {
        if (annotations.appendLabel(label))
            labelsAdded.append(label);
        else
            emit appendLogItem(LogListModel::Warning,
                QStringLiteral("annotation label ") + LogText::quoted(label)
                    + QStringLiteral(" is allready present in ") + o
                    + QStringLiteral(" annotations"));
    }

    const qint64 linesToSkip = qint64(p.lineNumberOfFirstDataLine) - p.lineNumberOfHeader - 1;
    for (qint64 i = 0; i < linesToSkip && !d_lineReader.atEnd(); ++i) {
        d_lineReader.skipLine();
        ++n;
    }

    // Ends an import that has begun to change the dataset: it takes back the added labels, closes
    // the change and quits the thread. It does not leave doWork, so the caller must return right
    // after it.
    const auto abandon = [&]() {
        annotations.removeLabels(labelsAdded);
        emit annotationsEndChange(uuid, orientation);
        QThread::currentThread()->quit();
    };

    while (true) {
        if (d_lineReader.atEnd()) {
            if (n != p.lineNumberOfLastDataLine)
                emit appendLogItem(LogListModel::Warning,
                    QStringLiteral("could not read until last data line requested"));
            break;
        }
        if (n == p.lineNumberOfLastDataLine)
            break;

        const QStringList tokens = ImportLineReader::splitLine(
            d_lineReader.readLine(), p.delimiterType, p.delimiter, p.caseSensitivity);
        ++n;
        // The size test must come first, as at() needs a valid index. Lines too short to hold an
        // identifier, and lines whose identifier is not in the dataset, are passed over without a
        // message.
        if (rowColumn < tokens.size() && header.contains(tokens.at(rowColumn))) {
            const QString &identifier = tokens.at(rowColumn);
            if (tokens.size() != numberOfHeaderTokens)
                emit appendLogItem(LogListModel::Warning,
                    QStringLiteral("the number of tokens read at line %1 is unequal to the %2 "
                                   "tokens detected in the header line")
                        .arg(n)
                        .arg(numberOfHeaderTokens));
            const QVector<QString> values = ImportDelimitedText::columns(tokens, firstColumn, step);
            // A different token count alone is only a warning; the import stops when the chosen
            // columns do not give one value for each label, since values and labels are paired by
            // position below.
            if (values.size() != labels.size()) {
                emit appendLogItem(LogListModel::Error,
                    QStringLiteral("the number of annotation tokens %1 is unequal to the %2 "
                                   "annotation labels detected in the header line")
                        .arg(values.size())
                        .arg(labels.size()));
                abandon();
                return;
            }
            for (int i = 0; i < labels.size(); ++i) {
                // A value that is refused is logged beside the one in place, and the import goes
                // on with the next label.
                if (!annotations.appendValue<QString>(identifier, labels.at(i), values.at(i)))
                    emit appendLogItem(LogListModel::Warning,
                        QStringLiteral("discordant annotation value for identifier ")
                            + LogText::quoted(identifier) + QStringLiteral(", label ")
                            + LogText::quoted(labels.at(i)) + QStringLiteral(", value to set ")
                            + LogText::quoted(values.at(i)) + QStringLiteral(", current value ")
                            + LogText::quoted(
                                annotations.value(identifier, labels.at(i)).toString()));
            }
        }

        // Asked once per line, also for lines passed over above, so a cancelled import stops after
        // the current line at the latest.
        if (QThread::currentThread()->isInterruptionRequested()) {
            abandon();
            return;
        }
    }

    emit stopProgress(0);
    emit annotationsEndChange(uuid, orientation);
    QThread::currentThread()->quit();
}
