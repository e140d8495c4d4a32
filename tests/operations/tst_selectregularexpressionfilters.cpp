/*
 * Checks the table widget in which a user enters regular expression filters, one per row, with
 * cells for mode, pattern, syntax, case sensitivity and target. A small fixture builds a dialog
 * around the widget, and the tests work it through real button clicks, key presses and cell
 * widgets. They then compare the cells, the filters read back from them, or the defaults kept in
 * the settings. Settings are cleared before each test, and tests that inspect stored values first
 * let the dialog go out of scope.
 */
#include "../dialogs/testdialog.h"

#include "dataset.h"
#include "selectregularexpressionfiltersbuildingblockwidget.h"

#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include <memory>

using Filter = SelectWithRegularExpressionWorkerClass::Filter;

namespace {

const QString dialogIdentifier = QStringLiteral("filtersDialog");
// The group path is built from the dialog identifier and the name "block" given to the widget
// below. Changing either one means changing this text too, or the settings checks look in the
// wrong place.
const QString blockGroup
    = QStringLiteral("filtersDialog_block/selectRegularExpressionFiltersBuildingBlockWidget");

// Rows g1, g2 with the row label "Symbol" and the column label "Batch", or no labels at all.
QSharedPointer<BaseDataset> dataset(bool withLabels)
{
    QSharedPointer<BaseDataset> dataset(new Dataset<double>());
    dataset->header(BaseMatrix::column).append(QStringList({ "S1" }));
    dataset->appendVector<double>(QStringLiteral("g1"), { 1 }, BaseMatrix::row);
    dataset->appendVector<double>(QStringLiteral("g2"), { 2 }, BaseMatrix::row);
    if (withLabels) {
        // Rows and columns carry different labels, so a list of targets shows which orientation it
        // was filled for.
        dataset->annotations(BaseMatrix::row)
            .appendValue(QStringLiteral("g1"), "Symbol", QVariant("p"));
        dataset->annotations(BaseMatrix::column)
            .appendValue(QStringLiteral("S1"), "Batch", QVariant("x"));
    }
    return dataset;
}

// A dialog around one filters block, as the select dialog builds it.
struct Block
{
    // Owns the dialog. The block pointer beside it is a plain reference into that dialog and must
    // not be used after the dialog is gone.
    std::unique_ptr<TestDialog> dialog;
    SelectRegularExpressionFiltersBuildingBlockWidget *block = nullptr;

    explicit Block(const QSharedPointer<BaseDataset> &dataset)
    {
        // The callback stores the new widget in the block member through the captured this. It has
        // to have run by the time the constructor returns, because setOrientation uses the pointer
        // right afterwards.
        dialog.reset(new TestDialog(dialogIdentifier, [this, dataset](TestDialog *d) {
            block
                = new SelectRegularExpressionFiltersBuildingBlockWidget(d, QStringLiteral("block"),
                    QStringLiteral("Select regular expression filters"), dataset);
            d->addBlock(block);
        }));
        block->setOrientation(BaseMatrix::row);
    }

    QTableWidget *table() const
    {
        return block->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    }

    // Clicks the real button, so the test takes the same route as a user. The new row goes to the
    // end of the table.
    void add() const
    {
        QTest::mouseClick(
            block->findChild<QToolButton *>(QStringLiteral("toolButton_add")), Qt::LeftButton);
    }

    void remove() const
    {
        QTest::mouseClick(
            block->findChild<QToolButton *>(QStringLiteral("toolButton_remove")), Qt::LeftButton);
    }

    // Columns 0 (mode), 2 (syntax) and 4 (target) hold combo boxes. For a cell with another kind
    // of widget the cast gives null, so the column has to be right before the result is used.
    QComboBox *combo(int row, int column) const
    {
        return qobject_cast<QComboBox *>(table()->cellWidget(row, column));
    }

    QLineEdit *pattern(int row) const
    {
        return qobject_cast<QLineEdit *>(table()->cellWidget(row, 1));
    }

    QCheckBox *caseSensitive(int row) const
    {
        return qobject_cast<QCheckBox *>(table()->cellWidget(row, 3));
    }

    // Collects the target texts in display order; the identifiers entry is expected first and the
    // annotation labels after it.
    QStringList applyOnTexts(int row) const
    {
        QStringList texts;
        for (int i = 0; i < combo(row, 4)->count(); ++i)
            texts.append(combo(row, 4)->itemText(i));
        return texts;
    }
};

} // namespace

class TestSelectRegularExpressionFilters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void theFormAndANewRow();
    void applyOnOffersTheIdentifiersAndEachLabel();
    void anOrientationChangeRefillsAndResetsEveryRow();
    void addingARowResetsTheOthersToIdentifiers();
    void removeTakesExactlyTheSelectedRows();
    void filtersAreReadFromTheCells();
    void theLastRowsChoicesAreRememberedAndWritten();
    void newRowsStartFromTheRememberedDefaults();
};

void TestSelectRegularExpressionFilters::initTestCase()
{
    TestSettings::setUpApplication();
}

// Runs before every test function. The widget remembers choices in the settings, so without this
// the last row of one test would decide how new rows start in the next.
void TestSelectRegularExpressionFilters::init()
{
    TestSettings::clear();
}

void TestSelectRegularExpressionFilters::theFormAndANewRow()
{
    Block b(dataset(true));
    QCOMPARE(
        b.block->objectName(), QStringLiteral("SelectRegularExpressionFiltersBuildingBlockWidget"));
    QCOMPARE(b.block->findChild<QLabel *>(QStringLiteral("label"))->text(),
        QStringLiteral("Select regular expression filters"));
    QTableWidget *table = b.table();
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(table->columnCount(), 5);
    QStringList headers;
    for (int c = 0; c < 5; ++c)
        headers.append(table->horizontalHeaderItem(c)->text());
    QCOMPARE(headers, QStringList({ "Mode", "Pattern", "Syntax", "Case sensitivity", "Apply on" }));

    b.add();
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(b.combo(0, 0)->currentText(), QStringLiteral("Optional"));
    QCOMPARE(b.combo(0, 0)->itemData(1).toInt(), 1);
    QCOMPARE(b.pattern(0)->text(), QString());
    QCOMPARE(b.combo(0, 2)->currentText(), QStringLiteral("Regular expression"));
    // The item data holds the QRegExp syntax value, not the position in the list: the first entry
    // carries RegExp2, whose value is not 0.
    QCOMPARE(b.combo(0, 2)->itemData(0).toInt(), int(QRegExp::RegExp2));
    QCOMPARE(b.combo(0, 2)->itemData(1).toInt(), int(QRegExp::Wildcard));
    QCOMPARE(b.combo(0, 2)->itemData(2).toInt(), int(QRegExp::FixedString));
    QCOMPARE(b.caseSensitive(0)->text(), QStringLiteral("Case sensitive"));
    QVERIFY(!b.caseSensitive(0)->isChecked());
}

void TestSelectRegularExpressionFilters::applyOnOffersTheIdentifiersAndEachLabel()
{
    Block bare(dataset(false));
    bare.add();
    QCOMPARE(bare.applyOnTexts(0), QStringList({ "Row identifiers in dataset" }));
    QCOMPARE(bare.combo(0, 4)->itemData(0, Qt::ForegroundRole).value<QBrush>().color(),
        QColor(244, 116, 66));
    // The identifiers entry carries no data, while a label entry carries the bare label name. That
    // difference lets a filter on identifiers be read back with an empty label, whatever the
    // display text says.
    QVERIFY(!bare.combo(0, 4)->itemData(0).isValid());

    Block labelled(dataset(true));
    labelled.add();
    QCOMPARE(labelled.applyOnTexts(0),
        QStringList({ "Row identifiers in dataset", "Values for row annotation label: Symbol" }));
    QCOMPARE(labelled.combo(0, 4)->itemData(1).toString(), QStringLiteral("Symbol"));
}

void TestSelectRegularExpressionFilters::anOrientationChangeRefillsAndResetsEveryRow()
{
    Block b(dataset(true));
    b.add();
    b.add();
    // Both rows are moved off the first entry, so that finding index 0 after the orientation
    // change proves a reset and not just an untouched default.
    b.combo(0, 4)->setCurrentIndex(1);
    b.combo(1, 4)->setCurrentIndex(1);
    b.block->setOrientation(BaseMatrix::column);
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(b.applyOnTexts(row),
            QStringList(
                { "Column identifiers in dataset", "Values for column annotation label: Batch" }));
        QCOMPARE(b.combo(row, 4)->currentIndex(), 0);
        QCOMPARE(b.combo(row, 4)->itemData(1).toString(), QStringLiteral("Batch"));
    }
    // A row added now follows the orientation last given.
    b.add();
    QCOMPARE(b.applyOnTexts(2).first(), QStringLiteral("Column identifiers in dataset"));
}

void TestSelectRegularExpressionFilters::addingARowResetsTheOthersToIdentifiers()
{
    Block b(dataset(true));
    b.add();
    b.combo(0, 4)->setCurrentIndex(1);
    // Adding a row discards the target chosen in row 0. Tests that need a particular target
    // therefore add all their rows first and choose afterwards.
    b.add();
    QCOMPARE(b.combo(0, 4)->currentIndex(), 0);
    QCOMPARE(b.combo(1, 4)->currentIndex(), 0);
}

void TestSelectRegularExpressionFilters::removeTakesExactlyTheSelectedRows()
{
    Block b(dataset(false));
    for (const char *text : { "a", "b", "c", "d" }) {
        b.add();
        QTest::keyClicks(b.pattern(b.table()->rowCount() - 1), text);
    }
    // Rows 3 and then 1, counted from 1.
    QItemSelectionModel *selection = b.table()->selectionModel();
    // Selected out of order to catch index shifts. If "a" at index 0 were removed first, "c" would
    // move to index 1 and a later removal at index 2 would take "d" instead.
    selection->select(
        b.table()->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(
        b.table()->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    b.remove();
    QCOMPARE(b.table()->rowCount(), 2);
    QCOMPARE(b.pattern(0)->text(), QStringLiteral("b"));
    QCOMPARE(b.pattern(1)->text(), QStringLiteral("d"));

    // Nothing selected: nothing removed.
    selection->clearSelection();
    b.remove();
    QCOMPARE(b.table()->rowCount(), 2);
}

void TestSelectRegularExpressionFilters::filtersAreReadFromTheCells()
{
    Block b(dataset(true));
    QVERIFY(b.block->getFilters().isEmpty());
    b.add();
    b.add();
    // Row 0 changes only mode and pattern and so shows the defaults for the rest; row 1 keeps the
    // optional mode and changes syntax, case sensitivity and target.
    b.combo(0, 0)->setCurrentIndex(1);
    QTest::keyClicks(b.pattern(0), QStringLiteral("a.*"));
    b.combo(1, 2)->setCurrentIndex(2);
    b.caseSensitive(1)->setChecked(true);
    b.combo(1, 4)->setCurrentIndex(1);
    QTest::keyClicks(b.pattern(1), QStringLiteral("x"));

    const QList<Filter> filters = b.block->getFilters();
    QCOMPARE(filters.size(), 2);
    QCOMPARE(filters.at(0).mode, 1);
    // An empty label means the filter applies to the identifiers themselves.
    QCOMPARE(filters.at(0).annotationLabel, QString());
    QCOMPARE(filters.at(0).regExp.pattern(), QStringLiteral("a.*"));
    QCOMPARE(filters.at(0).regExp.patternSyntax(), QRegExp::RegExp2);
    QCOMPARE(filters.at(0).regExp.caseSensitivity(), Qt::CaseInsensitive);
    QCOMPARE(filters.at(1).mode, 0);
    QCOMPARE(filters.at(1).annotationLabel, QStringLiteral("Symbol"));
    QCOMPARE(filters.at(1).regExp.patternSyntax(), QRegExp::FixedString);
    QCOMPARE(filters.at(1).regExp.caseSensitivity(), Qt::CaseSensitive);
    // An empty pattern matches only an empty value.
    b.add();
    const Filter empty = b.block->getFilters().at(2);
    QVERIFY(empty.regExp.exactMatch(QString()));
    QVERIFY(!empty.regExp.exactMatch(QStringLiteral("a")));
}

void TestSelectRegularExpressionFilters::theLastRowsChoicesAreRememberedAndWritten()
{
    {
        Block b(dataset(false));
        // Each pair is a mode index and a syntax index. The last pair, 1 and 0, differs from both
        // earlier ones, so the remembered defaults can only have come from the last row.
        const QList<QPair<int, int>> rows = { { 1, 1 }, { 0, 2 }, { 1, 0 } };
        for (int row = 0; row < rows.size(); ++row) {
            b.add();
            b.combo(row, 0)->setCurrentIndex(rows.at(row).first);
            b.combo(row, 2)->setCurrentIndex(rows.at(row).second);
        }
        QCOMPARE(b.combo(0, 2)->currentText(), QStringLiteral("Wildcard"));
        QCOMPARE(b.combo(1, 2)->currentText(), QStringLiteral("Fixed string"));
        b.block->getFilters();
        // Read only after getFilters: a new row now starts as the last one read.
        b.add();
        QCOMPARE(b.combo(3, 0)->currentIndex(), 1);
        QCOMPARE(b.combo(3, 2)->currentIndex(), 0);
    }
    // The block has gone out of scope by now, so these are the values left behind after the dialog
    // was destroyed.
    QCOMPARE(TestSettings::keys(blockGroup),
        QStringList({ "defaultIndexForComboBox_mode", "defaultIndexForComboBox_syntax",
            "defaultStatusForCheckBox_caseSensitivity" }));
    QCOMPARE(TestSettings::value(blockGroup, "defaultIndexForComboBox_mode").toInt(), 1);
    QCOMPARE(TestSettings::value(blockGroup, "defaultIndexForComboBox_syntax").toInt(), 0);
    QCOMPARE(TestSettings::value(blockGroup, "defaultStatusForCheckBox_caseSensitivity").toBool(),
        false);
}

void TestSelectRegularExpressionFilters::newRowsStartFromTheRememberedDefaults()
{
    // Stored before the block is built so that it can pick them up. None equals the built-in
    // default: mode 1 is "Required" and syntax 2 is "Fixed string".
    TestSettings::setValue(blockGroup, "defaultIndexForComboBox_mode", 1);
    TestSettings::setValue(blockGroup, "defaultIndexForComboBox_syntax", 2);
    TestSettings::setValue(blockGroup, "defaultStatusForCheckBox_caseSensitivity", true);
    {
        Block b(dataset(false));
        b.add();
        QCOMPARE(b.combo(0, 0)->currentText(), QStringLiteral("Required"));
        QCOMPARE(b.combo(0, 2)->currentText(), QStringLiteral("Fixed string"));
        // The case-sensitivity default is kept, not applied.
        QVERIFY(!b.caseSensitive(0)->isChecked());
    }
    // A dialog closed without reading the filters writes back what it read.
    QCOMPARE(TestSettings::value(blockGroup, "defaultIndexForComboBox_mode").toInt(), 1);
    // The one row was never read with getFilters, so the stored values must come through
    // unchanged, including the case sensitivity that the row's check box did not show.
    QCOMPARE(TestSettings::value(blockGroup, "defaultIndexForComboBox_syntax").toInt(), 2);
    QCOMPARE(
        TestSettings::value(blockGroup, "defaultStatusForCheckBox_caseSensitivity").toBool(), true);
}

QTEST_MAIN(TestSelectRegularExpressionFilters)
#include "tst_selectregularexpressionfilters.moc"
