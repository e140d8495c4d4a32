/*
 * Scores modules, read from a tab-separated text file, for each selected variable of a dataset.
 * doWork checks and logs the parameters, reads the file in the chosen layout, fetches the values
 * and then fills a table with a row per variable and a column per module. The import keeps module
 * names and member lists in two parallel lists, which supply the column headers and the scoring
 * loop. A score is the weighted sum of the member values divided by the sum of the absolute
 * weights. A failed check or import ends the run before any table is made.
 */
#include "calculatemodulescoresworkerclass.h"

#include "basedataset.h"
#include "convertfunctions.h"
#include "logtext.h"
#include "membertally.h"
#include "notanumbertally.h"
#include "result.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QThread>

#include <cmath>

namespace {

bool interruptionRequested()
{
    return QThread::currentThread()->isInterruptionRequested();
}

// Why a module's score of a variable is not a number: a member's value or weight that is not
// finite, or weights that are all 0 (0 / 0).
NotANumberTally::Reason notANumberScore(
    const QVector<QPair<int, double>> &module, const QVector<double> &x)
{
    // Told apart before the weights are looked at, since an empty module would otherwise pass both
    // loops and count as having only zero weights.
    if (module.isEmpty())
        return NotANumberTally::TooFewValues;
    for (const QPair<int, double> &entry : module)
        if (!std::isfinite(x.at(entry.first)) || !std::isfinite(entry.second))
            return NotANumberTally::ValuesNotFinite;
    // Finite input with a weight other than 0 leaves overflow: weights 10 and 10 on values 1e308
    // and -1e308 make products of plus and minus infinity, whose sum is not a number.
    for (const QPair<int, double> &entry : module)
        if (entry.second != 0.0)
            return NotANumberTally::OtherReason;
    return NotANumberTally::AllWeightsZero;
}

} // namespace

// The order matters: doWork maps entries 0, 1 and 2 to the three layouts, and the dialog offers
// the same texts. Reordering them needs a change in doWork as well.
const QStringList &CalculateModuleScoresWorkerClass::formatTexts()
{
    static const QStringList texts { QStringLiteral("module defined by gene membership only"),
        QStringLiteral("module defined by gene membership and weight"),
        QStringLiteral("module defined by weight and gene membership") };
    return texts;
}

// The pointer must address a Parameters object, since the cast is unchecked. The file has no name
// yet; readModules names and opens it, then gives it to the reader again.
CalculateModuleScoresWorkerClass::CalculateModuleScoresWorkerClass(
    QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_parameters(*static_cast<Parameters *>(parameters))
    , d_lineReader(&d_moduleDefinitionFile)
{
}

CalculateModuleScoresWorkerClass::~CalculateModuleScoresWorkerClass() = default;

// Entry m belongs to entry m of moduleMembersAndWeights. Modules without a mapped member are in
// neither list.
const QStringList &CalculateModuleScoresWorkerClass::moduleIdentifiers() const
{
    return d_moduleIdentifiers;
}

const QVector<QVector<QPair<QString, double>>> &
CalculateModuleScoresWorkerClass::moduleMembersAndWeights() const
{
    return d_moduleMembersAndWeights;
}

// This reader and the two after it differ only in the layout passed on; false means an error was
// logged or a stop was requested.
bool CalculateModuleScoresWorkerClass::readModules_moduleDefinedByGeneMembershipOnly()
{
    return readModules(Layout::membershipOnly);
}

bool CalculateModuleScoresWorkerClass::readModules_moduleDefinedByGeneMembershipAndWeight()
{
    return readModules(Layout::memberThenWeight);
}

bool CalculateModuleScoresWorkerClass::readModules_moduleDefinedByWeightAndGeneMembership()
{
    return readModules(Layout::weightThenMember);
}

void CalculateModuleScoresWorkerClass::updateFileProgress()
{
    // Runs in the helper thread: reads the reader's published position, never the file.
    emit updateProgress(1, double(d_lineReader.position()));
}

// Reads one module per line: the identifier first, then members or pairs of member and weight.
// Modules are added to whatever the two lists already hold, and those from lines before a failing
// one stay there, so the return value decides whether the lists may be used.
bool CalculateModuleScoresWorkerClass::readModules(Layout layout)
{
    const QString &fileName = d_parameters.d_fileDefiningModules;
    d_moduleDefinitionFile.setFileName(fileName);
    if (!d_moduleDefinitionFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        emit appendLogItem(LogListModel::Error,
            QStringLiteral("could not open file: ") + LogText::quotedPath(fileName));
        return false;
    }
    d_lineReader.setDevice(&d_moduleDefinitionFile);

    const QStringList &itemIdentifiers = d_parameters.d_selectedItemIdentifiersAndIndexes.first;
    const QSet<QString> selectedItems(itemIdentifiers.cbegin(), itemIdentifiers.cend());

    emit startProgress(1, QStringLiteral("Importing module definitions"), 1,
        double(d_moduleDefinitionFile.size()));
    // Direct, so that the slot runs in the thread that emits the timeout; queued delivery to the
    // thread running this loop would wait until the loop had ended.
    connect(d_progressTimer, &QTimer::timeout, this,
        &CalculateModuleScoresWorkerClass::updateFileProgress, Qt::DirectConnection);
    startProgressThread();
    // The destructor cleans up on each way out of the function, the error returns included. The
    // file can be closed before the helper thread stops, because the timer slot asks the reader
    // for its position and not the file.
    struct EndOfRead
    {
        CalculateModuleScoresWorkerClass *worker;
        ~EndOfRead()
        {
            worker->d_moduleDefinitionFile.close();
            worker->stopProgressThread();
        }
    } endOfRead { this };

    const QString lineError = QStringLiteral("error at line number %1 in file defining modules ")
        + LogText::quotedPath(fileName);
    const bool weighted = layout != Layout::membershipOnly;
    int lineNumber = 0;
    while (!d_lineReader.atEnd()) {
        const QStringList fields
            = ImportLineReader::splitAtTabsSkippingEmptyFields(d_lineReader.readLine());
        ++lineNumber;
        // Three fields are the least for either kind of layout: an identifier with two members, or
        // with one member and its weight. A shorter line ends the import instead of being skipped.
        if (fields.count() < 3) {
            emit appendLogItem(LogListModel::Error,
                lineError.arg(lineNumber) + QStringLiteral(", not enough tokens read"));
            return false;
        }

        const QString &moduleIdentifier = fields.first();
        QVector<QPair<QString, double>> entries;
        QSet<QString> mappedMembers;
        MemberTally absent(QStringLiteral("member"), QStringLiteral("members"));
        MemberTally repeated(QStringLiteral("repeated member"), QStringLiteral("repeated members"));
        // Drops members outside the selection but keeps repeats, so a member listed twice counts
        // twice: values 4, 4 and 1 at weight 1 give 9 / 3 = 3. A null weight field stands for
        // weight 1.
        const auto addMember = [&](const QString &member, const QString *weightField) {
            if (!selectedItems.contains(member)) {
                absent.add(member);
                return;
            }
            if (mappedMembers.contains(member))
                repeated.add(member);
            else
                mappedMembers.insert(member);
            // Not a number reads as 0, without a message.
            entries.append(qMakePair(member, weightField ? weightField->toDouble() : 1.0));
        };

        if (!weighted) {
            for (int field = 1; field < fields.count(); ++field)
                addMember(fields.at(field), nullptr);
        } else {
            // The bound on field + 1 keeps the second access inside the line, so an unpaired last
            // field is left for the test below.
            for (int field = 1; field + 1 < fields.count(); field += 2) {
                if (layout == Layout::memberThenWeight)
                    addMember(fields.at(field), &fields.at(field + 1));
                else
                    addMember(fields.at(field + 1), &fields.at(field));
            }
        }
        // Before a left-over field refuses the line, as the warnings of its pairs are.
        if (!absent.isEmpty())
            emit appendLogItem(LogListModel::Warning,
                absent.warning(QStringLiteral("module"), moduleIdentifier,
                    QStringLiteral("not present in data set")));
        if (!repeated.isEmpty())
            emit appendLogItem(LogListModel::Warning,
                repeated.warning(
                    QStringLiteral("module"), moduleIdentifier, QStringLiteral("added again")));
        // The identifier is not part of a pair. With 6 fields, 5 follow it: two pairs and one left
        // over, so the import fails.
        if (weighted && (fields.count() - 1) % 2 != 0) {
            emit appendLogItem(LogListModel::Error,
                lineError.arg(lineNumber)
                    + QStringLiteral(", probably mismatch between number of member "
                                     "identifiers and weights"));
            return false;
        }

        if (interruptionRequested())
            return false;

        // The module is dropped before either list is appended to, which keeps the two aligned,
        // and the import goes on with the next line.
        if (entries.isEmpty()) {
            emit appendLogItem(LogListModel::Warning,
                QStringLiteral("module ") + LogText::quoted(moduleIdentifier)
                    + QStringLiteral(" has no members that could be mapped to the data set and "
                                     "there for omitted from further analysis"));
            continue;
        }
        d_moduleIdentifiers.append(moduleIdentifier);
        d_moduleMembersAndWeights.append(entries);
        // Count and names come from the set, so a repeated member shows once and the order need
        // not follow the file.
        emit appendLogItem(LogListModel::Message,
            QStringLiteral("the score for module ") + LogText::quoted(moduleIdentifier)
                + QStringLiteral(" will be calculated with the following mapped members (n=")
                + QString::number(mappedMembers.count()) + QStringLiteral("): ")
                + ConvertFunctions::toString(QStringList(mappedMembers.values())));
    }

    emit stopProgress(1);
    emit appendLogItem(LogListModel::Message,
        QStringLiteral("imported ") + QString::number(d_moduleMembersAndWeights.count())
            + QStringLiteral(" modules from ") + LogText::quotedPath(fileName));
    return true;
}

bool CalculateModuleScoresWorkerClass::checkInputParameters()
{
    const Parameters &p = d_parameters;
    if (!p.d_exportDirectory.isEmpty() && !QDir(p.d_exportDirectory).exists()) {
        emit appendLogItem(LogListModel::Error,
            QStringLiteral("no valid export directory : ")
                + LogText::quotedPath(p.d_exportDirectory));
        return false;
    }
    if (p.d_selectedVariableIdentifiersAndIndexes.second.isEmpty()) {
        emit appendLogItem(LogListModel::Error, QStringLiteral("no variables selected"));
        return false;
    }
    const QStringList &items = p.d_selectedItemIdentifiersAndIndexes.first;
    if (items.isEmpty()) {
        emit appendLogItem(LogListModel::Error, QStringLiteral("no items selected"));
        return false;
    }
    // Scoring finds a member's value through a hash that holds one position per identifier. With
    // A, B, A the set has 2 entries against 3 in the list, and the run is refused.
    if (QSet<QString>(items.cbegin(), items.cend()).count() != items.count()) {
        emit appendLogItem(
            LogListModel::Error, QStringLiteral("duplicate item identifiers are not allowed"));
        return false;
    }
    return true;
}

void CalculateModuleScoresWorkerClass::doWork()
{
    emit processStarted(QStringLiteral("calculate module scores"));
    if (!checkInputParameters()) {
        QThread::currentThread()->quit();
        return;
    }
    const Parameters &p = d_parameters;
    if (p.d_exportDirectory.isEmpty())
        announceResult(new Result(nullptr, QStringLiteral("Calculate module scores")));

    const auto parameter
        = [this](const QString &text) { emit appendLogItem(LogListModel::Parameter, text); };
    const QList<int> &variableIndexes = p.d_selectedVariableIdentifiersAndIndexes.second;
    const QList<int> &itemIndexes = p.d_selectedItemIdentifiersAndIndexes.second;
    parameter(QStringLiteral("dataset: ") + LogText::quoted(p.d_dataset->name()));
    parameter(QStringLiteral("orientation: ") + BaseMatrix::orientationToString(p.d_orientation));
    parameter(QStringLiteral("number of variables selected: ")
        + QString::number(variableIndexes.count()));
    parameter(QStringLiteral("number of items selected: ") + QString::number(itemIndexes.count()));
    parameter(
        QStringLiteral("file defining modules: ") + LogText::quotedPath(p.d_fileDefiningModules));
    parameter(
        QStringLiteral("format of file defining modules: ") + p.d_formatOfFileDefiningModules);
    if (!p.d_exportDirectory.isEmpty())
        parameter(QStringLiteral("export directory: ") + LogText::quotedPath(p.d_exportDirectory));

    bool read = true;
    if (p.d_formatOfFileDefiningModules == formatTexts().at(0))
        read = readModules_moduleDefinedByGeneMembershipOnly();
    else if (p.d_formatOfFileDefiningModules == formatTexts().at(1))
        read = readModules_moduleDefinedByGeneMembershipAndWeight();
    else if (p.d_formatOfFileDefiningModules == formatTexts().at(2))
        read = readModules_moduleDefinedByWeightAndGeneMembership();
    if (!read) {
        QThread::currentThread()->quit();
        return;
    }

    const BaseMatrix &matrix = *p.d_dataset->baseMatrix();
    emit startProgress(0, QStringLiteral("Fetching data"), 0, variableIndexes.count());
    // Maps an identifier to its position in the selection, not to its index in the dataset. For A,
    // B, C at indexes 4, 7, 9, B gives 1, which is where its value stands in each fetched vector.
    QHash<QString, int> itemPositions;
    const QStringList &itemIdentifiers = p.d_selectedItemIdentifiersAndIndexes.first;
    for (int position = 0; position < itemIdentifiers.count(); ++position)
        itemPositions.insert(itemIdentifiers.at(position), position);
    QVector<QVector<double>> values;
    values.reserve(variableIndexes.count());
    for (int v = 0; v < variableIndexes.count(); ++v) {
        values.append(matrix.vectorOfDouble(variableIndexes.at(v), itemIndexes, p.d_orientation));
        emit updateProgress(0, v + 1);
    }
    emit stopProgress(0);

    // Member positions once per module entry instead of one hash lookup per variable.
    QVector<QVector<QPair<int, double>>> modules;
    modules.reserve(d_moduleMembersAndWeights.count());
    for (const QVector<QPair<QString, double>> &entries : d_moduleMembersAndWeights) {
        QVector<QPair<int, double>> positioned;
        positioned.reserve(entries.count());
        // value() would return position 0 for an unknown identifier, but readModules let through
        // only members of this same selection.
        for (const QPair<QString, double> &entry : entries)
            positioned.append(qMakePair(itemPositions.value(entry.first), entry.second));
        modules.append(positioned);
    }

    emit startProgress(0, QStringLiteral("Processing samples"), 0, variableIndexes.count());
    QVector<QVector<QVariant>> rows;
    rows.reserve(variableIndexes.count());
    NotANumberTally notANumber;
    for (int v = 0; v < variableIndexes.count(); ++v) {
        emit startProgress(1, QStringLiteral("Processing modules"), 0, modules.count());
        // Annotation values come first and scores after them, matching the column headers, which
        // put the labels before the module identifiers.
        QVector<QVariant> row = p.d_annotationLabels.isEmpty()
            ? QVector<QVariant>()
            : p.d_dataset
                  ->annotationValues(variableIndexes.at(v), p.d_annotationLabels, p.d_orientation)
                  .toVector();
        row.reserve(row.count() + modules.count());
        const QVector<double> &x = values.at(v);
        for (int m = 0; m < modules.count(); ++m) {
            double numerator = 0.0;
            double denominator = 0.0;
            // Absolute weights keep a negative weight from cancelling the divisor: values 3 and 4
            // with weights 2 and -1 give (6 - 4) / (2 + 1) = 0.67. With all weights 1 this is the
            // plain mean.
            for (const QPair<int, double> &entry : modules.at(m)) {
                numerator += entry.second * x.at(entry.first);
                denominator += std::fabs(entry.second);
            }
            const double score = numerator / denominator;
            // A score that is not a number stays in the table and is tallied for one warning at
            // the end; an infinite score is not tallied.
            if (std::isnan(score))
                notANumber.add(notANumberScore(modules.at(m), x));
            row.append(score);
            // A stop here discards the rows built so far, and no table is handed over.
            if (interruptionRequested()) {
                QThread::currentThread()->quit();
                return;
            }
            emit updateProgress(1, m + 1);
        }
        rows.append(row);
        emit stopProgress(1);
        if (interruptionRequested()) {
            QThread::currentThread()->quit();
            return;
        }
        emit updateProgress(0, v + 1);
    }
    emit stopProgress(0);
    // The pair count is widened to 64 bits before multiplying, since 50000 variables by 50000
    // modules make 2.5 billion, beyond a 32-bit int.
    if (notANumber.count() > 0)
        emit appendLogItem(LogListModel::Warning,
            notANumber.warning(QStringLiteral("score"),
                qint64(variableIndexes.count()) * modules.count(),
                QStringLiteral("pairs of variable and module")));

    // Row names are the variable identifiers, in the order the rows were built.
    if (processTableResult<QVariant>(QStringLiteral("Module scores"),
            p.d_annotationLabels + d_moduleIdentifiers,
            p.d_selectedVariableIdentifiersAndIndexes.first, rows, p.d_exportDirectory))
        QThread::currentThread()->quit();
}
