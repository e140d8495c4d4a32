/*
 * Runs the comparison in phases that pass their results on in one state object: the tests per item
 * subset and variable, then the meta-analysis per variable, then the permutation test, and last
 * the tables. The tests hold references to the sample codes in the worker's hash, and the
 * permutation test relies on this: it rewrites those codes in place and has the same test objects
 * compute again. Observed p-values must therefore be read before the first rewrite, and the code
 * vectors must keep their place until the rounds are over. Tables are handed over at the very end,
 * so a run stopped earlier delivers none.
 */
#include "comparesamplesworkerclass.h"

#include "basedataset.h"
#include "basemetaanalysistest.h"
#include "basestatisticaltest.h"
#include "comparesamplesnames.h"
#include "matrixoperations.h"
#include "multivariatepermutationtestfunctions.h"
#include "notanumbertally.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace {

// Asks the worker thread to quit when a stop was requested; the engine then returns at once.
bool stopRequested()
{
    // Asks the thread it is called on, so it belongs in the worker's own loops; inside a pool task
    // it would look at the pool's thread instead.
    QThread *thread = QThread::currentThread();
    if (!thread->isInterruptionRequested())
        return false;
    thread->quit();
    return true;
}

// Gives the cells that open a table row. Without labels there are none, and the dataset is not
// asked.
QVector<QVariant> annotationCells(const BaseDataset &dataset, int index, const QStringList &labels,
    BaseMatrix::Orientation orientation)
{
    if (labels.isEmpty())
        return QVector<QVariant>();
    const QList<QVariant> values = dataset.annotationValues(index, labels, orientation);
    return QVector<QVariant>(values.cbegin(), values.cend());
}

// Combines the values its tests cached in this round: resetting it leaves them alone.
double metaAnalysisMapFunction(const QSharedPointer<BaseMetaAnalysisTest> &metaAnalysisTest)
{
    // Dropping the stored result makes pValue combine anew. The tests must already hold this
    // round's p-values, so this runs after the map over the tests.
    metaAnalysisTest->reset();
    return metaAnalysisTest->pValue();
}

// Adds one for every value below its observed one; NaN on either side never counts.
void countSmallerPValues(
    const QVector<double> &observed, const QVector<double> &permuted, QVector<int> &counts)
{
    // The comparison is strict, so ties do not count: observed 0.03 and 0.2 against permuted 0.01
    // and 0.2 raise the first count only.
    for (int v = 0; v < observed.size(); ++v)
        if (observed.at(v) > permuted.at(v))
            ++counts[v];
}

QString itemSubsetPrefix(bool withItemSubsets, const QString &identifier)
{
    return withItemSubsets
        ? QStringLiteral("for item subset \"") + identifier + QStringLiteral("\": ")
        : QString();
}

// Rows, counts and observed values are parallel, one entry per variable. The p-value cell comes
// before the rejection cell, in the order of the two column labels in handOverTables. Each call
// adds two cells to every row, so a table may go through here only once.
void appendPermutationCells(QVector<QVector<QVariant>> &rows, const QVector<int> &counts,
    const QVector<double> &observedPValues, double threshold, int numberOfPermutations)
{
    namespace MPT = MultivariatePermutationTestFunctions;
    for (int v = 0; v < rows.size(); ++v) {
        rows[v].append(QVariant(MPT::permutationPValueCell(counts.at(v), numberOfPermutations)));
        rows[v].append(QVariant(MPT::rejectionCell(observedPValues.at(v), threshold)));
    }
}

} // namespace

// The order of the phases is fixed: the meta-analysis needs the finished tests, and the
// permutation set-up needs the observed values of both before it overwrites the sample codes.
void CompareSamplesWorkerClass::runEngine()
{
    // Released in reverse order of declaration when the run ends, whichever way it ends.
    EngineState state;
    state.dataset = d_parameters.baseDataset;

    if (!performStatisticalTests(state))
        return;
    if (!d_parameters.annotationLabelDefiningItemSubsets.isEmpty() && !performMetaAnalysis(state))
        return;
    if (d_parameters.performMultivariatePermutationTest) {
        // Holds addresses into the hash's code vectors; released before the tables.
        PermutationState permutations;
        setUpPermutations(state, permutations);
        if (!performPermutationRounds(state, permutations))
            return;
        appendPermutationResults(state, permutations);
    }
    handOverTables(state);
}

// Makes one test per item subset and variable and fills its table row at once. On success the
// tests are left by variable and then subset, whereas the table rows stay by subset and then
// variable. After a stop the state is only partly filled and must not be used.
bool CompareSamplesWorkerClass::performStatisticalTests(EngineState &state)
{
    const Parameters &p = d_parameters;
    const bool withItemSubsets = !p.annotationLabelDefiningItemSubsets.isEmpty();
    // With item subsets, progress row 0 counts the subsets and the tests move to row 1; otherwise
    // the tests use row 0 themselves.
    const int testRow = withItemSubsets ? 1 : 0;
    const BaseDataset &dataset = std::as_const(*state.dataset);
    const BaseMatrix &matrix = *dataset.baseMatrix();
    const QList<int> &variableIndexes = p.selectedVariableIdentifiersAndIndexes.second;
    const int numberOfVariables = variableIndexes.count();
    const int numberOfItemSubsets = p.itemSubsetIdentifiers.count();

    if (withItemSubsets)
        emit startProgress(
            0, QStringLiteral("Processing item subsets"), 0.0, double(numberOfItemSubsets));
    // Per variable, why its first test that is not a number came out so; -1 while none was.
    QVector<int> notANumberReasons(numberOfVariables, -1);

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
            // The cells go in as annotations, sample values, test values; handOverTables joins its
            // column labels in the same order, so a change here needs one there.
            row = annotationCells(dataset, index,
                p.annotationLabelsDefiningAnnotationValuesForVariables, p.orientation);

            // Parallel to sampleCodes: the value at position i belongs to the item at position i
            // of itemIndexes and to the sample coded there.
            const QVector<double> values = matrix.vectorOfDouble(index, itemIndexes, p.orientation);
            // Would be null for an unknown name, which checkInputParameters has already refused.
            const QSharedPointer<BaseStatisticalTest> test
                = CompareSamplesNames::createStatisticalTest(
                    p.nameOfStatisticalTest, values, sampleCodes);
            statisticalTestsOfItemSubset.append(test);
            row += test->samplesDescriptiveValues();
            row += test->testDescriptiveValues();
            // Only the first subset in which a variable fails sets its reason. A variable that is
            // not a number in subsets 0 and 2 is thus counted once, with the reason found in
            // subset 0.
            if (notANumberReasons.at(v) < 0
                && (std::isnan(test->statistic()) || std::isnan(test->pValue())))
                notANumberReasons[v] = NotANumberTally::ofSamples(values, sampleCodes,
                    p.itemSampleIdentifiers.count(), test->minimumNumberOfItemsPerSample());

            emit updateProgress(testRow, double(v + 1));
            if (stopRequested())
                return false;
        }
        emit stopProgress(testRow);
        // At this point the first index is the subset. With 2 subsets and 3 variables this grows
        // to 2 rows of 3 tests, which the transposition below turns into 3 rows of 2.
        state.statisticalTests.append(statisticalTestsOfItemSubset);
        state.tableRowsOfItemSubsets.append(tableRowsOfItemSubset);
        if (withItemSubsets)
            emit updateProgress(0, double(s + 1));
    }

    // Collects the reasons of all variables, so that one warning is logged rather than one per
    // failed test.
    NotANumberTally tally;
    for (const int reason : qAsConst(notANumberReasons))
        if (reason >= 0)
            tally.add(NotANumberTally::Reason(reason));
    if (tally.count() > 0)
        emit appendLogItem(LogListModel::Warning,
            tally.warning(QStringLiteral("statistic or p-value"), numberOfVariables,
                withItemSubsets ? QStringLiteral("variables in at least one item subset")
                                : QStringLiteral("variables")));

    // One row per variable from here on, the unit of the meta-analysis and the permutations.
    MatrixOperations::transpose_inplace<QSharedPointer<BaseStatisticalTest>>(
        state.statisticalTests);
    if (withItemSubsets)
        emit stopProgress(0);
    return true;
}

// Makes one method object per variable over the row of that variable's tests, one test per item
// subset, and fills the meta-analysis table with its cells. The objects are kept because the
// permutation rounds reset and reuse them.
bool CompareSamplesWorkerClass::performMetaAnalysis(EngineState &state)
{
    const Parameters &p = d_parameters;
    const BaseDataset &dataset = std::as_const(*state.dataset);
    const QList<int> &variableIndexes = p.selectedVariableIdentifiersAndIndexes.second;
    // The methods keep references to these rows: only const access from here on, so that no
    // detach moves them.
    const auto &statisticalTests = std::as_const(state.statisticalTests);
    const int numberOfVariables = statisticalTests.count();

    // Sized at once, so that each variable's row can be reached by index.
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
        // The same order as the meta-analysis column labels: annotations, the values of the single
        // tests, then those of the method.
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

// Saves the observed results, takes the addresses of the live codes, settles the number of rounds
// and writes the first labelling. The last step matters for the rounds, which evaluate the codes
// first and rewrite them afterwards.
void CompareSamplesWorkerClass::setUpPermutations(
    const EngineState &state, PermutationState &permutations)
{
    namespace MPT = MultivariatePermutationTestFunctions;
    Parameters &p = d_parameters;
    const bool withItemSubsets = !p.annotationLabelDefiningItemSubsets.isEmpty();
    const auto &statisticalTests = state.statisticalTests;
    const int numberOfVariables = statisticalTests.count();
    const int numberOfItemSubsets = p.itemSubsetIdentifiers.count();

    // A device that cannot be opened throws; the worker's catch turns that into an error line.
    if (d_randomSeed) {
        // With a fixed seed the generator gives the same sequence of numbers in every run.
        permutations.randomNumberGenerator.seed(*d_randomSeed);
    } else {
        std::random_device device("/dev/urandom");
        permutations.randomNumberGenerator.seed(device());
    }
    std::mt19937 &generator = permutations.randomNumberGenerator;

    emit startProgress(0, QStringLiteral("Preparing for permutations"), 0.0, 0.0);
    permutations.observedPValues = QVector<QVector<double>>(numberOfItemSubsets);
    for (QVector<double> &row : permutations.observedPValues)
        row.reserve(numberOfVariables);
    // The indexes swap here: the tests lie by variable and subset, these rows by subset and
    // variable. This has to happen before any code is rewritten, since the values must stem from
    // the observed labelling.
    for (int v = 0; v < numberOfVariables; ++v)
        for (int s = 0; s < numberOfItemSubsets; ++s)
            permutations.observedPValues[s].append(statisticalTests.at(v).at(s)->pValue());
    // Both forms are needed: the counts compare variable by variable in the original order, while
    // the round thresholds work on ascending values.
    permutations.sortedObservedPValues = permutations.observedPValues;
    for (QVector<double> &row : permutations.sortedObservedPValues)
        MPT::sortNanLast(row);
    if (withItemSubsets) {
        for (const QSharedPointer<BaseMetaAnalysisTest> &method : state.metaAnalysisTests)
            permutations.observedMetaAnalysisPValues.append(method->pValue());
        permutations.sortedObservedMetaAnalysisPValues = permutations.observedMetaAnalysisPValues;
        MPT::sortNanLast(permutations.sortedObservedMetaAnalysisPValues);
    }

    for (int s = 0; s < numberOfItemSubsets; ++s) {
        ItemAssignments &assignments
            = d_itemSubsetIdentifierToItemAssignments[p.itemSubsetIdentifiers.at(s)];
        QVector<unsigned int> &liveCodes = std::get<1>(assignments);
        const QVector<unsigned int> &pairCodes = std::get<2>(assignments);
        // Keeps the observed labelling, which the random draws below and in every round are given
        // along with the live codes.
        permutations.observedSampleCodes.append(liveCodes);
        // The copy shares the storage: separate it before any address is taken or any test
        // reads the codes from another thread.
        liveCodes.detach();
        permutations.liveSampleCodes.append(&liveCodes);
        // The live codes still hold the observed labelling here, but the count depends only on the
        // sample sizes or the number of pairs, not on the order.
        permutations.numbersOfPossiblePermutations.append(
            numberOfPossiblePermutations(liveCodes, pairCodes));
        if (!pairCodes.isEmpty()) {
            const unsigned int numberOfPairs
                = *std::max_element(pairCodes.cbegin(), pairCodes.cend()) + 1;
            // Groups the addresses of the live codes by pair. With pair codes 0, 1, 0, 1, pair 0
            // gets the addresses of items 0 and 2, and pair 1 those of items 1 and 3. They point
            // into the vector's storage, so from here on its codes may be overwritten but the
            // vector must not be resized, copied or replaced.
            QVector<QVector<unsigned int *>> pairs(static_cast<int>(numberOfPairs));
            for (int i = 0; i < liveCodes.size(); ++i)
                pairs[int(pairCodes.at(i))].append(liveCodes.data() + i);
            // Appended for paired subsets only. Later code indexes this list by subset, which
            // requires that either all subsets are paired or none is.
            permutations.sampleCodePointersPerPair.append(pairs);
        }
    }

    const MPT::PermutationPlan plan = MPT::planPermutations(p.itemSubsetIdentifiers,
        permutations.numbersOfPossiblePermutations, p.numberOfPermutations, withItemSubsets);
    for (const QString &warning : plan.warnings)
        emit appendLogItem(LogListModel::Warning, warning);
    // The plan's number replaces the requested one in the worker's parameters, so that the rounds,
    // the permutation p-values and the column label all use the same count.
    p.numberOfPermutations = plan.numberOfPermutations;
    permutations.exhaustivePermutation = plan.exhaustivePermutation;

    // The first labellings, subsets in order: the start of the enumeration, or a random draw.
    const bool paired = !permutations.sampleCodePointersPerPair.isEmpty();
    // All random draws take from one generator, so the order of the subsets here and in the rounds
    // decides which labelling each one gets for a given seed.
    for (int s = 0; s < numberOfItemSubsets; ++s) {
        QVector<unsigned int> &liveCodes = *permutations.liveSampleCodes.at(s);
        const double possible = permutations.numbersOfPossiblePermutations.at(s);
        if (paired) {
            QVector<QVector<unsigned int *>> &pairs = permutations.sampleCodePointersPerPair[s];
            // The enumeration begins with the addresses of each pair ascending, which is the order
            // of its items in the code vector.
            if (permutations.exhaustivePermutation.at(s)) {
                for (QVector<unsigned int *> &pair : pairs)
                    std::sort(pair.begin(), pair.end(), std::less<unsigned int *>());
                MPT::writePairCodes(pairs);
            } else {
                MPT::redrawnPairShuffle(
                    pairs, liveCodes, permutations.observedSampleCodes.at(s), possible, generator);
            }
        } else if (permutations.exhaustivePermutation.at(s)) {
            // Codes 1, 0, 1, 0 become 0, 0, 1, 1, the arrangement from which advanceArrangement
            // steps on after each round.
            std::sort(liveCodes.begin(), liveCodes.end());
        } else {
            MPT::redrawnShuffle(
                liveCodes, permutations.observedSampleCodes.at(s), possible, generator);
        }
    }
    emit stopProgress(0);

    permutations.numberOfSmallerPermutedPValues
        = QVector<QVector<int>>(numberOfItemSubsets, QVector<int>(numberOfVariables, 0));
    // Stays empty without item subsets, when there is no meta-analysis to count for.
    permutations.numberOfSmallerPermutedMetaAnalysisPValues
        = QVector<int>(withItemSubsets ? numberOfVariables : 0, 0);
    // Reserved at once, so that a number of rounds too large for memory fails here, not after
    // hours of rounds.
    permutations.permutationThresholds = QVector<QVector<double>>(numberOfItemSubsets);
    for (QVector<double> &thresholds : permutations.permutationThresholds)
        thresholds.reserve(p.numberOfPermutations);
    if (withItemSubsets)
        permutations.metaAnalysisPermutationThresholds.reserve(p.numberOfPermutations);
}

// Every round computes the p-values for the codes as they stand, updates the counts and
// thresholds, and writes the codes for the next round. Round 0 thus uses the labelling from
// setUpPermutations, and the codes written in the last round are not evaluated any more.
bool CompareSamplesWorkerClass::performPermutationRounds(
    const EngineState &state, PermutationState &permutations)
{
    namespace MPT = MultivariatePermutationTestFunctions;
    const Parameters &p = d_parameters;
    const bool withItemSubsets = !p.annotationLabelDefiningItemSubsets.isEmpty();
    const bool paired = !permutations.sampleCodePointersPerPair.isEmpty();
    const auto &statisticalTests = state.statisticalTests;
    const auto &metaAnalysisTests = state.metaAnalysisTests;
    const int numberOfVariables = statisticalTests.count();
    const int numberOfItemSubsets = p.itemSubsetIdentifiers.count();
    const int numberOfPermutations = p.numberOfPermutations;
    std::mt19937 &generator = permutations.randomNumberGenerator;

    QVector<double> permutedMetaAnalysisPValues(withItemSubsets ? numberOfVariables : 0);
    // One round's p-values, a row per item subset, and a sorted copy: made once, rewritten in
    // every round.
    QVector<QVector<double>> permutedPValues(numberOfItemSubsets, QVector<double>(numberOfVariables));
    // The rows start out sharing one storage, as copies of a single vector. Asking each for its
    // writable data separates them here, on one thread; the pool tasks then write through plain
    // pointers and cannot trigger a detach. The rows must not be copied or resized while the
    // rounds run.
    QVector<double *> permutedRows;
    for (QVector<double> &row : permutedPValues)
        permutedRows.append(row.data());
    // Serves all subsets and the meta-analysis in turn, as each of them has one value per
    // variable.
    QVector<double> sorted(numberOfVariables);
    // Blocks of neighbouring variables per task: tasks that took single variables would write
    // into the same cache lines of the rows.
    constexpr int variablesPerBlock = 256;
    // Rounds up: 600 variables give 855 / 256 = 3 blocks, covering 0 to 255, 256 to 511 and 512 to
    // 599.
    const int blocks = (numberOfVariables + variablesPerBlock - 1) / variablesPerBlock;
    emit startProgress(
        0, QStringLiteral("Performing permutations"), 0.0, double(numberOfPermutations));
    for (int round = 0; round < numberOfPermutations; ++round) {
        // The pool tasks only read the codes; they are rewritten below, between the maps.
        MatrixOperations::Detail::parallelFor(blocks, [&](int block) {
            // Cuts the last block off at the number of variables.
            const int last = std::min(numberOfVariables, (block + 1) * variablesPerBlock);
            for (int v = block * variablesPerBlock; v < last; ++v) {
                const QVector<QSharedPointer<BaseStatisticalTest>> &tests = statisticalTests.at(v);
                for (int s = 0; s < tests.size(); ++s) {
                    BaseStatisticalTest &test = *tests.at(s);
                    // Without the reset the test could answer with the p-value of an earlier
                    // labelling. Each test belongs to one variable and so to one block, hence no
                    // two tasks touch the same object.
                    test.reset();
                    permutedRows.at(s)[v] = test.pValue();
                }
            }
        });

        for (int s = 0; s < numberOfItemSubsets; ++s) {
            const QVector<double> &permuted = permutedPValues.at(s);
            countSmallerPValues(permutations.observedPValues.at(s), permuted,
                permutations.numberOfSmallerPermutedPValues[s]);
            // Sorts a copy, because the counts need the values in variable order.
            std::copy(permuted.cbegin(), permuted.cend(), sorted.begin());
            MPT::sortNanLast(sorted);
            // Adds one threshold per round, so each subset ends up with as many as there were
            // rounds.
            permutations.permutationThresholds[s].append(MPT::roundThreshold(
                permutations.sortedObservedPValues.at(s), sorted, p.falseDiscoveryRate));

            // From here on the codes belong to the next round. They are changed within the same
            // storage, which the tests and the pair addresses refer to.
            QVector<unsigned int> &liveCodes = *permutations.liveSampleCodes.at(s);
            const double possible = permutations.numbersOfPossiblePermutations.at(s);
            const bool exhaustive = permutations.exhaustivePermutation.at(s);
            // Four cases: paired runs exchange codes within the pairs through the stored
            // addresses, unpaired runs rearrange the whole vector, and each either takes the next
            // labelling of the enumeration or draws a random one.
            if (paired && exhaustive)
                MPT::advancePairCounter(permutations.sampleCodePointersPerPair[s]);
            else if (paired)
                MPT::redrawnPairShuffle(permutations.sampleCodePointersPerPair[s], liveCodes,
                    permutations.observedSampleCodes.at(s), possible, generator);
            else if (exhaustive)
                MPT::advanceArrangement(liveCodes);
            else
                MPT::redrawnShuffle(
                    liveCodes, permutations.observedSampleCodes.at(s), possible, generator);
        }

        // The codes already hold the next labelling here, but the tests still keep the p-values of
        // this round. Resetting the tests before this point would mix two rounds, so only the
        // method objects are reset.
        if (withItemSubsets) {
            // Taken before the map, so that the tasks write through a plain pointer, each to the
            // element of its own variable.
            double *out = permutedMetaAnalysisPValues.data();
            MatrixOperations::Detail::parallelFor(
                numberOfVariables, [out, &metaAnalysisTests](int v) {
                    out[v] = metaAnalysisMapFunction(metaAnalysisTests.at(v));
                });
            countSmallerPValues(permutations.observedMetaAnalysisPValues,
                permutedMetaAnalysisPValues,
                permutations.numberOfSmallerPermutedMetaAnalysisPValues);
            std::copy(permutedMetaAnalysisPValues.cbegin(), permutedMetaAnalysisPValues.cend(),
                sorted.begin());
            MPT::sortNanLast(sorted);
            permutations.metaAnalysisPermutationThresholds.append(MPT::roundThreshold(
                permutations.sortedObservedMetaAnalysisPValues, sorted, p.falseDiscoveryRate));
        }

        emit updateProgress(0, double(round + 1));
        // Asked once per round on the worker thread, so a stop takes effect after the current
        // round is complete.
        if (stopRequested())
            return false;
    }
    emit stopProgress(0);
    return true;
}

// Condenses the thresholds of all rounds into one per item subset, and one for the meta-analysis,
// and then adds two cells to every table row. It may run only after all rounds, as the counts are
// put in relation to the full number of permutations.
void CompareSamplesWorkerClass::appendPermutationResults(
    EngineState &state, PermutationState &permutations)
{
    namespace MPT = MultivariatePermutationTestFunctions;
    const Parameters &p = d_parameters;
    const bool withItemSubsets = !p.annotationLabelDefiningItemSubsets.isEmpty();
    const int numberOfItemSubsets = p.itemSubsetIdentifiers.count();

    permutations.multivariatePermutationThresholds = QVector<double>(numberOfItemSubsets, 0.0);
    for (int s = 0; s < numberOfItemSubsets; ++s) {
        const double threshold = MPT::multivariateThreshold(
            permutations.permutationThresholds.at(s), p.confidenceLevel);
        permutations.multivariatePermutationThresholds[s] = threshold;
        // Only the log rounds to six significant digits; the rejection cells below get the full
        // threshold.
        emit appendLogItem(LogListModel::Message,
            itemSubsetPrefix(withItemSubsets, p.itemSubsetIdentifiers.at(s))
                + QStringLiteral("multivariate permutation threshold = ")
                + QString::number(threshold, 'g', 6));
    }
    if (withItemSubsets) {
        permutations.metaAnalysisMultivariatePermutationThreshold = MPT::multivariateThreshold(
            permutations.metaAnalysisPermutationThresholds, p.confidenceLevel);
        emit appendLogItem(LogListModel::Message,
            QStringLiteral("multivariate permutation threshold for meta-analysis = ")
                + QString::number(
                    permutations.metaAnalysisMultivariatePermutationThreshold, 'g', 6));
    }

    // Each subset is judged by its own threshold, not by one shared across subsets.
    for (int s = 0; s < numberOfItemSubsets; ++s)
        appendPermutationCells(state.tableRowsOfItemSubsets[s],
            permutations.numberOfSmallerPermutedPValues.at(s),
            permutations.observedPValues.at(s),
            permutations.multivariatePermutationThresholds.at(s), p.numberOfPermutations);
    if (withItemSubsets)
        appendPermutationCells(state.metaAnalysisTableRows,
            permutations.numberOfSmallerPermutedMetaAnalysisPValues,
            permutations.observedMetaAnalysisPValues,
            permutations.metaAnalysisMultivariatePermutationThreshold, p.numberOfPermutations);
}

// Puts the column labels together in the order in which the cells were appended and passes on one
// table per item subset, followed by the meta-analysis table, or a single table when there is no
// subset label.
bool CompareSamplesWorkerClass::handOverTables(const EngineState &state)
{
    const Parameters &p = d_parameters;
    const QStringList &rowLabels = p.selectedVariableIdentifiersAndIndexes.first;
    // All tests were made under one name, so the first can supply the labels for every column. It
    // exists because the earlier checks require a variable and at least one remaining subset.
    const QSharedPointer<BaseStatisticalTest> &firstTest = state.statisticalTests.at(0).at(0);

    // Stays empty without the permutation test, in which case the rows have no permutation cells
    // either.
    QStringList permutationColumnLabels;
    // A rate of 10, a level of 80 and 1000 rounds give "MVP reject H0 (FDR 10%, CL 80%, nPerm
    // 1000)". The number of rounds is the one the plan settled on.
    if (p.performMultivariatePermutationTest)
        permutationColumnLabels << QStringLiteral("Permutation p-value")
                                << QStringLiteral("MVP reject H0 (FDR %1%, CL %2%, nPerm %3)")
                                       .arg(p.falseDiscoveryRate)
                                       .arg(p.confidenceLevel)
                                       .arg(p.numberOfPermutations);
    const QStringList testColumnLabels = p.annotationLabelsDefiningAnnotationValuesForVariables
        + firstTest->sampleDescriptiveLabels(p.itemSampleIdentifiers)
        + firstTest->testDescriptiveLabels() + permutationColumnLabels;

    // Without a subset label there is exactly one subset, the one with the empty identifier, and
    // its table is named after the test.
    if (p.annotationLabelDefiningItemSubsets.isEmpty())
        return processTableResult<QVariant>(p.nameOfStatisticalTest, testColumnLabels, rowLabels,
            state.tableRowsOfItemSubsets.at(0), p.exportDirectory);

    // The first refused table ends the run; those before it have already been handed over.
    for (int s = 0; s < p.itemSubsetIdentifiers.count(); ++s) {
        if (!processTableResult<QVariant>(
                QStringLiteral("Item subset - ") + p.itemSubsetIdentifiers.at(s), testColumnLabels,
                rowLabels, state.tableRowsOfItemSubsets.at(s), p.exportDirectory))
            return false;
    }

    const QSharedPointer<BaseMetaAnalysisTest> &firstMethod = state.metaAnalysisTests.at(0);
    // Takes the subset identifiers, as this table shows the single tests of a variable side by
    // side. The permutation labels are the same as in the subset tables, since both kinds of rows
    // got their last two cells from the same function.
    const QStringList metaAnalysisColumnLabels
        = p.annotationLabelsDefiningAnnotationValuesForVariables
        + firstMethod->baseStatisticalTestDescriptiveLabels(p.itemSubsetIdentifiers)
        + firstMethod->metaAnalysisTestDescriptiveLabels() + permutationColumnLabels;
    return processTableResult<QVariant>(QStringLiteral("Meta-analysis"), metaAnalysisColumnLabels,
        rowLabels, state.metaAnalysisTableRows, p.exportDirectory);
}
