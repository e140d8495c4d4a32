/*
 * Checks densities, numerical integration and factorials against values known in closed form or
 * computed elsewhere. Most tests are table-driven: a _data slot fills the rows and the slot of the
 * same name runs once per row. The integration tests also count integrand calls, which shows how
 * far the refinement went as well as whether the result is right. That count goes through a
 * pointer to an int in the test, so copies of the integrand share it.
 */
#include "statfunctions.h"
#include "trapzd.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// An integrand that counts its calls, copyable as qromb and Trapzd require.
struct Counting
{
    enum Kind { square, exponential, root, constantOne };
    Kind kind;
    // Not owned. Copies made by the integrator add to the same int, which must outlive them all; a
    // plain int member would count in each copy separately.
    int *calls;
    double operator()(const double &x) const
    {
        ++*calls;
        switch (kind) {
        case square:
            return x * x;
        case exponential:
            return std::exp(x);
        case root:
            return std::sqrt(x);
        default:
            return 1.0;
        }
    }
};

double plainSquare(const double &x)
{
    return x * x;
}

} // namespace

// Lets QVariant carry the enum, as addColumn and QFETCH need; the macro has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Counting::Kind)

class TestStatFunctions : public QObject
{
    Q_OBJECT

private slots:
    void gaussianDensity_data();
    void gaussianDensity();
    void kernelDensity_data();
    void kernelDensity();
    void trapezoidRefinement();
    void qromb_data();
    void qromb();
    void qrombWithPlainFunctionAndLambda();
    void fac_data();
    void fac();
};

void TestStatFunctions::gaussianDensity_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");
    // Reference: exp(-x^2 / 2) / sqrt(2 pi), computed with Python's math module.
    QTest::newRow("0") << 0.0 << 0.3989422804014327;
    QTest::newRow("1") << 1.0 << 0.24197072451914337;
    QTest::newRow("-1") << -1.0 << 0.24197072451914337;
}

void TestStatFunctions::gaussianDensity()
{
    QFETCH(double, x);
    QFETCH(double, expected);
    QCOMPARE(StatFunctions::gaussianDensity(x), expected);
}

void TestStatFunctions::kernelDensity_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<QVector<double>>("sample");
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("expected");
    // Reference: the mean of the normal densities at (x - v) / h, divided by h (by hand).
    QTest::newRow("one value") << 0.0 << QVector<double> { 0.0 } << 1.0 << 0.3989422804014327;
    // Both values lie one bandwidth from x, so the mean of the two equal densities is the density
    // at 1.
    QTest::newRow("symmetric pair")
        << 0.0 << QVector<double> { -1.0, 1.0 } << 1.0 << 0.24197072451914337;
    // (0 - 2) / 2 = -1, so the density at -1 is divided once more by the bandwidth.
    QTest::newRow("bandwidth 2") << 0.0 << QVector<double> { 2.0 } << 2.0
                                 << 0.24197072451914337 / 2.0;
    QTest::newRow("empty") << 0.0 << QVector<double>() << 1.0
                           << std::numeric_limits<double>::quiet_NaN();
}

void TestStatFunctions::kernelDensity()
{
    QFETCH(double, x);
    QFETCH(QVector<double>, sample);
    QFETCH(double, h);
    QFETCH(double, expected);
    const double actual = StatFunctions::gaussianKernelDensityEstimator(x, sample, h);
    // NaN compares false with everything, itself included, so the tolerance check below could
    // never pass for the empty sample.
    if (std::isnan(expected))
        QVERIFY(std::isnan(actual));
    else
        QVERIFY(std::abs(actual - expected) <= 1e-15 * expected);
}

void TestStatFunctions::trapezoidRefinement()
{
    int calls = 0;
    Trapzd<Counting> stepper(Counting { Counting::square, &calls }, 0.0, 1.0);
    // Composite trapezoid rule for x^2 on [0, 1] with k intervals: 1/3 + 1/(6 k^2).
    const double expected[] = { 0.5, 0.375, 0.34375, 1.0 / 3 + 1.0 / 384 };
    // The first estimate takes the two end points; later ones add only the new midpoints, 1, 2 and
    // 4 of them, and reuse the earlier sum.
    const int totalCalls[] = { 2, 3, 5, 9 };
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(stepper.next(), expected[i]);
        QCOMPARE(calls, totalCalls[i]);
    }
    QCOMPARE(stepper.n, 4);
}

void TestStatFunctions::qromb_data()
{
    QTest::addColumn<Counting::Kind>("kind");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("eps");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<int>("calls");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Exact integrals; 17 calls are five estimates, 2^19 + 1 are twenty.
    QTest::newRow("x^2") << Counting::square << 0.0 << 1.0 << 1e-10 << 1.0 / 3.0 << 1e-16 << 17;
    QTest::newRow("exp") << Counting::exponential << 0.0 << 1.0 << 1e-10 << std::exp(1.0) - 1.0
                         << 1e-13 << 17;
    // Equal limits get no shortcut: the integrand is still called 17 times.
    QTest::newRow("empty interval")
        << Counting::exponential << 2.0 << 2.0 << 1e-10 << 0.0 << 0.0 << 17;
    QTest::newRow("reversed") << Counting::square << 1.0 << 0.0 << 1e-10 << -1.0 / 3.0 << 1e-16
                              << 17;
    // Width 4 times height 1. The first trapezoid is already exact, yet five estimates are made
    // before the result is accepted.
    QTest::newRow("constant") << Counting::constantOne << -1.0 << 3.0 << 1e-10 << 4.0 << 0.0 << 17;
    // The slope of sqrt is infinite at 0, so the estimates close in too slowly for this eps; after
    // the twentieth the result is NaN rather than the last estimate.
    QTest::newRow("sqrt does not converge")
        << Counting::root << 0.0 << 1.0 << 1e-13 << nan << 0.0 << 524289;
}

void TestStatFunctions::qromb()
{
    QFETCH(Counting::Kind, kind);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, eps);
    QFETCH(double, expected);
    QFETCH(double, tolerance);
    QFETCH(int, calls);
    int counted = 0;
    const double actual = StatFunctions::qromb(Counting { kind, &counted }, a, b, eps);
    if (std::isnan(expected))
        QVERIFY(std::isnan(actual));
    else
        QVERIFY2(
            std::abs(actual - expected) <= tolerance, qPrintable(QString::number(actual, 'g', 17)));
    // Pins the estimate at which the integration stopped, which the value alone would not show.
    QCOMPARE(counted, calls);
}

void TestStatFunctions::qrombWithPlainFunctionAndLambda()
{
    QCOMPARE(StatFunctions::qromb(plainSquare, 0.0, 3.0, 1e-10), 9.0);
    // A density estimate integrated over a wide range holds all of its mass.
    const QVector<double> sample { -0.5, 0.25, 0.5 };
    const auto density = [&sample](const double &x) {
        return StatFunctions::gaussianKernelDensityEstimator(x, sample, 0.5);
    };
    // The limits lie at least 9.5 from every sample value, 19 bandwidths of 0.5, so the tails cut
    // off are far below the tolerance.
    QVERIFY(std::abs(StatFunctions::qromb(density, -10.0, 10.0, 1e-8) - 1.0) < 1e-7);
}

void TestStatFunctions::fac_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("expected");
    // Negative input yields 1, like 0, not NaN or an error.
    QTest::newRow("negative") << -3 << 1.0;
    QTest::newRow("0") << 0 << 1.0;
    QTest::newRow("1") << 1 << 1.0;
    QTest::newRow("5") << 5 << 120.0;
    QTest::newRow("20") << 20 << 2432902008176640000.0; // exact in double
    QTest::newRow("171") << 171 << std::numeric_limits<double>::infinity(); // 171! > DBL_MAX
}

void TestStatFunctions::fac()
{
    QFETCH(int, n);
    QFETCH(double, expected);
    QCOMPARE(StatFunctions::fac(n), expected);
}

// No application object is created; these tests need no event loop.
QTEST_APPLESS_MAIN(TestStatFunctions)

#include "tst_statfunctions.moc"
