/*
 * Checks the tanh, exp and pow array kernels against long double results and against fixed special
 * values. The data slots fill tables of functions, exponents and ranges. The test slots walk the
 * kernel list by index, hand each kernel a vector through run(), which overwrites it in place, and
 * judge the outcome. withinOneUlp() tolerates an error of one ulp, while the later tests demand
 * exact equality, between array positions as well as between the array functions and their
 * single-value counterparts.
 */
#include "vectormath.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
const double smallestSubnormal = std::numeric_limits<double>::denorm_min();
const double largestSubnormal = 2.2250738585072009e-308;

using Kernel = VectorMath::Detail::Kernel;

// Travels through the test tables as an int and is cast back in the test.
// everyLengthAndNoWriteBeyond() steps from Tanh to Pow by adding one, so the values must stay
// consecutive with these two at the ends.
enum Function { Tanh, Exp, Pow };

// The reference in the x87 extended format, whose 64-bit significand leaves the double's last
// bit to spare.
long double reference(Function f, double x, double exponent)
{
    // Both this switch and the one in run() treat whatever is neither Tanh nor Exp as Pow, so a
    // new enumerator needs a case in each. The exponent matters for Pow alone.
    switch (f) {
    case Tanh:
        return tanhl(x);
    case Exp:
        return expl(x);
    default:
        return powl(x, exponent);
    }
}

// The results replace the arguments in x, so a caller that still needs the arguments must pass a
// copy.
void run(const Kernel &kernel, Function f, std::vector<double> &x, double exponent)
{
    switch (f) {
    case Tanh:
        kernel.tanh(x.data(), qsizetype(x.size()));
        break;
    case Exp:
        kernel.exp(x.data(), qsizetype(x.size()));
        break;
    default:
        kernel.pow(x.data(), qsizetype(x.size()), exponent);
        break;
    }
}

// Empty when result lies within one ulp of the exact value (the spacing of doubles where the
// rounded reference lies, subnormal spacing included); NaN must match NaN, infinities and zeros
// the exact sign. A reference beyond the largest double must give the infinity.
QString mismatch(double x, double result, long double exact)
{
    bool ok;
    // Narrowing decides the overflow case: exp(710) is about 2.2e308, finite as a long double but
    // infinite as a double, so the kernel must return infinity there.
    const double rounded = static_cast<double>(exact);
    if (std::isnan(exact))
        ok = std::isnan(result);
    else if (std::isinf(rounded))
        ok = result == rounded;
    else if (exact == 0.0L)
        ok = result == 0.0 && std::signbit(result) == std::signbit(exact);
    else {
        // A nonzero reference can still round to zero. exp(-746) is about 1e-324, less than half
        // the smallest subnormal, so the ulp becomes that subnormal and a result of either 0 or
        // 4.9e-324 passes.
        const double magnitude = std::fabs(rounded);
        const long double ulp = magnitude == 0.0
            ? static_cast<long double>(smallestSubnormal)
            : static_cast<long double>(std::nextafter(magnitude, inf)) - magnitude;
        // The distance is taken to the unrounded reference in long double, so rounding the
        // reference does not use up part of the tolerance.
        ok = std::isfinite(result) && fabsl(static_cast<long double>(result) - exact) <= ulp;
    }
    if (ok)
        return QString();
    return QStringLiteral("x = %1: %2, exact %3")
        .arg(x, 0, 'g', 17)
        .arg(result, 0, 'g', 17)
        .arg(static_cast<double>(exact), 0, 'g', 17);
}

std::vector<double> awkwardArguments()
{
    // Several values straddle limits of exp: 709.78 stays finite and 709.79 overflows, -708.4
    // gives a subnormal, -745.1 still rounds to the smallest subnormal and -746 to zero. tanh
    // rounds to 1 from just above 19.06. withinOneUlp() relies on this list holding 42 values.
    return { 0.0, -0.0, smallestSubnormal, -smallestSubnormal, largestSubnormal, -largestSubnormal,
        2.2250738585072014e-308, 1e-300, -1e-300, 1e-16, -1e-16, 0x1p-30, 1e-8, 0.125, -0.5,
        0.6931471805599453, 1.0, -1.0, 2.0, -3.0, 10.0, -18.5, 19.06, 22.0, -40.0, 100.0, -700.0,
        708.0, 709.78, 709.79, 710.0, -708.4, -744.4, -745.1, -746.0, 1e300, -1e300,
        std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), inf, -inf, NaN };
}

// A spread over every binade of both signs, subnormals included.
std::vector<double> sweep(double largestMagnitude)
{
    // The constant seed repeats the same arguments on each run of a build, so a reported failure
    // can be reproduced.
    std::mt19937_64 generator(74);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::uniform_int_distribution<int> sign(0, 1);
    // Drawing the exponent uniformly gives small binades as many values as large ones; a uniform
    // draw over the values themselves would land almost wholly near the top. For 1000.0 the top
    // exponent is 9, and the min() below cuts draws between 1000 and 1024 back to 1000.
    const int top = std::ilogb(largestMagnitude);
    std::uniform_int_distribution<int> exponent(-1074, top);
    std::vector<double> values(100000);
    for (double &v : values) {
        const double m = std::ldexp(mantissa(generator), exponent(generator));
        v = std::min(m, largestMagnitude) * (sign(generator) ? -1.0 : 1.0);
    }
    return values;
}

} // namespace

// Qt Test calls each private slot as a test, except that a slot ending in _data fills the table
// for the slot named before the suffix, which then runs once per row.
class TestVectorMath : public QObject
{
    Q_OBJECT

private slots:
    void kernelsOfThisProcessor();
    void withinOneUlp_data();
    void withinOneUlp();
    void specialValues_data();
    void specialValues();
    void everyLengthAndNoWriteBeyond();
    void singleValuesUseTheArrayKernel();
};

void TestVectorMath::kernelsOfThisProcessor()
{
    const int count = VectorMath::Detail::kernelCount();
    QVERIFY(count >= 1);
    // The scalar kernel must come last in the list, whatever else the processor supports.
    QCOMPARE(QByteArray(VectorMath::Detail::kernel(count - 1).name), QByteArray("scalar"));
#if defined(__x86_64__)
    __builtin_cpu_init();
    // Two kernels are expected on any x86-64 processor. AVX-512F adds one, and AVX2 adds one only
    // together with FMA, so a processor with all three features has four.
    const int expected = 2 + (__builtin_cpu_supports("avx512f") ? 1 : 0)
        + (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? 1 : 0);
    QCOMPARE(count, expected);
#endif
}

void TestVectorMath::withinOneUlp_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<double>("exponent");
    QTest::addColumn<double>("largestMagnitude");

    QTest::newRow("tanh") << int(Tanh) << 0.0 << std::numeric_limits<double>::max();
    QTest::newRow("exp") << int(Exp) << 0.0 << 1000.0;
    // The powers of the contrast functions, and others of other shapes.
    QTest::newRow("pow 3") << int(Pow) << 3.0 << 1e120;
    // The ranges for powers 2, 3 and 4 run past overflow: 1e90 to the fourth is 1e360. Their
    // smallest arguments underflow to zero, so both ends of the result range are met.
    QTest::newRow("pow 4") << int(Pow) << 4.0 << 1e90;
    QTest::newRow("pow 2") << int(Pow) << 2.0 << 1e160;
    QTest::newRow("pow -1") << int(Pow) << -1.0 << std::numeric_limits<double>::max();
    QTest::newRow("pow 0.5") << int(Pow) << 0.5 << std::numeric_limits<double>::max();
    QTest::newRow("pow 2.5") << int(Pow) << 2.5 << 1e120;
}

// Every kernel of this processor over awkward arguments and a sweep of all binades, each
// argument alone (the partial vector) and among others (whole vectors).
void TestVectorMath::withinOneUlp()
{
    QFETCH(int, function);
    QFETCH(double, exponent);
    QFETCH(double, largestMagnitude);
    const Function f = Function(function);
    std::vector<double> arguments = awkwardArguments();
    const std::vector<double> spread = sweep(largestMagnitude);
    // The sweep goes after the awkward values, which keeps those at indices 0 to 41 for the second
    // loop below.
    arguments.insert(arguments.end(), spread.begin(), spread.end());
    for (int k = 0; k < VectorMath::Detail::kernelCount(); ++k) {
        const Kernel kernel = VectorMath::Detail::kernel(k);
        std::vector<double> values = arguments;
        run(kernel, f, values, exponent);
        int failures = 0;
        QString first;
        for (size_t i = 0; i < arguments.size(); ++i) {
            const QString problem
                = mismatch(arguments[i], values[i], reference(f, arguments[i], exponent));
            // The increment runs for each problem, but only the first one finds the counter at
            // zero and has its text kept.
            if (!problem.isEmpty() && failures++ == 0)
                first = problem;
        }
        // The 42 is the length of awkwardArguments() and must change with it, or values added
        // there are never run alone. This loop starts only if the whole array passed, and stops at
        // its first failure.
        for (size_t i = 0; i < 42 && failures == 0; ++i) {
            std::vector<double> alone { arguments[i] };
            run(kernel, f, alone, exponent);
            const QString problem
                = mismatch(arguments[i], alone[0], reference(f, arguments[i], exponent));
            if (!problem.isEmpty() && failures++ == 0)
                first = problem;
        }
        QVERIFY2(failures == 0,
            qPrintable(QStringLiteral("%1: %2 failures, first %3")
                           .arg(QLatin1String(kernel.name))
                           .arg(failures)
                           .arg(first)));
    }
}

// Values the C library defines exactly (C99 Annex F).
void TestVectorMath::specialValues_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("exponent");
    QTest::addColumn<double>("expected");

    QTest::newRow("tanh 0") << int(Tanh) << 0.0 << 0.0 << 0.0;
    QTest::newRow("tanh -0") << int(Tanh) << -0.0 << 0.0 << -0.0;
    QTest::newRow("tanh inf") << int(Tanh) << inf << 0.0 << 1.0;
    QTest::newRow("tanh -inf") << int(Tanh) << -inf << 0.0 << -1.0;
    QTest::newRow("tanh 40") << int(Tanh) << 40.0 << 0.0 << 1.0;
    QTest::newRow("tanh NaN") << int(Tanh) << NaN << 0.0 << NaN;
    QTest::newRow("exp 0") << int(Exp) << 0.0 << 0.0 << 1.0;
    QTest::newRow("exp -0") << int(Exp) << -0.0 << 0.0 << 1.0;
    QTest::newRow("exp inf") << int(Exp) << inf << 0.0 << inf;
    QTest::newRow("exp -inf") << int(Exp) << -inf << 0.0 << 0.0;
    QTest::newRow("exp 710") << int(Exp) << 710.0 << 0.0 << inf;
    QTest::newRow("exp -746") << int(Exp) << -746.0 << 0.0 << 0.0;
    QTest::newRow("exp NaN") << int(Exp) << NaN << 0.0 << NaN;
    // An integral exponent keeps a negative base real and its parity sets the sign, also for -0
    // and -inf. The fractional exponent 0.5 turns -2 into NaN, while an exponent of 0 or a base of
    // 1 gives 1 even beside a NaN.
    QTest::newRow("pow -2, 3") << int(Pow) << -2.0 << 3.0 << -8.0;
    QTest::newRow("pow -3, 4") << int(Pow) << -3.0 << 4.0 << 81.0;
    QTest::newRow("pow -0, 3") << int(Pow) << -0.0 << 3.0 << -0.0;
    QTest::newRow("pow -0, 4") << int(Pow) << -0.0 << 4.0 << 0.0;
    QTest::newRow("pow -inf, 3") << int(Pow) << -inf << 3.0 << -inf;
    QTest::newRow("pow -inf, 4") << int(Pow) << -inf << 4.0 << inf;
    QTest::newRow("pow 1e200, 3") << int(Pow) << 1e200 << 3.0 << inf;
    QTest::newRow("pow -1e200, 3") << int(Pow) << -1e200 << 3.0 << -inf;
    QTest::newRow("pow 1e-200, 3") << int(Pow) << 1e-200 << 3.0 << 0.0;
    QTest::newRow("pow NaN, 3") << int(Pow) << NaN << 3.0 << NaN;
    QTest::newRow("pow NaN, 0") << int(Pow) << NaN << 0.0 << 1.0;
    QTest::newRow("pow 1, NaN") << int(Pow) << 1.0 << NaN << 1.0;
    QTest::newRow("pow -2, 0.5") << int(Pow) << -2.0 << 0.5 << NaN;
    QTest::newRow("pow 0, -1") << int(Pow) << 0.0 << -1.0 << inf;
    QTest::newRow("pow -0, -1") << int(Pow) << -0.0 << -1.0 << -inf;
}

void TestVectorMath::specialValues()
{
    QFETCH(int, function);
    QFETCH(double, x);
    QFETCH(double, exponent);
    QFETCH(double, expected);
    for (int k = 0; k < VectorMath::Detail::kernelCount(); ++k) {
        const Kernel kernel = VectorMath::Detail::kernel(k);
        // Length 1 puts x at index 0 with no neighbours. Length 19 puts it at index 9, inside a
        // full group for widths of 2, 4 and 8, among ordinary values of 0.75.
        for (int length : { 1, 19 }) {
            std::vector<double> values(size_t(length), 0.75);
            values[size_t(length / 2)] = x;
            run(kernel, Function(function), values, exponent);
            const double result = values[size_t(length / 2)];
            // Since 0.0 == -0.0 holds, only the sign bit tells a lost sign, as in tanh(-0.0).
            const bool ok = std::isnan(expected)
                ? std::isnan(result)
                : result == expected && std::signbit(result) == std::signbit(expected);
            QVERIFY2(ok,
                qPrintable(QStringLiteral("%1, length %2: %3")
                               .arg(QLatin1String(kernel.name))
                               .arg(length)
                               .arg(result, 0, 'g', 17)));
        }
    }
}

// Lengths around every vector width: each element as the function of its own value, whichever
// part of the array it stands in, and nothing written past the end.
void TestVectorMath::everyLengthAndNoWriteBeyond()
{
    const double guard = 12345.0;
    for (int k = 0; k < VectorMath::Detail::kernelCount(); ++k) {
        const Kernel kernel = VectorMath::Detail::kernel(k);
        // Length 0 must be accepted too, and 19 is two groups of eight with three left over.
        for (int n = 0; n <= 19; ++n) {
            for (int f = Tanh; f <= Pow; ++f) {
                std::vector<double> values(size_t(n) + 1, guard);
                for (int i = 0; i < n; ++i)
                    values[size_t(i)] = -2.0 + 0.37 * i;
                std::vector<double> head(values.begin(), values.begin() + n);
                run(kernel, Function(f), head, 3.0);
                std::copy(head.begin(), head.end(), values.begin());
                QVERIFY(values[size_t(n)] == guard);
                for (int i = 0; i < n; ++i) {
                    // The argument is computed again because the array now holds results. The
                    // exponent 3 keeps pow real for the negative arguments, such as -2 giving -8;
                    // a NaN would fail the exact comparison below.
                    std::vector<double> alone { -2.0 + 0.37 * i };
                    run(kernel, Function(f), alone, 3.0);
                    QVERIFY(values[size_t(i)] == alone[0]);
                }
            }
        }
    }
}

void TestVectorMath::singleValuesUseTheArrayKernel()
{
    std::vector<double> x { -1.5, 0.3, 2.0, 7.25, -0.01 };
    std::vector<double> t = x, e = x, p = x;
    VectorMath::tanh_inplace(t.data(), qsizetype(t.size()));
    VectorMath::exp_inplace(e.data(), qsizetype(e.size()));
    VectorMath::pow_inplace(p.data(), qsizetype(p.size()), 4.0);
    for (size_t i = 0; i < x.size(); ++i) {
        // Two kernels may each be within one ulp and still differ, so exact equality holds only if
        // single values are computed the same way as array elements.
        QVERIFY(VectorMath::tanh(x[i]) == t[i]);
        QVERIFY(VectorMath::exp(x[i]) == e[i]);
        QVERIFY(VectorMath::pow(x[i], 4.0) == p[i]);
    }
}

// The generated main() creates no application object. The .moc file has to be included after the
// class because Q_OBJECT is used in a .cpp file.
QTEST_APPLESS_MAIN(TestVectorMath)
#include "tst_vectormath.moc"
