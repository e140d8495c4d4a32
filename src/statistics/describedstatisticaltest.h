/*
 * Gives a test class its fixed descriptors as static members, readable without an object, and
 * passes those same members to BaseStatisticalTest whenever a test is constructed. A test supplies
 * a plain struct whose static make() fills a TestDescriptors. The template keeps the result of one
 * make() call in a function-local static, and every static member takes its value from there. A
 * concrete test derives from the template instantiated with its struct and adds the calculations.
 */
#ifndef DESCRIBEDSTATISTICALTEST_H
#define DESCRIBEDSTATISTICALTEST_H

#include "basestatisticaltest.h"

#include <QString>
#include <QStringList>

// The eleven descriptors of a test class, in the order BaseStatisticalTest takes them.
struct TestDescriptors
{
    QString nameOfStatisticalTest;
    // Matched by position with the values calculateTestDescriptivesValues() returns, so a label
    // and its value have to be added, moved or removed together.
    QStringList testDescriptiveLabels;
    QStringList sampleDescriptiveLabels;
    bool rankedBased = false;
    // Stays a null string when make() sets no name, which is possible even with hasEffectSize
    // true, as in FisherExactGSEA.
    QString nameOfEffectSize;
    BaseStatisticalTest::EffectSizeTransformation effectSizeTransformation =
            BaseStatisticalTest::NoTransformation;
    bool hasEffectSize = false;
    QString nameOfTransformedEffectSize;
    // The zeros are placeholders that make() replaces: the distance tests set 1, 2 and 1 for the
    // three limits, FisherExactGSEA sets 2, 0 and 2.
    int maximumNumberOfSamples = 0;
    int minimumNumberOfItemsPerSample = 0;
    int minimumNumberOfSamples = 0;
};

// The static descriptors of a test class, made once from Descriptors::make(), and the base
// constructed with references to them. Descriptors is a plain struct, not the test's template,
// so that the test's own code still finds the base's members without qualification.
template<typename Descriptors>
class DescribedStatisticalTest : public BaseStatisticalTest
{
public:
    static const QString d_nameOfStatisticalTest;
    static const QStringList d_testDescriptiveLabels;
    static const QStringList d_sampleDescriptiveLabels;
    static const bool d_rankedBased;
    static const QString d_nameOfEffectSize;
    static const BaseStatisticalTest::EffectSizeTransformation d_effectSizeTransformation;
    static const bool d_hasEffectSize;
    static const QString d_nameOfTransformedEffectSize;
    static const int d_maximumNumberOfSamples;
    static const int d_minimumNumberOfItemsPerSample;
    static const int d_minimumNumberOfSamples;

protected:
    // The base takes its arguments by position, and the last three are all int: two of them
    // swapped would still compile but exchange the limits.
    DescribedStatisticalTest()
        : BaseStatisticalTest(d_nameOfStatisticalTest, d_testDescriptiveLabels,
                              d_sampleDescriptiveLabels, d_rankedBased, d_nameOfEffectSize,
                              d_effectSizeTransformation, d_hasEffectSize,
                              d_nameOfTransformedEffectSize, d_maximumNumberOfSamples,
                              d_minimumNumberOfItemsPerSample, d_minimumNumberOfSamples)
    {
    }

private:
    static const TestDescriptors &descriptors()
    {
        // The static members of a template have no guaranteed order of initialization. Whichever
        // comes first runs make() here, and the rest read the finished struct.
        static const TestDescriptors made = Descriptors::make();
        return made;
    }
};

// Definitions of template members may stand in a header that several sources include; the linker
// keeps one of each per Descriptors.
template<typename D>
const QString DescribedStatisticalTest<D>::d_nameOfStatisticalTest =
        descriptors().nameOfStatisticalTest;
template<typename D>
const QStringList DescribedStatisticalTest<D>::d_testDescriptiveLabels =
        descriptors().testDescriptiveLabels;
template<typename D>
const QStringList DescribedStatisticalTest<D>::d_sampleDescriptiveLabels =
        descriptors().sampleDescriptiveLabels;
template<typename D>
const bool DescribedStatisticalTest<D>::d_rankedBased = descriptors().rankedBased;
template<typename D>
const QString DescribedStatisticalTest<D>::d_nameOfEffectSize = descriptors().nameOfEffectSize;
template<typename D>
const BaseStatisticalTest::EffectSizeTransformation
        DescribedStatisticalTest<D>::d_effectSizeTransformation =
                descriptors().effectSizeTransformation;
template<typename D>
const bool DescribedStatisticalTest<D>::d_hasEffectSize = descriptors().hasEffectSize;
template<typename D>
const QString DescribedStatisticalTest<D>::d_nameOfTransformedEffectSize =
        descriptors().nameOfTransformedEffectSize;
template<typename D>
const int DescribedStatisticalTest<D>::d_maximumNumberOfSamples =
        descriptors().maximumNumberOfSamples;
template<typename D>
const int DescribedStatisticalTest<D>::d_minimumNumberOfItemsPerSample =
        descriptors().minimumNumberOfItemsPerSample;
template<typename D>
const int DescribedStatisticalTest<D>::d_minimumNumberOfSamples =
        descriptors().minimumNumberOfSamples;

#endif // DESCRIBEDSTATISTICALTEST_H
