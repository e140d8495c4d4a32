/*
 * Triggers the bar plot actions of a real MainWindow and checks what the user would see: a status
 * bar message while no dataset is selected, or a dialog whose acceptance starts a process that
 * logs its series type. The dialog runs inside trigger(), so a test must arm answerNextDialog
 * first and can read the filled SeenDialog as soon as trigger() returns. The process reports later
 * through log items, so the test waits for its stopping line before it reads the log.
 */
#include "createbarplotsdialog.h"
#include "dataset.h"
#include "hangguard.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "logwidget.h"
#include "mainwindow.h"
#include "mainwindowmetatypes.h"
#include "processstartwatch.h"
#include "progresswidget.h"
#include "projectsandresultsoverviewwidget.h"

#include <QAction>
#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

namespace {

// Written through a pointer by the timer callback, so it must outlive that callback. A count of 1
// with empty strings means that some other dialog came up.
struct SeenDialog
{
    int count = 0;
    QString windowTitle;
    QString identifierForSettings;
};

// Once the next modal dialog runs: note it and, when it is the bar plots dialog, select the
// first bar set and category, then press OK. Any other dialog is rejected.
void answerNextDialog(SeenDialog *seen)
{
    // The zero timer fires only once an event loop runs, normally the one the modal dialog starts,
    // so the callback finds that dialog active. It is a single shot: a second dialog would stay
    // unanswered.
    QTimer::singleShot(0, [seen] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        ++seen->count;
        auto *bars = qobject_cast<CreateBarPlotsDialog *>(dialog);
        // Rejecting ends the dialog's loop, so the test fails on its comparisons instead of
        // hanging.
        if (!bars) {
            dialog->reject();
            return;
        }
        seen->windowTitle = bars->windowTitle();
        seen->identifierForSettings = bars->identifierForSettings();
        // The names and numbers must match twoByTwo(): v1 is its first row and i1 its first
        // column, both counted from 0.
        bars->barSetSelector()->selectedModel()->setItemsIdentifierAndNumber({ "v1" }, { 0 });
        bars->barCategorySelector()->selectedModel()->setItemsIdentifierAndNumber({ "i1" }, { 0 });
        dialog->accept();
    });
}

bool processStopped(const QSignalSpy &spy)
{
    for (const QList<QVariant> &arguments : spy)
        if (arguments.at(1).toString().startsWith(QLatin1String("stopping process")))
            return true;
    return false;
}

QStringList logLines(MainWindow &window)
{
    LogListModel *model = window.findChild<LogWidget *>()->logListModel();
    QStringList lines;
    // section() keeps everything after the first tab; a row without a tab would yield an empty
    // string.
    for (int row = 0; row < model->rowCount(); ++row)
        lines << model->data(model->index(row)).toString().section(QLatin1Char('\t'), 1);
    return lines;
}

BaseDataset *twoByTwo()
{
    auto *dataset = new Dataset<double>();
    dataset->header(BaseMatrix::column).append(QStringList { "i1", "i2" });
    dataset->appendVector<double>("v1", QVector<double> { 1, 2 }, BaseMatrix::row);
    dataset->appendVector<double>("v2", QVector<double> { 3, 5 }, BaseMatrix::row);
    return dataset;
}

} // namespace

class TestMainWindowBarPlots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void withoutDatasetOnlySaysWhy_data();
    void withoutDatasetOnlySaysWhy();
    void entryPassesItsSeriesType_data();
    void entryPassesItsSeriesType();
};

void TestMainWindowBarPlots::initTestCase()
{
    // A default QSettings finds its store through these names, so they must be set before init()
    // runs. The application name also starts the expected dialog titles.
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
    registerMainWindowMetaTypes();
}

void TestMainWindowBarPlots::init()
{
    QSettings().clear();
}

void TestMainWindowBarPlots::withoutDatasetOnlySaysWhy_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");
    QTest::newRow("vertical") << "actionVertical_bar_plots"
                              << "could not create vertical bar plots, no dataset selected";
    QTest::newRow("vertical stacked")
        << "actionVertical_stacked_bar_plots"
        << "could not create vertical stacked bar plots, no dataset selected";
    QTest::newRow("vertical percentage")
        << "actionVertical_percentage_bar_plots"
        << "could not create vertical percent bar plots, no dataset selected";
    QTest::newRow("horizontal") << "actionHorizontal_bar_plots"
                                << "could not create horizontal bar plots, no dataset selected";
    QTest::newRow("horizontal stacked")
        << "actionHorizontal_stacked_bar_plots"
        << "could not create horizontal stacked bar plots, no dataset selected";
    QTest::newRow("horizontal percentage")
        << "actionHorizontal_percentage_bar_plots"
        << "could not create horizontal percent bar plots, no dataset selected";
}

void TestMainWindowBarPlots::withoutDatasetOnlySaysWhy()
{
    QFETCH(QString, action);
    QFETCH(QString, message);
    MainWindow window;
    QVERIFY(window.findChild<ProjectsAndResultsOverviewWidget *>()->currentProject());
    ProcessStartWatch watch(window);
    SeenDialog seen;
    answerNextDialog(&seen);
    window.findChild<QAction *>(action)->trigger();
    QCOMPARE(window.statusBar()->currentMessage(), message);
    // QStatusBar times a temporary message with a child timer, so an active 5000 ms timer shows
    // that the message will clear, without the test waiting for it. One match among the timers is
    // enough.
    bool clearedAfter5000ms = false;
    for (QTimer *timer : window.statusBar()->findChildren<QTimer *>())
        clearedAfter5000ms |= timer->isActive() && timer->interval() == 5000;
    QVERIFY(clearedAfter5000ms);
    QVERIFY(watch.nothingStarted());
    // Lets the armed callback fire while seen is still alive; without this, a count of 0 could
    // just mean that it had not run yet.
    QCoreApplication::processEvents();
    QCOMPARE(seen.count, 0);
}

void TestMainWindowBarPlots::entryPassesItsSeriesType_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("line");
    QTest::newRow("horizontal stacked") << "actionHorizontal_stacked_bar_plots"
                                        << "Corvala 5 - Create horizontal stacked bar plots"
                                        << "createHorizontalStackedBarPlotsDialog"
                                        << "bar series type: horizontal stacked bar";
    QTest::newRow("vertical percentage") << "actionVertical_percentage_bar_plots"
                                         << "Corvala 5 - Create vertical percentage bar plots"
                                         << "createVerticalPercentageBarPlotsDialog"
                                         << "bar series type: vertical percent bar";
}

void TestMainWindowBarPlots::entryPassesItsSeriesType()
{
    QFETCH(QString, action);
    QFETCH(QString, title);
    QFETCH(QString, identifier);
    QFETCH(QString, line);
    MainWindow window;
    window.findChild<ProjectsAndResultsOverviewWidget *>()->addDataset(twoByTwo());
    // The spy must exist before the trigger, or an early stopping line could be missed and the
    // wait would time out.
    QSignalSpy progressLines(window.findChild<ProgressWidget *>(), &ProgressWidget::appendLogItem);
    SeenDialog seen;
    answerNextDialog(&seen);
    window.findChild<QAction *>(action)->trigger();
    QCOMPARE(seen.count, 1);
    QCOMPARE(seen.windowTitle, title);
    QCOMPARE(seen.identifierForSettings, identifier);
    QVERIFY(QTest::qWaitFor([&] { return processStopped(progressLines); }, HangGuard::childMs));
    const QStringList lines = logLines(window);
    QVERIFY2(lines.contains(line), qPrintable(lines.join(QLatin1Char('\n'))));
    // The check above would still pass if a second series type were logged as well; this one pins
    // the number of such lines to one.
    QCOMPARE(lines.filter(QStringLiteral("bar series type")).size(), 1);
}

QTEST_MAIN(TestMainWindowBarPlots)
#include "tst_mainwindowbarplots.moc"
