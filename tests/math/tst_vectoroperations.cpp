/*
 * Tests the vector arithmetic, scaling, random fill and ranking functions of VectorOperations
 * against values worked out independently. Where a function exists both as a copying and as an
 * in-place form, the data slots wrap the two in std::function objects and pass them through the
 * test table with an input and the expected output, so one test body serves many functions. That
 * body requires both forms to agree exactly and vectors sharing data with the argument to stay
 * unchanged. The ranking tests also check the returned tie sum.
 */
#include "vectoroperations.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>

namespace {
const double NaN = std::numeric_limits<double>::quiet_NaN();

typedef QVector<double> Vec;
// These two signatures let functions with different parameters share one table: the lambdas bind
// the scalars and the second vector, so only the vector under test remains an argument.
typedef std::function<Vec(const Vec &)> Copying;
typedef std::function<Vec &(Vec &)> InPlace;

// The tolerance is relative to b, so the expected vector belongs in second place. At an expected 0
// the permitted difference is 0 whatever the tolerance, and with the default tolerance finite
// values must be equal, though 0.0 and -0.0 count as the same. NaN matches only NaN.
bool sameVector(const Vec &a, const Vec &b, double tolerance = 0.0)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (std::isnan(a.at(i)) || std::isnan(b.at(i))) {
            if (!(std::isnan(a.at(i)) && std::isnan(b.at(i))))
                return false;
        } else if (std::fabs(a.at(i) - b.at(i)) > tolerance * std::fabs(b.at(i))) {
            return false;
        }
    }
    return true;
}

// Seventeen significant digits identify a double uniquely, so a mismatch in the last bit shows up
// in the message. The QByteArray converts to the const char * that QVERIFY2 takes.
QByteArray describe(const Vec &v)
{
    QStringList parts;
    for (double x : v)
        parts << QString::number(x, 'g', 17);
    return parts.join(", ").toLatin1();
}
} // namespace

// QTest::addColumn and QFETCH need the types known to the meta-type system. The macro specializes
// a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Copying)
Q_DECLARE_METATYPE(InPlace)

class TestVectorOperations : public QObject
{
    Q_OBJECT

private slots:
    void forms_data();
    void forms();
    void scaledProduct_data();
    void scaledProduct();
    void dotProduct();
    void standardizeReturnsTheChangedVector();
    void standardizeFarFromOne_data();
    void standardizeFarFromOne();
    void nearTheLargestDoubles_data();
    void nearTheLargestDoubles();
    void randomFill();
    void crank_data();
    void crank();
    void crankPointersAreLeftSorted();
};

void TestVectorOperations::forms_data()
{
    QTest::addColumn<Copying>("copying");
    QTest::addColumn<InPlace>("inPlace");
    QTest::addColumn<Vec>("input");
    QTest::addColumn<Vec>("expected");
    QTest::addColumn<double>("tolerance");

    using namespace VectorOperations;
    const Vec x { 1.0, -2.0, 4.0 };
    const Vec y { 3.0, 0.5, -1.0 };
    const Vec empty;

    // The parameter types turn each pair of lambdas into the two column types. The in-place
    // lambdas spell out -> Vec & because a deduced return type would be a copy, and forms()
    // compares the address of what comes back.
    auto row = [&](const char *name, Copying c, InPlace p, const Vec &in, const Vec &out,
                   double tolerance = 0.0) {
        QTest::newRow(name) << c << p << in << out << tolerance;
    };
    // Expected values by hand.
    row("vsAdd", [](const Vec &v) { return vsAdd(v, 1.5); },
        [](Vec &v) -> Vec & { return vsAdd_inplace(v, 1.5); }, x, Vec { 2.5, -0.5, 5.5 });
    // The order of the letters follows the order of the operands: vsSub takes 1.5 away from each
    // element, 1 - 1.5 = -0.5, while svSub below takes each element away from 1.5, giving 0.5.
    row("vsSub", [](const Vec &v) { return vsSub(v, 1.5); },
        [](Vec &v) -> Vec & { return vsSub_inplace(v, 1.5); }, x, Vec { -0.5, -3.5, 2.5 });
    row("svSub", [](const Vec &v) { return svSub(1.5, v); },
        [](Vec &v) -> Vec & { return svSub_inplace(1.5, v); }, x, Vec { 0.5, 3.5, -2.5 });
    row("vsMul", [](const Vec &v) { return vsMul(v, -2.0); },
        [](Vec &v) -> Vec & { return vsMul_inplace(v, -2.0); }, x, Vec { -2.0, 4.0, -8.0 });
    row("vsDiv", [](const Vec &v) { return vsDiv(v, 4.0); },
        [](Vec &v) -> Vec & { return vsDiv_inplace(v, 4.0); }, x, Vec { 0.25, -0.5, 1.0 });
    row("svDiv", [](const Vec &v) { return svDiv(2.0, v); },
        [](Vec &v) -> Vec & { return svDiv_inplace(2.0, v); }, x, Vec { 2.0, -1.0, 0.5 });
    // x·2 + y·(−1)
    row("vsMul_vsMul_vvAdd", [y](const Vec &v) { return vsMul_vsMul_vvAdd(v, 2.0, y, -1.0); },
        [y](Vec &v) -> Vec & { return vsMul_vsMul_vvAdd_inplace(v, 2.0, y, -1.0); }, x,
        Vec { -1.0, -4.5, 9.0 });
    // An empty vector must come back empty from either form.
    row("vsAdd empty", [](const Vec &v) { return vsAdd(v, 1.0); },
        [](Vec &v) -> Vec & { return vsAdd_inplace(v, 1.0); }, empty, empty);
    row("svDiv empty", [](const Vec &v) { return svDiv(1.0, v); },
        [](Vec &v) -> Vec & { return svDiv_inplace(1.0, v); }, empty, empty);

    // 1/sqrt(2/3) = 1.224744871391589 (Python math)
    row("standardize", [](const Vec &v) { return standardizeVector(v); },
        [](Vec &v) -> Vec & {
            // The lambda returns v itself, so the address check in forms() says nothing about what
            // standardizeVector_inplace returns; standardizeReturnsTheChangedVector() looks at
            // that.
            standardizeVector_inplace(v);
            return v;
        },
        Vec { 1.0, 2.0, 3.0 }, Vec { -1.224744871391589, 0.0, 1.224744871391589 }, 1e-15);
    // The deviations are the same as in the row before, but the squares of the raw values are near
    // 1e18, where doubles lie 128 apart. A variance computed from those squares would lose
    // deviations of 1.
    row("standardize offset 1e9", [](const Vec &v) { return standardizeVector(v); },
        [](Vec &v) -> Vec & {
            standardizeVector_inplace(v);
            return v;
        },
        Vec { 1e9 + 1, 1e9 + 2, 1e9 + 3 }, Vec { -1.224744871391589, 0.0, 1.224744871391589 },
        1e-15);
    row("standardize empty", [](const Vec &v) { return standardizeVector(v); },
        [](Vec &v) -> Vec & {
            standardizeVector_inplace(v);
            return v;
        },
        empty, empty);
    // norm of (3, 4) is 5
    row("normalize", [](const Vec &v) { return normalizeVector(v); },
        [](Vec &v) -> Vec & { return normalizeVector_inplace(v); }, Vec { 3.0, -4.0 },
        Vec { 0.6, -0.8 }, 1e-16);
    // The norm is 0 and the division 0/0, so a zero vector is expected to become NaN rather than
    // stay as it is.
    row("normalize zeros", [](const Vec &v) { return normalizeVector(v); },
        [](Vec &v) -> Vec & { return normalizeVector_inplace(v); }, Vec { 0.0, 0.0 },
        Vec { NaN, NaN });
    row("center", [](const Vec &v) { return centerToMeanOfZero(v); },
        [](Vec &v) -> Vec & { return centerToMeanOfZero_inplace(v); }, Vec { 1.0, 2.0, 6.0 },
        Vec { -2.0, -1.0, 3.0 });
    // The mean is 1e9 + 10, and the differences have to come out exactly because this row has no
    // tolerance.
    row("center offset", [](const Vec &v) { return centerToMeanOfZero(v); },
        [](Vec &v) -> Vec & { return centerToMeanOfZero_inplace(v); },
        Vec { 1e9 + 4, 1e9 + 7, 1e9 + 13, 1e9 + 16 }, Vec { -6.0, -3.0, 3.0, 6.0 });
    row("center empty", [](const Vec &v) { return centerToMeanOfZero(v); },
        [](Vec &v) -> Vec & { return centerToMeanOfZero_inplace(v); }, empty, empty);
    // sample sd of 1, 2, 3 is 1
    row("scale to sd", [](const Vec &v) { return scaleVectorToStandardDeviation(v); },
        [](Vec &v) -> Vec & { return scaleVectorToStandardDeviation_inplace(v); },
        Vec { 1.0, 2.0, 3.0 }, Vec { 1.0, 2.0, 3.0 });
    // A sample deviation divides by n - 1, which is 0 for a single value, hence NaN. The row above
    // shows that the mean is not subtracted: 1, 2, 3 are divided by 1 and stay as they are.
    row("scale to sd, one value", [](const Vec &v) { return scaleVectorToStandardDeviation(v); },
        [](Vec &v) -> Vec & { return scaleVectorToStandardDeviation_inplace(v); }, Vec { 5.0 },
        Vec { NaN });
    // sd of 3, 4 is sqrt(0.5); times sqrt(1): 3/sqrt(0.5) = 4.242640687119285 (Python math)
    row("scale to sd x sqrt(n-1)",
        [](const Vec &v) { return scaleVectorToStandardDeviation_x_SqrtOfVectorSizeMinusOne(v); },
        [](Vec &v) -> Vec & {
            return scaleVectorToStandardDeviation_x_SqrtOfVectorSizeMinusOne_inplace(v);
        },
        Vec { 3.0, 4.0 }, Vec { 4.242640687119285, 5.65685424949238 }, 1e-15);
    row("scale to sd x sqrt(n-1), one value",
        [](const Vec &v) { return scaleVectorToStandardDeviation_x_SqrtOfVectorSizeMinusOne(v); },
        [](Vec &v) -> Vec & {
            return scaleVectorToStandardDeviation_x_SqrtOfVectorSizeMinusOne_inplace(v);
        },
        Vec { 5.0 }, Vec { NaN });
    // variance of 2, 4, 6 is 4
    row("unit variance", [](const Vec &v) { return scaleVectorToUnitVariance(v); },
        [](Vec &v) -> Vec & { return scaleVectorToUnitVariance_inplace(v); },
        Vec { 2.0, 4.0, 6.0 }, Vec { 0.5, 1.0, 1.5 });
    // In the row above, the divisor is the variance itself and not its root: 2/4, 4/4 and 6/4 give
    // 0.5, 1 and 1.5. For a single value the sample variance is undefined and the result NaN.
    row("unit variance, one value", [](const Vec &v) { return scaleVectorToUnitVariance(v); },
        [](Vec &v) -> Vec & { return scaleVectorToUnitVariance_inplace(v); }, Vec { 5.0 },
        Vec { NaN });
}

void TestVectorOperations::forms()
{
    QFETCH(Copying, copying);
    QFETCH(InPlace, inPlace);
    QFETCH(Vec, input);
    QFETCH(Vec, expected);
    QFETCH(double, tolerance);

    const Vec original = input;
    const Vec copied = copying(input);
    QVERIFY2(sameVector(copied, expected, tolerance), describe(copied));
    QVERIFY(sameVector(input, original));

    Vec target = input; // shares its data with input until written
    Vec &returned = inPlace(target);
    // Comparing addresses proves that the in-place form hands back its own argument, which allows
    // calls to be chained, and not some other vector with equal contents.
    QCOMPARE(&returned, &target);
    QVERIFY2(sameVector(target, expected, tolerance), describe(target));
    // The copy that shared the argument keeps its values, and both forms agree bit for bit.
    QVERIFY(sameVector(input, original));
    QVERIFY(sameVector(target, copied));
}

void TestVectorOperations::scaledProduct_data()
{
    // The expected element is (x·a)·(y·b): with a = -1 and b = 3 the first is -1 · 9 = -9 and the
    // second -2 · -12 = 24. The four finite rows cover each combination of a scalar being 1 or
    // not, and a NaN scalar must reach each element.
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<Vec>("expected");

    // x = (1, 2), y = (3, -4); hand products
    QTest::newRow("a = b = 1") << 1.0 << 1.0 << Vec { 3.0, -8.0 };
    QTest::newRow("a = 2") << 2.0 << 1.0 << Vec { 6.0, -16.0 };
    QTest::newRow("b = 0.5") << 1.0 << 0.5 << Vec { 1.5, -4.0 };
    QTest::newRow("both") << -1.0 << 3.0 << Vec { -9.0, 24.0 };
    QTest::newRow("NaN scalar") << NaN << 1.0 << Vec { NaN, NaN };
}

void TestVectorOperations::scaledProduct()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(Vec, expected);
    const Vec x { 1.0, 2.0 };
    const Vec y { 3.0, -4.0 };
    QVERIFY(sameVector(VectorOperations::vsMul_vsMul_vvMul(x, a, y, b), expected));
    // target shares its data with x at this point, so the last check of the test fails if the
    // in-place form writes before detaching.
    Vec target = x;
    Vec &returned = VectorOperations::vsMul_vsMul_vvMul_inplace(target, a, y, b);
    QCOMPARE(&returned, &target);
    QVERIFY(sameVector(target, expected));
    QVERIFY(sameVector(x, Vec { 1.0, 2.0 }));
}

void TestVectorOperations::dotProduct()
{
    // The cast gives both sides of QCOMPARE the type double, as it needs equal types. By hand the
    // sum is 4 + 10 + 18 = 32.
    QCOMPARE(static_cast<double>(VectorOperations::dotProduct(Vec { 1, 2, 3 }, Vec { 4, 5, 6 })),
             32.0);
    // An empty first vector yields NaN and not the empty sum 0, even though the second one has an
    // element.
    QVERIFY(std::isnan(VectorOperations::dotProduct(Vec(), Vec { 1.0 })));
    // Only the first vector's length counts.
    QCOMPARE(static_cast<double>(VectorOperations::dotProduct(Vec { 2 }, Vec { 3, 100 })), 6.0);
    // Products are doubles, the sum is extended: 1e16·1 + 1·1 + 1·1 − 1e16·1 = 2 exactly,
    // which a double accumulator would lose.
    QCOMPARE(static_cast<double>(
                     VectorOperations::dotProduct(Vec { 1e16, 1, 1, -1e16 }, Vec { 1, 1, 1, 1 })),
             2.0);
}

void TestVectorOperations::standardizeReturnsTheChangedVector()
{
    Vec x { 1.0, 2.0, 3.0 };
    // Storing the result by value makes this work whether the function returns a reference or a
    // copy. The check on x.at(1) then shows that x itself was changed: 2 is the mean and becomes
    // 0.
    const Vec returned = VectorOperations::standardizeVector_inplace(x);
    QVERIFY(sameVector(returned, x));
    QCOMPARE(x.at(1), 0.0);
}

// {6, 7, 8, 9, 11} times a scale far from 1, standardized by the population deviation.
// Reference: exact rationals of the scaled doubles (Python 3.11 fractions, the root by decimal at
// 60 digits), rounded once. Before, the variance became inf or 0 as a double before its root.
void TestVectorOperations::standardizeFarFromOne_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<Vec>("expected");
    // A power of two leaves the unscaled values' standardized values as they are.
    const Vec exact { -1.278724026182012, -0.6974858324629157, -0.11624763874381928,
        0.46499055497527714, 1.62746694241347 };
    // Unscaled, the mean is 8.2 and the population variance 14.8 / 5 = 2.96, so 6 becomes -2.2 /
    // 1.7205 = -1.2787. At 2^512 the square of that deviation, 4.84 · 2^1024, is already beyond
    // the largest double; at 2^-665 the squares fall below the smallest subnormal.
    for (const int e : { 512, 665, 997, -665, -997 })
        QTest::addRow("2^%d", e) << std::ldexp(1.0, e) << exact;
    // A decimal scale rounds each product such as 6 · 1e154, which shifts the standardized values
    // in their last digits. Rows with such scales therefore have their own references.
    QTest::newRow("1e154") << 1e154
                           << Vec { -1.2787240261820119, -0.6974858324629156, -0.1162476387438194,
                                  0.46499055497527686, 1.62746694241347 };
    QTest::newRow("1e200") << 1e200
                           << Vec { -1.278724026182012, -0.6974858324629155, -0.11624763874381931,
                                  0.46499055497527686, 1.62746694241347 };
    QTest::newRow("1e-200") << 1e-200
                            << Vec { -1.278724026182012, -0.697485832462916, -0.11624763874381921,
                                   0.4649905549752775, 1.6274669424134698 };
    QTest::newRow("1e300") << 1e300
                           << Vec { -1.278724026182012, -0.697485832462916, -0.11624763874381921,
                                  0.4649905549752775, 1.6274669424134698 };
    QTest::newRow("1e-300") << 1e-300 << exact;
}

void TestVectorOperations::standardizeFarFromOne()
{
    QFETCH(double, scale);
    QFETCH(Vec, expected);
    Vec x;
    // The same multiplication underlies the reference values, so the inputs have to be formed this
    // way, rounding included.
    for (const double v : { 6.0, 7.0, 8.0, 9.0, 11.0 })
        x.append(v * scale);
    const Vec result = VectorOperations::standardizeVector(x);
    QCOMPARE(result.size(), expected.size());
    for (int i = 0; i < result.size(); ++i)
        QVERIFY2(std::fabs(result.at(i) - expected.at(i)) <= 1e-14 * std::fabs(expected.at(i)),
            qPrintable(QString::number(result.at(i), 'g', 17)));
}

// 57 values near 1e308, 1.5e308, -1.5e308 and +-1.7e308 (two of three positive), whose sums and
// norms pass the largest double, and whose deviations do too in the last row. Reference: exact
// rationals of these doubles (Python 3.11 fractions, the roots by decimal at 80 digits), rounded
// once; elements 0, 10 and 56. Before, standardize gave NaN and normalize 0 throughout.
void TestVectorOperations::nearTheLargestDoubles_data()
{
    QTest::addColumn<Copying>("copying");
    QTest::addColumn<InPlace>("inPlace");
    QTest::addColumn<Vec>("input");
    QTest::addColumn<Vec>("expected");

    const Copying standardize = [](const Vec &v) { return VectorOperations::standardizeVector(v); };
    const InPlace standardizeInPlace = [](Vec &v) -> Vec & {
        VectorOperations::standardizeVector_inplace(v);
        return v;
    };
    const Copying normalize = [](const Vec &v) { return VectorOperations::normalizeVector(v); };
    const InPlace normalizeInPlace
        = [](Vec &v) -> Vec & { return VectorOperations::normalizeVector_inplace(v); };
    // Element k is scale · (1 ± k/|denominator|), growing for a positive denominator and shrinking
    // for a negative one. The denominators are powers of two, so the factor is exact: at 1e308 and
    // 512 the last element is 1e308 · 1.109375, still finite. With mixed set, each third element
    // is negated, beginning with index 2.
    const auto values = [](double scale, int denominator, bool mixed) {
        Vec x(57);
        for (int k = 0; k < 57; ++k)
            x[k] = (mixed && k % 3 == 2 ? -1.0 : 1.0) * scale
                * (1.0 + (denominator > 0 ? k : -k) / static_cast<double>(std::abs(denominator)));
        return x;
    };
    const struct
    {
        const char *name;
        Vec x;
        Vec standardized;
        Vec normalized;
    } rows[] = {
        { "1e308", values(1e308, 512, false),
            { -1.701925886793526, -1.0940952129386963, 1.7019258867935292 },
            { 0.12552704579866245, 0.12797874591191757, 0.13925656643289117 } },
        { "1.5e308", values(1.5e308, -512, false),
            { 1.7019258867935263, 1.0940952129386943, -1.7019258867935254 },
            { 0.1400349425820142, 0.13729988510970925, 0.12471862073710642 } },
        { "-1.5e308", values(-1.5e308, -1024, false),
            { -1.7019258867935263, -1.0940952129386983, 1.7019258867935252 },
            { -0.1361582468602711, -0.13482857648077626, -0.1287120927351 } },
        { "+-1.7e308", values(1.7e308, -1024, true),
            { 0.7362865885764541, 0.7256363486259749, -1.3852412095589797 },
            { 0.1361582468602711, 0.13482857648077623, -0.1287120927351 } },
    };
    // Each input vector yields two table rows, one for either operation, with the expected values
    // in the order of elements 0, 10 and 56.
    for (const auto &r : rows) {
        QTest::addRow("standardize %s", r.name)
            << standardize << standardizeInPlace << r.x << r.standardized;
        QTest::addRow("normalize %s", r.name)
            << normalize << normalizeInPlace << r.x << r.normalized;
    }
    // A norm below the normal doubles keeps too few digits: sqrt(2) · 2^-1074 rounds to 2^-1074.
    const Vec tiny { std::ldexp(1.0, -1074), std::ldexp(1.0, -1074) };
    // Dividing by the norm rounded to 2^-1074 would give 1 for both elements instead of 0.7071.
    QTest::newRow("normalize 2^-1074")
        << normalize << normalizeInPlace << tiny << Vec { M_SQRT1_2, M_SQRT1_2 };
}

void TestVectorOperations::nearTheLargestDoubles()
{
    QFETCH(Copying, copying);
    QFETCH(InPlace, inPlace);
    QFETCH(Vec, input);
    QFETCH(Vec, expected);
    const Vec copied = copying(input);
    Vec target = input;
    inPlace(target);
    QVERIFY(sameVector(target, copied));
    QCOMPARE(copied.size(), input.size());
    // The length of the expected vector selects the positions: three values stand for elements 0,
    // 10 and 56 of the 57, two for the whole of the tiny vector.
    const QVector<int> checked
        = expected.size() == 3 ? QVector<int> { 0, 10, 56 } : QVector<int> { 0, 1 };
    for (int i = 0; i < checked.size(); ++i) {
        const double value = copied.at(checked.at(i));
        QVERIFY2(std::fabs(value - expected.at(i)) <= 1e-14 * std::fabs(expected.at(i)),
            qPrintable(QString::number(value, 'g', 17)));
    }
    // Elements without a reference value must at least be finite, which catches an overflow that
    // spares the checked positions.
    for (const double value : copied)
        QVERIFY2(std::isfinite(value), describe(copied));
}

void TestVectorOperations::randomFill()
{
    Vec x(1000, 0.0);
    Vec &returned = VectorOperations::fillWithRandomNumbersFromUniformRealDistribution(x, -2.0, 3.0);
    QCOMPARE(&returned, &x);
    QCOMPARE(x.size(), 1000);
    // Each extreme starts at the opposite end of the range, so the draws replace both.
    double lowest = 3.0;
    double highest = -2.0;
    for (double v : x) {
        QVERIFY(v >= -2.0 && v <= 3.0);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // 1000 uniform draws cover most of the range.
    QVERIFY(lowest < -1.5);
    // Each of the two outer limits cuts off a tenth of the range of width 5. The chance that 1000
    // draws all miss such a tenth is 0.9^1000, about 2e-46, so a random failure is practically
    // excluded.
    QVERIFY(highest > 2.5);

    // With equal bounds the only permitted result is the bound itself, exactly.
    Vec same(5, 0.0);
    VectorOperations::fillWithRandomNumbersFromUniformRealDistribution(same, 7.5, 7.5);
    QVERIFY(sameVector(same, Vec(5, 7.5)));

    Vec first(20, 0.0);
    Vec second(20, 0.0);
    VectorOperations::fillWithRandomNumbersFromUniformRealDistribution(first, 0.0, 1.0);
    // Two fills at least 2 ms apart have to differ; nothing here demands the same of calls that
    // follow each other at once.
    QTest::qSleep(2);
    VectorOperations::fillWithRandomNumbersFromUniformRealDistribution(second, 0.0, 1.0);
    QVERIFY(first != second);

    Vec empty;
    VectorOperations::fillWithRandomNumbersFromUniformRealDistribution(empty, 0.0, 1.0);
    QVERIFY(empty.isEmpty());
}

void TestVectorOperations::crank_data()
{
    // Tied values share the mean of the positions they occupy: the two 20s take places 2 and 3 and
    // get 2.5. A group of t equal values adds t³ - t to the tie sum, so in "two groups" the pair
    // of 4s adds 6 and the three 1s add 24, 30 in total. NaN adds nothing, however often it
    // occurs.
    QTest::addColumn<Vec>("values");
    QTest::addColumn<Vec>("ranks");
    QTest::addColumn<double>("tieSum");

    // Ranks and tie sums by hand.
    QTest::newRow("one tie") << Vec { 10, 20, 20, 30 } << Vec { 1, 2.5, 2.5, 4 } << 6.0;
    QTest::newRow("all tied") << Vec { 5, 5, 5 } << Vec { 2, 2, 2 } << 24.0;
    QTest::newRow("no tie") << Vec { 3, 1, 2 } << Vec { 3, 1, 2 } << 0.0;
    QTest::newRow("tie first") << Vec { 7, 7, 1 } << Vec { 2.5, 2.5, 1 } << 6.0;
    QTest::newRow("two groups") << Vec { 4, 1, 4, 1, 1, 9 } << Vec { 4.5, 2, 4.5, 2, 2, 6 }
                                << 30.0;
    QTest::newRow("one value") << Vec { 42 } << Vec { 1 } << 0.0;
    QTest::newRow("empty") << Vec() << Vec() << 0.0;
    QTest::newRow("NaN last") << Vec { 3, NaN, 1, 2 } << Vec { 3, 4, 1, 2 } << 0.0;
    QTest::newRow("NaN never ties") << Vec { 2, NaN, 2 } << Vec { 1.5, 3, 1.5 } << 6.0;
    QTest::newRow("several NaN") << Vec { NaN, 5, NaN, NaN, 1 } << Vec { 3, 2, 4, 5, 1 } << 0.0;
}

void TestVectorOperations::crank()
{
    QFETCH(Vec, values);
    QFETCH(Vec, ranks);
    QFETCH(double, tieSum);

    // crank() overwrites x with the ranks, so only this vector still tells which positions held
    // NaN.
    const Vec original = values;
    Vec x = values;
    QCOMPARE(VectorOperations::crank(x), tieSum);
    // NaN elements each take a distinct rank at the end; their order among themselves is free,
    // so only the set of their ranks is fixed.
    Vec numbersRanks;
    Vec nanRanks;
    Vec expectedNumbers;
    Vec expectedNan;
    for (int i = 0; i < original.size(); ++i) {
        if (std::isnan(original.at(i))) {
            nanRanks << x.at(i);
            expectedNan << ranks.at(i);
        } else {
            numbersRanks << x.at(i);
            expectedNumbers << ranks.at(i);
        }
    }
    // Sorting both lists compares them as sets. For "several NaN" the ranks 3, 4 and 5 may fall on
    // the three NaN elements in any order, though the numbers must have their ranks in place.
    std::sort(nanRanks.begin(), nanRanks.end());
    std::sort(expectedNan.begin(), expectedNan.end());
    QVERIFY2(sameVector(numbersRanks, expectedNumbers), describe(x));
    QVERIFY2(sameVector(nanRanks, expectedNan), describe(x));
    // The copy that shared x keeps its values.
    QVERIFY(sameVector(values, original));
}

void TestVectorOperations::crankPointersAreLeftSorted()
{
    // The ranks are written through the pointers into data, while the pointers themselves are
    // sorted. data must not be shared with another vector while they are in use: data.data() would
    // then detach and move the elements, leaving the pointers on the old storage.
    Vec data { 30, NaN, 10, 20, 10 };
    QVector<double *> p;
    for (int i = 0; i < data.size(); ++i)
        p << data.data() + i;
    QCOMPARE(VectorOperations::crank_ptrs(p), 6.0);
    // Ascending by value, NaN last: 10, 10, 20, 30, NaN at positions 2|4, 4|2, 3, 0, 1.
    QVERIFY(p.at(0) == data.data() + 2 || p.at(0) == data.data() + 4);
    QVERIFY(p.at(1) == data.data() + 2 || p.at(1) == data.data() + 4);
    QCOMPARE(p.at(2), data.data() + 3);
    QCOMPARE(p.at(3), data.data() + 0);
    QCOMPARE(p.at(4), data.data() + 1);
    // The ranks stand in the original order of the elements: 30 is fourth, NaN fifth, 20 third,
    // and the two 10s share 1.5. That tie of two also explains the returned 6.
    QVERIFY(sameVector(data, Vec { 4, 5, 1.5, 3, 1.5 }));
}

QTEST_APPLESS_MAIN(TestVectorOperations)
#include "tst_vectoroperations.moc"
