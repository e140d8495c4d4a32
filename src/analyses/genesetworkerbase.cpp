/*
 * Turns the selected probes/genes and a list of gene-set files into the in-memory collections and
 * index files that the gene-set commands work from. setUpGeneSets drives the sequence: the
 * probes/genes are mapped to their keys first, because readGeneSetFile keeps a member only if that
 * mapping knows it, and then the files are read in their listed order. Identifiers, descriptions
 * and member sets are appended side by side, so one position addresses the same database in all
 * three. Limits, paths and selections come from the subclass through geneSetParameters(), and
 * rejected input shows as a log line together with a false return.
 */
#include "genesetworkerbase.h"

#include "basedataset.h"
#include "convertfunctions.h"
#include "genesetoutputfile.h"
#include "jsontext.h"
#include "logtext.h"
#include "membertally.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <limits>
#include <random>

#include <unistd.h>

GeneSetWorkerBase::GeneSetWorkerBase(QObject *parent)
    : BaseWorkerClass(parent)
{
}

GeneSetWorkerBase::~GeneSetWorkerBase() = default;

void GeneSetWorkerBase::updateFileProgress()
{
    emit updateProgress(1, double(d_geneSetLineReader.position()));
}

bool GeneSetWorkerBase::readGeneSetFile(const QString &fileName)
{
    d_geneSetFile.setFileName(fileName);
    if (!d_geneSetFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        emit appendLogItem(LogListModel::Error,
            QStringLiteral("could not open file: ") + LogText::quotedPath(fileName));
        return false;
    }
    d_geneSetLineReader.setDevice(&d_geneSetFile);

    // The progress scale is in bytes, from 0-like start to file size, to match the reader position
    // that updateFileProgress reports.
    emit startProgress(1,
        QStringLiteral("Importing gene set file ") + LogText::quotedPath(fileName), 1.0,
        double(d_geneSetFile.size()));
    // The direct connection runs the slot in the thread where the timer fires, so the progress
    // moves on while this thread is busy in the loop below and handles no events.
    connect(d_progressTimer, &QTimer::timeout, this, &GeneSetWorkerBase::updateFileProgress,
        Qt::DirectConnection);
    startProgressThread();

    // Undoes the set-up on every return below, the failing ones included. The progress thread is
    // stopped first because its slot asks the line reader for a position; only then are the file
    // closed and the reader detached from it.
    struct CloseOnExit
    {
        GeneSetWorkerBase *worker;
        ~CloseOnExit()
        {
            worker->stopProgressThread();
            worker->d_geneSetFile.close();
            worker->d_geneSetLineReader.setDevice(nullptr);
        }
    } closeOnExit { this };

    const int minimum = minimumSizeOfGeneSet();
    const int maximum = maximumSizeOfGeneSet();
    // Accepted sets gather in these locals and reach the members only after the last line, so an
    // early return leaves the collections as they were.
    QStringList identifiers;
    QStringList descriptions;
    QVector<QSet<QString>> memberSets;
    // Local to one call, so an identifier may occur again in another gene-set file; only a repeat
    // within this file is refused.
    QSet<QString> acceptedIdentifiers;
    int lineNumber = 0;
    while (!d_geneSetLineReader.atEnd()) {
        const QStringList fields
            = ImportLineReader::splitAtTabsSkippingEmptyFields(d_geneSetLineReader.readLine());
        ++lineNumber;
        // An identifier, a description and at least one member make three fields. Empty fields are
        // gone before the count, so a blank line ends the read with this error too.
        if (fields.count() < 3) {
            emit appendLogItem(LogListModel::Error,
                QStringLiteral("error at line number ") + QString::number(lineNumber)
                    + QStringLiteral(" in gene set file ") + LogText::quotedPath(fileName)
                    + QStringLiteral(", not enough tokens read"));
            return false;
        }

        const QString &identifier = fields.at(0);
        const QString &description = fields.at(1);
        // The set answers whether a member was seen and is what gets stored; the list keeps the
        // order of the file for the log text, since a QSet has no order to rely on.
        QSet<QString> members;
        QStringList membersInOrder;
        MemberTally repeated(QStringLiteral("repeated member"), QStringLiteral("repeated members"));
        for (int i = 2; i < fields.count(); ++i) {
            const QString &member = fields.at(i);
            // Members outside the selection are dropped without a message and before anything is
            // counted. A set of 600 names of which 450 are selected therefore passes a maximum of
            // 500.
            if (!d_identifierToIndex.contains(member))
                continue;
            if (members.contains(member)) {
                repeated.add(member);
                continue;
            }
            members.insert(member);
            membersInOrder.append(member);
        }
        if (!repeated.isEmpty())
            emit appendLogItem(LogListModel::Warning,
                repeated.warning(
                    QStringLiteral("gene set"), identifier, QStringLiteral("ignored")));

        // Both limits are inclusive: with 10 and 500, sets of 10 and of 500 members are kept. An
        // excluded set only gives a warning, and its identifier is not remembered, so a later set
        // in the file may still use it.
        if (members.count() < minimum || members.count() > maximum) {
            emit appendLogItem(LogListModel::Warning,
                QStringLiteral("exluded gene set from gene set file ")
                    + LogText::quotedPath(fileName) + QStringLiteral(", identifier ")
                    + LogText::quoted(identifier) + QStringLiteral(", description ")
                    + LogText::quoted(description) + QStringLiteral(", number of members ")
                    + QString::number(members.count()) + QStringLiteral(", members ")
                    + ConvertFunctions::toString(membersInOrder));
        } else if (acceptedIdentifiers.contains(identifier)) {
            emit appendLogItem(LogListModel::Warning,
                QStringLiteral("duplicate gene set identifier ") + LogText::quoted(identifier)
                    + QStringLiteral(" in gene set file ") + LogText::quotedPath(fileName));
            return false;
        } else {
            identifiers.append(identifier);
            descriptions.append(description);
            memberSets.append(members);
            acceptedIdentifiers.insert(identifier);
        }

        if (QThread::currentThread()->isInterruptionRequested())
            return false;
    }

    // One entry is appended even when no set was accepted, which keeps the database positions in
    // step with the positions of the files read.
    d_geneSetIdentifiers.append(identifiers);
    d_geneSetDescriptions.append(descriptions);
    d_geneSetMembers.append(memberSets);
    emit stopProgress(1);
    emit appendLogItem(LogListModel::Message,
        QStringLiteral("imported ") + QString::number(identifiers.count())
            + QStringLiteral(" gene sets from ") + LogText::quotedPath(fileName));
    return true;
}

// Both mapProbesToKeys and matchKeysAreUnique take their keys from here, so the uniqueness check
// compares the same text that the mapping stores.
QString GeneSetWorkerBase::matchKey(const BaseDataset &dataset, int index, const QString &label,
    BaseMatrix::Orientation orientation)
{
    return dataset.annotationValue(index, label, orientation).toString();
}

QStringList GeneSetWorkerBase::searchableKeyValues(const BaseDataset &dataset, int index,
    const QStringList &labels, BaseMatrix::Orientation orientation)
{
    QStringList values;
    for (const QVariant &value : dataset.annotationValues(index, labels, orientation))
        values.append(value.toString().remove(QLatin1Char('"')));
    return values;
}

QString GeneSetWorkerBase::searchableKey(const QStringList &values)
{
    // In the literal each pair of backslashes stands for one, so the twelve here give six in the
    // text. jsonLabel joins with three, which JSON escaping then doubles to the same six.
    return values.join(QStringLiteral(" \\\\\\\\\\\\ "));
}

QString GeneSetWorkerBase::jsonLabel(const QStringList &texts)
{
    return JsonText::stringLiteral(texts.join(QStringLiteral(" \\\\\\ ")));
}

// With 30 probes/genes, member counts of 25, 12, 40 and 12 give 12, 25: the 40 is left out and the
// second 12 is merged.
QVector<int> GeneSetWorkerBase::nullDistributionSizes(
    const QVector<QVector<QSet<QString>>> &geneSetMembers, int numberOfProbes)
{
    QVector<int> sizes;
    for (const QVector<QSet<QString>> &database : geneSetMembers)
        for (const QSet<QString> &members : database)
            if (members.count() <= numberOfProbes)
                sizes.append(members.count());
    // std::unique removes only neighbouring repeats, so the sort has to come first.
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

qint64 GeneSetWorkerBase::physicalMemoryInBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf gives -1 for a value it cannot determine; the largest qint64 then stands for no
    // known limit.
    if (pages <= 0 || pageSize <= 0)
        return std::numeric_limits<qint64>::max();
    // Both factors are widened before the product, which would overflow where long has 32 bits.
    return qint64(pages) * qint64(pageSize);
}

void GeneSetWorkerBase::addToCounter(std::atomic<double> &counter, double amount)
{
    double seen = counter.load();
    // A failed exchange loads the current value into seen, so the sum is formed afresh and no
    // other task's amount is lost. If seen is 3 and another task has made it 4, adding 1 stores 5
    // on the retry.
    while (!counter.compare_exchange_weak(seen, seen + amount)) { }
}

// The separate flag lets every value, 0 included, serve as a given seed.
void GeneSetWorkerBase::setRandomSeed(quint32 seed)
{
    d_seed = seed;
    d_seedGiven = true;
}

quint32 GeneSetWorkerBase::randomSeed() const
{
    if (d_seedGiven)
        return d_seed;
    // Without a given seed each call draws a new number, so a caller that needs the same seed
    // twice has to keep it.
    std::random_device randomDevice;
    return randomDevice();
}

bool GeneSetWorkerBase::stopRequested() const
{
    // While no worker thread is set this is false, so work called directly runs to its end.
    return d_workerThread && d_workerThread->isInterruptionRequested();
}

int GeneSetWorkerBase::minimumSizeOfGeneSet() const
{
    return geneSetParameters().d_minimumSizeOfGeneSet;
}

int GeneSetWorkerBase::maximumSizeOfGeneSet() const
{
    return geneSetParameters().d_maximumSizeOfGeneSet;
}

bool GeneSetWorkerBase::checkCommonParameters(const CheckTexts &texts)
{
    const GeneSetParameters &p = geneSetParameters();

    if (p.d_exportDirectory.isEmpty() || !QFileInfo(p.d_exportDirectory).isDir())
        return failCheck(QStringLiteral("no valid export directory : ")
            + LogText::quotedPath(p.d_exportDirectory));
    if (p.d_selectedVariableIdentifiersAndIndexes.first.isEmpty())
        return failCheck(texts.noVariablesSelected);
    const QStringList &probes = p.d_selectedItemIdentifiersAndIndexes.first;
    if (probes.isEmpty())
        return failCheck(QStringLiteral("no probes/genes selected"));
    if (p.d_geneSetFiles.isEmpty())
        return failCheck(texts.noGeneSetFilesSelected);
    for (const QString &file : p.d_geneSetFiles)
        if (!QFileInfo::exists(file))
            return failCheck(texts.invalidGeneSetFile + LogText::quotedPath(file));
    if (p.d_minimumSizeOfGeneSet > p.d_maximumSizeOfGeneSet)
        return failCheck(
            QStringLiteral("minimum number of genes in a gene set can not be higher than "
                           "the maximum number of genes"));
    // The set merges repeats, so a smaller count means a duplicate. These are the selected
    // identifiers; the annotation values used for matching are compared separately, in
    // matchKeysAreUnique.
    if (QSet<QString>(probes.begin(), probes.end()).count() != probes.count())
        return failCheck(QStringLiteral("duplicate probe/gene identifiers are not allowed"));
    // A minimum of 10 asks for at least 20 probes/genes. The arithmetic is in 64 bits because
    // doubling a large int minimum could overflow.
    if (qint64(probes.count()) < 2 * qint64(p.d_minimumSizeOfGeneSet))
        return failCheck(
            QStringLiteral("number of probe/gene identifiers should be at least a factor 2 "
                           "higher than the minimum number of genes in a gene set"));
    // Not covered by the factor above: a minimum of 1 would let 2 or 3 probes/genes through.
    if (probes.count() < 4)
        return failCheck(QStringLiteral("number of probe/gene identifiers should be at least 4"));
    return true;
}

void GeneSetWorkerBase::logPermutationAndOutputParameters()
{
    const GeneSetParameters &p = geneSetParameters();
    const auto parameter
        = [this](const QString &text) { emit appendLogItem(LogListModel::Parameter, text); };
    parameter(QStringLiteral("permutation mode: ")
        + (p.d_performPermutations ? QStringLiteral("enabled") : QStringLiteral("disabled")));
    if (p.d_performPermutations)
        parameter(QStringLiteral("number of permutation rounds: ")
            + QString::number(p.d_numberOfPermutations));
    parameter(QStringLiteral("output format: ") + LogText::quoted(p.d_outputFormat));
    parameter(QStringLiteral("export directory: ") + LogText::quotedPath(p.d_exportDirectory));
}

bool GeneSetWorkerBase::setUpGeneSets(const QString &progressText, const IndexEntry &entry)
{
    const GeneSetParameters &p = geneSetParameters();
    // Has to come before any gene-set file is read: with an empty mapping readGeneSetFile would
    // drop every member. The orientation is switched because the parameter names the other axis of
    // the dataset than the one the probes/genes lie on.
    if (!mapProbesToKeys(*p.d_dataset, p.d_selectedItemIdentifiersAndIndexes.second,
            p.d_annotationLabelUsedToMatch, p.d_annotationLabelsDefiningSearchableKeys,
            BaseMatrix::switchOrientation(p.d_orientation)))
        return false;

    // The comparison is exact, and any other format text selects the tab-delimited files.
    const bool json = p.d_outputFormat == QLatin1String("JSON");
    if (json)
        writeGeneSearchableKeysToIndex_json(p.d_exportDirectory);
    else
        writeGeneSearchableKeysToIndex_tabDelimited(p.d_exportDirectory);

    emit startProgress(0, progressText, 0.0, double(p.d_geneSetFiles.count()));
    GeneSetOutputFile indexFile(this);
    // Opened before the reading starts, so a file that cannot be made ends the run before the
    // gene-set files are parsed.
    if (!indexFile.open(p.d_exportDirectory + QStringLiteral("/dataBaseToIndex")
            + (json ? QStringLiteral(".json") : QStringLiteral(".txt"))))
        return false;
    GeneSetIndexFileWriter index(indexFile.stream(), json);
    for (int f = 0; f < p.d_geneSetFiles.count(); ++f) {
        const QString &file = p.d_geneSetFiles.at(f);
        // The index of a run that ends here is not committed: the earlier file stays.
        if (!readGeneSetFile(file))
            return false;
        // Called after the read, so the callback finds the sets of this file as the last entry of
        // the collections.
        entry(index, file, f);
        emit updateProgress(0, double(f + 1));
    }
    // Must precede the commit, so that whatever closes the index is in the stream when the file is
    // put in place.
    index.finish();
    if (!indexFile.commit())
        return false;
    emit stopProgress(0);
    return true;
}

QString GeneSetWorkerBase::makeDataBaseDirectory(int dataBaseIndex) const
{
    const QString &exportDirectory = geneSetParameters().d_exportDirectory;
    const QString dataBaseName = QStringLiteral("dataBase_") + QString::number(dataBaseIndex + 1);
    // mkpath also succeeds when the directory already exists, so a repeated run writes into the
    // same one.
    QDir(exportDirectory).mkpath(dataBaseName);
    return exportDirectory + QLatin1Char('/') + dataBaseName;
}

void GeneSetWorkerBase::writeGeneSetIndexEntry(GeneSetIndexFileWriter &index,
    const QStringList &identifiers, const QStringList &descriptions, int s)
{
    // The two formats count differently: the first gene set is 0 in the tab-delimited file and 1
    // in the JSON file. The gene index, by contrast, starts at 1 in both.
    index.writeEntry(identifiers.at(s) + QStringLiteral(" \\\\\\ ") + descriptions.at(s), s,
        jsonLabel({ identifiers.at(s), descriptions.at(s) }), s + 1);
}

bool GeneSetWorkerBase::failCheck(const QString &text)
{
    emit appendLogItem(LogListModel::Error, text);
    return false;
}

bool GeneSetWorkerBase::matchKeysAreUnique(const BaseDataset &dataset, const QList<int> &indexes,
    const QString &matchLabel, BaseMatrix::Orientation orientation)
{
    QStringList keys;
    QHash<QString, int> occurrences;
    for (const int index : indexes) {
        keys.append(matchKey(dataset, index, matchLabel, orientation));
        ++occurrences[keys.last()];
    }
    // The hash holds one entry per distinct key, so equal counts mean no repeats. Keys A, B, A
    // give 2 entries against 3 keys.
    if (occurrences.count() == keys.count())
        return true;
    emit appendLogItem(LogListModel::Error,
        QStringLiteral("detected duplicate identifiers for annotation label used to match "
                       "between geneset members and components"));
    // Going through the list rather than the hash keeps the selection order; for A, B, A the line
    // "A -> 2" is logged twice.
    for (const QString &key : keys)
        if (occurrences.value(key) > 1)
            emit appendLogItem(LogListModel::Error,
                key + QStringLiteral(" -> ") + QString::number(occurrences.value(key)));
    return false;
}

// Appends to the member lists while numbering from 0, so the lists must be empty at the call for
// the mapped positions to agree with them.
bool GeneSetWorkerBase::mapProbesToKeys(const BaseDataset &dataset, const QList<int> &indexes,
    const QString &matchLabel, const QStringList &searchableKeyLabels,
    BaseMatrix::Orientation orientation)
{
    const int n = indexes.count();
    emit startProgress(
        0, QStringLiteral("Constructing probe/gene identifier to index mapping"), 0.0, double(n));
    for (int i = 0; i < n; ++i) {
        const int index = indexes.at(i);
        const QString key = matchKey(dataset, index, matchLabel, orientation);
        d_identifiers.append(key);
        // The value is the position in the selection, not the index in the dataset. Inserting an
        // existing key replaces its value, so a repeated key would point to its last position
        // only.
        d_identifierToIndex.insert(key, i);
        const QStringList values
            = searchableKeyValues(dataset, index, searchableKeyLabels, orientation);
        d_searchableKeys.append(searchableKey(values));
        d_searchableKeyValues.append(values);
        // Tested after the appends, so a stopped run leaves the lists and the mapping filled up to
        // this probe/gene.
        if (stopRequested())
            return false;
        emit updateProgress(0, double(i + 1));
    }
    emit stopProgress(0);
    return true;
}

bool GeneSetWorkerBase::writeGeneSearchableKeysToIndex_tabDelimited(const QString &exportDirectory)
{
    GeneSetOutputFile file(this);
    if (!file.open(exportDirectory + QStringLiteral("/geneToIndex.txt")))
        return false;
    GeneSetIndexFileWriter index(file.stream(), false);
    // The JSON label stays empty because this writer was made for the tab-delimited form.
    for (int g = 0; g < d_searchableKeys.count(); ++g)
        index.writeEntry(d_searchableKeys.at(g), g + 1, QString(), g + 1);
    index.finish();
    return file.commit();
}

bool GeneSetWorkerBase::writeGeneSearchableKeysToIndex_json(const QString &exportDirectory)
{
    GeneSetOutputFile file(this);
    if (!file.open(exportDirectory + QStringLiteral("/geneToIndex.json")))
        return false;
    GeneSetIndexFileWriter index(file.stream(), true);
    // Starts from the separate values, not the joined searchable key, because jsonLabel puts in
    // its own separator and escapes the result.
    for (int g = 0; g < d_searchableKeyValues.count(); ++g)
        index.writeEntry(QString(), g + 1, jsonLabel(d_searchableKeyValues.at(g)), g + 1);
    index.finish();
    return file.commit();
}
