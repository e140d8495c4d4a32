/*
 * Prepares a comparison of samples and starts the engine on the worker's thread. The slot doWork
 * checks the parameters, logs them, groups the selected items by subset and then dispatches on the
 * element type of the dataset's matrix. The steps share the worker's own copy of the parameters
 * and change it on the way: logging adds an empty subset identifier when no subset label is set,
 * and validation takes out the subsets that fail. What remains in the subset list, together with
 * the hash of item indexes and codes, is the engine's input. The static permutation count at the
 * end works on its arguments alone.
 */
#include "comparesamplesworkerclass.h"

#include "basedataset.h"
#include "basestatisticaltest.h"
#include "comparesamplesnames.h"
#include "convertfunctions.h"
#include "elementtypedispatch.h"
#include "logtext.h"
#include "result.h"

#include <QDir>
#include <QMap>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

QSet<QString> toSet(const QStringList &list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

// m! as the running product m (m - 1) ... 2, so that large counts round the same way everywhere.
double factorial(unsigned long long m)
{
    // For m of 0 or 1 the loop does not run and the result is 1, as the quotients below need for
    // an empty sample. For m = 4 it multiplies 4, 3 and 2 to 24. From m = 171 on the product
    // exceeds the double range and becomes infinite.
    double product = 1.0;
    // Stopping at 2 also keeps the unsigned counter from wrapping below zero.
    for (unsigned long long factor = m; factor >= 2; --factor)
        product *= double(factor);
    return product;
}

// An empty vector gives 0, just like a vector of zeros. Callers that add one to get a number of
// samples or pairs therefore have to test for emptiness first.
unsigned int largestCode(const QVector<unsigned int> &codes)
{
    return codes.isEmpty() ? 0 : *std::max_element(codes.cbegin(), codes.cend());
}

} // namespace

// The untyped pointer must point to a Parameters object, as the cast checks nothing. The struct is
// copied, so later changes to the worker's subset list do not reach the caller's object, while the
// copied shared pointers keep the dataset and the prototype alive.
CompareSamplesWorkerClass::CompareSamplesWorkerClass(QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_parameters(*static_cast<Parameters *>(parameters))
{
}

CompareSamplesWorkerClass::~CompareSamplesWorkerClass() = default;

// Ends at the first check that fails, after logging one error for it. The order matters: the
// dataset and the prototype are tested for null before anything dereferences them.
bool CompareSamplesWorkerClass::checkInputParameters()
{
    const Parameters &p = d_parameters;
    // Always returns false, so that a check can log and leave in a single return statement.
    const auto fail = [this](const QString &message) {
        emit appendLogItem(LogListModel::Error, message);
        return false;
    };

    // An empty directory is valid and means that doWork announces a result object instead.
    if (!p.exportDirectory.isEmpty() && !QDir(p.exportDirectory).exists())
        return fail(QStringLiteral("no valid export directory : ")
            + LogText::quotedPath(p.exportDirectory));
    // The parameter echo and the engine read the dataset.
    if (!p.baseDataset)
        return fail(QStringLiteral("no dataset selected"));
    // The engine takes its column labels from the test of the first variable, so there must be at
    // least one.
    if (p.selectedVariableIdentifiersAndIndexes.first.isEmpty())
        return fail(QStringLiteral("no variables selected"));
    if (p.selectedItemIdentifiersAndIndexes.first.isEmpty())
        return fail(QStringLiteral("no items selected"));
    // The box takes free text, and the checks below read the prototype.
    if (!p.baseStatisticalTest
        || !CompareSamplesNames::findStatisticalTest(p.nameOfStatisticalTest))
        return fail(QStringLiteral("invalid statistical test selected: ")
            + LogText::quoted(p.nameOfStatisticalTest));

    // The prototype supplies the limits, and both ends are allowed. With a minimum and a maximum
    // of 2, one or three sample identifiers are refused and two pass.
    const BaseStatisticalTest &test = *p.baseStatisticalTest;
    const int numberOfSamples = p.itemSampleIdentifiers.count();
    if (numberOfSamples < test.minimumNumberOfSamples()
        || numberOfSamples > test.maximumNumberOfSamples())
        return fail(QStringLiteral("invalid number of sample identifiers selected: ")
            + QString::number(numberOfSamples) + QStringLiteral("; statistical test ")
            + LogText::quoted(test.nameOfStatisticalTest())
            + QStringLiteral(" requires a minimum of ")
            + QString::number(test.minimumNumberOfSamples()) + QStringLiteral(" and a maximum of ")
            + QString::number(test.maximumNumberOfSamples()));

    // Without a subset label neither the subset identifiers nor the name of the method is looked
    // at, since no meta-analysis is made then.
    if (!p.annotationLabelDefiningItemSubsets.isEmpty()) {
        if (p.itemSubsetIdentifiers.count() < 2)
            return fail(
                QStringLiteral("minimum of two item subset identifiers need to be selected"));
        // The item subsets are combined per variable by one method object.
        if (!CompareSamplesNames::findMetaAnalysisApproach(p.nameOfMetaAnalysisApproach))
            return fail(QStringLiteral("invalid meta-analysis approach selected: ")
                + LogText::quoted(p.nameOfMetaAnalysisApproach));
    }

    if (!p.annotationLabelDefiningStrataIdentifiers.isEmpty() && p.strataIdentifiers.count() < 2)
        return fail(QStringLiteral("minimum of two strata identifiers need to be selected"));
    // Categories are required for the process of exactly this name; other processes may leave the
    // list empty.
    if (p.nameOfProcess == QLatin1String("Compare samples (categorical)")
        && p.selectedCategoryIdentifiers.isEmpty())
        return fail(QStringLiteral("no category identifiers selected"));
    return true;
}

// Each way out asks the thread's event loop to quit, also after a failed check or when no subset
// is left. A new early return has to do the same, or the thread keeps running with nothing to do.
void CompareSamplesWorkerClass::doWork()
{
    emit processStarted(d_parameters.nameOfProcess);
    if (!checkInputParameters()) {
        QThread::currentThread()->quit();
        return;
    }

    if (d_parameters.exportDirectory.isEmpty())
        announceResult(new Result(nullptr, d_parameters.nameOfProcess));

    // Has to come before the subsets are obtained: without a subset label it adds the one empty
    // identifier that the validation loop then visits. In the other order that loop would find no
    // subset and the run would end in the error below.
    logParameters();
    obtainAndValidateItemSubsets();
    if (d_parameters.itemSubsetIdentifiers.isEmpty()) {
        emit appendLogItem(LogListModel::Error,
            QStringLiteral("no more valid data left to perform samples comparision"));
        QThread::currentThread()->quit();
        return;
    }
    // Closes the progress of the validation, which obtainAndValidateItemSubsets leaves running.
    emit stopProgress(0);

    // The const matrix: a detach from this thread would race with the GUI thread's reads.
    dispatchOnElementType(
        std::as_const(*d_parameters.baseDataset).baseMatrix()->metaTypeIdentifier(),
        [this](auto tag) { _doWork<typename decltype(tag)::type>(); });
    QThread::currentThread()->quit();
}

// Does more than log: it completes the subset list, which is why it holds the parameters by a
// reference that is not const.
void CompareSamplesWorkerClass::logParameters()
{
    Parameters &p = d_parameters;
    const auto log
        = [this](const QString &text) { emit appendLogItem(LogListModel::Parameter, text); };

    log(QStringLiteral("dataset: ") + LogText::quoted(p.baseDataset->name()));
    log(QStringLiteral("orientation: ") + BaseMatrix::orientationToString(p.orientation));
    log(QStringLiteral("number of variables selected: ")
        + QString::number(p.selectedVariableIdentifiersAndIndexes.first.count()));
    log(QStringLiteral("number of items selected: ")
        + QString::number(p.selectedItemIdentifiersAndIndexes.first.count()));
    log(QStringLiteral("annotation label defining item samples: ")
        + LogText::quoted(p.annotationLabelDefiningItemSamples));
    log(QStringLiteral("item sample identifiers = ")
        + ConvertFunctions::toString(p.itemSampleIdentifiers));
    if (!p.annotationLabelDefiningPairedItems.isEmpty())
        log(QStringLiteral("annotation label defining paired items: ")
            + LogText::quoted(p.annotationLabelDefiningPairedItems));
    if (!p.annotationLabelDefiningItemSubsets.isEmpty()) {
        log(QStringLiteral("annotation label defining item subsets: ")
            + LogText::quoted(p.annotationLabelDefiningItemSubsets));
        log(QStringLiteral("item subset identifiers: ")
            + ConvertFunctions::toString(p.itemSubsetIdentifiers));
    } else {
        // Without a label all items form one subset with the empty identifier.
        p.itemSubsetIdentifiers.append(QString());
    }
    if (!p.annotationLabelDefiningStrataIdentifiers.isEmpty()) {
        log(QStringLiteral("annotation label defining strata identifiers: ")
            + LogText::quoted(p.annotationLabelDefiningStrataIdentifiers));
        log(QStringLiteral("strata identifiers: ")
            + ConvertFunctions::toString(p.strataIdentifiers));
    }
    if (!p.selectedCategoryIdentifiers.isEmpty())
        log(QStringLiteral("selected category identifiers: ")
            + ConvertFunctions::toString(p.selectedCategoryIdentifiers));
    log(QStringLiteral("name of statistical test selected: ")
        + LogText::quoted(p.nameOfStatisticalTest));
    // Only the place marker is replaced and the percent sign after it stays, so a rate of 10 reads
    // "10%".
    if (p.performMultivariatePermutationTest) {
        log(QStringLiteral("multivariate permutation test: false discovery rate = %1%")
                .arg(p.falseDiscoveryRate));
        log(QStringLiteral("multivariate permutation test: confidence interval = %1%")
                .arg(p.confidenceLevel));
        log(QStringLiteral("multivariate permutation test: number of permutations = %1")
                .arg(p.numberOfPermutations));
    }
    if (!p.annotationLabelsDefiningAnnotationValuesForVariables.isEmpty())
        log(QStringLiteral("annotation labels defining annotation values for selected variables = ")
            + ConvertFunctions::toString(p.annotationLabelsDefiningAnnotationValuesForVariables));
    if (!p.exportDirectory.isEmpty())
        log(QStringLiteral("export directory: ") + LogText::quotedPath(p.exportDirectory));
}

// Reads the four annotations of the selected items in one query, regroups them by subset, turns
// the identifiers into codes and then checks every subset against the pairing rules and the test's
// minimum sample size.
void CompareSamplesWorkerClass::obtainAndValidateItemSubsets()
{
    Parameters &p = d_parameters;
    const BaseMatrix::Orientation itemOrientation = BaseMatrix::switchOrientation(p.orientation);

    emit startProgress(0, QStringLiteral("Obtaining sample annotations"), 0.0, 0.0);
    // The tuple holds subset, sample, pair and stratum, in this order, per item index. The pair
    // label gets an empty set of values because no pair identifiers are chosen beforehand; they
    // are collected from the items below.
    const QMap<int, std::tuple<QString, QString, QString, QString>> itemValues
        = std::as_const(*p.baseDataset)
              .indexToAnnotationValues<QString, QString, QString, QString>(
                  p.selectedItemIdentifiersAndIndexes.second, p.annotationLabelDefiningItemSubsets,
                  toSet(p.itemSubsetIdentifiers), p.annotationLabelDefiningItemSamples,
                  toSet(p.itemSampleIdentifiers), p.annotationLabelDefiningPairedItems,
                  QSet<QString>(), p.annotationLabelDefiningStrataIdentifiers,
                  toSet(p.strataIdentifiers), itemOrientation);
    // The subset moves from the tuple into the key, and the item indexes take its place: 0 is then
    // the indexes, 1 the samples, 2 the pairs and 3 the strata, all parallel.
    const auto groups
        = ConvertFunctions::toHashWithFirstValueOfTupleAsKeyAndPlaceIndexInFirstSequenceOfTuple(
            itemValues);
    emit stopProgress(0);

    emit startProgress(0, QStringLiteral("Validating item annotations"), 0.0, 0.0);
    const bool withSubsetLabel = !p.annotationLabelDefiningItemSubsets.isEmpty();
    const int numberOfSamples = p.itemSampleIdentifiers.count();
    const BaseStatisticalTest &test = *p.baseStatisticalTest;

    // Runs backwards because failing subsets are removed on the way. Removing position 1 of three
    // leaves position 0, the next one visited, where it was; a forward loop would skip a subset.
    for (int i = p.itemSubsetIdentifiers.count() - 1; i >= 0; --i) {
        const QString subset = p.itemSubsetIdentifiers.at(i);
        // A subset without items gets empty sequences. Its counts all stay 0, so it is dropped
        // below whenever the test's minimum is above 0.
        const auto group = groups.value(subset);
        const QList<int> &itemIndexes = std::get<0>(group);

        const QVector<unsigned int> sampleCodes = ConvertFunctions::recodeToVectorOfUnsignedInt(
            std::get<1>(group), p.itemSampleIdentifiers);
        // Filled by the recoding: a pair code is the position of its identifier in this list,
        // which the warnings use to name the pair.
        QVector<QString> pairIdentifiers;
        QVector<unsigned int> pairCodes;
        if (!p.annotationLabelDefiningPairedItems.isEmpty())
            pairCodes = ConvertFunctions::recodeToVectorOfUnsignedInt(
                std::get<2>(group), pairIdentifiers);
        QVector<unsigned int> stratumCodes;
        if (!p.annotationLabelDefiningStrataIdentifiers.isEmpty()) {
            QVector<QString> stratumIdentifiers;
            stratumCodes = ConvertFunctions::recodeToVectorOfUnsignedInt(
                std::get<3>(group), stratumIdentifiers);
        }
        // Stored before the checks, so the entry of a dropped subset stays in the hash. The
        // identifiers left in itemSubsetIdentifiers decide which entries are used.
        d_itemSubsetIdentifierToItemAssignments.insert(
            subset, ItemAssignments(itemIndexes, sampleCodes, pairCodes, stratumCodes));

        const QString prefix = withSubsetLabel
            ? QStringLiteral("for item subset ") + LogText::quoted(subset) + QStringLiteral(": ")
            : QString();
        bool valid = true;
        // Every call marks the subset as invalid. Without a subset label the removal line is left
        // out, but the single unnamed subset is dropped all the same, which ends the run in
        // doWork.
        const auto warn = [&](const QString &text) {
            emit appendLogItem(LogListModel::Warning, prefix + text);
            if (withSubsetLabel)
                emit appendLogItem(LogListModel::Warning,
                    QStringLiteral("removing item subset ") + LogText::quoted(subset)
                        + QStringLiteral(" for further analysis"));
            valid = false;
        };

        if (!p.annotationLabelDefiningPairedItems.isEmpty()) {
            const int numberOfPairs = pairIdentifiers.count();
            // Every pair needs exactly one item in each sample, and this table of pairs by samples
            // records which were met. With pair codes 0, 0, 1, 1 and sample codes 0, 1, 0, 0, the
            // last item finds pair 1 already seen in sample 0 and is reported as a duplicate.
            QVector<QVector<bool>> seen(numberOfPairs, QVector<bool>(numberOfSamples, false));
            for (int j = 0; j < sampleCodes.count(); ++j) {
                const unsigned int pair = pairCodes.at(j);
                const unsigned int sample = sampleCodes.at(j);
                if (seen[pair][sample])
                    warn(QStringLiteral("item pair identifier ")
                        + LogText::quoted(pairIdentifiers.at(pair))
                        + QStringLiteral(" was detected more than once for item sample identifier ")
                        + LogText::quoted(p.itemSampleIdentifiers.at(sample)));
                else
                    seen[pair][sample] = true;
            }
            // Gaps are looked for only when there was no duplicate.
            if (valid) {
                for (int pair = 0; pair < numberOfPairs; ++pair) {
                    const QVector<bool> &samples = seen.at(pair);
                    // Gives -1 for a complete pair. Of several missing samples only the first is
                    // named, so each pair warns at most once here.
                    const int missing = samples.indexOf(false);
                    if (missing >= 0)
                        warn(QStringLiteral("item pair identifier ")
                            + LogText::quoted(pairIdentifiers.at(pair))
                            + QStringLiteral(" was not detected for item sample identifier ")
                            + LogText::quoted(p.itemSampleIdentifiers.at(missing)));
                }
            }
        }

        QVector<int> counts(numberOfSamples, 0);
        for (unsigned int sample : sampleCodes)
            ++counts[int(sample)];
        // Skipped for a subset that already failed on its pairs, whose removal has been logged.
        if (valid) {
            for (int sample = 0; sample < numberOfSamples; ++sample) {
                if (counts.at(sample) < test.minimumNumberOfItemsPerSample())
                    warn(QStringLiteral("there are not enough items in sample ")
                        + LogText::quoted(p.itemSampleIdentifiers.at(sample))
                        + QStringLiteral(", a minimum of ")
                        + QString::number(test.minimumNumberOfItemsPerSample())
                        + QStringLiteral(" is required for statistical test ")
                        + LogText::quoted(test.nameOfStatisticalTest()));
            }
        }

        if (!valid) {
            p.itemSubsetIdentifiers.removeAt(i);
            continue;
        }
        QString summary = prefix + QStringLiteral("item sample assignment summary ->");
        for (int sample = 0; sample < numberOfSamples; ++sample)
            summary += QStringLiteral(" [") + LogText::quoted(p.itemSampleIdentifiers.at(sample))
                + QStringLiteral(", n = ") + QString::number(counts.at(sample)) + QLatin1Char(']');
        emit appendLogItem(LogListModel::Message, summary);
        // Pair codes count up from 0, so the largest plus one is the number of pairs. Without the
        // test for emptiness an unpaired run would report one pair.
        if (!pairCodes.isEmpty())
            emit appendLogItem(LogListModel::Message,
                prefix + QStringLiteral("number of paired samples identified is ")
                    + QString::number(qulonglong(largestCode(pairCodes)) + 1));
    }
}

// Unpaired, this is n! divided by the factorials of the sample sizes: codes 0, 0, 1, 1, 1 give 120
// / (2 * 6) = 10. Paired, it is the factorial of the number of samples to the power of the number
// of pairs: two samples and three pairs give 2 * 2 * 2 = 8.
double CompareSamplesWorkerClass::numberOfPossiblePermutations(
    const QVector<unsigned int> &sampleCodes, const QVector<unsigned int> &pairCodes)
{
    const unsigned long long numberOfSamples
        = sampleCodes.isEmpty() ? 0 : (unsigned long long)(largestCode(sampleCodes)) + 1;

    // Within every pair the samples may be exchanged; pow may go beyond the double range.
    if (!pairCodes.isEmpty())
        return std::pow(
            factorial(numberOfSamples), double((unsigned long long)(largestCode(pairCodes)) + 1));

    // A code below the largest that no item carries counts 0 and contributes a factor of 1. Empty
    // codes give no counts at all and a result of 1.
    QVector<unsigned long long> counts(int(numberOfSamples), 0);
    for (unsigned int code : sampleCodes)
        ++counts[int(code)];
    double denominator = 1.0;
    for (unsigned long long count : counts)
        denominator *= factorial(count);
    // With two samples of 90 items, 180! is infinite while the square of 90! is still finite, so
    // the largest double is returned.
    const double quotient = factorial((unsigned long long)(sampleCodes.count())) / denominator;
    // An overflowing numerator over a finite product gives the largest double; when both
    // overflow, the NaN of inf / inf is returned as it is.
    if (std::isinf(std::fabs(quotient)))
        return std::numeric_limits<double>::max();
    return quotient;
}
