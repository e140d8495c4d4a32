#include "componentanalysisfunctions.h"
#include "icaconsensus.h"
#include "matrixoperations.h"
#include "vectoroperations.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

using Rows = QVector<QVector<double>>;

namespace {

const QVector<double> a { 1, -1, 1, -1 };
const QVector<double> b { 1, 1, -1, -1 };

QVector<double> negated(const QVector<double> &x)
{
    QVector<double> result;
    for (double v : x)
        result.append(-v);
    return result;
}

ICAConsensus::Consensus consensusOf(const Rows &stacked, int runs, double ciThreshold,
                                    double clusteringThreshold = 0.9)
{
    std::atomic<double> counter { -1.0 };
    const Rows C = ICAConsensus::connectionMatrix(stacked, clusteringThreshold, counter);
    return ICAConsensus::cluster(C, stacked, runs, ciThreshold);
}

} // namespace

class TestICAConsensus : public QObject
{
    Q_OBJECT

private slots:
    void twoRunsByHand();
    void connection_data();
    void connection();
    void zeroThresholdKeepsTheUndefinedPair();
    void connectionMatrixAgreesWithThePairFunction_data();
    void connectionMatrixAgreesWithThePairFunction();
    void clusteringRules_data();
    void clusteringRules();
    void stopAfterAComponent();
    void dependencyFilter();
    void dependencyTiesAndThresholds();
    void mixingMatrixByHand();
    void mixingMatrixRecoversAnExactMixture();
};

void TestICAConsensus::twoRunsByHand()
{
    // Run 1 gives (a, b), run 2 (−a, b). Centred and scaled, a and b are a/2 and b/2: their dot
    // products are exactly 1, −1 and 0.
    const Rows stacked { a, b, negated(a), b };
    std::atomic<double> counter { -1.0 };
    const Rows C = ICAConsensus::connectionMatrix(stacked, 0.9, counter);
    QCOMPARE(C, (Rows { { 1, 0, -1, 0 }, { 0, 1, 0, 1 }, { -1, 0, 1, 0 }, { 0, 1, 0, 1 } }));
    QCOMPARE(counter.load(), 6.0); // (K² − K) / 2
    QCOMPARE(stacked.at(2), negated(a)); // the input keeps its values

    const ICAConsensus::Consensus consensus = ICAConsensus::cluster(C, stacked, 2, 0.5);
    // (a + (−1)·(−a)) / 2 and (b + b) / 2, oriented like the seeds.
    QCOMPARE(consensus.components, (Rows { a, b }));
    QCOMPARE(consensus.labels, QStringList({ "Consensus IC 1", "Consensus IC 2" }));
    QCOMPARE(consensus.credibility,
             (QVector<QVector<QVariant>> { { 2.0, 1.0 }, { 2.0, 1.0 } }));
    QVERIFY(!consensus.stopped);

    // dCor(a, b) = 0 (the V-statistic dCov²(a, b) is exactly 0, by hand in fractions) and
    // dCor(a, a) = 1: each consensus component is its own group and winner.
    Rows D = consensus.components;
    MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(
            D, ComponentAnalysisFunctions::componentDistanceCorrelation, counter);
    QCOMPARE(D.size(), 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            QVERIFY(std::abs(D.at(i).value(j, 9.0) - (i == j ? 1.0 : 0.0)) < 1e-12);
    const ICAConsensus::DependencyFilter filter = ICAConsensus::dependencyFilter(
            D, consensus.labels, consensus.credibility, 0.5);
    QCOMPARE(filter.rows.size(), 2);
    QCOMPARE(filter.rows.at(0).at(3).toString(), QStringLiteral("[Consensus IC 1; 1; 1]"));
    QCOMPARE(filter.rows.at(1).at(3).toString(), QStringLiteral("[Consensus IC 2; 1; 1]"));
    QCOMPARE(filter.winners, consensus.labels);

    // X = [[1, 2, 3, 4]]: X·Sᵀ = [−2, −4] and S·Sᵀ = 4·I, so A = [−0.5, −1].
    int info = -1;
    const Rows A = ICAConsensus::mixingMatrix(consensus.components, Rows { { 1, 2, 3, 4 } },
                                              counter, &info);
    QCOMPARE(info, 0);
    QCOMPARE(A.size(), 1);
    QCOMPARE(A.at(0).size(), 2);
    QVERIFY(std::abs(A[0][0] + 0.5) < 1e-14 && std::abs(A[0][1] + 1.0) < 1e-14);
}

void TestICAConsensus::connection_data()
{
    QTest::addColumn<QVector<double>>("y");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<double>("expected");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // x = (1, 0): d = y[0] exactly.
    QTest::newRow("|d| equal to the threshold") << QVector<double> { 0.6, 0.8 } << 0.6 << 1.0;
    QTest::newRow("negative d at the threshold") << QVector<double> { -0.6, 0.8 } << 0.6 << -1.0;
    QTest::newRow("just below") << QVector<double> { 0.6, 0.8 } << std::nextafter(0.6, 1.0) << 0.0;
    QTest::newRow("NaN") << QVector<double> { nan, 0.8 } << 0.0 << 0.0;
}

void TestICAConsensus::connection()
{
    QFETCH(QVector<double>, y);
    QFETCH(double, threshold);
    QFETCH(double, expected);
    const double c = ICAConsensus::ComponentConnection { threshold }(QVector<double> { 1, 0 }, y);
    QCOMPARE(c, expected);
}

void TestICAConsensus::zeroThresholdKeepsTheUndefinedPair()
{
    // a and b scaled are orthogonal: with a threshold of 0 their dot product of exactly 0 passes,
    // and |0| / 0 is NaN, which the matrix keeps as the pair function gives it.
    std::atomic<double> counter { -1.0 };
    const Rows C = ICAConsensus::connectionMatrix({ a, b }, 0.0, counter);
    QCOMPARE(C.size(), 2);
    QCOMPARE(C.at(0).at(0), 1.0);
    QVERIFY(std::isnan(C.at(0).at(1)));
    QVERIFY(std::isnan(C.at(1).at(0)));
    QCOMPARE(C.at(1).at(1), 1.0);
}

void TestICAConsensus::connectionMatrixAgreesWithThePairFunction_data()
{
    QTest::addColumn<int>("components");
    QTest::addColumn<int>("items");
    // More rows than items, fewer, and as many (each row of C then takes its scaled row's place).
    QTest::newRow("K > m") << 40 << 9;
    QTest::newRow("K < m") << 6 << 300;
    QTest::newRow("K = m") << 30 << 30;
}

void TestICAConsensus::connectionMatrixAgreesWithThePairFunction()
{
    QFETCH(int, components);
    QFETCH(int, items);
    // Rows that share a few patterns with random weights, so that many pairs are near the
    // threshold; the reference is the general builder with the pair function itself.
    Rows stacked(components, QVector<double>(items));
    for (int k = 0; k < components; ++k)
        for (int t = 0; t < items; ++t)
            stacked[k][t] = std::sin(0.7 * (t + 1) * (k % 4 + 1)) * (k % 3 ? 1.0 : -1.0)
                    + 0.4 * std::cos(1.3 * (t + 1) * (k + 2));
    const double threshold = 0.6;
    Rows scaled = stacked;
    for (QVector<double> &row : scaled) {
        VectorOperations::centerToMeanOfZero_inplace(row);
        VectorOperations::normalizeVector_inplace(row);
    }
    std::atomic<double> counter { 0.0 };
    MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(
            scaled, ICAConsensus::ComponentConnection { threshold }, counter);
    const Rows C = ICAConsensus::connectionMatrix(stacked, threshold, counter);
    QCOMPARE(counter.load(), (double(components) * components - components) / 2);
    QCOMPARE(C, scaled);
    int zeros = 0;
    for (const QVector<double> &row : C)
        zeros += int(std::count(row.begin(), row.end(), 0.0));
    QVERIFY(zeros > 0 && zeros < components * (components - 1));
}

void TestICAConsensus::clusteringRules_data()
{
    QTest::addColumn<Rows>("stacked");
    QTest::addColumn<int>("runs");
    QTest::addColumn<double>("ciThreshold");
    QTest::addColumn<Rows>("components");
    QTest::addColumn<QVector<double>>("sizes");

    const QVector<double> constant { 2, 2, 2, 2 };
    // Equal counts: the lowest number seeds.
    QTest::newRow("equal counts") << Rows { b, a } << 1 << 0.0 << Rows { b, a }
                                  << QVector<double> { 1, 1 };
    // A component connected only to itself has credibility 1/N.
    QTest::newRow("alone, N 4, threshold 0.25") << Rows { a } << 4 << 0.25 << Rows { a }
                                                << QVector<double> { 1 };
    QTest::newRow("alone, N 4, threshold 0.26") << Rows { a } << 4 << 0.26 << Rows {}
                                                << QVector<double> {};
    // The first cluster below the threshold ends the clustering.
    QTest::newRow("first below ends") << Rows { b, a, negated(a), a } << 3 << 0.5 << Rows { a }
                                      << QVector<double> { 3 };
    // A constant component is NaN when scaled and never joins a cluster.
    QTest::newRow("constant component") << Rows { constant, a } << 1 << 0.0 << Rows { a }
                                        << QVector<double> { 1 };
    // With nothing connected even to itself no seed exists: the clustering ends.
    QTest::newRow("only constant, threshold 0") << Rows { constant, constant } << 2 << 0.0
                                                << Rows {} << QVector<double> {};
}

void TestICAConsensus::clusteringRules()
{
    QFETCH(Rows, stacked);
    QFETCH(int, runs);
    QFETCH(double, ciThreshold);
    QFETCH(Rows, components);
    QFETCH(QVector<double>, sizes);
    const ICAConsensus::Consensus consensus = consensusOf(stacked, runs, ciThreshold);
    QCOMPARE(consensus.components, components);
    QCOMPARE(consensus.labels.size(), components.size());
    QCOMPARE(consensus.credibility.size(), sizes.size());
    for (int k = 0; k < sizes.size(); ++k) {
        QCOMPARE(consensus.credibility.at(k).at(0).toDouble(), sizes.at(k));
        QCOMPARE(consensus.credibility.at(k).at(1).toDouble(), sizes.at(k) / runs);
    }
}

void TestICAConsensus::stopAfterAComponent()
{
    const Rows stacked { a, b, negated(a), b };
    std::atomic<double> counter { 0.0 };
    const Rows C = ICAConsensus::connectionMatrix(stacked, 0.9, counter);
    int asked = 0;
    const ICAConsensus::Consensus consensus =
            ICAConsensus::cluster(C, stacked, 2, 0.5, [&asked] { return ++asked > 0; });
    QVERIFY(consensus.stopped);
    QCOMPARE(asked, 1);
    QCOMPARE(consensus.components, (Rows { a }));
}

void TestICAConsensus::dependencyFilter()
{
    // A~B (0.6) and B~C (0.7) but not A~C (0.1), threshold 0.5: three different groups.
    const Rows D { { 1, 0.6, 0.1 }, { 0.6, 1, 0.7 }, { 0.1, 0.7, 1 } };
    const QStringList labels { "Consensus IC 1", "Consensus IC 2", "Consensus IC 3" };
    const QVector<QVector<QVariant>> credibility { { 4.0, 1.0 }, { 2.0, 0.5 }, { 3.0, 0.75 } };
    const ICAConsensus::DependencyFilter filter =
            ICAConsensus::dependencyFilter(D, labels, credibility, 0.5);
    QCOMPARE(filter.rows.size(), 3);
    QCOMPARE(filter.rows.at(0), (QVector<QVariant> { "Consensus IC 1", "Consensus IC 1", 1.0,
                                                     "[Consensus IC 1; 1; 1], [Consensus IC 2; 0.6; 0.5]" }));
    QCOMPARE(filter.rows.at(1),
             (QVector<QVariant> { "Consensus IC 2", "Consensus IC 1", 1.0,
                                  "[Consensus IC 2; 1; 0.5], [Consensus IC 1; 0.6; 1], "
                                  "[Consensus IC 3; 0.7; 0.75]" }));
    QCOMPARE(filter.rows.at(2), (QVector<QVariant> { "Consensus IC 3", "Consensus IC 3", 0.75,
                                                     "[Consensus IC 3; 1; 0.75], [Consensus IC 2; 0.7; 0.5]" }));
    QCOMPARE(filter.winners, QStringList({ "Consensus IC 1", "Consensus IC 3" }));
}

void TestICAConsensus::dependencyTiesAndThresholds()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QStringList labels { "Consensus IC 1", "Consensus IC 2", "Consensus IC 3" };
    // Equal credibility: the lower number wins, also when it stands later in the group.
    const QVector<QVector<QVariant>> equal { { 2.0, 0.5 }, { 2.0, 0.5 }, { 2.0, 0.5 } };
    const Rows D { { 1, 0.876543211, nan }, { 0.876543211, 1, 0.2 }, { nan, 0.2, 1 } };
    const ICAConsensus::DependencyFilter filter =
            ICAConsensus::dependencyFilter(D, labels, equal, 0.2);
    QCOMPARE(filter.rows.at(1).at(1).toString(), QStringLiteral("Consensus IC 1"));
    QCOMPARE(filter.rows.at(1).at(3).toString(),
             QStringLiteral("[Consensus IC 2; 1; 0.5], [Consensus IC 1; 0.876543; 0.5], "
                            "[Consensus IC 3; 0.2; 0.5]"));
    // NaN is never dependent; D equal to the threshold is.
    QCOMPARE(filter.rows.at(0).at(3).toString(),
             QStringLiteral("[Consensus IC 1; 1; 0.5], [Consensus IC 2; 0.876543; 0.5]"));
    QCOMPARE(filter.rows.at(2).at(1).toString(), QStringLiteral("Consensus IC 2"));
    QCOMPARE(filter.winners, QStringList({ "Consensus IC 1", "Consensus IC 2" }));
    // Threshold 0: every non-NaN pair is dependent.
    const Rows zeros { { 1, 0, nan }, { 0, 1, 0 }, { nan, 0, 1 } };
    const ICAConsensus::DependencyFilter all =
            ICAConsensus::dependencyFilter(zeros, labels, equal, 0.0);
    // Groups {1, 2}, {2, 1, 3} and {3, 2} (NaN left out): winners 1, 1 and 2.
    QCOMPARE(all.rows.at(2).at(1).toString(), QStringLiteral("Consensus IC 2"));
    QCOMPARE(all.winners, QStringList({ "Consensus IC 1", "Consensus IC 2" }));
}

void TestICAConsensus::mixingMatrixByHand()
{
    // S·Sᵀ = 4·I and X·Sᵀ = [1 − 2 + 3 − 4, 1 + 2 − 3 − 4] = [−2, −4].
    std::atomic<double> counter { 0.0 };
    int info = -1;
    const Rows A = ICAConsensus::mixingMatrix(Rows { a, b }, Rows { { 1, 2, 3, 4 } }, counter, &info);
    QCOMPARE(info, 0);
    QCOMPARE(A.size(), 1);
    QCOMPARE(A.at(0).size(), 2);
    QVERIFY(std::abs(A[0][0] + 0.5) < 1e-14 && std::abs(A[0][1] + 1.0) < 1e-14);
    // One component: X·S₁ᵀ / ‖S₁‖² = (1 + 4 + 9) / 14 for X = S₁ = (1, 2, 3).
    const Rows single = ICAConsensus::mixingMatrix(Rows { { 1, 2, 3 } }, Rows { { 1, 2, 3 } },
                                                   counter, &info);
    QVERIFY(std::abs(single[0][0] - 1.0) < 1e-14);
}

void TestICAConsensus::mixingMatrixRecoversAnExactMixture()
{
    // X = A·S exactly (up to rounding) for a full-rank S: the least-squares solution is A.
    Rows S(3, QVector<double>(50));
    for (int k = 0; k < 3; ++k)
        for (int t = 0; t < 50; ++t)
            S[k][t] = std::sin(0.37 * (t + 1) * (k + 1)) + 0.1 * k;
    const Rows A { { 1, -2, 0.5 }, { 0.3, 0.7, -1.1 }, { 2, 0, 1 }, { -0.4, 1.5, 0.25 } };
    Rows X(4, QVector<double>(50, 0.0));
    for (int i = 0; i < 4; ++i)
        for (int t = 0; t < 50; ++t)
            for (int k = 0; k < 3; ++k)
                X[i][t] += A[i][k] * S[k][t];
    std::atomic<double> counter { 0.0 };
    int info = -1;
    const Rows estimate = ICAConsensus::mixingMatrix(S, X, counter, &info);
    QCOMPARE(info, 0);
    QCOMPARE(estimate.size(), 4);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            QVERIFY2(std::abs(estimate[i][k] - A[i][k]) < 1e-10 * 2.0, // relative to max |A| = 2
                     qPrintable(QString("(%1, %2): %3").arg(i).arg(k).arg(estimate[i][k], 0, 'g', 17)));
}

QTEST_GUILESS_MAIN(TestICAConsensus)
#include "tst_icaconsensus.moc"
