/*
 * Drives the tree items that edit a legend, a bar set, a box set or pie slices, and checks both
 * directions: what the editors show of their target, and what an edit writes back to it. A test
 * typically creates the target, puts an item for it into a fresh tree and reaches the editors
 * through their row labels. Edits go through the widgets themselves, so the signal connections are
 * tested too. Retargeting gives an existing item another object and replaces its editors, so
 * editors have to be looked up again afterwards.
 */
#include "editortree.h"
#include "modaldialoganswer.h"
#include "selectbrushstylewidget.h"
#include "selectcolorwidget.h"
#include "selectfontwidget.h"
#include "setbarsetparameterswidget.h"
#include "setboxsetparameterswidget.h"
#include "setbrushparameterstreewidgetitem.h"
#include "setlegendparameterstreewidgetitem.h"
#include "setpenparameterstreewidgetitem.h"
#include "setpiesliceparameterswidget.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QLinearGradient>
#include <QSpinBox>
#include <QToolButton>
#include <QtCharts/QBarSet>
#include <QtCharts/QBoxSet>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtTest>

#include <memory>

using namespace QtCharts;

namespace {

// Column 0 holds the row text and column 1 the editors, hence two columns. The caller owns the
// tree, and the tree deletes the items added to it, so the tests create items with new and never
// delete them.
std::unique_ptr<QTreeWidget> newTree()
{
    auto tree = std::make_unique<QTreeWidget>();
    tree->setColumnCount(2);
    return tree;
}

// Runs the colour widget's dialog, moves it to the colour and accepts or rejects it.
bool answerColorDialog(SelectColorWidget *widget, const QColor &color, bool accept)
{
    // Must be in place before the click: the modal dialog runs inside click(), which returns only
    // after the dialog has been closed.
    ModalDialogAnswer answer([color, accept](QDialog *dialog) {
        // Accepting or rejecting happens for a dialog of any kind, so an unexpected one is closed
        // too and does not block the test.
        if (auto *colorDialog = qobject_cast<QColorDialog *>(dialog))
            colorDialog->setCurrentColor(color);
        accept ? dialog->accept() : dialog->reject();
    });
    widget->findChild<QToolButton *>(QStringLiteral("toolButton"))->click();
    // Callers verify this result, so that a colour left unchanged by a rejected dialog is not
    // confused with a dialog that was never answered.
    return answer.answered();
}

// Finds the combo box inside the editor at the path, or returns null if the row has no editor or
// the editor no such child. The tests pass Qt::BrushStyle values as its indices, for example 9 for
// Qt::HorPattern, which works only while the entries follow the order of that enum.
QComboBox *styleCombo(QTreeWidgetItem *item, const QStringList &path)
{
    QWidget *editor = editorAt<QWidget>(item, path);
    return editor ? editor->findChild<QComboBox *>(QStringLiteral("comboBox")) : nullptr;
}

// Three slices with settings of their own; the series owns them.
QPieSeries *threeSlices()
{
    auto *series = new QPieSeries;
    // The slices differ so that an editor showing the first one can be told from an editor showing
    // another. Slice 0 has explode factor 0.1, arm factor 0.2, position 0 and a visible label;
    // slice 1 has 0.2, 0.3, position 1 and a hidden label; slice 2 has 0.3, 0.4, position 0 and a
    // hidden label.
    for (int i = 0; i < 3; ++i) {
        QPieSlice *slice = series->append(QStringLiteral("s%1").arg(i), i + 1.0);
        slice->setBrush(QColor(50 * i, 10, 10));
        slice->setExplodeDistanceFactor(0.1 * (i + 1));
        slice->setLabelArmLengthFactor(0.2 + 0.1 * i);
        slice->setLabelPosition(QPieSlice::LabelPosition(i % 2));
        slice->setLabelVisible(i == 0);
    }
    return series;
}

} // namespace

class TestObjectItems : public QObject
{
    Q_OBJECT

private slots:
    void legendRowsAndValues();
    void legendAlignmentWithoutAnEntry();
    void legendEditsReachTheLegend();
    void legendBorderColorOnlyOnAcceptance();
    void legendRetargeting();
    void nullTargetsGiveEmptyItems();
    void barSetRowsAndEdits();
    void boxSetRows();
    void allSlicesItem();
    void singleSliceItemsEditTheirLabel();
    void factorsAboveOneAreKeptUntilEdited();
    void retargetingAllSlicesCopiesTheFirstSlice();
    void barAndBoxSetRetargeting();
};

void TestObjectItems::legendRowsAndValues()
{
    QChart chart;
    QLegend *legend = chart.legend();
    legend->setAlignment(Qt::AlignRight);
    legend->setBackgroundVisible(true);
    legend->setReverseMarkers(true);
    legend->setShowToolTips(false);
    legend->setBrush(QBrush(Qt::green, Qt::Dense2Pattern));
    // The pen has to be set before the border colour, which is written into it; the other way
    // round, this blue pen would replace the colour (1, 2, 3).
    legend->setPen(QPen(QBrush(Qt::blue), 3));
    legend->setBorderColor(QColor(1, 2, 3)); // the colour of the pen
    QFont font(QStringLiteral("Serif"), 17);
    legend->setFont(font);

    const auto tree = newTree();
    auto *item
        = new SetLegendParametersTreeWidgetItem(tree.get(), QStringLiteral("Legend"), legend);
    QCOMPARE(item->text(0), QStringLiteral("Legend"));
    QCOMPARE(rowLabels(item),
        (QStringList { "Alignment", "Background visible", "Border color", "Brush", "Font",
            "Label brush", "Pen", "Reverse markers", "Show tool tips", "Visible" }));
    // These rows are leaves with a single editor. The two brushes and the pen are left out because
    // they have rows of their own, such as Style or Width.
    for (const char *label : { "Alignment", "Background visible", "Border color", "Font",
             "Reverse markers", "Show tool tips", "Visible" })
        QCOMPARE(row(item, label)->childCount(), 0);

    auto *alignment = editorAt<QComboBox>(item, { "Alignment" });
    QCOMPARE(alignment->count(), 4);
    QCOMPARE(alignment->itemText(0), QStringLiteral("Top"));
    QCOMPARE(alignment->itemText(3), QStringLiteral("Right"));
    // Each entry carries its Qt alignment flag as item data. The order is Top, Bottom, Left,
    // Right, so the index cannot be used as the flag: Qt::AlignBottom sits at index 1.
    QCOMPARE(alignment->itemData(1).toInt(), int(Qt::AlignBottom));
    QCOMPARE(alignment->currentIndex(), 3);
    QVERIFY(editorAt<QCheckBox>(item, { "Background visible" })->isChecked());
    QVERIFY(editorAt<QCheckBox>(item, { "Background visible" })->text().isEmpty());
    QCOMPARE(
        editorAt<SelectColorWidget>(item, { "Border color" })->currentColor(), QColor(1, 2, 3));
    // The row is itself an item of the brush class, not a plain row with a widget. QTreeWidgetItem
    // is no QObject, so qobject_cast is not available and the static_cast relies on the row having
    // been created as that class.
    QCOMPARE(static_cast<SetBrushParametersTreeWidgetItem *>(row(item, "Brush"))->currentBrush(),
        legend->brush());
    QCOMPARE(editorAt<SelectFontWidget>(item, { "Font" })->currentFont().pointSize(), 17);
    QCOMPARE(static_cast<SetPenParametersTreeWidgetItem *>(row(item, "Pen"))->currentPen(),
        legend->pen());
    QVERIFY(editorAt<QCheckBox>(item, { "Reverse markers" })->isChecked());
    QVERIFY(!editorAt<QCheckBox>(item, { "Show tool tips" })->isChecked());
    QVERIFY(editorAt<QCheckBox>(item, { "Visible" })->isChecked());
    // Filling the editors must not write to the legend; the alignment is still the one set at the
    // start.
    QCOMPARE(legend->alignment(), Qt::AlignRight);
}

// Qt::AlignHCenter has no entry in the combo box. The box then shows its first entry, Top, but the
// legend keeps its own alignment until the user really changes the selection.
void TestObjectItems::legendAlignmentWithoutAnEntry()
{
    QChart chart;
    chart.legend()->setAlignment(Qt::AlignHCenter);
    const auto tree = newTree();
    auto *item = new SetLegendParametersTreeWidgetItem(
        tree.get(), QStringLiteral("Legend"), chart.legend());
    auto *alignment = editorAt<QComboBox>(item, { "Alignment" });
    QCOMPARE(alignment->currentText(), QStringLiteral("Top"));
    QCOMPARE(chart.legend()->alignment(), Qt::AlignHCenter);

    // Index 0 is already current, so the combo box emits no change and nothing is written. Top can
    // be reached only by way of another entry, as the steps below do with Left.
    alignment->setCurrentIndex(0);
    QCOMPARE(chart.legend()->alignment(), Qt::AlignHCenter);
    alignment->setCurrentIndex(2);
    QCOMPARE(chart.legend()->alignment(), Qt::AlignLeft);
    alignment->setCurrentIndex(0);
    QCOMPARE(chart.legend()->alignment(), Qt::AlignTop);
    alignment->setCurrentIndex(1);
    QCOMPARE(chart.legend()->alignment(), Qt::AlignBottom);
}

void TestObjectItems::legendEditsReachTheLegend()
{
    QChart chart;
    QLegend *legend = chart.legend();
    const auto tree = newTree();
    auto *item
        = new SetLegendParametersTreeWidgetItem(tree.get(), QStringLiteral("Legend"), legend);

    auto *visible = editorAt<QCheckBox>(item, { "Visible" });
    visible->setChecked(false);
    QVERIFY(!legend->isVisible());
    visible->setChecked(true);
    QVERIFY(legend->isVisible());

    // The current state is read and inverted, because setting a check box to the state it already
    // has emits no signal and the test would pass without an edit.
    const bool background = legend->isBackgroundVisible();
    editorAt<QCheckBox>(item, { "Background visible" })->setChecked(!background);
    QCOMPARE(legend->isBackgroundVisible(), !background);
    editorAt<QCheckBox>(item, { "Reverse markers" })->setChecked(true);
    QVERIFY(legend->reverseMarkers());
    const bool toolTips = legend->showToolTips();
    editorAt<QCheckBox>(item, { "Show tool tips" })->setChecked(!toolTips);
    QCOMPARE(legend->showToolTips(), !toolTips);

    const bool bold = legend->font().bold();
    editorAt<SelectFontWidget>(item, { "Font" })
        ->findChild<QToolButton *>(QStringLiteral("toolButton_bold"))
        ->toggle();
    QCOMPARE(legend->font().bold(), !bold);

    const QColor brushColor = legend->brush().color();
    // Changing the style must keep the colour, so the expected brush is made from the colour read
    // beforehand.
    styleCombo(item, { "Brush", "Style" })->setCurrentIndex(int(Qt::HorPattern));
    QCOMPARE(legend->brush(), QBrush(brushColor, Qt::HorPattern));
    styleCombo(item, { "Label brush", "Style" })->setCurrentIndex(int(Qt::Dense7Pattern));
    QCOMPARE(legend->labelBrush().style(), Qt::Dense7Pattern);
    editorAt<QSpinBox>(item, { "Pen", "Width" })->setValue(6);
    QCOMPARE(legend->pen().width(), 6);
}

void TestObjectItems::legendBorderColorOnlyOnAcceptance()
{
    QChart chart;
    QLegend *legend = chart.legend();
    legend->setBorderColor(QColor(9, 9, 9));
    const auto tree = newTree();
    auto *item
        = new SetLegendParametersTreeWidgetItem(tree.get(), QStringLiteral("Legend"), legend);
    auto *border = editorAt<SelectColorWidget>(item, { "Border color" });

    // Setting the dialog's current colour already makes it announce a change. Only acceptance may
    // reach the legend, so the rejected red must leave (9, 9, 9) in place.
    QVERIFY(answerColorDialog(border, QColor(200, 0, 0), false));
    QCOMPARE(legend->borderColor(), QColor(9, 9, 9));
    QVERIFY(answerColorDialog(border, QColor(0, 200, 0), true));
    QCOMPARE(legend->borderColor(), QColor(0, 200, 0));
}

void TestObjectItems::legendRetargeting()
{
    QChart first;
    QChart second;
    second.legend()->setAlignment(Qt::AlignBottom);
    second.legend()->setReverseMarkers(true);
    const auto tree = newTree();
    auto *item = new SetLegendParametersTreeWidgetItem(
        tree.get(), QStringLiteral("Legend"), first.legend());
    // Kept for comparison only. It must not be dereferenced after setLegend, which puts a new
    // editor in its place.
    QComboBox *oldAlignment = editorAt<QComboBox>(item, { "Alignment" });

    item->setLegend(QStringLiteral("Other legend"), second.legend());
    QCOMPARE(item->text(0), QStringLiteral("Other legend"));
    QCOMPARE(item->childCount(), 10);
    auto *alignment = editorAt<QComboBox>(item, { "Alignment" });
    QVERIFY(alignment != oldAlignment);
    QCOMPARE(alignment->currentIndex(), 1);
    QVERIFY(editorAt<QCheckBox>(item, { "Reverse markers" })->isChecked());
    // The edit reaches the second legend only; the first keeps the alignment it was created with.
    alignment->setCurrentIndex(3);
    QCOMPARE(second.legend()->alignment(), Qt::AlignRight);
    QCOMPARE(first.legend()->alignment(), Qt::AlignTop);

    // A null legend removes the rows and clears the text, even though a title is passed. The item
    // stays usable: the next call gives it ten rows again.
    item->setLegend(QStringLiteral("None"), nullptr);
    QCOMPARE(item->childCount(), 0);
    QVERIFY(item->text(0).isEmpty());
    item->setLegend(QStringLiteral("Back"), first.legend());
    QCOMPARE(item->childCount(), 10);
    QCOMPARE(item->text(0), QStringLiteral("Back"));
}

void TestObjectItems::nullTargetsGiveEmptyItems()
{
    const auto tree = newTree();
    // The slice item takes a list, so its counterpart to a null target is an empty list.
    QList<QTreeWidgetItem *> items { new SetLegendParametersTreeWidgetItem(
                                         tree.get(), QStringLiteral("L"), nullptr),
        new SetBarSetParametersWidget(tree.get(), QStringLiteral("B"), nullptr),
        new SetBoxSetParametersWidget(tree.get(), QStringLiteral("X"), nullptr),
        new SetPieSliceParametersWidget(tree.get(), QStringLiteral("P"), {}) };
    for (QTreeWidgetItem *item : items) {
        QVERIFY(item->text(0).isEmpty());
        QCOMPARE(item->childCount(), 0);
        // The label editors of bar sets, box sets and slices sit in column 1 of the item itself,
        // so that cell has to be empty as well.
        QVERIFY(!tree->itemWidget(item, 1));
        QCOMPARE(item->type(), int(QTreeWidgetItem::Type));
    }
    // An empty slice item has nothing to update or to replace.
    auto *slices = static_cast<SetPieSliceParametersWidget *>(items.at(3));
    slices->updateSettings();
    // Even a real slice does not fill this item, because there is no slice in its list to replace.
    // Legend and box set items differ here: they can start from null and be filled later.
    QPieSlice slice(QStringLiteral("s"), 1);
    slices->setPieSlice(QStringLiteral("P"), &slice);
    QCOMPARE(slices->childCount(), 0);
}

void TestObjectItems::barSetRowsAndEdits()
{
    QBarSet set(QStringLiteral("Set A"));
    set.setLabelColor(QColor(4, 5, 6));
    set.setBrush(QBrush(Qt::red));
    const auto tree = newTree();
    auto *item = new SetBarSetParametersWidget(tree.get(), QStringLiteral("Bar set 1"), &set);
    QCOMPARE(item->text(0), QStringLiteral("Bar set 1"));
    QCOMPARE(rowLabels(item), (QStringList { "Brush", "Label", "Pen" }));
    QCOMPARE(rowLabels(row(item, "Label")), (QStringList { "Color", "Font" }));
    // Without a path the lookup gives the editor on the item's own row, which holds the bar set's
    // label text. The row named Label below it holds only colour and font.
    auto *label = editorAt<QLineEdit>(item);
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Set A"));

    // Each keystroke writes the whole text; text set by the program writes nothing.
    label->setFocus();
    // Key clicks are needed because QLineEdit emits textEdited for typed text but not for setText.
    QTest::keyClicks(label, QStringLiteral("B"));
    QCOMPARE(set.label(), QStringLiteral("Set AB"));
    QTest::keyClick(label, Qt::Key_Backspace);
    QTest::keyClick(label, Qt::Key_Backspace);
    // Two backspaces turn "Set AB" into "Set ". The trailing space has to survive, so the text is
    // passed on untrimmed.
    QCOMPARE(set.label(), QStringLiteral("Set "));
    label->setText(QStringLiteral("by program"));
    QCOMPARE(set.label(), QStringLiteral("Set "));

    auto *color = editorAt<SelectColorWidget>(item, { "Label", "Color" });
    QCOMPARE(color->currentColor(), QColor(4, 5, 6));
    QVERIFY(answerColorDialog(color, QColor(7, 8, 9), false));
    QCOMPARE(set.labelColor(), QColor(4, 5, 6));
    QVERIFY(answerColorDialog(color, QColor(7, 8, 9), true));
    QCOMPARE(set.labelColor(), QColor(7, 8, 9));

    editorAt<SelectFontWidget>(item, { "Label", "Font" })
        ->findChild<QToolButton *>(QStringLiteral("toolButton_italic"))
        ->toggle();
    QVERIFY(set.labelFont().italic());
    styleCombo(item, { "Brush", "Style" })->setCurrentIndex(int(Qt::BDiagPattern));
    // Only the pattern changes; the red set before the item was created stays.
    QCOMPARE(set.brush(), QBrush(Qt::red, Qt::BDiagPattern));
    editorAt<QSpinBox>(item, { "Pen", "Width" })->setValue(9);
    QCOMPARE(set.pen().width(), 9);
}

// A box set has no colour or font for its label, so there is no Label row, only the line edit on
// the item itself.
void TestObjectItems::boxSetRows()
{
    QBoxSet set(1, 2, 3, 4, 5, QStringLiteral("Box"));
    const auto tree = newTree();
    auto *item = new SetBoxSetParametersWidget(tree.get(), QStringLiteral("Box set 1"), &set);
    QCOMPARE(rowLabels(item), (QStringList { "Brush", "Pen" }));
    QCOMPARE(editorAt<QLineEdit>(item)->text(), QStringLiteral("Box"));
    // The cursor stands at the end of the text the editor was filled with, so the letters are
    // appended to "Box".
    QTest::keyClicks(editorAt<QLineEdit>(item), QStringLiteral("es"));
    QCOMPARE(set.label(), QStringLiteral("Boxes"));
    editorAt<QSpinBox>(item, { "Pen", "Width" })->setValue(4);
    QCOMPARE(set.pen().width(), 4);
}

void TestObjectItems::allSlicesItem()
{
    QChart chart;
    QPieSeries *series = threeSlices();
    chart.addSeries(series);
    // The chart owns the series and the series owns the slices, so these pointers stay valid until
    // the chart goes out of scope.
    const QList<QPieSlice *> slices = series->slices();
    const auto tree = newTree();
    auto *item = new SetPieSliceParametersWidget(
        tree.get(), QStringLiteral("Settings for all pie slices in this series"), slices);

    QCOMPARE(rowLabels(item),
        (QStringList { "Brush", "Pen", "Exploded", "Explode distance factor", "Label" }));
    QCOMPARE(rowLabels(row(item, "Label")),
        (QStringList { "Arm length factor", "Color", "Font", "Position", "Visible" }));
    // Three slices share this item, and a line edit would give them all the same label, so the
    // cell stays empty.
    QVERIFY(!tree->itemWidget(item, 1));
    QCOMPARE(static_cast<SetBrushParametersTreeWidgetItem *>(row(item, "Brush"))->currentBrush(),
        slices.at(0)->brush());
    // The editors show the first slice's settings: 0.1, 0.2, position 0 and a visible label.
    // Slices 1 and 2 hold other factors, which stay as they are until the matching editor is used.
    QCOMPARE(editorAt<QDoubleSpinBox>(item, { "Explode distance factor" })->value(), 0.1);
    QCOMPARE(editorAt<QDoubleSpinBox>(item, { "Label", "Arm length factor" })->value(), 0.2);
    QCOMPARE(editorAt<QComboBox>(item, { "Label", "Position" })->currentIndex(), 0);
    QVERIFY(editorAt<QCheckBox>(item, { "Label", "Visible" })->isChecked());
    auto *position = editorAt<QComboBox>(item, { "Label", "Position" });
    QCOMPARE(position->count(), 4);
    QCOMPARE(position->itemText(2),
        QStringLiteral("Label is centered inside the slice and rotated to be parallel to the "
                       "tangential of the slice's arc"));
    // Index and item data both equal the QPieSlice::LabelPosition value, unlike the alignment box
    // of the legend.
    QCOMPARE(position->itemData(3, Qt::UserRole), QVariant(3));
    QVERIFY(position->itemIcon(0).isNull());

    // One edit is written to each slice in the list, not just to the first, whose value is shown.
    editorAt<QCheckBox>(item, { "Exploded" })->setChecked(true);
    for (QPieSlice *slice : slices)
        QVERIFY(slice->isExploded());
    editorAt<QCheckBox>(item, { "Exploded" })->setChecked(false);
    for (QPieSlice *slice : slices)
        QVERIFY(!slice->isExploded());
    position->setCurrentIndex(2);
    for (QPieSlice *slice : slices)
        QCOMPARE(slice->labelPosition(), QPieSlice::LabelInsideTangential);
    editorAt<QDoubleSpinBox>(item, { "Label", "Arm length factor" })->setValue(0.55);
    for (QPieSlice *slice : slices)
        QCOMPARE(slice->labelArmLengthFactor(), 0.55);
    // The labels stay each slice's own.
    QCOMPARE(slices.at(2)->label(), QStringLiteral("s2"));
}

// The number of slices decides whether the label can be edited, not the title: the first item has
// the title for all slices but a list of one, and so gets a line edit like the second.
void TestObjectItems::singleSliceItemsEditTheirLabel()
{
    QPieSeries series;
    QPieSlice *slice = series.append(QStringLiteral("only"), 1);
    const auto tree = newTree();
    auto *all = new SetPieSliceParametersWidget(
        tree.get(), QStringLiteral("Settings for all pie slices in this series"), series.slices());
    auto *single = new SetPieSliceParametersWidget(
        tree.get(), QStringLiteral("Pie slice 1"), QList<QPieSlice *> { slice });

    QLineEdit *allLabel = editorAt<QLineEdit>(all);
    QLineEdit *singleLabel = editorAt<QLineEdit>(single);
    QVERIFY(allLabel);
    QVERIFY(singleLabel);
    QTest::keyClicks(allLabel, QStringLiteral("x"));
    QCOMPARE(slice->label(), QStringLiteral("onlyx"));
    // Selecting the whole text makes the typed letter replace it, whatever this second editor
    // shows after the edit made through the first.
    singleLabel->selectAll();
    QTest::keyClicks(singleLabel, QStringLiteral("y"));
    QCOMPARE(slice->label(), QStringLiteral("y"));
    allLabel->setText(QStringLiteral("by program"));
    QCOMPARE(slice->label(), QStringLiteral("y"));
    editorAt<QCheckBox>(single, { "Label", "Visible" })->setChecked(true);
    QVERIFY(slice->isLabelVisible());
}

void TestObjectItems::factorsAboveOneAreKeptUntilEdited()
{
    QPieSlice slice(QStringLiteral("s"), 1);
    slice.setExplodeDistanceFactor(1.5);
    slice.setLabelArmLengthFactor(2.25);
    const auto tree = newTree();
    auto *item = new SetPieSliceParametersWidget(
        tree.get(), QStringLiteral("Pie slice 1"), QList<QPieSlice *> { &slice });
    auto *explode = editorAt<QDoubleSpinBox>(item, { "Explode distance factor" });
    auto *arm = editorAt<QDoubleSpinBox>(item, { "Label", "Arm length factor" });
    // The spin boxes end at 1.0, so 1.5 and 2.25 are both shown as 1.00. Showing the capped value
    // must not write it back, which the two checks on the slice confirm.
    QCOMPARE(explode->value(), 1.0);
    QCOMPARE(explode->text(), QStringLiteral("1.00"));
    QCOMPARE(explode->singleStep(), 0.01);
    QCOMPARE(explode->decimals(), 2);
    QCOMPARE(arm->value(), 1.0);
    QCOMPARE(slice.explodeDistanceFactor(), 1.5);
    QCOMPARE(slice.labelArmLengthFactor(), 2.25);

    // The step starts from the value shown, not from the slice's own: 1.00 less 0.01 writes 0.99
    // in place of 1.5. The arm length factor was not edited and stays at 2.25.
    explode->stepDown();
    QCOMPARE(slice.explodeDistanceFactor(), 0.99);
    QCOMPARE(slice.labelArmLengthFactor(), 2.25);
}

void TestObjectItems::retargetingAllSlicesCopiesTheFirstSlice()
{
    QChart chart;
    QPieSeries *series = threeSlices();
    chart.addSeries(series);
    const QList<QPieSlice *> slices = series->slices();
    const auto tree = newTree();
    auto *item = new SetPieSliceParametersWidget(
        tree.get(), QStringLiteral("Settings for all pie slices in this series"), slices);

    QLinearGradient gradient(0, 0, 100, 0);
    gradient.setColorAt(0, Qt::yellow);
    gradient.setColorAt(1, Qt::magenta);
    QPieSlice replacement(QStringLiteral("new"), 5);
    replacement.setBrush(QBrush(gradient));
    // The Width editor is an integer spin box and cannot carry 2.5, so the other slices get this
    // pen intact only if it is copied from the slice itself.
    replacement.setPen(QPen(QBrush(Qt::darkGreen), 2.5, Qt::DashLine));
    QFont font(QStringLiteral("Serif"));
    // A font sized in pixels has no point size, so a copy that went by points would lose the 21.
    font.setPixelSize(21);
    replacement.setLabelFont(font);
    replacement.setExploded(true);
    replacement.setExplodeDistanceFactor(0.33);

    // The replacement takes the first place in the item's list and slices.at(0) drops out of it,
    // although the series still owns that slice. The other two receive the replacement's brush,
    // pen and label font at once, but not its exploded state.
    item->setPieSlice(QStringLiteral("Settings for all pie slices in this series"), &replacement);
    QCOMPARE(editorAt<QDoubleSpinBox>(item, { "Explode distance factor" })->value(), 0.33);
    QVERIFY(editorAt<QCheckBox>(item, { "Exploded" })->isChecked());
    QVERIFY(!tree->itemWidget(item, 1));
    for (QPieSlice *slice : { slices.at(1), slices.at(2) }) {
        QCOMPARE(slice->brush(), QBrush(gradient));
        QCOMPARE(slice->pen(), replacement.pen());
        QCOMPARE(slice->labelFont(), font);
        QCOMPARE(slice->labelFont().pixelSize(), 21);
        // Editors that show their value unchanged write nothing.
        QVERIFY(!slice->isExploded());
    }
    QCOMPARE(slices.at(0)->label(), QStringLiteral("s0"));
    // The slice copied from must come out unchanged, gradient included.
    QCOMPARE(replacement.brush(), QBrush(gradient));

    // The editors now write the new first slice and the two others, not the slice replaced.
    editorAt<QComboBox>(item, { "Label", "Position" })->setCurrentIndex(3);
    QCOMPARE(replacement.labelPosition(), QPieSlice::LabelInsideNormal);
    QCOMPARE(slices.at(1)->labelPosition(), QPieSlice::LabelInsideNormal);
    QCOMPARE(slices.at(2)->labelPosition(), QPieSlice::LabelInsideNormal);
    QCOMPARE(slices.at(0)->labelPosition(), QPieSlice::LabelOutside);

    // updateSettings copies the first slice's brush, pen and label font again.
    slices.at(1)->setBrush(QBrush(Qt::cyan));
    item->updateSettings();
    QCOMPARE(slices.at(1)->brush(), QBrush(gradient));
}

void TestObjectItems::barAndBoxSetRetargeting()
{
    QBarSet first(QStringLiteral("first"));
    QBarSet second(QStringLiteral("second"));
    // The width of 150 and the font's pixel size and weight must survive the filling of the
    // editors, which is why pen and font are compared as a whole after retargeting.
    QPen pen(QBrush(Qt::red), 150);
    second.setPen(pen);
    QFont font;
    font.setPixelSize(13);
    font.setWeight(63);
    second.setLabelFont(font);
    const auto tree = newTree();
    auto *item = new SetBarSetParametersWidget(tree.get(), QStringLiteral("Bar set 1"), &first);
    QLineEdit *oldLabel = editorAt<QLineEdit>(item);

    // The title stays the same and only the bar set changes, so the new line edit shows that the
    // rows are rebuilt for the new target.
    item->setBarSet(QStringLiteral("Bar set 1"), &second);
    QLineEdit *label = editorAt<QLineEdit>(item);
    QVERIFY(label && label != oldLabel);
    QCOMPARE(label->text(), QStringLiteral("second"));
    QCOMPARE(rowLabels(item), (QStringList { "Brush", "Label", "Pen" }));
    // Writing back its own values leaves the bar set as it was.
    QCOMPARE(second.pen(), pen);
    QCOMPARE(second.labelFont(), font);
    QCOMPARE(second.label(), QStringLiteral("second"));
    QCOMPARE(first.label(), QStringLiteral("first"));

    // A null bar set takes away the line edit in column 1 along with the rows.
    item->setBarSet(QStringLiteral("Bar set 1"), nullptr);
    QCOMPARE(item->childCount(), 0);
    QVERIFY(!tree->itemWidget(item, 1));

    QBoxSet box(QStringLiteral("box"));
    // Starts without a target; title, rows and line edit all come from the later setBoxSet call.
    auto *boxItem = new SetBoxSetParametersWidget(tree.get(), QString(), nullptr);
    boxItem->setBoxSet(QStringLiteral("Box set 1"), &box);
    QCOMPARE(boxItem->text(0), QStringLiteral("Box set 1"));
    QCOMPARE(rowLabels(boxItem), (QStringList { "Brush", "Pen" }));
    QCOMPARE(editorAt<QLineEdit>(boxItem)->text(), QStringLiteral("box"));
}

// The test class is declared in a .cpp file, so the moc output has to be included after it;
// otherwise its meta-object would be undefined when linking.
QTEST_MAIN(TestObjectItems)
#include "tst_objectitems.moc"
