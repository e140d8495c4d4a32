#include "icaconsensus.h"

#include <QtTest>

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
    void clusteringRules_data();
    void clusteringRules();
    void stopAfterAComponent();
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

QTEST_GUILESS_MAIN(TestICAConsensus)
#include "tst_icaconsensus.moc"
