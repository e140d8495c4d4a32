/*
 * Checks that the plot appearance editor opens only for a plot, and that it works on the very
 * chart on show. The chart is shared between the test and the plot item, so an edit typed into the
 * dialog can be read from the test's own pointer as well as from the view. The editor's geometry
 * key in the settings serves as a second trace: each test removes it first, then looks whether the
 * run wrote it. ModalHandler objects are created before the call that may open a dialog, since
 * that call blocks until the dialog closes.
 */
#include "../dialogs/modalhandler.h"
#include "dataset.h"
#include "editplotappearancedialog.h"
#include "guithreadhandoff.h"
#include "mainwindow.h"
#include "mainwindowmetatypes.h"
#include "plotresultitem.h"
#include "projectsandresultsoverviewwidget.h"
#include "result.h"
#include "stackedwidget.h"

#include <QAction>
#include <QLineEdit>
#include <QSettings>
#include <QTreeWidget>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtTest>

namespace {

const QString geometryKey = QStringLiteral("editPlotAppearanceDialog/geometry");

// Puts a bar chart titled "Shown" on display and returns it, or a null pointer if one of the slots
// could not be invoked.
QSharedPointer<QtCharts::QChart> showPlot(MainWindow &window)
{
    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    QSharedPointer<QtCharts::QChart> chart = makeSharedChart(new QtCharts::QChart);
    chart->setTitle(QStringLiteral("Shown"));
    auto *set = new QtCharts::QBarSet(QStringLiteral("s"));
    *set << 3 << 1 << 2;
    auto *bars = new QtCharts::QBarSeries;
    // The series takes ownership of the set, and the chart takes ownership of the series, so
    // neither is deleted here.
    bars->append(set);
    chart->addSeries(bars);
    // Has to follow addSeries(), because the default axes are built from the series already in the
    // chart.
    chart->createDefaultAxes();
    // The result goes in first, so that the plot item added next has a result to belong to. The ||
    // stops at the first failure.
    if (!QMetaObject::invokeMethod(
            overview, "addResult", Q_ARG(Result *, new Result(nullptr, QStringLiteral("R"))))
        || !QMetaObject::invokeMethod(overview, "addResultItem",
            Q_ARG(BaseResultItem *, new PlotResultItem(nullptr, QStringLiteral("plot"), chart))))
        return QSharedPointer<QtCharts::QChart>();
    return chart;
}

} // namespace

class TestMainWindowEditPlotAppearance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerMainWindowMetaTypes();
    }

    // Covers both ways in: the action must be disabled while a dataset is current, and the slot
    // itself must do nothing when called directly.
    void withADatasetCurrentNothingOpens()
    {
        QSettings().remove(geometryKey);
        MainWindow window;
        auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
        auto *dataset = new Dataset<double>();
        dataset->setName(QStringLiteral("A"));
        dataset->header(BaseMatrix::column).append(QStringList { "c0" });
        dataset->appendVector<double>("r0", QVector<double> { 1 }, BaseMatrix::row);
        QVERIFY(QMetaObject::invokeMethod(overview, "addDataset", Q_ARG(BaseDataset *, dataset)));
        QCOMPARE(
            overview->currentSelectedItemType(), int(ProjectsAndResultsOverviewWidget::Dataset_));
        QVERIFY(!window.findChild<QAction *>(QStringLiteral("actionEdit_plot_appearance"))
                     ->isEnabled());

        ModalHandler handler([](QDialog *dialog) { dialog->reject(); });
        // Triggering a disabled action has no effect, so the slot is invoked by name to reach its
        // own check.
        QVERIFY(QMetaObject::invokeMethod(&window, "editPlotAppearance"));
        // Lets anything the slot may have queued run before the dialogs are counted.
        QCoreApplication::processEvents();
        QCOMPARE(handler.shown(), 0);
        QVERIFY(!QSettings().contains(geometryKey));
    }

    void withAPlotItemTheEditorEditsTheShownChart()
    {
        QSettings().remove(geometryKey);
        MainWindow window;
        const QSharedPointer<QtCharts::QChart> chart = showPlot(window);
        QVERIFY(chart);
        QtCharts::QChartView *view = window.findChild<StackedWidget *>()->currentChartView();
        QVERIFY(view);
        // The view must hold the same chart object, not an equal one; otherwise the title checks
        // below would prove nothing about a shared chart.
        QCOMPARE(view->chart(), chart.data());
        QAction *action = window.findChild<QAction *>(QStringLiteral("actionEdit_plot_appearance"));
        QVERIFY(action->isEnabled());

        bool wasEditor = false;
        ModalHandler handler(
            [&](QDialog *dialog) {
                wasEditor = qobject_cast<EditPlotAppearanceDialog *>(dialog) != nullptr;
                if (wasEditor) {
                    auto *tree = dialog->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
                    // The editor's tree has one root, with the chart's parts below it. The "Title"
                    // entry is searched by its text, and its first child carries a line edit in
                    // column 1.
                    QTreeWidgetItem *root = tree->topLevelItem(0);
                    QTreeWidgetItem *title = nullptr;
                    for (int i = 0; i < root->childCount(); ++i)
                        if (root->child(i)->text(0) == QLatin1String("Title"))
                            title = root->child(i);
                    // If the entry is missing nothing is typed, and the title comparison after the
                    // trigger fails. Typed at the end of "Shown", the text gives "Shown plot".
                    if (title)
                        QTest::keyClicks(
                            qobject_cast<QLineEdit *>(tree->itemWidget(title->child(0), 1)),
                            QStringLiteral(" plot"));
                }
                dialog->reject();
            },
            ModalHandler::NextDialog);
        action->trigger();
        QCOMPARE(handler.shown(), 1);
        QVERIFY(wasEditor);
        // The edit went into the chart on show, and closing kept it.
        QCOMPARE(chart->title(), QStringLiteral("Shown plot"));
        QCOMPARE(window.findChild<StackedWidget *>()->currentChartView()->chart()->title(),
            QStringLiteral("Shown plot"));
        // The key was removed at the start, so finding it now shows that this run of the editor
        // stored its geometry.
        QVERIFY(QSettings().contains(geometryKey));
    }
};

QTEST_MAIN(TestMainWindowEditPlotAppearance)
#include "tst_mainwindoweditplotappearance.moc"
