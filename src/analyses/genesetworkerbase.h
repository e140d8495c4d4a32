#ifndef GENESETWORKERBASE_H
#define GENESETWORKERBASE_H

#include "basematrix.h"
#include "baseworkerclass.h"
#include "functionsformultithreading.h"
#include "importlinereader.h"
#include "matrixoperations.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>
#include <type_traits>

class BaseDataset;
class GeneSetIndexFileWriter;
class QThread;

// What the gene-set commands share: the reader of gene-set definition files with the
// collections it fills, the match and searchable keys of the selected probes/genes, and the
// gene-set sizes that need a permutation null. The size limits come from the subclass's record.
class GeneSetWorkerBase : public BaseWorkerClass
{
    Q_OBJECT

public:
    // The fields both commands' records carry; each record adds its own tests.
    struct GeneSetParameters
    {
        QStringList d_annotationLabelsDefiningSearchableKeys;
        QString d_annotationLabelUsedToMatch;
        QSharedPointer<BaseDataset> d_dataset;
        QString d_exportDirectory;
        QStringList d_geneSetFiles;
        int d_maximumSizeOfGeneSet = 500;
        int d_minimumSizeOfGeneSet = 10;
        int d_numberOfPermutations = 1000;
        BaseMatrix::Orientation d_orientation = BaseMatrix::row;
        QString d_outputFormat;
        bool d_performPermutations = false;
        QPair<QStringList, QList<int>> d_selectedItemIdentifiersAndIndexes;
        QPair<QStringList, QList<int>> d_selectedVariableIdentifiersAndIndexes;
    };

    explicit GeneSetWorkerBase(QObject *parent = nullptr);
    ~GeneSetWorkerBase() override;

    // Reads one gene-set definition file and appends its accepted gene sets as one database
    // entry. False, with nothing appended, when the file cannot be opened, a line is malformed,
    // an accepted identifier repeats or the worker thread was asked to stop.
    bool readGeneSetFile(const QString &fileName);

    // The text of a probe/gene's annotation value under label: what gene-set members name.
    static QString matchKey(
        const BaseDataset &dataset, int index, const QString &label, BaseMatrix::Orientation);
    // The texts of its values under the labels, each with every double quote removed.
    static QStringList searchableKeyValues(const BaseDataset &dataset, int index,
        const QStringList &labels, BaseMatrix::Orientation orientation);
    // The values joined by a blank, six backslashes and a blank, as tab-delimited files show it.
    static QString searchableKey(const QStringList &values);
    // The JSON string of a label of several texts: joined by a blank, three backslashes and a
    // blank, then escaped, so that each separator carries six backslashes in the file.
    static QString jsonLabel(const QStringList &texts);

    // The distinct member counts of the accepted gene sets of every database, in increasing
    // order, none above the number of probes/genes: the sizes a permutation null is built for.
    static QVector<int> nullDistributionSizes(
        const QVector<QVector<QSet<QString>>> &geneSetMembers, int numberOfProbes);

    // The physical memory, the default budget of a run's estimate.
    static qint64 physicalMemoryInBytes();

    // Adds to a progress counter that several pool tasks advance.
    static void addToCounter(std::atomic<double> &counter, double amount);

    // Test hook: a fixed seed for the permutations (default: one draw of the random device).
    void setRandomSeed(quint32 seed);

    // "geneToIndex": the searchable key of each selected probe/gene with its 1-based position.
    bool writeGeneSearchableKeysToIndex_tabDelimited(const QString &exportDirectory);
    bool writeGeneSearchableKeysToIndex_json(const QString &exportDirectory);

    QFile d_geneSetFile;
    QHash<QString, int> d_identifierToIndex;
    QVector<QStringList> d_geneSetIdentifiers;
    QVector<QStringList> d_geneSetDescriptions;
    QVector<QVector<QSet<QString>>> d_geneSetMembers;
    // Per selected probe/gene, in selection order: its match key, its searchable key and the
    // values that make that key.
    QStringList d_identifiers;
    QStringList d_searchableKeys;
    QVector<QStringList> d_searchableKeyValues;

public slots:
    void updateFileProgress();

protected:
    // The subclass's record, read for the size limits, the checks and the set-up.
    virtual const GeneSetParameters &geneSetParameters() const = 0;
    int minimumSizeOfGeneSet() const;
    int maximumSizeOfGeneSet() const;

    // The checks both commands make first, in this order; the texts name what the command
    // calls its variables and its gene-set files.
    struct CheckTexts
    {
        QString noVariablesSelected;
        QString noGeneSetFilesSelected;
        QString invalidGeneSetFile;
    };
    bool checkCommonParameters(const CheckTexts &texts);
    // The parameter lines from "permutation mode" to "export directory".
    void logPermutationAndOutputParameters();
    // Maps the selected probes/genes to their keys, writes "geneToIndex", then reads every
    // gene-set file with progress in slot 0 under progressText and writes "dataBaseToIndex",
    // one entry(writer, file, position) per file. False when the run is to end.
    using IndexEntry
        = std::function<void(GeneSetIndexFileWriter &index, const QString &file, int position)>;
    bool setUpGeneSets(const QString &progressText, const IndexEntry &entry);
    // Makes "dataBase_<dataBaseIndex + 1>" in the export directory and gives its path.
    QString makeDataBaseDirectory(int dataBaseIndex) const;
    // The entry of gene set s of a database in its "geneSetToIndex" file.
    static void writeGeneSetIndexEntry(GeneSetIndexFileWriter &index,
        const QStringList &identifiers, const QStringList &descriptions, int s);

    // Logs text as an error and gives false, for the parameter checks.
    bool failCheck(const QString &text);
    // False, with the duplicate message and one line "<key> -> <count>" per probe/gene whose
    // match key repeats, when two of the probes/genes at indexes share a match key.
    bool matchKeysAreUnique(const BaseDataset &dataset, const QList<int> &indexes,
        const QString &matchLabel, BaseMatrix::Orientation orientation);
    // Fills the identifiers, the identifier-to-index mapping and the searchable keys of the
    // probes/genes at indexes, with progress in slot 0. False when the worker thread was asked
    // to stop.
    bool mapProbesToKeys(const BaseDataset &dataset, const QList<int> &indexes,
        const QString &matchLabel, const QStringList &searchableKeyLabels,
        BaseMatrix::Orientation orientation);
    bool stopRequested() const;
    // The seed the run's generator starts from.
    quint32 randomSeed() const;

    // task(items[i]) for every i, in slot i of the result, with progress in slot progressIndex
    // under label: the pool tasks take the items in their order (parallelFor, which finishes
    // with a busy pool), inside one task of a group that the progress monitor waits for. With a
    // counter, which the task advances up to counterMaximum, the monitor shows it; otherwise
    // it shows the number of items done.
    template <typename Item, typename Task>
    QVector<std::invoke_result_t<const Task &, const Item &>> mapInOrder(const QVector<Item> &items,
        const Task &task, int progressIndex, const QString &label,
        std::atomic<double> *counter = nullptr, double counterMaximum = 0.0);

    // The thread that runs doWork, whose stop request the pool tasks test too.
    QThread *d_workerThread = nullptr;

    // The file's read position for the progress thread, which must not touch d_geneSetFile.
    ImportLineReader d_geneSetLineReader;

private:
    bool d_seedGiven = false;
    quint32 d_seed = 0;
};

template <typename Item, typename Task>
QVector<std::invoke_result_t<const Task &, const Item &>> GeneSetWorkerBase::mapInOrder(
    const QVector<Item> &items, const Task &task, int progressIndex, const QString &label,
    std::atomic<double> *counter, double counterMaximum)
{
    using Result = std::invoke_result_t<const Task &, const Item &>;
    const int n = items.count();
    QVector<Result> results(n);
    Result *out = results.data();
    const Item *in = items.constData();
    std::atomic<double> itemsDone { 0.0 };
    FunctionsForMultiThreading::TaskGroup group;
    group.run([n, out, in, &task, counter, &itemsDone] {
        MatrixOperations::Detail::parallelFor(n, [out, in, &task, counter, &itemsDone](int i) {
            out[i] = task(in[i]);
            if (!counter)
                addToCounter(itemsDone, 1.0);
        });
    });
    const double minimum = 0.0;
    const double maximum = counter ? counterMaximum : double(n);
    monitorAndWait(group, progressIndex, label, counter ? *counter : itemsDone, minimum, maximum);
    return results;
}

#endif // GENESETWORKERBASE_H
