/*
 * Checks the plot appearance dialog and the tree items it is made of: which rows a chart gives,
 * what their editors show, and that edits reach the chart while mere opening, retargeting and
 * closing leave it unchanged. Some tests put a chart parameters item straight into a bare
 * two-column tree; others go through the whole dialog, shown, unshown or run modally. Unwanted
 * writes are found by comparing the bytes PlotFile makes of the chart before and after, so a
 * change shows there as far as the plot file records it. Deferred deletions are flushed before
 * such a comparison, since widgets on their way out could still write.
 */
#include "builtcharts.h"
#include "chartcommands.h"
#include "chartrecords.h"
#include "editortree.h"
#include "editplotappearancedialog.h"
#include "hangguard.h"
#include "mainwindowmetatypes.h"
#include "modaldialoganswer.h"
#include "setaxisparameterstreewidgetitem.h"
#include "setchartparameterstreewidgetitem.h"
#include "setseriesparameterstreewidgetitem.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QCandlestickSeries>
#include <QtCharts/QCandlestickSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QHorizontalPercentBarSeries>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QSplineSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <memory>

QT_CHARTS_USE_NAMESPACE

Q_DECLARE_METATYPE(QAbstractAxis::AxisType)

namespace {

// The caller owns the tree, and the tree owns the items created in it. Tests declare the tree
// after the chart, so items and editors are destroyed while the chart they point to still exists.
std::unique_ptr<QTreeWidget> newTree()
{
    auto tree = std::make_unique<QTreeWidget>();
    // Column 0 holds the row labels and column 1 the editors, which is where the tests look for
    // them.
    tree->setColumnCount(2);
    return tree;
}

// Each call builds a separate chart from the same literals. editsReachTheChart depends on this: it
// needs two charts whose records are equal at the start.
QSharedPointer<QChart> barChart()
{
    return buildInWorkerThread<BarChart>(QString("Bars"), QStringList { "c1", "c2", "c3" },
        QStringList { "s", "t" }, BuiltCharts::Vectors { { 1, 2, 3 }, { 3, 1, 2 } },
        QAbstractSeries::SeriesTypeBar);
}

// The texts of the editor's axis names, spelled out here once more.
QString expectedAxisName(QChart *chart, QAbstractAxis *axis)
{
    // Each text begins with a space so that it can follow a side or an orientation directly. A
    // kind that is not listed gives an empty string, because QHash::value falls back to a
    // default-constructed one.
    const QHash<int, QString> kinds { { QAbstractAxis::AxisTypeValue, " value axis" },
        { QAbstractAxis::AxisTypeBarCategory, " bar category axis" },
        { QAbstractAxis::AxisTypeCategory, " category axis" },
        { QAbstractAxis::AxisTypeDateTime, " date/time axis" },
        { QAbstractAxis::AxisTypeLogValue, " log value axis" } };
    if (chart->chartType() == QChart::ChartTypePolar) {
        // The cast is valid because a chart of the polar type is a QPolarChart. Polar axes are
        // named by their orientation, not by a side.
        const auto orientation = static_cast<QPolarChart *>(chart)->axisPolarOrientation(axis);
        return (orientation == QPolarChart::PolarOrientationRadial ? "Radial" : "Angular")
            + kinds.value(axis->type());
    }
    const QHash<int, QString> sides { { Qt::AlignLeft, "Left" }, { Qt::AlignRight, "Right" },
        { Qt::AlignTop, "Top" }, { Qt::AlignBottom, "Bottom" } };
    // An alignment that is not one of the four sides adds nothing, so a vertical value axis
    // without a side becomes " vertical value axis", leading space included.
    return sides.value(int(axis->alignment()))
        + (axis->orientation() == Qt::Horizontal ? " horizontal" : " vertical")
        + kinds.value(axis->type());
}

// Every axis kind and every series kind in one chart, written to a plot file and read back.
QSharedPointer<QChart> chartFromPlotFileOfEveryKind()
{
    // Series and axes pass into this chart's ownership as they are added, so they are freed with
    // it on return. The chart handed back is a separate one, filled from the bytes.
    QChart source;
    source.setTitle(QStringLiteral("Every kind"));
    auto *line = new QLineSeries;
    line->append({ QPointF(1, 2), QPointF(2, 3) });
    auto *spline = new QSplineSeries;
    spline->append({ QPointF(1, 1), QPointF(3, 2) });
    auto *scatter = new QScatterSeries;
    scatter->append(2, 5);
    auto *upper = new QLineSeries;
    upper->append({ QPointF(1, 4), QPointF(2, 6) });
    // The upper line serves as the edge of the area and is not added to the chart itself, so it
    // does not count among the nine series that retargetingWritesNothing expects.
    auto *area = new QAreaSeries(upper);
    auto *bars = new QBarSeries;
    auto *set = new QBarSet(QStringLiteral("b"));
    *set << 1 << 2;
    bars->append(set);
    auto *horizontal = new QHorizontalPercentBarSeries;
    auto *hset = new QBarSet(QStringLiteral("h"));
    *hset << 3;
    horizontal->append(hset);
    auto *boxes = new QBoxPlotSeries;
    boxes->append(new QBoxSet(1, 2, 3, 4, 5, QStringLiteral("box")));
    auto *pie = new QPieSeries;
    pie->append(QStringLiteral("p"), 1);
    pie->append(QStringLiteral("q"), 2);
    auto *candles = new QCandlestickSeries;
    candles->append(new QCandlestickSet(1, 3, 0, 2, 1000));
    // The list type is spelled out because the pointers have different classes and no common type
    // could be deduced from them.
    for (QAbstractSeries *series : std::initializer_list<QAbstractSeries *> {
             line, spline, scatter, area, bars, horizontal, boxes, pie, candles })
        source.addSeries(series);

    auto *value = new QValueAxis;
    // The limits have three decimals, while a QDoubleSpinBox shows two by default. An editor that
    // rounded 0.123 to 0.12 and wrote it back would change the record and be noticed.
    value->setRange(0.123, 9.876);
    auto *log = new QLogValueAxis;
    log->setRange(1, 1000);
    auto *category = new QCategoryAxis;
    category->append(QStringLiteral("low"), 5);
    auto *barCategory = new QBarCategoryAxis;
    barCategory->append({ QStringLiteral("x"), QStringLiteral("y") });
    auto *dateTime = new QDateTimeAxis;
    // UTC keeps the two instants the same whatever time zone the machine is set to.
    dateTime->setRange(QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(2021, 1, 1), QTime(0, 0), Qt::UTC));
    source.addAxis(value, Qt::AlignLeft);
    source.addAxis(log, Qt::AlignRight);
    source.addAxis(category, Qt::AlignTop);
    source.addAxis(barCategory, Qt::AlignBottom);
    source.addAxis(dateTime, Qt::AlignBottom);
    // attachAxis needs both the series and the axis to belong to the chart already, so it comes
    // after all the adding. The category and date/time axes stay unattached, which covers axes
    // that no series uses.
    line->attachAxis(value);
    scatter->attachAxis(log);
    bars->attachAxis(barCategory);

    QByteArray bytes = PlotFile::bytes(source);
    // The buffer reads from bytes without owning it, so bytes has to be declared first and outlive
    // it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    auto chart = QSharedPointer<QChart>::create();
    // A failed read gives a null pointer, which the callers catch with QVERIFY before they touch
    // the chart.
    if (!PlotFile::read(buffer, *chart))
        return QSharedPointer<QChart>();
    return chart;
}

// Runs the dialog modally over the chart; the answer expands the tree and closes it.
bool runDialog(QChart *chart)
{
    EditPlotAppearanceDialog dialog(nullptr, chart);
    // The answer has to be set up before exec(), which does not return until the dialog is closed.
    ModalDialogAnswer answer([](QDialog *shown) {
        shown->findChild<QToolButton *>(QStringLiteral("toolButton_expandAll"))->click();
        // Expanding may leave work queued for the event loop, such as building a series' rows.
        // Running it here means the dialog closes with those rows in place, so writes caused by
        // building them are caught too.
        QCoreApplication::processEvents();
        shown->reject();
    });
    dialog.exec();
    return answer.answered();
}

// Follows the labels down from the item, one level for each; an empty path gives the item's own
// rows. Once a label is not found, current stays null and the result is "<missing>", which keeps a
// lost row apart from a row that has no children and gives an empty list.
QStringList labelsBelow(QTreeWidgetItem *item, const QStringList &path)
{
    QTreeWidgetItem *current = item;
    for (const QString &label : path)
        current = current ? row(current, label) : nullptr;
    return current ? rowLabels(current) : QStringList { "<missing>" };
}

void flushDeletes()
{
    // processEvents() alone does not carry out deleteLater() requests made outside a running event
    // loop, so they are sent explicitly, for all receivers. The call after it handles what the
    // deletions themselves have posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

// The tests share no members: each makes its own chart and its own tree or dialog. What does carry
// over from one to the next is the application name set in initTestCase and the stored settings.
class TestEditPlotAppearance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void axisNames_data();
    void axisNames();
    void chartRows_data();
    void chartRows();
    void barChartRows();
    void roundnessAboveTheBoxIsKeptUntilEdited();
    void titleFollowsTyping();
    void editsReachTheChart();
    void expandAndCollapse();
    void nullChartLeavesTheItemEmpty();
    void geometryIsRemembered();
    void openingAndClosingWritesNothing_data();
    void openingAndClosingWritesNothing();
    void retargetingWritesNothing();
    void commandNeedsAPlotItemAndAChartOnShow();
};

void TestEditPlotAppearance::initTestCase()
{
    registerMainWindowMetaTypes();
    // barChartRows expects this name at the start of the dialog's window title. A
    // default-constructed QSettings also uses it to find its storage, so it is set before the
    // first dialog exists.
    QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
}

void TestEditPlotAppearance::axisNames_data()
{
    // Alignment and orientation travel as plain ints and are cast back in axisNames. The axis type
    // keeps its own type, which the metatype declaration at the top makes possible.
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QAbstractAxis::AxisType>("kind");
    QTest::addColumn<QString>("name");

    QTest::newRow("left value") << int(Qt::AlignLeft) << int(Qt::Vertical)
                                << QAbstractAxis::AxisTypeValue << "Left vertical value axis";
    QTest::newRow("bottom bar category")
        << int(Qt::AlignBottom) << int(Qt::Horizontal) << QAbstractAxis::AxisTypeBarCategory
        << "Bottom horizontal bar category axis";
    QTest::newRow("top category") << int(Qt::AlignTop) << int(Qt::Horizontal)
                                  << QAbstractAxis::AxisTypeCategory
                                  << "Top horizontal category axis";
    QTest::newRow("right log") << int(Qt::AlignRight) << int(Qt::Vertical)
                               << QAbstractAxis::AxisTypeLogValue
                               << "Right vertical log value axis";
    QTest::newRow("bottom date-time")
        << int(Qt::AlignBottom) << int(Qt::Horizontal) << QAbstractAxis::AxisTypeDateTime
        << "Bottom horizontal date/time axis";
    QTest::newRow("no alignment") << 0 << int(Qt::Vertical) << QAbstractAxis::AxisTypeValue
                                  << " vertical value axis";
    // AlignCenter combines two flags and equals none of the four sides, so it must be treated like
    // no alignment at all.
    QTest::newRow("centred, not a side")
        << int(Qt::AlignCenter) << int(Qt::Horizontal) << QAbstractAxis::AxisTypeValue
        << " horizontal value axis";
    // Without a text for the kind, the name ends right after the orientation, with no trailing
    // space.
    QTest::newRow("unknown kind") << int(Qt::AlignLeft) << int(Qt::Vertical)
                                  << QAbstractAxis::AxisTypeNoAxis << "Left vertical";
}

void TestEditPlotAppearance::axisNames()
{
    QFETCH(int, alignment);
    QFETCH(int, orientation);
    QFETCH(QAbstractAxis::AxisType, kind);
    QFETCH(QString, name);
    QCOMPARE(cartesianAxisName(Qt::Alignment(alignment), Qt::Orientation(orientation), kind), name);

    // These checks do not depend on the row's data and simply run again with each row.
    QCOMPARE(polarAxisName(QPolarChart::PolarOrientationRadial, QAbstractAxis::AxisTypeValue),
        QStringLiteral("Radial value axis"));
    QCOMPARE(polarAxisName(QPolarChart::PolarOrientationAngular, QAbstractAxis::AxisTypeCategory),
        QStringLiteral("Angular category axis"));
    // Empty orientation flags are neither radial nor angular, so no prefix is expected and the
    // name keeps its leading space.
    QCOMPARE(polarAxisName(QPolarChart::PolarOrientations(), QAbstractAxis::AxisTypeLogValue),
        QStringLiteral(" log value axis"));
    QCOMPARE(axisKindText(QAbstractAxis::AxisTypeNoAxis), QString());
}

void TestEditPlotAppearance::chartRows_data()
{
    // A row holds a function that makes the chart, not the chart, so each chart is built inside
    // the test that uses it.
    QTest::addColumn<MakeChart>("make");
    QTest::addColumn<bool>("hasAxes");
    // List these names in sorted order: chartRows sorts the names it finds before comparing them.
    QTest::addColumn<QStringList>("axisNames");

    QTest::newRow("pie") << MakeChart([] {
        return buildInWorkerThread<PieChart>(QString("Nested pie"), QStringList { "A", "B", "A" },
            QStringList { "a1", "b1", "a2" }, BuiltCharts::Vec { 1, 2, 1 });
    }) << false << QStringList();
    QTest::newRow("empty chart") << MakeChart([] { return QSharedPointer<QChart>::create(); })
                                 << false << QStringList();
    QTest::newRow("polar rank scatter") << MakeChart([] {
        return buildInWorkerThread<ScatterChart_RankOnXAxis>(QString("Polar"),
            BuiltCharts::Ints { 1, 2, 3 }, BuiltCharts::Vec { 3, 1, 2 }, QChart::ChartTypePolar);
    }) << true << QStringList { "Angular value axis", "Radial value axis" };
}

void TestEditPlotAppearance::chartRows()
{
    QFETCH(MakeChart, make);
    QFETCH(bool, hasAxes);
    QFETCH(QStringList, axisNames);

    const QSharedPointer<QChart> chart = make();
    QVERIFY(chart);
    const auto tree = newTree();
    auto *item = new SetChartParametersTreeWidgetItem(tree.get(), chart->title(), chart.data());
    QCOMPARE(item->text(0), chart->title());

    QStringList top { "Background", "Legend", "Margins", "Plot area background", "Series",
        "Title" };
    // A chart without axes must have no "Axes" row at all, not an empty one. When the row exists
    // it comes first, ahead of "Background".
    if (hasAxes)
        top.prepend(QStringLiteral("Axes"));
    QCOMPARE(rowLabels(item), top);
    if (hasAxes) {
        QStringList shown = labelsBelow(item, { "Axes" });
        QStringList expected;
        // The rows are first compared in the order of chart->axes(), then sorted against the
        // literal names of the data row. The second comparison does not go through
        // expectedAxisName, so a mistake in that helper cannot hide one in the editor.
        for (QAbstractAxis *axis : chart->axes())
            expected << expectedAxisName(chart.data(), axis);
        QCOMPARE(shown, expected);
        shown.sort();
        QCOMPARE(shown, axisNames);
    }
    QStringList series;
    // Labels count from 1. For the empty chart the expected list is empty, and the "Series" row
    // must still be there, because a missing one would give "<missing>".
    for (int i = 1; i <= chart->series().size(); ++i)
        series << QStringLiteral("Serie %1").arg(i);
    QCOMPARE(labelsBelow(item, { "Series" }), series);
}

void TestEditPlotAppearance::barChartRows()
{
    const QSharedPointer<QChart> chart = barChart();
    QVERIFY(chart);
    // The dialog is not shown in this test, so the rows and editors checked below must exist from
    // construction on.
    EditPlotAppearanceDialog dialog(nullptr, chart.data());
    auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QVERIFY(tree);
    QCOMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("Bars"));
    QCOMPARE(rowLabels(root),
        QStringList({ "Axes", "Background", "Legend", "Margins", "Plot area background", "Series",
            "Title" }));

    QStringList expected;
    for (QAbstractAxis *axis : chart->axes())
        expected << expectedAxisName(chart.data(), axis);
    QStringList shown = labelsBelow(root, { "Axes" });
    QCOMPARE(shown, expected);
    shown.sort();
    // Two axes share the same name here, so a name does not identify an axis; the loop below goes
    // by index instead.
    QCOMPARE(shown,
        QStringList({ "Bottom horizontal bar category axis", "Bottom horizontal bar category axis",
            "Left vertical value axis" }));
    // Each axis row edits its own axis: its title text is that axis's.
    for (int i = 0; i < chart->axes().size(); ++i) {
        QTreeWidgetItem *axisRow = row(root, QStringLiteral("Axes"))->child(i);
        QVERIFY(dynamic_cast<SetAxisParametersTreeWidgetItem *>(axisRow));
        QCOMPARE(editorAt<QLineEdit>(axisRow, { "Title", "Text" })->text(),
            chart->axes().at(i)->titleText());
    }

    QCOMPARE(labelsBelow(root, { "Background" }),
        QStringList({ "Brush", "Drop shadow enable", "Pen", "Roundness", "Visible" }));
    QCOMPARE(
        labelsBelow(root, { "Plot area background" }), QStringList({ "Brush", "Pen", "Visible" }));
    QCOMPARE(labelsBelow(root, { "Series" }), QStringList({ "Serie 1" }));
    // The label "Serie 1" alone would not tell which class of item stands behind it.
    QVERIFY(dynamic_cast<SetSeriesParametersTreeWidgetItem *>(row(root, "Series")->child(0)));
    QCOMPARE(labelsBelow(root, { "Title" }), QStringList({ "Text", "Brush", "Font" }));
    QVERIFY(!labelsBelow(root, { "Legend" }).isEmpty());
    QVERIFY(!labelsBelow(root, { "Margins" }).isEmpty());

    // The editors sit in the value column and show the chart's values.
    QCOMPARE(editorAt<QLineEdit>(root, { "Title", "Text" })->text(), QStringLiteral("Bars"));
    QCOMPARE(editorAt<QCheckBox>(root, { "Background", "Visible" })->isChecked(),
        chart->isBackgroundVisible());
    QCOMPARE(editorAt<QCheckBox>(root, { "Background", "Drop shadow enable" })->isChecked(),
        chart->isDropShadowEnabled());
    // The row's label in column 0 already names the setting, so the check box must not repeat it.
    QCOMPARE(editorAt<QCheckBox>(root, { "Background", "Drop shadow enable" })->text(), QString());
    QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Property"));
    QCOMPARE(tree->headerItem()->text(1), QStringLiteral("Value"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Corvala 5 - Edit plot appearance"));
    QCOMPARE(dialog.findChild<QToolButton *>(QStringLiteral("toolButton_collapsAll"))->text(),
        QStringLiteral("Colapse all"));
}

// The spin box cannot go above 99.99, so a roundness of 150 is shown as 99.99. The chart must keep
// 150 until the box is changed: filling the editor must not write the clamped value back. The
// later setValue(12.5) counts as an edit and arrives at once.
void TestEditPlotAppearance::roundnessAboveTheBoxIsKeptUntilEdited()
{
    QChart chart;
    chart.setBackgroundRoundness(150);
    const auto tree = newTree();
    auto *item = new SetChartParametersTreeWidgetItem(tree.get(), QString(), &chart);
    auto *roundness = editorAt<QDoubleSpinBox>(item, { "Background", "Roundness" });
    QVERIFY(roundness);
    QCOMPARE(roundness->value(), 99.99);
    QCOMPARE(chart.backgroundRoundness(), 150.0);
    roundness->setValue(12.5);
    QCOMPARE(chart.backgroundRoundness(), 12.5);
}

void TestEditPlotAppearance::titleFollowsTyping()
{
    QChart chart;
    chart.setTitle(QStringLiteral("Old"));
    const auto tree = newTree();
    auto *item = new SetChartParametersTreeWidgetItem(tree.get(), chart.title(), &chart);
    auto *text = editorAt<QLineEdit>(item, { "Title", "Text" });
    QVERIFY(text);
    QCOMPARE(text->text(), QStringLiteral("Old"));

    // setText() does not emit textEdited(), only textChanged(). The title has to follow what the
    // user types and ignore changes made by code, so the chart still says "Old".
    text->setText(QStringLiteral("By program"));
    QCOMPARE(chart.title(), QStringLiteral("Old"));

    // clear() is also a change by code and leaves the chart's title alone. The keys that follow
    // write after each stroke: "n", "ne", "new".
    text->clear();
    QTest::keyClick(text, Qt::Key_N);
    QCOMPARE(chart.title(), QStringLiteral("n"));
    QTest::keyClick(text, Qt::Key_E);
    QCOMPARE(chart.title(), QStringLiteral("ne"));
    QTest::keyClick(text, Qt::Key_W);
    QCOMPARE(chart.title(), QStringLiteral("new"));
    // The item's own label is the name it was created with and does not follow the edited title.
    QCOMPARE(item->text(0), QStringLiteral("Old"));
}

void TestEditPlotAppearance::editsReachTheChart()
{
    // The same setter on a twin chart must give the same record: the edit is the only change.
    const QSharedPointer<QChart> chart = barChart();
    const QSharedPointer<QChart> twin = barChart();
    QVERIFY(chart && twin);
    const QByteArray before = PlotFile::bytes(*chart);
    // Both charts must start with equal records, or the final comparison would say nothing about
    // the edits.
    QCOMPARE(PlotFile::bytes(*twin), before);
    const auto tree = newTree();
    auto *item = new SetChartParametersTreeWidgetItem(tree.get(), chart->title(), chart.data());

    auto *shadow = editorAt<QCheckBox>(item, { "Background", "Drop shadow enable" });
    // Toggling the current state guarantees a real change whatever the default is; the twin is
    // toggled in the same way.
    shadow->setChecked(!shadow->isChecked());
    twin->setDropShadowEnabled(!twin->isDropShadowEnabled());
    auto *plotArea = editorAt<QCheckBox>(item, { "Plot area background", "Visible" });
    plotArea->setChecked(!plotArea->isChecked());
    twin->setPlotAreaBackgroundVisible(!twin->isPlotAreaBackgroundVisible());
    editorAt<QSpinBox>(item, { "Margins", "Left" })->setValue(33);
    // The editor sets one margin, so the twin takes its other three from its present margins. An
    // edit that disturbed those would make the records differ.
    twin->setMargins(
        QMargins(33, twin->margins().top(), twin->margins().right(), twin->margins().bottom()));
    editorAt<QSpinBox>(item, { "Background", "Pen", "Width" })->setValue(4);
    // backgroundPen() returns a copy, so the pen is changed and set again. Colour and style stay
    // as they were, just as the width editor must leave them.
    QPen pen = twin->backgroundPen();
    pen.setWidth(4);
    twin->setBackgroundPen(pen);
    // Shows that the record does capture these edits, so the equality that follows is not one
    // between two unchanged records.
    QVERIFY(PlotFile::bytes(*chart) != before);
    QCOMPARE(PlotFile::bytes(*chart), PlotFile::bytes(*twin));
    QCOMPARE(chart->margins().left(), 33);
}

void TestEditPlotAppearance::expandAndCollapse()
{
    QChart chart;
    chart.addSeries(new QLineSeries);
    EditPlotAppearanceDialog dialog(nullptr, &chart);
    auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    const auto anyExpanded = [tree] {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->isExpanded())
                return true;
        return false;
    };
    // Rows without children are passed over, as they have nothing to open. That includes a series
    // whose rows are still waiting to be built, because it has no children yet.
    const auto allExpanded = [tree] {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->childCount() > 0 && !(*it)->isExpanded())
                return false;
        return true;
    };
    QVERIFY(!anyExpanded());
    QTest::mouseClick(
        dialog.findChild<QToolButton *>(QStringLiteral("toolButton_expandAll")), Qt::LeftButton);
    // No events are processed between the click and this check, so the button must expand the rows
    // before its handler returns.
    QVERIFY(allExpanded());
    QTest::mouseClick(
        dialog.findChild<QToolButton *>(QStringLiteral("toolButton_collapsAll")), Qt::LeftButton);
    QVERIFY(!anyExpanded());
}

// Takes one item from no chart to a chart and back. Without a chart the item must ignore the name
// it is given: both "x" and "gone" have to leave the label empty.
void TestEditPlotAppearance::nullChartLeavesTheItemEmpty()
{
    QChart chart;
    chart.setTitle(QStringLiteral("T"));
    const auto tree = newTree();
    auto *empty = new SetChartParametersTreeWidgetItem(tree.get(), QStringLiteral("x"), nullptr);
    QCOMPARE(empty->text(0), QString());
    QCOMPARE(empty->childCount(), 0);
    empty->setChart(QStringLiteral("T"), &chart);
    QCOMPARE(empty->text(0), QStringLiteral("T"));
    QVERIFY(row(empty, QStringLiteral("Title")));

    // Dropping the chart has to remove the child rows, the label and whatever editor sits in the
    // item's value column, so nothing is left that refers to the old chart.
    empty->setChart(QStringLiteral("gone"), nullptr);
    QCOMPARE(empty->childCount(), 0);
    QCOMPARE(empty->text(0), QString());
    QVERIFY(!tree->itemWidget(empty, 1));
}

void TestEditPlotAppearance::geometryIsRemembered()
{
    // Geometry stored by an earlier test or run would replace the default size of 931 by 507
    // checked below.
    QSettings().remove(QStringLiteral("editPlotAppearanceDialog"));
    QChart chart;
    QRect closedAt;
    {
        EditPlotAppearanceDialog dialog(nullptr, &chart);
        QCOMPARE(dialog.size(), QSize(931, 507));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, HangGuard::ms));
        // The window system may adjust the requested geometry. Events are processed first and the
        // geometry is then read back, so the reopened dialog is compared with what the first one
        // really had.
        dialog.setGeometry(40, 60, 700, 400);
        QCoreApplication::processEvents();
        closedAt = dialog.geometry();
    }
    // The first dialog has been destroyed at the end of the block above, without close() being
    // called, and its geometry must be stored by now.
    QVERIFY(QSettings().contains(QStringLiteral("editPlotAppearanceDialog/geometry")));
    EditPlotAppearanceDialog reopened(nullptr, &chart);
    // The size must be restored during construction. The position is compared only after the
    // window is exposed, when the window system has placed it.
    QCOMPARE(reopened.size(), closedAt.size());
    reopened.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reopened, HangGuard::ms));
    QCOMPARE(reopened.geometry(), closedAt);
}

void TestEditPlotAppearance::openingAndClosingWritesNothing_data()
{
    QTest::addColumn<MakeChart>("make");
    // The "make" column must exist before this call, which adds rows of its own to the table.
    BuiltCharts::addRows();
    QTest::newRow("plot file of every kind") << MakeChart(chartFromPlotFileOfEveryKind);
}

void TestEditPlotAppearance::openingAndClosingWritesNothing()
{
    QFETCH(MakeChart, make);
    const QSharedPointer<QChart> chart = make();
    QVERIFY(chart);
    const QByteArray before = PlotFile::bytes(*chart);
    QVERIFY(runDialog(chart.data()));
    // Widgets waiting for deferred deletion are destroyed before the comparison, so that a write
    // made on their way out is caught as well.
    flushDeletes();
    QCOMPARE(PlotFile::bytes(*chart), before);

    BuiltCharts::makeUnusual(chart.data());
    // makeUnusual alters the chart in place, so the second pass needs a fresh record to compare
    // with; the first one no longer applies.
    const QByteArray unusual = PlotFile::bytes(*chart);
    QVERIFY(runDialog(chart.data()));
    flushDeletes();
    QCOMPARE(PlotFile::bytes(*chart), unusual);
}

void TestEditPlotAppearance::retargetingWritesNothing()
{
    const QSharedPointer<QChart> chart = chartFromPlotFileOfEveryKind();
    QVERIFY(chart);
    // Five axes and nine series are what went into the source chart. A kind lost on the way
    // through the plot file would otherwise shrink the loops below unnoticed.
    QCOMPARE(chart->axes().size(), 5);
    QCOMPARE(chart->series().size(), 9);
    const QByteArray before = PlotFile::bytes(*chart);
    {
        const auto tree = newTree();
        auto *axisItem = new SetAxisParametersTreeWidgetItem(
            tree.get(), QStringLiteral("a"), chart->axes().at(0));
        auto *seriesItem = new SetSeriesParametersTreeWidgetItem(
            tree.get(), QStringLiteral("s"), chart->series().at(0));
        // One item is moved over all the axes, starting with the one it already shows, so it meets
        // both the same target again and a change of kind. The series item does the same below.
        for (QAbstractAxis *axis : chart->axes())
            axisItem->setAxis(QStringLiteral("axis"), axis);
        for (QAbstractSeries *series : chart->series())
            seriesItem->setSeries(QStringLiteral("series"), series);
        buildEveryRow(tree.get());
        tree->expandAll();
        flushDeletes();
        QCOMPARE(PlotFile::bytes(*chart), before);
    }
    // The tree and its items are gone now. Comparing again after the block catches a write made
    // while they were being torn down, which the check inside cannot see.
    flushDeletes();
    QCOMPARE(PlotFile::bytes(*chart), before);
}

void TestEditPlotAppearance::commandNeedsAPlotItemAndAChartOnShow()
{
    // The chart is created with new because the view takes ownership of it and deletes it.
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("On show"));
    QChartView view(chart);
    int asked = 0;
    // Counts how often the command asks for the current view, so the test can tell a refusal made
    // before asking from one made after.
    const ChartCommands::CurrentChartView onShow = [&] {
        ++asked;
        return &view;
    };
    // Without a plot item selected the command must refuse before it looks for a view, so the
    // counter stays at 0.
    QVERIFY(!ChartCommands::editPlotAppearance(false, onShow));
    QCOMPARE(asked, 0);
    QVERIFY(!ChartCommands::editPlotAppearance(true, [] { return nullptr; }));

    QString editedTitle;
    // The command runs the dialog modally, so the answer has to be in place before the call. The
    // label is copied here because the dialog may no longer exist once the command returns.
    ModalDialogAnswer answer([&](QDialog *dialog) {
        auto *tree = dialog->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
        editedTitle = tree->topLevelItem(0)->text(0);
        dialog->reject();
    });
    // The result is true although the dialog was rejected: it tells that the editor was opened,
    // not that it was accepted.
    QVERIFY(ChartCommands::editPlotAppearance(true, onShow));
    QVERIFY(answer.answered());
    QCOMPARE(editedTitle, QStringLiteral("On show"));
}

QTEST_MAIN(TestEditPlotAppearance)
#include "tst_editplotappearance.moc"
