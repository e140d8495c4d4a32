#include "comparesamplesworkerclass.h"

#include "basedataset.h"
#include "basemetaanalysistest.h"
#include "basestatisticaltest.h"
#include "comparesamplesnames.h"
#include "matrixoperations.h"

#include <QThread>

#include <utility>

namespace {

// Asks the worker thread to quit when a stop was requested; the engine then returns at once.
bool stopRequested()
{
    QThread *thread = QThread::currentThread();
    if (!thread->isInterruptionRequested())
        return false;
    thread->quit();
    return true;
}

QVector<QVariant> annotationCells(const BaseDataset &dataset, int index, const QStringList &labels,
    BaseMatrix::Orientation orientation)
{
    if (labels.isEmpty())
        return QVector<QVariant>();
    const QList<QVariant> values = dataset.annotationValues(index, labels, orientation);
    return QVector<QVariant>(values.cbegin(), values.cend());
}

} // namespace

void CompareSamplesWorkerClass::runEngine()
{
    // Released in reverse order of declaration when the run ends, whichever way it ends.
    EngineState state;
    state.dataset = d_parameters.baseDataset;

    if (!performStatisticalTests(state))
        return;
    if (!d_parameters.annotationLabelDefiningItemSubsets.isEmpty() && !performMetaAnalysis(state))
        return;
    // The multivariate permutation test, when asked for, runs here over the same tests and
    // meta-analysis objects, and appends its cells to the rows before the tables.
    handOverTables(state);
}

bool CompareSamplesWorkerClass::performStatisticalTests(EngineState &state)
{
    const Parameters &p = d_parameters;
    const bool withItemSubsets = !p.annotationLabelDefiningItemSubsets.isEmpty();
    const int testRow = withItemSubsets ? 1 : 0;
    const BaseDataset &dataset = std::as_const(*state.dataset);
    const BaseMatrix &matrix = *dataset.baseMatrix();
    const QList<int> &variableIndexes = p.selectedVariableIdentifiersAndIndexes.second;
    const int numberOfVariables = variableIndexes.count();
    const int numberOfItemSubsets = p.itemSubsetIdentifiers.count();

    if (withItemSubsets)
        emit startProgress(
            0, QStringLiteral("Processing item subsets"), 0.0, double(numberOfItemSubsets));

    for (int s = 0; s < numberOfItemSubsets; ++s) {
        // The tests keep a reference to this entry's code vector: take it in place, never a copy.
        ItemAssignments &assignments
            = d_itemSubsetIdentifierToItemAssignments[p.itemSubsetIdentifiers.at(s)];
        const QList<int> &itemIndexes = std::get<0>(assignments);
        QVector<unsigned int> &sampleCodes = std::get<1>(assignments);

        QVector<QVector<QVariant>> tableRowsOfItemSubset(numberOfVariables);
        QVector<QSharedPointer<BaseStatisticalTest>> statisticalTestsOfItemSubset;
        statisticalTestsOfItemSubset.reserve(numberOfVariables);

        emit startProgress(testRow, QStringLiteral("Performing statistical tests"), 0.0,
            double(numberOfVariables));
        for (int v = 0; v < numberOfVariables; ++v) {
            const int index = variableIndexes.at(v);
            QVector<QVariant> &row = tableRowsOfItemSubset[v];
            row = annotationCells(dataset, index,
                p.annotationLabelsDefiningAnnotationValuesForVariables, p.orientation);

            const QSharedPointer<BaseStatisticalTest> test
                = CompareSamplesNames::createStatisticalTest(p.nameOfStatisticalTest,
                    matrix.vectorOfDouble(index, itemIndexes, p.orientation), sampleCodes);
            statisticalTestsOfItemSubset.append(test);
            row += test->samplesDescriptiveValues();
            row += test->testDescriptiveValues();

            emit updateProgress(testRow, double(v + 1));
            if (stopRequested())
                return false;
        }
        emit stopProgress(testRow);
        state.statisticalTests.append(statisticalTestsOfItemSubset);
        state.tableRowsOfItemSubsets.append(tableRowsOfItemSubset);
        if (withItemSubsets)
            emit updateProgress(0, double(s + 1));
    }

    // One row per variable from here on, the unit of the meta-analysis and the permutations.
    MatrixOperations::transpose_inplace<QSharedPointer<BaseStatisticalTest>>(
        state.statisticalTests);
    if (withItemSubsets)
        emit stopProgress(0);
    return true;
}

bool CompareSamplesWorkerClass::performMetaAnalysis(EngineState &state)
{
    const Parameters &p = d_parameters;
    const BaseDataset &dataset = std::as_const(*state.dataset);
    const QList<int> &variableIndexes = p.selectedVariableIdentifiersAndIndexes.second;
    // The methods keep references to these rows: only const access from here on, so that no
    // detach moves them.
    const auto &statisticalTests = std::as_const(state.statisticalTests);
    const int numberOfVariables = statisticalTests.count();

    state.metaAnalysisTableRows = QVector<QVector<QVariant>>(numberOfVariables);
    state.metaAnalysisTests.reserve(numberOfVariables);
    emit startProgress(
        0, QStringLiteral("Performing meta-analysis tests"), 0.0, double(numberOfVariables));
    for (int v = 0; v < numberOfVariables; ++v) {
        const QSharedPointer<BaseMetaAnalysisTest> method
            = CompareSamplesNames::createMetaAnalysisTest(
                p.nameOfMetaAnalysisApproach, statisticalTests.at(v));
        state.metaAnalysisTests.append(method);

        QVector<QVariant> &row = state.metaAnalysisTableRows[v];
        row = annotationCells(dataset, variableIndexes.at(v),
            p.annotationLabelsDefiningAnnotationValuesForVariables, p.orientation);
        row += method->baseStatisticalTestDescriptiveValues();
        row += method->metaAnalysisTestDescriptiveValues();

        emit updateProgress(0, double(v + 1));
        if (stopRequested())
            return false;
    }
    emit stopProgress(0);
    return true;
}

bool CompareSamplesWorkerClass::handOverTables(const EngineState &state)
{
    const Parameters &p = d_parameters;
    const QStringList &rowLabels = p.selectedVariableIdentifiersAndIndexes.first;
    const QSharedPointer<BaseStatisticalTest> &firstTest = state.statisticalTests.at(0).at(0);

    const QStringList testColumnLabels = p.annotationLabelsDefiningAnnotationValuesForVariables
        + firstTest->sampleDescriptiveLabels(p.itemSampleIdentifiers)
        + firstTest->testDescriptiveLabels();

    if (p.annotationLabelDefiningItemSubsets.isEmpty())
        return processTableResult<QVariant>(p.nameOfStatisticalTest, testColumnLabels, rowLabels,
            state.tableRowsOfItemSubsets.at(0), p.exportDirectory);

    for (int s = 0; s < p.itemSubsetIdentifiers.count(); ++s) {
        if (!processTableResult<QVariant>(
                QStringLiteral("Item subset - ") + p.itemSubsetIdentifiers.at(s), testColumnLabels,
                rowLabels, state.tableRowsOfItemSubsets.at(s), p.exportDirectory))
            return false;
    }

    const QSharedPointer<BaseMetaAnalysisTest> &firstMethod = state.metaAnalysisTests.at(0);
    const QStringList metaAnalysisColumnLabels
        = p.annotationLabelsDefiningAnnotationValuesForVariables
        + firstMethod->baseStatisticalTestDescriptiveLabels(p.itemSubsetIdentifiers)
        + firstMethod->metaAnalysisTestDescriptiveLabels();
    return processTableResult<QVariant>(QStringLiteral("Meta-analysis"), metaAnalysisColumnLabels,
        rowLabels, state.metaAnalysisTableRows, p.exportDirectory);
}
