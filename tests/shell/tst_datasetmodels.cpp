/*
 * Checks the matrix model, the annotations models and their filter proxies against small datasets.
 * init() builds a fresh fixture dataset with one matrix model and two annotations models on it,
 * and cleanup() takes them down again. The three models share that dataset, so an edit through one
 * is checked through another or in the dataset itself. A model tester runs along with the models
 * and reports breaches of the item model rules as test failures.
 */
#include "annotationsmodel.h"
#include "annotationssortfilterproxymodel.h"
#include "datasetfixture.h"
#include "matrixmodel.h"
#include "matrixsortfilterproxymodel.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

class TestDatasetModels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init() before and cleanup() after each test function, and for each data row,
    // so no test sees the edits of another.
    void init();
    void cleanup();
    void matrixRoles();
    void annotationsRoles();
    void emptyDatasetAnswersForItsHeaders();
    void nestedResetsStaySilent();
    void insertRowsAddsSelectedZeroRows();
    void removeOutOfRangeAnnouncesNothing();
    void renameToExistingLabelIsRefused();
    void repeatedIdentifiersShareValues();
    void typedEdits_data();
    void typedEdits();
    void proxiesHideDeselected();
    void insertAndRemoveLabels();
    void headerAheadOfMatrixReadsNothing();

private:
    void attach(QAbstractItemModel *model);

    QSharedPointer<BaseDataset> d_dataset;
    // The models have no parent, so cleanup() has to delete them.
    MatrixModel *d_matrix = nullptr;
    AnnotationsModel *d_rows = nullptr;
    AnnotationsModel *d_columns = nullptr;
};

void TestDatasetModels::attach(QAbstractItemModel *model)
{
    // Parented to the model: it watches the model for as long as the model lives.
    new QAbstractItemModelTester(
        model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
}

void TestDatasetModels::initTestCase()
{
    // A signal spy can only record argument types that the meta-type system knows, and
    // headerDataChanged carries a Qt::Orientation.
    qRegisterMetaType<Qt::Orientation>();
}

void TestDatasetModels::init()
{
    d_dataset = makeFixtureDataset();
    d_matrix = new MatrixModel(nullptr, d_dataset);
    d_rows = new AnnotationsModel(nullptr, d_dataset, BaseMatrix::row);
    d_columns = new AnnotationsModel(nullptr, d_dataset, BaseMatrix::column);
    attach(d_matrix);
    attach(d_rows);
    attach(d_columns);
}

void TestDatasetModels::cleanup()
{
    // The models go first, together with the testers that are their children, and only then does
    // the test drop its hold on the dataset.
    delete d_matrix;
    delete d_rows;
    delete d_columns;
    d_dataset.clear();
}

// In the fixture r1 and c2 are deselected, which decides the colours expected here.
void TestDatasetModels::matrixRoles()
{
    QCOMPARE(d_matrix->rowCount(), 2);
    QCOMPARE(d_matrix->columnCount(), 3);
    QCOMPARE(d_matrix->index(1, 2).data(Qt::StatusTipRole).toString(),
        QString("row index 1, column index 2 - \"r1\", \"c2\""));
    // A cell is gray as soon as its row or its column is deselected: (0, 2) because of c2, (1, 0)
    // because of r1. Only (0, 0) has both selected and is black.
    QCOMPARE(d_matrix->index(0, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    QCOMPARE(d_matrix->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    QCOMPARE(d_matrix->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    // Headers mark a deselected entry in red, not in gray.
    QCOMPARE(d_matrix->headerData(2, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
        QColor(Qt::red));
    QCOMPARE(d_matrix->headerData(0, Qt::Vertical, Qt::ForegroundRole).value<QColor>(),
        QColor(Qt::black));
    QCOMPARE(
        d_matrix->headerData(1, Qt::Horizontal, Qt::StatusTipRole).toString(), QString("index 1"));
    QCOMPARE(d_matrix->headerData(1, Qt::Horizontal).toString(), QString("c1"));
    // Sections just past the end and below zero give an invalid variant.
    QVERIFY(!d_matrix->headerData(3, Qt::Horizontal).isValid());
    QVERIFY(!d_matrix->headerData(-1, Qt::Vertical).isValid());
    // The edit role hands out text, whereas the display role further down keeps the number.
    const QVariant edit = d_matrix->index(0, 1).data(Qt::EditRole);
    QCOMPARE(edit.userType(), int(QMetaType::QString));
    QCOMPARE(edit.toString(), QString("2"));
    QCOMPARE(d_matrix->index(1, 1).data().toDouble(), 5.0);
    QVERIFY(d_matrix->flags(d_matrix->index(0, 0)) & Qt::ItemIsEditable);
    QVERIFY(!d_matrix->index(0, 0).data(Qt::ToolTipRole).isValid());
}

// In both orientations the rows of an annotations model are identifiers and its columns are
// labels, so the column annotations have 3 rows (c0 to c2) and 2 columns (L0, L1).
void TestDatasetModels::annotationsRoles()
{
    QCOMPARE(d_rows->rowCount(), 2);
    QCOMPARE(d_rows->columnCount(), 1);
    QCOMPARE(d_columns->rowCount(), 3);
    QCOMPARE(d_columns->columnCount(), 2);
    QCOMPARE(d_rows->headerData(0, Qt::Vertical, Qt::StatusTipRole).toString(),
        QString("identifier index 0"));
    QCOMPARE(d_rows->headerData(0, Qt::Horizontal, Qt::StatusTipRole).toString(),
        QString("label index 0"));
    QCOMPARE(d_rows->index(0, 0).data(Qt::StatusTipRole).toString(),
        QString("identifier index 0, label index 0 - \"r0\", \"g\""));
    QCOMPARE(d_rows->index(0, 0).data().toString(), QString("x"));
    // r1 has no value for "g". Display gives an invalid variant for it, but the edit role still
    // gives a string, which is empty.
    QVERIFY(!d_rows->index(1, 0).data().isValid());
    const QVariant edit = d_rows->index(1, 0).data(Qt::EditRole);
    QCOMPARE(edit.userType(), int(QMetaType::QString));
    QVERIFY(edit.toString().isEmpty());
    QCOMPARE(
        d_rows->headerData(1, Qt::Vertical, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QCOMPARE(d_rows->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    QCOMPARE(d_columns->headerData(1, Qt::Horizontal).toString(), QString("L1"));
    QVERIFY(!d_columns->headerData(2, Qt::Horizontal).isValid());
    QVERIFY(!d_columns->headerData(3, Qt::Vertical).isValid());
}

// Column identifiers without a single row of data: the counts and header texts come from the
// headers, and no cell exists.
void TestDatasetModels::emptyDatasetAnswersForItsHeaders()
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset->header(BaseMatrix::column).append(QStringList { "a", "b" });
    MatrixModel model(nullptr, dataset);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("b"));
    QVERIFY(!model.index(0, 0).isValid());
}

// beginReset() and endReset() may be nested. Only the outermost pair is announced, and in between
// the model shows itself as empty and refuses edits.
void TestDatasetModels::nestedResetsStaySilent()
{
    QSignalSpy aboutToReset(d_matrix, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(d_matrix, &QAbstractItemModel::modelReset);
    // Taken before the reset, so it is a valid index, and the refusal of setData below is due to
    // the reset alone.
    const QModelIndex cell = d_matrix->index(0, 0);
    d_matrix->beginReset();
    QCOMPARE(d_matrix->rowCount(), 0);
    QCOMPARE(d_matrix->columnCount(), 0);
    QVERIFY(!d_matrix->setData(cell, 7, Qt::EditRole));
    QVERIFY(!d_matrix->headerData(0, Qt::Vertical).isValid());
    QVERIFY(!d_matrix->insertRows(0, 1));
    d_matrix->beginReset();
    d_matrix->endReset();
    // One end of two: still silent.
    QCOMPARE(d_matrix->rowCount(), 0);
    QCOMPARE(reset.count(), 0);
    d_matrix->endReset();
    QCOMPARE(aboutToReset.count(), 1);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(d_matrix->rowCount(), 2);
    QCOMPARE(d_matrix->index(0, 0).data().toDouble(), 1.0);
    // An unpaired end is ignored.
    d_matrix->endReset();
    QCOMPARE(reset.count(), 1);
    // The insertion refused during the reset has left no row behind. The count of 2 includes the
    // deselected r1.
    QCOMPARE(d_dataset->header(BaseMatrix::row).count(false), 2);

    d_rows->beginReset();
    QCOMPARE(d_rows->rowCount(), 0);
    QVERIFY(!d_rows->setData(d_rows->index(0, 0), "y"));
    d_rows->endReset();
    QCOMPARE(d_rows->index(0, 0).data().toString(), QString("x"));
}

void TestDatasetModels::insertRowsAddsSelectedZeroRows()
{
    QSignalSpy inserted(d_matrix, &QAbstractItemModel::rowsInserted);
    // Three rows go in before row 1: they become rows 1 to 3, and r1 moves from row 1 to row 4.
    QVERIFY(d_matrix->insertRows(1, 3));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 1);
    QCOMPARE(inserted.at(0).at(2).toInt(), 3);
    QCOMPARE(d_matrix->rowCount(), 5);
    const Header &rows = d_dataset->header(BaseMatrix::row);
    // New rows get generated identifiers of ten ASCII letters or digits.
    const QRegularExpression pattern("^[A-Za-z0-9]{10}$");
    for (int row = 1; row <= 3; ++row) {
        QVERIFY(pattern.match(rows.identifier(row)).hasMatch());
        QVERIFY(rows.isSelected(row));
        for (int column = 0; column < 3; ++column)
            QCOMPARE(d_matrix->index(row, column).data().toDouble(), 0.0);
    }
    QCOMPARE(rows.identifier(0), QString("r0"));
    QCOMPARE(rows.identifier(4), QString("r1"));
    // The value of r1 in c2 has moved along with its identifier.
    QCOMPARE(d_matrix->index(4, 2).data().toDouble(), 6.0);
    // The row annotations model sees the same identifiers.
    QCOMPARE(d_rows->rowCount(), 5);

    // A position equal to the column count appends.
    QVERIFY(d_matrix->insertColumns(3, 1));
    QCOMPARE(d_matrix->columnCount(), 4);
    QCOMPARE(d_matrix->index(0, 3).data().toDouble(), 0.0);
}

// A removal that does not fit entirely is refused as a whole, before views are told of it. An
// announcement without a removal would leave them out of step with the model.
void TestDatasetModels::removeOutOfRangeAnnouncesNothing()
{
    QSignalSpy aboutToRemove(d_matrix, &QAbstractItemModel::rowsAboutToBeRemoved);
    QVERIFY(!d_matrix->removeRows(5, 1));
    // Row 1 exists but row 2 does not, and row 1 is not removed on its own.
    QVERIFY(!d_matrix->removeRows(1, 2));
    QVERIFY(!d_matrix->removeColumns(-1, 1));
    QCOMPARE(aboutToRemove.count(), 0);
    QCOMPARE(d_matrix->rowCount(), 2);

    // Removing a row of annotations removes the identifier from the dataset, and the matrix row
    // with it: the first value is then 4, which was the first of r1.
    QVERIFY(d_rows->removeRows(0, 1));
    QCOMPARE(d_dataset->header(BaseMatrix::row).identifier(0), QString("r1"));
    // The values of an identifier that left the header go with it.
    QVERIFY(!d_dataset->annotations(BaseMatrix::row).value("r0", "g").isValid());
    QCOMPARE(d_dataset->baseMatrix()->valueAsVariant(0, 0).toDouble(), 4.0);
}

// Labels must stay unique, so the second label cannot become "L0" but can become "L2".
void TestDatasetModels::renameToExistingLabelIsRefused()
{
    QSignalSpy changed(d_columns, &QAbstractItemModel::headerDataChanged);
    QVERIFY(!d_columns->setHeaderData(1, Qt::Horizontal, "L0"));
    QCOMPARE(d_dataset->annotations(BaseMatrix::column).labels(), QStringList({ "L0", "L1" }));
    // The refused rename is signalled too, which makes a view read the unchanged label again.
    QCOMPARE(changed.count(), 1);
    QVERIFY(d_columns->setHeaderData(1, Qt::Horizontal, "L2"));
    QCOMPARE(d_dataset->annotations(BaseMatrix::column).labels(), QStringList({ "L0", "L2" }));
    // Header edits are accepted in the edit role, which is the default of the calls above, but not
    // in the display role.
    QVERIFY(!d_columns->setHeaderData(1, Qt::Horizontal, "L3", Qt::DisplayRole));

    QVERIFY(d_columns->setHeaderData(0, Qt::Vertical, "k0"));
    QCOMPARE(d_dataset->header(BaseMatrix::column).identifier(0), QString("k0"));
    // Set through the matrix model and read through the row annotations, as both use the same
    // header.
    QVERIFY(d_matrix->setHeaderData(0, Qt::Vertical, "q0"));
    QCOMPARE(d_rows->headerData(0, Qt::Vertical).toString(), QString("q0"));
}

// Annotation values belong to the identifier and not to the row. Once r1 is renamed to r0, both
// rows show "x", and an edit in either one changes both.
void TestDatasetModels::repeatedIdentifiersShareValues()
{
    d_dataset->header(BaseMatrix::row).setIdentifier(1, "r0");
    QCOMPARE(d_rows->index(1, 0).data().toString(), QString("x"));
    QVERIFY(d_rows->setData(d_rows->index(1, 0), "z"));
    QCOMPARE(d_rows->index(0, 0).data().toString(), QString("z"));
    QCOMPARE(d_rows->index(1, 0).data().toString(), QString("z"));
}

void TestDatasetModels::typedEdits_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Fallbacks: 0 for integer types, NaN for floating types; never a wrapped value.
    QTest::newRow("short, not a number") << int(QMetaType::Short) << "abc" << 0.0;
    // A short ends at 32767. Wrapped round, 70000 would become 70000 - 65536 = 4464, and the test
    // expects 0 in its place.
    QTest::newRow("short, out of range") << int(QMetaType::Short) << "70000" << 0.0;
    QTest::newRow("short, number") << int(QMetaType::Short) << "12" << 12.0;
    QTest::newRow("double, not a number") << int(QMetaType::Double) << "abc" << nan;
    QTest::newRow("double, number") << int(QMetaType::Double) << "2.5" << 2.5;
}

// The cell starts with 5, so a 0 or NaN found afterwards was put there by the edit.
void TestDatasetModels::typedEdits()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(double, expected);
    QSharedPointer<BaseDataset> dataset;
    if (type == QMetaType::Short) {
        dataset.reset(new Dataset<short>());
        dataset->header(BaseMatrix::column).append("c0");
        dataset->appendVector<short>("r0", QVector<short> { 5 }, BaseMatrix::row);
    } else {
        dataset.reset(new Dataset<double>());
        dataset->header(BaseMatrix::column).append("c0");
        dataset->appendVector<double>("r0", QVector<double> { 5 }, BaseMatrix::row);
    }
    MatrixModel model(nullptr, dataset);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Text that is no number is not refused: setData returns true, stores the fallback and signals
    // one change.
    QVERIFY(model.setData(model.index(0, 0), text, Qt::EditRole));
    QCOMPARE(changed.count(), 1);
    const QVariant stored = model.index(0, 0).data();
    // The model hands out a short as an int variant.
    if (type == QMetaType::Short)
        QCOMPARE(stored.userType(), int(QMetaType::Int));
    // NaN does not equal itself, so it is tested with isnan.
    if (std::isnan(expected))
        QVERIFY(std::isnan(stored.toDouble()));
    else
        QCOMPARE(stored.toDouble(), expected);
    QVERIFY(!model.setData(model.index(0, 0), text, Qt::DisplayRole));
}

void TestDatasetModels::proxiesHideDeselected()
{
    // The proxies are local, so they are gone before cleanup() deletes their source models.
    MatrixSortFilterProxyModel matrixProxy;
    AnnotationsSortFilterProxyModel rowsProxy;
    AnnotationsSortFilterProxyModel columnsProxy;
    matrixProxy.setSourceModel(d_matrix);
    rowsProxy.setSourceModel(d_rows);
    columnsProxy.setSourceModel(d_columns);
    attach(&matrixProxy);
    attach(&rowsProxy);
    attach(&columnsProxy);
    QCOMPARE(matrixProxy.rowCount(), 2);
    matrixProxy.setShowSelectedOnly(true);
    rowsProxy.setShowSelectedOnly(true);
    columnsProxy.setShowSelectedOnly(true);
    QVERIFY(matrixProxy.showSelectedOnly());
    // The flag takes effect at the next reset of the source.
    QCOMPARE(matrixProxy.rowCount(), 2);
    // The resets of the annotations models enclose that of the matrix model, so every source of a
    // proxy is reset once after the flag was set.
    for (AnnotationsModel *model : { d_rows, d_columns })
        model->beginReset();
    d_matrix->beginReset();
    d_matrix->endReset();
    for (AnnotationsModel *model : { d_rows, d_columns })
        model->endReset();
    // What remains is r0 with c0 and c1.
    QCOMPARE(matrixProxy.rowCount(), 1);
    QCOMPARE(matrixProxy.columnCount(), 2);
    QCOMPARE(matrixProxy.headerData(1, Qt::Horizontal).toString(), QString("c1"));
    // The filter hides identifiers and never labels: "g" stays for the one row left, and L0 and L1
    // stay for c0 and c1.
    QCOMPARE(rowsProxy.rowCount(), 1);
    QCOMPARE(rowsProxy.columnCount(), 1);
    QCOMPARE(columnsProxy.rowCount(), 2);
    QCOMPARE(columnsProxy.columnCount(), 2);
}

void TestDatasetModels::insertAndRemoveLabels()
{
    QSignalSpy aboutToRemove(d_columns, &QAbstractItemModel::columnsAboutToBeRemoved);
    // Two generated labels go in between L0 and L1, which stay first and last.
    QVERIFY(d_columns->insertColumns(1, 2));
    QCOMPARE(d_columns->columnCount(), 4);
    const QStringList labels = d_dataset->annotations(BaseMatrix::column).labels();
    QCOMPARE(labels.first(), QString("L0"));
    QCOMPARE(labels.last(), QString("L1"));
    QVERIFY(QRegularExpression("^[A-Za-z0-9]{10}$").match(labels.at(1)).hasMatch());
    // From column 3 only one of the four columns is left, so removing two is refused without an
    // announcement.
    QVERIFY(!d_columns->removeColumns(3, 2));
    QCOMPARE(aboutToRemove.count(), 0);
    QVERIFY(d_columns->removeColumns(1, 2));
    QCOMPARE(d_dataset->annotations(BaseMatrix::column).labels(), QStringList({ "L0", "L1" }));
}

void TestDatasetModels::headerAheadOfMatrixReadsNothing()
{
    // A header that ran ahead of its matrix must not make the model read out of range.
    d_dataset->header(BaseMatrix::row).append("extra");
    // The header now names three rows while the matrix has two, so row 2 has a header text but no
    // value, no flags and no way to be edited.
    QVERIFY(!d_matrix->index(2, 0).data().isValid());
    QCOMPARE(d_matrix->flags(d_matrix->index(2, 0)), Qt::NoItemFlags);
    QVERIFY(!d_matrix->setData(d_matrix->index(2, 0), 1.0));
    QCOMPARE(d_matrix->headerData(2, Qt::Vertical).toString(), QString("extra"));
}

QTEST_MAIN(TestDatasetModels)
#include "tst_datasetmodels.moc"
