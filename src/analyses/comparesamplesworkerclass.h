#ifndef COMPARESAMPLESWORKERCLASS_H
#define COMPARESAMPLESWORKERCLASS_H

#include "basematrix.h"
#include "baseworkerclass.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <limits>
#include <optional>
#include <random>
#include <tuple>

class BaseDataset;
class BaseMetaAnalysisTest;
class BaseStatisticalTest;

// Compares samples of items per variable. Checks and logs its parameters, groups the selected
// items into item subsets with their sample, pair and stratum codes, drops the subsets that
// cannot be analysed, and runs the comparison engine: one test per item subset and variable,
// one meta-analysis per variable across the item subsets, and the result tables.
class CompareSamplesWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

public:
    struct Parameters
    {
        QString annotationLabelDefiningItemSamples;
        QString annotationLabelDefiningPairedItems;
        QString annotationLabelDefiningItemSubsets;
        QString annotationLabelDefiningStrataIdentifiers;
        QStringList annotationLabelsDefiningAnnotationValuesForVariables;
        QSharedPointer<BaseDataset> baseDataset;
        // Holds no values: its limits and display name are read by the checks.
        QSharedPointer<BaseStatisticalTest> baseStatisticalTest;
        QString nameOfProcess;
        int confidenceLevel = 0;
        QString exportDirectory;
        int falseDiscoveryRate = 0;
        // The position of an identifier is its sample's code.
        QStringList itemSampleIdentifiers;
        QStringList itemSubsetIdentifiers;
        QString nameOfMetaAnalysisApproach;
        QString nameOfStatisticalTest;
        int numberOfPermutations = 0;
        // The dimension of the variables; the items lie along the other one.
        BaseMatrix::Orientation orientation = BaseMatrix::row;
        bool performMultivariatePermutationTest = false;
        QPair<QStringList, QList<int>> selectedItemIdentifiersAndIndexes;
        QPair<QStringList, QList<int>> selectedVariableIdentifiersAndIndexes;
        QStringList strataIdentifiers;
        QStringList selectedCategoryIdentifiers;
    };

    // Per item subset: item indexes (ascending), then parallel sample, pair and stratum codes.
    using ItemAssignments = std::tuple<QList<int>, QVector<unsigned int>, QVector<unsigned int>,
        QVector<unsigned int>>;

    CompareSamplesWorkerClass(QObject *parent, void *parameters);
    ~CompareSamplesWorkerClass() override;

    bool checkInputParameters();

    // The number of distinct labellings of one item subset's sample codes; with pair codes,
    // of the samples within every pair. Counts beyond the double range follow the rules in
    // the body.
    static double numberOfPossiblePermutations(
        const QVector<unsigned int> &sampleCodes, const QVector<unsigned int> &pairCodes);

public slots:
    void doWork() override;

protected:
    // What the engine's phases hand on to each other. The meta-analysis objects refer to the rows
    // of statisticalTests, so they are declared after it and die first.
    struct EngineState
    {
        QSharedPointer<BaseDataset> dataset;
        // Item subset by variable while the tests are made; variable by item subset after.
        QVector<QVector<QSharedPointer<BaseStatisticalTest>>> statisticalTests;
        // Item subset by variable: the cells of every table row.
        QVector<QVector<QVector<QVariant>>> tableRowsOfItemSubsets;
        QVector<QSharedPointer<BaseMetaAnalysisTest>> metaAnalysisTests;
        QVector<QVector<QVariant>> metaAnalysisTableRows;
    };

    // The working data of the multivariate permutation test, from its set-up to its cells.
    struct PermutationState
    {
        std::mt19937 randomNumberGenerator;
        // Item subset by variable, and each subset's values ascending (NaN last).
        QVector<QVector<double>> observedPValues;
        QVector<QVector<double>> sortedObservedPValues;
        QVector<double> observedMetaAnalysisPValues;
        QVector<double> sortedObservedMetaAnalysisPValues;
        // Per item subset: the live codes in the hash, which the tests refer to.
        QVector<QVector<unsigned int> *> liveSampleCodes;
        QVector<QVector<unsigned int>> observedSampleCodes;
        QVector<double> numbersOfPossiblePermutations;
        QVector<bool> exhaustivePermutation;
        // Paired runs: per item subset and pair, the addresses of its items' live codes.
        QVector<QVector<QVector<unsigned int *>>> sampleCodePointersPerPair;
        QVector<QVector<int>> numberOfSmallerPermutedPValues;
        QVector<int> numberOfSmallerPermutedMetaAnalysisPValues;
        QVector<QVector<double>> permutationThresholds;
        QVector<double> metaAnalysisPermutationThresholds;
        QVector<double> multivariatePermutationThresholds;
        double metaAnalysisMultivariatePermutationThreshold
            = std::numeric_limits<double>::quiet_NaN();
    };

    // Each phase answers false when the run ends in it: a stop request, or a refused table.
    void runEngine();
    bool performStatisticalTests(EngineState &state);
    bool performMetaAnalysis(EngineState &state);
    // The multivariate permutation test: the set-up and the thresholds poll no stop request;
    // the rounds poll one after each round.
    void setUpPermutations(const EngineState &state, PermutationState &permutations);
    bool performPermutationRounds(const EngineState &state, PermutationState &permutations);
    void appendPermutationResults(EngineState &state, PermutationState &permutations);
    bool handOverTables(const EngineState &state);

    // Tests and benchmarks only: seeds the generator with this value instead of the device.
    void setRandomSeed(unsigned int seed) { d_randomSeed = seed; }

    Parameters d_parameters;
    // Tests made over these entries keep references to their code vectors: once filled, the
    // hash is neither copied nor changed in its entries' places.
    QHash<QString, ItemAssignments> d_itemSubsetIdentifierToItemAssignments;
    std::optional<unsigned int> d_randomSeed;

private:
    // The engine for the element type T of the dataset's matrix. Every value is read as double,
    // so all twelve instances forward to one body.
    template <typename T> void _doWork();

    void logParameters();
    // Fills the hash and removes the invalid subsets from itemSubsetIdentifiers.
    void obtainAndValidateItemSubsets();

    friend class CompareSamplesEngineTester;
};

#endif // COMPARESAMPLESWORKERCLASS_H
