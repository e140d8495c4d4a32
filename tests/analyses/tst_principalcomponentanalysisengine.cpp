#include "componentanalysisfunctions.h"
#include "dataset.h"
#include "matrixoperations.h"
#include "principalcomponentanalysisengine.h"

#include "nearrows.h"
#include "recordingengineoutput.h"

#include <QtTest>

#include <cmath>

using Rows = QVector<QVector<double>>;
using Engine = PrincipalComponentAnalysisEngine;

namespace {

// Variables x = (1, 2, 3, 4) and y = (1, 3, 2, 4) times scaleOfY over items i1..i4, as rows.
QSharedPointer<BaseDataset> makeFixture(double scaleOfY = 1.0)
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset->header(BaseMatrix::column).append(QStringList { "i1", "i2", "i3", "i4" });
    dataset->appendVector<double>("x", QVector<double> { 1, 2, 3, 4 }, BaseMatrix::row);
    QVector<double> y { 1, 3, 2, 4 };
    for (double &value : y)
        value *= scaleOfY;
    dataset->appendVector<double>("y", y, BaseMatrix::row);
    return dataset;
}

Engine::Parameters parametersFor(int mode, double scaleOfY = 1.0)
{
    Engine::Parameters p;
    p.d_dataset = makeFixture(scaleOfY);
    p.d_mode = mode;
    p.d_numberOfComponentsToExtract = 2;
    p.d_selectedVariableIdentifiersAndIndexes = { { "x", "y" }, { 0, 1 } };
    p.d_selectedItemIdentifiersAndIndexes = { { "i1", "i2", "i3", "i4" }, { 0, 1, 2, 3 } };
    return p;
}

void run(const Engine::Parameters &p, RecordingEngineOutput &output)
{
    Engine(p, &MatrixOperations::eigenvaluesAndEigenVectorsOfRealTridiagonalMatrix, output).run();
}

// The fixture's values are of order 1 to 100, their rounding far below this.
constexpr double tolerance = 1e-12;

bool equal(const Rows &actual, const Rows &expected)
{
    return NearRows::equal(actual, expected, tolerance);
}

bool equalUpToColumnSign(const Rows &actual, const Rows &expected)
{
    return NearRows::equalUpToColumnSign(actual, expected, tolerance);
}

QStringList titlesOf(int mode)
{
    QStringList titles { mode == 0 ? "Covariance matrix" : "Correlation matrix",
        "Eigenvalue summary", "Eigenvectors", "principal component scores" };
    if (mode == 1)
        titles.append("Factorloadings");
    return titles;
}

} // namespace

class TestPrincipalComponentAnalysisEngine : public QObject
{
    Q_OBJECT

private slots:
    void fixtureWithoutAWorker_data();
    void fixtureWithoutAWorker();
    void refusedTableEndsTheRun_data();
    void refusedTableEndsTheRun();
    void summaryCountsAbsoluteEigenvalues();
    void variableFarOutOfScale_data();
    void variableFarOutOfScale();
    void scoresOfAVariableFarOutOfScale_data();
    void scoresOfAVariableFarOutOfScale();
};

void TestPrincipalComponentAnalysisEngine::fixtureWithoutAWorker_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<Rows>("association");
    QTest::addColumn<Rows>("summary");
    QTest::addColumn<Rows>("scores");
    QTest::addColumn<Rows>("loadings");
    // By hand: centred x = (-1.5, -0.5, 0.5, 1.5), y = (-1.5, 0.5, -0.5, 1.5); variances 5/3,
    // covariance 4/3, so S = [[5/3, 4/3], [4/3, 5/3]] with eigenvalues 3 and 1/3 along
    // (1, 1)/√2 and (1, -1)/√2; the trace 10/3 makes 90 % and 10 %. Scores are the centred
    // data on those vectors: (x + y)/√2 and (x - y)/√2.
    const double r2 = std::sqrt(2.0);
    QTest::newRow("covariance") << 0 << Rows { { 5.0 / 3, 4.0 / 3 }, { 4.0 / 3, 5.0 / 3 } }
                                << Rows { { 3, 90, 90 }, { 1.0 / 3, 10, 100 } }
                                << Rows { { -3 / r2, 0 }, { 0, -1 / r2 }, { 0, 1 / r2 },
                                       { 3 / r2, 0 } }
                                << Rows();
    // The correlation 0.8: eigenvalues 1.8 and 0.2 of a total 2; scores of the data scaled to
    // unit deviation, the covariance scores over √(5/3); loadings the vectors times √λ.
    const double s = std::sqrt(0.3);
    QTest::newRow("correlation") << 1 << Rows { { 1, 0.8 }, { 0.8, 1 } }
                                 << Rows { { 1.8, 90, 90 }, { 0.2, 10, 100 } }
                                 << Rows { { -3 * s, 0 }, { 0, -s }, { 0, s }, { 3 * s, 0 } }
                                 << Rows { { std::sqrt(0.9), std::sqrt(0.1) },
                                        { std::sqrt(0.9), -std::sqrt(0.1) } };
}

// The engine alone, with no worker, thread or event loop: its tables in order, by hand.
void TestPrincipalComponentAnalysisEngine::fixtureWithoutAWorker()
{
    QFETCH(int, mode);
    QFETCH(Rows, association);
    QFETCH(Rows, summary);
    QFETCH(Rows, scores);
    QFETCH(Rows, loadings);
    RecordingEngineOutput output;
    run(parametersFor(mode), output);
    const QPair<LogListModel::Type, QString> solved
        = ComponentAnalysisFunctions::eigenSolverOutcome(0);
    QCOMPARE(output.lines,
        QStringList { QString::number(int(solved.first)) + QLatin1Char('|') + solved.second });
    QCOMPARE(output.titles, titlesOf(mode));
    const QString associationTitle = titlesOf(mode).at(0);
    QVERIFY(equal(output.tables.value(associationTitle), association));
    QVERIFY(equal(output.tables.value("Eigenvalue summary"), summary));
    const double r2 = std::sqrt(0.5);
    QVERIFY(equalUpToColumnSign(output.tables.value("Eigenvectors"), { { r2, r2 }, { r2, -r2 } }));
    QVERIFY(equalUpToColumnSign(output.tables.value("principal component scores"), scores));
    if (mode == 1)
        QVERIFY(equalUpToColumnSign(output.tables.value("Factorloadings"), loadings));
    const QStringList components { "Component 1", "Component 2" };
    const QStringList variables { "x", "y" };
    const QStringList items { "i1", "i2", "i3", "i4" };
    QCOMPARE(output.labels.value("Eigenvectors"), qMakePair(components, variables));
    QCOMPARE(output.labels.value("principal component scores"), qMakePair(components, items));
}

void TestPrincipalComponentAnalysisEngine::refusedTableEndsTheRun_data()
{
    QTest::addColumn<int>("kept");
    for (int kept = 0; kept < 5; ++kept)
        QTest::addRow("%d kept", kept) << kept;
}

// A table the output cannot keep is the last one offered.
void TestPrincipalComponentAnalysisEngine::refusedTableEndsTheRun()
{
    QFETCH(int, kept);
    RecordingEngineOutput output;
    output.tablesKept = kept;
    run(parametersFor(1), output);
    QCOMPARE(output.titles, titlesOf(1).mid(0, kept + 1));
    QCOMPARE(output.tables.size(), kept);
}

void TestPrincipalComponentAnalysisEngine::summaryCountsAbsoluteEigenvalues()
{
    // By hand: |λ| / 3 × 100 and the running sum of |λ| over 3, × 100.
    const QVector<QVector<QVariant>> rows = Engine::eigenvalueSummary({ 3, 1, -0.5 }, 3);
    Rows values;
    for (const QVector<QVariant> &row : rows)
        values.append({ row.at(0).toDouble(), row.at(1).toDouble(), row.at(2).toDouble() });
    QVERIFY(
        equal(values, { { 3, 100, 100 }, { 1, 100.0 / 3, 400.0 / 3 }, { -0.5, 50.0 / 3, 150 } }));
}

void TestPrincipalComponentAnalysisEngine::variableFarOutOfScale_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("scale");
    for (const double scale : { 1e200, 1e-200 }) {
        const QString name = QString::number(scale);
        QTest::newRow(qPrintable("correlation, y by " + name)) << 1 << scale;
        QTest::newRow(qPrintable("distance covariance, y by " + name)) << 2 << scale;
        QTest::newRow(qPrintable("distance correlation, y by " + name)) << 3 << scale;
    }
}

// y far out of the scale of x: the correlations stay those of the fixture, the distance
// covariances grow with the root of the scale of each variable (of y's twice on the diagonal).
void TestPrincipalComponentAnalysisEngine::variableFarOutOfScale()
{
    QFETCH(int, mode);
    QFETCH(double, scale);
    RecordingEngineOutput output;
    run(parametersFor(mode, scale), output);
    const QPair<LogListModel::Type, QString> solved
        = ComponentAnalysisFunctions::eigenSolverOutcome(0);
    QCOMPARE(output.lines,
        QStringList { QString::number(int(solved.first)) + QLatin1Char('|') + solved.second });
    // By hand as above for the correlation 0.8; the distance moments of the fixture's
    // pair by hand from the double-centred distance matrices: dCov² = 0.5625 and
    // dVar² = 0.8125 for both, so dCor = √(9/13).
    const QString title = mode == 1 ? "Correlation matrix"
        : mode == 2                 ? "Distance covariance matrix"
                                    : "Distance correlation matrix";
    const Rows association = output.tables.value(title);
    Rows expected;
    if (mode == 1) {
        expected = { { 1, 0.8 }, { 0.8, 1 } };
        QVERIFY(equal(output.tables.value("Eigenvalue summary"),
            { { 1.8, 90, 90 }, { 0.2, 10, 100 } }));
        const double s = std::sqrt(0.3);
        QVERIFY(equalUpToColumnSign(output.tables.value("principal component scores"),
            { { -3 * s, 0 }, { 0, -s }, { 0, s }, { 3 * s, 0 } }));
    } else if (mode == 2) {
        const double root = std::sqrt(scale);
        const double v = std::sqrt(0.8125);
        expected = { { v, 0.75 * root }, { 0.75 * root, v * scale } };
    } else {
        const double r = std::sqrt(9.0 / 13.0);
        expected = { { 1, r }, { r, 1 } };
        QVERIFY(equal(output.tables.value("Eigenvalue summary"),
            { { 1 + r, 50 * (1 + r), 50 * (1 + r) }, { 1 - r, 50 * (1 - r), 100 } }));
    }
    QCOMPARE(association.size(), 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            QVERIFY2(std::fabs(association.at(i).value(j) - expected.at(i).at(j))
                    <= 1e-13 * std::fabs(expected.at(i).at(j)),
                qPrintable(QStringLiteral("(%1, %2): %3").arg(i).arg(j).arg(
                    association.at(i).value(j), 0, 'g', 17)));
}

void TestPrincipalComponentAnalysisEngine::scoresOfAVariableFarOutOfScale_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("correlation") << 1;
    QTest::newRow("distance correlation") << 3;
}

// 8 variables over 30 items, one of them times 1e300: the correlation modes scale each
// variable to unit deviation, so the scores are those of the unscaled run. Before, the
// deviation of that variable was NaN and so was every score, with no line. Its deviations from
// the mean do not sum to 0 exactly, unlike the small fixture's.
void TestPrincipalComponentAnalysisEngine::scoresOfAVariableFarOutOfScale()
{
    QFETCH(int, mode);
    const auto parameters = [mode](double scaleOfV2) {
        auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
        QStringList items;
        QList<int> itemIndexes;
        for (int i = 0; i < 30; ++i) {
            items.append(QStringLiteral("i%1").arg(i));
            itemIndexes.append(i);
        }
        dataset->header(BaseMatrix::column).append(items);
        QStringList variables;
        QList<int> variableIndexes;
        for (int v = 0; v < 8; ++v) {
            QVector<double> row;
            for (int i = 0; i < 30; ++i)
                row.append(std::sin(0.7 * (i + 1) * (v + 1)) + 0.1 * v * i);
            if (v == 2)
                for (double &value : row)
                    value *= scaleOfV2;
            variables.append(QStringLiteral("v%1").arg(v));
            variableIndexes.append(v);
            dataset->appendVector<double>(variables.last(), row, BaseMatrix::row);
        }
        Engine::Parameters p;
        p.d_dataset = dataset;
        p.d_mode = mode;
        p.d_numberOfComponentsToExtract = 8;
        p.d_selectedVariableIdentifiersAndIndexes = { variables, variableIndexes };
        p.d_selectedItemIdentifiersAndIndexes = { items, itemIndexes };
        return p;
    };
    RecordingEngineOutput unscaled;
    run(parameters(1.0), unscaled);
    RecordingEngineOutput scaled;
    run(parameters(1e300), scaled);
    QCOMPARE(scaled.lines, unscaled.lines);
    const Rows expected = unscaled.tables.value("principal component scores");
    QCOMPARE(expected.size(), 30);
    // Scores of order 1; the scaled doubles differ from the exact products by 1e-16.
    QVERIFY(NearRows::equalUpToColumnSign(
        scaled.tables.value("principal component scores"), expected, 1e-9));
}

QTEST_GUILESS_MAIN(TestPrincipalComponentAnalysisEngine)
#include "tst_principalcomponentanalysisengine.moc"
