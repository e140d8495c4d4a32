/*
 * Drives the pie, rank, histogram, box and whiskers and genomic plot actions of a real MainWindow,
 * once without a dataset and once with one. Both tests queue answerNextDialog before they trigger
 * the action, because a modal dialog holds up the trigger until something accepts it. The queued
 * callback fills a SeenDialog that the test reads afterwards. Without a dataset the path ends at a
 * status bar message. With twoByTwo added it goes on through the dialog to a process, and the test
 * waits for the stop line to reach the ProgressWidget spy before it reads the log.
 */
#include "basedialog.h"
#include "createpieplotsdialog.h"
#include "createscatterplotswithrankonxaxisdialog.h"
#include "dataset.h"
#include "genomicscatterplotsdialog.h"
#include "hangguard.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "logwidget.h"
#include "mainwindow.h"
#include "mainwindowmetatypes.h"
#include "processstartwatch.h"
#include "progresswidget.h"
#include "projectsandresultsoverviewwidget.h"
#include "subsetplotsdialog.h"

#include <QAction>
#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

namespace {

// Filled by the callback of answerNextDialog and read by the test that owns it. A count of 0 means
// that the callback found no BaseDialog, or has not run yet.
struct SeenDialog
{
    int count = 0;
    QString windowTitle;
    QString identifierForSettings;
};

// Once the next modal dialog runs: note it, choose the first variable and item of a plot
// dialog and press OK.
void answerNextDialog(SeenDialog *seen)
{
    // A zero timer fires only when an event loop runs, here the one of the dialog that trigger()
    // opens, so this has to be called before the trigger. The lambda keeps the bare pointer, so
    // the SeenDialog must live until the timer has fired.
    QTimer::singleShot(0, [seen] {
        auto *dialog = qobject_cast<BaseDialog *>(QApplication::activeModalWidget());
        // With no modal BaseDialog the count stays as it was, which is what
        // withoutDatasetOnlySaysWhy checks.
        if (!dialog)
            return;
        ++seen->count;
        seen->windowTitle = dialog->windowTitle();
        seen->identifierForSettings = dialog->identifierForSettings();
        if (auto *pies = qobject_cast<CreatePiePlotsDialog *>(dialog)) {
            // The identifier and the number have to agree with twoByTwo: "v1" is its row 0 and
            // "i1" its column 0. The same pair serves each dialog type below.
            pies->variableSelector()->selectedModel()->setItemsIdentifierAndNumber({ "v1" }, { 0 });
            pies->itemSelector()->selectedModel()->setItemsIdentifierAndNumber({ "i1" }, { 0 });
        }
        if (auto *ranks = qobject_cast<CreateScatterPlotsWithRankOnXAxisDialog *>(dialog)) {
            ranks->variableSelector()->selectedModel()->setItemsIdentifierAndNumber(
                { "v1" }, { 0 });
            ranks->itemSelector()->selectedModel()->setItemsIdentifierAndNumber({ "i1" }, { 0 });
        }
        if (auto *subsets = qobject_cast<SubsetPlotsDialog *>(dialog)) {
            subsets->variablesSelector()->selectedModel()->setItemsIdentifierAndNumber(
                { "v1" }, { 0 });
            subsets->itemsSelector()->selectedModel()->setItemsIdentifierAndNumber({ "i1" }, { 0 });
        }
        if (auto *genomic = qobject_cast<GenomicScatterPlotsDialog *>(dialog)) {
            genomic->variableSelector()->selectedModel()->setItemsIdentifierAndNumber(
                { "v1" }, { 0 });
            genomic->itemSelector()->selectedModel()->setItemsIdentifierAndNumber({ "i1" }, { 0 });
        }
        // A BaseDialog that none of the casts matched is accepted too, as it stands, so that the
        // trigger() waiting on it can return.
        dialog->accept();
    });
}

// The spy keeps one argument list for each emission, and the text of the line is the second
// argument. Each call scans from the first emission again, so it can be polled and stays true once
// the stop line is in.
bool processStopped(const QSignalSpy &spy)
{
    for (const QList<QVariant> &arguments : spy)
        if (arguments.at(1).toString().startsWith(QLatin1String("stopping process")))
            return true;
    return false;
}

// Cuts each log row at its first tab and keeps what follows: "a\tb\tc" gives "b\tc", and a row
// without a tab gives an empty string. Tests can so compare the text without the leading field.
QStringList logLines(MainWindow &window)
{
    LogListModel *model = window.findChild<LogWidget *>()->logListModel();
    QStringList lines;
    for (int row = 0; row < model->rowCount(); ++row)
        lines << model->data(model->index(row)).toString().section(QLatin1Char('\t'), 1);
    return lines;
}

// Rows are the variables and columns the items: v1 holds 1 and 2, v2 holds 3 and 5, for i1 and i2.
// Each row vector needs as many values as there are column names. The result is a bare pointer
// that the caller has to hand on, as entryRunsItsCommand does to addDataset.
BaseDataset *twoByTwo()
{
    auto *dataset = new Dataset<double>();
    dataset->header(BaseMatrix::column).append(QStringList { "i1", "i2" });
    dataset->appendVector<double>("v1", QVector<double> { 1, 2 }, BaseMatrix::row);
    dataset->appendVector<double>("v2", QVector<double> { 3, 5 }, BaseMatrix::row);
    return dataset;
}

} // namespace

class TestMainWindowPieAndRankPlots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void withoutDatasetOnlySaysWhy_data();
    void withoutDatasetOnlySaysWhy();
    void entryRunsItsCommand_data();
    void entryRunsItsCommand();
};

void TestMainWindowPieAndRankPlots::initTestCase()
{
    // A default-constructed QSettings finds its store by these two names, so they are set before
    // init() clears it. The application name is also the start of each window title expected
    // below.
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
    registerMainWindowMetaTypes();
}

void TestMainWindowPieAndRankPlots::init()
{
    // Runs before each data row, so that nothing a dialog or window stored in one row can change
    // what the next one starts with.
    QSettings().clear();
}

void TestMainWindowPieAndRankPlots::withoutDatasetOnlySaysWhy_data()
{
    // The first column is the object name used to find the action, the second the whole status bar
    // text, compared letter by letter.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");
    QTest::newRow("pie") << "actionPie_plots"
                         << "could not create pie plots, no dataset selected";
    QTest::newRow("rank") << "actionRank_on_x_axis_plots"
                          << "could not create scatter plots with ranke on x-axis, no dataset "
                             "selected";
    QTest::newRow("histogram") << "actionHistogram_plots"
                               << "could not create histogram plots, no dataset selected";
    QTest::newRow("box and whiskers")
        << "actionBox_and_whiskers_plots"
        << "could not create box and whiskers plots, no dataset selected";
    QTest::newRow("genomic rank") << "actionGenomic_mapping_rank_on_x_axis_Homo_Sapiens_plots"
                                  << "could not create scatter plots with genomic mapping rank on "
                                     "x-axis (Homo Sapiens), no dataset selected";
    QTest::newRow("genomic") << "actionGenomic_mapping_on_x_axis_Homo_Sapiens_plots"
                             << "could not create scatter plots with genomic mapping on x-axis "
                                "(Homo Sapiens), no dataset selected";
}

void TestMainWindowPieAndRankPlots::withoutDatasetOnlySaysWhy()
{
    QFETCH(QString, action);
    QFETCH(QString, message);
    MainWindow window;
    // Set up before the trigger, so that it covers the whole time in which a process could start.
    ProcessStartWatch watch(window);
    SeenDialog seen;
    // Nothing should open here. If a dialog did, this would count and accept it, and the test
    // would fail instead of hanging in a modal loop.
    answerNextDialog(&seen);
    window.findChild<QAction *>(action)->trigger();
    // Read straight after the trigger with no event loop in between, so the message has to be set
    // within the call itself.
    QCOMPARE(window.statusBar()->currentMessage(), message);
    bool clearedAfter5000ms = false;
    // QStatusBar does not tell the timeout given to showMessage, but it runs it on a child QTimer.
    // One active timer of 5000 ms among its children is therefore taken as the proof.
    for (QTimer *timer : window.statusBar()->findChildren<QTimer *>())
        clearedAfter5000ms |= timer->isActive() && timer->interval() == 5000;
    QVERIFY(clearedAfter5000ms);
    QVERIFY(watch.nothingStarted());
    // With no dialog there was no event loop to fire the queued callback, so it is run here.
    // Without this the count would be 0 whether or not a dialog was open, and the callback would
    // still hold a pointer to the local seen.
    QCoreApplication::processEvents();
    QCOMPARE(seen.count, 0);
}

void TestMainWindowPieAndRankPlots::entryRunsItsCommand_data()
{
    // Beside the action's object name, the columns hold the exact dialog title, the exact settings
    // identifier, and a text that at least one log line must contain.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("processTitle");
    QTest::newRow("pie") << "actionPie_plots"
                         << "Corvala 5 - Create pie plots"
                         << "createPiePlotsDialog"
                         << "create pie plots";
    QTest::newRow("rank") << "actionRank_on_x_axis_plots"
                          << "Corvala 5 - Create scatter plots with rank on x-axis"
                          << "createScatterPlotsWithRankOnXAxisDialog"
                          << "create scatter plots with rank on x-axis (Homo Sapiens)";
    // Both take the histogram's settings group, as the window has always passed it.
    QTest::newRow("histogram") << "actionHistogram_plots"
                               << "Corvala 5 - Create histogram plots"
                               << "createHistogramPlotsDialog"
                               << "create histogram plots";
    QTest::newRow("box and whiskers") << "actionBox_and_whiskers_plots"
                                      << "Corvala 5 - Create box and whiskers plots"
                                      << "createHistogramPlotsDialog"
                                      << "create box and whiskers plots";
    QTest::newRow("genomic rank")
        << "actionGenomic_mapping_rank_on_x_axis_Homo_Sapiens_plots"
        << "Corvala 5 - Create scatter plots with genomic mapping rank on x-axis (Homo Sapiens)"
        << "createScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensDialog"
        << "create scatter plots with genomic mapping rank on x-axis (Homo Sapiens)";
    // The dataset has no item annotations: the run ends with its error line.
    QTest::newRow("genomic")
        << "actionGenomic_mapping_on_x_axis_Homo_Sapiens_plots"
        << "Corvala 5 - Create scatter plots with genomic mapping on x-axis (Homo Sapiens)"
        << "createScatterPlotsWithGenomicMappingOnXAxisHomoSapiensDialog"
        << "create scatter plots with genomic mapping on x-axis (Homo Sapiens)";
}

void TestMainWindowPieAndRankPlots::entryRunsItsCommand()
{
    QFETCH(QString, action);
    QFETCH(QString, title);
    QFETCH(QString, identifier);
    QFETCH(QString, processTitle);
    MainWindow window;
    // Has to come before the trigger: without a dataset the action stops at the message tested
    // above and opens no dialog.
    window.findChild<ProjectsAndResultsOverviewWidget *>()->addDataset(twoByTwo());
    // Connected before the trigger, since a spy records only what is emitted after it was made and
    // the stop line may come early.
    QSignalSpy progressLines(window.findChild<ProgressWidget *>(), &ProgressWidget::appendLogItem);
    SeenDialog seen;
    answerNextDialog(&seen);
    window.findChild<QAction *>(action)->trigger();
    // No wait is needed: trigger() returns only after the dialog has been accepted, so the
    // callback has already run.
    QCOMPARE(seen.count, 1);
    QCOMPARE(seen.windowTitle, title);
    QCOMPARE(seen.identifierForSettings, identifier);
    // The process goes on after trigger() has returned. qWaitFor runs the event loop meanwhile, so
    // that its lines can arrive, and the log is read only once the stop line is there.
    QVERIFY(QTest::qWaitFor([&] { return processStopped(progressLines); }, HangGuard::childMs));
    const QStringList lines = logLines(window);
    QVERIFY2(lines.filter(processTitle).size() > 0, qPrintable(lines.join(QLatin1Char('\n'))));
    // The dataset has two variables, so a count of 1 shows that the choice made in the dialog
    // reached the command, not the whole dataset. Exactly one line may say so.
    QCOMPARE(lines.filter(QStringLiteral("number of variables selected: 1")).size(), 1);
}

QTEST_MAIN(TestMainWindowPieAndRankPlots)
#include "tst_mainwindowpieandrankplots.moc"
