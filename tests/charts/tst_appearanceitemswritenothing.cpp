/*
 * Checks that merely showing the appearance editors of a chart, and deleting them again, leaves
 * the chart as it was. Each data row makes a chart, and its plot file bytes are taken as the
 * baseline. An editor tree is then built on the chart, shown and destroyed, and the bytes are
 * compared after showing and after destruction. The chart outlives the tree, so a write made by a
 * destructor is caught as well.
 */
#include "builtcharts.h"
#include "chartrecords.h"
#include "editortree.h"
#include "mainwindowmetatypes.h"
#include "setbarsetparameterswidget.h"
#include "setboxsetparameterswidget.h"
#include "setbrushparameterstreewidgetitem.h"
#include "setlegendparameterstreewidgetitem.h"
#include "setmarginsparameterstreewidgetitem.h"
#include "setpenparameterstreewidgetitem.h"
#include "setpiesliceparameterswidget.h"

#include <QTreeWidget>
#include <QtTest>

#include <memory>

QT_CHARTS_USE_NAMESPACE

namespace {

// Every item of the editor that exists so far, wired to the chart as the chart item wires them.
void buildItems(QTreeWidget *tree, QChart *chart)
{
    auto *root = new QTreeWidgetItem(tree, QStringList(QStringLiteral("Chart")));
    new SetLegendParametersTreeWidgetItem(root, QStringLiteral("Legend"), chart->legend());
    auto *margins
        = new SetMarginsParametersTreeWidgetItem(root, QStringLiteral("Margins"), chart->margins());
    // The signal is connected to the setter as in real use, so a value emitted after construction
    // without an edit reaches the chart and changes its bytes.
    QObject::connect(margins, &SetMarginsParametersTreeWidgetItem::currentMarginsChanged, chart,
        &QChart::setMargins);
    auto *brush = new SetBrushParametersTreeWidgetItem(
        root, QStringLiteral("Brush"), chart->backgroundBrush());
    QObject::connect(brush, &SetBrushParametersTreeWidgetItem::currentBrushChanged, chart,
        &QChart::setBackgroundBrush);
    auto *pen
        = new SetPenParametersTreeWidgetItem(root, QStringLiteral("Pen"), chart->backgroundPen());
    QObject::connect(
        pen, &SetPenParametersTreeWidgetItem::currentPenChanged, chart, &QChart::setBackgroundPen);

    // Bar, box plot and pie series get editors for their parts; a series of another kind gets only
    // its bare row.
    for (QAbstractSeries *series : chart->series()) {
        auto *seriesRow = new QTreeWidgetItem(root, QStringList(series->name()));
        if (auto *bars = qobject_cast<QAbstractBarSeries *>(series)) {
            int n = 0;
            for (QBarSet *set : bars->barSets())
                new SetBarSetParametersWidget(
                    seriesRow, QStringLiteral("Bar set %1").arg(++n), set);
        } else if (auto *boxes = qobject_cast<QBoxPlotSeries *>(series)) {
            int n = 0;
            for (QBoxSet *set : boxes->boxSets())
                new SetBoxSetParametersWidget(
                    seriesRow, QStringLiteral("Box set %1").arg(++n), set);
        } else if (auto *pie = qobject_cast<QPieSeries *>(series)) {
            // This item is given every slice at once, so a value it wrote unasked would level
            // slices that differ. The items after it get one slice each.
            new SetPieSliceParametersWidget(seriesRow,
                QStringLiteral("Settings for all pie slices in this series"), pie->slices());
            int n = 0;
            for (QPieSlice *slice : pie->slices())
                new SetPieSliceParametersWidget(seriesRow, QStringLiteral("Pie slice %1").arg(++n),
                    QList<QPieSlice *> { slice });
        }
    }
    buildEveryRow(tree);
    tree->expandAll();
}

} // namespace

class TestAppearanceItemsWriteNothing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void buildingAndDestroyingWritesNothing_data();
    void buildingAndDestroyingWritesNothing();
};

void TestAppearanceItemsWriteNothing::initTestCase()
{
    registerMainWindowMetaTypes();
}

void TestAppearanceItemsWriteNothing::buildingAndDestroyingWritesNothing_data()
{
    QTest::addColumn<MakeChart>("make");
    BuiltCharts::addRows();
}

void TestAppearanceItemsWriteNothing::buildingAndDestroyingWritesNothing()
{
    QFETCH(MakeChart, make);

    const QSharedPointer<QChart> chart = make();
    QVERIFY(chart);
    // The changes come before the baseline is taken, so they count as part of the chart and not as
    // a write by the editors.
    BuiltCharts::makeUnusual(chart.data());
    const QByteArray before = PlotFile::bytes(*chart);

    auto tree = std::make_unique<QTreeWidget>();
    tree->setColumnCount(2);
    tree->resize(900, 700);
    buildItems(tree.get(), chart.data());
    tree->show();
    // Showing the tree posts events; handling them here lets a write made during layout or
    // painting happen before the comparison.
    QCoreApplication::processEvents();
    QCOMPARE(PlotFile::bytes(*chart), before);

    tree.reset();
    // Editors of deleted rows go on a deferred delete.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // processEvents() alone does not carry out deferred deletes, which is why they are sent first;
    // this call then handles what those deletions posted.
    QCoreApplication::processEvents();
    QCOMPARE(PlotFile::bytes(*chart), before);
}

QTEST_MAIN(TestAppearanceItemsWriteNothing)
#include "tst_appearanceitemswritenothing.moc"
