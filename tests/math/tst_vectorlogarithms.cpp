#include "vectorlogarithms.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
const double smallestSubnormal = std::numeric_limits<double>::denorm_min();
const double largestSubnormal = 2.2250738585072009e-308;

// Doubles in the order of their values as integers, so that neighbours differ by one.
std::int64_t ordered(double value)
{
    std::int64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
}

// The form the transform has always computed.
double scalarForm(double x, double base)
{
    return std::log(x) / std::log(base);
}

// Empty when result is within maxUlps of expected (NaN matching NaN, infinities and zeros of
// the expected sign), else what differs.
QString mismatch(double x, double result, double expected, std::int64_t maxUlps)
{
    bool ok;
    if (std::isnan(expected) || std::isinf(expected))
        ok = std::isnan(expected) ? std::isnan(result) : result == expected;
    else if (expected == 0.0)
        ok = result == 0.0 && std::signbit(result) == std::signbit(expected);
    else
        ok = std::isfinite(result) && std::llabs(ordered(result) - ordered(expected)) <= maxUlps;
    if (ok)
        return QString();
    return QStringLiteral("x = %1: %2, expected %3")
        .arg(x, 0, 'g', 17)
        .arg(result, 0, 'g', 17)
        .arg(expected, 0, 'g', 17);
}

using Kernel = VectorLogarithms::Detail::Kernel;

void run(const Kernel &kernel, std::vector<double> &x, double base)
{
    kernel.logOfBase(x.data(), qsizetype(x.size()), base);
}

} // namespace

class TestVectorLogarithms : public QObject
{
    Q_OBJECT

private slots:
    void kernelsOfThisProcessor();
    void specialValues_data();
    void specialValues();
    void specialBases_data();
    void specialBases();
    void sweepWithinTwoUlpsOfScalarForm_data();
    void sweepWithinTwoUlpsOfScalarForm();
    void everyLengthAndNoWriteBeyond();
    void publicFormsAgreeWithScalarForm();
    void integerLogarithmsAreExact_data();
    void integerLogarithmsAreExact();
    void powersAgreeWithScalarForm();
    void faithfullyRounded_data();
    void faithfullyRounded();
};

void TestVectorLogarithms::kernelsOfThisProcessor()
{
    const int count = VectorLogarithms::Detail::kernelCount();
    QVERIFY(count >= 1);
    QCOMPARE(QByteArray(VectorLogarithms::Detail::kernel(count - 1).name), QByteArray("scalar"));
#if defined(__x86_64__)
    __builtin_cpu_init();
    QCOMPARE(count, __builtin_cpu_supports("avx512f") ? 2 : 1);
#endif
}

// Values whose logarithm is defined without rounding, and the edges of the double range.
void TestVectorLogarithms::specialValues_data()
{
    QTest::addColumn<double>("base");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");

    const double e = std::exp(1.0);
    for (double base : { 2.0, e, 10.0 }) {
        const QByteArray b = QByteArray::number(base, 'g', 4);
        QTest::newRow(b + ": 0") << base << 0.0 << -inf;
        QTest::newRow(b + ": -0") << base << -0.0 << -inf;
        QTest::newRow(b + ": 1") << base << 1.0 << 0.0;
        QTest::newRow(b + ": -1") << base << -1.0 << NaN;
        QTest::newRow(b + ": -subnormal") << base << -smallestSubnormal << NaN;
        QTest::newRow(b + ": inf") << base << inf << inf;
        QTest::newRow(b + ": -inf") << base << -inf << NaN;
        QTest::newRow(b + ": NaN") << base << NaN << NaN;
    }
    // By hand: ln of 2^-1074 is -1074 ln 2, ln of 2^-1022 (1 - 2^-52) is just below -1022 ln 2.
    QTest::newRow("2: smallest subnormal") << 2.0 << smallestSubnormal << -1074.0;
    QTest::newRow("e: smallest subnormal") << e << smallestSubnormal << -744.44007192138127;
    QTest::newRow("10: smallest subnormal") << 10.0 << smallestSubnormal << -323.30621534311581;
    QTest::newRow("2: largest subnormal") << 2.0 << largestSubnormal << -1022.0;
    QTest::newRow("2: largest double") << 2.0 << std::numeric_limits<double>::max() << 1024.0;
    QTest::newRow("10: 100") << 10.0 << 100.0 << 2.0;
    QTest::newRow("10: 1e-300") << 10.0 << 1e-300 << -300.0;
    QTest::newRow("2: 0.25") << 2.0 << 0.25 << -2.0;
    QTest::newRow("3: 81") << 3.0 << 81.0 << 4.0;
    QTest::newRow("0.5: 8") << 0.5 << 8.0 << -3.0;
}

void TestVectorLogarithms::specialValues()
{
    QFETCH(double, base);
    QFETCH(double, x);
    QFETCH(double, expected);
    for (int k = 0; k < VectorLogarithms::Detail::kernelCount(); ++k) {
        const Kernel kernel = VectorLogarithms::Detail::kernel(k);
        // Alone (the padded tail) and among ordinary values (a full block).
        for (int length : { 1, 19 }) {
            std::vector<double> values(size_t(length), 3.5);
            values[size_t(length / 2)] = x;
            run(kernel, values, base);
            const QString problem = mismatch(x, values[size_t(length / 2)], expected, 2);
            QVERIFY2(problem.isEmpty(), qPrintable(kernel.name + QStringLiteral(": ") + problem));
        }
    }
}

// Bases without a finite, non-zero logarithm: the division gives what plain IEEE arithmetic
// gives, as the scalar form does.
void TestVectorLogarithms::specialBases_data()
{
    QTest::addColumn<double>("base");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");

    QTest::newRow("base 1, 5") << 1.0 << 5.0 << inf;
    QTest::newRow("base 1, 0.5") << 1.0 << 0.5 << -inf;
    QTest::newRow("base 1, 1") << 1.0 << 1.0 << NaN;
    QTest::newRow("base 0, 5") << 0.0 << 5.0 << -0.0;
    QTest::newRow("base 0, 0.5") << 0.0 << 0.5 << 0.0;
    QTest::newRow("base 0, 0") << 0.0 << 0.0 << NaN;
    QTest::newRow("base -2, 4") << -2.0 << 4.0 << NaN;
    QTest::newRow("base inf, 5") << inf << 5.0 << 0.0;
    QTest::newRow("base inf, inf") << inf << inf << NaN;
    QTest::newRow("base NaN, 5") << NaN << 5.0 << NaN;
}

void TestVectorLogarithms::specialBases()
{
    QFETCH(double, base);
    QFETCH(double, x);
    QFETCH(double, expected);
    for (int k = 0; k < VectorLogarithms::Detail::kernelCount(); ++k) {
        const Kernel kernel = VectorLogarithms::Detail::kernel(k);
        std::vector<double> values(9, 7.0);
        values[4] = x;
        run(kernel, values, base);
        const QString problem = mismatch(x, values[4], expected, 0);
        QVERIFY2(problem.isEmpty(), qPrintable(kernel.name + QStringLiteral(": ") + problem));
    }
}

void TestVectorLogarithms::sweepWithinTwoUlpsOfScalarForm_data()
{
    QTest::addColumn<double>("base");
    QTest::newRow("2") << 2.0;
    QTest::newRow("e") << std::exp(1.0);
    QTest::newRow("10") << 10.0;
    QTest::newRow("3") << 3.0;
    QTest::newRow("0.5") << 0.5;
    QTest::newRow("1.0001") << 1.0001;
}

// Over every binade, subnormals included, and densely around 1, where ln x is small and a
// relative error shows most.
void TestVectorLogarithms::sweepWithinTwoUlpsOfScalarForm()
{
    QFETCH(double, base);
    std::mt19937_64 generator(62);
    std::uniform_int_distribution<int> exponent(-1075, 1023);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::uniform_real_distribution<double> nearOne(0.5, 2.0);
    std::vector<double> inputs(200000);
    for (size_t i = 0; i < inputs.size(); ++i)
        inputs[i] = i % 2 ? nearOne(generator) : std::ldexp(mantissa(generator), exponent(generator));
    for (int k = 0; k < VectorLogarithms::Detail::kernelCount(); ++k) {
        const Kernel kernel = VectorLogarithms::Detail::kernel(k);
        std::vector<double> values = inputs;
        run(kernel, values, base);
        for (size_t i = 0; i < values.size(); ++i) {
            const QString problem
                = mismatch(inputs[i], values[i], scalarForm(inputs[i], base), 2);
            QVERIFY2(problem.isEmpty(), qPrintable(kernel.name + QStringLiteral(": ") + problem));
        }
    }
}

// Lengths around every block width: each element is transformed, nothing past the end is.
void TestVectorLogarithms::everyLengthAndNoWriteBeyond()
{
    for (int k = 0; k < VectorLogarithms::Detail::kernelCount(); ++k) {
        const Kernel kernel = VectorLogarithms::Detail::kernel(k);
        for (int length = 0; length <= 19; ++length) {
            std::vector<double> values(size_t(length) + 1);
            for (int i = 0; i < length; ++i)
                values[size_t(i)] = 0.75 + i;
            values[size_t(length)] = 42.0; // not part of the array
            kernel.logOfBase(values.data(), length, 10.0);
            for (int i = 0; i < length; ++i) {
                const QString problem
                    = mismatch(0.75 + i, values[size_t(i)], scalarForm(0.75 + i, 10.0), 2);
                QVERIFY2(problem.isEmpty(),
                    qPrintable(QStringLiteral("%1, length %2: ").arg(kernel.name).arg(length)
                        + problem));
            }
            QCOMPARE(values[size_t(length)], 42.0);
        }
    }
}

void TestVectorLogarithms::publicFormsAgreeWithScalarForm()
{
    const std::vector<double> inputs { 0.001, 0.5, 1.0, 2.0, 7.25, 1e10, 1e300, 0.0, -3.0 };
    std::vector<double> natural = inputs;
    VectorLogarithms::log_inplace(natural.data(), qsizetype(natural.size()));
    std::vector<double> decimal = inputs;
    VectorLogarithms::logOfBase_inplace(decimal.data(), qsizetype(decimal.size()), 10.0);
    for (size_t i = 0; i < inputs.size(); ++i) {
        QString problem = mismatch(inputs[i], natural[i], std::log(inputs[i]), 1);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        problem = mismatch(inputs[i], decimal[i], scalarForm(inputs[i], 10.0), 2);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    VectorLogarithms::log_inplace(nullptr, 0);
    VectorLogarithms::logOfBase_inplace(nullptr, 0, 2.0);
}

// Where the logarithm is an integer the result is that integer, whatever the scalar form gives:
// log(8) / log(2) is 3, but log(2^29) / log(2) is 29.000000000000004 and log(1000) / log(10)
// 2.9999999999999996. By hand: log2(2^p) = p; the double nearest 10^k differs from it by a
// relative 2^-53 at most, so its log10 lies within 2^-54.2 of k, less than half an ulp of k.
void TestVectorLogarithms::integerLogarithmsAreExact_data()
{
    QTest::addColumn<double>("base");
    QTest::addColumn<QVector<double>>("inputs");
    QTest::addColumn<QVector<double>>("expected");

    QVector<double> inputs;
    QVector<double> expected;
    for (int p = -1074; p <= 1023; ++p) {
        inputs.append(std::ldexp(1.0, p));
        expected.append(p);
    }
    QTest::newRow("log2 of powers of two, subnormals included") << 2.0 << inputs << expected;

    inputs.clear();
    expected.clear();
    // As typed: the text "1e-5" rather than pow(10, -5).
    for (int k = -307; k <= 308; ++k) {
        inputs.append(QByteArray("1e" + QByteArray::number(k)).toDouble());
        expected.append(k);
    }
    QTest::newRow("log10 of powers of ten") << 10.0 << inputs << expected;
}

void TestVectorLogarithms::integerLogarithmsAreExact()
{
    QFETCH(double, base);
    QFETCH(QVector<double>, inputs);
    QFETCH(QVector<double>, expected);
    for (int k = 0; k < VectorLogarithms::Detail::kernelCount(); ++k) {
        const Kernel kernel = VectorLogarithms::Detail::kernel(k);
        std::vector<double> values(inputs.cbegin(), inputs.cend());
        run(kernel, values, base);
        for (int i = 0; i < inputs.size(); ++i) {
            const QString problem = mismatch(inputs.at(i), values[size_t(i)], expected.at(i), 0);
            QVERIFY2(problem.isEmpty(), qPrintable(kernel.name + QStringLiteral(": ") + problem));
        }
    }
}

// ln of powers of 2 and 10 are far from a rounding midpoint: the natural logarithm matches the
// scalar one bitwise there. The other two bases on the other kind of power are not integers,
// and stay within the 2 ulp of every result.
void TestVectorLogarithms::powersAgreeWithScalarForm()
{
    std::vector<double> inputs;
    for (int p = -1074; p <= 1023; ++p)
        inputs.push_back(std::ldexp(1.0, p));
    for (int p = -300; p <= 300; ++p)
        inputs.push_back(std::pow(10.0, p));
    for (double base : { 2.0, 10.0, std::exp(1.0) }) {
        const std::int64_t maxUlps = base == 2.0 || base == 10.0 ? 2 : 0;
        for (int k = 0; k < VectorLogarithms::Detail::kernelCount(); ++k) {
            const Kernel kernel = VectorLogarithms::Detail::kernel(k);
            std::vector<double> values = inputs;
            run(kernel, values, base);
            for (size_t i = 0; i < values.size(); ++i) {
                const QString problem
                    = mismatch(inputs[i], values[i], scalarForm(inputs[i], base), maxUlps);
                QVERIFY2(problem.isEmpty(),
                    qPrintable(QStringLiteral("%1, base %2: ").arg(kernel.name).arg(base)
                        + problem));
            }
        }
    }
}

void TestVectorLogarithms::faithfullyRounded_data()
{
    QTest::addColumn<double>("base");
    QTest::addColumn<QVector<double>>("inputs");

    std::mt19937_64 generator(5);
    std::uniform_int_distribution<int> exponent(-1074, 1023);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::uniform_real_distribution<double> nearOne(0.9, 1.1);
    QVector<double> binades(100000);
    for (double &x : binades)
        x = std::ldexp(mantissa(generator), exponent(generator));
    QVector<double> aroundOne(100000);
    for (double &x : aroundOne)
        x = nearOne(generator);
    // A few ulps either side of every odd multiple of 1/32 in [0.75, 1.5), where a mantissa moves
    // from one sixteenth to the next, in several binades.
    QVector<double> sixteenths;
    for (int odd = 25; odd < 48; odd += 2) {
        for (int p : { -1070, -1000, -1, 0, 1, 40, 1000 }) {
            double x = std::ldexp(odd / 32.0, p);
            for (int step = 0; step < 4; ++step)
                x = std::nextafter(x, 0.0);
            for (int step = 0; step < 9; ++step) {
                sixteenths.append(x);
                x = std::nextafter(x, inf);
            }
        }
    }
    const double e = std::exp(1.0);
    for (double base : { 2.0, 10.0, e }) {
        const QByteArray b = QByteArray::number(base, 'g', 4);
        QTest::newRow(b + ": every binade") << base << binades;
        QTest::newRow(b + ": around 1") << base << aroundOne;
        QTest::newRow(b + ": edges of sixteenths") << base << sixteenths;
    }
}

// The vector kernels' own logarithms, against long double ones: one of the two doubles around
// the exact value, and so within 2 ulp of the scalar form, which errs by up to 2.2 ulp for
// base 10 itself. (The scalar loop's log10 is libm's, which errs by up to 1.6 ulp.)
void TestVectorLogarithms::faithfullyRounded()
{
    QFETCH(double, base);
    QFETCH(QVector<double>, inputs);
    if (VectorLogarithms::Detail::kernelCount() == 1)
        QSKIP("no vector kernel on this processor");
    for (int k = 0; k + 1 < VectorLogarithms::Detail::kernelCount(); ++k) {
        const Kernel kernel = VectorLogarithms::Detail::kernel(k);
        std::vector<double> values(inputs.cbegin(), inputs.cend());
        run(kernel, values, base);
        for (int i = 0; i < inputs.size(); ++i) {
            const long double x = inputs.at(i);
            const long double exact = base == 2.0 ? log2l(x) : base == 10.0 ? log10l(x) : logl(x);
            int binaryExponent;
            std::frexp(double(exact), &binaryExponent);
            const long double ulp = std::ldexp(1.0L, std::max(binaryExponent, -1021) - 53);
            const long double error = std::fabs(values[size_t(i)] - exact);
            QVERIFY2(error < ulp,
                qPrintable(QStringLiteral("%1: x = %2: %3, exact %4")
                               .arg(kernel.name)
                               .arg(double(x), 0, 'g', 17)
                               .arg(values[size_t(i)], 0, 'g', 17)
                               .arg(double(exact), 0, 'g', 17)));
        }
    }
}

QTEST_APPLESS_MAIN(TestVectorLogarithms)
#include "tst_vectorlogarithms.moc"
