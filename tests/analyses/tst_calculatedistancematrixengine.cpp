#include "calculatedistancematrixengine.h"
#include "dataset.h"

#include "distancebydefinition.h"
#include "nearrows.h"
#include "recordingengineoutput.h"

#include <QtTest>

#include <cmath>
#include <random>

using Rows = QVector<QVector<double>>;
using Engine = CalculateDistanceMatrixEngine;

namespace {

// Dataset 1: x = (1, 2, 3, 4) and z = (4, 3, 2, 1) over i1..i4. Dataset 2: y = (1, 3, 2, 4)
// and w = (2, 1, 4, 3) over the same items stored in reverse, so that only the matched indexes
// line them up.
Engine::Parameters parametersFor(const QString &function, bool pValues)
{
    auto dataset1 = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset1->header(BaseMatrix::column).append(QStringList { "i1", "i2", "i3", "i4" });
    dataset1->appendVector<double>("x", QVector<double> { 1, 2, 3, 4 }, BaseMatrix::row);
    dataset1->appendVector<double>("z", QVector<double> { 4, 3, 2, 1 }, BaseMatrix::row);
    auto dataset2 = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset2->header(BaseMatrix::column).append(QStringList { "i4", "i3", "i2", "i1" });
    dataset2->appendVector<double>("y", QVector<double> { 4, 2, 3, 1 }, BaseMatrix::row);
    dataset2->appendVector<double>("w", QVector<double> { 3, 4, 1, 2 }, BaseMatrix::row);
    Engine::Parameters p;
    p.d_dataset1 = dataset1;
    p.d_dataset2 = dataset2;
    p.d_items1 = { { "i1", "i2", "i3", "i4" }, { 0, 1, 2, 3 } };
    p.d_items2 = { { "i4", "i3", "i2", "i1" }, { 0, 1, 2, 3 } };
    p.d_variables1 = { { "x", "z" }, { 0, 1 } };
    p.d_variables2 = { { "y", "w" }, { 0, 1 } };
    p.d_distanceFunction = function;
    p.d_calculatePValues = pValues;
    return p;
}

const Engine::MatchedItems matched { { "i1", "i2", "i3", "i4" }, { 0, 1, 2, 3 }, { 3, 2, 1, 0 } };

bool equal(const Rows &actual, const Rows &expected)
{
    return NearRows::equal(actual, expected, 1e-12);
}

using Values = QVector<double>;

QSharedPointer<BaseDataset> datasetOf(const QVector<Values> &rows, const QStringList &names)
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    QStringList items;
    for (int i = 0; i < rows.first().size(); ++i)
        items << QStringLiteral("i%1").arg(i);
    dataset->header(BaseMatrix::column).append(items);
    for (int r = 0; r < rows.size(); ++r)
        dataset->appendVector<double>(names.at(r), rows.at(r), BaseMatrix::row);
    return dataset;
}

Values times(const Values &values, double scale)
{
    Values result = values;
    for (double &value : result)
        value *= scale;
    return result;
}

} // namespace

class TestCalculateDistanceMatrixEngine : public QObject
{
    Q_OBJECT

private slots:
    void correlationsWithoutAWorker_data();
    void correlationsWithoutAWorker();
    void refusedTableEndsTheRun_data();
    void refusedTableEndsTheRun();
    void everyScale_data();
    void everyScale();
    void distanceCorrelationsAtMostOne();
};

void TestCalculateDistanceMatrixEngine::correlationsWithoutAWorker_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<bool>("pValues");
    // By hand: centred x = (-1.5, -0.5, 0.5, 1.5), y = (-1.5, 0.5, -0.5, 1.5),
    // w = (-0.5, -1.5, 1.5, 0.5); each sums to 5 in squares, so r(y, x) = 4 / 5 and
    // r(w, x) = 3 / 5, and z = 5 - x flips both signs. The values are their own ranks, so
    // Spearman's coefficients are the same. With 2 degrees of freedom the two-sided p-value of
    // t = r √(2 / (1 - r²)) is 1 - |r|.
    for (const QString function : { "Pearson", "Spearman", "Pearson (pairwise complete method)",
             "Spearman (pairwise complete method)" })
        QTest::newRow(qPrintable(function)) << function << false;
    QTest::newRow("Pearson, p-values") << "Pearson" << true;
    QTest::newRow("Pearson (pairwise complete method), p-values")
        << "Pearson (pairwise complete method)" << true;
}

// The engine alone, with no worker, thread or event loop: dataset 2's values are read through
// the matched indexes, a row per dataset-1 variable.
void TestCalculateDistanceMatrixEngine::correlationsWithoutAWorker()
{
    QFETCH(QString, function);
    QFETCH(bool, pValues);
    const Engine::Parameters p = parametersFor(function, pValues);
    RecordingEngineOutput output;
    Engine(p, matched, output).run();
    QCOMPARE(output.lines, QStringList());
    const QString statistics = "Distance - statistics - " + function;
    const QString pValueTitle = "Distance - p-values - " + function;
    const QStringList titles
        = pValues ? QStringList { statistics, pValueTitle } : QStringList { statistics };
    QCOMPARE(output.titles, titles);
    QVERIFY(equal(output.tables.value(statistics), { { 0.8, 0.6 }, { -0.8, -0.6 } }));
    const QStringList columns { "y", "w" };
    const QStringList rows { "x", "z" };
    QCOMPARE(output.labels.value(statistics), qMakePair(columns, rows));
    if (pValues)
        QVERIFY(equal(output.tables.value(pValueTitle), { { 0.2, 0.4 }, { 0.2, 0.4 } }));
}

void TestCalculateDistanceMatrixEngine::refusedTableEndsTheRun_data()
{
    QTest::addColumn<int>("kept");
    QTest::newRow("none kept") << 0;
    QTest::newRow("statistics kept") << 1;
}

// A table the output cannot keep is the last one offered.
void TestCalculateDistanceMatrixEngine::refusedTableEndsTheRun()
{
    QFETCH(int, kept);
    const Engine::Parameters p = parametersFor("Pearson", true);
    RecordingEngineOutput output;
    output.tablesKept = kept;
    Engine(p, matched, output).run();
    const QStringList titles { "Distance - statistics - Pearson", "Distance - p-values - Pearson" };
    QCOMPARE(output.titles, titles.mid(0, kept + 1));
    QCOMPARE(output.tables.size(), kept);
}

void TestCalculateDistanceMatrixEngine::everyScale_data()
{
    QTest::addColumn<double>("scale1");
    QTest::addColumn<double>("scale2");
    for (const double scale : { 1e-300, 1e-160, 1e-80, 1e80, 1e160, 1e300 })
        QTest::newRow(qPrintable(QString::number(scale))) << scale << scale;
    QTest::newRow("1e200 against 1") << 1e200 << 1.0;
    QTest::newRow("1 against 1e-200") << 1.0 << 1e-200;
}

// Rows x = (1, 2, 3, 5, 4) times scale1 in dataset 1; y = (1, 2, 3, 5, 4.5) and x, both times
// scale2, in dataset 2. Pearson's r and the distance correlation do not depend on the scales,
// the distance covariance grows with the root of their product; nothing is NaN.
void TestCalculateDistanceMatrixEngine::everyScale()
{
    QFETCH(double, scale1);
    QFETCH(double, scale2);
    const Values x { 1, 2, 3, 5, 4 };
    const Values y { 1, 2, 3, 5, 4.5 };
    const QStringList items { "i0", "i1", "i2", "i3", "i4" };
    const Engine::MatchedItems all { items, { 0, 1, 2, 3, 4 }, { 0, 1, 2, 3, 4 } };
    const double factor = std::sqrt(scale1) * std::sqrt(scale2);
    for (const QString function : { "Pearson", "Distance covariance", "Distance correlation" }) {
        Engine::Parameters p;
        p.d_dataset1 = datasetOf({ times(x, scale1) }, { "x" });
        p.d_dataset2 = datasetOf({ times(y, scale2), times(x, scale2) }, { "y", "x" });
        p.d_items1 = p.d_items2 = { items, { 0, 1, 2, 3, 4 } };
        p.d_variables1 = { { "x" }, { 0 } };
        p.d_variables2 = { { "y", "x" }, { 0, 1 } };
        p.d_distanceFunction = function;
        p.d_calculatePValues = function == "Pearson";
        RecordingEngineOutput output;
        Engine(p, all, output).run();
        QVERIFY2(output.lines.isEmpty(), qPrintable(function + ": " + output.lines.join('\n')));

        Values expected;
        if (function == "Pearson") {
            // Reference: R 4.2, cor(c(1, 2, 3, 5, 4), c(1, 2, 3, 5, 4.5)).
            expected = { 0.99215674164922163, 1.0 };
        } else {
            const bool correlation = function == "Distance correlation";
            for (const Values &other : { y, x }) {
                const QPair<double, double> d = distanceByDefinition(other, x);
                expected << (correlation ? d.second : d.first * factor);
            }
        }
        const Values actual = output.tables.value("Distance - statistics - " + function).value(0);
        QCOMPARE(actual.size(), 2);
        for (int c = 0; c < 2; ++c)
            QVERIFY2(std::fabs(actual.at(c) - expected.at(c)) <= 1e-13 * std::fabs(expected.at(c)),
                qPrintable(QStringLiteral("%1: %2 against %3")
                               .arg(function)
                               .arg(actual.at(c), 0, 'g', 17)
                               .arg(expected.at(c), 0, 'g', 17)));
        if (p.d_calculatePValues) {
            // By hand: t = r √(3 / (1 − r²)) has the closed-form tail of Student's t with 3
            // degrees of freedom, 2 (atan(1/u) − u / (1 + u²)) / π with u = t / √3; r = 1 gives
            // the floor.
            const Values pValues
                = output.tables.value("Distance - p-values - " + function).value(0);
            QVERIFY2(std::fabs(pValues.value(0) - 8.328504718253374e-4) <= 1e-12,
                qPrintable(QString::number(pValues.value(0), 'g', 17)));
            QVERIFY(pValues.value(1) < 1e-100);
        }
    }
}

// Each variable against itself has distance correlation 1, which rounding carried up to
// 1 + 3e-15 in about a third of such cells: clamped as the distance tests clamp, no cell
// exceeds 1.
void TestCalculateDistanceMatrixEngine::distanceCorrelationsAtMostOne()
{
    std::mt19937 engine(7);
    std::normal_distribution<double> normal(8.0, 2.0);
    QVector<Values> rows(20, Values(20));
    QStringList names;
    QList<int> indexes;
    for (int r = 0; r < rows.size(); ++r) {
        for (double &value : rows[r])
            value = normal(engine);
        names << QStringLiteral("v%1").arg(r);
        indexes << r;
    }
    QStringList items;
    QList<int> itemIndexes;
    for (int i = 0; i < 20; ++i) {
        items << QStringLiteral("i%1").arg(i);
        itemIndexes << i;
    }
    Engine::Parameters p;
    p.d_dataset1 = datasetOf(rows, names);
    p.d_dataset2 = datasetOf(rows, names);
    p.d_items1 = p.d_items2 = { items, itemIndexes };
    p.d_variables1 = p.d_variables2 = { names, indexes };
    p.d_distanceFunction = "Distance correlation";
    p.d_calculatePValues = false;
    RecordingEngineOutput output;
    Engine(p, { items, itemIndexes, itemIndexes }, output).run();
    const Rows table = output.tables.value("Distance - statistics - Distance correlation");
    QCOMPARE(table.size(), rows.size());
    for (int r = 0; r < table.size(); ++r) {
        QCOMPARE(table.at(r).size(), rows.size());
        for (int c = 0; c < table.at(r).size(); ++c)
            QVERIFY2(table.at(r).at(c) <= 1.0,
                qPrintable(QStringLiteral("(%1, %2): %3")
                               .arg(r)
                               .arg(c)
                               .arg(table.at(r).at(c), 0, 'g', 17)));
        QVERIFY(table.at(r).at(r) >= 1.0 - 1e-14);
    }
}

QTEST_GUILESS_MAIN(TestCalculateDistanceMatrixEngine)
#include "tst_calculatedistancematrixengine.moc"
