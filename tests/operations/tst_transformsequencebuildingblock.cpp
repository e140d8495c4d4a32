/*
 * Tests the widget that builds a sequence of transformation steps, driving it by clicks and key
 * events and reading the result from its tables and callables. A small fixture creates the dialog
 * with the widget in it and wraps the usual actions; each test builds its own, so no steps or
 * typed values carry over. A typical pass chooses a function, types its parameters, adds the step
 * and then checks that label, description and callable still agree row by row.
 */
#include "../dialogs/testdialog.h"

#include "transformsequencebuildingblockwidget.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// The block inside a dialog, driven through its widgets as a user would.
struct Block
{
    // Before the dialog, whose construction sets it.
    TransformSequenceBuildingBlockWidget *widget = nullptr;
    // The callback runs while this member is being constructed and writes to widget through the
    // captured this. Were widget declared after dialog, its nullptr initializer would run later
    // and wipe the pointer.
    TestDialog dialog { QStringLiteral("sequenceTest"), [this](TestDialog *d) {
                           widget = new TransformSequenceBuildingBlockWidget(d,
                               QStringLiteral("transformSequenceBuildingBlockWidget"),
                               QStringLiteral("Steps"));
                           d->addBlock(widget);
                       } };

    QComboBox *combo() const
    {
        return widget->findChild<QComboBox *>(QStringLiteral("comboBox_transformFunctions"));
    }
    QTableWidget *steps() const
    {
        return widget->findChild<QTableWidget *>(QStringLiteral("tableWidget_transformFunctions"));
    }
    QTableWidget *parameters() const
    {
        return widget->findChild<QTableWidget *>(QStringLiteral("tableWidget_parameters"));
    }
    // Column 0 of the parameter table holds the label and column 1 the editor. The result is
    // nullptr for a row the current function does not have.
    QLineEdit *editor(int row) const
    {
        return qobject_cast<QLineEdit *>(parameters()->cellWidget(row, 1));
    }
    void choose(int index)
    {
        combo()->setCurrentIndex(index);
    }
    void type(int row, const QString &text)
    {
        // Key events go through the editor's validator as a user's typing does, which setText()
        // would bypass.
        QTest::keyClicks(editor(row), text);
    }
    void add()
    {
        QTest::mouseClick(
            widget->findChild<QToolButton *>(QStringLiteral("toolButton_add")), Qt::LeftButton);
    }
    void remove(const QList<int> &rows)
    {
        // Earlier selections are dropped so that only the given rows go. They are selected one by
        // one in the given order, and an empty list clicks with nothing selected.
        steps()->clearSelection();
        for (int row : rows)
            steps()->selectionModel()->select(steps()->model()->index(row, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::mouseClick(
            widget->findChild<QToolButton *>(QStringLiteral("toolButton_remove")), Qt::LeftButton);
    }
    // Adds "X = X + value".
    void addAddition(const QString &value)
    {
        choose(0);
        // Choosing function 0 again signals no change, so the last value may still be in the
        // editor; without clear(), typing 2 after 1 could give 12.
        editor(0)->clear();
        type(0, value);
        add();
    }
    QStringList column(int c) const
    {
        QStringList texts;
        for (int row = 0; row < steps()->rowCount(); ++row)
            texts.append(steps()->item(row, c)->text());
        return texts;
    }
    // Each step applied on its own to x.
    QVector<double> appliedOneByOne(double x) const
    {
        QVector<double> results;
        for (const auto &step : widget->formatedTransformFunctionList()) {
            // A fresh vector per step keeps the results independent, so each number shows which
            // callable stands at that position.
            QVector<double> vector { x };
            step(vector);
            results.append(vector.at(0));
        }
        return results;
    }
};

QStringList completions(QCompleter *completer)
{
    // Reads the completer's filtered model, which holds the matches for its current prefix rather
    // than the whole list of functions.
    QStringList texts;
    for (int row = 0; row < completer->completionModel()->rowCount(); ++row)
        texts.append(completer->completionModel()->index(row, 0).data().toString());
    return texts;
}

} // namespace

class TestTransformSequenceBuildingBlock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startsAtTheFirstFunction();
    void addingWithoutValueAddsZero();
    void valuesOutliveTheEmptyEditor();
    void removingTheFirstRenamesTheNew();
    void removingRowsKeepsTheOthersWithTheirCallables_data();
    void removingRowsKeepsTheOthersWithTheirCallables();
    void removingEveryRow();
    void completerMatchesAnyPartInAnyCase_data();
    void completerMatchesAnyPartInAnyCase();
    void unknownTextAddsNoEntry();
    void indexOutsideTheFunctionsAddsNothing();
};

void TestTransformSequenceBuildingBlock::initTestCase()
{
    TestSettings::setUpApplication();
    TestSettings::clear();
}

void TestTransformSequenceBuildingBlock::startsAtTheFirstFunction()
{
    Block block;
    QCOMPARE(block.combo()->count(), 18);
    QCOMPARE(block.combo()->currentText(), QStringLiteral("X = X + #a"));
    QCOMPARE(block.widget->findChild<QLabel *>(QStringLiteral("label"))->text(),
        QStringLiteral("Steps"));
    QCOMPARE(block.parameters()->rowCount(), 1);
    QCOMPARE(block.parameters()->item(0, 0)->text(), QStringLiteral("#a"));
    QVERIFY(block.editor(0)->text().isEmpty());
    QCOMPARE(block.steps()->horizontalHeaderItem(1)->text(), QStringLiteral("Transform function"));

    block.choose(10);
    QCOMPARE(block.parameters()->rowCount(), 4);
    QCOMPARE(block.parameters()->item(3, 0)->text(),
        QStringLiteral("new value for upper percentile #d"));
    // Function 7 centers on the mean and has no parameters, so the table must lose the four rows
    // of function 10.
    block.choose(7);
    QCOMPARE(block.parameters()->rowCount(), 0);
}

void TestTransformSequenceBuildingBlock::addingWithoutValueAddsZero()
{
    Block block;
    block.add();
    QCOMPARE(block.column(0), QStringList({ "First apply" }));
    // The description leaves the missing value blank, while the callable uses 0 and keeps 3
    // unchanged.
    QCOMPARE(
        block.widget->functionDescriptionsWithParametersReplacement(), QStringList({ "X = X + " }));
    QCOMPARE(block.appliedOneByOne(3), QVector<double>({ 3 }));
}

void TestTransformSequenceBuildingBlock::valuesOutliveTheEmptyEditor()
{
    Block block;
    block.type(0, QStringLiteral("5"));
    // Switching to another function and back leaves the editor empty, but the function still holds
    // the 5, and the added step uses that value, not the editor's text.
    block.choose(3);
    block.choose(0);
    QVERIFY(block.editor(0)->text().isEmpty());
    block.add();
    QCOMPARE(block.widget->functionDescriptionsWithParametersReplacement(),
        QStringList({ "X = X + 5" }));
    QCOMPARE(block.appliedOneByOne(1), QVector<double>({ 6 }));
}

void TestTransformSequenceBuildingBlock::removingTheFirstRenamesTheNew()
{
    Block block;
    block.addAddition(QStringLiteral("1"));
    block.addAddition(QStringLiteral("2"));
    block.addAddition(QStringLiteral("3"));
    QCOMPARE(block.column(0), QStringList({ "First apply", "Then apply", "Then apply" }));
    // The label depends on the position, so the step that moves up to row 0 turns from Then apply
    // to First apply. All steps come from the same function, and each must keep the value it was
    // added with.
    block.remove({ 0 });
    QCOMPARE(block.column(0), QStringList({ "First apply", "Then apply" }));
    QCOMPARE(block.column(1), QStringList({ "X = X + 2", "X = X + 3" }));
    QCOMPARE(block.appliedOneByOne(0), QVector<double>({ 2, 3 }));
}

void TestTransformSequenceBuildingBlock::removingRowsKeepsTheOthersWithTheirCallables_data()
{
    QTest::addColumn<QList<int>>("selected");
    // Rows shift up as others are removed. Taking out row 1 moves old row 3 to 2, so taking out
    // row 3 next would hit the 14 and leave 10, 12, 13. The selection order must not matter.
    QTest::newRow("ascending") << QList<int> { 1, 3 };
    QTest::newRow("descending") << QList<int> { 3, 1 };
}

void TestTransformSequenceBuildingBlock::removingRowsKeepsTheOthersWithTheirCallables()
{
    QFETCH(QList<int>, selected);
    Block block;
    // Steps 0 to 4 multiply by 10 to 14.
    for (int i = 0; i < 5; ++i) {
        block.choose(3);
        block.editor(0)->clear();
        block.type(0, QString::number(10 + i));
        block.add();
    }
    block.remove(selected);
    QCOMPARE(block.column(1), QStringList({ "X = 10 * X", "X = 12 * X", "X = 14 * X" }));
    // Applied to 1, each multiplication yields its own factor, which ties the callable to the
    // description in its row.
    QCOMPARE(block.appliedOneByOne(1), QVector<double>({ 10, 12, 14 }));
    QCOMPARE(block.column(0), QStringList({ "First apply", "Then apply", "Then apply" }));
}

void TestTransformSequenceBuildingBlock::removingEveryRow()
{
    Block block;
    block.add();
    block.add();
    block.remove({ 0, 1 });
    QCOMPARE(block.steps()->rowCount(), 0);
    QVERIFY(block.widget->formatedTransformFunctionList().isEmpty());
    QVERIFY(block.widget->functionDescriptionsWithParametersReplacement().isEmpty());
    // Removing from an empty table must do nothing, and the next step added is a first step again.
    block.remove({});
    block.add();
    QCOMPARE(block.column(0), QStringList({ "First apply" }));
    QCOMPARE(block.widget->formatedTransformFunctionList().size(), 1);
}

void TestTransformSequenceBuildingBlock::completerMatchesAnyPartInAnyCase_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("rank") << "rank" << QStringList { "Rank vector" };
    QTest::newRow("Vector") << "Vector"
                            << QStringList { "Center vector to mean", "Standardize vector",
                                   "Normalize vector",
                                   "Rescale vector with two percentiles: lower percentile = #a; "
                                   "upper percentile = #b, new value of lower percentile = #c, "
                                   "new value of upper percentile = #d",
                                   "Rank vector" };
    QTest::newRow("ABSOLUTE") << "ABSOLUTE"
                              << QStringList { "Convert to double median absolute deviation",
                                     "Convert values to absolute" };
}

void TestTransformSequenceBuildingBlock::completerMatchesAnyPartInAnyCase()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, offered);
    Block block;
    block.dialog.show();
    // The editor starts with the current function's text, to which the typed text would otherwise
    // be added.
    block.combo()->lineEdit()->clear();
    QTest::keyClicks(block.combo()->lineEdit(), typed);
    QCOMPARE(completions(block.combo()->completer()), offered);
}

void TestTransformSequenceBuildingBlock::unknownTextAddsNoEntry()
{
    Block block;
    block.dialog.show();
    block.choose(11);
    block.combo()->lineEdit()->clear();
    QTest::keyClicks(block.combo()->lineEdit(), QStringLiteral("foo"));
    // By default an editable QComboBox appends unknown text as a new entry on Return. Here the
    // count must stay at 18 and the index at 11, and the added step goes by that index, not by the
    // text foo.
    QTest::keyClick(block.combo()->lineEdit(), Qt::Key_Return);
    QCOMPARE(block.combo()->count(), 18);
    QCOMPARE(block.combo()->currentIndex(), 11);
    block.add();
    QCOMPARE(block.column(1), QStringList({ "Rank vector" }));
    QVector<double> x { 3, 1, 3 };
    block.widget->formatedTransformFunctionList().at(0)(x);
    QCOMPARE(x, QVector<double>({ 2.5, 1, 2.5 }));
}

void TestTransformSequenceBuildingBlock::indexOutsideTheFunctionsAddsNothing()
{
    Block block;
    // -1 is QComboBox's index for no current entry: the parameter table empties, and add() has no
    // function to make a step from.
    block.combo()->setCurrentIndex(-1);
    QCOMPARE(block.parameters()->rowCount(), 0);
    block.add();
    QCOMPARE(block.steps()->rowCount(), 0);
    QVERIFY(block.widget->formatedTransformFunctionList().isEmpty());
}

QTEST_MAIN(TestTransformSequenceBuildingBlock)
#include "tst_transformsequencebuildingblock.moc"
