/*
 * Tests strided vector functions on doubles: arithmetic with scalars, minima and maxima by value
 * and by magnitude, and normalizing to mean 0 and standard deviation 1. Inputs are small enough to
 * work out by hand, and the expected values fix how NaN, infinities, empty input, strides and
 * in-place use must behave. The extrema and normalize tests take their rows from the matching
 * _data slots, which Qt Test runs first. Nothing is shared between tests except the constants and
 * the NaN-aware comparison.
 */
#include "vdsp.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Needed because NaN == NaN is false. Everything else must be exactly equal, with no tolerance,
// but 0.0 and -0.0 count as the same.
bool same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}
} // namespace

class TestVDSP : public QObject
{
    Q_OBJECT

private slots:
    void elementWise();
    void elementWiseInPlaceAndStrided();
    void extrema_data();
    void extrema();
    void normalize_data();
    void normalize();
    void normalizeWithoutOutput();
};

void TestVDSP::elementWise()
{
    const double a[] = { 1.0, -2.0, 4.0, NaN };
    const double b[] = { 0.5, 3.0, -1.0, 2.0 };
    double c[4];
    const double s = 2.0;

    // Adds s to each element: 1 + 2 = 3, -2 + 2 = 0, 4 + 2 = 6, and NaN stays NaN.
    vDSP_vsaddD(a, 1, &s, c, 1, 4);
    QCOMPARE(c[0], 3.0);
    QCOMPARE(c[1], 0.0);
    QCOMPARE(c[2], 6.0);
    QVERIFY(std::isnan(c[3]));

    vDSP_vsmulD(a, 1, &s, c, 1, 4);
    QCOMPARE(c[1], -4.0);
    QVERIFY(std::isnan(c[3]));

    // 1/3 must be a true quotient, not 1 * (1/3) rounded twice.
    const double three = 3.0;
    const double one[] = { 1.0, 10.0 };
    vDSP_vsdivD(one, 1, &three, c, 1, 2);
    // Compared with == because QCOMPARE allows doubles a small relative difference and would
    // accept a quotient that is off in the last bit.
    QVERIFY(c[0] == 1.0 / 3.0);
    QVERIFY(c[1] == 10.0 / 3.0);

    // The scalar is the dividend here: 2 / 0.5 = 4, 2 / 3, 2 / -1 = -2. The count of 3 leaves out
    // b[3].
    vDSP_svdivD(&s, b, 1, c, 1, 3);
    QCOMPARE(c[0], 4.0);
    QVERIFY(c[1] == 2.0 / 3.0);
    QCOMPARE(c[2], -2.0);

    // E = A·B + C·D: 1·2 + 0.5·10 = 7, −2·2 + 3·10 = 26
    const double ten = 10.0;
    vDSP_vsmsmaD(a, 1, &s, b, 1, &ten, c, 1, 2);
    QCOMPARE(c[0], 7.0);
    QCOMPARE(c[1], 26.0);
}

void TestVDSP::elementWiseInPlaceAndStrided()
{
    double x[] = { 1.0, 2.0, 3.0, 4.0, 5.0, 6.0 };
    const double s = 10.0;
    vDSP_vsaddD(x, 1, &s, x, 1, 6);
    QCOMPARE(x[5], 16.0);

    // Every second element only.
    double y[] = { 1.0, 2.0, 3.0, 4.0, 5.0, 6.0 };
    // The count is the number of elements processed, not the span of the array: stride 2 and count
    // 3 touch indices 0, 2 and 4. Indices 1 and 5 are checked to have kept their values.
    vDSP_vsmulD(y, 2, &s, y, 2, 3);
    QCOMPARE(y[0], 10.0);
    QCOMPARE(y[1], 2.0);
    QCOMPARE(y[2], 30.0);
    QCOMPARE(y[4], 50.0);
    QCOMPARE(y[5], 6.0);

    double smallest;
    vDSP_minvD(y + 1, 2, &smallest, 3); // 2, 4, 6
    QCOMPARE(smallest, 2.0);
}

void TestVDSP::extrema_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("minimumMagnitude");
    QTest::addColumn<double>("maximumMagnitude");

    QTest::newRow("mixed signs") << QVector<double> { -3.0, 2.0, 0.5 } << -3.0 << 2.0 << 0.5 << 3.0;
    QTest::newRow("one value") << QVector<double> { -7.0 } << -7.0 << -7.0 << 7.0 << 7.0;
    // NaN is passed over as long as some number remains; magnitudes are then taken from -3 and 2
    // alone. The rows with only NaN and with no values expect NaN.
    QTest::newRow("NaN skipped") << QVector<double> { NaN, -3.0, 2.0, NaN } << -3.0 << 2.0 << 2.0
                                 << 3.0;
    QTest::newRow("all NaN") << QVector<double> { NaN, NaN } << NaN << NaN << NaN << NaN;
    // Both magnitudes are infinite here, so even the smallest one must come out as +Inf.
    QTest::newRow("infinities") << QVector<double> { Inf, -Inf } << -Inf << Inf << Inf << Inf;
    QTest::newRow("only -inf") << QVector<double> { -Inf } << -Inf << -Inf << Inf << Inf;
    QTest::newRow("signed zero magnitude") << QVector<double> { -0.0, 5.0 } << -0.0 << 5.0 << 0.0
                                           << 5.0;
    QTest::newRow("empty") << QVector<double>() << NaN << NaN << NaN << NaN;
}

void TestVDSP::extrema()
{
    QFETCH(QVector<double>, values);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, minimumMagnitude);
    QFETCH(double, maximumMagnitude);
    const vDSP_Length n = static_cast<vDSP_Length>(values.size());
    // No row has 42 as its minimum, so vDSP_minvD fails the check if it writes nothing, for
    // instance on the empty row.
    double result = 42.0;
    vDSP_minvD(values.constData(), 1, &result, n);
    QVERIFY2(same(result, minimum), "vDSP_minvD");
    vDSP_maxvD(values.constData(), 1, &result, n);
    QVERIFY2(same(result, maximum), "vDSP_maxvD");
    vDSP_minmgvD(values.constData(), 1, &result, n);
    QVERIFY2(same(result, minimumMagnitude), "vDSP_minmgvD");
    vDSP_maxmgvD(values.constData(), 1, &result, n);
    QVERIFY2(same(result, maximumMagnitude), "vDSP_maxmgvD");
}

// The rows offset by 1e9 have exact small deviations, but their squares are near 1e18, where
// neighbouring doubles lie 128 apart. Squaring before subtracting the mean would lose deviations
// of 1.
void TestVDSP::normalize_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("standardDeviation");
    QTest::addColumn<QVector<double>>("normalized");

    // sd = sqrt(2/3) by hand; 1/sqrt(2/3) = 1.224744871391589 (Python math)
    QTest::newRow("1 2 3") << QVector<double> { 1.0, 2.0, 3.0 } << 2.0 << std::sqrt(2.0 / 3.0)
                           << QVector<double> { -1.224744871391589, 0.0, 1.224744871391589 };
    // The one-pass form sqrt(sum(A^2)/N - m^2) gives 0 here.
    QTest::newRow("offset 1e9") << QVector<double> { 1e9 + 1, 1e9 + 2, 1e9 + 3 } << 1e9 + 2
                                << std::sqrt(2.0 / 3.0)
                                << QVector<double> { -1.224744871391589, 0.0, 1.224744871391589 };
    // deviations -6, -3, 3, 6: population variance 90/4 = 22.5
    QTest::newRow("offset 1e9, four") << QVector<double> { 1e9 + 4, 1e9 + 7, 1e9 + 13, 1e9 + 16 }
                                      << 1e9 + 10 << std::sqrt(22.5)
                                      << QVector<double> { -6.0 / std::sqrt(22.5),
                                                           -3.0 / std::sqrt(22.5),
                                                           3.0 / std::sqrt(22.5),
                                                           6.0 / std::sqrt(22.5) };
    // Equal values have deviation 0, so each normalized element is 0 / 0, which is NaN.
    QTest::newRow("constant") << QVector<double> { 4.0, 4.0 } << 4.0 << 0.0
                              << QVector<double> { NaN, NaN };
    QTest::newRow("NaN inside") << QVector<double> { 1.0, NaN } << NaN << NaN
                                << QVector<double> { NaN, NaN };
}

void TestVDSP::normalize()
{
    QFETCH(QVector<double>, values);
    QFETCH(double, mean);
    QFETCH(double, standardDeviation);
    QFETCH(QVector<double>, normalized);

    // No row expects a value near 99, so an element left unwritten is noticed.
    QVector<double> out(values.size(), 99.0);
    double m = 0.0;
    double sd = 0.0;
    vDSP_normalizeD(values.constData(), 1, out.data(), 1, &m, &sd,
                    static_cast<vDSP_Length>(values.size()));
    // The mean must match exactly, whereas the deviation and the elements get small absolute
    // tolerances for rounding.
    QVERIFY(same(m, mean));
    QVERIFY(std::isnan(standardDeviation) ? std::isnan(sd)
                                          : std::fabs(sd - standardDeviation) <= 1e-15 * 10);
    for (int i = 0; i < out.size(); ++i) {
        // NaN needs its own branch, since a comparison of a NaN difference with the tolerance is
        // false.
        if (std::isnan(normalized.at(i)))
            QVERIFY(std::isnan(out.at(i)));
        else
            QVERIFY2(std::fabs(out.at(i) - normalized.at(i)) <= 4e-16 * 4,
                     qPrintable(QString::number(out.at(i), 'g', 17)));
    }

    // In place gives the same.
    QVector<double> inPlace = values;
    vDSP_normalizeD(inPlace.constData(), 1, inPlace.data(), 1, &m, &sd,
                    static_cast<vDSP_Length>(inPlace.size()));
    // Exact equality with the separate output, so overwriting the input must not influence the
    // mean or the deviation used for later elements.
    for (int i = 0; i < out.size(); ++i)
        QVERIFY(same(inPlace.at(i), out.at(i)));
}

void TestVDSP::normalizeWithoutOutput()
{
    const double a[] = { 2.0, 4.0, 4.0, 4.0, 5.0, 5.0, 7.0, 9.0 };
    double m = 0.0;
    double sd = 0.0;
    // A null output asks for the mean and the deviation only. The sum is 40, so the mean is 40 / 8
    // = 5; the squared deviations add up to 32, and sqrt(32 / 8) = 2. Dividing by 7, as for a
    // sample, would give about 2.14.
    vDSP_normalizeD(a, 1, nullptr, 1, &m, &sd, 8);
    // textbook example: mean 5, population sd 2
    QCOMPARE(m, 5.0);
    QCOMPARE(sd, 2.0);
}

QTEST_APPLESS_MAIN(TestVDSP)
#include "tst_vdsp.moc"
