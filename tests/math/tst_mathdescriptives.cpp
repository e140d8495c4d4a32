/*
 * Checks the statistics functions of MathDescriptives against values worked out by hand or with
 * exact arithmetic, including empty input, NaN and numbers close to the limits of a double. A slot
 * whose name ends in _data fills a table, and Qt Test then runs the slot of the same name once for
 * each row, which reads its columns with QFETCH. Results are mostly compared exactly through
 * helpers that treat two NaNs as equal, and with a relative tolerance where the reference was
 * rounded. The column sum tests resize the global thread pool, which all tests share, so the size
 * is put back through a scope object. Calls that could deadlock run under a time limit.
 */
#include "finisheswithin.h"
#include "hangguard.h"
#include "mathdescriptives.h"

#include "functionsformultithreading.h"

#include <QtConcurrent>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <cstring>

namespace {
// Serves both as input and as the expected value where a function has no result to give, so
// comparisons must go through same() or std::isnan, never a plain ==.
const double NaN = std::numeric_limits<double>::quiet_NaN();

typedef QVector<double> Vec;
typedef QVector<Vec> Mat;
// One type for every function under test, so that the function itself can be a column of a data
// table.
typedef std::function<double(const Vec &)> VectorFunction;

// Exact comparison without a tolerance. NaN needs its own branch because NaN == NaN is false;
// infinities of equal sign compare equal, and so do +0 and -0.
bool same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// The sizes are compared first, which keeps a.at(i) and b.at(i) in range. Two empty vectors are
// equal.
bool sameVector(const Vec &a, const Vec &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (!same(a.at(i), b.at(i)))
            return false;
    return true;
}

// 17 significant digits tell any two doubles apart, so a failure message shows even a difference
// in the last bit.
QByteArray show(double v)
{
    return QByteArray::number(v, 'g', 17);
}

// Restores the global pool's maximum thread count when a test ends.
class PoolSize
{
public:
    // The old size is read in the initialiser list, before the body overwrites it; the other way
    // round the destructor would restore the new size.
    explicit PoolSize(int size) : d_saved(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(size);
    }
    // Also runs when a failed QVERIFY or QCOMPARE returns early from the slot, so one failing row
    // can't leave its pool size to the rows after it.
    ~PoolSize()
    {
        QThreadPool::globalInstance()->setMaxThreadCount(d_saved);
    }

private:
    int d_saved;
};

} // namespace

// Qt needs this declaration, at global scope and ahead of the first use, before the type can be a
// test column. Vec and Mat need none, as Qt declares QVector of a known element type by itself.
Q_DECLARE_METATYPE(VectorFunction)

class TestMathDescriptives : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots through the meta-object and calls a _data slot just before the
    // slot it belongs to; the pairing rests on the names alone, so both must be renamed together.
    void vectorFunctions_data();
    void vectorFunctions();
    void pairs();
    void twoSamplesAtOnce_data();
    void twoSamplesAtOnce();
    void farFromOne_data();
    void farFromOne();
    void medianKeepsCallersOrder();
    void matrixFunctions();
    void columnSums_data();
    void columnSums();
    void columnSumsDoNotHang_data();
    void columnSumsDoNotHang();
    void histogram_data();
    void histogram();
    void percentiles_data();
    void percentiles();
    void acrossTheLargestDoubles();
    void signedRank_data();
    void signedRank();
    void countsAndPercentages();
    void countsOfEveryElementType();
};

// Each row holds a function, its input and the exact result. The rows run from empty input through
// ordinary values and extreme scales to NaN.
void TestMathDescriptives::vectorFunctions_data()
{
    QTest::addColumn<VectorFunction>("function");
    QTest::addColumn<Vec>("values");
    QTest::addColumn<double>("expected");

    using namespace MathDescriptives;
    // Wrapping every call in a lambda gives functions of different signatures the same column type
    // and leaves overload resolution to the call with a Vec.
    const VectorFunction fSum = [](const Vec &x) { return sum(x); };
    const VectorFunction fSumAbs = [](const Vec &x) { return sumOfAbsoluteValues(x); };
    const VectorFunction fSumSq = [](const Vec &x) { return sumOfSquaredValues(x); };
    const VectorFunction fMean = [](const Vec &x) { return mean(x); };
    const VectorFunction fMeanAbs = [](const Vec &x) { return meanOfAbsoluteValues(x); };
    const VectorFunction fMeanSq = [](const Vec &x) { return meanOfSquaredValues(x); };
    const VectorFunction fNorm = [](const Vec &x) { return l2Norm(x); };
    const VectorFunction fMedian = [](const Vec &x) { return median(x); };
    const VectorFunction fVar = [](const Vec &x) { return variance(x); };
    const VectorFunction fSd = [](const Vec &x) { return standardDeviation(x); };
    const VectorFunction fMin = [](const Vec &x) { return minimum(x); };
    const VectorFunction fMax = [](const Vec &x) { return maximum(x); };
    const VectorFunction fMinAbs = [](const Vec &x) { return minimumOfAbsoluteValues(x); };
    const VectorFunction fMaxAbs = [](const Vec &x) { return maximumOfAbsoluteValues(x); };
    const VectorFunction fCv = [](const Vec &x) { return coefficientOfVariation(x); };

    const Vec empty;
    // All expected values by hand.
    const struct
    {
        const char *name;
        VectorFunction f;
    } all[] = { { "sum", fSum },        { "sumOfAbsoluteValues", fSumAbs },
                { "sumOfSquaredValues", fSumSq },   { "mean", fMean },
                { "meanOfAbsoluteValues", fMeanAbs }, { "meanOfSquaredValues", fMeanSq },
                { "l2Norm", fNorm },    { "median", fMedian },
                { "variance", fVar },   { "standardDeviation", fSd },
                { "minimum", fMin },    { "maximum", fMax },
                { "minimumOfAbsoluteValues", fMinAbs }, { "maximumOfAbsoluteValues", fMaxAbs } };
    // Empty input gives NaN throughout, for the sums too, where 0 might have been expected.
    for (const auto &entry : all)
        QTest::newRow(QByteArray(entry.name).append(" empty").constData())
                << entry.f << empty << NaN;

    const Vec x { 1.0, -2.0, 4.0, -3.0 };
    QTest::newRow("sum") << fSum << x << 0.0;
    // Doubles near 1e16 are 2 apart, so 1e16 + 1 rounds back to 1e16. Adding in plain double would
    // drop both ones and end at 0 instead of 2.
    QTest::newRow("sum keeps small terms") << fSum << Vec { 1e16, 1.0, 1.0, -1e16 } << 2.0;
    QTest::newRow("sumOfAbsoluteValues") << fSumAbs << x << 10.0;
    QTest::newRow("sumOfSquaredValues") << fSumSq << x << 30.0;
    // 1e16 + 1 + 1: a double accumulator loses each 1, the extended one keeps them.
    QTest::newRow("sumOfSquaredValues extended") << fSumSq << Vec { 1e8, 1.0, 1.0 }
                                                 << 1e16 + 2.0;
    QTest::newRow("mean") << fMean << Vec { 1.0, 2.0, 6.0 } << 3.0;
    QTest::newRow("meanOfAbsoluteValues") << fMeanAbs << x << 2.5;
    QTest::newRow("meanOfSquaredValues") << fMeanSq << x << 7.5;
    QTest::newRow("l2Norm") << fNorm << Vec { 3.0, -4.0 } << 5.0;
    // The squares leave the range of doubles, the norm does not; (3, 4, 5) times powers of two
    // are exact.
    for (const int e : { 600, 1000, -600 })
        QTest::newRow(qPrintable(QStringLiteral("l2Norm 2^%1").arg(e)))
            << fNorm << Vec { std::ldexp(3.0, e), std::ldexp(-4.0, e) } << std::ldexp(5.0, e);
    // With an even count the median is the mean of the two middle values, here (2 + 3) / 2. The
    // next row has an odd count and unsorted input.
    QTest::newRow("median even") << fMedian << Vec { 1.0, 2.0, 3.0, 4.0 } << 2.5;
    QTest::newRow("median odd") << fMedian << Vec { 3.0, 1.0, 2.0 } << 2.0;
    QTest::newRow("median one") << fMedian << Vec { -7.0 } << -7.0;
    // The divisor is n - 1: the squared deviations 2.25 + 0.25 + 0.25 + 2.25 make 5, divided by 3.
    QTest::newRow("variance") << fVar << Vec { 1.0, 2.0, 3.0, 4.0 } << 5.0 / 3.0;
    // deviations −6, −3, 3, 6: 90 / 3 = 30 exactly
    QTest::newRow("variance offset 1e9") << fVar << Vec { 1e9 + 4, 1e9 + 7, 1e9 + 13, 1e9 + 16 }
                                         << 30.0;
    // With one value n - 1 is 0, so the variance is undefined and must be NaN rather than 0.
    QTest::newRow("variance one") << fVar << Vec { 5.0 } << NaN;
    // The mean is 4 and the deviations are -2, 0 and 2, so the variance is 8 / 2 = 4 and its root
    // 2.
    QTest::newRow("standardDeviation") << fSd << Vec { 2.0, 4.0, 6.0 } << 2.0;
    // Squared deviations beyond the range of doubles, or below its normal numbers.
    for (const int e : { 600, -600 })
        QTest::newRow(qPrintable(QStringLiteral("standardDeviation 2^%1").arg(e)))
            << fSd << Vec { std::ldexp(2.0, e), std::ldexp(4.0, e), std::ldexp(6.0, e) }
            << std::ldexp(2.0, e);
    QTest::newRow("standardDeviation one") << fSd << Vec { 5.0 } << NaN;
    QTest::newRow("minimum one") << fMin << Vec { 5.0 } << 5.0;
    QTest::newRow("maximum one") << fMax << Vec { 5.0 } << 5.0;
    QTest::newRow("minimumOfAbsoluteValues") << fMinAbs << Vec { -3.0, 2.0 } << 2.0;
    QTest::newRow("maximumOfAbsoluteValues") << fMaxAbs << Vec { -3.0, 2.0 } << 3.0;
    // A mean of exactly +0 (the sum of x and -x): the deviation over it is +inf; with a
    // deviation of 0 as well, 0 / 0.
    QTest::newRow("coefficientOfVariation mean 0") << fCv << Vec { -1.0, 1.0 } << qInf();
    QTest::newRow("coefficientOfVariation zeros") << fCv << Vec { 0.0, 0.0 } << NaN;
    QTest::newRow("coefficientOfVariation mean 0 of four")
        << fCv << Vec { 1.0, -1.0, 2.0, -2.0 } << qInf();

    // NaN: sums, means and variances propagate it; median and extrema leave it out.
    QTest::newRow("mean NaN") << fMean << Vec { 1.0, NaN } << NaN;
    QTest::newRow("sum NaN") << fSum << Vec { 1.0, NaN } << NaN;
    QTest::newRow("variance NaN") << fVar << Vec { 1.0, NaN } << NaN;
    // Without the NaN the values 1 and 3 remain, and their mean is 2. If nothing remains, as in
    // the next row, the result is NaN as for empty input.
    QTest::newRow("median NaN") << fMedian << Vec { 3.0, NaN, 1.0 } << 2.0;
    QTest::newRow("median all NaN") << fMedian << Vec { NaN, NaN } << NaN;
    // NaN stands first on purpose of the check: a search that starts from the first element would
    // never move off it, since every comparison with NaN is false.
    const Vec withNaN { NaN, -3.0, 2.0 };
    QTest::newRow("minimum NaN") << fMin << withNaN << -3.0;
    QTest::newRow("maximum NaN") << fMax << withNaN << 2.0;
    QTest::newRow("minimumOfAbsoluteValues NaN") << fMinAbs << withNaN << 2.0;
    QTest::newRow("maximumOfAbsoluteValues NaN") << fMaxAbs << withNaN << 3.0;
    QTest::newRow("minimum all NaN") << fMin << Vec { NaN } << NaN;
}

void TestMathDescriptives::vectorFunctions()
{
    QFETCH(VectorFunction, function);
    QFETCH(Vec, values);
    QFETCH(double, expected);
    const double result = function(values);
    // The comparison has no tolerance, so an expected value must be the very double the function
    // returns, such as 5.0 / 3.0 and not a shortened decimal.
    QVERIFY2(same(result, expected), show(result));
}

// The functions that return two results at once. QCOMPARE on doubles allows a small relative
// difference, unlike same(); NaN results are tested with std::isnan.
void TestMathDescriptives::pairs()
{
    using namespace MathDescriptives;
    const QPair<double, double> mv = meanAndVariance(Vec { 1.0, 2.0, 3.0, 4.0 });
    QCOMPARE(mv.first, 2.5);
    QCOMPARE(mv.second, 5.0 / 3.0);
    const QPair<double, double> ms = meanAndStandardDeviation(Vec { 2.0, 4.0, 6.0 });
    QCOMPARE(ms.first, 4.0);
    QCOMPARE(ms.second, 2.0);
    // The mean is not given for a single value either.
    QVERIFY(std::isnan(meanAndVariance(Vec { 5.0 }).first));
    QVERIFY(std::isnan(meanAndVariance(Vec { 5.0 }).second));
    QVERIFY(std::isnan(meanAndStandardDeviation(Vec()).first));
    // NaN is left out here as in the single extrema, leaving 4, -1 and 7.
    const QPair<double, double> mm = minimumAndMaximum(Vec { 4.0, NaN, -1.0, 7.0 });
    QCOMPARE(mm.first, -1.0);
    QCOMPARE(mm.second, 7.0);
    QVERIFY(std::isnan(minimumAndMaximum(Vec()).first));
    QVERIFY(std::isnan(minimumAndMaximum(Vec()).second));
}

// The rows hold only the two samples; the expected values come from running meanAndVariance on
// each sample alone. The rows pair equal and unequal lengths, and a sample without a variance with
// one that has it, so that neither can affect the other.
void TestMathDescriptives::twoSamplesAtOnce_data()
{
    QTest::addColumn<Vec>("x");
    QTest::addColumn<Vec>("y");
    QTest::newRow("by hand") << Vec { 1.0, 2.0, 3.0, 4.0 } << Vec { 2.0, 4.0, 6.0 };
    QTest::newRow("one too short") << Vec { 5.0 } << Vec { 1.0, 2.0 };
    QTest::newRow("other empty") << Vec { 1.0, 2.0, 4.0 } << Vec();
    // The NaN must spoil the results of the first sample only; those of the second stay finite.
    QTest::newRow("NaN in one") << Vec { 1.0, NaN, 3.0 } << Vec { 1.0, 3.0, 8.0, 9.0 };
    // Sums that a double accumulator would lose: the extended sum keeps the small terms.
    QTest::newRow("cancellation") << Vec { 1e17, 1.0, -1e17, 1.0, 3.0 }
                                  << Vec { 1.0, 1e17, 1.0, -1e17 };
    // The fixed seed makes the random rows repeat from run to run, so a failure can be reproduced.
    std::mt19937 engine(3);
    // The spread is 1e-5 of the mean, so the deviations lose leading digits and a different order
    // or precision of the additions is likely to show in the last bits.
    std::normal_distribution<double> normal(100.0, 1e-3);
    // Equal lengths, then each sample in turn as the much shorter one, so that the part beyond the
    // common length is exercised on both sides.
    for (const auto sizes : { qMakePair(50, 50), qMakePair(2, 97), qMakePair(131, 3) }) {
        Vec x(sizes.first);
        Vec y(sizes.second);
        for (double &v : x)
            v = normal(engine);
        for (double &v : y)
            v = normal(engine);
        QTest::addRow("random %d and %d", sizes.first, sizes.second) << x << y;
    }
}

// Both samples at once must give each sample's meanAndVariance to the bit, whatever the lengths.
void TestMathDescriptives::twoSamplesAtOnce()
{
    QFETCH(Vec, x);
    QFETCH(Vec, y);
    // No variance is negative, so a result that the function fails to write stays at -1 and is
    // caught below.
    QPair<double, double> ofX(-1.0, -1.0);
    QPair<double, double> ofY(-1.0, -1.0);
    MathDescriptives::meanAndVarianceOfTwo(x, y, ofX, ofY);
    const QPair<double, double> expectedX = MathDescriptives::meanAndVariance(x);
    const QPair<double, double> expectedY = MathDescriptives::meanAndVariance(y);
    for (const auto &pair : { qMakePair(ofX, expectedX), qMakePair(ofY, expectedY) }) {
        // Comparing bytes is stricter than ==: it tells -0 from +0 and lets a NaN match, though
        // only one with the same bit pattern.
        QCOMPARE(std::memcmp(&pair.first.first, &pair.second.first, sizeof(double)), 0);
        QCOMPARE(std::memcmp(&pair.first.second, &pair.second.second, sizeof(double)), 0);
    }
    // Elsewhere both sides come from the library, so an error common to both would pass. This row
    // ties them to known numbers: 2, 4, 6 has mean 4 and variance (4 + 0 + 4) / 2 = 4.
    if (QTest::currentDataTag() == QByteArray("by hand")) {
        QCOMPARE(ofX, qMakePair(2.5, 5.0 / 3.0));
        QCOMPARE(ofY, qMakePair(4.0, 4.0));
    }
}

// {6, 7, 8, 9, 11} times a scale far from 1. Reference: exact rationals of the scaled doubles
// (Python 3.11 fractions, the roots by decimal at 60 digits), rounded once; NaN where the exact
// value is no normal double. Only the cases that went wrong before: beyond and below the range
// of the squares, the variance was 0, a subnormal, inf or NaN, the deviation NaN and the
// coefficient of variation 0, inf or NaN.
void TestMathDescriptives::farFromOne_data()
{
    QTest::addColumn<VectorFunction>("function");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("expected");
    using namespace MathDescriptives;
    const VectorFunction fVar = [](const Vec &x) { return variance(x); };
    const VectorFunction fSd = [](const Vec &x) { return standardDeviation(x); };
    const VectorFunction fCv = [](const Vec &x) { return coefficientOfVariation(x); };
    // The pair functions are checked through their second member too, since they may reach the
    // deviation by another path than the single functions.
    const VectorFunction fSd2 = [](const Vec &x) { return meanAndStandardDeviation(x).second; };
    const VectorFunction fVar2 = [](const Vec &x) { return meanAndVariance(x).second; };
    const VectorFunction fSumSq = [](const Vec &x) { return sumOfSquaredValues(x); };
    const VectorFunction fMeanSq = [](const Vec &x) { return meanOfSquaredValues(x); };
    // At scale 1 the mean is 8.2 and the squared deviations add up to 14.8, so the variance is
    // 14.8 / 4 = 3.7, the deviation about 1.92354 and the coefficient about 0.234578. The
    // deviation grows with the scale while the coefficient stays; its last digits differ for the
    // decimal scales because there each product is rounded.
    const struct
    {
        const char *name;
        double scale;
        double sd;
        double cv;
    } scales[] = {
        { "2^512", std::ldexp(1.0, 512), 2.579043349575685e+154, 0.23457785441062615 },
        { "2^-512", std::ldexp(1.0, -512), 1.4346404842744267e-154, 0.23457785441062615 },
        { "2^665", std::ldexp(1.0, 665), 2.9447469360564375e+200, 0.23457785441062615 },
        { "2^-665", std::ldexp(1.0, -665), 1.2564746921699787e-200, 0.23457785441062615 },
        { "2^997", std::ldexp(1.0, 997), 2.5763599480767986e+300, 0.23457785441062615 },
        { "2^-997", std::ldexp(1.0, -997), 1.4361347306155635e-300, 0.23457785441062615 },
        { "1e154", 1e154, 1.9235384061671346e+154, 0.23457785441062617 },
        { "1e200", 1e200, 1.9235384061671346e+200, 0.23457785441062615 },
        { "1e-200", 1e-200, 1.9235384061671343e-200, 0.23457785441062615 },
        { "1e300", 1e300, 1.9235384061671345e+300, 0.23457785441062615 },
        { "1e-300", 1e-300, 1.923538406167134e-300, 0.23457785441062612 },
    };
    for (const auto &s : scales) {
        // 3.7 · scale² is no normal double at any of these scales.
        QTest::addRow("variance %s", s.name) << fVar << s.scale << NaN;
        QTest::addRow("meanAndVariance %s", s.name) << fVar2 << s.scale << NaN;
        // At 2^-512 even the smallest square, 36 · 2^-1024, is above 2^-1022, the smallest normal
        // double. The sum and the mean of the squares can therefore be represented, and expecting
        // NaN would be wrong.
        if (s.scale != std::ldexp(1.0, -512)) {
            QTest::addRow("coefficientOfVariation %s", s.name) << fCv << s.scale << s.cv;
            // 311 · scale² and 62.2 · scale²: none a normal double here.
            QTest::addRow("sumOfSquaredValues %s", s.name) << fSumSq << s.scale << NaN;
            QTest::addRow("meanOfSquaredValues %s", s.name) << fMeanSq << s.scale << NaN;
        }
        // The deviation grows with the scale and not its square, so it is a normal double at every
        // scale here even though the variance isn't.
        QTest::addRow("meanAndStandardDeviation %s", s.name) << fSd2 << s.scale << s.sd;
        // Where the variance is infinite or below the normal doubles, the deviation took the
        // scaled path already; it lost the correction term's NaN only where that is NaN.
        if (s.scale > 1e155)
            QTest::addRow("standardDeviation %s", s.name) << fSd << s.scale << s.sd;
    }
}

void TestMathDescriptives::farFromOne()
{
    QFETCH(VectorFunction, function);
    QFETCH(double, scale);
    QFETCH(double, expected);
    Vec x;
    for (const double v : { 6.0, 7.0, 8.0, 9.0, 11.0 })
        x.append(v * scale);
    const double result = function(x);
    // NaN needs its own branch, since any comparison with it is false. The tolerance in the other
    // branch is relative because the expected values run from about 1e-300 to 1e300, where no
    // fixed tolerance would fit.
    if (std::isnan(expected))
        QVERIFY2(std::isnan(result), show(result));
    else
        QVERIFY2(std::fabs(result - expected) <= 1e-14 * std::fabs(expected), show(result));
}

// A median needs some ordering of the values, but the caller's vector must stay as it was. The
// input is unsorted and holds a NaN, so both sorting in place and removing the NaN would show.
void TestMathDescriptives::medianKeepsCallersOrder()
{
    const Vec x { 3.0, NaN, 1.0, 2.0 };
    const Vec copy = x;
    QCOMPARE(MathDescriptives::median(x), 2.0);
    QVERIFY(sameVector(x, copy));
}

void TestMathDescriptives::matrixFunctions()
{
    using namespace MathDescriptives;
    // An empty row between filled ones and a NaN at the end are both passed over. A matrix without
    // a single value gives NaN for both results, whether it has no rows or only empty ones.
    const QPair<double, double> mm = minimumAndMaximum(Mat { { 3.0, 1.0 }, {}, { 5.0, NaN } });
    QCOMPARE(mm.first, 1.0);
    QCOMPARE(mm.second, 5.0);
    const QPair<double, double> noRows = minimumAndMaximum(Mat());
    QVERIFY(std::isnan(noRows.first) && std::isnan(noRows.second));
    const QPair<double, double> onlyEmptyRows = minimumAndMaximum(Mat { {}, {} });
    QVERIFY(std::isnan(onlyEmptyRows.first) && std::isnan(onlyEmptyRows.second));

    // Only the diagonal counts, with its sign dropped: the smaller of |-0.5| and |2| is 0.5.
    QCOMPARE(minimumAbsoluteValueOnDiagonalOfSquareMatrix(Mat { { -0.5, 9.0 }, { 9.0, 2.0 } }),
             0.5);
    QVERIFY(std::isnan(minimumAbsoluteValueOnDiagonalOfSquareMatrix(Mat())));
    // A NaN on the diagonal makes the result NaN, whereas the vector extrema leave NaN out.
    QVERIFY(std::isnan(
            minimumAbsoluteValueOnDiagonalOfSquareMatrix(Mat { { 1.0, 0.0 }, { 0.0, NaN } })));
    // Off-diagonal NaN does not matter.
    QCOMPARE(minimumAbsoluteValueOnDiagonalOfSquareMatrix(Mat { { -3.0, NaN }, { NaN, 4.0 } }),
             3.0);
}

// Every matrix runs with 1, 2, 3 and 8 threads, so there are cases with fewer threads than rows,
// as many, and more. The thread count is part of the row name to keep the names distinct.
void TestMathDescriptives::columnSums_data()
{
    QTest::addColumn<Mat>("matrix");
    QTest::addColumn<Vec>("expected");
    QTest::addColumn<int>("threads");

    for (int threads : { 1, 2, 3, 8 }) {
        const QByteArray t = QByteArray::number(threads);
        QTest::newRow(("2x2, " + t).constData())
                << Mat { { 1.0, 2.0 }, { 3.0, 4.0 } } << Vec { 4.0, 6.0 } << threads;
        QTest::newRow(("no rows, " + t).constData()) << Mat() << Vec() << threads;
        // Values absent from a short row count as nothing: the first column adds up to 1 + 2 + 3 +
        // 4 + 5 = 15, the second to 10 + 20 + 30 + 40 = 100.
        QTest::newRow(("5 rows, short last, " + t).constData())
                << Mat { { 1.0, 10.0, 100.0 }, { 2.0, 20.0, 200.0 }, { 3.0, 30.0, 300.0 },
                         { 4.0, 40.0, 400.0 }, { 5.0 } }
                << Vec { 15.0, 100.0, 1000.0 } << threads;
        // Row 0 sets the columns: the 5 of the longer row has no column.
        QTest::newRow(("longer second row, " + t).constData())
                << Mat { { 1.0, 2.0 }, { 3.0, 4.0, 5.0 } } << Vec { 4.0, 6.0 } << threads;
    }
}

void TestMathDescriptives::columnSums()
{
    QFETCH(Mat, matrix);
    QFETCH(Vec, expected);
    QFETCH(int, threads);
    // Must stay alive to the end of the slot, so that all the threaded calls below run with this
    // pool size.
    PoolSize pool(threads);
    QVERIFY(sameVector(MathDescriptives::sum_vertical(matrix), expected));
    QVERIFY(sameVector(MathDescriptives::sum_vertical_multiThreaded(matrix), expected));

    // f = x²: column sums of squares; f(x, y) = x·y with y = 2x: twice the squares
    Vec squares(expected.size(), 0.0);
    // The bound is the shorter of the row and the result, which follows the rule of the functions
    // under test: short rows add nothing and surplus values are ignored.
    for (const Vec &row : matrix)
        for (int j = 0; j < std::min(row.size(), squares.size()); ++j)
            squares[j] += row.at(j) * row.at(j);
    QVERIFY(sameVector(MathDescriptives::sum_vertical_applyFunctorElementWise_multiThreaded(
                               matrix, [](double x) { return x * x; }),
                       squares));
    // Changing the copy leaves matrix as it was, because Qt containers detach on the first write.
    // Both matrices are needed unchanged for the two-argument form.
    Mat doubled = matrix;
    for (Vec &row : doubled)
        for (double &v : row)
            v *= 2.0;
    // In the 2x2 case the first column gives 1 · 2 + 3 · 6 = 20, twice the 1 + 9 of the squares.
    // These are small whole numbers, so the exact comparison holds in whatever order the threads
    // add.
    Vec twice = squares;
    for (double &v : twice)
        v *= 2.0;
    QVERIFY(sameVector(MathDescriptives::sum_vertical_applyFunctorElementWise_multiThreaded(
                               matrix, doubled, [](double x, double y) { return x * y; }),
                       twice));
}

// Three states of the pool in which waiting for a free worker could last forever: a single thread,
// all threads taken, and a caller that itself occupies a pool thread.
void TestMathDescriptives::columnSumsDoNotHang_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("pool of one") << "one";
    QTest::newRow("pool threads all blocked") << "blocked";
    QTest::newRow("called from a pool task") << "inside";
}

void TestMathDescriptives::columnSumsDoNotHang()
{
    QFETCH(QString, situation);
    Mat matrix;
    for (int i = 0; i < 40; ++i)
        matrix << Vec { 1.0, double(i) };
    // The first column is forty ones; the second is 0 + 1 + ... + 39 = 39 · 40 / 2 = 780.
    const Vec expected { 40.0, 780.0 };

    // Runs the three threaded variants and returns the verdict instead of using QVERIFY, whose
    // bare return doesn't fit a lambda with a result. A wrong sum ends the chain, so the later
    // variants are then not run.
    auto compute = [&matrix, &expected]() {
        const bool ok = sameVector(MathDescriptives::sum_vertical_multiThreaded(matrix), expected)
                && sameVector(MathDescriptives::sum_vertical_applyFunctorElementWise_multiThreaded(
                                      matrix, [](double x) { return x; }),
                              expected)
                && sameVector(MathDescriptives::sum_vertical_applyFunctorElementWise_multiThreaded(
                                      matrix, matrix, [](double x, double) { return x; }),
                              expected);
        if (!ok)
            qWarning("wrong column sums");
        return ok;
    };

    // Atomic so that the flag may be set on one thread and read on another. It starts as false, so
    // a computation that never finishes can't count as a success.
    std::atomic<bool> ok { false };
    if (situation == "one") {
        PoolSize pool(1);
        QVERIFY(finishesWithin(HangGuard::ms, [&]() { ok = compute(); }));
    } else if (situation == "blocked") {
        PoolSize pool(4);
        QSemaphore release;
        // Counts the blockers that are already running, while the other semaphore holds them until
        // the test lets them go.
        QSemaphore started;
        FunctionsForMultiThreading::TaskHandOff handOff;
        QList<QFuture<void>> blockers;
        for (int i = 0; i < 4; ++i)
            blockers << handOff.run([&]() {
                started.release();
                // The limit of 60 seconds lets a blocker end by itself if it is never released.
                release.tryAcquire(1, 60000);
            });
        // Waits until all four blockers run, so the pool of four has no idle thread when the
        // computation begins. Without this wait the computation could slip in before the pool is
        // full.
        QVERIFY(started.tryAcquire(4, 10000));
        // The outcome is kept and only verified at the end. A QVERIFY here would return on failure
        // before the blockers are released and waited for, while they still refer to the local
        // semaphores.
        const bool finished = finishesWithin(HangGuard::ms, [&]() { ok = compute(); });
        // One permit for each blocker; the loop after it waits until they have all ended.
        release.release(4);
        for (QFuture<void> &f : blockers)
            f.waitForFinished();
        handOff.collect();
        QVERIFY(finished);
    } else {
        PoolSize pool(2);
        QVERIFY(finishesWithin(HangGuard::ms, [&]() {
            // Written by the task and read only after waitForFinished, so a plain bool is enough.
            bool inner = false;
            FunctionsForMultiThreading::TaskHandOff outerHandOff;
            outerHandOff.run([&]() { inner = compute(); }).waitForFinished();
            outerHandOff.collect();
            ok = inner;
        }));
    }
    // Finishing in time isn't sufficient: the sums must also have been right in each situation.
    QVERIFY(ok);
}

// A bin includes its lower edge and excludes its upper one, also at the top of the range. A bin
// count of 0 leaves the choice to the function, and an empty list of counts means that no bins are
// returned.
void TestMathDescriptives::histogram_data()
{
    QTest::addColumn<Vec>("values");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<int>("bins");
    QTest::addColumn<Vec>("counts");

    // Counts by hand.
    QTest::newRow("upper bound not counted") << Vec { 0, 1, 2, 3 } << 0.0 << 3.0 << 3
                                             << Vec { 1, 1, 1 };
    QTest::newRow("NaN in no bin") << Vec { 0, 1, NaN, 2, 3 } << 0.0 << 3.0 << 3
                                   << Vec { 1, 1, 1 };
    // Values below the range are dropped and not put in the first bin: 0.5 falls in [0, 1) and 2.5
    // in [2, 3), while -5 and -1 count nowhere.
    QTest::newRow("below the lower bound") << Vec { -5, -1, 0.5, 2.5 } << 0.0 << 3.0 << 3
                                           << Vec { 1, 0, 1 };
    // Nine values give three bins of width 3: 1 and 2, then 3 to 5, then 6 to 8, with 9 on the
    // excluded upper bound. One more value, in the next row, already gives four bins.
    QTest::newRow("nine values, 3 bins") << Vec { 1, 2, 3, 4, 5, 6, 7, 8, 9 } << 0.0 << 9.0 << 0
                                         << Vec { 2, 3, 3 };
    QTest::newRow("ten values, 4 bins") << Vec { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 } << 0.0 << 12.0
                                        << 0 << Vec { 2, 3, 3, 2 };
    // Edges by repeated addition of 0.1 (Python): bin 8 is [0.7999999999999999,
    // 0.8999999999999999) and the last edge is 0.9999999999999999, so only bin 8 counts;
    // lower + k·w would give the edges 0.8 and 1.0, putting the values in bins 7 and 9.
    QTest::newRow("accumulated edges")
            << Vec { 0.7999999999999999, 0.9999999999999999 } << 0.0 << 1.0 << 10
            << Vec { 0, 0, 0, 0, 0, 0, 0, 0, 1, 0 };
    // Reversed bounds still return the requested bins, all empty, with edges that descend from 3
    // to 0; bounds that are equal or nearly so return none.
    QTest::newRow("upper below lower") << Vec { 1, 2, 3 } << 3.0 << 0.0 << 3 << Vec { 0, 0, 0 };
    QTest::newRow("equal bounds") << Vec { 1, 2 } << 1.0 << 1.0 << 3 << Vec();
    QTest::newRow("bounds within epsilon") << Vec { 1, 2 } << 1.0 << 1.0 + 2.220446049250313e-16
                                           << 3 << Vec();
    QTest::newRow("empty") << Vec() << 0.0 << 1.0 << 3 << Vec();
}

void TestMathDescriptives::histogram()
{
    QFETCH(Vec, values);
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(int, bins);
    QFETCH(Vec, counts);

    // Kept to prove that neither histogram function reorders or changes the caller's values.
    const Vec original = values;
    const QVector<MathDescriptives::HistogramBin> h =
            MathDescriptives::histogram_count_lowerBound_upperBound(values, lower, upper, bins);
    const QVector<MathDescriptives::HistogramBin> f =
            MathDescriptives::histogram_frequency_lowerBound_upperBound(values, lower, upper, bins);
    QVERIFY(sameVector(values, original));
    // Checked before the loop, which indexes both results by the expected number of bins.
    QCOMPARE(h.size(), counts.size());
    QCOMPARE(f.size(), counts.size());

    // The frequencies are shares of the values that fell in a bin, not of all values: for -5, -1,
    // 0.5, 2.5 they are 1/2, 0 and 1/2. With every bin empty the share is 0 / 0, and same()
    // accepts the NaN.
    double total = 0.0;
    for (double c : counts)
        total += c;
    // The 1 only prevents a division by zero when there are no bins; the loop, the one user of the
    // width, then doesn't run.
    const double width = (upper - lower) / (counts.isEmpty() ? 1 : counts.size());
    // Advanced by repeated addition, because the rounding of the edges decides which bin a value
    // on the border belongs to. In a bin, element 0 is the count or share, 1 the lower edge and 2
    // the upper edge.
    double edge = lower;
    for (int k = 0; k < counts.size(); ++k) {
        QVERIFY2(std::get<0>(h.at(k)) == counts.at(k),
                 QByteArray("bin ").append(QByteArray::number(k)).constData());
        QCOMPARE(std::get<1>(h.at(k)), edge);
        edge += width;
        QCOMPARE(std::get<2>(h.at(k)), edge);
        QVERIFY(same(std::get<0>(f.at(k)), counts.at(k) / total));
        QCOMPARE(std::get<1>(f.at(k)), std::get<1>(h.at(k)));
    }
}

// For four values and p = 0.25 the position is 0.25 · 3 = 0.75, giving 1 + 0.75 · (2 - 1) = 1.75.
// At p = 1 the position is the last element, which has no upper neighbour.
void TestMathDescriptives::percentiles_data()
{
    QTest::addColumn<Vec>("sorted");
    QTest::addColumn<Vec>("p");
    QTest::addColumn<Vec>("expected");

    // Linear interpolation at p·(n − 1), by hand.
    QTest::newRow("1 2 3 4") << Vec { 1, 2, 3, 4 } << Vec { 0.25, 0.5, 0.75, 0.0, 1.0 }
                             << Vec { 1.75, 2.5, 3.25, 1.0, 4.0 };
    // An empty sample still yields one NaN for each requested p, so the result always lines up
    // with p.
    QTest::newRow("empty") << Vec() << Vec { 0.0, 0.5 } << Vec { NaN, NaN };
    QTest::newRow("one value") << Vec { 7.5 } << Vec { 0.0, 0.3, 1.0 } << Vec { 7.5, 7.5, 7.5 };
    QTest::newRow("no p") << Vec { 1, 2 } << Vec() << Vec();
}

void TestMathDescriptives::percentiles()
{
    QFETCH(Vec, sorted);
    QFETCH(Vec, p);
    QFETCH(Vec, expected);
    // The input must already be in ascending order. The results are long double and are narrowed
    // to double before the exact comparison.
    const QVector<long double> result = MathDescriptives::percentilesOfPresortedVector(sorted, p);
    QCOMPARE(result.size(), expected.size());
    for (int i = 0; i < result.size(); ++i)
        QVERIFY2(same(static_cast<double>(result.at(i)), expected.at(i)),
                 show(static_cast<double>(result.at(i))));
}

// 28 values near +1.5e308 and 28 near -1.5e308: the middle pair's difference and the
// histogram's width pass the largest double. Reference: exact rationals of these doubles (Python
// 3.11 fractions), rounded once; h = 55 · 0.496 as the double it is. Before, the median and the
// middle percentiles were inf and the histogram [56, 0, 0, 0].
void TestMathDescriptives::acrossTheLargestDoubles()
{
    // The two halves shrink at different rates, so the middle pair doesn't cancel to 0. The pair
    // is k = 27 of each half, and its mean is 1.5e308 · (27/1024 - 27/512) / 2, about
    // -1.97754e306.
    Vec x;
    for (int k = 0; k < 28; ++k)
        x << 1.5e308 * (1.0 - k / 512.0) << -1.5e308 * (1.0 - k / 1024.0);
    const double median = MathDescriptives::median(x);
    QVERIFY2(std::fabs(median + 1.9775390625000067e+306) <= 1e-15 * 1.9775390625000067e+306,
        show(median));

    // Sorted in a copy, since the percentiles need ascending order while x keeps its alternating
    // signs for the histogram.
    Vec sorted = x;
    std::sort(sorted.begin(), sorted.end());
    // The positions are 27.5, 27.28 and 13.75. The first two lie between the last negative and the
    // first positive value, the third between two negative ones.
    const Vec expected { -1.9775390625000067e+306, -6.536718749999968e+307,
        -1.4798583984375001e+308 };
    const QVector<long double> percentiles
        = MathDescriptives::percentilesOfPresortedVector(sorted, Vec { 0.5, 0.496, 0.25 });
    QCOMPARE(percentiles.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const double value = static_cast<double>(percentiles.at(i));
        QVERIFY2(
            std::fabs(value - expected.at(i)) <= 1e-15 * std::fabs(expected.at(i)), show(value));
    }

    // The range is 3.2e308, beyond the largest double, although each of the four bins is only
    // 8e307 wide. The negative values lie near -1.5e308 in the first bin and the positive ones in
    // the last, so the middle two stay empty.
    const QVector<MathDescriptives::HistogramBin> counts
        = MathDescriptives::histogram_count_lowerBound_upperBound(x, -1.6e308, 1.6e308, 4);
    const QVector<MathDescriptives::HistogramBin> fractions
        = MathDescriptives::histogram_frequency_lowerBound_upperBound(x, -1.6e308, 1.6e308, 4);
    const Vec binCounts { 28, 0, 0, 28 };
    const Vec edges { -1.6e308, -8e307, 0.0, 8e307, 1.6e308 };
    QCOMPARE(counts.size(), binCounts.size());
    QCOMPARE(fractions.size(), binCounts.size());
    for (int k = 0; k < binCounts.size(); ++k) {
        const QByteArray bin = QByteArray("bin ") + QByteArray::number(k);
        QVERIFY2(std::get<0>(counts.at(k)) == binCounts.at(k), bin.constData());
        QVERIFY2(std::get<0>(fractions.at(k)) == binCounts.at(k) / 56.0, bin.constData());
        // Bin k has edges k and k + 1 of the list, so an inner edge is checked from both of its
        // neighbours. The tolerance is scaled by the largest edge because a relative one would be
        // zero at the edge 0.
        for (int side = 0; side < 2; ++side) {
            const double edge = side == 0 ? std::get<1>(counts.at(k)) : std::get<2>(counts.at(k));
            QVERIFY2(std::fabs(edge - edges.at(k + side)) <= 1e-15 * 1.6e308,
                (bin + ": " + show(edge)).constData());
        }
    }
}

// The expected value is -log10 of the two-sided p. For 1, 2, 3 the positive rank sum is 6, against
// a mean of 3 · 4 / 4 = 3 and a variance of 3 · 4 · 7 / 24 = 3.5; z is 3 / √3.5, about 1.604, p
// about 0.109 and the result about 0.963.
void TestMathDescriptives::signedRank_data()
{
    QTest::addColumn<Vec>("values");
    QTest::addColumn<double>("mu");
    QTest::addColumn<double>("expected");

    // reference: the normal approximation by hand with Python's math.erfc, agreeing with
    // R wilcox.test(x, mu = 0, exact = FALSE, correct = FALSE)
    QTest::newRow("1 2 3") << Vec { 1, 2, 3 } << 0.0 << 0.9633334645909446;
    QTest::newRow("one value") << Vec { 5 } << 0.0 << 0.49851554582798924;
    // The ranks are 3 and 1 for the negative values and 2 for the positive one, so the sums are 4
    // and 2. The distance from the mean 3 is 1 either way, and the direction doesn't matter.
    QTest::newRow("W- larger") << Vec { -5, -1, 2 } << 0.0 << 0.2269598824641611;
    QTest::newRow("six values") << Vec { 1.5, -0.5, 2, 3, -1, 4 } << 0.0 << 0.9360983480367631;
    // Subtracting 10 leaves 1, 2, 3 and 0. The zero difference is dropped before ranking, hence
    // the same result as for 1, 2, 3.
    QTest::newRow("shifted by mu") << Vec { 11, 12, 13, 10 } << 10.0 << 0.9633334645909446;
    QTest::newRow("NaN dropped") << Vec { 1, 2, NaN, 3 } << 0.0 << 0.9633334645909446;
}

void TestMathDescriptives::signedRank()
{
    QFETCH(Vec, values);
    QFETCH(double, mu);
    QFETCH(double, expected);
    const Vec original = values;
    const double result = MathDescriptives::OneSampleWilcoxonSignedRankMinusLog10PValue(values, mu);
    QVERIFY2(std::fabs(result - expected) <= 1e-12, show(result));
    QVERIFY(sameVector(values, original));

    // p = 1 gives −log10(1), a negative zero.
    for (const Vec &zero : { Vec { -2, 2 }, Vec(), Vec { NaN }, Vec { 0, 0 } }) {
        // For -2 and 2 the tied ranks are 1.5 each, so both sums equal their mean and p is 1. The
        // other inputs have nothing left to rank once NaN and zeros are dropped. z == 0.0 holds
        // for either zero, so signbit is needed to check the sign.
        const double z = MathDescriptives::OneSampleWilcoxonSignedRankMinusLog10PValue(zero, 0.0);
        QVERIFY2(z == 0.0 && std::signbit(z), show(z));
    }
}

void TestMathDescriptives::countsAndPercentages()
{
    using namespace MathDescriptives;
    typedef QVector<unsigned long long> Counts;
    const QVector<int> values { 1, 2, 2, 3 };
    // One count for each selected value, in the order of the selection, with 0 for a value that
    // doesn't occur. The parentheses keep the preprocessor from splitting the braces at the comma.
    QCOMPARE(counts(values, QVector<int> { 2, 4 }), (Counts { 2, 0 }));
    // These are fractions of the selected occurrences, not of all values and not times 100: 2 / (2
    // + 0) = 1, although the 2 makes up only half of the vector.
    QVERIFY(sameVector(percentages(values, QVector<int> { 2, 4 }), Vec { 1.0, 0.0 }));
    // A value selected twice gets its full count both times and also enters the total twice, so
    // each share is 2 / 4.
    QCOMPARE(counts(values, QVector<int> { 2, 2 }), (Counts { 2, 2 }));
    QVERIFY(sameVector(percentages(values, QVector<int> { 2, 2 }), Vec { 0.5, 0.5 }));
    QCOMPARE(counts(QVector<int> { 1, 2, 3 }, QVector<int> { 5 }), (Counts { 0 }));
    // None of the selected values occurs, so the total is 0 and the share 0 / 0 is NaN, not 0.
    QVERIFY(sameVector(percentages(QVector<int> { 1, 2, 3 }, QVector<int> { 5 }), Vec { NaN }));
    QVERIFY(counts(values, QVector<int>()).isEmpty());
    QVERIFY(percentages(values, QVector<int>()).isEmpty());
    QCOMPARE(counts(QVector<int>(), QVector<int> { 1 }), (Counts { 0 }));

    // Matching follows ==: -0 matches 0, and in the next check NaN doesn't even match itself.
    QCOMPARE(counts(Vec { -0.0, 1.0 }, Vec { 0.0 }), (Counts { 1 }));
    QCOMPARE(counts(Vec { NaN, NaN }, Vec { NaN }), (Counts { 0 }));
    // A null QString equals an empty one, so it finds the "". Case matters: "A" finds one entry,
    // and in the last check "a" isn't found.
    QCOMPARE(counts(QVector<QString> { "a", "A", "" }, QVector<QString> { "A", QString() }),
             (Counts { 1, 1 }));
    QCOMPARE(counts(QVector<QString> { "a" }, QVector<QString> { "A" }), (Counts { 0 }));
}

namespace {
// The caller names T because it can't be deduced from a braced list. A failed QCOMPARE returns
// from this helper only, so the caller goes on with its remaining types. Of the percentages only
// the number is checked.
template<typename T>
void checkCounts(const QVector<T> &values, const QVector<T> &selected,
                 const QVector<unsigned long long> &expected)
{
    QCOMPARE(MathDescriptives::counts(values, selected), expected);
    QCOMPARE(MathDescriptives::percentages(values, selected).size(), expected.size());
}
} // namespace

// Instantiates both functions for each element type, with values that would be changed by passing
// through a narrower or differently signed type.
void TestMathDescriptives::countsOfEveryElementType()
{
    typedef QVector<unsigned long long> Counts;
    checkCounts<short>({ -1, -1, 2 }, { -1 }, Counts { 2 });
    // 65535 is the largest unsigned short on the usual platforms and would turn into -1 in a
    // signed one; 255 plays the same part for unsigned char below.
    checkCounts<unsigned short>({ 1, 65535, 65535 }, { 65535 }, Counts { 2 });
    checkCounts<int>({ 7, 8 }, { 8, 9 }, Counts { 1, 0 });
    checkCounts<unsigned int>({ 4000000000u }, { 4000000000u }, Counts { 1 });
    checkCounts<long long>({ -5000000000LL, 1 }, { -5000000000LL }, Counts { 1 });
    // 2^64 - 1 fits neither a signed 64-bit integer nor, exactly, a double.
    checkCounts<unsigned long long>({ 18446744073709551615ULL }, { 18446744073709551615ULL },
                                    Counts { 1 });
    checkCounts<float>({ -0.0f, 0.5f, 0.5f }, { 0.0f, 0.5f }, Counts { 1, 2 });
    checkCounts<double>({ 0.1, 0.1 }, { 0.1 }, Counts { 2 });
    checkCounts<unsigned char>({ 255, 0, 255 }, { 255 }, Counts { 2 });
    checkCounts<QChar>({ QChar('x'), QChar('X') }, { QChar('x') }, Counts { 1 });
    checkCounts<QString>({ "gene", "gene" }, { "gene" }, Counts { 2 });
    // The result follows the selection, false before true, and not the order in which the values
    // first appear.
    checkCounts<bool>({ true, false, true }, { false, true }, Counts { 1, 2 });
}

// Creates the main function with a core application, so no display is needed. The moc output has
// to be included in this source because the class with Q_OBJECT is defined here and not in a
// header.
QTEST_GUILESS_MAIN(TestMathDescriptives)
#include "tst_mathdescriptives.moc"
