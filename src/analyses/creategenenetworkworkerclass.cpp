/*
 * Predicts which gene sets a gene belongs to by guilt-by-association. doWork() validates the
 * parameters, loads the gene sets and component data, and computes an enrichment vector per gene
 * set, with one value per component. guiltByAssociation() then compares a gene's component profile
 * with those vectors, leaving the gene out of sets that already contain it. Significance comes
 * from the association test itself or, with permutations, from null distributions built on random
 * gene sets. Data members are filled in a fixed order by doWork() and are read by the tasks passed
 * to mapInOrder(), so they must not change while tasks run.
 */
#include "creategenenetworkworkerclass.h"

#include "convertfunctions.h"
#include "distancecorrelation.h"
#include "distributions.h"
#include "genesetoutputfile.h"
#include "jsontext.h"
#include "kolmogorovsmirnovz.h"
#include "kruskalwallischisquared.h"
#include "levenef.h"
#include "logtext.h"
#include "mannwhitneyu.h"
#include "mathdescriptives.h"
#include "matrixoperations.h"
#include "pearsonr.h"
#include "spearmanr.h"
#include "statfunctions.h"
#include "studentt.h"
#include "welcht.h"

#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <limits>

using Element = CreateGeneNetworkWorkerClass::EnrichmentDataElement;

// Explicit instantiation makes the compiler emit these templates for Element in this translation
// unit; doWork() transposes a matrix of that type.
template QVector<QVector<Element>> &MatrixOperations::transpose_inplace_multiThreaded<Element>(
    QVector<QVector<Element>> &);
template QVector<QVector<Element>> &FunctionsForMultiThreading::detachMatrix<Element>(
    QVector<QVector<Element>> &);

namespace {

// Marks a result that cannot be computed, such as the mean of a group without members.
// greaterAbsoluteZ() sorts such values last.
const double notANumber = std::numeric_limits<double>::quiet_NaN();

template <template <typename> class Test>
double zOfTwoGroupTest(const QVector<double> &values, QVector<unsigned int> &labels)
{
    // Label 0 marks gene set members and label 1 all other probes. The signature equals that of
    // meanOfMembers() and medianOfMembers(), so all of them fit in the table in enrichmentTest().
    Test<double> test(values, labels);
    return test.zTransformedPValue();
}

// NaN among the members makes the mean NaN.
double meanOfMembers(const QVector<double> &values, QVector<unsigned int> &labels)
{
    // Sums in long double to limit rounding error over many probes. Values 1, 5, 3 with labels 0,
    // 1, 0 give 4 / 2 = 2.
    long double sum = 0.0L;
    int count = 0;
    for (int i = 0; i < values.size(); ++i) {
        if (labels.at(i) == 0) {
            sum += values.at(i);
            ++count;
        }
    }
    return count == 0 ? notANumber : double(sum / count);
}

// Copies the values labelled 0 and takes their median. Without members it returns NaN and does not
// call median() on an empty vector.
double medianOfMembers(const QVector<double> &values, QVector<unsigned int> &labels)
{
    QVector<double> members;
    for (int i = 0; i < values.size(); ++i)
        if (labels.at(i) == 0)
            members.append(values.at(i));
    return members.isEmpty() ? notANumber : MathDescriptives::median(members);
}

QPair<double, double> pearson(const QVector<double> &x, QVector<double> &y, bool statisticOnly)
{
    PearsonR<double> test(x, y, false);
    const double r = test.statistic();
    return { r, statisticOnly ? 0.0 : test.zTransformedPValue() };
}

QPair<double, double> spearman(const QVector<double> &x, QVector<double> &y, bool statisticOnly)
{
    SpearmanR<double> test(x, y, false, 0.0, false);
    const double r = test.statistic();
    return { r, statisticOnly ? 0.0 : test.zTransformedPValue() };
}

QPair<double, double> distanceR(const QVector<double> &x, QVector<double> &y, bool statisticOnly)
{
    DistanceCorrelation<double> test(x, y, false);
    test.statistic();
    // The reported statistic is distanceCorrelation(), read after statistic() has run; the return
    // value of statistic() itself is dropped.
    const double r = test.distanceCorrelation();
    return { r, statisticOnly ? 0.0 : test.zTransformedPValue() };
}

// Orders by magnitude, so -3 comes before 2, and puts NaN last: -3, NaN, 2 becomes -3, 2, NaN. A
// plain x > y would make NaN equivalent to every number, which breaks the strict weak ordering
// std::sort requires and makes its behaviour undefined.
bool greaterAbsoluteZ(const Element &a, const Element &b)
{
    const double x = std::abs(a.zTransformedPValue);
    const double y = std::abs(b.zTransformedPValue);
    if (std::isnan(x))
        return false;
    if (std::isnan(y))
        return true;
    return x > y;
}

// Used for the geneSetToIndex file. The prediction writers spell out their own suffix, so another
// output format has to be added there as well.
QString extension(bool json)
{
    return json ? QStringLiteral(".json") : QStringLiteral(".txt");
}

} // namespace

// Function object that builds the null vectors for one gene set size. It reads everything through
// d_nullContext, which doWork() must have filled before the first call.
struct CreateGeneNetworkWorkerClass::NullTask
{
    using result_type = QVector<QVector<double>>;
    CreateGeneNetworkWorkerClass *worker;
    result_type operator()(int size) const
    {
        return CreateGeneNetworkWorkerClass::randomEnrichmentVectors(worker->d_nullContext, size);
    }
};

// Function object that handles one gene against one gene set file. The two vector pointers refer
// to local variables of doWork(), which must stay alive and unchanged until all calls have
// returned.
struct CreateGeneNetworkWorkerClass::GuiltByAssociationTask
{
    using result_type = QVector<Element>;
    CreateGeneNetworkWorkerClass *worker;
    int dataBaseIndex;
    const QVector<QVector<double>> *defaultEnrichmentVectors;
    const QVector<QVector<int>> *memberPositions;
    QString dataBaseDirectory;
    result_type operator()(int geneIndex) const
    {
        return worker->guiltByAssociation(geneIndex, dataBaseIndex, *defaultEnrichmentVectors,
            *memberPositions, dataBaseDirectory);
    }
};

// The budget starts at the physical memory of the machine; setMemoryBudget() can replace it, which
// has an effect only before doWork() makes its estimate.
CreateGeneNetworkWorkerClass::CreateGeneNetworkWorkerClass(QObject *parent, void *parameters)
    : GeneSetWorkerBase(parent)
    , d_memoryBudgetInBytes(physicalMemoryInBytes())
{
    // The pointer must really refer to a Parameters object, since the cast checks nothing. Fields
    // are copied one by one, so a field added to Parameters must be added here too or the worker
    // keeps its default value.
    const Parameters &given = *static_cast<Parameters *>(parameters);
    d_parameters.d_annotationLabelsDefiningSearchableKeys
        = given.d_annotationLabelsDefiningSearchableKeys;
    d_parameters.d_annotationLabelUsedToMatch = given.d_annotationLabelUsedToMatch;
    d_parameters.d_dataset = given.d_dataset;
    d_parameters.d_distanceMeasurementForGuiltByAssociation
        = given.d_distanceMeasurementForGuiltByAssociation;
    d_parameters.d_exportDirectory = given.d_exportDirectory;
    d_parameters.d_geneSetFiles = given.d_geneSetFiles;
    d_parameters.d_maximumSizeOfGeneSet = given.d_maximumSizeOfGeneSet;
    d_parameters.d_minimumSizeOfGeneSet = given.d_minimumSizeOfGeneSet;
    d_parameters.d_numberOfPermutations = given.d_numberOfPermutations;
    d_parameters.d_orientation = given.d_orientation;
    d_parameters.d_outputFormat = given.d_outputFormat;
    d_parameters.d_performPermutations = given.d_performPermutations;
    d_parameters.d_selectedItemIdentifiersAndIndexes = given.d_selectedItemIdentifiersAndIndexes;
    d_parameters.d_selectedVariableIdentifiersAndIndexes
        = given.d_selectedVariableIdentifiersAndIndexes;
    d_parameters.d_testToDefineEnrichmentVector = given.d_testToDefineEnrichmentVector;
}

CreateGeneNetworkWorkerClass::~CreateGeneNetworkWorkerClass() = default;

// The order is part of the contract: enrichmentTest() uses a name's position here as the index
// into its function table. Adding or moving a name means making the same change there.
const QStringList &CreateGeneNetworkWorkerClass::enrichmentTestNames()
{
    static const QStringList names { QStringLiteral("Student T"), QStringLiteral("Welch T"),
        QStringLiteral("Levene F"), QStringLiteral("Mann-Whitney U"),
        QStringLiteral("Kolmogorov-Smirnov Z"), QStringLiteral("Kruskal-Wallis chi-squared"),
        QStringLiteral("Mean"), QStringLiteral("Median") };
    return names;
}

// Paired by position with the table in associationMeasure(). The text "Distance R" is also
// compared literally in doWork() to set d_distanceR, so renaming it requires a change in both
// places.
const QStringList &CreateGeneNetworkWorkerClass::associationMeasureNames()
{
    static const QStringList names { QStringLiteral("Pearson"), QStringLiteral("Spearman"),
        QStringLiteral("Distance R") };
    return names;
}

CreateGeneNetworkWorkerClass::EnrichmentTest CreateGeneNetworkWorkerClass::enrichmentTest(
    const QString &name)
{
    static const EnrichmentTest tests[]
        = { &zOfTwoGroupTest<StudentT>, &zOfTwoGroupTest<WelchT>, &zOfTwoGroupTest<LeveneF>,
              &zOfTwoGroupTest<MannWhitneyU>, &zOfTwoGroupTest<KolmogorovsmirnovZ>,
              &zOfTwoGroupTest<KruskalWallisChiSquared>, &meanOfMembers, &medianOfMembers };
    // The lookup is exact and case-sensitive. "Levene F" is at index 2 and selects LeveneF,
    // whereas "levene f" gives -1 and so a null pointer, which checkInputParameters() turns into
    // an error.
    const int index = enrichmentTestNames().indexOf(name);
    return index < 0 ? nullptr : tests[index];
}

CreateGeneNetworkWorkerClass::AssociationMeasure CreateGeneNetworkWorkerClass::associationMeasure(
    const QString &name)
{
    static const AssociationMeasure measures[] = { &pearson, &spearman, &distanceR };
    const int index = associationMeasureNames().indexOf(name);
    return index < 0 ? nullptr : measures[index];
}

// Turns a statistic into a z-value against a null distribution. The null statistics are smoothed
// with Gaussian kernels and the density is integrated from the statistic to -1 or 1, the limits of
// a correlation. A tail of 0.025 gives 2p = 0.05, erfcInverse about 1.386 and z about 1.96; the
// sign is that of the statistic.
double CreateGeneNetworkWorkerClass::kernelDensityZ(
    double statistic, const QVector<double> &nullList, bool distanceR)
{
    const double h = distanceR ? 0.025 : 0.05;
    const auto density = [&nullList, h](const double &x) {
        return StatFunctions::gaussianKernelDensityEstimator(x, nullList, h);
    };
    const double eps = 0.00001;
    double p;
    if (statistic < 0.0) {
        p = StatFunctions::qromb(density, -1.0, statistic, eps);
        // Keeps the smaller tail. Starting at the side of the statistic's sign can still give more
        // than half of the mass when the null distribution is not centred on zero; then the
        // opposite side is integrated anew.
        if (p > 0.5)
            p = StatFunctions::qromb(density, statistic, 1.0, eps);
    } else {
        p = StatFunctions::qromb(density, statistic, 1.0, eps);
        if (p > 0.5)
            p = StatFunctions::qromb(density, -1.0, statistic, eps);
    }
    // Halving makes the 2p below equal to the integrated tail itself: a tail of 0.05 becomes p =
    // 0.025 and gives a z of about 1.96.
    if (distanceR)
        p /= 2.0;
    // Half the mass on either side means no deviation, so the result is zero, with the sign of the
    // statistic kept.
    if (p == 0.5)
        return std::signbit(statistic) ? -0.0 : 0.0;
    // erfcInverse(0) is infinite. The smallest positive normal double replaces a zero tail, so
    // that z stays finite and can be sorted and written.
    if (p == 0.0)
        p = 2.2250738585072014e-308;
    // A NaN p, or one outside [0, 1], gives NaN here rather than an exception.
    const double z = std::sqrt(2.0) * Distributions::erfcInverse(2.0 * p);
    return std::signbit(statistic) ? -z : z;
}

void CreateGeneNetworkWorkerClass::sortByDescendingAbsoluteZ(QVector<Element> &elements)
{
    std::sort(elements.begin(), elements.end(), greaterAbsoluteZ);
}

// Sorts pointers and leaves the elements where they are. guiltByAssociation() needs this because
// the order of its returned row gives the gene set columns.
void CreateGeneNetworkWorkerClass::sortByDescendingAbsoluteZ(QVector<const Element *> &elements)
{
    std::sort(elements.begin(), elements.end(),
        [](const Element *a, const Element *b) { return greaterAbsoluteZ(*a, *b); });
}

// Estimates the bytes held by the large matrices. The arithmetic is done in double because
// products of these counts can exceed the range of int.
double CreateGeneNetworkWorkerClass::estimatedMemoryUse(int numberOfProbes, int numberOfComponents,
    bool performPermutations, int numberOfPermutations, int numberOfNullSizes,
    int largestNumberOfGeneSets, int numberOfPoolThreads)
{
    const double doubleSize = sizeof(double);
    // The factor 2 covers the component data and its transposed copy. 1000 components and 20000
    // probes take 2 * 1000 * 20000 * 8 = 320,000,000 bytes.
    double bytes = 2.0 * numberOfComponents * double(numberOfProbes) * doubleSize;
    // Counted twice because the result matrix is transposed, during which the old and new layout
    // can exist side by side.
    bytes += 2.0 * double(numberOfProbes) * largestNumberOfGeneSets * double(sizeof(Element));
    if (performPermutations) {
        // One vector of component values per permutation and null size: 5 sizes, 1000 rounds and
        // 1000 components take 40,000,000 bytes.
        bytes += double(numberOfNullSizes) * numberOfPermutations * double(numberOfComponents)
            * doubleSize;
        // Every pool thread can hold one row of null statistics, the nullRow in
        // guiltByAssociation().
        bytes += double(std::max(1, numberOfPoolThreads)) * numberOfPermutations * doubleSize;
    }
    return bytes;
}

void CreateGeneNetworkWorkerClass::setMemoryBudget(qint64 bytes)
{
    d_memoryBudgetInBytes = bytes;
}

const GeneSetWorkerBase::GeneSetParameters &CreateGeneNetworkWorkerClass::geneSetParameters() const
{
    return d_parameters;
}

// Stops at the first failing check. doWork() relies on a true result: it calls the test and the
// association measure through function pointers without testing them for null.
bool CreateGeneNetworkWorkerClass::checkInputParameters()
{
    const Parameters &p = d_parameters;

    if (!checkCommonParameters({ QStringLiteral("no components selected"),
            QStringLiteral("no gene set files selected"),
            QStringLiteral("no valid gene set file : ") }))
        return false;
    if (p.d_annotationLabelsDefiningSearchableKeys.isEmpty())
        return failCheck(QStringLiteral("at least one searchable key needs to be defined"));

    // d_orientation is the axis of the components, so the probes and their annotations lie along
    // the other one.
    const BaseMatrix::Orientation probeOrientation = BaseMatrix::switchOrientation(p.d_orientation);
    const BaseDataset &dataset = *p.d_dataset;
    if (!matchKeysAreUnique(dataset, p.d_selectedItemIdentifiersAndIndexes.second,
            p.d_annotationLabelUsedToMatch, probeOrientation))
        return false;

    // The two combo boxes are editable: a typed name that names nothing is refused here.
    if (!enrichmentTest(p.d_testToDefineEnrichmentVector))
        return failCheck(
            QStringLiteral("unknown test to define enrichment vector for each gene set : ")
            + LogText::quoted(p.d_testToDefineEnrichmentVector));
    if (!associationMeasure(p.d_distanceMeasurementForGuiltByAssociation))
        return failCheck(QStringLiteral("unknown distance measurement for guilt-by-association : ")
            + LogText::quoted(p.d_distanceMeasurementForGuiltByAssociation));
    return true;
}

// Builds enrichment vectors for random gene sets of the given size, one per permutation round.
// They are made in the same way as those of real gene sets, so differences reflect membership and
// not set size.
QVector<QVector<double>> CreateGeneNetworkWorkerClass::randomEnrichmentVectors(
    const NullContext &context, int size)
{
    const int n = context.numberOfProbes;
    const int rounds = context.numberOfPermutations;
    const QVector<QVector<double>> &componentData = *context.componentData;
    const int components = componentData.count();
    // Puts the label 0 at the first size positions; the shuffle below only moves labels around, so
    // the number of members stays the same in every round. A size above n labels all probes 0.
    QVector<unsigned int> labels(n, 1);
    for (int i = 0; i < size && i < n; ++i)
        labels[i] = 0;

    QVector<QVector<double>> vectors;
    vectors.reserve(rounds);
    for (int round = 0; round < rounds; ++round) {
        {
            // The generator is shared between tasks and is not thread-safe. The lock covers the
            // shuffle alone, so the costly tests below can run in parallel.
            const std::lock_guard<std::mutex> locker(*context.mutex);
            for (int i = 0; i < n - 1; ++i) {
                // Fisher-Yates shuffle: position i swaps with a position from i to n - 1. For n =
                // 4 the draws come from 0..3, 1..3 and 2..3; the last position has no choice left.
                // Starting from the previous round's order does not affect uniformity.
                std::uniform_int_distribution<int> draw(i, n - 1);
                std::swap(labels[i], labels[draw(*context.generator)]);
            }
        }
        QVector<double> vector(components);
        for (int c = 0; c < components; ++c)
            vector[c] = context.test(componentData.at(c), labels);
        // On interruption the result has fewer rows than requested. doWork() checks for a stop
        // before it stores the vectors, so a short list is not used.
        if (context.thread && context.thread->isInterruptionRequested())
            return vectors;
        vectors.append(vector);
        if (context.counter)
            addToCounter(*context.counter, 1.0);
    }
    return vectors;
}

// Scores one gene against all gene sets of one file, writes the gene's prediction file and returns
// the elements in gene set order. After a stop request it returns early, possibly with a partial
// row and without writing; doWork() then discards the results.
QVector<Element> CreateGeneNetworkWorkerClass::guiltByAssociation(int geneIndex, int dataBaseIndex,
    const QVector<QVector<double>> &defaultEnrichmentVectors,
    const QVector<QVector<int>> &memberPositions, const QString &dataBaseDirectory)
{
    const QVector<QSet<QString>> &members = d_geneSetMembers.at(dataBaseIndex);
    const int numberOfGeneSets = members.count();
    const int n = d_identifiers.count();
    const int components = d_componentData.count();
    const bool permutations = d_parameters.d_performPermutations;
    const QString &key = d_identifiers.at(geneIndex);
    const QVector<double> &profile = d_profileData.at(geneIndex);

    QVector<Element> elements;
    elements.reserve(numberOfGeneSets);
    for (int i = 0; i < numberOfGeneSets; ++i) {
        Element element;
        element.geneSetIndex = i;
        element.geneIndex = geneIndex;
        QVector<double> enrichmentVector;
        if (members.at(i).contains(key)) {
            // A gene that is already a member would raise its own score, so the enrichment vector
            // is recomputed with this gene labelled 1. For members at 1, 3 and 4 and geneIndex 3,
            // the labels 0 remain at 1 and 4. If the gene is the sole member, no label 0 is left
            // and nGenes is 0.
            QVector<unsigned int> labels(n, 1);
            for (const int position : memberPositions.at(i))
                labels[position] = 0;
            labels[geneIndex] = 1;
            enrichmentVector.resize(components);
            for (int c = 0; c < components; ++c)
                enrichmentVector[c] = d_enrichmentTest(d_componentData.at(c), labels);
            element.nGenes = members.at(i).count() - 1;
            element.allreadyAssigned = true;
        } else {
            enrichmentVector = defaultEnrichmentVectors.at(i);
            // The association functions take this vector by non-const reference. Detaching gives
            // the task its own copy, so the default vector shared with other tasks stays
            // untouched.
            enrichmentVector.detach();
            element.nGenes = members.at(i).count();
            element.allreadyAssigned = false;
        }
        const QPair<double, double> association
            = d_associationMeasure(profile, enrichmentVector, permutations);
        element.statistic = association.first;
        element.zTransformedPValue = association.second;
        elements.append(element);
        if (stopRequested())
            return elements;
    }

    if (permutations) {
        // The null row of a size serves every gene set of that full member count; one row is
        // held at a time.
        QMap<int, QVector<int>> geneSetsBySize;
        // Example: gene sets with 10, 25 and 10 members give 10 -> {0, 2} and 25 -> {1}, so the
        // null statistics for size 10 are computed once and used twice.
        for (int i = 0; i < numberOfGeneSets; ++i)
            geneSetsBySize[members.at(i).count()].append(i);
        QVector<double> nullRow;
        for (auto it = geneSetsBySize.cbegin(); it != geneSetsBySize.cend(); ++it) {
            // The binary search needs d_nullSizes in ascending order and containing this size.
            // With sizes 10, 25, 40 a key of 25 gives index 1, which is also its index in
            // d_randomEnrichmentVectors.
            const int sizeIndex
                = int(std::lower_bound(d_nullSizes.cbegin(), d_nullSizes.cend(), it.key())
                    - d_nullSizes.cbegin());
            const QVector<QVector<double>> &randomVectors = d_randomEnrichmentVectors.at(sizeIndex);
            nullRow.resize(randomVectors.count());
            for (int r = 0; r < randomVectors.count(); ++r) {
                // Again a private copy, because the random vectors are shared by the tasks of all
                // genes.
                QVector<double> copy = randomVectors.at(r);
                copy.detach();
                nullRow[r] = d_associationMeasure(profile, copy, true).first;
            }
            // Replaces the 0.0 that the association function returned as z while permutations are
            // on.
            for (const int i : it.value())
                elements[i].zTransformedPValue
                    = kernelDensityZ(elements.at(i).statistic, nullRow, d_distanceR);
            if (stopRequested())
                return elements;
        }
    }

    // The pointers refer into elements, which must not grow or be reordered until the file is
    // written.
    QVector<const Element *> sorted;
    sorted.reserve(elements.count());
    for (const Element &element : elements)
        sorted.append(&element);
    sortByDescendingAbsoluteZ(sorted);
    const QStringList &identifiers = d_geneSetIdentifiers.at(dataBaseIndex);
    const QStringList &descriptions = d_geneSetDescriptions.at(dataBaseIndex);
    if (d_parameters.d_outputFormat == QLatin1String("JSON"))
        writePredictionsForIndividualGeneToFile_json(
            geneIndex, identifiers, descriptions, sorted, dataBaseDirectory);
    else
        writePredictionsForIndividualGeneToFile_tabDelimited(
            geneIndex, identifiers, descriptions, sorted, dataBaseDirectory);
    return elements;
}

// Runs the whole analysis on the current thread. Each way out calls end(), which quits this
// thread's event loop; a new early return must do so too.
void CreateGeneNetworkWorkerClass::doWork()
{
    d_workerThread = QThread::currentThread();
    const Parameters &p = d_parameters;
    const auto end = [] { QThread::currentThread()->quit(); };

    emit processStarted(QStringLiteral("create gene network"));
    if (!checkInputParameters()) {
        end();
        return;
    }

    const auto parameter
        = [this](const QString &text) { emit appendLogItem(LogListModel::Parameter, text); };
    const QList<int> &probeIndexes = p.d_selectedItemIdentifiersAndIndexes.second;
    const QList<int> &componentIndexes = p.d_selectedVariableIdentifiersAndIndexes.second;
    const int n = probeIndexes.count();
    const int components = componentIndexes.count();
    parameter(QStringLiteral("dataset: ") + LogText::quoted(p.d_dataset->name()));
    parameter(QStringLiteral("orientation: ") + BaseMatrix::orientationToString(p.d_orientation));
    parameter(QStringLiteral("number of components selected: ") + QString::number(components));
    parameter(QStringLiteral("number of probes/genes selected: ") + QString::number(n));
    for (const QString &file : p.d_geneSetFiles)
        parameter(QStringLiteral("gene set file selected: ") + LogText::quotedPath(file));
    parameter(QStringLiteral("annotation label used to match between members of genesets and the "
                             "component data: ")
        + LogText::quoted(p.d_annotationLabelUsedToMatch));
    parameter(QStringLiteral("test to define enrichment vector for each gene set: ")
        + LogText::quoted(p.d_testToDefineEnrichmentVector));
    parameter(QStringLiteral("minimum number of genes in a gene set: ")
        + QString::number(p.d_minimumSizeOfGeneSet));
    parameter(QStringLiteral("maximum number of genes in a gene set: ")
        + QString::number(p.d_maximumSizeOfGeneSet));
    parameter(QStringLiteral("distance measurement to use in guilt-by-association analysis: ")
        + LogText::quoted(p.d_distanceMeasurementForGuiltByAssociation));
    parameter(QStringLiteral("annotation labels defining searchable keys = ")
        + ConvertFunctions::toString(p.d_annotationLabelsDefiningSearchableKeys));
    logPermutationAndOutputParameters();

    const bool json = p.d_outputFormat == QLatin1String("JSON");
    // Comes before the memory estimate and the calculations because they use the gene set members
    // and identifiers. The callback writes one index entry per gene set file, numbered from 1.
    if (!setUpGeneSets(QStringLiteral("Importing gene set files"),
            [](GeneSetIndexFileWriter &index, const QString &file, int f) {
                index.writeEntry(file, f, JsonText::stringLiteral(file), f + 1);
            })) {
        end();
        return;
    }
    const BaseDataset &dataset = *p.d_dataset;

    // The estimate comes before anything large is built: under overcommit a too large
    // allocation succeeds and the process is killed later.
    if (p.d_performPermutations)
        d_nullSizes = nullDistributionSizes(d_geneSetMembers, n);
    // The results of one file are released before the next file starts, so the largest file counts
    // and not the sum: files with 500 and 3000 gene sets are estimated with 3000.
    int largestNumberOfGeneSets = 0;
    for (const QStringList &identifiers : qAsConst(d_geneSetIdentifiers))
        largestNumberOfGeneSets = std::max(largestNumberOfGeneSets, int(identifiers.count()));
    const double estimate = estimatedMemoryUse(n, components, p.d_performPermutations,
        p.d_numberOfPermutations, d_nullSizes.count(), largestNumberOfGeneSets,
        QThreadPool::globalInstance()->maxThreadCount());
    // In the message the estimate is rounded up and the limit down, so the estimate shows as the
    // larger number: 10.2 MB against 10.1 MB reads as 11 and 10.
    if (estimate > double(d_memoryBudgetInBytes)) {
        const double megabyte = 1024.0 * 1024.0;
        emit appendLogItem(LogListModel::Error,
            QStringLiteral("estimated memory use of %1 MB exceeds the limit of %2 MB; reduce the "
                           "number of permutation rounds, gene sets or probes/genes")
                .arg(qint64(std::ceil(estimate / megabyte)))
                .arg(d_memoryBudgetInBytes / qint64(1024 * 1024)));
        end();
        return;
    }

    emit startProgress(0, QStringLiteral("Fetching data"), 0.0, double(components));
    const BaseMatrix *matrix = dataset.baseMatrix();
    // Indexed as [component][probe], in the order of the selections. Label vectors and member
    // positions use the same probe order.
    d_componentData.reserve(components);
    for (int m = 0; m < components; ++m) {
        d_componentData.append(
            matrix->vectorOfDouble(componentIndexes.at(m), probeIndexes, p.d_orientation));
        if (stopRequested()) {
            end();
            return;
        }
        emit updateProgress(0, double(m + 1));
    }
    emit stopProgress(0);

    d_enrichmentTest = enrichmentTest(p.d_testToDefineEnrichmentVector);

    emit startProgress(0, QStringLiteral("transpose components"), 0.0, 0.0);
    // The transposed form, [probe][component], gives guiltByAssociation() a gene's profile as one
    // contiguous vector.
    d_profileData = MatrixOperations::transpose_multiThreaded(d_componentData);
    emit stopProgress(0);

    d_associationMeasure = associationMeasure(p.d_distanceMeasurementForGuiltByAssociation);
    d_distanceR = p.d_distanceMeasurementForGuiltByAssociation == QLatin1String("Distance R");

    if (p.d_performPermutations) {
        d_randomGenerator.seed(randomSeed());
        // Each finished round adds 1 to this counter, so the total passed to mapInOrder() is sizes
        // times rounds: 6 sizes and 1000 rounds make 6000.
        d_progressCounter.store(0.0);
        d_nullContext.componentData = &d_componentData;
        d_nullContext.test = d_enrichmentTest;
        d_nullContext.numberOfProbes = n;
        d_nullContext.numberOfPermutations = p.d_numberOfPermutations;
        d_nullContext.generator = &d_randomGenerator;
        d_nullContext.mutex = &d_mutex;
        d_nullContext.counter = &d_progressCounter;
        d_nullContext.thread = d_workerThread;
        const QVector<QVector<QVector<double>>> vectors = mapInOrder(d_nullSizes, NullTask { this },
            0, QStringLiteral("Constructing empirical null distributions"), &d_progressCounter,
            double(d_nullSizes.count()) * p.d_numberOfPermutations);
        if (stopRequested()) {
            end();
            return;
        }
        d_randomEnrichmentVectors = vectors;
    }

    // The task input is the gene index itself, so row g of the results belongs to gene g. The
    // matrix writers depend on that.
    QVector<int> geneIndexes(n);
    for (int g = 0; g < n; ++g)
        geneIndexes[g] = g;

    emit startProgress(
        0, QStringLiteral("Processing gene set databases"), 0.0, double(p.d_geneSetFiles.count()));
    for (int j = 0; j < d_geneSetMembers.count(); ++j) {
        const QStringList &identifiers = d_geneSetIdentifiers.at(j);
        const QStringList &descriptions = d_geneSetDescriptions.at(j);
        const QVector<QSet<QString>> &members = d_geneSetMembers.at(j);
        const int numberOfGeneSets = identifiers.count();

        const QString dataBaseDirectory = makeDataBaseDirectory(j);

        emit startProgress(1, QStringLiteral("Constructing default enrichment vectors"), 0.0,
            double(numberOfGeneSets));
        // Positions are kept next to the sets so that guiltByAssociation() can rebuild labels
        // without looking up each member by name again.
        QVector<QVector<int>> memberPositions(numberOfGeneSets);
        QVector<QVector<double>> defaultEnrichmentVectors(numberOfGeneSets);
        for (int i = 0; i < numberOfGeneSets; ++i) {
            QVector<unsigned int> labels(n, 1);
            for (const QString &member : members.at(i)) {
                // value() returns a default position for an unknown key, so this relies on the
                // members being among the selected probes.
                const int position = d_identifierToIndex.value(member);
                memberPositions[i].append(position);
                labels[position] = 0;
            }
            // QSet iterates in an unspecified order; sorting gives the positions a fixed,
            // ascending one.
            std::sort(memberPositions[i].begin(), memberPositions[i].end());
            QVector<double> &vector = defaultEnrichmentVectors[i];
            vector.resize(components);
            for (int c = 0; c < components; ++c)
                vector[c] = d_enrichmentTest(d_componentData.at(c), labels);
            if (stopRequested()) {
                end();
                return;
            }
            emit updateProgress(1, double(i + 1));
        }
        emit stopProgress(1);

        emit startProgress(1, QStringLiteral("export default enrichment vectors"), 0.0, 0.0);
        writeGeneSetToDefaultEnrichmentVector(
            j, defaultEnrichmentVectors, p.d_exportDirectory, identifiers, descriptions);
        emit stopProgress(1);

        QVector<QVector<Element>> results = mapInOrder(geneIndexes,
            GuiltByAssociationTask {
                this, j, &defaultEnrichmentVectors, &memberPositions, dataBaseDirectory },
            1, QStringLiteral("Determining guilt-by-association"));
        if (stopRequested()) {
            end();
            return;
        }

        // Both matrices must be written before the transpose and the sorting below, while rows are
        // still genes and columns still follow the gene set order.
        writeMatrixWithZTransformedPValues(
            j, results, p.d_exportDirectory, identifiers, descriptions);
        writeMatrixWithAssociationStatistic(
            j, results, p.d_exportDirectory, identifiers, descriptions);
        // Turns [gene][gene set] into [gene set][gene], so that results[m] holds all genes for
        // gene set m.
        MatrixOperations::transpose_inplace_multiThreaded(results);

        GeneSetOutputFile geneSetIndexFile(this);
        if (!geneSetIndexFile.open(
                dataBaseDirectory + QStringLiteral("/geneSetToIndex") + extension(json))) {
            end();
            return;
        }
        GeneSetIndexFileWriter geneSetIndex(geneSetIndexFile.stream(), json);
        for (int m = 0; m < results.count(); ++m) {
            if (stopRequested()) {
                end();
                return;
            }
            writeGeneSetIndexEntry(geneSetIndex, identifiers, descriptions, m);
            // From here the position in the row no longer equals the gene index; the writers take
            // it from element.geneIndex.
            sortByDescendingAbsoluteZ(results[m]);
            if (json)
                writePredictionsForIndividualGeneSetToFile_json(
                    m, results.at(m), dataBaseDirectory);
            else
                writePredictionsForIndividualGeneSetToFile_tabDelimited(
                    m, results.at(m), dataBaseDirectory);
        }
        geneSetIndex.finish();
        if (!geneSetIndexFile.commit()) {
            end();
            return;
        }
        emit updateProgress(0, double(j + 1));
    }
    emit stopProgress(0);
    end();
}

// Writes the gene set file's path, then one line per gene set with identifier, description and a
// value per component. The prefix counts from 1, so the first file's output starts with "1_".
bool CreateGeneNetworkWorkerClass::writeGeneSetToDefaultEnrichmentVector(int dataBaseIndex,
    const QVector<QVector<double>> &defaultEnrichmentVectors, const QString &exportDirectory,
    const QStringList &geneSetIdentifiers, const QStringList &geneSetDescriptions)
{
    GeneSetOutputFile file(this);
    if (!file.open(exportDirectory + QLatin1Char('/') + QString::number(dataBaseIndex + 1)
            + QStringLiteral("_geneSetToDefaultEnrichmentVector.txt")))
        return false;
    QTextStream &out = file.stream();
    out << d_parameters.d_geneSetFiles.value(dataBaseIndex) << '\n';
    for (int s = 0; s < geneSetIdentifiers.count(); ++s) {
        out << geneSetIdentifiers.at(s) << '\t' << geneSetDescriptions.at(s);
        for (const double value : defaultEnrichmentVectors.at(s))
            out << '\t' << value;
        out << '\n';
    }
    return file.commit();
}

// Shared by the two matrix exports; zValues selects which number of an element is written. Rows of
// results must be genes, in the order of d_searchableKeyValues.
bool CreateGeneNetworkWorkerClass::writeMatrix(const QString &path, int dataBaseIndex,
    const QVector<QVector<Element>> &results, const QStringList &geneSetIdentifiers,
    const QStringList &geneSetDescriptions, bool zValues)
{
    GeneSetOutputFile file(this);
    if (!file.open(path))
        return false;
    QTextStream &out = file.stream();
    out << d_parameters.d_geneSetFiles.value(dataBaseIndex) << '\n';
    // The two counts let a reader find its way: with 2 key labels and 3 gene sets they read 2 and
    // 3, three gene set lines follow, and after that each gene row ends in 3 values.
    out << "nIdentifiers\t" << d_parameters.d_annotationLabelsDefiningSearchableKeys.count()
        << '\n';
    out << "nGeneSets\t" << geneSetIdentifiers.count() << '\n';
    for (int s = 0; s < geneSetIdentifiers.count(); ++s)
        out << geneSetIdentifiers.at(s) << '\t' << geneSetDescriptions.at(s) << '\n';
    for (int g = 0; g < results.count(); ++g) {
        out << d_searchableKeyValues.at(g).join(QLatin1Char('\t'));
        for (const Element &element : results.at(g))
            out << '\t' << (zValues ? element.zTransformedPValue : element.statistic);
        out << '\n';
    }
    return file.commit();
}

bool CreateGeneNetworkWorkerClass::writeMatrixWithZTransformedPValues(int dataBaseIndex,
    const QVector<QVector<Element>> &results, const QString &exportDirectory,
    const QStringList &geneSetIdentifiers, const QStringList &geneSetDescriptions)
{
    return writeMatrix(exportDirectory + QLatin1Char('/') + QString::number(dataBaseIndex + 1)
            + QStringLiteral("_zTransformedPValues.txt"),
        dataBaseIndex, results, geneSetIdentifiers, geneSetDescriptions, true);
}

bool CreateGeneNetworkWorkerClass::writeMatrixWithAssociationStatistic(int dataBaseIndex,
    const QVector<QVector<Element>> &results, const QString &exportDirectory,
    const QStringList &geneSetIdentifiers, const QStringList &geneSetDescriptions)
{
    return writeMatrix(exportDirectory + QLatin1Char('/') + QString::number(dataBaseIndex + 1)
            + QStringLiteral("_associationStatistics.txt"),
        dataBaseIndex, results, geneSetIdentifiers, geneSetDescriptions, false);
}

// Expects elements already sorted, since it writes them in the order given. Key and identifier are
// looked up through geneIndex, and z keeps its sign.
bool CreateGeneNetworkWorkerClass::writePredictionsForIndividualGeneSetToFile_tabDelimited(
    int geneSetIndex, QVector<Element> elements, const QString &dataBaseDirectory)
{
    GeneSetOutputFile file(this);
    if (!file.open(dataBaseDirectory + QStringLiteral("/predictionsGeneSet_")
            + QString::number(geneSetIndex + 1) + QStringLiteral(".txt")))
        return false;
    QTextStream &out = file.stream();
    out << "Gene identifier(s)\tLink identifier\tAllready assigned to gene set\tCorrelation\t"
           "Z-score\n";
    for (const Element &element : qAsConst(elements))
        out << d_searchableKeys.at(element.geneIndex) << '\t' << d_identifiers.at(element.geneIndex)
            << '\t' << (element.allreadyAssigned ? 1 : 0) << '\t' << element.statistic << '\t'
            << element.zTransformedPValue << '\n';
    return file.commit();
}

bool CreateGeneNetworkWorkerClass::writePredictionsForIndividualGeneSetToFile_json(
    int geneSetIndex, QVector<Element> elements, const QString &dataBaseDirectory)
{
    GeneSetOutputFile file(this);
    if (!file.open(dataBaseDirectory + QStringLiteral("/predictionsGeneSet_")
            + QString::number(geneSetIndex + 1) + QStringLiteral(".json")))
        return false;
    GeneSetJsonRowsWriter rows(file.stream(), GeneSetJsonRowsWriter::CommaOnOwnLine);
    for (const Element &element : qAsConst(elements)) {
        GeneSetJsonRowsWriter::Row row;
        row.jsonString("id", jsonLabel(d_searchableKeyValues.at(element.geneIndex)))
            .string("linkID", d_identifiers.at(element.geneIndex))
            .integer("allreadyAssigned", element.allreadyAssigned ? 1 : 0)
            .number("statistic", element.statistic)
            .number("zTransformedPValue", std::abs(element.zTransformedPValue))
            .integer("geneSetIndex", element.geneSetIndex + 1)
            .integer("geneIndex", element.geneIndex + 1);
        rows.writeRow(row);
    }
    rows.finish();
    return file.commit();
}

// Called from guiltByAssociation(), possibly for several genes at once. The gene index in the file
// name keeps the tasks from writing to the same file.
bool CreateGeneNetworkWorkerClass::writePredictionsForIndividualGeneToFile_tabDelimited(
    int geneIndex, const QStringList &geneSetIdentifiers, const QStringList &geneSetDescriptions,
    const QVector<const Element *> &elements, const QString &dataBaseDirectory)
{
    GeneSetOutputFile file(this);
    if (!file.open(dataBaseDirectory + QStringLiteral("/predictionsGene_")
            + QString::number(geneIndex + 1) + QStringLiteral(".txt")))
        return false;
    QTextStream &out = file.stream();
    out << "Gene set identifier\tGene set description\tNumber of genes in gene set\t"
           "Allready assigned to gene set\tCorrelation\tZ-score\n";
    for (const Element *element : elements)
        out << geneSetIdentifiers.at(element->geneSetIndex) << '\t'
            << geneSetDescriptions.at(element->geneSetIndex) << '\t' << element->nGenes << '\t'
            << (element->allreadyAssigned ? 1 : 0) << '\t' << element->statistic << '\t'
            << element->zTransformedPValue << '\n';
    return file.commit();
}

bool CreateGeneNetworkWorkerClass::writePredictionsForIndividualGeneToFile_json(int geneIndex,
    const QStringList &geneSetIdentifiers, const QStringList &geneSetDescriptions,
    const QVector<const Element *> &elements, const QString &dataBaseDirectory)
{
    GeneSetOutputFile file(this);
    if (!file.open(dataBaseDirectory + QStringLiteral("/predictionsGene_")
            + QString::number(geneIndex + 1) + QStringLiteral(".json")))
        return false;
    // The comma style differs from that of the gene set files, which use CommaOnOwnLine, so the
    // two kinds of JSON file are laid out differently.
    GeneSetJsonRowsWriter rows(file.stream(), GeneSetJsonRowsWriter::CommaAtLineEnd);
    for (const Element *element : elements) {
        GeneSetJsonRowsWriter::Row row;
        row.string("id", geneSetIdentifiers.at(element->geneSetIndex))
            .string("description", geneSetDescriptions.at(element->geneSetIndex))
            .integer("nGenes", element->nGenes)
            .integer("allreadyAssigned", element->allreadyAssigned ? 1 : 0)
            .number("statistic", element->statistic)
            .number("zTransformedPValue", std::abs(element->zTransformedPValue))
            .integer("geneSetIndex", element->geneSetIndex + 1)
            .integer("geneIndex", element->geneIndex + 1);
        rows.writeRow(row);
    }
    rows.finish();
    return file.commit();
}
