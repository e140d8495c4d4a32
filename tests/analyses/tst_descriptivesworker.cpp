#include "calculatedescriptivesworkerclass.h"
#include "descriptivesfixtures.h"
#include "io/recordedworkerrun.h"
#include "result.h"
#include "tableresultitem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

using Parameters = CalculateDescriptivesWorkerClass::Parameters;
using namespace DescriptivesFixtures;

namespace {

const double notANumber = std::numeric_limits<double>::quiet_NaN();

const QString wilcoxon
    = QStringLiteral("one-sample wilcoxon signed rank - deviation from zero - -log10(p-value)");

QStringList fifteenNames()
{
    return { "mean", "mean of absolute values", "mean of squared values", "standard deviation",
        "variance", "median", "sum", "sum of absolute values", "sum of squared values", "minimum",
        "maximum", "minimum of absolute values", "maximum of absolute values", wilcoxon,
        "coefficient of variation" };
}

// Every variable and item of the dataset, in header order.
Parameters parametersFor(const QSharedPointer<BaseDataset> &dataset,
    const QStringList &descriptives, BaseMatrix::Orientation orientation = BaseMatrix::row)
{
    Parameters p;
    p.baseDataset = dataset;
    p.orientation = orientation;
    p.selectedDescriptives = descriptives;
    p.selectedVariableIdentifiersAndIndexes
        = dataset->header(orientation).identifiersAndIndexes(false);
    p.selectedItemIdentifiersAndIndexes
        = dataset->header(BaseMatrix::switchOrientation(orientation)).identifiersAndIndexes(false);
    return p;
}

struct DescriptivesRun
{
    RecordedRun run;
    QStringList results; // names of the announced results

    QSharedPointer<TableResultItem> table(int i) const
    {
        return run.resultItems.value(i).dynamicCast<TableResultItem>();
    }
    QStringList titles() const
    {
        QStringList names;
        for (const auto &item : run.resultItems)
            names.append(item->name());
        return names;
    }
};

DescriptivesRun runWorker(Parameters p, std::function<void(const RecordedRun &)> onProgress = {})
{
    DescriptivesRun outcome;
    auto *worker = new CalculateDescriptivesWorkerClass(nullptr, &p);
    QList<Result *> results;
    QObject::connect(
        worker, &BaseWorkerClass::resultAvailable, worker,
        [&results](Result *result) { results.append(result); }, Qt::DirectConnection);
    outcome.run = runRecorded(worker, std::move(onProgress));
    for (Result *result : results) {
        outcome.results.append(result->name());
        delete result;
    }
    return outcome;
}

// Equal doubles, NaN equal to NaN, within a relative 1e-12.
bool sameNumber(const QVariant &cell, double expected)
{
    if (cell.userType() != QMetaType::Double)
        return false;
    const double value = cell.toDouble();
    if (std::isnan(expected))
        return std::isnan(value);
    return std::abs(value - expected) <= 1e-12 * std::max(1.0, std::abs(expected));
}

QString describe(const QVector<QVariant> &row)
{
    QStringList cells;
    for (const QVariant &cell : row)
        cells.append(QStringLiteral("%1:%2").arg(cell.typeName()).arg(cell.toString()));
    return cells.join(QStringLiteral(", "));
}

} // namespace

class TestDescriptivesWorker : public QObject
{
    Q_OBJECT

private slots:
    void fifteenFunctionsOnEveryNumericType_data();
    void fifteenFunctionsOnEveryNumericType();
    void emptyItemSubset();
    void nonNumericElementsEnterAsNaN();
    void coefficientOfVariationOfAZeroMean_data();
    void coefficientOfVariationOfAZeroMean();
    void singleTable();
    void itemSubsetTables();
    void namesMatchExactly_data();
    void namesMatchExactly();
    void countsCompareInTheElementType_data();
    void countsCompareInTheElementType();
    void failedChecks_data();
    void failedChecks();
    void indexesOutsideTheDatasetAreRefused_data();
    void indexesOutsideTheDatasetAreRefused();
    void parameterLinesAndProgress_data();
    void parameterLinesAndProgress();
    void failedExportStopsTheTables();
    void subsetIdentifierCannotLeaveTheDirectory();
    void longAndCaseFoldedSubsetNamesAllWritten();
    void stopHandsOverNoTable();
};

void TestDescriptivesWorker::fifteenFunctionsOnEveryNumericType_data()
{
    QTest::addColumn<int>("typeId");
    QTest::addColumn<bool>("transposed");
    for (const int typeId : { int(QMetaType::Short), int(QMetaType::Int), int(QMetaType::LongLong),
             int(QMetaType::Float), int(QMetaType::Double) })
        QTest::newRow(QMetaType::typeName(typeId)) << typeId << false;
    QTest::newRow("double, variables as columns") << int(QMetaType::Double) << true;
}

void TestDescriptivesWorker::fifteenFunctionsOnEveryNumericType()
{
    QFETCH(int, typeId);
    QFETCH(bool, transposed);
    const auto dataset = fixtureF(typeId);
    QVERIFY(dataset);
    if (transposed)
        dataset->transpose();
    Parameters p = parametersFor(dataset, fifteenNames() + QStringList { "count", "percentage" },
        transposed ? BaseMatrix::column : BaseMatrix::row);
    p.selectedValues = QStringList { "3", "0" };

    const DescriptivesRun outcome = runWorker(p);
    QVERIFY(outcome.run.finished);
    QCOMPARE(outcome.titles(), QStringList("Descriptives"));
    const auto table = outcome.table(0);
    const QStringList countLabels { "count (\"3\")", "count (\"0\")", "percentage (\"3\")",
        "percentage (\"0\")" };
    QCOMPARE(table->horizontalHeaderLabels(), fifteenNames() + countLabels);
    QCOMPARE(table->verticalHeaderLabels(), QStringList({ "v1", "v2" }));

    // By hand from the definitions; the Wilcoxon values from its normal approximation, evaluated
    // with python3's math.erfc.
    const QVector<QVector<double>> expected {
        { 0.5, 1.5, 3.5, 2.0816659994661326, 4.333333333333333, 0.5, 2, 6, 14, -2, 3, 0, 3,
            0.2269598824641611, 4.163331998932265 },
        { 2.5, 2.5, 7.5, 1.2909944487358056, 1.6666666666666667, 2.5, 10, 10, 30, 1, 4, 1, 4,
            1.1681995977349282, 0.5163977794943222 },
    };
    const QVector<QVector<unsigned long long>> counts { { 1, 1 }, { 1, 0 } };
    const QVector<QVector<double>> fractions { { 0.5, 0.5 }, { 1.0, 0.0 } };
    for (int v = 0; v < 2; ++v) {
        const QVector<QVariant> &row = table->data().at(v);
        QCOMPARE(row.size(), 19);
        for (int c = 0; c < 15; ++c)
            QVERIFY2(sameNumber(row.at(c), expected.at(v).at(c)),
                qPrintable(QStringLiteral("%1 of v%2: %3")
                               .arg(fifteenNames().at(c))
                               .arg(v + 1)
                               .arg(describe(row))));
        for (int c = 0; c < 2; ++c) {
            QCOMPARE(row.at(15 + c).userType(), int(QMetaType::ULongLong));
            QCOMPARE(row.at(15 + c).toULongLong(), counts.at(v).at(c));
            QVERIFY(sameNumber(row.at(17 + c), fractions.at(v).at(c)));
        }
    }
}

void TestDescriptivesWorker::emptyItemSubset()
{
    Parameters p
        = parametersFor(fixtureF(), fifteenNames() + QStringList { "count", "percentage" });
    p.annotationLabelDefiningItemSubsets = "grp";
    p.itemSubsetIdentifiers = QStringList { "Z" };
    p.selectedValues = QStringList { "3" };

    const DescriptivesRun outcome = runWorker(p);
    QCOMPARE(outcome.titles(),
        QStringList({ "Descriptives - item subset - Z", "Descriptives - all item subsets" }));
    const QVector<QVariant> &row = outcome.table(0)->data().at(0);
    QCOMPARE(row.size(), 17);
    for (int c = 0; c < 15; ++c) {
        if (c == 13) {
            // -log10(1) as computed: a negative zero.
            QCOMPARE(row.at(c).toDouble(), 0.0);
            QVERIFY(std::signbit(row.at(c).toDouble()));
        } else {
            QVERIFY2(std::isnan(row.at(c).toDouble()), qPrintable(fifteenNames().at(c)));
        }
    }
    QCOMPARE(row.at(15), QVariant(qulonglong(0)));
    QVERIFY(sameNumber(row.at(16), notANumber));
    QCOMPARE(outcome.table(1)->data().at(0).size(), 17);
}

void TestDescriptivesWorker::nonNumericElementsEnterAsNaN()
{
    // Booleans read as 0 and 1; a text that is no number as NaN, which the median, the minimum
    // and the Wilcoxon value leave out (Wilcoxon of 1, 3 by hand with python3's math.erfc).
    const QStringList names { "mean", "median", "minimum", wilcoxon };
    const auto booleans = dataset(QMetaType::Bool, { { true, false, true, true } });
    const auto texts = dataset(QMetaType::QString, { { "1", "x", "3" } });
    QVERIFY(booleans && texts);
    const DescriptivesRun b = runWorker(parametersFor(booleans, names));
    const DescriptivesRun t = runWorker(parametersFor(texts, names));
    QVERIFY(sameNumber(b.table(0)->data().at(0).at(0), 0.75));
    const QVector<QVariant> &row = t.table(0)->data().at(0);
    QVERIFY2(sameNumber(row.at(0), notANumber) && sameNumber(row.at(1), 2.0)
            && sameNumber(row.at(2), 1.0) && sameNumber(row.at(3), 0.7454217266286192),
        qPrintable(describe(row)));
}

void TestDescriptivesWorker::coefficientOfVariationOfAZeroMean_data()
{
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<double>("expected");
    // By hand: the sums are exactly +0, so the deviation over the mean is +inf; all zeros 0 / 0.
    QTest::newRow("-1 1") << QVariantList { -1.0, 1.0 } << std::numeric_limits<double>::infinity();
    QTest::newRow("0 0") << QVariantList { 0.0, 0.0 } << notANumber;
    QTest::newRow("1 -1 2 -2") << QVariantList { 1.0, -1.0, 2.0, -2.0 }
                               << std::numeric_limits<double>::infinity();
}

void TestDescriptivesWorker::coefficientOfVariationOfAZeroMean()
{
    QFETCH(QVariantList, values);
    QFETCH(double, expected);
    const auto data = dataset(QMetaType::Double, { values });
    QVERIFY(data);
    const DescriptivesRun outcome = runWorker(parametersFor(data, { "coefficient of variation" }));
    QVERIFY(outcome.run.finished);
    const QVector<QVariant> &row = outcome.table(0)->data().at(0);
    QCOMPARE(row.size(), 1);
    QCOMPARE(row.at(0).userType(), int(QMetaType::Double));
    const double value = row.at(0).toDouble();
    QVERIFY2(
        std::isnan(expected) ? std::isnan(value) : value == expected, qPrintable(describe(row)));
}

void TestDescriptivesWorker::singleTable()
{
    Parameters p = parametersFor(fixtureF(), { "mean", "median", "count" });
    p.selectedValues = QStringList { "3", "0" };
    const DescriptivesRun outcome = runWorker(p);
    QCOMPARE(outcome.results, QStringList("Calculate descriptives"));
    QCOMPARE(outcome.titles(), QStringList("Descriptives"));
    const auto table = outcome.table(0);
    QCOMPARE(table->horizontalHeaderLabels(),
        QStringList({ "mean", "median", "count (\"3\")", "count (\"0\")" }));
    const QVector<QVector<QVariant>> expected {
        { 0.5, 0.5, qulonglong(1), qulonglong(1) },
        { 2.5, 2.5, qulonglong(1), qulonglong(0) },
    };
    QCOMPARE(table->data(), expected);
    QCOMPARE(table->data().at(0).at(2).userType(), int(QMetaType::ULongLong));
}

void TestDescriptivesWorker::itemSubsetTables()
{
    Parameters p = parametersFor(fixtureF(), { "mean", "median" });
    p.annotationLabelDefiningItemSubsets = "grp";
    p.itemSubsetIdentifiers = QStringList { "B", "A" };
    p.annotationLabelsDefiningAnnotationValuesForVariables = QStringList { "symbol" };
    // Items in a chosen order: the subsets keep it, and i4 (C) belongs to none.
    p.selectedItemIdentifiersAndIndexes
        = qMakePair(QStringList { "i4", "i2", "i3", "i1" }, QList<int> { 3, 1, 2, 0 });

    const DescriptivesRun outcome = runWorker(p);
    QCOMPARE(outcome.titles(),
        QStringList({ "Descriptives - item subset - B", "Descriptives - item subset - A",
            "Descriptives - all item subsets" }));
    QCOMPARE(
        outcome.table(0)->horizontalHeaderLabels(), QStringList({ "symbol", "mean", "median" }));
    QCOMPARE(outcome.table(0)->data(),
        QVector<QVector<QVariant>>({ { "S1", 3.0, 3.0 }, { "S2", 3.0, 3.0 } }));
    // A: v1 = -2, 1; v2 = 1, 4.
    QCOMPARE(outcome.table(1)->data(),
        QVector<QVector<QVariant>>({ { "S1", -0.5, -0.5 }, { "S2", 2.5, 2.5 } }));
    const auto all = outcome.table(2);
    QCOMPARE(all->horizontalHeaderLabels(),
        QStringList({ "symbol", "mean \"B\"", "median \"B\"", "mean \"A\"", "median \"A\"" }));
    QCOMPARE(all->verticalHeaderLabels(), QStringList({ "v1", "v2" }));
    QCOMPARE(all->data(),
        QVector<QVector<QVariant>>(
            { { "S1", 3.0, 3.0, -0.5, -0.5 }, { "S2", 3.0, 3.0, 2.5, 2.5 } }));
}

void TestDescriptivesWorker::namesMatchExactly_data()
{
    QTest::addColumn<QStringList>("descriptives");
    QTest::addColumn<QString>("subsetLabel");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("columns");

    QTest::newRow("repeated, other case, unknown")
        << QStringList { "mean", "mean", "Mean", "bogus" } << QString()
        << QStringList("Descriptives") << QStringList { "mean", "mean" };
    QTest::newRow("none") << QStringList() << QString() << QStringList("Descriptives")
                          << QStringList();
    QTest::newRow("count without values") << QStringList { "count", "percentage" } << QString()
                                          << QStringList("Descriptives") << QStringList();
    QTest::newRow("subset label without subsets")
        << QStringList { "mean" } << QString("grp")
        << QStringList("Descriptives - all item subsets") << QStringList();
}

void TestDescriptivesWorker::namesMatchExactly()
{
    QFETCH(QStringList, descriptives);
    QFETCH(QString, subsetLabel);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, columns);

    Parameters p = parametersFor(fixtureF(), descriptives);
    p.annotationLabelDefiningItemSubsets = subsetLabel;
    const DescriptivesRun outcome = runWorker(p);
    QCOMPARE(outcome.titles(), titles);
    const auto table = outcome.table(0);
    QCOMPARE(table->horizontalHeaderLabels(), columns);
    QCOMPARE(table->data().size(), 2);
    for (const QVector<QVariant> &row : table->data())
        QCOMPARE(row.size(), columns.size());
}

void TestDescriptivesWorker::countsCompareInTheElementType_data()
{
    QTest::addColumn<int>("typeId");
    QTest::addColumn<QVariantList>("elements");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QVariantList>("counts");
    QTest::addColumn<QVariantList>("fractions");

    using V = QVariantList;
    const V none;
    QTest::newRow("unsigned char counts by number")
        << int(QMetaType::UChar) << V { 0, 5, 5, 7 } << QStringList { "5", "0" } << V { 2, 1 }
        << V { 2.0 / 3, 1.0 / 3 };
    QTest::newRow("character of one-character text")
        << int(QMetaType::QChar) << V { QChar('A'), QChar('B'), QChar('A') } << QStringList { "A" }
        << V { 2 } << V { 1.0 };
    QTest::newRow("bool") << int(QMetaType::Bool) << V { true, false, true }
                          << QStringList { "TRUE", "x", "0", "" } << V { 2, 2, 1, 1 }
                          << V { 1.0 / 3, 1.0 / 3, 1.0 / 6, 1.0 / 6 };
    QTest::newRow("text, case-sensitive, null as empty")
        << int(QMetaType::QString) << V { "A", "a", "", QString() } << QStringList { "A", "" }
        << V { 1, 2 } << V { 1.0 / 3, 2.0 / 3 };
    QTest::newRow("double zero, minus zero, NaN")
        << int(QMetaType::Double) << V { 0.0, -0.0, notANumber, 1.5 }
        << QStringList { "0", "nan", "1.5" } << V { 2, 0, 1 } << V { 2.0 / 3, 0.0, 1.0 / 3 };
    QTest::newRow("double, a value chosen twice")
        << int(QMetaType::Double) << V { 5.0, 5.0, 1.0 } << QStringList { "5", "5" } << V { 2, 2 }
        << V { 0.5, 0.5 };
    QTest::newRow("unsigned short out of range takes 0")
        << int(QMetaType::UShort) << V { 0, 4464, 0 } << QStringList { "70000", "4464" }
        << V { 2, 1 } << V { 2.0 / 3, 1.0 / 3 };
    QTest::newRow("nothing matches")
        << int(QMetaType::Int) << V { 1, 2 } << QStringList { "3" } << V { 0 } << V { notANumber };
}

void TestDescriptivesWorker::countsCompareInTheElementType()
{
    QFETCH(int, typeId);
    QFETCH(QVariantList, elements);
    QFETCH(QStringList, values);
    QFETCH(QVariantList, counts);
    QFETCH(QVariantList, fractions);

    const auto data = dataset(typeId, { elements });
    QVERIFY(data);
    Parameters p = parametersFor(data, { "count", "percentage" });
    p.selectedValues = values;
    const DescriptivesRun outcome = runWorker(p);
    const auto table = outcome.table(0);
    QVERIFY(table);
    QStringList columns;
    for (const QString prefix : { "count (\"", "percentage (\"" })
        for (const QString &value : values)
            columns.append(prefix + value + "\")");
    QCOMPARE(table->horizontalHeaderLabels(), columns);
    const QVector<QVariant> &row = table->data().at(0);
    QCOMPARE(row.size(), 2 * values.size());
    for (int i = 0; i < values.size(); ++i) {
        QCOMPARE(row.at(i), QVariant(qulonglong(counts.at(i).toULongLong())));
        QVERIFY2(sameNumber(row.at(values.size() + i), fractions.at(i).toDouble()),
            qPrintable(describe(row)));
    }
}

void TestDescriptivesWorker::failedChecks_data()
{
    QTest::addColumn<QString>("exportDirectory");
    QTest::addColumn<bool>("variables");
    QTest::addColumn<bool>("items");
    QTest::addColumn<bool>("dataset");
    QTest::addColumn<QString>("error");

    QTest::newRow("directory first")
        << "/nope" << false << false << false << "no valid export directory : \"/nope\"";
    QTest::newRow("variables next") << "" << false << false << false << "no variables selected";
    QTest::newRow("items next") << "" << true << false << false << "no items selected";
    QTest::newRow("dataset last") << "" << true << true << false << "no dataset selected";
}

void TestDescriptivesWorker::failedChecks()
{
    QFETCH(QString, exportDirectory);
    QFETCH(bool, variables);
    QFETCH(bool, items);
    QFETCH(bool, dataset);
    QFETCH(QString, error);

    Parameters p = parametersFor(fixtureF(), { "mean" });
    p.exportDirectory = exportDirectory;
    if (!variables)
        p.selectedVariableIdentifiersAndIndexes = {};
    if (!items)
        p.selectedItemIdentifiersAndIndexes = {};
    if (!dataset)
        p.baseDataset.reset();
    const DescriptivesRun outcome = runWorker(p);
    QVERIFY(outcome.run.finished);
    QCOMPARE(outcome.run.title, QString("calculate descriptives"));
    QCOMPARE(outcome.run.lines, QStringList("2|" + error));
    QVERIFY(outcome.results.isEmpty());
    QVERIFY(outcome.run.resultItems.isEmpty());
}

void TestDescriptivesWorker::indexesOutsideTheDatasetAreRefused_data()
{
    QTest::addColumn<int>("orientation"); // of the variables
    QTest::addColumn<QList<int>>("variables");
    QTest::addColumn<QList<int>>("items");
    QTest::addColumn<QString>("error");

    // The fixture has two rows (v1, v2) and four columns (i1 … i4).
    const int row = BaseMatrix::row;
    const int column = BaseMatrix::column;
    QTest::newRow("variable past the last row") << row << QList<int> { 0, 2 } << QList<int> { 0, 3 }
                                                << "variable index 2 is not in the dataset";
    QTest::newRow("negative item")
        << row << QList<int> { 1 } << QList<int> { 0, -1 } << "item index -1 is not in the dataset";
    QTest::newRow("variables before items")
        << row << QList<int> { 5 } << QList<int> { 4 } << "variable index 5 is not in the dataset";
    // As columns the variables reach index 3, the items only 1.
    QTest::newRow("variables as columns, item past the last row")
        << column << QList<int> { 3 } << QList<int> { 2 } << "item index 2 is not in the dataset";
    QTest::newRow("variables as columns, within the dataset")
        << column << QList<int> { 3 } << QList<int> { 1 } << QString();
}

void TestDescriptivesWorker::indexesOutsideTheDatasetAreRefused()
{
    QFETCH(int, orientation);
    QFETCH(QList<int>, variables);
    QFETCH(QList<int>, items);
    QFETCH(QString, error);

    Parameters p
        = parametersFor(fixtureF(), { "mean" }, static_cast<BaseMatrix::Orientation>(orientation));
    QStringList variableLabels;
    for (const int v : variables)
        variableLabels.append(QStringLiteral("v%1").arg(v));
    QStringList itemLabels;
    for (const int i : items)
        itemLabels.append(QStringLiteral("i%1").arg(i));
    p.selectedVariableIdentifiersAndIndexes = { variableLabels, variables };
    p.selectedItemIdentifiersAndIndexes = { itemLabels, items };
    const DescriptivesRun outcome = runWorker(p);
    QVERIFY(outcome.run.finished);
    if (error.isEmpty()) {
        QVERIFY(outcome.run.linesOfType(LogListModel::Error).isEmpty());
        QCOMPARE(outcome.run.resultItems.size(), 1);
        return;
    }
    QCOMPARE(outcome.run.lines, QStringList("2|" + error));
    QVERIFY(outcome.results.isEmpty());
    QVERIFY(outcome.run.resultItems.isEmpty());
}

void TestDescriptivesWorker::parameterLinesAndProgress_data()
{
    QTest::addColumn<bool>("subsets");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QStringList>("progress");

    QTest::newRow("item subsets and variable labels")
        << true
        << QStringList { "dataset: \"F\"", "orientation: row", "number of variables selected: 2",
               "number of items selected: 4", "annotation label defining item subsets: \"grp\"",
               "item subset identifiers: \"B\", \"A\"", "descriptive selected: \"mean\", \"count\"",
               "values selected: \"3\"",
               "annotation labels defining annotation values for selected variables = \"symbol\"",
               "export directory: \"%1\"" }
        << QStringList { "start 0 Collecting data 0 0", "stop 0",
               "start 0 Collecting annotation values 0 2", "update 0 1", "update 0 2", "stop 0",
               "start 0 Processing item subsets 0 2", "start 1 Calculating descriptives 0 2",
               "update 1 1", "update 1 2", "stop 1", "update 0 1",
               "start 1 Calculating descriptives 0 2", "update 1 1", "update 1 2", "stop 1",
               "update 0 2", "stop 0" };
    QTest::newRow("plain") << false
                           << QStringList { "dataset: \"F\"", "orientation: row",
                                  "number of variables selected: 2", "number of items selected: 4",
                                  "descriptive selected: \"mean\", \"count\"",
                                  "values selected: \"3\"",
                                  "annotation labels defining annotation values for selected "
                                  "variables = \"symbol\"" }
                           << QStringList { "start 0 Collecting data 0 0", "stop 0",
                                  "start 0 Calculating descriptives 0 2", "update 0 1",
                                  "update 0 2", "stop 0" };
}

void TestDescriptivesWorker::parameterLinesAndProgress()
{
    QFETCH(bool, subsets);
    QFETCH(QStringList, parameters);
    QFETCH(QStringList, progress);

    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    Parameters p = parametersFor(fixtureF(), { "mean", "count" });
    p.selectedValues = QStringList { "3" };
    p.annotationLabelsDefiningAnnotationValuesForVariables = QStringList { "symbol" };
    if (subsets) {
        p.annotationLabelDefiningItemSubsets = "grp";
        p.itemSubsetIdentifiers = QStringList { "B", "A" };
        p.exportDirectory = directory.path();
        parameters.last() = parameters.last().arg(directory.path());
    }

    const DescriptivesRun outcome = runWorker(p);
    QVERIFY(outcome.run.finished);
    QCOMPARE(outcome.run.linesOfType(LogListModel::Parameter), parameters);
    QCOMPARE(outcome.run.progress, progress);
    QCOMPARE(outcome.run.lines.size(), parameters.size());
    if (subsets) {
        // The tables went to files, so there is neither a result nor an item.
        QVERIFY(outcome.results.isEmpty());
        QVERIFY(outcome.run.resultItems.isEmpty());
        QDir dir(directory.path());
        QCOMPARE(dir.entryList(QDir::Files, QDir::Name),
            QStringList({ "Descriptives - all item subsets.txt",
                "Descriptives - item subset - A.txt", "Descriptives - item subset - B.txt" }));
        QFile all(dir.filePath("Descriptives - all item subsets.txt"));
        QVERIFY(all.open(QIODevice::ReadOnly));
        QVERIFY(all.readAll().contains("mean \"B\"\tcount (\"3\") \"B\"\tmean \"A\""));
    } else {
        QCOMPARE(outcome.results, QStringList("Calculate descriptives"));
        QCOMPARE(outcome.run.resultItems.size(), 1);
    }
}

void TestDescriptivesWorker::failedExportStopsTheTables()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    QDir dir(directory.path());
    const QString blocked = QStringLiteral("Descriptives - item subset - B.txt");
    QVERIFY(dir.mkdir(blocked));

    Parameters p = parametersFor(fixtureF(), { "mean" });
    p.annotationLabelDefiningItemSubsets = "grp";
    p.itemSubsetIdentifiers = QStringList { "A", "B" };
    p.exportDirectory = directory.path();
    const DescriptivesRun outcome = runWorker(p);
    QVERIFY(outcome.run.finished);
    QVERIFY(QFileInfo(dir.filePath("Descriptives - item subset - A.txt")).isFile());
    QVERIFY(!dir.exists("Descriptives - all item subsets.txt"));
    const QStringList errors = outcome.run.linesOfType(LogListModel::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(blocked), qPrintable(errors.first()));
    QVERIFY(outcome.results.isEmpty());
    QVERIFY(outcome.run.resultItems.isEmpty());
}

void TestDescriptivesWorker::subsetIdentifierCannotLeaveTheDirectory()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const auto dataset = fixtureF();
    dataset->annotations(BaseMatrix::column).setValue("i1", "grp", QVariant("CD4/CD8"));
    Parameters p = parametersFor(dataset, { "mean" });
    p.annotationLabelDefiningItemSubsets = "grp";
    p.itemSubsetIdentifiers = QStringList { "CD4/CD8" };
    p.exportDirectory = directory.path();
    const DescriptivesRun outcome = runWorker(p);
    QVERIFY(outcome.run.linesOfType(LogListModel::Error).isEmpty());
    QCOMPARE(QDir(directory.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
        QStringList(
            { "Descriptives - all item subsets.txt", "Descriptives - item subset - CD4_CD8.txt" }));
}

void TestDescriptivesWorker::longAndCaseFoldedSubsetNamesAllWritten()
{
    // One item per subset, item k with value k, so that each subset's mean names its table.
    const QStringList subsets { "ok1", QString(300, QLatin1Char('x')), "ok2",
        QString(150, QChar(0xE9)), QString(86, QChar(0x4E2D)), "Abc", "abc" };
    QVariantList values;
    QStringList items;
    for (int k = 0; k < subsets.size(); ++k) {
        values.append(double(k + 1));
        items.append(QStringLiteral("i%1").arg(k + 1));
    }
    const auto dataset
        = DescriptivesFixtures::dataset(QMetaType::Double, { values }, { "v1" }, items);
    QVERIFY(dataset);
    for (int k = 0; k < subsets.size(); ++k)
        dataset->annotations(BaseMatrix::column).appendValue(items.at(k), "grp", subsets.at(k));

    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString exportDirectory = directory.filePath("out");
    QVERIFY(QDir().mkpath(exportDirectory));
    Parameters p = parametersFor(dataset, { "mean" });
    p.annotationLabelDefiningItemSubsets = "grp";
    p.itemSubsetIdentifiers = subsets;
    p.exportDirectory = exportDirectory;
    const DescriptivesRun outcome = runWorker(p);
    QVERIFY(outcome.run.finished);
    QCOMPARE(outcome.run.linesOfType(LogListModel::Error), QStringList());

    // "Descriptives - item subset - " takes 29 of the 244 bytes before ".txt": 215 are left,
    // 107 accented letters of 2 bytes, 71 CJK characters of 3.
    const QString prefix = QStringLiteral("Descriptives - item subset - ");
    const QStringList fileNames { prefix + "ok1.txt",
        prefix + QString(215, QLatin1Char('x')) + ".txt", prefix + "ok2.txt",
        prefix + QString(107, QChar(0xE9)) + ".txt", prefix + QString(71, QChar(0x4E2D)) + ".txt",
        prefix + "Abc.txt", prefix + "abc (2).txt" };
    QCOMPARE(outcome.run.linesOfType(LogListModel::Warning),
        QStringList { "file \"" + prefix + "Abc.txt\" already written by this process, table \""
            + prefix + "abc\" is written to \"" + prefix + "abc (2).txt\"" });
    QDir out(exportDirectory);
    QStringList expected = fileNames + QStringList { "Descriptives - all item subsets.txt" };
    expected.sort();
    QStringList written = out.entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    written.sort();
    QCOMPARE(written, expected);
    QCOMPARE(QDir(directory.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList { "out" });

    for (int k = 0; k < fileNames.size(); ++k) {
        QFile file(out.filePath(fileNames.at(k)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("\tmean\nv1\t") + QByteArray::number(k + 1) + "\n");
    }
    QFile all(out.filePath("Descriptives - all item subsets.txt"));
    QVERIFY(all.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(all.readAll()).split(QLatin1Char('\n'));
    QString header;
    for (const QString &subset : subsets)
        header += QStringLiteral("\tmean \"") + subset + QLatin1Char('"');
    QCOMPARE(lines.value(0), header);
    QCOMPARE(lines.value(1), QStringLiteral("v1\t1\t2\t3\t4\t5\t6\t7"));
}

void TestDescriptivesWorker::stopHandsOverNoTable()
{
    Parameters p = parametersFor(fixtureF(), { "mean" });
    const DescriptivesRun outcome = runWorker(p, [](const RecordedRun &run) {
        if (run.progress.last().startsWith(QLatin1String("start 0 Calculating descriptives")))
            QThread::currentThread()->requestInterruption();
    });
    QVERIFY(outcome.run.finished);
    QCOMPARE(outcome.results, QStringList("Calculate descriptives"));
    QVERIFY(outcome.run.resultItems.isEmpty());
    // The request is honoured after the first variable; the open row is left as it is.
    QCOMPARE(outcome.run.progress.last(), QString("update 0 1"));
}

QTEST_GUILESS_MAIN(TestDescriptivesWorker)

#include "tst_descriptivesworker.moc"
