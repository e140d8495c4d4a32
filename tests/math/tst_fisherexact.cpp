#include "fisherexact.h"

#include <QTemporaryFile>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <unistd.h>

using Counts = QVector<unsigned int>;

namespace {

// Runs the test with standard output redirected to a file and returns what it wrote.
double runCapturingStdout(const Counts &column1, const Counts &column2, QByteArray *written)
{
    QTemporaryFile file;
    if (!file.open())
        qFatal("no temporary file");
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(file.handle(), STDOUT_FILENO);
    const double p = FisherExact::FisherExact(column1, column2);
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    file.seek(0);
    *written = file.readAll();
    return p;
}

} // namespace

class TestFisherExact : public QObject
{
    Q_OBJECT

private slots:
    void pValue_data();
    void pValue();
    void splitByTheFirstRow_data();
    void splitByTheFirstRow();
    void binomialProducts();
    void columnTwoTooShort();
    void descendingComparison();
};

void TestFisherExact::pValue_data()
{
    QTest::addColumn<Counts>("column1");
    QTest::addColumn<Counts>("column2");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<double>("p");

    // Reference: exact enumeration of all tables with integer binomials (Python fractions);
    // the 2 x 2 rows agree with scipy.stats.fisher_exact.
    QTest::newRow("2x2") << Counts { 3, 1 } << Counts { 1, 3 } << QByteArray("16\t70\n")
                         << 34.0 / 70.0;
    QTest::newRow("mirrored table counts")
        << Counts { 1, 9 } << Counts { 11, 3 } << QByteArray("2640\t1.96126e+06\n")
        << 0.0027594561852200836;
    QTest::newRow("3x2") << Counts { 2, 3, 4 } << Counts { 5, 1, 0 } << QByteArray("84\t5005\n")
                         << 301.0 / 5005.0;
    QTest::newRow("4x2") << Counts { 4, 0, 2, 1 } << Counts { 1, 3, 0, 5 }
                         << QByteArray("30\t11440\n") << 289.0 / 11440.0;
    // Tens of thousands of tables.
    QTest::newRow("5x2") << Counts { 12, 5, 9, 3, 8 } << Counts { 4, 11, 6, 10, 7 }
                         << QByteArray("7.32272e+16\t3.44631e+21\n") << 3.0678100882654683e-02;
    QTest::newRow("6x2 with empty cells")
        << Counts { 0, 7, 2, 5, 1, 6 } << Counts { 6, 0, 4, 2, 5, 3 }
        << QByteArray("158760\t2.69129e+11\n") << 8.5660675652855016e-04;
    QTest::newRow("3x2, the observed table the most probable")
        << Counts { 4, 4, 4 } << Counts { 4, 4, 4 } << QByteArray("343000\t2.70416e+06\n") << 1.0;
    QTest::newRow("2x2, both extremes")
        << Counts { 10, 0 } << Counts { 0, 10 } << QByteArray("1\t184756\n") << 2.0 / 184756.0;
    QTest::newRow("one row") << Counts { 5 } << Counts { 3 } << QByteArray("56\t56\n") << 1.0;
    QTest::newRow("all zero") << Counts { 0, 0 } << Counts { 0, 0 } << QByteArray("1\t1\n") << 1.0;
    QTest::newRow("no rows") << Counts() << Counts() << QByteArray("1\t1\n") << 1.0;
    QTest::newRow("longer column 2 ignored")
        << Counts { 3, 1 } << Counts { 1, 3, 99 } << QByteArray("16\t70\n") << 34.0 / 70.0;

    // Binomials past a double's range. Reference: the same sums over every table in Python's
    // exact integers (fractions.Fraction, math.comb, the 2 x 2 rows also by exact neighbour
    // ratios), no table within 1e-7 of the observed numerator but above it; the line's texts
    // from the exact integers at six significant digits.
    QTest::newRow("2x2 of 1030, the denominator past a double")
        << Counts { 255, 260 } << Counts { 260, 255 } << QByteArray("1.35365e+307\t2.85964e+308\n")
        << 0.80316607383287109;
    QTest::newRow("2x2 of 515") << Counts { 130, 127 } << Counts { 120, 138 }
                                << QByteArray("1.72803e+152\t3.76576e+153\n") << 0.3784579570280181;
    QTest::newRow("2x2 of 5000") << Counts { 1250, 1300 } << Counts { 1260, 1190 }
                                 << QByteArray("3.10495e+1500\t5.86375e+1502\n")
                                 << 0.08969136573863537;
    QTest::newRow("2x2 of 5000, small p")
        << Counts { 1400, 1100 } << Counts { 1100, 1400 }
        << QByteArray("7.75866e+1485\t1.59372e+1503\n") << 2.5181921225282787e-17;
    QTest::newRow("3x2 of 1380") << Counts { 200, 230, 250 } << Counts { 240, 210, 250 }
                                 << QByteArray("1.40482e+410\t4.9025e+413\n")
                                 << 0.11987305275715772;
    QTest::newRow("p of 3e-253, the denominator past a double")
        << Counts { 560, 30 } << Counts { 30, 560 } << QByteArray("5.65525e+100\t3.81331e+353\n")
        << 2.9745644253163334e-253;
    QTest::newRow("p below the normal doubles")
        << Counts { 525, 0 } << Counts { 0, 525 } << QByteArray("1\t2.96987e+314\n")
        << 6.7343012477755261e-315;
    // Past a long double's range too: the terms as logarithms.
    QTest::newRow("2x2 of 40000") << Counts { 10000, 10050 } << Counts { 10100, 9850 }
                                  << QByteArray("1.4394e+12036\t5.57761e+12038\n")
                                  << 0.13361824782000076;
    QTest::newRow("2x2 of 35000, small p")
        << Counts { 8500, 9200 } << Counts { 9000, 8300 }
        << QByteArray("2.8422e+10518\t4.86502e+10532\n") << 7.7740305035823367e-14;
}

void TestFisherExact::pValue()
{
    QFETCH(Counts, column1);
    QFETCH(Counts, column2);
    QFETCH(QByteArray, line);
    QFETCH(double, p);
    QByteArray written;
    const double actual = runCapturingStdout(column1, column2, &written);
    QCOMPARE(written, line);
    // Below the normal doubles a p holds fewer digits: a few of the smallest steps more.
    const double tolerance = 1e-12 * p + 4.0 * std::numeric_limits<double>::denorm_min();
    QVERIFY2(std::abs(actual - p) <= tolerance, qPrintable(QString::number(actual, 'g', 17)));
}

void TestFisherExact::splitByTheFirstRow_data()
{
    QTest::addColumn<Counts>("column1");
    QTest::addColumn<Counts>("column2");

    QTest::newRow("3x2") << Counts { 2, 3, 4 } << Counts { 5, 1, 0 };
    QTest::newRow("5x2") << Counts { 12, 5, 9, 3, 8 } << Counts { 4, 11, 6, 10, 7 };
}

void TestFisherExact::splitByTheFirstRow()
{
    QFETCH(Counts, column1);
    QFETCH(Counts, column2);

    // The tables that complete each count of the first row, summed over its counts, are all of
    // the tables: the enumeration from the second row on gives the whole p-value again.
    QByteArray written;
    const double whole = runCapturingStdout(column1, column2, &written);
    const int rows = column1.size();
    Counts margins(rows + 2, 0u);
    for (int i = 0; i < rows; ++i) {
        margins[0] += column1[i];
        margins[1] += column2[i];
        margins[2 + i] = column1[i] + column2[i];
    }
    Counts counts = column1;
    const double observed = FisherExact::getPartialSumm(counts, margins, rows);
    const double denominator = FisherExact::getDenominator(int(margins[0]), int(margins[1]));
    double p = 0.0;
    for (unsigned int first = 0; first <= qMin(margins[0], margins[2]); ++first) {
        counts[0] = first;
        FisherExact::getNumerator(p, counts, int(first), margins, observed, 1, rows, denominator);
    }
    QVERIFY2(std::abs(p - whole) <= 1e-13 * whole, qPrintable(QString::number(p, 'g', 17)));
}

void TestFisherExact::binomialProducts()
{
    // binom(24, 10), binom(8, 4) and the empty product, by hand.
    QCOMPARE(FisherExact::getDenominator(10, 14), 1961256.0);
    QCOMPARE(FisherExact::getDenominator(4, 4), 70.0);
    QCOMPARE(FisherExact::getDenominator(0, 7), 1.0);
    QCOMPARE(FisherExact::getDenominator(-1, 7), 1.0);

    // binom(10, 3) * binom(6, 6) * binom(4, 1) = 120 * 1 * 4.
    Counts counts { 3, 6, 1 };
    Counts margins { 0, 0, 10, 6, 4 };
    QCOMPARE(FisherExact::getPartialSumm(counts, margins, 3), 480.0);
    QCOMPARE(FisherExact::getPartialSumm(counts, margins, 1), 120.0);
    QCOMPARE(FisherExact::getPartialSumm(counts, margins, 0), 1.0);
}

void TestFisherExact::columnTwoTooShort()
{
    QByteArray written;
    const double p = runCapturingStdout(Counts { 3, 1 }, Counts { 1 }, &written);
    QVERIFY(std::isnan(p));
    QVERIFY(written.isEmpty());
}

void TestFisherExact::descendingComparison()
{
    unsigned int values[] = { 3, 9, 1, 9, 0 };
    std::qsort(values, 5, sizeof(unsigned int), FisherExact::desc);
    const unsigned int expected[] = { 9, 9, 3, 1, 0 };
    for (int i = 0; i < 5; ++i)
        QCOMPARE(values[i], expected[i]);
}

QTEST_APPLESS_MAIN(TestFisherExact)

#include "tst_fisherexact.moc"
