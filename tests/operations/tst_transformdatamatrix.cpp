/*
 * Checks the transformation of a data matrix from the single step up to the menu command. Small
 * helpers build datasets whose elements reveal their position, pick steps from the function list
 * and fill the parameter record; run() then executes the worker, and the tests compare the changed
 * matrix, the log lines and the change signals with values worked out independently. Further tests
 * cover behaviour under threads: a pool with no free thread, and copies that share storage with
 * the matrix. The last ones operate the dialog and the command, up to a worker that is started
 * with the dialog's record.
 */
#include "../dialogs/testdialog.h"
#include "../io/recordedworkerrun.h"
#include "hangguard.h"

#include "comboboxbuildingblockwidget.h"
#include "dataset.h"
#include "functionsformultithreading.h"
#include "header.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "matrix.h"
#include "operationcommands.h"
#include "orientationbuildingblockwidget.h"
#include "transformdatamatrixdialog.h"
#include "transformdatamatrixworkerclass.h"
#include "transformfunction.h"
#include "transformfunctionlist.h"
#include "transformsequencebuildingblockwidget.h"

#include <QCheckBox>
#include <QPoint>
#include <QComboBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QtConcurrent>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

using Parameters = TransformDataMatrixWorkerClass::Parameters;
using TransformSequenceUtils::TransformCallable;

namespace {

// The callable of function `index` (menu order) with the given parameter texts.
TransformCallable step(int index, const QStringList &values = {})
{
    // The list lives only during this call, so the returned callable has to carry its parameters
    // with it. Text i goes to parameter i; parameters without a text keep their defaults. The
    // index must lie within the list.
    TransformSequenceUtils::TransformFunctionList list;
    for (int i = 0; i < values.size(); ++i)
        list.d_transformFunctions.at(index)->parameterValueChanged(i, values.at(i));
    return list.d_transformFunctions.at(index)->func();
}

// Positions in the function list, which the dialog tests also use as indexes of the combo box.
// Both uses break if the order of the functions changes.
enum Function { Add = 0, Multiply = 3, Divide = 4, Log = 6, Center = 7 };

// One row "r0" of the texts, converted to the element type by the data model's rules.
QSharedPointer<BaseDataset> rowDataset(int type, const QStringList &texts)
{
    // Stays null for a type that the switch does not know; elementTypes checks for that before it
    // uses the dataset.
    QSharedPointer<BaseDataset> dataset;
    switch (type) {
    case QMetaType::Double:
        dataset.reset(new Dataset<double>());
        break;
    case QMetaType::QString:
        dataset.reset(new Dataset<QString>());
        break;
    case QMetaType::Int:
        dataset.reset(new Dataset<int>());
        break;
    case QMetaType::UInt:
        dataset.reset(new Dataset<unsigned int>());
        break;
    case QMetaType::UShort:
        dataset.reset(new Dataset<unsigned short>());
        break;
    case QMetaType::Short:
        dataset.reset(new Dataset<short>());
        break;
    case QMetaType::UChar:
        dataset.reset(new Dataset<unsigned char>());
        break;
    case QMetaType::LongLong:
        dataset.reset(new Dataset<long long>());
        break;
    case QMetaType::Float:
        dataset.reset(new Dataset<float>());
        break;
    default:
        return {};
    }
    // The columns are named first, so the appended row finds a column for each of its texts. The
    // row goes in as text whatever the element type, which leaves the conversion to the dataset.
    for (int c = 0; c < texts.size(); ++c)
        dataset->header(BaseMatrix::column).append(QStringLiteral("c%1").arg(c));
    dataset->appendVector<QString>(QStringLiteral("r0"), texts.toVector(), BaseMatrix::row);
    return dataset;
}

// rows x columns doubles, element (r, c) = 100 r + c.
QSharedPointer<BaseDataset> grid(int rows, int columns)
{
    // The value tells the position, for instance 201 for row 2, column 1, so an element that is
    // written to the wrong place shows up. This holds for up to 100 columns; the tests use at most
    // 64.
    QSharedPointer<BaseDataset> dataset(new Dataset<double>());
    for (int c = 0; c < columns; ++c)
        dataset->header(BaseMatrix::column).append(QStringLiteral("c%1").arg(c));
    for (int r = 0; r < rows; ++r) {
        QVector<double> values;
        for (int c = 0; c < columns; ++c)
            values.append(100.0 * r + c);
        dataset->appendVector<double>(QStringLiteral("r%1").arg(r), values, BaseMatrix::row);
    }
    return dataset;
}

// The identifiers are just the indexes as text, "2" and not "c2", and the order of the list is
// kept, so a test can pass indexes out of order.
QPair<QStringList, QList<int>> indexes(const QList<int> &list)
{
    QStringList identifiers;
    for (int index : list)
        identifiers.append(QString::number(index));
    return { identifiers, list };
}

QList<int> range(int n)
{
    QList<int> list;
    for (int i = 0; i < n; ++i)
        list.append(i);
    return list;
}

// Every variable of the orientation over every item.
Parameters wholeMatrix(const QSharedPointer<BaseDataset> &dataset,
    BaseMatrix::Orientation orientation, const QList<TransformCallable> &steps,
    bool onlyValidNumbers = true)
{
    // Variables are the vectors that are transformed and items the elements within them. For
    // grid(3, 2) by column that makes 2 variables and 3 items.
    Parameters p;
    p.baseDataset = dataset;
    p.orientation = orientation;
    p.variablesIdentifiersAndIndexes = indexes(range(dataset->baseMatrix()->count(orientation)));
    p.itemsIdentifiersAndIndexes
        = indexes(range(dataset->baseMatrix()->count(BaseMatrix::switchOrientation(orientation))));
    p.processOnlyValidNumbers = onlyValidNumbers;
    p.transformFunctions = steps;
    // These descriptions appear in the warnings. The log counts steps from 1 and these names count
    // from 0, hence texts such as: step 1 "step 0".
    for (int i = 0; i < steps.size(); ++i)
        p.transformFunctionDescriptions.append(QStringLiteral("step %1").arg(i));
    return p;
}

// The one line of a transform into an integer type: the values rounded, those set to 0.
QString integerLine(const char *type, int rounded, int unheld)
{
    // Chained arg() calls fill the lowest marker that is left, so the order of the calls decides
    // which number goes where. Both counts are part of the one line, even if one of them is 0.
    return QStringLiteral("type \"%1\" holds integers only: %2 transformed value(s) rounded to "
                          "the nearest integer, %3 that it cannot hold (NaN, infinite, out of "
                          "range or no number) set to 0; to keep them, transform a dataset of "
                          "type \"double\"")
        .arg(QLatin1String(type))
        .arg(rounded)
        .arg(unheld);
}

// Reads through QVariant, so whole doubles appear without decimals and special values as "nan" or
// "inf", whatever the element type.
QStringList rowTexts(const QSharedPointer<BaseDataset> &dataset, int row)
{
    QStringList texts;
    for (int c = 0; c < dataset->baseMatrix()->count(BaseMatrix::column); ++c)
        texts.append(dataset->baseMatrix()->valueAsVariant(row, c).toString());
    return texts;
}

// Takes the record by value: the worker gets the address of this copy, which lives until
// runRecorded has returned, and the caller's record stays untouched.
RecordedRun run(Parameters p)
{
    return runRecorded(new TransformDataMatrixWorkerClass(nullptr, &p));
}

} // namespace

// The helpers above hold no state, and the tests build their own datasets, so no test depends on
// the matrix left by another. What they share is the settings store and the global thread pool.
class TestTransformDataMatrix : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void elementTypes_data();
    void elementTypes();
    void stepsApplyInOrder();
    void stepsThatMakeValuesNaNAreLogged_data();
    void stepsThatMakeValuesNaNAreLogged();
    void rowsNearTheLargestDoubles_data();
    void rowsNearTheLargestDoubles();
    void oneSpecialValueInALongRow_data();
    void oneSpecialValueInALongRow();
    void columnsChangeOnlyAtTheChosenItems();
    void skippedElementsKeepTheirPlaces_data();
    void skippedElementsKeepTheirPlaces();
    void selectionsChangeExactlyTheChosenElements_data();
    void selectionsChangeExactlyTheChosenElements();
    void emptySequenceChangesNothing();
    void parameterLinesAndProgress();
    void finishesWhileEveryPoolThreadIsHeld();
    void concurrentPassLeavesEarlierCopiesAlone_data();
    void concurrentPassLeavesEarlierCopiesAlone();
    void dialogFillsTheRecord();
    void commandWithoutDatasetOnlySaysWhy();
    void commandStartsTheWorkerOfTheAcceptedDialog();
    void enterInAParameterCellKeepsTheDialog();
};

void TestTransformDataMatrix::initTestCase()
{
    TestSettings::setUpApplication();
    TestSettings::clear();
    // Qt has to know the type by name before a signal with such an argument can be queued from one
    // thread to another.
    qRegisterMetaType<LogListModel::Type>("LogListModel::Type");
}

// The values column holds the parameter texts of the function, and the warnings column the
// complete list of expected warnings, so an empty list demands that none is logged.
void TestTransformDataMatrix::elementTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("elements");
    QTest::addColumn<int>("function");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("onlyValidNumbers");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("warnings");

    const int d = QMetaType::Double;
    // The mean is taken over 1 and 3 alone, which is 2, so these become -1 and 1 while the NaN
    // stays in its place.
    QTest::newRow("double, valid only")
        << d << QStringList { "1", "nan", "3" } << int(Center) << QStringList() << true
        << QStringList { "-1", "nan", "1" } << QStringList();
    // The mean of a vector with NaN is NaN: the two finite values become NaN as well.
    QTest::newRow("double, all")
        << d << QStringList { "1", "nan", "3" } << int(Center) << QStringList() << false
        << QStringList { "nan", "nan", "nan" }
        << QStringList { "step 1 \"step 0\": 2 values became NaN or infinite (1 row)" };
    // "abc" is no valid number and keeps its text; its neighbours grow by 1.
    const int s = QMetaType::QString;
    QTest::newRow("text, valid only")
        << s << QStringList { "1", "abc", "3" } << int(Add) << QStringList { "1" } << true
        << QStringList { "2", "abc", "4" } << QStringList();
    // When all elements are processed, "abc" enters the step as 0 and becomes "1", and no warning
    // is expected for it.
    QTest::newRow("text, all") << s << QStringList { "1", "abc", "3" } << int(Add)
                               << QStringList { "1" } << false << QStringList { "2", "1", "4" }
                               << QStringList();
    // log10(0) is -inf, which no int holds.
    for (bool valid : { true, false }) {
        // The inputs below are valid numbers throughout, so both settings must give the same
        // results. The suffix keeps the names of the table rows apart.
        const QByteArray suffix = valid ? ", valid only" : ", all";
        // Two warnings follow from the one -inf: first the step reports it, then the line on the
        // integer type reports that it was stored as 0. The other value, log10(100) = 2, is whole
        // and needs no rounding.
        QTest::newRow("int, log" + suffix)
            << int(QMetaType::Int) << QStringList { "0", "100" } << int(Log) << QStringList { "10" }
            << valid << QStringList { "0", "2" }
            << QStringList { "step 1 \"step 0\": 1 value became NaN or infinite (1 row)",
                   integerLine("int", 0, 1) };
        // Counts: log2(51) = 5.67 rounds to 6, log2(0) = -inf becomes 0, log2(8) = 3 is whole.
        QTest::newRow("unsigned int counts, log2" + suffix)
            << int(QMetaType::UInt) << QStringList { "51", "0", "8" } << int(Log)
            << QStringList { "2" } << valid << QStringList { "6", "0", "3" }
            << QStringList { "step 1 \"step 0\": 1 value became NaN or infinite (1 row)",
                   integerLine("unsigned int", 1, 1) };
        // 0 / 0 is NaN and 4 / 0 is +inf: both become 0.
        QTest::newRow("short, NaN and infinity" + suffix)
            << int(QMetaType::Short) << QStringList { "0", "4", "-6" } << int(Divide)
            << QStringList { "0" } << valid << QStringList { "0", "0", "0" }
            << QStringList { "step 1 \"step 0\": 3 values became NaN or infinite (1 row)",
                   integerLine("short", 0, 3) };
        // 5 - 10 = -5 is finite, so the step itself causes no warning. An unsigned type cannot
        // hold it, and it becomes 0 instead of wrapping round to a large number.
        QTest::newRow("unsigned short below 0" + suffix)
            << int(QMetaType::UShort) << QStringList { "5" } << int(Add) << QStringList { "-10" }
            << valid << QStringList { "0" } << QStringList { integerLine("unsigned short", 0, 1) };
        // 2 * 20000 = 40000 exceeds 32767, the largest short, and becomes 0; it is neither clamped
        // nor wrapped.
        QTest::newRow("short above its range" + suffix)
            << int(QMetaType::Short) << QStringList { "2" } << int(Multiply)
            << QStringList { "20000" } << valid << QStringList { "0" }
            << QStringList { integerLine("short", 0, 1) };
        // 200 + 100 = 300 does not fit and becomes 0, while 7 + 100 = 107 in the same row does:
        // the rule works on single elements.
        QTest::newRow("byte above 255" + suffix)
            << int(QMetaType::UChar) << QStringList { "200", "7" } << int(Add)
            << QStringList { "100" } << valid << QStringList { "0", "107" }
            << QStringList { integerLine("unsigned char", 0, 1) };
        // Halves round toward +infinity: 1.5 to 2, -2.5 to -2.
        QTest::newRow("long long halves" + suffix)
            << int(QMetaType::LongLong) << QStringList { "3" } << int(Divide) << QStringList { "2" }
            << valid << QStringList { "2" } << QStringList { integerLine("long long", 1, 0) };
        // -5 / 2 = -2.5 lies halfway. Rounding away from zero would give -3, so this row tells the
        // two rules apart; the positive half of the row before cannot.
        QTest::newRow("int halves" + suffix)
            << int(QMetaType::Int) << QStringList { "-5" } << int(Divide) << QStringList { "2" }
            << valid << QStringList { "-2" } << QStringList { integerLine("int", 1, 0) };
        // Whole results need no line.
        QTest::newRow("int, whole results" + suffix)
            << int(QMetaType::Int) << QStringList { "-5", "7" } << int(Multiply)
            << QStringList { "3" } << valid << QStringList { "-15", "21" } << QStringList();
        // 1e300 is finite as a double, so the step counts nothing. It turns into infinity when it
        // is stored as a float, and no warning is expected for that.
        QTest::newRow("float overflow" + suffix)
            << int(QMetaType::Float) << QStringList { "1" } << int(Multiply)
            << QStringList { "1e300" } << valid << QStringList { "inf" } << QStringList();
    }
}

// Applies a single step to a single row, so the result and the warnings belong to that step and
// the element type alone.
void TestTransformDataMatrix::elementTypes()
{
    QFETCH(int, type);
    QFETCH(QStringList, elements);
    QFETCH(int, function);
    QFETCH(QStringList, values);
    QFETCH(bool, onlyValidNumbers);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, warnings);

    const QSharedPointer<BaseDataset> dataset = rowDataset(type, elements);
    QVERIFY(dataset);
    // Makes sure that the elements are really stored in the type under test, since rounding and
    // range depend on it.
    QCOMPARE(dataset->baseMatrix()->metaTypeIdentifier(), type);
    const RecordedRun recorded
        = run(wholeMatrix(dataset, BaseMatrix::row, { step(function, values) }, onlyValidNumbers));
    QVERIFY(recorded.finished);
    QCOMPARE(rowTexts(dataset, 0), expected);
    QCOMPARE(recorded.linesOfType(LogListModel::Warning), warnings);
    QVERIFY(recorded.linesOfType(LogListModel::Error).isEmpty());
}

// The warnings must name the step, the number of values that it newly spoiled and the number of
// vectors they lie in.
void TestTransformDataMatrix::stepsThatMakeValuesNaNAreLogged_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("byColumn");
    QTest::addColumn<QList<int>>("variables");
    QTest::addColumn<QStringList>("warnings");

    // Rows 1 0 4 -1 / 2 1 4 2 / 4 2 4 4 / 8 3 4 8, then log2 and standardize. By hand:
    // log2 makes -inf of 0 and NaN of -1. A vector holding one of them standardizes to NaN
    // throughout; so does a constant vector (0 / 0), which log2 leaves finite.
    const auto line = [](int step, const char *name, int values, int vectors, const char *noun) {
        // Writes the warning as the worker does; "value" and the noun for the vectors get their
        // plural "s" separately, so 2 values in 1 row reads correctly.
        return QStringLiteral("step %1 \"%2\": %3 value%4 became NaN or infinite (%5 %6%7)")
            .arg(step)
            .arg(QLatin1String(name))
            .arg(values)
            .arg(values == 1 ? "" : "s")
            .arg(vectors)
            .arg(QLatin1String(noun))
            .arg(vectors == 1 ? "" : "s");
    };
    const int d = QMetaType::Double;
    // Row 0 turns into 0, -inf, 2, NaN: two values in one row. Standardizing spoils the remaining
    // two, and these alone are counted for step 2, since the others were not finite before it.
    QTest::newRow("rows") << d << false << QList<int> { 0, 1, 2, 3 }
                          << QStringList { line(1, "log2", 2, 1, "row"),
                                 line(2, "Standardize vector", 2, 1, "row") };
    // By column, log2 spoils one value in column 1 and one in column 3. Standardizing then adds
    // the three others of each and the four of the constant column 2: 3 + 4 + 3 = 10 values in 3
    // columns.
    QTest::newRow("columns side by side")
        << d << true << QList<int> { 0, 1, 2, 3 }
        << QStringList { line(1, "log2", 2, 2, "column"),
               line(2, "Standardize vector", 10, 3, "column") };
    // The same two columns without the constant one between them, and in descending order: 3 + 3 =
    // 6 values in 2 columns. The counts must not depend on the columns being neighbours.
    QTest::newRow("scattered columns")
        << d << true << QList<int> { 3, 1 }
        << QStringList { line(1, "log2", 2, 2, "column"),
               line(2, "Standardize vector", 6, 2, "column") };
    // log2 turns the column into four times 2, which is finite, so the first warning is about step
    // 2.
    QTest::newRow("a constant column alone")
        << d << true << QList<int> { 2 }
        << QStringList { line(2, "Standardize vector", 4, 1, "column") };
    // Rows 1 to 3 hold no zero, no negative number and are not constant after log2, so neither
    // step has anything to report.
    QTest::newRow("finite throughout") << d << false << QList<int> { 1, 2, 3 } << QStringList();
    // An int row reads the same values; the NaN results then become 0, and the second row's
    // standardized 0, -1.22, 1.22, 0 round to 0, -1, 1, 0.
    QTest::newRow("int rows") << int(QMetaType::Int) << false << QList<int> { 0, 1 }
                              << QStringList { line(1, "log2", 2, 1, "row"),
                                     line(2, "Standardize vector", 2, 1, "row"),
                                     integerLine("int", 2, 4) };
}

void TestTransformDataMatrix::stepsThatMakeValuesNaNAreLogged()
{
    QFETCH(int, type);
    QFETCH(bool, byColumn);
    QFETCH(QList<int>, variables);
    QFETCH(QStringList, warnings);

    // The int dataset is filled from the same doubles, which are whole numbers, so both types
    // start from equal values.
    const QVector<QVector<double>> rows { { 1, 0, 4, -1 }, { 2, 1, 4, 2 }, { 4, 2, 4, 4 },
        { 8, 3, 4, 8 } };
    QSharedPointer<BaseDataset> dataset;
    if (type == QMetaType::Int)
        dataset.reset(new Dataset<int>());
    else
        dataset.reset(new Dataset<double>());
    dataset->header(BaseMatrix::column).append(QStringList { "c0", "c1", "c2", "c3" });
    for (int r = 0; r < rows.size(); ++r)
        QVERIFY(dataset->appendVector<double>(
            QStringLiteral("r%1").arg(r), rows.at(r), BaseMatrix::row));

    const BaseMatrix::Orientation orientation = byColumn ? BaseMatrix::column : BaseMatrix::row;
    // The steps are log2 and the function at position 8, the one that standardizes.
    Parameters p = wholeMatrix(dataset, orientation, { step(Log, { "2" }), step(8) });
    // Narrows the run to the vectors of the table row; the items stay complete. The descriptions
    // are replaced as well, because the warnings quote them.
    p.variablesIdentifiersAndIndexes = indexes(variables);
    p.transformFunctionDescriptions = QStringList { "log2", "Standardize vector" };
    const RecordedRun recorded = run(p);
    QVERIFY(recorded.finished);
    QCOMPARE(recorded.linesOfType(LogListModel::Warning), warnings);
}

// Rows of 57 values near 1e308 and near +-1.7e308 (two of three positive), whose sums and norms
// pass the largest double. Reference: exact rationals of these doubles (Python 3.11 fractions,
// the roots by decimal at 80 digits), rounded once; elements 0, 10 and 56 of each row. Before,
// standardize made all 114 values NaN, with the warning, and normalize made them 0 silently.
void TestTransformDataMatrix::rowsNearTheLargestDoubles_data()
{
    // The expected values form two rows, the first for the values near 1e308 and the second for
    // those of mixed sign, with three elements in each.
    QTest::addColumn<int>("function");
    QTest::addColumn<QVector<QVector<double>>>("expected");
    QTest::newRow("Standardize vector")
        << 8
        << QVector<QVector<double>> { { -1.701925886793526, -1.0940952129386963,
                                          1.7019258867935292 },
               { 0.7362865885764541, 0.7256363486259749, -1.3852412095589797 } };
    QTest::newRow("Normalize vector")
        << 9
        << QVector<QVector<double>> { { 0.12552704579866245, 0.12797874591191757,
                                          0.13925656643289117 },
               { 0.1361582468602711, 0.13482857648077623, -0.1287120927351 } };
}

void TestTransformDataMatrix::rowsNearTheLargestDoubles()
{
    QFETCH(int, function);
    QFETCH(QVector<QVector<double>>, expected);
    QSharedPointer<BaseDataset> dataset(new Dataset<double>());
    QVector<double> nearOne(57);
    QVector<double> mixed(57);
    for (int k = 0; k < 57; ++k) {
        dataset->header(BaseMatrix::column).append(QStringLiteral("c%1").arg(k));
        // Rises from 1e308 to about 1.109e308. The sum of just two such values already passes the
        // largest double, about 1.798e308.
        nearOne[k] = 1e308 * (1.0 + k / 512.0);
        // The signs run plus, plus, minus, and the size falls from 1.7e308 to about 1.607e308.
        // Element 56 is negative because 56 % 3 is 2, which is why the third expected value has a
        // minus sign in both tables.
        mixed[k] = (k % 3 == 2 ? -1.0 : 1.0) * 1.7e308 * (1.0 - k / 1024.0);
    }
    QVERIFY(dataset->appendVector<double>(QStringLiteral("r0"), nearOne, BaseMatrix::row));
    QVERIFY(dataset->appendVector<double>(QStringLiteral("r1"), mixed, BaseMatrix::row));

    const RecordedRun recorded = run(wholeMatrix(dataset, BaseMatrix::row, { step(function) }));
    QVERIFY(recorded.finished);
    // An overflow on the way would make values NaN or infinite and be logged, so the list of
    // warnings has to be empty.
    QCOMPARE(recorded.linesOfType(LogListModel::Warning), QStringList());
    const QVector<int> columns { 0, 10, 56 };
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < columns.size(); ++i) {
            const double value = dataset->baseMatrix()->valueAsVariant(r, columns.at(i)).toDouble();
            const double truth = expected.at(r).at(i);
            // The bound is relative and stricter than the comparison of doubles in QCOMPARE, which
            // allows about one part in 1e12. A NaN fails as well, since a comparison with NaN is
            // false.
            QVERIFY2(std::fabs(value - truth) <= 1e-14 * std::fabs(truth),
                qPrintable(QStringLiteral("r%1 c%2: %3")
                               .arg(r)
                               .arg(columns.at(i))
                               .arg(value, 0, 'g', 17)));
        }
}

// A row gives the place and value of the one odd element, what should stand there afterwards and
// whether a warning is due. The places lie in different parts of the row, also at its first and
// last position.
void TestTransformDataMatrix::oneSpecialValueInALongRow_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("onlyValidNumbers");
    QTest::addColumn<double>("expected");
    QTest::addColumn<QStringList>("warnings");

    const double inf = std::numeric_limits<double>::infinity();
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    // The warning for exactly one new special value; it also shows that the neighbours were not
    // counted.
    const QStringList one { "step 1 \"step 0\": 1 value became NaN or infinite (1 row)" };
    // A row of 21 values: two blocks of eight and a tail of five. log2(0) is -inf and log2 of a
    // negative NaN, which the warning counts; a value that was NaN or infinite already is not
    // counted, and with valid numbers only it is left as it is.
    QTest::newRow("0 in the first block") << 2 << 0.0 << false << -inf << one;
    QTest::newRow("0 in the tail, valid only") << 19 << 0.0 << true << -inf << one;
    QTest::newRow("negative in the second block") << 11 << -4.0 << false << NaN << one;
    QTest::newRow("NaN in the first block") << 0 << NaN << false << NaN << QStringList();
    QTest::newRow("NaN in the second block, valid only")
        << 12 << NaN << true << NaN << QStringList();
    QTest::newRow("infinity in the first block, valid only")
        << 5 << inf << true << inf << QStringList();
    // log2 of -infinity is NaN, so the element changes, but it was infinite before and is not
    // counted. The next row reads valid numbers only and leaves -infinity in place.
    QTest::newRow("-infinity in the tail") << 20 << -inf << false << NaN << QStringList();
    QTest::newRow("-infinity in the tail, valid only")
        << 20 << -inf << true << -inf << QStringList();
}

// Looks at the odd element and at its 20 neighbours, so a special value that leaks into the rest
// of the row is found too.
void TestTransformDataMatrix::oneSpecialValueInALongRow()
{
    QFETCH(int, position);
    QFETCH(double, value);
    QFETCH(bool, onlyValidNumbers);
    QFETCH(double, expected);
    QFETCH(QStringList, warnings);

    // Element i is 2^(i - 10), whose log2 is i - 10 exactly.
    const int n = 21;
    QVector<double> values(n);
    for (int i = 0; i < n; ++i)
        values[i] = std::ldexp(1.0, i - 10);
    values[position] = value;
    QSharedPointer<BaseDataset> dataset(new Dataset<double>());
    for (int c = 0; c < n; ++c)
        dataset->header(BaseMatrix::column).append(QStringLiteral("c%1").arg(c));
    QVERIFY(dataset->appendVector<double>(QStringLiteral("r0"), values, BaseMatrix::row));

    const RecordedRun recorded
        = run(wholeMatrix(dataset, BaseMatrix::row, { step(Log, { "2" }) }, onlyValidNumbers));
    QVERIFY(recorded.finished);
    // Reads the row back as doubles in the order of range(n), so position i of the result is
    // column i.
    const QVector<double> result
        = dataset->baseMatrix()->vectorOfDouble(0, range(n), BaseMatrix::row);
    for (int i = 0; i < n; ++i) {
        if (i == position) {
            // NaN is not equal to itself, so an expected NaN needs a test of its own.
            if (std::isnan(expected))
                QVERIFY2(std::isnan(result.at(i)), qPrintable(QString::number(result.at(i))));
            else
                QCOMPARE(result.at(i), expected);
        } else {
            // Element 10 is 1 and must give 0. A relative comparison leaves no room around 0, so
            // that result has to be exact.
            QCOMPARE(result.at(i), double(i - 10));
        }
    }
    QCOMPARE(recorded.linesOfType(LogListModel::Warning), warnings);
}

// 3 * 2 + 1 = 7, while the steps in reverse order would give (3 + 1) * 2 = 8.
void TestTransformDataMatrix::stepsApplyInOrder()
{
    const QSharedPointer<BaseDataset> dataset = rowDataset(QMetaType::Double, { "3" });
    QVERIFY(
        run(wholeMatrix(dataset, BaseMatrix::row, { step(Multiply, { "2" }), step(Add, { "1" }) }))
            .finished);
    QCOMPARE(rowTexts(dataset, 0), QStringList({ "7" }));
}

// Transforms columns 2 and 0 at rows 1 and 2. Row 0 is not a chosen item and column 1 not a chosen
// variable, so 0 to 2, 101 and 201 must survive, while 100 becomes 1100 and 202 becomes 1202.
void TestTransformDataMatrix::columnsChangeOnlyAtTheChosenItems()
{
    const QSharedPointer<BaseDataset> dataset = grid(3, 3);
    Parameters p = wholeMatrix(dataset, BaseMatrix::column, { step(Add, { "1000" }) });
    // The columns are given in descending order, so the result must follow the index of a column
    // and not its place in the list.
    p.variablesIdentifiersAndIndexes = indexes({ 2, 0 });
    p.itemsIdentifiersAndIndexes = indexes({ 1, 2 });
    QVERIFY(run(p).finished);
    QCOMPARE(rowTexts(dataset, 0), QStringList({ "0", "1", "2" }));
    QCOMPARE(rowTexts(dataset, 1), QStringList({ "1100", "101", "1102" }));
    QCOMPARE(rowTexts(dataset, 2), QStringList({ "1200", "201", "1202" }));
}

// A clearBelow of 0 clears nothing, as no index lies below 0; then the special values are spread
// over the whole square.
void TestTransformDataMatrix::skippedElementsKeepTheirPlaces_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("clearBelow");
    QTest::newRow("rows") << int(BaseMatrix::row) << 19 << 0;
    QTest::newRow("columns") << int(BaseMatrix::column) << 19 << 0;
    // Columns 0 to 32 skip nothing in their first 33 items: more than a tile of them goes
    // through before the first skip.
    QTest::newRow("columns, first skip late") << int(BaseMatrix::column) << 41 << 33;
}

// Square matrices, more than one block of columns, with NaN and infinities scattered at
// different places in each vector, also first and last (no element (r, c) with both below
// clearBelow): "Enabled" leaves them where they are and centers the other elements on their
// own mean.
void TestTransformDataMatrix::skippedElementsKeepTheirPlaces()
{
    QFETCH(int, orientation);
    QFETCH(int, size);
    QFETCH(int, clearBelow);
    const QSharedPointer<BaseDataset> dataset = grid(size, size);
    // The cast is valid because grid() creates a Dataset<double>.
    auto *matrix = static_cast<Matrix<double> *>(dataset->baseMatrix());
    // Picks the elements whose row and column differ by a multiple of 5. Row 0 of a matrix of size
    // 19 has them in columns 0, 5, 10 and 15; row 18 has one in its last column. With clearBelow
    // 33, the first one in column 0 is at row 35. Those on the diagonal become infinite and the
    // others NaN, so both kinds occur.
    const auto skipped = [clearBelow](int r, int c) {
        return (r >= clearBelow || c >= clearBelow) && ((r * 7 + c * 3) % 5 == 0 || r == c);
    };
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
            if (skipped(r, c))
                matrix->setValueAsVariant(r, c,
                    r == c ? std::numeric_limits<double>::infinity()
                           : std::numeric_limits<double>::quiet_NaN());
    const auto o = BaseMatrix::Orientation(orientation);
    QVERIFY(run(wholeMatrix(dataset, o, { step(Center) })).finished);

    // Integer elements: the sums are exact, so the mean is the correctly rounded quotient.
    for (int vector = 0; vector < size; ++vector) {
        // Turns a position within the current vector into row and column, so the same check serves
        // both orientations.
        const auto at = [&](int item) {
            return o == BaseMatrix::row ? std::make_pair(vector, item)
                                        : std::make_pair(item, vector);
        };
        double sum = 0.0;
        int n = 0;
        for (int item = 0; item < size; ++item)
            if (!skipped(at(item).first, at(item).second)) {
                // The sum is computed from the formula of grid(), because the matrix has been
                // transformed by now and no longer holds the original values.
                sum += 100.0 * at(item).first + at(item).second;
                ++n;
            }
        const double mean = sum / n;
        for (int item = 0; item < size; ++item) {
            const auto [r, c] = at(item);
            const double value = matrix->elements().at(r).at(c);
            // The kind of special value must survive as well: infinity on the diagonal and NaN
            // elsewhere.
            if (skipped(r, c))
                QVERIFY2(r == c ? value == std::numeric_limits<double>::infinity()
                                : std::isnan(value),
                    qPrintable(QStringLiteral("(%1, %2)").arg(r).arg(c)));
            else
                QCOMPARE(value, 100.0 * r + c - mean);
        }
    }
}

// The selections differ in form: complete, an unbroken run, scattered in arbitrary order, or a run
// with a gap. The result must depend on the chosen indexes alone and not on the form.
void TestTransformDataMatrix::selectionsChangeExactlyTheChosenElements_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QList<int>>("variables");
    QTest::addColumn<QList<int>>("items");
    // Row and column of one NaN, or (-1, -1).
    QTest::addColumn<QPoint>("nan");
    QTest::addColumn<bool>("onlyValidNumbers");
    const int row = BaseMatrix::row;
    const int column = BaseMatrix::column;
    const QPoint none(-1, -1);
    QList<int> run5to40;
    for (int i = 5; i <= 40; ++i)
        run5to40.append(i);
    // mid(0, 36) takes the whole list of 36 numbers; with 4 and then 3 put in front, it runs from
    // 3 to 40.
    QList<int> run3to40 = run5to40.mid(0, 36);
    run3to40.prepend(4);
    run3to40.prepend(3);
    // 24 indexes, from 69 down to 0 in steps of 3, so the items are neither neighbours nor in
    // rising order.
    QList<int> scattered;
    for (int i = 69; i >= 0; i -= 3)
        scattered.append(i);
    // Leaves out column 21, which splits the selection into a run of 21 columns and one of 23.
    // Column 21 itself must stay as it was.
    QList<int> gap = range(45);
    gap.removeAll(21);
    QTest::newRow("rows, every item") << row << range(70) << range(45) << none << true;
    QTest::newRow("rows, a run of items") << row << QList<int> { 3, 9, 60 } << run5to40 << none
                                          << true;
    // The NaN lies in row 9, column 7, and 7 is one of the six items, so the mean of that row
    // comes from the other five.
    QTest::newRow("rows, scattered items, one NaN")
        << row << range(70) << QList<int> { 44, 0, 7, 8, 30, 2 } << QPoint(9, 7) << true;
    QTest::newRow("columns, every item") << column << range(45) << range(70) << none << true;
    QTest::newRow("columns, a run over scattered items")
        << column << run3to40 << scattered << none << true;
    QTest::newRow("columns with a gap") << column << gap << range(70) << none << true;
    QTest::newRow("columns, one NaN") << column << range(45) << range(70) << QPoint(40, 35)
                                      << true;
    // The same NaN as in the row before, but now it is read, so column 35 must become NaN from top
    // to bottom.
    QTest::newRow("columns, one NaN, every element read")
        << column << range(45) << range(70) << QPoint(40, 35) << false;
}

// A 70 x 45 grid, more than one block of columns and more than one tile of items, centered
// over different selections: each chosen vector loses its own mean over the chosen items, and
// nothing else changes.
void TestTransformDataMatrix::selectionsChangeExactlyTheChosenElements()
{
    QFETCH(int, orientation);
    QFETCH(QList<int>, variables);
    QFETCH(QList<int>, items);
    QFETCH(QPoint, nan);
    QFETCH(bool, onlyValidNumbers);
    const QSharedPointer<BaseDataset> dataset = grid(70, 45);
    auto *matrix = static_cast<Matrix<double> *>(dataset->baseMatrix());
    // The point stores the row in x and the column in y. With (-1, -1) no element fits, so there
    // is no NaN.
    const auto isNan = [nan](int r, int c) { return r == nan.x() && c == nan.y(); };
    if (nan.x() >= 0)
        matrix->setValueAsVariant(nan.x(), nan.y(), std::numeric_limits<double>::quiet_NaN());
    const auto o = BaseMatrix::Orientation(orientation);
    Parameters p = wholeMatrix(dataset, o, { step(Center) }, onlyValidNumbers);
    p.variablesIdentifiersAndIndexes = indexes(variables);
    p.itemsIdentifiersAndIndexes = indexes(items);
    QVERIFY(run(p).finished);

    // Integer elements: the sums are exact, so the mean is the correctly rounded quotient.
    QVector<QVector<double>> expected(70, QVector<double>(45));
    for (int r = 0; r < 70; ++r)
        for (int c = 0; c < 45; ++c)
            expected[r][c] = isNan(r, c) ? std::numeric_limits<double>::quiet_NaN() : 100.0 * r + c;
    for (int vector : variables) {
        const auto at = [&](int item) {
            return o == BaseMatrix::row ? QPoint(vector, item) : QPoint(item, vector);
        };
        double sum = 0.0;
        int n = 0;
        bool anyNan = false;
        for (int item : items) {
            const QPoint e = at(item);
            if (isNan(e.x(), e.y())) {
                anyNan = true;
                continue;
            }
            sum += 100.0 * e.x() + e.y();
            ++n;
        }
        // A NaN among the items spoils the mean if every element is read, and is left out of it
        // otherwise. For example, row 3 over columns 5 to 40 has the mean 322.5, so its element
        // 305 becomes -17.5.
        const double mean = anyNan && !onlyValidNumbers ? std::numeric_limits<double>::quiet_NaN()
                                                        : sum / n;
        for (int item : items) {
            const QPoint e = at(item);
            // The NaN element needs no new value, because it remains NaN under both settings.
            if (!isNan(e.x(), e.y()))
                expected[e.x()][e.y()] = 100.0 * e.x() + e.y() - mean;
        }
    }
    for (int r = 0; r < 70; ++r)
        for (int c = 0; c < 45; ++c) {
            const double value = matrix->elements().at(r).at(c);
            const double wanted = expected.at(r).at(c);
            // Finite values are compared with ==, without tolerance, and NaN is handled first
            // because it would fail any equality.
            QVERIFY2(std::isnan(wanted) ? std::isnan(value) : value == wanted,
                qPrintable(QStringLiteral("(%1, %2): %3, expected %4")
                               .arg(r)
                               .arg(c)
                               .arg(value)
                               .arg(wanted)));
        }
}

// With no step there is nothing to do, and the run has to end without announcing a change.
void TestTransformDataMatrix::emptySequenceChangesNothing()
{
    const QSharedPointer<BaseDataset> dataset = grid(2, 2);
    Parameters p = wholeMatrix(dataset, BaseMatrix::row, {});
    auto *worker = new TransformDataMatrixWorkerClass(nullptr, &p);
    // Counts begin and end signals alike. The connections are direct, so the counter is raised at
    // the moment of the signal, in the thread that emits it.
    int brackets = 0;
    connect(
        worker, &BaseWorkerClass::matrixDataBeginChange, worker, [&brackets] { ++brackets; },
        Qt::DirectConnection);
    connect(
        worker, &BaseWorkerClass::matrixDataEndChange, worker, [&brackets] { ++brackets; },
        Qt::DirectConnection);
    const RecordedRun recorded = runRecorded(worker);
    QVERIFY(recorded.finished);
    QCOMPARE(recorded.title, QStringLiteral("Transform data matrix"));
    // This is the complete log: not even the parameter lines come before it. The run still counts
    // as finished.
    QCOMPARE(recorded.lines, QStringList({ "2|no transform functions defined" }));
    QCOMPARE(brackets, 0);
    QCOMPARE(rowTexts(dataset, 1), QStringList({ "100", "101" }));
}

// By column the grid of 3 rows and 2 columns has 2 variables and 3 items, so a mix-up of the two
// counts would show in the log.
void TestTransformDataMatrix::parameterLinesAndProgress()
{
    const QSharedPointer<BaseDataset> dataset = grid(3, 2);
    dataset->setName(QStringLiteral("D"));
    Parameters p
        = wholeMatrix(dataset, BaseMatrix::column, { step(Multiply, { "2" }), step(Add, { "1" }) });
    p.transformFunctionDescriptions = QStringList { "X = 2 * X", "X = X + 1" };
    const RecordedRun recorded = run(p);
    QVERIFY(recorded.finished);
    QCOMPARE(recorded.linesOfType(LogListModel::Parameter),
        QStringList({ "dataset: \"D\"", "orientation: column", "number of variables selected: 2",
            "number of items selected: 3", "transform sequence: \"X = 2 * X\", \"X = X + 1\"",
            "transform number: 2" }));
    // Just the first and the last entry are fixed; how many updates come between them is left
    // open.
    QVERIFY(recorded.progress.size() >= 2);
    QCOMPARE(recorded.progress.first(), QStringLiteral("start 0 Transforming data 0 2"));
    QCOMPARE(recorded.progress.last(), QStringLiteral("stop 0"));
    // Row 2 held 200 and 201: 2 * 200 + 1 = 401 and 2 * 201 + 1 = 403.
    QCOMPARE(rowTexts(dataset, 2), QStringList({ "401", "403" }));
}

void TestTransformDataMatrix::finishesWhileEveryPoolThreadIsHeld()
{
    // Another command holds both pool threads: the pass must run in the worker thread instead
    // of waiting for one of them.
    QThreadPool *pool = QThreadPool::globalInstance();
    // Cleans up in its destructor because a failing QCOMPARE or QVERIFY leaves the test function
    // at once. Without it, the tasks would keep both threads and the pool its reduced size for the
    // tests that follow.
    struct Hold
    {
        QThreadPool *pool;
        int saved;
        // The two flags are shared with the tasks, which hold their own pointers, so a task can
        // still read them whatever happens to this object.
        std::shared_ptr<std::atomic<bool>> released = std::make_shared<std::atomic<bool>>(false);
        std::shared_ptr<std::atomic<int>> holding = std::make_shared<std::atomic<int>>(0);
        QList<QFuture<void>> futures;
        FunctionsForMultiThreading::TaskHandOff handOff;
        ~Hold()
        {
            *released = true;
            // The tasks are waited for after they have been released, as waiting first would last
            // until their own deadline. The size of the pool is restored last, when they are
            // through.
            for (QFuture<void> &future : futures)
                future.waitForFinished();
            handOff.collect();
            pool->setMaxThreadCount(saved);
        }
    } hold { pool, pool->maxThreadCount(), std::make_shared<std::atomic<bool>>(false),
        std::make_shared<std::atomic<int>>(0), {}, {} };
    // The old size was saved when hold was built, so it has to be built before this line.
    pool->setMaxThreadCount(2);
    for (int t = 0; t < 2; ++t)
        hold.futures.append(hold.handOff.run([released = hold.released, holding = hold.holding] {
            // Reports that this task has really got a thread; being queued would not be enough.
            ++*holding;
            // Let go past the run's deadline, in time for a hung pass to end while the run
            // waits for it to stop.
            const QDeadlineTimer deadline(HangGuard::ms + HangGuard::ms / 2);
            while (!*released && !deadline.hasExpired())
                QThread::msleep(1);
        }));
    // Waits until both tasks are running, with a limit. If the limit passes, the comparison below
    // fails instead of the test hanging.
    const QDeadlineTimer started(HangGuard::ms);
    while (*hold.holding < 2 && !started.hasExpired())
        QThread::msleep(1);
    QCOMPARE(hold.holding->load(), 2);

    const QSharedPointer<BaseDataset> dataset = grid(3, 3);
    // Both threads are still held during this run, so it can finish only if the pass gets by
    // without them.
    QVERIFY(run(wholeMatrix(dataset, BaseMatrix::column, { step(Add, { "1000" }) })).finished);
    QCOMPARE(rowTexts(dataset, 1), QStringList({ "1100", "1101", "1102" }));
}

// One thread and the ideal number are tried for both orientations. On a machine with a single core
// the two rows are the same case.
void TestTransformDataMatrix::concurrentPassLeavesEarlierCopiesAlone_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<BaseMatrix::Orientation>("orientation");
    for (const BaseMatrix::Orientation orientation : { BaseMatrix::column, BaseMatrix::row }) {
        const char *name = orientation == BaseMatrix::row ? "by rows" : "by columns";
        QTest::addRow("%s, one thread", name) << 1 << orientation;
        QTest::addRow("%s, ideal count", name) << QThread::idealThreadCount() << orientation;
    }
}

// Qt containers share their storage until somebody writes. A pass that writes from several threads
// must first give the matrix storage of its own, or the copies taken earlier would change along
// with it.
void TestTransformDataMatrix::concurrentPassLeavesEarlierCopiesAlone()
{
    QFETCH(int, threads);
    QFETCH(BaseMatrix::Orientation, orientation);
    QThreadPool *pool = QThreadPool::globalInstance();
    const int maximum = pool->maxThreadCount();
    pool->setMaxThreadCount(threads);

    const int rows = 200;
    const int columns = 64;
    const QSharedPointer<BaseDataset> dataset = grid(rows, columns);
    // Read through a pointer to const, so that looking at the elements does not itself detach the
    // shared storage and hide what the test is after.
    const auto *matrix = static_cast<const Matrix<double> *>(dataset->baseMatrix());
    // Copies that share the matrix's storage: the whole table, and single rows.
    const QVector<QVector<double>> before = matrix->elements();
    const QVector<double> row7 = matrix->elements().at(7);
    const QVector<double> row199 = matrix->elements().at(199);

    Parameters p = wholeMatrix(dataset, orientation, { step(Add, { "0.5" }) });
    auto *worker = new TransformDataMatrixWorkerClass(nullptr, &p);
    // Taken when the begin bracket arrives: the storage must be unshared after it.
    QVector<QVector<double>> atBegin;
    QStringList order;
    connect(
        worker, &BaseWorkerClass::matrixDataBeginChange, worker,
        [&] {
            order.append(QStringLiteral("begin"));
            atBegin = matrix->elements();
        },
        Qt::DirectConnection);
    // Element (3, 5) was 305. Reading 305.5 here shows that the results are in the matrix when the
    // end signal arrives, not some time later.
    connect(
        worker, &BaseWorkerClass::matrixDataEndChange, worker,
        [&] { order.append(QStringLiteral("end %1").arg(matrix->elements().at(3).at(5))); },
        Qt::DirectConnection);
    const RecordedRun recorded = runRecorded(worker);
    // Restored before the first check, because a failing check would leave the function and keep
    // the changed pool size.
    pool->setMaxThreadCount(maximum);
    QVERIFY(recorded.finished);

    QCOMPARE(order, QStringList({ "begin", "end 305.5" }));
    // The single rows are tested by one element each: 100 * 7 + 3 = 703 and 100 * 199 + 63 =
    // 19963.
    bool unchanged = atBegin == before && row7.at(3) == 703 && row199.at(63) == 19963;
    bool transformed = true;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            unchanged = unchanged && before.at(r).at(c) == 100.0 * r + c;
            // Adding 0.5 to whole numbers of this size is exact in a double, so == is the right
            // comparison.
            transformed = transformed && matrix->elements().at(r).at(c) == 100.0 * r + c + 0.5;
        }
    QVERIFY(unchanged);
    QVERIFY(transformed);
}

// Follows the choices from the widgets into the record and then into a run, so that a record which
// looks right but is used differently would be noticed.
void TestTransformDataMatrix::dialogFillsTheRecord()
{
    QSharedPointer<BaseDataset> dataset = grid(3, 2);
    // Takes row 1 out of the selection. The last argument of the dialog is true here, and the
    // lists must then offer r0 and r2 without r1.
    dataset->header(BaseMatrix::row).setSelectionStatus(1, false);
    TransformDataMatrixDialog dialog(nullptr, QStringLiteral("Transform data matrix"),
        QStringLiteral("transformDataMatrixDialog"), dataset, true);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Corvala 5 - Transform data matrix"));
    QCOMPARE(dialog.processOnlyValidNumbersBlock()->pointerToInternalComboBox()->currentText(),
        QStringLiteral("Enabled"));
    // Rows first: the selected rows are the variables, the columns the items.
    QCOMPARE(dialog.variablesBlock()->notSelectedModel()->itemsIdentifierAndNumber(),
        PairOfQStringListAndIntList({ "r0", "r2" }, { 0, 2 }));
    QCOMPARE(dialog.itemsBlock()->notSelectedModel()->itemsIdentifierAndNumber(),
        PairOfQStringListAndIntList({ "c0", "c1" }, { 0, 1 }));

    // Switching to columns swaps the roles: the columns become the variables, and the two selected
    // rows the items.
    dialog.findChild<QCheckBox *>(QStringLiteral("checkBox_column"))->click();
    QCOMPARE(dialog.orientationBlock()->selectedOrientation(), BaseMatrix::column);
    QCOMPARE(dialog.variablesBlock()->notSelectedModel()->itemsIdentifierAndNumber(),
        PairOfQStringListAndIntList({ "c0", "c1" }, { 0, 1 }));
    QCOMPARE(dialog.itemsBlock()->notSelectedModel()->itemsIdentifierAndNumber(),
        PairOfQStringListAndIntList({ "r0", "r2" }, { 0, 2 }));

    dialog.variablesBlock()->selectedModel()->setItemsIdentifierAndNumber({ "c1" }, { 1 });
    // The rows are given in the order 2, 0, and the record is expected to keep that order.
    dialog.itemsBlock()->selectedModel()->setItemsIdentifierAndNumber({ "r2", "r0" }, { 2, 0 });
    // The block starts at "Enabled"; index 1 is the other choice and must turn the flag in the
    // record off.
    dialog.processOnlyValidNumbersBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
    auto *combo = dialog.transformSequenceBlock()->findChild<QComboBox *>(
        QStringLiteral("comboBox_transformFunctions"));
    // The function is chosen before its parameter cell is looked up, since the cell belongs to
    // that function. The step joins the sequence only with the click on the add button.
    combo->setCurrentIndex(int(Multiply));
    QTest::keyClicks(dialog.transformSequenceBlock()
                         ->findChild<QTableWidget *>(QStringLiteral("tableWidget_parameters"))
                         ->cellWidget(0, 1),
        QStringLiteral("3"));
    QTest::mouseClick(
        dialog.transformSequenceBlock()->findChild<QToolButton *>(QStringLiteral("toolButton_add")),
        Qt::LeftButton);

    const Parameters &p = *static_cast<Parameters *>(dialog.parameters());
    QCOMPARE(p.baseDataset, dataset);
    QCOMPARE(p.orientation, BaseMatrix::column);
    QCOMPARE(p.variablesIdentifiersAndIndexes, PairOfQStringListAndIntList({ "c1" }, { 1 }));
    QCOMPARE(p.itemsIdentifiersAndIndexes, PairOfQStringListAndIntList({ "r2", "r0" }, { 2, 0 }));
    QVERIFY(!p.processOnlyValidNumbers);
    QCOMPARE(p.transformFunctionDescriptions, QStringList({ "X = 3 * X" }));
    QCOMPARE(p.transformFunctions.size(), 1);

    // The worker keeps its own copy of the record.
    Parameters copy = p;
    QVERIFY(run(copy).finished);
    // Column 1 is multiplied by 3 at rows 0 and 2: 1 becomes 3 and 201 becomes 603, while 101 in
    // row 1 stays.
    QCOMPARE(rowTexts(dataset, 0), QStringList({ "0", "3" }));
    QCOMPARE(rowTexts(dataset, 1), QStringList({ "100", "101" }));
    QCOMPARE(rowTexts(dataset, 2), QStringList({ "200", "603" }));
}

// The command gets a source that returns a null dataset. It has to return false, explain itself in
// the status bar and neither open a dialog nor start a worker.
void TestTransformDataMatrix::commandWithoutDatasetOnlySaysWhy()
{
    QStatusBar statusBar;
    int started = 0;
    bool dialogShown = false;
    // Bound to the status bar, so that it cannot outlive this test when no dialog comes.
    QTimer::singleShot(0, &statusBar, [&dialogShown] {
        // This runs only if an event loop turns, as it would under a modal dialog. Closing that
        // dialog keeps the test from hanging, and the flag makes it fail.
        if (QWidget *modal = QApplication::activeModalWidget()) {
            dialogShown = true;
            modal->close();
        }
    });
    QVERIFY(!OperationCommands::transformDataMatrix(
        nullptr, &statusBar, [] { return QSharedPointer<BaseDataset>(); }, false,
        [&started](BaseWorkerClass *worker) {
            // The function that starts a worker takes charge of it, so this one deletes the worker
            // it does not run.
            ++started;
            delete worker;
        }));
    QCOMPARE(statusBar.currentMessage(),
        QStringLiteral("could not transform data matrix, no dataset selected"));
    QCOMPARE(started, 0);
    QVERIFY(!dialogShown);
}

void TestTransformDataMatrix::commandStartsTheWorkerOfTheAcceptedDialog()
{
    // Clears the settings, so the geometry key found at the end must have been saved by this
    // dialog.
    TestSettings::clear();
    const QSharedPointer<BaseDataset> dataset = grid(2, 2);
    QString title;
    // The command blocks while its modal dialog is open, so the input is arranged beforehand: the
    // timer fires inside the dialog's event loop, fills in the fields and accepts it.
    QTimer::singleShot(0, [&title] {
        auto *dialog = qobject_cast<TransformDataMatrixDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        title = dialog->windowTitle();
        dialog->variablesBlock()->selectedModel()->setItemsIdentifierAndNumber({ "r1" }, { 1 });
        dialog->itemsBlock()->selectedModel()->setItemsIdentifierAndNumber({ "c0" }, { 0 });
        TransformSequenceBuildingBlockWidget *block = dialog->transformSequenceBlock();
        block->findChild<QComboBox *>(QStringLiteral("comboBox_transformFunctions"))
            ->setCurrentIndex(int(Multiply));
        QTest::keyClicks(block->findChild<QTableWidget *>(QStringLiteral("tableWidget_parameters"))
                             ->cellWidget(0, 1),
            QStringLiteral("3"));
        QTest::mouseClick(dialog->transformSequenceBlock()->findChild<QToolButton *>(
                              QStringLiteral("toolButton_add")),
            Qt::LeftButton);
        dialog->accept();
    });
    QStatusBar statusBar;
    RecordedRun recorded;
    // The worker runs to its end within the callback, so the record of the run is complete when
    // the command returns.
    QVERIFY(OperationCommands::transformDataMatrix(
        nullptr, &statusBar, [dataset] { return dataset; }, false,
        [&recorded](BaseWorkerClass *worker) { recorded = runRecorded(worker); }));
    QCOMPARE(title, QStringLiteral("Corvala 5 - Transform data matrix"));
    QVERIFY(recorded.finished);
    QVERIFY(statusBar.currentMessage().isEmpty());
    // The sequence is the fifth parameter line, after the dataset, the orientation and the two
    // counts.
    QCOMPARE(recorded.linesOfType(LogListModel::Parameter).at(4),
        QStringLiteral("transform sequence: \"X = 3 * X\""));
    QCOMPARE(rowTexts(dataset, 0), QStringList({ "0", "1" }));
    // Row 1, column 0 is the one chosen element: 100 * 3 = 300. Its neighbour 101 and row 0 stay
    // as they were.
    QCOMPARE(rowTexts(dataset, 1), QStringList({ "300", "101" }));
    // The dialog saved its settings under its identifier.
    QVERIFY(TestSettings::keys(QStringLiteral("transformDataMatrixDialog"))
                .contains(QStringLiteral("geometry")));
}

// In a dialog, Return normally triggers the default button. Pressed in a parameter cell, it must
// not close the dialog, while on the OK button it still has to.
void TestTransformDataMatrix::enterInAParameterCellKeepsTheDialog()
{
    const QSharedPointer<BaseDataset> dataset = grid(2, 2);
    TransformDataMatrixDialog dialog(nullptr, QStringLiteral("Transform data matrix"),
        QStringLiteral("transformDataMatrixDialog"), dataset, false);
    // show() returns at once, unlike exec(), so the test can send the keys itself. The window has
    // to be exposed first, because the keyboard focus depends on it.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, HangGuard::ms));
    dialog.variablesBlock()->selectedModel()->setItemsIdentifierAndNumber({ "r1" }, { 1 });
    dialog.itemsBlock()->selectedModel()->setItemsIdentifierAndNumber({ "c0" }, { 0 });
    TransformSequenceBuildingBlockWidget *block = dialog.transformSequenceBlock();
    block->findChild<QComboBox *>(QStringLiteral("comboBox_transformFunctions"))
        ->setCurrentIndex(int(Multiply));
    QWidget *cell
        = block->findChild<QTableWidget *>(QStringLiteral("tableWidget_parameters"))->cellWidget(0, 1);
    cell->setFocus();
    QTest::keyClicks(cell, QStringLiteral("3"));
    QTest::keyClick(cell, Qt::Key_Return);
    // Handles what the key press may have queued, so a delayed close would have happened before
    // the checks.
    QCoreApplication::processEvents();

    QVERIFY(dialog.isVisible());
    // 0 is the result before the dialog has been accepted, so together with the visible window it
    // shows that Return had no such effect.
    QCOMPARE(dialog.result(), 0);
    QTest::mouseClick(block->findChild<QToolButton *>(QStringLiteral("toolButton_add")),
        Qt::LeftButton);
    // Return must neither have added the step nor lost the typed 3: after one click on the add
    // button there is exactly one step, with the factor 3.
    const Parameters &p = *static_cast<Parameters *>(dialog.parameters());
    QCOMPARE(p.variablesIdentifiersAndIndexes, PairOfQStringListAndIntList({ "r1" }, { 1 }));
    QCOMPARE(p.itemsIdentifiersAndIndexes, PairOfQStringListAndIntList({ "c0" }, { 0 }));
    QCOMPARE(p.transformFunctionDescriptions, QStringList({ "X = 3 * X" }));

    // The counterpart: with the focus on OK the same key accepts the dialog, so Return is not
    // simply swallowed everywhere.
    QPushButton *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    ok->setFocus();
    QTest::keyClick(ok, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// Supplies main() with the application object that the widgets of the dialog tests need; the moc
// include belongs to the Q_OBJECT class defined above.
QTEST_MAIN(TestTransformDataMatrix)
#include "tst_transformdatamatrix.moc"
