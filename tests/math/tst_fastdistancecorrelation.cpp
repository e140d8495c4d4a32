/*
 * Checks the fast distance covariance and correlation, and the helpers below them, against
 * hand-computed sums and a slow reference. The helpers come first: the order table with ranks and
 * running sums, then the tree that adds up weights of earlier, smaller elements. The sums T1, T2
 * and T3 are checked next, followed by the covariance and correlation values built from them. The
 * reference, byDefinition, works from full distance matrices in long double and serves the random
 * comparisons. The remaining tests cover degenerate input, unequal lengths, large offsets and
 * extreme scales. Random data use fixed seeds, so a failure can be repeated.
 */
#include "fastdistancecorrelation.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace FastDistanceCorrelation;

namespace {

const double notANumber = std::numeric_limits<double>::quiet_NaN();

// Result of the slow reference: squared distance covariance, the two squared distance variances,
// and the raw sums they come from.
struct Definition
{
    double dCov2;
    double dVar2x;
    double dVar2y;
    double scale; // magnitude of the terms, for an absolute tolerance near 0
    // Same order as fastDistanceCovarianceSums: T1, T2, T3 for xy, then T1 for xx and yy, T2 for
    // xx and yy, T3 for xx and yy. matchesDefinition() compares the two entry by entry.
    QVector<double> sums;
};

// The estimators straight from their definition, over full n x n distance matrices.
Definition byDefinition(const QVector<double> &x, const QVector<double> &y, bool unbiased)
{
    const int n = x.size();
    // Memory and time grow with n squared, which limits the reference to small samples; n = 500
    // already means 250000 entries per matrix.
    QVector<QVector<long double>> a(n, QVector<long double>(n));
    QVector<QVector<long double>> b(n, QVector<long double>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // The cast comes before the subtraction, so the difference itself is formed in long
            // double and not rounded to double first.
            a[i][j] = std::abs(static_cast<long double>(x[i]) - x[j]);
            b[i][j] = std::abs(static_cast<long double>(y[i]) - y[j]);
        }
    long double t1[3] = { 0, 0, 0 }; // xy, xx, yy
    long double t2[3] = { 0, 0, 0 };
    long double sumA = 0;
    long double sumB = 0;
    for (int i = 0; i < n; ++i) {
        long double rowA = 0;
        long double rowB = 0;
        for (int j = 0; j < n; ++j) {
            t1[0] += a[i][j] * b[i][j];
            t1[1] += a[i][j] * a[i][j];
            t1[2] += b[i][j] * b[i][j];
            rowA += a[i][j];
            rowB += b[i][j];
        }
        // T2 sums the products of matching row totals, so it can only be updated once the inner
        // loop has finished both rows.
        t2[0] += rowA * rowB;
        t2[1] += rowA * rowA;
        t2[2] += rowB * rowB;
        sumA += rowA;
        sumB += rowB;
    }
    const long double t3[3] = { sumA * sumB, sumA * sumA, sumB * sumB };
    const long double m = n;
    // For n = 5 the divisors are 25, 125, 625 in the biased case and 10, 30, 120 in the unbiased
    // one. The unbiased d1 is 0 at n = 3 and negative at n = 2, so that form is meaningful only
    // from n = 4.
    const long double d1 = unbiased ? m * (m - 3) : m * m;
    const long double d2 = unbiased ? d1 * (m - 2) : d1 * m;
    const long double d3 = unbiased ? d2 * (m - 1) : d2 * m;
    Definition result;
    double values[3];
    result.scale = 0;
    // The three terms largely cancel, so the error of the result follows their size and not its
    // own. For x = 1..5, y = 2,1,4,3,5 unbiased, 8.8 - 21.6 + 13.333 leaves 0.533, while the
    // magnitudes add up to 43.7. The largest such total of the three estimators becomes scale.
    for (int k = 0; k < 3; ++k) {
        values[k] = static_cast<double>(t1[k] / d1 - 2 * t2[k] / d2 + t3[k] / d3);
        result.scale
            = std::max(result.scale, static_cast<double>(t1[k] / d1 + 2 * t2[k] / d2 + t3[k] / d3));
    }
    result.dCov2 = values[0];
    result.dVar2x = values[1];
    result.dVar2y = values[2];
    // The order differs from the loops above: after the xy triple the entries are grouped by T,
    // not by pair of variables.
    result.sums = { double(t1[0]), double(t2[0]), double(t3[0]), double(t1[1]), double(t1[2]),
        double(t2[1]), double(t2[2]), double(t3[1]), double(t3[2]) };
    return result;
}

// Treats NaN as equal to NaN and demands infinities of the same sign, because neither survives a
// subtraction. The tolerance is absolute.
bool sameValue(double actual, double expected, double tolerance)
{
    if (std::isnan(expected))
        return std::isnan(actual);
    if (std::isinf(expected))
        return actual == expected;
    return std::abs(actual - expected) <= tolerance;
}

// An expected 0 leaves a tolerance of 0, so the actual value must then be exactly 0.
bool relativelyClose(double actual, double expected)
{
    return sameValue(actual, expected, 1e-12 * std::abs(expected));
}

} // namespace

// The slots share no fields: each test builds its own input, so one can be run or changed alone.
class TestFastDistanceCorrelation : public QObject
{
    Q_OBJECT

private slots:
    void orderTable();
    void orderTableWithNaN();
    void orderTableMatchesComparatorSort();
    void binaryTree();
    void sums_data();
    void sums();
    void values_data();
    void values();
    void degenerate_data();
    void degenerate();
    void differentLengths();
    void matchesDefinition();
    void farFromZero_data();
    void farFromZero();
    void linearRelationFarFromZero_data();
    void linearRelationFarFromZero();
    void scaleOfTheProfiles_data();
    void scaleOfTheProfiles();
};

void TestFastDistanceCorrelation::orderTable()
{
    // A table row mixes two indexings. Value, original index and running sum belong to the p-th
    // smallest element, but the rank belongs to the input element at position p. Row 0 here holds
    // value 1 from position 1, yet rank 4, the rank of the input's first element 3.
    const OrderTable table
        = createVector_orderStatistics_orderIndices_rank_cummulativeSum({ 3, 1, 2, 1 });
    QCOMPARE(table.size(), 4);
    // Sorted 1 (position 1), 1 (3), 2 (2), 3 (0); ranks by input position 4, 1, 3, 2.
    const double values[] = { 1, 1, 2, 3 };
    const int indices[] = { 1, 3, 2, 0 };
    const int ranks[] = { 4, 1, 3, 2 };
    const double cumulative[] = { 1, 2, 4, 7 };
    for (int p = 0; p < 4; ++p) {
        QCOMPARE(std::get<0>(table[p]), values[p]);
        QCOMPARE(std::get<1>(table[p]), indices[p]);
        QCOMPARE(std::get<2>(table[p]), ranks[p]);
        QCOMPARE(std::get<3>(table[p]), cumulative[p]);
    }
    QVERIFY(createVector_orderStatistics_orderIndices_rank_cummulativeSum({}).isEmpty());
}

void TestFastDistanceCorrelation::orderTableWithNaN()
{
    const OrderTable table = createVector_orderStatistics_orderIndices_rank_cummulativeSum(
        { notANumber, 1, notANumber, 0, -1 });
    // NaN goes after every number; equal and NaN values keep their positions' order.
    const int indices[] = { 4, 3, 1, 0, 2 };
    // Read by input position: the NaN at position 0 ranks 4th, the 1 ranks 3rd, the second NaN
    // 5th, then 0 and -1 rank 2nd and 1st.
    const int ranks[] = { 4, 3, 5, 2, 1 };
    for (int p = 0; p < 5; ++p) {
        QCOMPARE(std::get<1>(table[p]), indices[p]);
        QCOMPARE(std::get<2>(table[p]), ranks[p]);
    }
    const OrderRecord one(1.0, 0, 1, 1.0);
    const OrderRecord missing(notANumber, 1, 1, notANumber);
    // std::sort needs a strict weak ordering. Under plain < a NaN would count as equivalent to
    // every number, although the numbers differ among themselves, and sorting would be undefined.
    // These four checks fix NaN as greater than a number and no record as less than itself.
    QVERIFY(sortAscendingOnFirstElementOfTupleAndThenOnSecondElementOfTuple(one, missing));
    QVERIFY(!sortAscendingOnFirstElementOfTupleAndThenOnSecondElementOfTuple(missing, one));
    QVERIFY(!sortAscendingOnFirstElementOfTupleAndThenOnSecondElementOfTuple(missing, missing));
    QVERIFY(!sortAscendingOnFirstElementOfTupleAndThenOnSecondElementOfTuple(one, one));
}

void TestFastDistanceCorrelation::orderTableMatchesComparatorSort()
{
    // The table built directly from the definition: the comparator over all records,
    // ranks by input position, cumulative sums in sorted order.
    QRandomGenerator random(4);
    // 0.0 and -0.0 compare equal, so the original position must decide between them. 1e300 swamps
    // the small values in the running sum, and a NaN turns the sum into NaN from its row on.
    const double pool[] = { 0.0, -0.0, -1.5, 2.0, 1e300, -1e-300, notANumber, 3.25, -7.0 };
    for (int n : { 1, 2, 5, 40, 300, 3000 }) {
        QVector<double> v(n);
        // Below 40 elements the values come from the pool alone. Larger vectors take about three
        // quarters of theirs from multiples of 0.5 between -25 and 24.5, which repeat often and so
        // exercise tie handling.
        for (double &value : v)
            value = n < 40
                ? pool[random.bounded(9)]
                : (random.bounded(4) ? random.bounded(-50, 50) * 0.5 : pool[random.bounded(9)]);
        OrderTable expected;
        // The running-sum field starts as the element's own value, so after sorting row 0 is
        // already right and the loop below adds only from row 1.
        for (int i = 0; i < n; ++i)
            expected.append(OrderRecord(v[i], i, 1, v[i]));
        std::sort(expected.begin(), expected.end(),
            sortAscendingOnFirstElementOfTupleAndThenOnSecondElementOfTuple);
        for (int p = 0; p < n; ++p) {
            // The rank goes to the row numbered by the element's input position. Only the rank
            // field changes, so the indices still to be read stay intact.
            std::get<2>(expected[std::get<1>(expected[p])]) = p + 1;
            if (p > 0)
                std::get<3>(expected[p]) = std::get<3>(expected[p - 1]) + std::get<0>(expected[p]);
        }
        const OrderTable actual = createVector_orderStatistics_orderIndices_rank_cummulativeSum(v);
        QCOMPARE(actual.size(), n);
        for (int p = 0; p < n; ++p) {
            const QString where = QString("n %1, p %2").arg(n).arg(p);
            QVERIFY2(std::get<1>(actual[p]) == std::get<1>(expected[p]), qPrintable(where));
            QVERIFY2(std::get<2>(actual[p]) == std::get<2>(expected[p]), qPrintable(where));
            const double a = std::get<3>(actual[p]);
            const double e = std::get<3>(expected[p]);
            // Sums are compared exactly, which holds only if both sides add the same values in the
            // same order; adding in another order may round differently.
            QVERIFY2(a == e || (std::isnan(a) && std::isnan(e)), qPrintable(where));
        }
    }
}

void TestFastDistanceCorrelation::binaryTree()
{
    // gamma[i] = sum of w[j] over j < i with y[j] < y[i], by hand.
    const QVector<double> gamma = binaryTreeSums({ 3, 1, 4, 2, 5 }, { 1, 10, 100, 1000, 10000 });
    // The weights are powers of ten, so the digits show which elements were counted. At i = 2, y =
    // 4 exceeds the earlier 3 and 1, giving 1 + 10 = 11; at i = 3, y = 2 exceeds only the 1,
    // giving 10. The parentheses keep the macro from splitting the braces at their commas.
    QCOMPARE(gamma, (QVector<double> { 0, 0, 11, 10, 1111 }));
    QCOMPARE(binaryTreeSums({ 1 }, { 5 }), QVector<double> { 0 });
    QVERIFY(binaryTreeSums({}, {}).isEmpty());

    // Against the direct double loop, for sizes around powers of two.
    QRandomGenerator random(7);
    for (int n : { 2, 3, 4, 5, 8, 9, 16, 17, 37, 64 }) {
        QVector<double> ranks(n);
        QVector<double> weights(n);
        for (int i = 0; i < n; ++i) {
            // The ranks are a permutation of 1..n, without ties. Weights are whole numbers below
            // 100, so their sums are exact in doubles and the comparison below can use ==.
            ranks[i] = i + 1;
            weights[i] = random.bounded(100);
        }
        std::shuffle(ranks.begin(), ranks.end(), random);
        const QVector<double> fast = binaryTreeSums(ranks, weights);
        for (int i = 0; i < n; ++i) {
            double expected = 0;
            for (int j = 0; j < i; ++j)
                if (ranks[j] < ranks[i])
                    expected += weights[j];
            QVERIFY2(fast[i] == expected, qPrintable(QString("n %1, i %2").arg(n).arg(i)));
        }
    }
}

void TestFastDistanceCorrelation::sums_data()
{
    QTest::addColumn<QVector<double>>("x");
    QTest::addColumn<QVector<double>>("y");
    // Traced for x = y = 1, 2, 3: the distances 1, 1, 2 occur twice each, so T1 = 2 * (1 + 1 + 4)
    // = 12. The row totals are 3, 2, 3, so T2 = 9 + 4 + 9 = 22 and T3 = 8 * 8 = 64.
    QTest::addColumn<QVector<double>>("expected");
    // Sums of the full distance matrices, by hand.
    QTest::newRow("x = y") << QVector<double> { 1, 2, 3 } << QVector<double> { 1, 2, 3 }
                           << QVector<double> { 12, 22, 64, 12, 12, 22, 22, 64, 64 };
    // y is a permutation of x, so the sums for xx and yy agree: 100, 334 and 1600.
    QTest::newRow("five") << QVector<double> { 1, 2, 3, 4, 5 } << QVector<double> { 2, 1, 4, 3, 5 }
                          << QVector<double> { 88, 324, 1600, 100, 100, 334, 334, 1600, 1600 };
    // Equal x values have distance 0. The row totals are 1, 1, 2 for x and 3, 3, 2 for y, so T2
    // for xy is 3 + 3 + 4 = 10.
    QTest::newRow("ties") << QVector<double> { 1, 1, 2 } << QVector<double> { 3, 1, 2 }
                          << QVector<double> { 4, 10, 32, 4, 12, 6, 22, 16, 64 };
}

void TestFastDistanceCorrelation::sums()
{
    QFETCH(QVector<double>, x);
    QFETCH(QVector<double>, y);
    QFETCH(QVector<double>, expected);
    const QVector<double> all = fastDistanceCovarianceSums(x, y, true);
    QCOMPARE(all.size(), 9);
    for (int k = 0; k < 9; ++k)
        QVERIFY2(relativelyClose(all[k], expected[k]), qPrintable(QString::number(k)));
    // Without the last flag the result still has nine entries, but only the three for xy are
    // filled and the others are NaN. Callers can't tell the two modes apart by the size.
    const QVector<double> three = fastDistanceCovarianceSums(x, y, false);
    QCOMPARE(three.size(), 9);
    for (int k = 0; k < 3; ++k)
        QCOMPARE(three[k], all[k]);
    for (int k = 3; k < 9; ++k)
        QVERIFY(std::isnan(three[k]));
}

void TestFastDistanceCorrelation::values_data()
{
    QTest::addColumn<QVector<double>>("x");
    QTest::addColumn<QVector<double>>("y");
    QTest::addColumn<bool>("unbiased");
    QTest::addColumn<double>("dCov2");
    QTest::addColumn<double>("dVar2x");
    QTest::addColumn<double>("dVar2y");
    // For the biased row of five, dCov2 is 88/25 - 648/125 + 1600/625 = 0.896 and each variance is
    // 100/25 - 668/125 + 1600/625 = 1.216. The correlation is the root of dCov2 over the geometric
    // mean of the two variances.
    QTest::addColumn<double>("dCor");
    // T1/d1 - 2 T2/d2 + T3/d3 from the hand sums above, as exact fractions.
    QTest::newRow("x = y") << QVector<double> { 1, 2, 3 } << QVector<double> { 1, 2, 3 } << false
                           << 40.0 / 81 << 40.0 / 81 << 40.0 / 81 << 1.0;
    QTest::newRow("five biased") << QVector<double> { 1, 2, 3, 4, 5 }
                                 << QVector<double> { 2, 1, 4, 3, 5 } << false << 0.896 << 1.216
                                 << 1.216 << std::sqrt(0.896 / 1.216);
    // The divisors 10, 30 and 120 give 88/10 - 648/30 + 1600/120 = 8/15, half of the variances'
    // 16/15.
    QTest::newRow("five unbiased")
        << QVector<double> { 1, 2, 3, 4, 5 } << QVector<double> { 2, 1, 4, 3, 5 } << true
        << 8.0 / 15 << 16.0 / 15 << 16.0 / 15 << std::sqrt(0.5);
    QTest::newRow("ties") << QVector<double> { 1, 1, 2 } << QVector<double> { 3, 1, 2 } << false
                          << 8.0 / 81 << 16.0 / 81 << 40.0 / 81
                          << std::sqrt((8.0 / 81) / std::sqrt(16.0 / 81 * 40.0 / 81));
    // Distances are invariant under shifts and sign changes of either vector.
    QTest::newRow("shifted and mirrored") << QVector<double> { -101, -102, -103, -104, -105 }
                                          << QVector<double> { 12, 11, 14, 13, 15 } << false
                                          << 0.896 << 1.216 << 1.216 << std::sqrt(0.896 / 1.216);
}

void TestFastDistanceCorrelation::values()
{
    QFETCH(QVector<double>, x);
    QFETCH(QVector<double>, y);
    QFETCH(bool, unbiased);
    QFETCH(double, dCov2);
    QFETCH(double, dVar2x);
    QFETCH(double, dVar2y);
    QFETCH(double, dCor);
    // The last flag decides the size of the result: one covariance without it, covariance plus
    // both variances with it. The first entry must be the same quantity in both modes.
    const QVector<double> one = fastDistanceCovariance(x, y, unbiased, false);
    QCOMPARE(one.size(), 1);
    QVERIFY(relativelyClose(one[0], dCov2));
    const QVector<double> three = fastDistanceCovariance(x, y, unbiased, true);
    QCOMPARE(three.size(), 3);
    QVERIFY(relativelyClose(three[0], dCov2));
    QVERIFY(relativelyClose(three[1], dVar2x));
    QVERIFY(relativelyClose(three[2], dVar2y));
    QVERIFY(relativelyClose(fastDistanceCorrelation(x, y, unbiased), dCor));
}

void TestFastDistanceCorrelation::degenerate_data()
{
    QTest::addColumn<QVector<double>>("x");
    QTest::addColumn<QVector<double>>("y");
    QTest::addColumn<bool>("unbiased");
    QTest::addColumn<double>("dCov2");
    QTest::addColumn<double>("dVar2x");
    QTest::addColumn<double>("dVar2y");
    QTest::addColumn<double>("dCor");
    // One value: no distances; the sample variance of one value is undefined.
    QTest::newRow("one element") << QVector<double> { 4 } << QVector<double> { 2 } << false << 0.0
                                 << notANumber << notANumber << notANumber;
    // A constant vector has no distance variance: the correlation is 0/0. For y the
    // hand sums are 70, 180 and 26^2: 70/16 - 360/64 + 676/256.
    QTest::newRow("constant x") << QVector<double> { 2, 2, 2, 2 } << QVector<double> { 1, 3, 2, 5 }
                                << false << 0.0 << 0.0 << 1.390625 << notANumber;
    // With n = 0 the sums and the divisors are both 0, so the results are NaN and not 0.
    QTest::newRow("empty") << QVector<double>() << QVector<double>() << false << notANumber
                           << notANumber << notANumber << notANumber;
    // NaN spreads only into results that use the affected vector: dVar2y stays 40/81 because y is
    // intact.
    QTest::newRow("NaN in x") << QVector<double> { 1, notANumber, 3 } << QVector<double> { 1, 2, 3 }
                              << false << notANumber << notANumber << 40.0 / 81 << notANumber;
    QTest::newRow("NaN in y") << QVector<double> { 1, 2, 3 }
                              << QVector<double> { notANumber, 2, notANumber } << false
                              << notANumber << 40.0 / 81 << notANumber << notANumber;
    // n = 3 makes the unbiased d1 zero: T1/0 and T3/0 are infinite, their difference NaN.
    QTest::newRow("unbiased n 3") << QVector<double> { 1, 2, 3 } << QVector<double> { 1, 2, 3 }
                                  << true << notANumber << notANumber << notANumber << notANumber;
    // n = 2: d1 = -2, d2 = d3 = -0, so the sum is -1 + inf - inf.
    QTest::newRow("unbiased n 2") << QVector<double> { 1, 2 } << QVector<double> { 1, 2 } << true
                                  << notANumber << notANumber << notANumber << notANumber;
}

void TestFastDistanceCorrelation::degenerate()
{
    QFETCH(QVector<double>, x);
    QFETCH(QVector<double>, y);
    QFETCH(bool, unbiased);
    QFETCH(double, dCov2);
    QFETCH(double, dVar2x);
    QFETCH(double, dVar2y);
    QFETCH(double, dCor);
    const QVector<double> three = fastDistanceCovariance(x, y, unbiased, true);
    QCOMPARE(three.size(), 3);
    // sameValue is needed because many expected values are NaN. Its absolute tolerance also lets
    // an expected 0 absorb rounding, which relativelyClose would not.
    QVERIFY2(sameValue(three[0], dCov2, 1e-12), qPrintable(QString::number(three[0])));
    QVERIFY2(sameValue(three[1], dVar2x, 1e-12), qPrintable(QString::number(three[1])));
    QVERIFY2(sameValue(three[2], dVar2y, 1e-12), qPrintable(QString::number(three[2])));
    const double correlation = fastDistanceCorrelation(x, y, unbiased);
    QVERIFY2(sameValue(correlation, dCor, 1e-12), qPrintable(QString::number(correlation)));
}

void TestFastDistanceCorrelation::differentLengths()
{
    const QVector<double> x { 1, 2, 3 };
    const QVector<double> y { 1, 2, 3, 4 };
    const QVector<double> one = fastDistanceCovariance(x, y, false, false);
    QCOMPARE(one.size(), 1);
    QVERIFY(std::isnan(one[0]));
    // The longer vector is now first and the unbiased form is used, so the length check must hold
    // in both directions and for both estimators.
    const QVector<double> three = fastDistanceCovariance(y, x, true, true);
    QCOMPARE(three.size(), 3);
    for (double v : three)
        QVERIFY(std::isnan(v));
    // For unequal lengths the size does follow the flag, three or nine, whereas vectors of equal
    // length yield nine either way.
    QCOMPARE(fastDistanceCovarianceSums(x, y, false).size(), 3);
    const QVector<double> nine = fastDistanceCovarianceSums(x, y, true);
    QCOMPARE(nine.size(), 9);
    for (double v : nine)
        QVERIFY(std::isnan(v));
    QVERIFY(std::isnan(fastDistanceCorrelation(x, y, false)));
}

void TestFastDistanceCorrelation::matchesDefinition()
{
    QRandomGenerator random(20201003);
    // Starts at 2 because the two sides differ for one element: the definition gives variance 0
    // there, while the fast code is expected to return NaN, as degenerate() checks.
    for (int n = 2; n <= 60; ++n) {
        for (int round = 0; round < 3; ++round) {
            // Small integers give many ties; the third round mixes in fractions.
            QVector<double> x(n);
            QVector<double> y(n);
            for (int i = 0; i < n; ++i) {
                x[i] = random.bounded(-3, 4);
                y[i] = random.bounded(0, 5);
                if (round == 2) {
                    // Quarters and multiples of 1.5 are exact in binary, so values meant to tie
                    // are still exactly equal.
                    x[i] += random.bounded(4) * 0.25;
                    y[i] *= 1.5;
                }
            }
            const QString where = QString("n %1, round %2").arg(n).arg(round);
            const Definition biased = byDefinition(x, y, false);
            const QVector<double> sums = fastDistanceCovarianceSums(x, y, true);
            // The bound is relative to the sum itself. If a vector happens to be constant its sums
            // are 0 and the fast result must be exactly 0 as well.
            for (int k = 0; k < 9; ++k)
                QVERIFY2(sameValue(sums[k], biased.sums[k], 1e-9 * std::abs(biased.sums[k])),
                    qPrintable(where + QString(", sum %1").arg(k)));
            for (bool unbiased : { false, true }) {
                // Below four elements the unbiased divisors are zero or negative; degenerate()
                // covers those sizes.
                if (unbiased && n < 4)
                    continue;
                const Definition expected = unbiased ? byDefinition(x, y, true) : biased;
                const QVector<double> fast = fastDistanceCovariance(x, y, unbiased, true);
                // Scaled by the size of the cancelling terms, since the difference may be close to
                // 0 and a bound relative to it would then be too strict.
                const double tolerance = 1e-9 * expected.scale;
                QVERIFY2(sameValue(fast[0], expected.dCov2, tolerance), qPrintable(where));
                QVERIFY2(sameValue(fast[1], expected.dVar2x, tolerance), qPrintable(where));
                QVERIFY2(sameValue(fast[2], expected.dVar2y, tolerance), qPrintable(where));
            }
        }
    }
}

void TestFastDistanceCorrelation::farFromZero_data()
{
    QTest::addColumn<double>("offset");
    QTest::newRow("0") << 0.0;
    QTest::newRow("1e3") << 1e3;
    QTest::newRow("1e6") << 1e6;
    QTest::newRow("1e9") << 1e9;
}

void TestFastDistanceCorrelation::farFromZero()
{
    QFETCH(double, offset);
    // Multiples of 1/64 below 64 in magnitude: x + offset and y - 2 offset are exact, so every
    // offset holds the same distances.
    const int n = 500;
    QRandomGenerator random(1003);
    QVector<double> x(n);
    QVector<double> y(n);
    for (int i = 0; i < n; ++i) {
        x[i] = random.bounded(-2048, 2049) / 64.0;
        y[i] = x[i] * 0.5 + random.bounded(-1024, 1025) / 64.0;
    }
    // The reference uses the unshifted data once; distances don't change under a shift, so it
    // holds for every offset.
    const Definition expected = byDefinition(x, y, false);
    const double expectedCorrelation
        = std::sqrt(expected.dCov2 / std::sqrt(expected.dVar2x * expected.dVar2y));
    QVector<double> xShifted(n);
    QVector<double> yShifted(n);
    // Near 2e9 doubles are 2^-22 apart, much finer than the steps of the data, so the shifts lose
    // no digits. Any deviation then comes from the calculation and not from the input.
    for (int i = 0; i < n; ++i) {
        xShifted[i] = x[i] + offset;
        yShifted[i] = y[i] - 2.0 * offset;
    }
    // An offset of 1e9 makes products of raw values about 1e18, where neighbouring doubles are 128
    // apart, while the distances stay at most 64. A calculation that doesn't remove the offset
    // before multiplying loses the result here.
    const QVector<double> fast = fastDistanceCovariance(xShifted, yShifted, false, true);
    const auto close = [](double actual, double wanted) {
        return std::abs(actual - wanted) <= 1e-10 * std::abs(wanted);
    };
    QVERIFY2(close(fast[0], expected.dCov2), qPrintable(QString::number(fast[0], 'g', 17)));
    QVERIFY2(close(fast[1], expected.dVar2x), qPrintable(QString::number(fast[1], 'g', 17)));
    QVERIFY2(close(fast[2], expected.dVar2y), qPrintable(QString::number(fast[2], 'g', 17)));
    const double correlation = fastDistanceCorrelation(xShifted, yShifted, false);
    QVERIFY2(close(correlation, expectedCorrelation),
        qPrintable(QString::number(correlation, 'g', 17)));
}

void TestFastDistanceCorrelation::linearRelationFarFromZero_data()
{
    QTest::addColumn<double>("offset");
    // The slope's sign doesn't matter, since distances are absolute values. The last row moves y
    // to about -5e8, so x and y lie far from zero on opposite sides.
    QTest::addColumn<double>("slope");
    QTest::addColumn<double>("intercept");
    QTest::newRow("1e6, 3x") << 1e6 << 3.0 << 0.0;
    QTest::newRow("1e6, -2x + 7") << 1e6 << -2.0 << 7.0;
    QTest::newRow("1e9, 0.5x - 1e9") << 1e9 << 0.5 << -1e9;
}

void TestFastDistanceCorrelation::linearRelationFarFromZero()
{
    QFETCH(double, offset);
    QFETCH(double, slope);
    QFETCH(double, intercept);
    // The distance correlation of y = a x + b is 1; no rounding may carry it above.
    const int n = 500;
    QRandomGenerator random(42);
    QVector<double> x(n);
    QVector<double> y(n);
    // x spans an interval of length 1 at the offset. Near 1e9 doubles are about 1.2e-7 apart, so x
    // is rounded before y is derived from it, and the linear relation refers to the rounded x.
    for (int i = 0; i < n; ++i) {
        x[i] = offset + random.generateDouble();
        y[i] = slope * x[i] + intercept;
    }
    const double correlation = fastDistanceCorrelation(x, y, false);
    QVERIFY2(std::abs(correlation - 1.0) <= 1e-12,
        qPrintable(QString::number(correlation, 'g', 17)));
}

// The two definitions after this line are found all the same: the generated main() only needs the
// class declaration above.
QTEST_APPLESS_MAIN(TestFastDistanceCorrelation)

void TestFastDistanceCorrelation::scaleOfTheProfiles_data()
{
    // At 1e90 the squared variances are around 1e180 and their product, near 1e360, overflows; at
    // 1e-90 the product underflows to 0. At 1e150 and 1e-150 the squared variances themselves come
    // close to the ends of the range, so even forming them leaves little room.
    QTest::addColumn<double>("scale");
    QTest::newRow("1e90") << 1e90;
    QTest::newRow("1e150") << 1e150;
    QTest::newRow("1e-90") << 1e-90;
    QTest::newRow("1e-150") << 1e-150;
}

// The distance correlation does not change when both profiles are scaled, even where the
// product of their squared distance variances leaves the range of doubles.
void TestFastDistanceCorrelation::scaleOfTheProfiles()
{
    QFETCH(double, scale);
    // x is a step function of y, so the two are strongly but not linearly related and the
    // correlation lies strictly between 0 and 1.
    const QVector<double> x { 0, 0, 0, 1, 1, 1, 1 };
    const QVector<double> y { 0, 1, 2, 3, 4, 5, 6 };
    QVector<double> xs = x;
    QVector<double> ys = y;
    for (double &value : xs)
        value *= scale;
    for (double &value : ys)
        value *= scale;
    const double unscaled = fastDistanceCorrelation(x, y, false);
    const double scaled = fastDistanceCorrelation(xs, ys, false);
    // Makes sure the baseline is a real correlation: if both calls returned 0, the relative
    // comparison below would pass without showing anything.
    QVERIFY(unscaled > 0.5 && unscaled < 1.0);
    QVERIFY2(std::abs(scaled - unscaled) <= 1e-12 * unscaled,
        qPrintable(QString::number(scaled, 'g', 17)));
}

#include "tst_fastdistancecorrelation.moc"
