/*
 * Checks the tree-widget items that edit a brush, a pen and a set of margins through labelled
 * child rows, with one editor per component. Each test puts items into a two-column tree, reaches
 * row editors by label, changes an editor or the whole value, and compares what the change signal
 * carried with what the item returns. Much of it concerns the gap between the kept value and what
 * an editor can show, such as a width of 150 in a box that stops at 99. The items belong to the
 * tree they are built into, which deletes them when the test returns.
 */
#include "editortree.h"
#include "modaldialoganswer.h"
#include "selectbrushstylewidget.h"
#include "selectcolorwidget.h"
#include "selectpencapstylewidget.h"
#include "selectpenjoinstylewidget.h"
#include "selectpenstylewidget.h"
#include "setbrushparameterstreewidgetitem.h"
#include "setmarginsparameterstreewidgetitem.h"
#include "setpenparameterstreewidgetitem.h"

#include <QColorDialog>
#include <QComboBox>
#include <QLinearGradient>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

namespace {

// Finds the combo box by its object name inside the row's editor, so it depends on the editor
// widgets keeping the name "comboBox". A null editor or a missing child both give null.
QComboBox *comboAt(QTreeWidgetItem *item, const QString &label)
{
    QWidget *editor = editorAt<QWidget>(item, { label });
    return editor ? editor->findChild<QComboBox *>(QStringLiteral("comboBox")) : nullptr;
}

// Runs the colour widget's dialog, moves it to the colour and accepts it.
bool chooseColor(SelectColorWidget *widget, const QColor &color)
{
    // The answer has to exist before the click: a modal dialog holds click() until it closes, so
    // nothing placed after the click could accept it.
    ModalDialogAnswer answer([color](QDialog *dialog) {
        // Any dialog is accepted, but only a QColorDialog is given the colour, so a different
        // dialog ends in a failed colour comparison and not in a test that hangs.
        if (auto *colorDialog = qobject_cast<QColorDialog *>(dialog))
            colorDialog->setCurrentColor(color);
        dialog->accept();
    });
    widget->findChild<QToolButton *>(QStringLiteral("toolButton"))->click();
    return answer.answered();
}

// Reads the first argument of the latest emission. The spy must hold at least one: with a count of
// 0 the index would be -1.
template <typename T> T lastValue(const QSignalSpy &spy)
{
    return spy.at(spy.count() - 1).at(0).value<T>();
}

} // namespace

// Qt Test runs each private slot as a test of its own. The class has no fields, so no test depends
// on another having run.
class TestValueItems : public QObject
{
    Q_OBJECT

private slots:
    void rowsAndTheirEditors();
    void constructionEmitsNothing();
    void marginEditChangesOneSide();
    void marginsAboveTheBoxAreKept();
    void fractionalPenWidthIsKeptUntilEdited();
    void adoptingAWidePenClampsIt();
    void penComponentsAreEditedOneByOne();
    void brushColorAndStyleKeepEachOther();
    void adoptingAGradientKeepsIt();
    void itemsAreTopLevelOrChildren();
};

void TestValueItems::rowsAndTheirEditors()
{
    QTreeWidget tree;
    tree.setColumnCount(2);
    auto *brush = new SetBrushParametersTreeWidgetItem(
        &tree, QStringLiteral("Brush"), QBrush(Qt::red, Qt::Dense3Pattern));
    auto *pen = new SetPenParametersTreeWidgetItem(&tree, QStringLiteral("Pen"),
        QPen(QBrush(Qt::blue), 4, Qt::DashLine, Qt::RoundCap, Qt::MiterJoin));
    // QMargins takes left, top, right, bottom. Four different numbers make a swapped side visible:
    // Left 1, Top 2, Right 3, Bottom 4.
    auto *margins = new SetMarginsParametersTreeWidgetItem(
        &tree, QStringLiteral("Margins"), QMargins(1, 2, 3, 4));

    QCOMPARE(brush->text(0), QStringLiteral("Brush"));
    QCOMPARE(rowLabels(brush), (QStringList { "Color", "Style" }));
    QCOMPARE(editorAt<SelectColorWidget>(brush, { "Color" })->currentColor(), QColor(Qt::red));
    QCOMPARE(editorAt<SelectBrushStyleWidget>(brush, { "Style" })->currentBrushStyle(),
        Qt::Dense3Pattern);

    QCOMPARE(
        rowLabels(pen), (QStringList { "Cap style", "Color", "Join style", "Style", "Width" }));
    QCOMPARE(editorAt<SelectPenCapStyleWidget>(pen, { "Cap style" })->currentPenCapStyle(),
        Qt::RoundCap);
    QCOMPARE(editorAt<SelectColorWidget>(pen, { "Color" })->currentColor(), QColor(Qt::blue));
    QCOMPARE(editorAt<SelectPenJoinStyleWidget>(pen, { "Join style" })->currentPenJoinStyle(),
        Qt::MiterJoin);
    QCOMPARE(editorAt<SelectPenStyleWidget>(pen, { "Style" })->currentPenStyle(), Qt::DashLine);
    QCOMPARE(editorAt<QSpinBox>(pen, { "Width" })->value(), 4);

    QCOMPARE(rowLabels(margins), (QStringList { "Bottom", "Left", "Right", "Top" }));
    QCOMPARE(editorAt<QSpinBox>(margins, { "Bottom" })->value(), 4);
    QCOMPARE(editorAt<QSpinBox>(margins, { "Left" })->value(), 1);
    QCOMPARE(editorAt<QSpinBox>(margins, { "Right" })->value(), 3);
    QCOMPARE(editorAt<QSpinBox>(margins, { "Top" })->value(), 2);
    // Qt's default range, no prefix or suffix.
    QCOMPARE(editorAt<QSpinBox>(margins, { "Top" })->maximum(), 99);
    QCOMPARE(editorAt<QSpinBox>(pen, { "Width" })->minimum(), 0);
    QVERIFY(editorAt<QSpinBox>(pen, { "Width" })->suffix().isEmpty());
}

void TestValueItems::constructionEmitsNothing()
{
    QTreeWidget tree;
    tree.setColumnCount(2);
    // Values that the editors cannot show as they are, so that filling an editor after
    // connecting it would show in the kept value.
    QPen pen(QBrush(Qt::green), 150.0, Qt::CustomDashLine, Qt::FlatCap, Qt::SvgMiterJoin);
    auto *penItem = new SetPenParametersTreeWidgetItem(&tree, QStringLiteral("Pen"), pen);
    QLinearGradient gradient(0, 0, 1, 1);
    auto *brushItem
        = new SetBrushParametersTreeWidgetItem(&tree, QStringLiteral("Brush"), QBrush(gradient));
    // 150 and 200 lie above the box's maximum of 99 and -3 lies below its minimum of 0, so three
    // of the four boxes must show something other than the value. Only 7 fits.
    auto *marginsItem = new SetMarginsParametersTreeWidgetItem(
        &tree, QStringLiteral("Margins"), QMargins(150, -3, 200, 7));
    // The spies can be connected only once the items exist, so a change made inside a constructor
    // is caught by the value comparisons below, and one that arrives later by the counts.
    QSignalSpy penSpy(penItem, &SetPenParametersTreeWidgetItem::currentPenChanged);
    QSignalSpy brushSpy(brushItem, &SetBrushParametersTreeWidgetItem::currentBrushChanged);
    QSignalSpy marginsSpy(marginsItem, &SetMarginsParametersTreeWidgetItem::currentMarginsChanged);
    // Gives anything the constructors left in the event queue the chance to run before the counts
    // are read.
    QCoreApplication::processEvents();

    QCOMPARE(penSpy.count(), 0);
    QCOMPARE(brushSpy.count(), 0);
    QCOMPARE(marginsSpy.count(), 0);
    QCOMPARE(penItem->currentPen(), pen);
    QCOMPARE(brushItem->currentBrush(), QBrush(gradient));
    QCOMPARE(marginsItem->currentMargins(), QMargins(150, -3, 200, 7));
}

void TestValueItems::marginEditChangesOneSide()
{
    QTreeWidget tree;
    tree.setColumnCount(2);
    // Four equal sides make it plain which one an edit touched.
    auto *item = new SetMarginsParametersTreeWidgetItem(
        &tree, QStringLiteral("Margins"), QMargins(20, 20, 20, 20));
    QSignalSpy spy(item, &SetMarginsParametersTreeWidgetItem::currentMarginsChanged);

    editorAt<QSpinBox>(item, { "Left" })->setValue(5);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<QMargins>(), QMargins(5, 20, 20, 20));
    // The second edit builds on the first: the 5 set on the left must still be in the margins
    // reported here, while the bottom goes from 20 to 0.
    editorAt<QSpinBox>(item, { "Bottom" })->setValue(0);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).value<QMargins>(), QMargins(5, 20, 20, 0));
    QCOMPARE(item->currentMargins(), QMargins(5, 20, 20, 0));
}

void TestValueItems::marginsAboveTheBoxAreKept()
{
    QTreeWidget tree;
    tree.setColumnCount(2);
    auto *item = new SetMarginsParametersTreeWidgetItem(
        &tree, QStringLiteral("Margins"), QMargins(150, 10, 10, 10));
    // The box clamps 150 to 99 on construction, but that display value is not written back to the
    // kept margins.
    QCOMPARE(editorAt<QSpinBox>(item, { "Left" })->value(), 99);
    QCOMPARE(item->currentMargins().left(), 150);

    // Adopting such margins clamps the side that the box changes, then reports the whole.
    QSignalSpy spy(item, &SetMarginsParametersTreeWidgetItem::currentMarginsChanged);
    // Here the Top box moves from 10 to 99, the nearest it can get to 120, and that change reaches
    // the kept value. This differs from construction, where 150 stayed. The last emission is
    // compared, not the number of them, because several boxes change in one call.
    item->setCurrentMargins(QMargins(1, 120, 3, 4));
    QCOMPARE(lastValue<QMargins>(spy), QMargins(1, 99, 3, 4));
    QCOMPARE(item->currentMargins(), QMargins(1, 99, 3, 4));
}

void TestValueItems::fractionalPenWidthIsKeptUntilEdited()
{
    QTreeWidget tree;
    tree.setColumnCount(2);
    QPen pen(Qt::black);
    pen.setWidthF(2.5);
    auto *item = new SetPenParametersTreeWidgetItem(&tree, QStringLiteral("Pen"), pen);
    QSpinBox *width = editorAt<QSpinBox>(item, { "Width" });
    QCOMPARE(width->value(), 3); // QPen::width rounds 2.5 to 3
    QCOMPARE(item->currentPen().widthF(), 2.5);

    QSignalSpy spy(item, &SetPenParametersTreeWidgetItem::currentPenChanged);
    // The box shows 3, so 0 is a real change and is reported. Setting it to 3 would change nothing
    // in a QSpinBox and emit no signal, which is how the 2.5 survives until an edit.
    width->setValue(0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(lastValue<QPen>(spy).widthF(), 0.0);
    width->setValue(7);
    QCOMPARE(item->currentPen().widthF(), 7.0);
}

void TestValueItems::adoptingAWidePenClampsIt()
{
    QTreeWidget tree;
    tree.setColumnCount(2);
    auto *item = new SetPenParametersTreeWidgetItem(&tree, QStringLiteral("Pen"), QPen(Qt::black));
    QSignalSpy spy(item, &SetPenParametersTreeWidgetItem::currentPenChanged);

    QPen wide(QBrush(Qt::red), 150, Qt::DotLine, Qt::RoundCap, Qt::RoundJoin);
    item->setCurrentPen(wide);
    QCOMPARE(editorAt<QSpinBox>(item, { "Width" })->value(), 99);
    // The number of emissions is only bounded from below, since editors that change may report
    // intermediate pens. What counts is that the last one holds all the components together.
    QVERIFY(spy.count() >= 2);
    const QPen last = lastValue<QPen>(spy);
    QCOMPARE(last.width(), 99);
    QCOMPARE(last.style(), Qt::DotLine);
    QCOMPARE(last.capStyle(), Qt::RoundCap);
    QCOMPARE(last.joinStyle(), Qt::RoundJoin);
    QCOMPARE(last.color(), QColor(Qt::red));
    QCOMPARE(item->currentPen(), last);
    QCOMPARE(editorAt<SelectColorWidget>(item, { "Color" })->currentColor(), QColor(Qt::red));

    // A fractional width becomes the integer shown when the box has to change to show it, and
    // is kept when the box shows that integer already.
    QPen fractional = last;
    // The box goes from 99 to 3, the rounded 2.5, and that change makes the kept width 3.0.
    fractional.setWidthF(2.5);
    item->setCurrentPen(fractional);
    QCOMPARE(editorAt<QSpinBox>(item, { "Width" })->value(), 3);
    QCOMPARE(lastValue<QPen>(spy).widthF(), 3.0);
    // Clearing the spy lets the second adoption be counted alone. The box already shows 3, so it
    // does not change: there is one emission, and it carries 2.5.
    spy.clear();
    item->setCurrentPen(fractional);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(lastValue<QPen>(spy).widthF(), 2.5);
}

void TestValueItems::penComponentsAreEditedOneByOne()
{
    QTreeWidget tree;
    tree.setColumnCount(2);
    QPen pen(QBrush(Qt::darkCyan), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    // 1.25 acts as a marker. The Width box shows it as 1, so if editing another component also
    // wrote the box's value back, the last comparison would find 1.0.
    pen.setWidthF(1.25);
    auto *item = new SetPenParametersTreeWidgetItem(&tree, QStringLiteral("Pen"), pen);
    QSignalSpy spy(item, &SetPenParametersTreeWidgetItem::currentPenChanged);

    // Each index differs from the one the pen started with, so each selection is a change that
    // emits once. With the colour that makes four: square to flat cap, bevel to round join, solid
    // to dash-dot line, dark cyan to (1, 2, 3).
    comboAt(item, QStringLiteral("Cap style"))->setCurrentIndex(0);
    comboAt(item, QStringLiteral("Join style"))->setCurrentIndex(2);
    comboAt(item, QStringLiteral("Style"))->setCurrentIndex(4);
    QVERIFY(chooseColor(editorAt<SelectColorWidget>(item, { "Color" }), QColor(1, 2, 3)));

    QCOMPARE(spy.count(), 4);
    const QPen last = lastValue<QPen>(spy);
    QCOMPARE(last.capStyle(), Qt::FlatCap);
    QCOMPARE(last.joinStyle(), Qt::RoundJoin);
    QCOMPARE(last.style(), Qt::DashDotLine);
    QCOMPARE(last.color(), QColor(1, 2, 3));
    QCOMPARE(last.widthF(), 1.25);
}

void TestValueItems::brushColorAndStyleKeepEachOther()
{
    QTreeWidget tree;
    tree.setColumnCount(2);
    auto *item = new SetBrushParametersTreeWidgetItem(
        &tree, QStringLiteral("Brush"), QBrush(Qt::yellow, Qt::CrossPattern));
    QSignalSpy spy(item, &SetBrushParametersTreeWidgetItem::currentBrushChanged);

    QVERIFY(chooseColor(editorAt<SelectColorWidget>(item, { "Color" }), QColor(10, 20, 30)));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(lastValue<QBrush>(spy), QBrush(QColor(10, 20, 30), Qt::CrossPattern));

    // The index is the numeric value of the Qt::BrushStyle, so the combo box entries have to stay
    // in enum order. The brush expected next still has the colour of the first edit.
    comboAt(item, QStringLiteral("Style"))->setCurrentIndex(int(Qt::VerPattern));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(lastValue<QBrush>(spy), QBrush(QColor(10, 20, 30), Qt::VerPattern));
    QCOMPARE(item->currentBrush(), QBrush(QColor(10, 20, 30), Qt::VerPattern));
}

void TestValueItems::adoptingAGradientKeepsIt()
{
    QTreeWidget tree;
    tree.setColumnCount(2);
    auto *item = new SetBrushParametersTreeWidgetItem(
        &tree, QStringLiteral("Brush"), QBrush(Qt::red, Qt::SolidPattern));
    QSignalSpy spy(item, &SetBrushParametersTreeWidgetItem::currentBrushChanged);

    QLinearGradient gradient(0, 0, 10, 0);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, Qt::black);
    const QBrush brush(gradient);
    item->setCurrentBrush(brush);
    // A gradient style has no entry in the combo box, so nothing is selected.
    QCOMPARE(comboAt(item, QStringLiteral("Style"))->currentIndex(), -1);
    // Going to index -1 must not be reported as a brush without a style, not even in an emission
    // before the last: a listener would briefly lose its fill.
    for (const QList<QVariant> &emission : qAsConst(spy))
        QVERIFY(emission.at(0).value<QBrush>().style() != Qt::NoBrush);
    QCOMPARE(lastValue<QBrush>(spy), brush);
    QCOMPARE(item->currentBrush(), brush);
}

void TestValueItems::itemsAreTopLevelOrChildren()
{
    QTreeWidget tree;
    tree.setColumnCount(2);
    auto *group = new QTreeWidgetItem(&tree, QStringList(QStringLiteral("Group")));
    // This row is there first, so the order checked below shows that the pen item is appended
    // after existing children.
    new QTreeWidgetItem(group, QStringList(QStringLiteral("Before")));
    auto *child = new SetPenParametersTreeWidgetItem(group, QStringLiteral("Pen"), QPen());
    auto *top = new SetBrushParametersTreeWidgetItem(&tree, QStringLiteral("Brush"), QBrush());

    QCOMPARE(rowLabels(group), (QStringList { "Before", "Pen" }));
    // The item has signals and is therefore a QObject as well as a QTreeWidgetItem. Both bases
    // have a parent(), and the cast selects the tree's.
    QCOMPARE(static_cast<QTreeWidgetItem *>(child)->parent(), group);
    QCOMPARE(tree.topLevelItemCount(), 2);
    QCOMPARE(tree.topLevelItem(1), top);
    QCOMPARE(child->type(), int(QTreeWidgetItem::Type));
    QVERIFY(editorAt<QSpinBox>(child, { "Width" }));
}

// QTEST_MAIN creates the QApplication that the widgets need.
QTEST_MAIN(TestValueItems)
#include "tst_valueitems.moc"
