#ifndef CREATEGENENETWORKWORKERCLASS_H
#define CREATEGENENETWORKWORKERCLASS_H

#include "basedataset.h"
#include "basematrix.h"
#include "genesetworkerbase.h"

#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <mutex>
#include <random>

// Predicts by guilt-by-association which probes/genes belong to which gene sets: each gene set
// gets an enrichment vector over the selected components, and each probe/gene's profile across
// the components is scored against it. Everything goes to files in the export directory.
class CreateGeneNetworkWorkerClass : public GeneSetWorkerBase
{
    Q_OBJECT

public:
    // The record both commands share, and this command's own fields.
    struct Parameters : GeneSetParameters
    {
        QString d_distanceMeasurementForGuiltByAssociation;
        QString d_testToDefineEnrichmentVector;
    };

    // The score of one probe/gene against one gene set.
    struct EnrichmentDataElement
    {
        int geneSetIndex = 0;
        int geneIndex = 0;
        int nGenes = 0;
        double zTransformedPValue = 0.0;
        double statistic = 0.0;
        bool allreadyAssigned = false;
    };

    // One value per component row: the members (label 0) against every other probe/gene.
    using EnrichmentTest = double (*)(const QVector<double> &values, QVector<unsigned int> &labels);
    // (statistic, z) of a profile x and an enrichment vector y, which the measure may change;
    // with statisticOnly the z is 0.
    using AssociationMeasure = QPair<double, double> (*)(
        const QVector<double> &x, QVector<double> &y, bool statisticOnly);

    CreateGeneNetworkWorkerClass(QObject *parent, void *parameters);
    ~CreateGeneNetworkWorkerClass() override;

    static const QStringList &enrichmentTestNames();
    static const QStringList &associationMeasureNames();
    // Null for a name that is none of the above.
    static EnrichmentTest enrichmentTest(const QString &name);
    static AssociationMeasure associationMeasure(const QString &name);

    // What the permutation null of one gene-set size draws on; the mutex guards the generator.
    struct NullContext
    {
        const QVector<QVector<double>> *componentData = nullptr;
        EnrichmentTest test = nullptr;
        int numberOfProbes = 0;
        int numberOfPermutations = 0;
        std::mt19937 *generator = nullptr;
        std::mutex *mutex = nullptr;
        std::atomic<double> *counter = nullptr;
        const QThread *thread = nullptr;
    };
    // The random enrichment vectors of one size, one per round: labels 0 at the first size
    // positions, shuffled anew (not reset) each round, and the test over every component row.
    // Ends early, with the rounds so far, when the thread is asked to stop.
    static QVector<QVector<double>> randomEnrichmentVectors(const NullContext &context, int size);

    // The signed z of a statistic against the Gaussian kernel density of its null list;
    // "Distance R" halves the bandwidth and the p-value. NaN where the p-value is undefined.
    static double kernelDensityZ(double statistic, const QVector<double> &nullList, bool distanceR);

    // Descending |z|, NaN last; equal values in no defined order.
    static void sortByDescendingAbsoluteZ(QVector<EnrichmentDataElement> &elements);
    static void sortByDescendingAbsoluteZ(QVector<const EnrichmentDataElement *> &elements);

    // Bytes a run holds at once at its largest: the random enrichment vectors and one null row
    // per pool thread (with permutations), the component and profile data, and the largest
    // database's element matrix twice over (its in-place transpose grows it).
    static double estimatedMemoryUse(int numberOfProbes, int numberOfComponents,
        bool performPermutations, int numberOfPermutations, int numberOfNullSizes,
        int largestNumberOfGeneSets, int numberOfPoolThreads);

    bool checkInputParameters();

    // Test hook: the limit of the memory estimate (default: the physical memory).
    void setMemoryBudget(qint64 bytes);

    bool writeGeneSetToDefaultEnrichmentVector(int dataBaseIndex,
        const QVector<QVector<double>> &defaultEnrichmentVectors, const QString &exportDirectory,
        const QStringList &geneSetIdentifiers, const QStringList &geneSetDescriptions);
    bool writeMatrixWithZTransformedPValues(int dataBaseIndex,
        const QVector<QVector<EnrichmentDataElement>> &results, const QString &exportDirectory,
        const QStringList &geneSetIdentifiers, const QStringList &geneSetDescriptions);
    bool writeMatrixWithAssociationStatistic(int dataBaseIndex,
        const QVector<QVector<EnrichmentDataElement>> &results, const QString &exportDirectory,
        const QStringList &geneSetIdentifiers, const QStringList &geneSetDescriptions);
    bool writePredictionsForIndividualGeneSetToFile_tabDelimited(int geneSetIndex,
        QVector<EnrichmentDataElement> elements, const QString &dataBaseDirectory);
    bool writePredictionsForIndividualGeneSetToFile_json(int geneSetIndex,
        QVector<EnrichmentDataElement> elements, const QString &dataBaseDirectory);
    bool writePredictionsForIndividualGeneToFile_tabDelimited(int geneIndex,
        const QStringList &geneSetIdentifiers, const QStringList &geneSetDescriptions,
        const QVector<const EnrichmentDataElement *> &elements, const QString &dataBaseDirectory);
    bool writePredictionsForIndividualGeneToFile_json(int geneIndex,
        const QStringList &geneSetIdentifiers, const QStringList &geneSetDescriptions,
        const QVector<const EnrichmentDataElement *> &elements, const QString &dataBaseDirectory);

public slots:
    void doWork() override;

protected:
    const GeneSetParameters &geneSetParameters() const override;

private:
    struct NullTask;
    struct GuiltByAssociationTask;

    bool writeMatrix(const QString &path, int dataBaseIndex,
        const QVector<QVector<EnrichmentDataElement>> &results,
        const QStringList &geneSetIdentifiers, const QStringList &geneSetDescriptions,
        bool zValues);
    QVector<EnrichmentDataElement> guiltByAssociation(int geneIndex, int dataBaseIndex,
        const QVector<QVector<double>> &defaultEnrichmentVectors,
        const QVector<QVector<int>> &memberPositions, const QString &dataBaseDirectory);

    Parameters d_parameters;
    qint64 d_memoryBudgetInBytes;

    // State of one run, read by the pool tasks.
    EnrichmentTest d_enrichmentTest = nullptr;
    AssociationMeasure d_associationMeasure = nullptr;
    bool d_distanceR = false;
    QVector<QVector<double>> d_componentData;
    QVector<QVector<double>> d_profileData;
    QVector<int> d_nullSizes;
    QVector<QVector<QVector<double>>> d_randomEnrichmentVectors;
    // A lock the thread sanitizer sees, unlike QMutex.
    std::mutex d_mutex;
    std::mt19937 d_randomGenerator;
    std::atomic<double> d_progressCounter { 0.0 };
    NullContext d_nullContext;
};

#endif // CREATEGENENETWORKWORKERCLASS_H
