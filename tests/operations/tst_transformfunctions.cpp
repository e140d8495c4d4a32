/*
 * Checks the vector transformations offered in the function list: their texts and parameter
 * limits, the values they compute, and how they treat unset parameters, NaN, infinity and empty
 * input. Parameters go in as text, func() then hands out a callable with the values set so far,
 * and that callable changes a vector in place. The table-driven tests use a fresh list for each
 * row. The outlier score is also compared bit for bit with a slower reference over generated
 * vectors.
 */
#include "transformfunction.h"
#include "transformfunctionlist.h"
#include "transformsequenceutils.h"

#include <QDoubleValidator>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace TransformSequenceUtils;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

const QString rescale = QStringLiteral(
    "Rescale vector with two percentiles: lower percentile = #a; upper percentile = #b, new "
    "value of lower percentile = #c, new value of upper percentile = #d");

// NaN matches NaN; everything else must be equal.
bool sameValues(const QVector<double> &a, const QVector<double> &b)
{
    if (a.size() != b.size())
        return false;
    // Plain == would make two NaNs differ. It also takes 0.0 and -0.0 as equal, so a row cannot
    // tell these apart.
    for (int i = 0; i < a.size(); ++i)
        if (!(a.at(i) == b.at(i) || (std::isnan(a.at(i)) && std::isnan(b.at(i)))))
            return false;
    return true;
}

QString text(const QVector<double> &x)
{
    QStringList texts;
    // 17 significant digits are enough to tell any two finite doubles apart, so a failure message
    // shows even a difference in the last bit.
    for (double value : x)
        texts.append(QString::number(value, 'g', 17));
    return texts.join(QStringLiteral(", "));
}

TransformFunction *functionOf(const TransformFunctionList &list, const QString &description)
{
    // Matches the text with its #a to #d placeholders still in place, so values set earlier do not
    // affect the search; nullptr if no function has it.
    for (TransformFunction *function : list.d_transformFunctions)
        if (function->functionDescriptionWithoutParametersReplacement() == description)
            return function;
    return nullptr;
}

// The score as first formulated: the full matrix of distances, its rows sorted, the radii from
// the extremes of the transposed rows, and the counts by merging each row with the radii.
QVector<double> outlierScoresOfDistanceMatrix(const QVector<double> &x)
{
    // Needs at least two values, because the radii come from the distances at k = 1 and up; the
    // random test below generates at least 3.
    const int n = x.size();
    QVector<QVector<double>> d(n, QVector<double>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            d[i][j] = std::fabs(x.at(i) - x.at(j));
    // After sorting, d[i][k] is the distance from x[i] to its k-th nearest value, and d[i][0] is
    // the zero distance to itself. For 0, 1, 3 the rows are (0, 1, 3), (0, 1, 2) and (0, 2, 3).
    for (QVector<double> &row : d)
        std::sort(row.begin(), row.end());
    QVector<QVector<double>> t(n, QVector<double>(n));
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k)
            t[k][i] = d[i][k];
    QVector<double> minima;
    QVector<double> maxima;
    // k starts at 1 to leave out the zero distances to itself. In the example t[1] is (1, 1, 2)
    // and t[2] is (3, 2, 3), so lo is 1 and hi is 3.
    for (int k = 1; k < n; ++k) {
        minima.append(*std::min_element(t[k].begin(), t[k].end()));
        maxima.append(*std::max_element(t[k].begin(), t[k].end()));
    }
    const double lo = *std::min_element(minima.begin(), minima.end());
    const double hi = *std::max_element(maxima.begin(), maxima.end());
    QVector<double> radii { lo };
    // Radii climb from lo in steps of (hi - lo) / n, in the example 2/3, and stop before passing
    // hi. The second condition ends the loop when a step no longer moves the radius, as with hi
    // equal to lo or a radius that has reached infinity; the negated comparisons also stop on NaN.
    while (true) {
        const double next = radii.last() + (hi - lo) / n;
        if (!(next <= hi) || !(next > radii.last()))
            break;
        radii.append(next);
    }
    const int m = radii.size();
    QVector<double> scores;
    for (int p = 0; p < n; ++p) {
        // counts[j] is the number of values within radii[j] of x[p], itself included. Radii that
        // no distance exceeds keep the initial n.
        QVector<int> counts(m, n);
        int j = 0;
        // Both sequences ascend, so j never moves back: when the k-th distance is the first beyond
        // radii[j], exactly k distances fit inside. For row (0, 2, 3), distance 2 sets the first
        // two counts to 1 and distance 3 the other two to 2.
        for (int k = 0; k < n && j < m; ++k) {
            while (j < m && d[p][k] > radii[j]) {
                counts[j] = k;
                ++j;
            }
        }
        double sum = 0.0;
        // Each term divides the neighbours at the previous radius, without the value itself, by
        // the count at this one. Counts (1, 1, 2, 2) give 0 + 0 + 1/2, and a single radius gives
        // 0.
        for (int j = 1; j < m; ++j)
            sum += double(counts[j - 1] - 1) / double(counts[j]);
        // Multiplying by 1.0 / m can round differently from dividing by m, and this result is
        // compared by bytes, so the form of the expression matters.
        scores.append((1.0 / m) * sum);
    }
    return scores;
}

} // namespace

class TestTransformFunctions : public QObject
{
    Q_OBJECT

private slots:
    void menuTextsLabelsAndValidators();
    void callables_data();
    void callables();
    void emptyVectorsStayEmpty();
    void descriptionsWithValues_data();
    void descriptionsWithValues();
    void callableKeepsTheValuesItCaptured();
    void outlierScoreOfExtremeRangeIsFinite();
    void outlierScoreEqualsTheDistanceMatrixForm();
};

void TestTransformFunctions::menuTextsLabelsAndValidators()
{
    TransformFunctionList list;
    // The order is part of the check: other tests pick functions by position, such as 10 for the
    // percentiles and 12 for the replacement with <=.
    QCOMPARE(list.functionDescriptions(),
        QStringList(
            { "X = X + #a", "X = X - #a", "X = #a - X", "X = #a * X", "X = X / #a", "X = #a / X",
                "X = Log#a(X)", "Center vector to mean", "Standardize vector", "Normalize vector",
                rescale, "Rank vector", "if (X <= #a) then X = #b", "if (X >= #a) then X = #b",
                "if (X != #a) then X = #b", "Convert to double median absolute deviation",
                "Convert to resolution based outlier score", "Convert values to absolute" }));

    const QVector<int> parameterCounts { 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 4, 0, 2, 2, 2, 0, 0, 0 };
    for (int i = 0; i < parameterCounts.size(); ++i)
        QCOMPARE(list.d_transformFunctions.at(i)->numberOfParameters(), parameterCounts.at(i));

    TransformFunction *recode = list.d_transformFunctions.at(12);
    QCOMPARE(recode->parameterDescription(0), QStringLiteral("#a"));
    QCOMPARE(recode->parameterDescription(1), QStringLiteral("#b"));
    const QDoubleValidator defaults;
    auto *anyNumber = qobject_cast<QDoubleValidator *>(recode->parameterValidator(1));
    QVERIFY(anyNumber);
    QCOMPARE(anyNumber->bottom(), defaults.bottom());
    QCOMPARE(anyNumber->top(), defaults.top());
    QCOMPARE(anyNumber->decimals(), defaults.decimals());

    TransformFunction *percentiles = list.d_transformFunctions.at(10);
    QCOMPARE(
        QStringList({ percentiles->parameterDescription(0), percentiles->parameterDescription(1),
            percentiles->parameterDescription(2), percentiles->parameterDescription(3) }),
        QStringList({ "lower percentile #a", "upper percentile #b",
            "new value for lower percentile #c", "new value for upper percentile #d" }));
    // Percentiles are fractions, so their validators take 0 to 1 with two decimals; the new value
    // at index 3 has the default upper limit.
    for (int i = 0; i < 2; ++i) {
        auto *fraction = qobject_cast<QDoubleValidator *>(percentiles->parameterValidator(i));
        QVERIFY(fraction);
        QCOMPARE(fraction->bottom(), 0.0);
        QCOMPARE(fraction->top(), 1.0);
        QCOMPARE(fraction->decimals(), 2);
    }
    auto *newValue = qobject_cast<QDoubleValidator *>(percentiles->parameterValidator(3));
    QVERIFY(newValue);
    QCOMPARE(newValue->top(), defaults.top());
}

void TestTransformFunctions::callables_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QStringList>("values"); // parameters left out stay unset
    QTest::addColumn<QVector<double>>("input");
    QTest::addColumn<QVector<double>>("expected");

    using V = QVector<double>;
    // Unset text and text that is no number both count as 0, so 1 + 0 stays 1.
    QTest::newRow("add, unset") << "X = X + #a" << QStringList() << V { 1 } << V { 1 };
    QTest::newRow("add, not a number")
        << "X = X + #a" << QStringList { "abc" } << V { 1 } << V { 1 };
    QTest::newRow("add") << "X = X + #a" << QStringList { "2.5" } << V { 1, NaN } << V { 3.5, NaN };
    QTest::newRow("subtract") << "X = X - #a" << QStringList { "2" } << V { 1 } << V { -1 };
    QTest::newRow("subtract from") << "X = #a - X" << QStringList { "2" } << V { 5 } << V { -3 };
    QTest::newRow("multiply") << "X = #a * X" << QStringList { "-3" } << V { 2 } << V { -6 };
    // The expected values are those of IEEE arithmetic: a nonzero number over 0 gives a signed
    // infinity, and 0 / 0 gives NaN.
    QTest::newRow("divide by 0") << "X = X / #a" << QStringList { "0" } << V { 1, -1, 0 }
                                 << V { inf, -inf, NaN };
    QTest::newRow("divide") << "X = #a / X" << QStringList { "1" } << V { 4, 0 } << V { 0.25, inf };
    QTest::newRow("log 10") << "X = Log#a(X)" << QStringList { "10" } << V { 100, 0, -1 }
                            << V { 2, -inf, NaN };
    // The logarithm of 1 is 0, so the change of base divides by zero: 5 gives infinity, and 1
    // gives 0 / 0, a NaN.
    QTest::newRow("log 1") << "X = Log#a(X)" << QStringList { "1" } << V { 5, 1 } << V { inf, NaN };
    QTest::newRow("center") << "Center vector to mean" << QStringList() << V { 1, 2, 6 }
                            << V { -2, -1, 3 };
    // Population standard deviation sqrt(2/3); (x - 2) / sqrt(2/3) by python3.
    QTest::newRow("standardize") << "Standardize vector" << QStringList() << V { 1, 2, 3 }
                                 << V { -1.224744871391589, 0, 1.224744871391589 };
    QTest::newRow("standardize, no spread")
        << "Standardize vector" << QStringList() << V { 4, 4 } << V { NaN, NaN };
    // Divided by the Euclidean length, here 5.
    QTest::newRow("normalize") << "Normalize vector" << QStringList() << V { 3, 4 }
                               << V { 0.6, 0.8 };
    QTest::newRow("rescale") << rescale << QStringList { "0", "1", "0", "100" } << V { 0, 5, 10 }
                             << V { 0, 50, 100 };
    QTest::newRow("rescale, reversed")
        << rescale << QStringList { "0", "1", "100", "0" } << V { 0, 5, 10 } << V { 100, 150, 200 };
    // Quartiles 2 and 4 of 1..5: k = 2, shift -1.
    QTest::newRow("rescale, quartiles") << rescale << QStringList { "0.25", "0.75", "0", "1" }
                                        << V { 1, 2, 3, 4, 5 } << V { -0.5, 0, 0.5, 1, 1.5 };
    // NaN takes no part in the percentiles and stays in its place: they are 1 and 5, mapped to 0
    // and 4, so each number drops by 1.
    QTest::newRow("rescale, NaN") << rescale << QStringList { "0", "1", "0", "4" }
                                  << V { 5, NaN, 1, 3 } << V { 4, NaN, 0, 2 };
    // 1.5 is clamped to 1: both percentiles are 3, k = 0.
    QTest::newRow("rescale, percentile above 1")
        << rescale << QStringList { "1.5", "1", "0", "100" } << V { 1, 2, 3 }
        << V { NaN, NaN, NaN };
    QTest::newRow("rescale, percentile below 0")
        << rescale << QStringList { "-1", "1", "0", "1" } << V { 1, 3 } << V { 0, 1 };
    // Percentiles 3e308 apart: -1.5e308 / 3e308 = -0.5 and 0.5 exactly, shift 0.5.
    QTest::newRow("rescale, percentiles across the largest doubles")
        << rescale << QStringList { "0", "1", "0", "100" } << V { -1.5e308, 0, 1.5e308 }
        << V { 0, 50, 100 };
    QTest::newRow("rescale, percentile not a number")
        << rescale << QStringList { "nan", "1", "0", "1" } << V { 1, 3 } << V { NaN, NaN };
    // Equal values share the mean of their ranks: the two 3s take ranks 2 and 3, hence 2.5.
    QTest::newRow("rank") << "Rank vector" << QStringList() << V { 3, 1, 3 } << V { 2.5, 1, 2.5 };
    QTest::newRow("rank, NaN last")
        << "Rank vector" << QStringList() << V { 3, NaN, 1 } << V { 2, 3, 1 };
    // NaN fails both <= and >= and so is kept, whereas != below holds for it and replaces it.
    QTest::newRow("at most") << "if (X <= #a) then X = #b" << QStringList { "2", "0" }
                             << V { 1, 2, 3, NaN } << V { 0, 0, 3, NaN };
    QTest::newRow("at least") << "if (X >= #a) then X = #b" << QStringList { "2", "9" }
                              << V { 1, 2, 3, NaN } << V { 1, 9, 9, NaN };
    // 1.0000000000000002 is 1 + 2^-52, still equal; 1 + 2^-51 is not.
    QTest::newRow("unequal") << "if (X != #a) then X = #b" << QStringList { "1", "0" }
                             << V { 1, 1.0000000000000002, 1.0000000000000004, 2, NaN }
                             << V { 1, 1.0000000000000002, 0, 0, 0 };
    // Median 2; lower deviations 2, 1, 0 (MAD 1); upper 1, 3 (MAD 2).
    QTest::newRow("double MAD") << "Convert to double median absolute deviation" << QStringList()
                                << V { 0, 1, 2, 3, 5 } << V { 2, 1, 0, 0.5, 1.5 };
    QTest::newRow("double MAD, NaN")
        << "Convert to double median absolute deviation" << QStringList()
        << V { 0, NaN, 1, 2, 3, 5 } << V { 2, NaN, 1, 0, 0.5, 1.5 };
    QTest::newRow("double MAD, no spread") << "Convert to double median absolute deviation"
                                           << QStringList() << V { 1, 1, 1 } << V { NaN, NaN, NaN };
    // lo 1, hi 3, radii 1, 5/3, 7/3, 3 - 2^-51: counts (2,2,2,2), (2,2,3,3), (1,1,2,2) over 4.
    const QString score = QStringLiteral("Convert to resolution based outlier score");
    QTest::newRow("outlier score")
        << score << QStringList() << V { 0, 1, 3 } << V { 0.375, 0.375, 0.125 };
    QTest::newRow("outlier score, one element") << score << QStringList() << V { 5 } << V { NaN };
    // Two values, or equal ones, have one distance only, so there is a single radius and no term
    // to sum.
    QTest::newRow("outlier score, two elements")
        << score << QStringList() << V { 0, 1 } << V { 0, 0 };
    QTest::newRow("outlier score, all equal")
        << score << QStringList() << V { 4, 4, 4 } << V { 0, 0, 0 };
    // Values that are not finite get NaN and do not count as neighbours: the others score as in 0,
    // 1, 3. With a single finite value left, even that one gets NaN.
    QTest::newRow("outlier score, NaN")
        << score << QStringList() << V { 0, NaN, 1, 3 } << V { 0.375, NaN, 0.375, 0.125 };
    QTest::newRow("outlier score, infinity")
        << score << QStringList() << V { 0, inf, 1, 3 } << V { 0.375, NaN, 0.375, 0.125 };
    QTest::newRow("outlier score, one number")
        << score << QStringList() << V { -inf, 2, NaN } << V { NaN, NaN, NaN };
    QTest::newRow("absolute") << "Convert values to absolute" << QStringList() << V { -2, 0, NaN }
                              << V { 2, 0, NaN };
}

void TestTransformFunctions::callables()
{
    QFETCH(QString, function);
    QFETCH(QStringList, values);
    QFETCH(QVector<double>, input);
    QFETCH(QVector<double>, expected);

    TransformFunctionList list;
    TransformFunction *transform = functionOf(list, function);
    QVERIFY(transform);
    // func() fixes the parameter values when it is called, so they must be set before it. The list
    // is local to the row, so no value carries over.
    for (int i = 0; i < values.size(); ++i)
        transform->parameterValueChanged(i, values.at(i));
    QVector<double> x = input;
    transform->func()(x);
    QVERIFY2(sameValues(x, expected), qPrintable(text(x)));
}

void TestTransformFunctions::emptyVectorsStayEmpty()
{
    TransformFunctionList list;
    for (TransformFunction *function : list.d_transformFunctions) {
        for (int i = 0; i < function->numberOfParameters(); ++i)
            function->parameterValueChanged(i, QString::number(i + 1));
        QVector<double> x;
        function->func()(x);
        QVERIFY2(
            x.isEmpty(), qPrintable(function->functionDescriptionWithoutParametersReplacement()));
    }
}

void TestTransformFunctions::descriptionsWithValues_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("description");

    // An unset parameter leaves nothing where its placeholder stood, although the callable
    // computes with 0.
    QTest::newRow("unset") << 0 << QStringList() << "X = X + ";
    QTest::newRow("two unset") << 12 << QStringList() << "if (X <= ) then X = ";
    QTest::newRow("two set") << 12 << QStringList { "2", "-0.5" } << "if (X <= 2) then X = -0.5";
    QTest::newRow("text kept as typed") << 6 << QStringList { "1e1" } << "X = Log1e1(X)";
    QTest::newRow("four set") << 10 << QStringList { "0.1", "0.9", "5", "6" }
                              << "Rescale vector with two percentiles: lower percentile = 0.1; "
                                 "upper percentile = 0.9, new value of lower percentile = 5, new "
                                 "value of upper percentile = 6";
}

void TestTransformFunctions::descriptionsWithValues()
{
    QFETCH(int, function);
    QFETCH(QStringList, values);
    QFETCH(QString, description);

    TransformFunctionList list;
    TransformFunction *transform = list.d_transformFunctions.at(function);
    for (int i = 0; i < values.size(); ++i)
        transform->parameterValueChanged(i, values.at(i));
    QCOMPARE(transform->functionDescriptionWithParametersReplacement(), description);
}

void TestTransformFunctions::callableKeepsTheValuesItCaptured()
{
    TransformFunctionList list;
    TransformFunction *add = list.d_transformFunctions.at(0);
    add->parameterValueChanged(0, QStringLiteral("1"));
    // This callable keeps the 1: it turns 1 into 2 despite the later change to 5, and the new
    // callable then turns 2 into 7.
    const TransformCallable before = add->func();
    add->parameterValueChanged(0, QStringLiteral("5"));
    QVector<double> x { 1 };
    before(x);
    QCOMPARE(x, QVector<double>({ 2 }));
    add->func()(x);
    QCOMPARE(x, QVector<double>({ 7 }));
}

void TestTransformFunctions::outlierScoreOfExtremeRangeIsFinite()
{
    // The range overflows: radii 1e308 and inf. Counts (2, 3), (3, 3), (2, 3) over 2.
    QVector<double> x { -1e308, 0, 1e308 };
    resolutionBasedOutlierScore(x);
    // The scores are (2 - 1) / 3 and (3 - 1) / 3, each halved: 1/6 at both ends and 1/3 in the
    // middle.
    QVERIFY2(sameValues(x, { 1.0 / 6, 1.0 / 3, 1.0 / 6 }), qPrintable(text(x)));
}

void TestTransformFunctions::outlierScoreEqualsTheDistanceMatrixForm()
{
    // The fixed seed repeats the same inputs on each run with a given standard library.
    std::mt19937 generator(20201003);
    std::uniform_int_distribution<int> length(3, 40);
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> exponent(-3, 6);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (int run = 0; run < 400; ++run) {
        // Drawn once per vector, so that all its values are of one kind.
        const int k = kind(generator);
        QVector<double> x(length(generator));
        for (double &value : x) {
            switch (k) {
            case 0: // many ties
                value = digit(generator);
                break;
            case 1: // rounded to one decimal
                // For example 0.1234 becomes 12.34, is rounded to 12 and gives 1.2.
                value = std::round(uniform(generator) * 100.0) / 10.0;
                break;
            case 2: // mixed magnitudes
                value = uniform(generator) * std::pow(10.0, exponent(generator));
                break;
            default:
                // Values within 0.001 of 1000, so that the distances are tiny beside the values
                // and rounding shows.
                value = uniform(generator) * 1e-3 + 1e3;
            }
        }
        const QVector<double> expected = outlierScoresOfDistanceMatrix(x);
        QVector<double> scores = x;
        resolutionBasedOutlierScore(scores);
        // Stricter than sameValues(): a different sign of zero or other NaN bits would fail here
        // as well.
        QVERIFY2(
            std::memcmp(scores.constData(), expected.constData(), sizeof(double) * size_t(x.size()))
                == 0,
            qPrintable(QStringLiteral("input %1\nscores %2\nexpected %3")
                           .arg(text(x), text(scores), text(expected))));
    }
}

QTEST_APPLESS_MAIN(TestTransformFunctions)
#include "tst_transformfunctions.moc"
