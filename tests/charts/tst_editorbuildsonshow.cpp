#include "appearanceeditoritem.h"
#include "editortree.h"
#include "editplotappearancedialog.h"
#include "setbarsetparameterswidget.h"
#include "setboxsetparameterswidget.h"
#include "setpiesliceparameterswidget.h"
#include "setseriesparameterstreewidgetitem.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#include <QtTest>

#include <functional>
#include <memory>

QT_CHARTS_USE_NAMESPACE

typedef std::function<void(QChart *)> FillChart;
Q_DECLARE_METATYPE(FillChart)

// The ways a user or a program opens a whole tree at once.
enum class Sweep { StarKey, ExpandAll, Button };
Q_DECLARE_METATYPE(Sweep)

namespace {

// A loaded two-core machine may take long to paint a few thousand rows; this only guards a hang.
const int hangGuardMs = 120000;

void pieOfSlices(QChart *chart, int slices)
{
    auto *pie = new QPieSeries;
    for (int i = 0; i < slices; ++i)
        pie->append(QStringLiteral("slice %1").arg(i + 1), i + 1);
    chart->addSeries(pie);
}

void boxesOfSets(QChart *chart, int sets)
{
    auto *boxes = new QBoxPlotSeries;
    for (int i = 0; i < sets; ++i)
        boxes->append(new QBoxSet(1, 2, 3, 4, 5, QStringLiteral("box %1").arg(i + 1)));
    chart->addSeries(boxes);
}

void onePointSeries(QChart *chart, int count)
{
    for (int i = 0; i < count; ++i) {
        auto *scatter = new QScatterSeries;
        scatter->setName(QStringLiteral("series %1").arg(i + 1));
        scatter->append(i, i);
        chart->addSeries(scatter);
    }
}

// The series, set and slice items below the item, at any depth.
QList<AppearanceEditorItem *> deferrableItems(QTreeWidgetItem *item)
{
    QList<AppearanceEditorItem *> found;
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *child = item->child(i);
        if (dynamic_cast<SetSeriesParametersTreeWidgetItem *>(child)
            || dynamic_cast<SetBarSetParametersWidget *>(child)
            || dynamic_cast<SetBoxSetParametersWidget *>(child)
            || dynamic_cast<SetPieSliceParametersWidget *>(child))
            found.append(dynamic_cast<AppearanceEditorItem *>(child));
        found += deferrableItems(child);
    }
    return found;
}

int descendantCount(const QTreeWidgetItem *item)
{
    int count = item->childCount();
    for (int i = 0; i < item->childCount(); ++i)
        count += descendantCount(item->child(i));
    return count;
}

int builtCount(const QList<AppearanceEditorItem *> &items)
{
    int built = 0;
    for (const AppearanceEditorItem *item : items)
        built += item->rowsDeferred() ? 0 : 1;
    return built;
}

// Editors placed in the tree: each is a direct child of the viewport.
int placedEditors(QTreeWidget *tree)
{
    return tree->viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size();
}

QTreeWidgetItem *childAt(QTreeWidgetItem *item, const QString &label)
{
    for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->text(0) == label)
            return item->child(i);
    return nullptr;
}

// Whether, once the expansions waiting for the event loop are handled, every series, set or slice
// in view that is expanded has its rows.
bool shownRowsBuilt(QTreeWidget *tree)
{
    QCoreApplication::processEvents();
    const int height = tree->viewport()->height();
    for (QTreeWidgetItem *item = tree->itemAt(0, 0); item; item = tree->itemBelow(item)) {
        if (tree->visualItemRect(item).top() >= height)
            break;
        auto *editorItem = dynamic_cast<AppearanceEditorItem *>(item);
        if (editorItem && editorItem->isExpanded() && editorItem->rowsDeferred())
            return false;
    }
    return true;
}

// The dialog's tree once the dialog is on screen, or null.
QTreeWidget *shownTree(EditPlotAppearanceDialog &dialog)
{
    dialog.resize(900, 500);
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return nullptr;
    return dialog.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
}

// Opens the whole tree the way asked.
void sweepOver(EditPlotAppearanceDialog &dialog, QTreeWidget *tree, Sweep sweep)
{
    if (sweep == Sweep::StarKey) {
        tree->setCurrentItem(tree->topLevelItem(0));
        QTest::keyClick(tree, Qt::Key_Asterisk);
    } else if (sweep == Sweep::ExpandAll) {
        tree->expandAll();
    } else {
        dialog.findChild<QToolButton *>(QStringLiteral("toolButton_expandAll"))->click();
    }
}

} // namespace

class TestEditorBuildsOnShow : public QObject
{
    Q_OBJECT

private slots:
    void buildsWhatIsOpened_data();
    void buildsWhatIsOpened();
    void editsOfALateItemReachTheChart();
    void closedBeforeTheEventLoopBuildsNothing();
    void expandAllBuildsWhatComesIntoView();
    void sweepsBuildWhatComesIntoView_data();
    void sweepsBuildWhatComesIntoView();
    void secondSweepBuildsWhatComesIntoView_data();
    void secondSweepBuildsWhatComesIntoView();
    void aTypedValueIsAppliedOnce_data();
    void aTypedValueIsAppliedOnce();
};

void TestEditorBuildsOnShow::buildsWhatIsOpened_data()
{
    QTest::addColumn<FillChart>("fill");
    QTest::addColumn<QString>("seriesLabel");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("members");
    QTest::addColumn<int>("seriesCount");

    QTest::newRow("1,000 pie slices")
        << FillChart([](QChart *chart) { pieOfSlices(chart, 1000); }) << QStringLiteral("Serie 1")
        << QStringLiteral("Pie slices") << 1000 << 1;
    QTest::newRow("5,000 box sets")
        << FillChart([](QChart *chart) { boxesOfSets(chart, 5000); }) << QStringLiteral("Serie 1")
        << QStringLiteral("Box sets") << 5000 << 1;
    QTest::newRow("2,000 one-point series")
        << FillChart([](QChart *chart) { onePointSeries(chart, 2000); })
        << QStringLiteral("Serie 1500") << QStringLiteral("Point labels") << 5 << 2000;
}

void TestEditorBuildsOnShow::buildsWhatIsOpened()
{
    QFETCH(FillChart, fill);
    QFETCH(QString, seriesLabel);
    QFETCH(QString, group);
    QFETCH(int, members);
    QFETCH(int, seriesCount);

    QChart chart;
    fill(&chart);
    EditPlotAppearanceDialog dialog(nullptr, &chart);
    QTreeWidget *tree = shownTree(dialog);
    QVERIFY(tree);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    QTreeWidgetItem *seriesGroup = childAt(root, QStringLiteral("Series"));
    QVERIFY(seriesGroup);
    QCOMPARE(seriesGroup->childCount(), seriesCount);

    // Open, only the top rows are there; no series has rows of its own yet.
    const QList<AppearanceEditorItem *> deferrable = deferrableItems(root);
    QCOMPARE(deferrable.size(), seriesCount);
    QCOMPARE(builtCount(deferrable), 0);
    for (int i = 0; i < seriesGroup->childCount(); ++i)
        QCOMPARE(seriesGroup->child(i)->childCount(), 0);
    const int editorsOfTheChart = placedEditors(tree);

    // Expanding the series builds its rows, and the items of its sets or slices wait.
    QTreeWidgetItem *series = childAt(seriesGroup, seriesLabel);
    QVERIFY(series);
    root->setExpanded(true);
    seriesGroup->setExpanded(true);
    series->setExpanded(true);
    QTRY_VERIFY_WITH_TIMEOUT(series->childCount() > 0, hangGuardMs);
    QTreeWidgetItem *members_ = childAt(series, group);
    QVERIFY(members_);
    QCOMPARE(members_->childCount(), members);
    const QList<AppearanceEditorItem *> afterExpansion = deferrableItems(root);
    QCOMPARE(builtCount(afterExpansion), 1);

    // Showing many rows places the editors of the rows in view only.
    members_->setExpanded(true);
    tree->scrollToItem(members_->child(members / 2), QAbstractItemView::PositionAtTop);
    const int rowHeight = tree->visualItemRect(members_->child(members / 2)).height();
    QVERIFY(rowHeight > 0);
    const int rowsInView = tree->viewport()->height() / rowHeight + 2;
    QTRY_VERIFY_WITH_TIMEOUT(
        tree->itemWidget(members_->child(members / 2), 1) != nullptr, hangGuardMs);
    // The series' own rows are all built; of the rows below them, those in view.
    QVERIFY(placedEditors(tree) - editorsOfTheChart
        <= descendantCount(series) - members + rowsInView * 2);
    QVERIFY(!tree->itemWidget(members_->child(members - 1), 1) || members <= rowsInView);
    QCOMPARE(builtCount(deferrableItems(root)), 1);
    for (int i = 0; i < members_->childCount(); ++i)
        if (dynamic_cast<AppearanceEditorItem *>(members_->child(i)))
            QCOMPARE(members_->child(i)->childCount(), 0);
}

void TestEditorBuildsOnShow::editsOfALateItemReachTheChart()
{
    QChart chart;
    pieOfSlices(&chart, 1000);
    boxesOfSets(&chart, 5000);
    auto *pie = static_cast<QPieSeries *>(chart.series().at(0));
    auto *boxes = static_cast<QBoxPlotSeries *>(chart.series().at(1));
    EditPlotAppearanceDialog dialog(nullptr, &chart);
    auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QTreeWidgetItem *seriesGroup = childAt(tree->topLevelItem(0), QStringLiteral("Series"));

    QTreeWidgetItem *pieItem = seriesGroup->child(0);
    pieItem->setExpanded(true);
    QTRY_VERIFY_WITH_TIMEOUT(pieItem->childCount() > 0, hangGuardMs);
    QTreeWidgetItem *slice
        = childAt(childAt(pieItem, QStringLiteral("Pie slices")), QStringLiteral("Pie slice 700"));
    QVERIFY(slice);
    QCOMPARE(slice->childCount(), 0);
    slice->setExpanded(true);
    auto *exploded = editorAt<QCheckBox>(slice, { QStringLiteral("Exploded") });
    QVERIFY(exploded);
    exploded->setChecked(true);
    QVERIFY(pie->slices().at(699)->isExploded());
    QVERIFY(!pie->slices().at(698)->isExploded());
    QVERIFY(!pie->slices().at(700)->isExploded());

    QTreeWidgetItem *boxItem = seriesGroup->child(1);
    boxItem->setExpanded(true);
    QTRY_VERIFY_WITH_TIMEOUT(boxItem->childCount() > 0, hangGuardMs);
    QTreeWidgetItem *box
        = childAt(childAt(boxItem, QStringLiteral("Box sets")), QStringLiteral("Box set 4000"));
    QVERIFY(box);
    auto *label = editorAt<QLineEdit>(box);
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("box 4000"));
    QTest::keyClicks(label, QStringLiteral("!"));
    QCOMPARE(boxes->boxSets().at(3999)->label(), QStringLiteral("box 4000!"));
    QCOMPARE(boxes->boxSets().at(3998)->label(), QStringLiteral("box 3999"));
}

// A series expanded and closed again before the event loop ran waits still: nothing of it is
// shown. Expanded for good, it is built.
void TestEditorBuildsOnShow::closedBeforeTheEventLoopBuildsNothing()
{
    QChart chart;
    onePointSeries(&chart, 3);
    EditPlotAppearanceDialog dialog(nullptr, &chart);
    QTreeWidget *tree = shownTree(dialog);
    QVERIFY(tree);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    QTreeWidgetItem *seriesGroup = childAt(root, QStringLiteral("Series"));
    QVERIFY(seriesGroup);
    root->setExpanded(true);
    seriesGroup->setExpanded(true);
    QTest::qWait(100);
    auto *series = dynamic_cast<AppearanceEditorItem *>(seriesGroup->child(1));
    QVERIFY(series);
    QVERIFY(series->rowsDeferred());

    series->setExpanded(true);
    series->setExpanded(false);
    // The queued build and the paints of the rows in view.
    QTest::qWait(100);
    QVERIFY(series->rowsDeferred());
    QCOMPARE(series->childCount(), 0);

    series->setExpanded(true);
    QTRY_VERIFY_WITH_TIMEOUT(series->childCount() > 0, hangGuardMs);
    QVERIFY(!series->rowsDeferred());
}

void TestEditorBuildsOnShow::expandAllBuildsWhatComesIntoView()
{
    QChart chart;
    boxesOfSets(&chart, 5000);
    EditPlotAppearanceDialog dialog(nullptr, &chart);
    QTreeWidget *tree = shownTree(dialog);
    QVERIFY(tree);
    QTreeWidgetItem *root = tree->topLevelItem(0);

    dialog.findChild<QToolButton *>(QStringLiteral("toolButton_expandAll"))->click();
    // One box series and its 5,000 sets: every one is expanded, and no more are built than the
    // view shows, but for the lone series.
    QTRY_VERIFY_WITH_TIMEOUT(shownRowsBuilt(tree), hangGuardMs);
    const QList<AppearanceEditorItem *> items = deferrableItems(root);
    QCOMPARE(items.size(), 5001);
    const int rowsAtOnce = tree->viewport()->height() / tree->visualItemRect(root).height() + 2;
    const int bound = builtCount(items);
    QVERIFY2(bound <= rowsAtOnce + 1, qPrintable(QString::number(bound)));
    for (AppearanceEditorItem *item : items)
        QVERIFY(item->isExpanded());

    // A set far below is built once scrolled into view; the last set still waits.
    QTreeWidgetItem *sets
        = childAt(childAt(root, QStringLiteral("Series"))->child(0), QStringLiteral("Box sets"));
    QTreeWidgetItem *far = sets->child(3000);
    tree->scrollToItem(far, QAbstractItemView::PositionAtTop);
    QTRY_COMPARE_WITH_TIMEOUT(far->childCount(), 2, hangGuardMs);
    QCOMPARE(far->child(0)->text(0), QStringLiteral("Brush"));
    QCOMPARE(far->child(1)->text(0), QStringLiteral("Pen"));
    QVERIFY(dynamic_cast<AppearanceEditorItem *>(sets->child(4999))->rowsDeferred());
    const int rowsInView = tree->viewport()->height() / tree->visualItemRect(far).height() + 2;
    QVERIFY(builtCount(deferrableItems(root)) <= bound + rowsInView);

    // Collapsing and expanding one that waits still builds it.
    QTreeWidgetItem *last = sets->child(4999);
    last->setExpanded(false);
    last->setExpanded(true);
    QTRY_COMPARE_WITH_TIMEOUT(last->childCount(), 2, hangGuardMs);
}

void TestEditorBuildsOnShow::sweepsBuildWhatComesIntoView_data()
{
    QTest::addColumn<Sweep>("sweep");
    QTest::addColumn<FillChart>("fill");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("members");

    const FillChart slices = [](QChart *chart) { pieOfSlices(chart, 1000); };
    const FillChart boxes = [](QChart *chart) { boxesOfSets(chart, 5000); };
    QTest::newRow("star key, 1,000 slices")
        << Sweep::StarKey << slices << QStringLiteral("Pie slices") << 1000;
    QTest::newRow("expandAll, 1,000 slices")
        << Sweep::ExpandAll << slices << QStringLiteral("Pie slices") << 1000;
    QTest::newRow("Expand all, 1,000 slices")
        << Sweep::Button << slices << QStringLiteral("Pie slices") << 1000;
    QTest::newRow("star key, 5,000 box sets")
        << Sweep::StarKey << boxes << QStringLiteral("Box sets") << 5000;
    QTest::newRow("expandAll, 5,000 box sets")
        << Sweep::ExpandAll << boxes << QStringLiteral("Box sets") << 5000;
}

// However the whole tree is opened, its series, sets and slices are built as they come into view
// and open as the rest did; the cost of a sweep is that of the rows it shows.
void TestEditorBuildsOnShow::sweepsBuildWhatComesIntoView()
{
    QFETCH(Sweep, sweep);
    QFETCH(FillChart, fill);
    QFETCH(QString, group);
    QFETCH(int, members);

    QChart chart;
    fill(&chart);
    EditPlotAppearanceDialog dialog(nullptr, &chart);
    QTreeWidget *tree = shownTree(dialog);
    QVERIFY(tree);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    const int editorsOfTheChart = placedEditors(tree);
    const int rowsInView = tree->viewport()->height() / tree->visualItemRect(root).height() + 2;

    sweepOver(dialog, tree, sweep);
    QTRY_VERIFY_WITH_TIMEOUT(shownRowsBuilt(tree), hangGuardMs);

    // The lone series, built as an item expanded alone is, and what is in view: at most a view's
    // rows of items, and two views' worth of editors.
    QList<AppearanceEditorItem *> items = deferrableItems(root);
    QCOMPARE(items.size(), members + (group == QLatin1String("Pie slices") ? 2 : 1));
    for (AppearanceEditorItem *item : items)
        QVERIFY(item->isExpanded());
    const int built = builtCount(items);
    QVERIFY2(built <= rowsInView + 1, qPrintable(QString::number(built)));
    const int editors = placedEditors(tree) - editorsOfTheChart;
    QVERIFY2(editors <= 2 * rowsInView, qPrintable(QString::number(editors)));

    // A member far below is built when scrolled into view, with its rows open; the last waits.
    QTreeWidgetItem *list = childAt(childAt(root, QStringLiteral("Series"))->child(0), group);
    QVERIFY(list);
    QCOMPARE(list->childCount(), members);
    QTreeWidgetItem *far = list->child(members * 3 / 5);
    tree->scrollToItem(far, QAbstractItemView::PositionAtTop);
    QTRY_VERIFY_WITH_TIMEOUT(far->childCount() > 0, hangGuardMs);
    QTRY_VERIFY_WITH_TIMEOUT(shownRowsBuilt(tree), hangGuardMs);
    QTreeWidgetItem *brush = childAt(far, QStringLiteral("Brush"));
    QVERIFY(brush);
    QVERIFY(brush->childCount() > 0);
    QVERIFY(brush->isExpanded());
    QVERIFY(dynamic_cast<AppearanceEditorItem *>(list->child(members - 1))->rowsDeferred());
    QVERIFY(builtCount(deferrableItems(root)) <= built + rowsInView);
}

void TestEditorBuildsOnShow::secondSweepBuildsWhatComesIntoView_data()
{
    QTest::addColumn<Sweep>("sweep");
    QTest::newRow("star key") << Sweep::StarKey;
    QTest::newRow("expandAll") << Sweep::ExpandAll;
    QTest::newRow("Expand all") << Sweep::Button;
}

// Collapsed and opened again, the tree expands the members built before and those still waiting
// at once: the second sweep builds only what comes into view, as the first did.
void TestEditorBuildsOnShow::secondSweepBuildsWhatComesIntoView()
{
    QFETCH(Sweep, sweep);
    // Enough slices for several views; a second sweep that built them all would show at once.
    QChart chart;
    pieOfSlices(&chart, 200);
    EditPlotAppearanceDialog dialog(nullptr, &chart);
    QTreeWidget *tree = shownTree(dialog);
    QVERIFY(tree);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    const int rowsInView = tree->viewport()->height() / tree->visualItemRect(root).height() + 2;
    QVERIFY(2 * rowsInView < 200);

    sweepOver(dialog, tree, sweep);
    QTRY_VERIFY_WITH_TIMEOUT(shownRowsBuilt(tree), hangGuardMs);
    const int firstBuilt = builtCount(deferrableItems(root));
    tree->collapseAll();
    QCoreApplication::processEvents();
    sweepOver(dialog, tree, sweep);
    QTRY_VERIFY_WITH_TIMEOUT(shownRowsBuilt(tree), hangGuardMs);

    const QList<AppearanceEditorItem *> items = deferrableItems(root);
    QCOMPARE(items.size(), 202);
    for (AppearanceEditorItem *item : items)
        QVERIFY(item->isExpanded());
    const int built = builtCount(items);
    QVERIFY2(built <= firstBuilt + rowsInView, qPrintable(QString::number(built)));
}

void TestEditorBuildsOnShow::aTypedValueIsAppliedOnce_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pressEnter");
    QTest::addColumn<double>("expected");

    QTest::newRow("marker width, pause")
        << QStringList { "Marker", "Width" } << "500" << false << 500.0;
    QTest::newRow("marker width, Enter")
        << QStringList { "Marker", "Width" } << "500" << true << 500.0;
    QTest::newRow("pen width, pause") << QStringList { "Pen", "Width" } << "42" << false << 42.0;
    QTest::newRow("pen width, Enter") << QStringList { "Pen", "Width" } << "42" << true << 42.0;
}

void TestEditorBuildsOnShow::aTypedValueIsAppliedOnce()
{
    QFETCH(QStringList, path);
    QFETCH(QString, typed);
    QFETCH(bool, pressEnter);
    QFETCH(double, expected);

    // A scatter series tells of its marker size; its pen, unlike a line series's, goes unsignalled.
    QScatterSeries scatter;
    scatter.setMarkerSize(7);
    QLineSeries line;
    QPen pen = line.pen();
    pen.setWidth(3);
    line.setPen(pen);
    const bool marker = path.first() == QLatin1String("Marker");
    QTreeWidget tree;
    tree.setColumnCount(2);
    auto *item = new SetSeriesParametersTreeWidgetItem(
        &tree, QStringLiteral("s"), marker ? static_cast<QAbstractSeries *>(&scatter) : &line);

    QAbstractSpinBox *spinBox = editorAt<QDoubleSpinBox>(item, path);
    if (!spinBox)
        spinBox = editorAt<QSpinBox>(item, path);
    QVERIFY(spinBox);
    QSignalSpy applied(marker ? static_cast<QObject *>(&scatter) : &line,
        marker ? SIGNAL(markerSizeChanged(qreal)) : SIGNAL(penChanged(QPen)));
    QVERIFY(applied.isValid());
    const auto value = [&] { return marker ? scatter.markerSize() : double(line.pen().width()); };

    spinBox->selectAll();
    QTest::keyClicks(spinBox, typed);
    // Typing alone, without a pause or the end of editing, writes nothing yet.
    QCOMPARE(applied.count(), 0);
    QCOMPARE(value(), marker ? 7.0 : 3.0);
    if (pressEnter) {
        QTest::keyClick(spinBox, Qt::Key_Return);
        QCOMPARE(applied.count(), 1);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(applied.count(), 1, hangGuardMs);
        QTest::keyClick(spinBox, Qt::Key_Return);
    }
    QCOMPARE(value(), expected);
    // Neither the pause after Enter nor Enter after the pause writes it again.
    QTest::qWait(1500);
    QCOMPARE(applied.count(), 1);
}

QTEST_MAIN(TestEditorBuildsOnShow)
#include "tst_editorbuildsonshow.moc"
