#include "fisherexactgsea.h"
#include "fisherexacttwobytwo.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

struct Table
{
    QVector<double> values;
    QVector<unsigned int> codes;
};

// a and c values that pass the threshold 3.0 (5.0), b and d that do not (1.0).
Table makeTable(unsigned int a, unsigned int b, unsigned int c, unsigned int d)
{
    Table table;
    const unsigned int counts[2][2] = { { a, b }, { c, d } };
    for (unsigned int code = 0; code < 2; ++code) {
        for (unsigned int column = 0; column < 2; ++column) {
            for (unsigned int i = 0; i < counts[code][column]; ++i) {
                table.values.append(column == 0 ? 5.0 : 1.0);
                table.codes.append(code);
            }
        }
    }
    return table;
}

QVector<QVariant> counts(unsigned int a, unsigned int b, unsigned int c, unsigned int d)
{
    return { a, b, c, d };
}

} // namespace

class TestFisherExactGSEA : public QObject
{
    Q_OBJECT

private slots:
    void pValue_data();
    void pValue();
    void everySmallTable();
    void threshold_data();
    void threshold();
    void resetRecounts();
    void codesOutsideTheTable();
    void descriptors();
};

void TestFisherExactGSEA::pValue_data()
{
    QTest::addColumn<QVector<unsigned int>>("table");
    QTest::addColumn<double>("expected");

    // References: the exact sum of the integer terms C(r, k) C(N - r, n - k) that are at most
    // (1 + 1e-7) times the observed one, over C(N, n), with Python's integers and 17 digits;
    // R 4.2's fisher.test gives the same to 1e-14.
    QTest::newRow("3 1 1 3") << QVector<unsigned int> { 3, 1, 1, 3 } << 34.0 / 70.0;
    QTest::newRow("5 0 0 5, both extremes") << QVector<unsigned int> { 5, 0, 0, 5 } << 2.0 / 252.0;
    QTest::newRow("1 2 2 1, never above 1") << QVector<unsigned int> { 1, 2, 2, 1 } << 1.0;
    QTest::newRow("2 2 2 2, symmetric") << QVector<unsigned int> { 2, 2, 2, 2 } << 1.0;
    // Tables as probable as the observed one count although they differ in the last bits.
    QTest::newRow("15 2 11 24") << QVector<unsigned int> { 15, 2, 11, 24 }
                                << 2.4170977936923315e-04;
    QTest::newRow("10 20 20 10, tie on the other side")
        << QVector<unsigned int> { 10, 20, 20, 10 } << 1.9383188261789966e-02;
    QTest::newRow("1 9 11 3, tie on the other side")
        << QVector<unsigned int> { 1, 9, 11, 3 } << 2.7594561852200835e-03;
    QTest::newRow("480 520 520 480, tie at N = 2000")
        << QVector<unsigned int> { 480, 520, 520, 480 } << 8.1110060579133374e-02;
    QTest::newRow("one empty cell") << QVector<unsigned int> { 0, 5, 7, 3 } << 1.0 / 39.0;
    QTest::newRow("another empty cell") << QVector<unsigned int> { 4, 0, 3, 6 } << 10.0 / 143.0;
    QTest::newRow("every value passes") << QVector<unsigned int> { 4, 0, 3, 0 } << 1.0;
    QTest::newRow("one sample only") << QVector<unsigned int> { 2, 3, 0, 0 } << 1.0;
    QTest::newRow("all in sample 1") << QVector<unsigned int> { 0, 0, 6, 4 } << 1.0;
    QTest::newRow("one value") << QVector<unsigned int> { 1, 0, 0, 0 } << 1.0;
    QTest::newRow("empty") << QVector<unsigned int> { 0, 0, 0, 0 } << 1.0;
    QTest::newRow("200 of 20000") << QVector<unsigned int> { 40, 160, 1960, 17840 }
                                  << 2.3046993869960361e-05;
    QTest::newRow("far tail of 20000")
        << QVector<unsigned int> { 200, 0, 1800, 18000 } << 9.1417721127070728e-205;
    // Far below the tail cut on both sides of the mode, which sits in the middle.
    QTest::newRow("10 90 90 10, both tails far out")
        << QVector<unsigned int> { 10, 90, 90, 10 } << 6.6991752842240938e-33;
    // The observed term is about 1e-301 of the mode's: beyond a double's range, inside the walk's.
    QTest::newRow("298 2 1702 17998, observed term 1e-301 of the mode's")
        << QVector<unsigned int> { 298, 2, 1702, 17998 } << 2.5969688010645944e-303;
    // The exact sum, 7.6e-433, is below the smallest double.
    QTest::newRow("below the smallest double")
        << QVector<unsigned int> { 190, 10, 10, 19790 } << std::numeric_limits<double>::min();
    QTest::newRow("14500 20000 30000 40000")
        << QVector<unsigned int> { 14500, 20000, 30000, 40000 } << 1.1055117704594120e-02;
}

void TestFisherExactGSEA::pValue()
{
    QFETCH(QVector<unsigned int>, table);
    QFETCH(double, expected);

    Table data = makeTable(table.at(0), table.at(1), table.at(2), table.at(3));
    FisherExactGSEA<double> test(data.values, data.codes, 3.0);
    const double p = test.pValue();
    QVERIFY2(std::fabs(p - expected) <= 1e-12 * expected, qPrintable(QString::number(p, 'g', 17)));
    QVERIFY(p <= 1.0);
    QCOMPARE(test.samplesDescriptiveValues(),
        counts(table.at(0), table.at(1), table.at(2), table.at(3)));
    const double size = data.codes.size();
    QCOMPARE(test.sampleSize(), size);
    const QVector<QVariant> values = test.testDescriptiveValues();
    QCOMPARE(values.size(), 3);
    QCOMPARE(values.at(0).userType(), int(QMetaType::Double));
    QCOMPARE(values.at(0).toDouble(), size);
    QCOMPARE(values.at(1).toDouble(), 1.0);
    QCOMPARE(values.at(2).toDouble(), p);
}

void TestFisherExactGSEA::everySmallTable()
{
    // Every table of up to 50 values against its exact p-value: the integer terms
    // C(r, k) C(N - r, n - k) that are at most (1 + 1e-7) times the observed one, summed exactly
    // and divided by C(N, n) once.
    using Exact = unsigned __int128;
    const int largest = 50;
    std::vector<std::vector<Exact>> choose(largest + 1);
    for (int n = 0; n <= largest; ++n) {
        choose[n].assign(n + 1, 1);
        for (int k = 1; k < n; ++k)
            choose[n][k] = choose[n - 1][k - 1] + choose[n - 1][k];
    }
    std::vector<Exact> terms;
    for (int total = 0; total <= largest; ++total) {
        for (int r = 0; r <= total; ++r) {
            for (int n = 0; n <= total; ++n) {
                const int lo = std::max(0, r + n - total);
                const int hi = std::min(r, n);
                terms.clear();
                for (int k = lo; k <= hi; ++k)
                    terms.push_back(choose[r][k] * choose[total - r][n - k]);
                for (int a = lo; a <= hi; ++a) {
                    const Exact observed = terms[a - lo];
                    Exact counted = 0;
                    for (const Exact term : terms)
                        if (term * 10000000u <= observed * 10000001u)
                            counted += term;
                    const long double expected = static_cast<long double>(counted)
                        / static_cast<long double>(choose[total][n]);
                    const double p
                        = FisherExactTwoByTwo::twoSidedPValue(a, r - a, n - a, total - r - n + a);
                    if (!(std::fabs(p - expected) <= 1e-12L * expected))
                        QFAIL(qPrintable(QStringLiteral("%1 %2 %3 %4: %5 against %6")
                                             .arg(a)
                                             .arg(r - a)
                                             .arg(n - a)
                                             .arg(total - r - n + a)
                                             .arg(p, 0, 'g', 17)
                                             .arg(double(expected), 0, 'g', 17)));
                }
            }
        }
    }
}

void TestFisherExactGSEA::threshold_data()
{
    QTest::addColumn<double>("threshold");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("passes");

    QTest::newRow("+3 at 3") << 3.0 << 3.0 << true;
    QTest::newRow("+3 below") << 3.0 << 2.999 << false;
    QTest::newRow("+3 at +inf") << 3.0 << Inf << true;
    QTest::newRow("-3 at -3") << -3.0 << -3.0 << true;
    QTest::newRow("-3 at -2.9") << -3.0 << -2.9 << false;
    QTest::newRow("-3 at -inf") << -3.0 << -Inf << true;
    QTest::newRow("0 at 0") << 0.0 << 0.0 << true;
    QTest::newRow("0 below") << 0.0 << -1e-300 << false;
    QTest::newRow("+3 at NaN") << 3.0 << NaN << false;
    QTest::newRow("-3 at NaN") << -3.0 << NaN << false;
}

void TestFisherExactGSEA::threshold()
{
    QFETCH(double, threshold);
    QFETCH(double, value);
    QFETCH(bool, passes);

    QVector<unsigned int> codes = { 0 };
    FisherExactGSEA<double> test({ value }, codes, threshold);
    QCOMPARE(test.samplesDescriptiveValues(), passes ? counts(1, 0, 0, 0) : counts(0, 1, 0, 0));
}

void TestFisherExactGSEA::resetRecounts()
{
    Table data = makeTable(3, 1, 1, 3);
    FisherExactGSEA<double> test(data.values, data.codes, 3.0);
    QCOMPARE(test.pValue(), 34.0 / 70.0);

    // Swap a passing value of sample 0 with a failing one of sample 1: the table becomes 2 2 2 2.
    std::swap(data.codes[0], data.codes[7]);
    test.reset();
    QCOMPARE(test.sampleSize(), 8.0);
    QCOMPARE(test.samplesDescriptiveValues(), counts(2, 2, 2, 2));
    // Reference: exact enumeration, tables 0..4 with probabilities 1, 16, 36, 16, 1 over 70.
    QVERIFY(std::fabs(test.pValue() - 1.0) < 1e-12);
}

void TestFisherExactGSEA::codesOutsideTheTable()
{
    // A code of 2 and a value without a code are left out of the table; the sample size stays
    // the number of codes.
    QVector<unsigned int> codes = { 0, 0, 2, 1, 1 };
    const QVector<double> values = { 5, 5, 5, 1, 1, 5 };
    bool thrown = false;
    try {
        FisherExactGSEA<double> test(values, codes, 3.0);
        QCOMPARE(test.samplesDescriptiveValues(), counts(2, 0, 0, 2));
        QCOMPARE(test.sampleSize(), 5.0);
        // Reference: the 2 0 0 2 table, 2 / C(4, 2).
        QVERIFY(std::fabs(test.pValue() - 1.0 / 3.0) < 1e-12);
    } catch (...) {
        thrown = true;
    }
    QVERIFY(!thrown);
}

void TestFisherExactGSEA::descriptors()
{
    QVector<unsigned int> codes = { 0, 1 };
    FisherExactGSEA<double> test({ 4, -4 }, codes, -3.0);
    QCOMPARE(test.statistic(), 1.0);
    QVERIFY(std::isnan(test.effectSize()));
    QVERIFY(std::isnan(test.standardErrorOfEffectSize()));
    QVERIFY(test.hasEffectSize());
    QCOMPARE(test.nameOfStatisticalTest(), QStringLiteral("Fisher's exact"));
    QCOMPARE(test.testDescriptiveLabels(),
        QStringList({ "Total count", "Fisher's Exact Threshold", "Significance (2-tailed)" }));
    QCOMPARE(test.sampleDescriptiveLabels({ "in", "out" }),
        QStringList({ "Count p \"in\"", "Count n \"in\"", "Count p \"out\"", "Count n \"out\"" }));
    QCOMPARE(test.samplesDescriptiveValues(), counts(0, 1, 1, 0));
    QCOMPARE(test.samplesDescriptiveValues().at(0).userType(), int(QMetaType::UInt));
}

QTEST_APPLESS_MAIN(TestFisherExactGSEA)

#include "tst_fisherexactgsea.moc"
