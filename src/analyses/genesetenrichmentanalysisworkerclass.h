#ifndef GENESETENRICHMENTANALYSISWORKERCLASS_H
#define GENESETENRICHMENTANALYSISWORKERCLASS_H

#include "basedataset.h"
#include "basematrix.h"
#include "genesetworkerbase.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <memory>
#include <mutex>
#include <random>

// Asks, for every gene set of the chosen databases and every selected ranked gene list, how far
// the members stand apart from the other probes/genes in that list. Everything goes to files in
// the export directory.
class GeneSetEnrichmentAnalysisWorkerClass : public GeneSetWorkerBase
{
    Q_OBJECT

public:
    // The record both commands share, and this command's own fields.
    struct Parameters : GeneSetParameters
    {
        QString d_testToDefineEnrichment;
    };

    // One gene set against one ranked gene list.
    struct EnrichmentDataElement
    {
        int geneSetIndex = 0;
        int rankedGenesListIndex = 0;
        int dataBaseIndex = 0;
        int nGenes = 0;
        double zTransformedPValue = 0.0;
    };

    // The values of one ranked gene list with the members labelled 0 and the rest 1.
    using RankingMetric
        = double (*)(const QVector<double> &values, const QVector<unsigned int> &labels);
    using RankedGenesList = QVector<QPair<int, double>>;

    GeneSetEnrichmentAnalysisWorkerClass(QObject *parent, void *parameters);
    ~GeneSetEnrichmentAnalysisWorkerClass() override;

    static const QStringList &testNames();
    // Null for a name that is none of testNames().
    static RankingMetric rankingMetric(const QString &name, bool performPermutations);

    static QPair<QVector<double>, QVector<unsigned int>> filterOutNaNs(
        const QVector<double> &values, QVector<unsigned int> &labels);

    // (position, value) of the values that are not NaN, largest value first.
    static RankedGenesList sortedRankedGenesList(const QVector<double> &values);
    // Descending, NaN last; equal values in no defined order.
    static void sortDescending(QVector<double> &values);
    static void sortByDescendingAbsoluteZ(QVector<EnrichmentDataElement> &elements);
    static void sortByDescendingAbsoluteZ(QVector<const EnrichmentDataElement *> &elements);

    // The share of the null row (descending, NaN last) on the weak side of |x|: strictly below
    // it, or strictly above it for a statistic that shrinks as the groups separate. NaN for NaN.
    static double empiricalValue(
        double x, const QVector<double> &nullRow, int numberOfPermutations, bool smallerIsStronger);

    // The tests of every list, built once per null step for the blocks to share.
    struct NullPreparation;
    // What the permutation null of one gene-set size draws on; the mutex guards the generator.
    struct NullContext
    {
        const QVector<QVector<double>> *data = nullptr;
        RankingMetric metric = nullptr;
        int numberOfProbes = 0;
        int numberOfPermutations = 0;
        std::mt19937 *generator = nullptr;
        std::mutex *mutex = nullptr;
        std::atomic<double> *counter = nullptr;
        const QThread *thread = nullptr;
        // Optional: without it every block builds its own tests.
        std::shared_ptr<const NullPreparation> prepared;
    };
    // The lists' tests for the regrouping null of metric, built over the global pool; null when
    // the metric has no regrouped form.
    static std::shared_ptr<const NullPreparation> prepareNull(
        const QVector<QVector<double>> &data, RankingMetric metric);
    // A share of the rounds of one size's null: with few sizes, whole sizes would leave pool
    // threads idle.
    struct NullBlock
    {
        int size = 0;
        int rounds = 0;
    };
    // Splits the rounds of every size into blocks of about equal work, enough of them for
    // threadCount threads to stay busy to the end, none under minimumRounds rounds; a size stays
    // whole when sizes alone suffice.
    static QVector<NullBlock> nullBlocks(const QVector<int> &sizes, int numberOfPermutations,
        int threadCount, int minimumRounds = 100);
    // The least rounds worth a block of metric's null: a block first builds its tests, a
    // grouping per list, which a hundred rounds repay; the rank test's blocks only share the
    // ranks of prepareNull and build nothing, so smaller blocks balance the threads better.
    static int minimumRoundsPerNullBlock(RankingMetric metric);
    // One row per ranked gene list with |metric| of each of the block's rounds, sorted
    // descending, NaN last. The block shuffles with its own engine, seeded once from the shared
    // generator, so the blocks do not queue for the lock. Ends early, with what it has, when the
    // thread is asked to stop.
    static QVector<QVector<double>> nullDistribution(
        const NullContext &context, const NullBlock &block);
    // Per size, the rows of its blocks joined and sorted; results are in the order of blocks,
    // in which the blocks of one size follow each other, as nullBlocks gives them.
    static QHash<int, QVector<QVector<double>>> joinNullBlocks(
        const QVector<NullBlock> &blocks, const QList<QVector<QVector<double>>> &results);

    bool checkInputParameters();

    bool writeSortedRankedGenesList_tabDelimited(
        int rankedGenesListIndex, RankedGenesList list, const QString &exportDirectory);
    bool writeSortedRankedGenesList_json(
        int rankedGenesListIndex, RankedGenesList list, const QString &exportDirectory);
    bool writeGeneRankInfoToFile_tabDelimited(int geneIndex, const QVector<QVector<double>> &data,
        const QVector<QVector<int>> &geneRanks, const QString &exportDirectory);
    bool writeGeneRankInfoToFile_json(int geneIndex, const QVector<QVector<double>> &data,
        const QVector<QVector<int>> &geneRanks, const QString &exportDirectory);
    // places: the members' 0-based places in list, ascending.
    bool writeGeneSetMembersToFile_tabDelimited(int geneSetIndex, int rankedGenesListIndex,
        const QVector<int> &places, const RankedGenesList &list, const QString &dataBaseDirectory);
    bool writeGeneSetMembersToFile_json(int geneSetIndex, int rankedGenesListIndex,
        const QVector<int> &places, const RankedGenesList &list, const QString &dataBaseDirectory);
    bool writeEnrichmentFromGeneSetPerspectiveToFile_tabDelimited(int geneSetIndex,
        const QStringList &rankedGenesListIdentifiers,
        const QVector<const EnrichmentDataElement *> &elements, const QString &dataBaseDirectory);
    bool writeEnrichmentFromGeneSetPerspectiveToFile_json(int geneSetIndex,
        const QStringList &rankedGenesListIdentifiers,
        const QVector<const EnrichmentDataElement *> &elements, const QString &dataBaseDirectory);
    bool writeMatrixWithZTransformedPValues_tabDelimited(int dataBaseIndex,
        const QVector<QVector<EnrichmentDataElement>> &results, const QString &exportDirectory,
        const QStringList &rankedGenesListIdentifiers, const QStringList &geneSetIdentifiers,
        const QStringList &geneSetDescriptions);
    bool writeMatrixWithZTransformedPValues_json(int dataBaseIndex,
        const QVector<QVector<EnrichmentDataElement>> &results, const QString &exportDirectory,
        const QStringList &rankedGenesListIdentifiers, const QStringList &geneSetIdentifiers);
    bool writeEnrichmentFromRankedGenesListPerspectiveToFile_tabDelimited(int rankedGenesListIndex,
        const QStringList &geneSetIdentifiers, const QStringList &geneSetDescriptions,
        QVector<EnrichmentDataElement> elements, const QString &dataBaseDirectory);
    bool writeEnrichmentFromRankedGenesListPerspectiveToFile_json(int rankedGenesListIndex,
        const QStringList &geneSetIdentifiers, const QStringList &geneSetDescriptions,
        QVector<EnrichmentDataElement> elements, const QString &dataBaseDirectory);

public slots:
    void doWork() override;

protected:
    const GeneSetParameters &geneSetParameters() const override;

private:
    struct NullTask;
    struct GeneSetTask;

    QVector<EnrichmentDataElement> enrichmentOfGeneSet(
        int geneSetIndex, int dataBaseIndex, const QString &dataBaseDirectory);

    Parameters d_parameters;

    // State of one run, read by the pool tasks.
    RankingMetric d_metric = nullptr;
    bool d_smallerIsStronger = false;
    // With permutations, the value takes the sign of the observed metric.
    bool d_signsEmpiricalValue = false;
    QVector<QVector<double>> d_data;
    QVector<RankedGenesList> d_sortedRankedGenesLists;
    // Per probe/gene its 1-based place in each sorted list, 0 where it has no value.
    QVector<QVector<int>> d_geneRanks;
    QVector<int> d_nullSizes;
    QVector<NullBlock> d_nullBlocks;
    QHash<int, QVector<QVector<double>>> d_nullDistributions;
    // A lock the thread sanitizer sees, unlike QMutex.
    std::mutex d_mutex;
    std::mt19937 d_randomGenerator;
    std::atomic<double> d_progressCounter { 0.0 };
    NullContext d_nullContext;
};

#endif // GENESETENRICHMENTANALYSISWORKERCLASS_H
