/*
 * Checks the tree item that offers editors for the parameters of a chart series. A test creates a
 * series and a two-column tree, builds a SetSeriesParametersTreeWidgetItem for them, finds rows
 * and editors by their labels with row and editorAt, changes an editor and reads the series back.
 * Edits go straight into the series, with no step to apply them. setSeries points an existing item
 * at another series or at none and changes its rows, so the tests look editors up again after
 * calling it.
 */
#include "editortree.h"
#include "setbarsetparameterswidget.h"
#include "setboxsetparameterswidget.h"
#include "setpiesliceparameterswidget.h"
#include "setseriesparameterstreewidgetitem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QCandlestickSeries>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QHorizontalPercentBarSeries>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPercentBarSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QSplineSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtTest>

#include <functional>
#include <memory>

QT_CHARTS_USE_NAMESPACE

typedef std::function<QAbstractSeries *()> MakeSeries;
// Lets a factory be a test data column. Rows carry a function rather than a series, so a series is
// created only when its row runs and the test that calls the factory owns the result.
Q_DECLARE_METATYPE(MakeSeries)

namespace {

std::unique_ptr<QTreeWidget> newTree()
{
    auto tree = std::make_unique<QTreeWidget>();
    // Column 0 holds the row label, column 1 the editor widget; the last test looks for the widget
    // there.
    tree->setColumnCount(2);
    return tree;
}

// Returns a factory for a bar series with the given number of sets; set i holds the values i and i
// + 1. The count is captured by value because the lambda runs long after this call has returned.
// append hands each set to the series, which then deletes it. A count of 0 gives a series without
// sets.
template <typename Series> MakeSeries barsWithSets(int sets)
{
    return [sets] {
        auto *series = new Series;
        for (int i = 0; i < sets; ++i) {
            auto *set = new QBarSet(QStringLiteral("set %1").arg(i));
            *set << i << i + 1;
            series->append(set);
        }
        return series;
    };
}

// Expected labels with numbers from 1: word "Bar set " and count 3 give Bar set 1 to Bar set 3.
// The sets themselves are called set 0, set 1 and so on, so a match shows that the rows are
// numbered by place and not named after the sets.
QStringList numbered(const QString &word, int count)
{
    QStringList labels;
    for (int n = 1; n <= count; ++n)
        labels << word + QString::number(n);
    return labels;
}

} // namespace

// Has no data members: each test builds its own series and tree, so the tests can run alone or in
// any order.
class TestSeriesItem : public QObject
{
    Q_OBJECT

private slots:
    void rowsOfEachKind_data();
    void rowsOfEachKind();
    void childItemsOfSetsAndSlices();
    void barLabelsAngleIsTruncatedAndKept();
    void barEditsReachTheSeries();
    void scatterBrushGoesThroughTheScatterSeries();
    void xyAndBoxEdits();
    void pieEditsReachTheSeries();
    void nameFollowsTyping();
    void nullAndRetargeting();
};

void TestSeriesItem::rowsOfEachKind_data()
{
    QTest::addColumn<MakeSeries>("make");
    // The direct child rows of the item, compared as a complete list in order. An added, missing
    // or moved row therefore fails.
    QTest::addColumn<QStringList>("rows");

    const QStringList xy { "Brush", "Opacity", "Pen", "Point labels" };
    const QStringList bars { "Bar sets", "Bar width", "Labels", "Opacity" };
    // The lambda is wrapped in MakeSeries explicitly because the type put into a row must be
    // exactly the type of the column. barsWithSets returns that type already.
    QTest::newRow("line") << MakeSeries([] { return new QLineSeries; }) << xy;
    QTest::newRow("spline") << MakeSeries([] { return new QSplineSeries; }) << xy;
    QTest::newRow("scatter") << MakeSeries([] { return new QScatterSeries; })
                             << QStringList { "Brush", "Marker", "Opacity", "Pen", "Point labels" };
    // The number of sets varies from 0 to 3 over the bar rows while the expected rows stay the
    // same: sets appear below Bar sets, never beside it.
    QTest::newRow("bar") << barsWithSets<QBarSeries>(3) << bars;
    QTest::newRow("stacked bar") << barsWithSets<QStackedBarSeries>(1) << bars;
    QTest::newRow("percent bar") << barsWithSets<QPercentBarSeries>(2) << bars;
    QTest::newRow("horizontal bar") << barsWithSets<QHorizontalBarSeries>(0) << bars;
    QTest::newRow("horizontal stacked bar") << barsWithSets<QHorizontalStackedBarSeries>(1) << bars;
    QTest::newRow("horizontal percent bar") << barsWithSets<QHorizontalPercentBarSeries>(1) << bars;
    QTest::newRow("box plot") << MakeSeries([] { return new QBoxPlotSeries; })
                              << QStringList { "Box", "Box sets", "Brush", "Opacity", "Pen" };
    QTest::newRow("pie") << MakeSeries([] {
        auto *pie = new QPieSeries;
        pie->append(QStringLiteral("p"), 1);
        return pie;
    })
                         << QStringList { "Opacity", "Pie angle", "Pie hole size", "Pie position",
                                "Pie size", "Settings for all pie slices in this series",
                                "Pie slices" };
    // Area and candlestick series have no rows for their own kind, just Opacity, besides the name
    // editor on the item itself.
    QTest::newRow("area") << MakeSeries([] { return new QAreaSeries(new QLineSeries); })
                          << QStringList { "Opacity" };
    QTest::newRow("candlestick") << MakeSeries([] { return new QCandlestickSeries; })
                                 << QStringList { "Opacity" };
}

void TestSeriesItem::rowsOfEachKind()
{
    QFETCH(MakeSeries, make);
    QFETCH(QStringList, rows);

    // The factory hands over a bare pointer, so the test takes ownership here and the series is
    // deleted when the row is done.
    const std::unique_ptr<QAbstractSeries> series(make());
    series->setName(QStringLiteral("named"));
    const auto tree = newTree();
    auto *item = new SetSeriesParametersTreeWidgetItem(
        tree.get(), QStringLiteral("Serie 1"), series.get());
    // Two different texts: the title given to the constructor appears in column 0, while the
    // editor beside it holds the name of the series.
    QCOMPARE(item->text(0), QStringLiteral("Serie 1"));
    QCOMPARE(editorAt<QLineEdit>(item)->text(), QStringLiteral("named"));
    QCOMPARE(rowLabels(item), rows);

    // One test body serves all kinds of series; nested rows are checked only where the expected
    // list contains their parent.
    if (rows.contains("Labels")) {
        QCOMPARE(rowLabels(row(item, "Labels")),
            QStringList({ "Angle", "Format", "Position", "Visible" }));
        auto *position = editorAt<QComboBox>(item, { "Labels", "Position" });
        // The entries follow the order of QAbstractBarSeries::LabelsPosition, so index 3 is
        // LabelsOutsideEnd. The test of bar edits relies on the same match between index and enum.
        QCOMPARE(position->count(), 4);
        QCOMPARE(position->itemText(3),
            QStringLiteral("Label is outside the bar at the high end of it"));
    }
    if (rows.contains("Point labels"))
        QCOMPARE(rowLabels(row(item, "Point labels")),
            QStringList({ "Clipping", "Color", "Font", "Format", "Visible" }));
    if (rows.contains("Marker"))
        QCOMPARE(rowLabels(row(item, "Marker")), QStringList({ "Shape", "Width" }));
    if (rows.contains("Box"))
        QCOMPARE(rowLabels(row(item, "Box")), QStringList({ "Outline visible", "Width" }));
    if (rows.contains("Pie angle")) {
        QCOMPARE(rowLabels(row(item, "Pie angle")), QStringList({ "End", "Start" }));
        QCOMPARE(rowLabels(row(item, "Pie position")), QStringList({ "Horizontal", "Vertical" }));
    }
    // Every double spin box: two decimals and a step of 0.01.
    auto *opacity = editorAt<QDoubleSpinBox>(item, { "Opacity" });
    QCOMPARE(opacity->decimals(), 2);
    QCOMPARE(opacity->singleStep(), 0.01);
    QCOMPARE(opacity->maximum(), 1.0);
    QCOMPARE(opacity->value(), series->opacity());
}

void TestSeriesItem::childItemsOfSetsAndSlices()
{
    const auto tree = newTree();
    const std::unique_ptr<QAbstractSeries> bars(barsWithSets<QBarSeries>(3)());
    auto *barItem = new SetSeriesParametersTreeWidgetItem(tree.get(), QString("b"), bars.get());
    QCOMPARE(rowLabels(row(barItem, "Bar sets")), numbered("Bar set ", 3));
    // Labels alone would not show that the children can edit anything, so their class is checked
    // as well.
    for (int i = 0; i < 3; ++i)
        QVERIFY(dynamic_cast<SetBarSetParametersWidget *>(row(barItem, "Bar sets")->child(i)));
    // A bar series has no brush or pen row of its own; row returns null for a label it does not
    // find.
    QVERIFY(!row(barItem, "Brush"));
    QVERIFY(!row(barItem, "Pen"));

    const std::unique_ptr<QAbstractSeries> empty(barsWithSets<QBarSeries>(0)());
    auto *emptyItem = new SetSeriesParametersTreeWidgetItem(tree.get(), QString("e"), empty.get());
    // The parent row stays even if there is nothing to list below it.
    QVERIFY(row(emptyItem, "Bar sets"));
    QCOMPARE(row(emptyItem, "Bar sets")->childCount(), 0);

    QBoxPlotSeries boxes;
    boxes.append(new QBoxSet(1, 2, 3, 4, 5));
    boxes.append(new QBoxSet(2, 3, 4, 5, 6));
    auto *boxItem = new SetSeriesParametersTreeWidgetItem(tree.get(), QString("x"), &boxes);
    QCOMPARE(rowLabels(row(boxItem, "Box sets")), numbered("Box set ", 2));
    QVERIFY(dynamic_cast<SetBoxSetParametersWidget *>(row(boxItem, "Box sets")->child(1)));

    QPieSeries pie;
    pie.append(QStringLiteral("p"), 1);
    pie.append(QStringLiteral("q"), 2);
    auto *pieItem = new SetSeriesParametersTreeWidgetItem(tree.get(), QString("p"), &pie);
    QCOMPARE(rowLabels(row(pieItem, "Pie slices")), numbered("Pie slice ", 2));
    // A single slice's item edits its label; the all-slices item has no label editor.
    QCOMPARE(
        editorAt<QLineEdit>(row(pieItem, "Pie slices")->child(1))->text(), QStringLiteral("q"));
    QVERIFY(dynamic_cast<SetPieSliceParametersWidget *>(
        row(pieItem, "Settings for all pie slices in this series")));
}

void TestSeriesItem::barLabelsAngleIsTruncatedAndKept()
{
    const std::unique_ptr<QAbstractBarSeries> bars(
        static_cast<QAbstractBarSeries *>(barsWithSets<QBarSeries>(1)()));
    // The editor is a QSpinBox and shows whole degrees, while the series stores a fraction. The
    // value 45.7 tells the two apart.
    bars->setLabelsAngle(45.7);
    const auto tree = newTree();
    auto *item = new SetSeriesParametersTreeWidgetItem(tree.get(), QString(), bars.get());
    auto *angle = editorAt<QSpinBox>(item, { "Labels", "Angle" });
    QCOMPARE(angle->value(), 45);
    QCOMPARE(angle->minimum(), -360);
    QCOMPARE(angle->maximum(), 360);
    // Filling the editor must not write the truncated 45 back: merely showing a series leaves it
    // unchanged.
    QCOMPARE(bars->labelsAngle(), 45.7);
    // The box already shows 45, and setting the same value again would emit no signal. Going to 44
    // first makes the next step a real change, which then stores exactly 45.0 in place of the old
    // 45.7.
    angle->setValue(44);
    QCOMPARE(bars->labelsAngle(), 44.0);
    angle->setValue(45);
    QCOMPARE(bars->labelsAngle(), 45.0);

    // Truncation goes towards zero: -30.9 becomes -30, where rounding down would give -31. Calling
    // setSeries with the same series makes the item read it afresh.
    bars->setLabelsAngle(-30.9);
    item->setSeries(QString(), bars.get());
    QCOMPARE(editorAt<QSpinBox>(item, { "Labels", "Angle" })->value(), -30);
}

void TestSeriesItem::barEditsReachTheSeries()
{
    const std::unique_ptr<QAbstractBarSeries> bars(
        static_cast<QAbstractBarSeries *>(barsWithSets<QHorizontalStackedBarSeries>(1)()));
    const auto tree = newTree();
    auto *item = new SetSeriesParametersTreeWidgetItem(tree.get(), QString(), bars.get());
    auto *width = editorAt<QDoubleSpinBox>(item, { "Bar width" });
    QCOMPARE(width->maximum(), 1.0);
    width->setValue(0.25);
    QCOMPARE(bars->barWidth(), 0.25);
    // Index 2 stands for LabelsInsideBase, by the order of the enum.
    editorAt<QComboBox>(item, { "Labels", "Position" })->setCurrentIndex(2);
    QCOMPARE(bars->labelsPosition(), QAbstractBarSeries::LabelsInsideBase);
    // Sets the opposite of the current state so that the box really changes and emits its signal.
    // The following check also shows that labels start out hidden.
    editorAt<QCheckBox>(item, { "Labels", "Visible" })->setChecked(!bars->isLabelsVisible());
    QVERIFY(bars->isLabelsVisible());
    auto *format = editorAt<QLineEdit>(item, { "Labels", "Format" });
    // setText does not count as an edit by the user, so the series keeps its empty format. The
    // simulated key presses further down do count, and after the last one the series has the full
    // text. clear is needed in between, or the typed text would be added to the old.
    format->setText(QStringLiteral("set by program"));
    QCOMPARE(bars->labelsFormat(), QString());
    format->clear();
    QTest::keyClicks(format, QStringLiteral("@value"));
    QCOMPARE(bars->labelsFormat(), QStringLiteral("@value"));
    editorAt<QDoubleSpinBox>(item, { "Opacity" })->setValue(0.5);
    QCOMPARE(bars->opacity(), 0.5);
}

void TestSeriesItem::scatterBrushGoesThroughTheScatterSeries()
{
    QScatterSeries scatter;
    // A colour other than the default, so that the comparison below also shows that a new style
    // keeps the colour.
    scatter.setBrush(QBrush(Qt::red));
    const auto tree = newTree();
    auto *item = new SetSeriesParametersTreeWidgetItem(tree.get(), QString(), &scatter);
    QWidget *brushStyle = editorAt<QWidget>(item, { "Brush", "Style" });
    QVERIFY(brushStyle);
    // The style editor is a compound widget, so the combo box is looked up inside it by its object
    // name. Its index is the number of the Qt::BrushStyle value.
    brushStyle->findChild<QComboBox *>(QStringLiteral("comboBox"))
        ->setCurrentIndex(int(Qt::CrossPattern));
    // The marker brush is the scatter series's own.
    QCOMPARE(scatter.brush(), QBrush(Qt::red, Qt::CrossPattern));

    auto *shape = editorAt<QComboBox>(item, { "Marker", "Shape" });
    QCOMPARE(shape->itemText(0), QStringLiteral("Circle"));
    QCOMPARE(shape->itemText(1), QStringLiteral("Rectangle"));
    // Index 1 is MarkerShapeRectangle; the two item texts checked just before fix that order.
    shape->setCurrentIndex(1);
    QCOMPARE(scatter.markerShape(), QScatterSeries::MarkerShapeRectangle);
    // The row is called Width but edits the marker size of the series.
    auto *size = editorAt<QDoubleSpinBox>(item, { "Marker", "Width" });
    QCOMPARE(size->value(), scatter.markerSize());
    QCOMPARE(size->maximum(), 1000.0);
    size->setValue(22.5);
    QCOMPARE(scatter.markerSize(), 22.5);
}

void TestSeriesItem::xyAndBoxEdits()
{
    QLineSeries line;
    QBoxPlotSeries boxes;
    const auto tree = newTree();
    auto *lineItem = new SetSeriesParametersTreeWidgetItem(tree.get(), QString(), &line);
    editorAt<QSpinBox>(lineItem, { "Pen", "Width" })->setValue(8);
    QCOMPARE(line.pen().width(), 8);
    editorAt<QCheckBox>(lineItem, { "Point labels", "Visible" })->setChecked(true);
    QVERIFY(line.pointLabelsVisible());
    // Read before the click so that the check holds whatever the default is, and so that
    // setChecked makes a real change.
    const bool clipping = line.pointLabelsClipping();
    editorAt<QCheckBox>(lineItem, { "Point labels", "Clipping" })->setChecked(!clipping);
    QCOMPARE(line.pointLabelsClipping(), !clipping);
    // The typed character lands behind the text already there, so the result also shows that the
    // editor began with the default format of the series.
    QTest::keyClicks(
        editorAt<QLineEdit>(lineItem, { "Point labels", "Format" }), QStringLiteral("!"));
    QCOMPARE(line.pointLabelsFormat(), QStringLiteral("@xPoint, @yPoint!"));

    auto *boxItem = new SetSeriesParametersTreeWidgetItem(tree.get(), QString(), &boxes);
    editorAt<QSpinBox>(boxItem, { "Pen", "Width" })->setValue(3);
    QCOMPARE(boxes.pen().width(), 3);
    auto *boxWidth = editorAt<QDoubleSpinBox>(boxItem, { "Box", "Width" });
    // The box width may go up to 1000 here, whereas the editor for the bar width stops at 1.
    QCOMPARE(boxWidth->maximum(), 1000.0);
    boxWidth->setValue(0.75);
    QCOMPARE(boxes.boxWidth(), 0.75);
    editorAt<QCheckBox>(boxItem, { "Box", "Outline visible" })
        ->setChecked(!boxes.boxOutlineVisible());
    // The box was set to the opposite of the series, so this holds only if the outline was visible
    // at first.
    QVERIFY(!boxes.boxOutlineVisible());
}

void TestSeriesItem::pieEditsReachTheSeries()
{
    QPieSeries pie;
    pie.append(QStringLiteral("p"), 1);
    const auto tree = newTree();
    auto *item = new SetSeriesParametersTreeWidgetItem(tree.get(), QString(), &pie);
    auto *end = editorAt<QDoubleSpinBox>(item, { "Pie angle", "End" });
    // A new pie covers the full circle, so the end angle starts at its maximum and has to be
    // lowered for a visible change.
    QCOMPARE(end->value(), 360.0);
    QCOMPARE(end->maximum(), 360.0);
    end->setValue(270);
    QCOMPARE(pie.pieEndAngle(), 270.0);
    editorAt<QDoubleSpinBox>(item, { "Pie angle", "Start" })->setValue(30);
    QCOMPARE(pie.pieStartAngle(), 30.0);
    editorAt<QDoubleSpinBox>(item, { "Pie hole size" })->setValue(0.25);
    QCOMPARE(pie.holeSize(), 0.25);
    // The position, pie size and hole size are fractions from 0 to 1 of the chart's space, not
    // pixels. Horizontal and vertical get different values so that swapped editors would be
    // noticed.
    editorAt<QDoubleSpinBox>(item, { "Pie position", "Horizontal" })->setValue(0.4);
    QCOMPARE(pie.horizontalPosition(), 0.4);
    editorAt<QDoubleSpinBox>(item, { "Pie position", "Vertical" })->setValue(0.6);
    QCOMPARE(pie.verticalPosition(), 0.6);
    editorAt<QDoubleSpinBox>(item, { "Pie size" })->setValue(0.9);
    QCOMPARE(pie.pieSize(), 0.9);
}

void TestSeriesItem::nameFollowsTyping()
{
    QSplineSeries series;
    series.setName(QStringLiteral("a"));
    const auto tree = newTree();
    auto *item = new SetSeriesParametersTreeWidgetItem(tree.get(), QString(), &series);
    auto *name = editorAt<QLineEdit>(item);
    // A text set by the program must not rename the series; only typing does.
    name->setText(QStringLiteral("by program"));
    QCOMPARE(series.name(), QStringLiteral("a"));
    name->setText(QStringLiteral("a"));
    // Puts the cursor behind the a without selecting it, so that the next key is added and does
    // not replace the text.
    name->end(false);
    // The name must follow after each key, without Enter or a change of focus: ab, then abc, then
    // ab again after Backspace.
    QTest::keyClick(name, Qt::Key_B);
    QCOMPARE(series.name(), QStringLiteral("ab"));
    QTest::keyClick(name, Qt::Key_C);
    QCOMPARE(series.name(), QStringLiteral("abc"));
    QTest::keyClick(name, Qt::Key_Backspace);
    QCOMPARE(series.name(), QStringLiteral("ab"));
}

void TestSeriesItem::nullAndRetargeting()
{
    QScatterSeries scatter;
    scatter.setName(QStringLiteral("s"));
    QPieSeries pie;
    pie.setName(QStringLiteral("p"));
    const auto tree = newTree();
    // An item may be created without a series. It then drops the title as well, and has no rows
    // and no name editor, but can be given a series later.
    auto *item = new SetSeriesParametersTreeWidgetItem(tree.get(), QStringLiteral("x"), nullptr);
    QCOMPARE(item->text(0), QString());
    QCOMPARE(item->childCount(), 0);
    QVERIFY(!tree->itemWidget(item, 1));
    item->setSeries(QStringLiteral("one"), &scatter);
    QVERIFY(row(item, "Marker"));
    // Moves the item to another kind of series. The Marker row belongs to scatter series and must
    // disappear, and the name editor must show the new name.
    item->setSeries(QStringLiteral("two"), &pie);
    QCOMPARE(item->text(0), QStringLiteral("two"));
    QVERIFY(!row(item, "Marker"));
    QCOMPARE(editorAt<QLineEdit>(item)->text(), QStringLiteral("p"));
    // Typing has to reach the pie alone. The unchanged name of the scatter series shows that the
    // item no longer writes to the series it had before.
    QTest::keyClicks(editorAt<QLineEdit>(item), QStringLiteral("q"));
    QCOMPARE(pie.name(), QStringLiteral("pq"));
    QCOMPARE(scatter.name(), QStringLiteral("s"));
    // Going back to null must empty a filled item completely, leaving the state it had when
    // created with null.
    item->setSeries(QStringLiteral("none"), nullptr);
    QCOMPARE(item->childCount(), 0);
    QVERIFY(!tree->itemWidget(item, 1));
}

// Supplies main with the application object, without which no widget can be created.
QTEST_MAIN(TestSeriesItem)
#include "tst_seriesitem.moc"
