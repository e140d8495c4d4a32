/*
 * Drives the descriptives action of a real main window and checks what the user gets back: a
 * status message without a dataset, or a log line and a result table once one is loaded. A zero
 * timer is armed before each trigger, because a modal dialog blocks the triggering call until it
 * is closed. The calculation then ends asynchronously, so the tests poll the progress log for the
 * stopping line before they read the log or the overview. The helpers fill the dialog through its
 * models, without mouse events.
 */
#include "calculatedescriptivesdialog.h"
#include "dataset.h"
#include "hangguard.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "logwidget.h"
#include "mainwindow.h"
#include "mainwindowmetatypes.h"
#include "progresswidget.h"
#include "projectsandresultsoverviewwidget.h"
#include "result.h"
#include "tableresultitem.h"

#include <QAction>
#include <QApplication>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Answer = std::function<void(CalculateDescriptivesDialog *)>;

// Once the next modal dialog runs: lets answer fill a descriptives dialog and presses OK. Counts
// the dialogs it saw and rejects any other kind.
void answerNextDialog(Answer answer, int *dialogsSeen, bool *looked = nullptr)
{
    // The timer must be armed before the action is triggered: it fires inside the nested event
    // loop of the modal dialog. Both pointers are written at that moment, so their targets have to
    // outlive the timer.
    QTimer::singleShot(0, [answer, dialogsSeen, looked] {
        // Set before the dialog check, so a caller can tell "the timer ran and found no dialog"
        // from "the timer has not run yet".
        if (looked)
            *looked = true;
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        ++*dialogsSeen;
        auto *descriptives = qobject_cast<CalculateDescriptivesDialog *>(dialog);
        if (!descriptives) {
            // Closing an unexpected dialog lets the blocked trigger return, so the test fails on a
            // check and does not hang.
            dialog->reject();
            return;
        }
        answer(descriptives);
        dialog->accept();
    });
}

// Moves every listed entry of a selector to its selected side.
void choose(QDialog *dialog, const QString &role, const QStringList &identifiers)
{
    auto *block = dialog->findChild<ItemsSelectorBuildingBlockWidget *>(
        QStringLiteral("itemsSelectorBuildingBlockWidget_") + role);
    for (const QString &identifier : identifiers) {
        // Does by hand what a drag with a move action does: encode the row, drop it at the end of
        // the other model, then remove it from the source. The row is looked up anew for each
        // identifier because removals shift the rest: with v1 at row 0 and v2 at row 1, v2 is at
        // row 0 once v1 has gone. The identifier must be listed, as a missing one gives row -1.
        ItemSelectorModel *from = block->notSelectedModel();
        const int row = from->itemsIdentifierAndNumber().first.indexOf(identifier);
        std::unique_ptr<QMimeData> data(from->mimeData({ from->index(row) }));
        block->selectedModel()->dropMimeData(data.get(), Qt::MoveAction, -1, 0, QModelIndex());
        from->removeRows(row, 1);
    }
}

// Looks at the second signal argument, the text of the line. The spy keeps lines of earlier runs,
// so it has to be cleared before waiting for another one.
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
    // Drops what stands before the first tab of a line and keeps the rest, including later tabs,
    // so messages can be compared whole.
    for (int row = 0; row < model->rowCount(); ++row)
        lines << model->data(model->index(row)).toString().section(QLatin1Char('\t'), 1);
    return lines;
}

// Variables v1 = 1, 2 and v2 = 3, 5 over items i1, i2.
BaseDataset *twoByTwo()
{
    auto *dataset = new Dataset<double>();
    dataset->header(BaseMatrix::column).append(QStringList { "i1", "i2" });
    dataset->appendVector<double>("v1", QVector<double> { 1, 2 }, BaseMatrix::row);
    dataset->appendVector<double>("v2", QVector<double> { 3, 5 }, BaseMatrix::row);
    return dataset;
}

} // namespace

class TestMainWindowDescriptives : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QSettings without arguments finds its store through these two names, so they are set
        // before init() first uses it.
        QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
        QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
        registerMainWindowMetaTypes();
    }
    void init()
    {
        // Starts each test without stored settings, so choices saved in one cannot prefill a
        // dialog in the next.
        QSettings().clear();
    }

    void withoutDatasetOnlySaysWhy();
    void runsOverTheCurrentDataset();
};

void TestMainWindowDescriptives::withoutDatasetOnlySaysWhy()
{
    MainWindow window;
    QVERIFY(window.findChild<ProjectsAndResultsOverviewWidget *>()->currentProject());
    int dialogs = 0;
    bool looked = false;
    answerNextDialog([](CalculateDescriptivesDialog *) {}, &dialogs, &looked);
    window.findChild<QAction *>(QStringLiteral("actionDescriptives"))->trigger();
    // The answer's timer runs here, while its counter lives.
    QTRY_VERIFY_WITH_TIMEOUT(looked, HangGuard::ms);
    QCOMPARE(dialogs, 0);
    QCOMPARE(window.statusBar()->currentMessage(),
        QString("could not calculate descriptives, no dataset selected"));
    // The message's timeout is read from the active timer below the status bar, which spares the
    // test a five second wait.
    bool clearedAfter5000ms = false;
    for (QTimer *timer : window.statusBar()->findChildren<QTimer *>())
        clearedAfter5000ms |= timer->isActive() && timer->interval() == 5000;
    QVERIFY(clearedAfter5000ms);
}

// Runs the action twice on one window: first with nothing chosen, which must log the reason and
// add no result, then with a full selection.
void TestMainWindowDescriptives::runsOverTheCurrentDataset()
{
    MainWindow window;
    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    overview->addDataset(twoByTwo());
    QVERIFY(overview->currentDataset());
    QAction *action = window.findChild<QAction *>(QStringLiteral("actionDescriptives"));
    QSignalSpy progressLines(window.findChild<ProgressWidget *>(), &ProgressWidget::appendLogItem);

    int dialogs = 0;
    answerNextDialog([](CalculateDescriptivesDialog *) {}, &dialogs);
    action->trigger();
    // The trigger returns only after the modal dialog has closed, so the count can be checked
    // without waiting.
    QCOMPARE(dialogs, 1);
    QVERIFY(QTest::qWaitFor([&] { return processStopped(progressLines); }, HangGuard::ms));
    QVERIFY(logLines(window).contains("no variables selected"));
    QVERIFY(!overview->currentResult());

    // Without this the stopping line of the first run would end the second wait at once, before
    // the result exists.
    progressLines.clear();
    answerNextDialog(
        [](CalculateDescriptivesDialog *dialog) {
            choose(dialog, "variables", { "v1", "v2" });
            choose(dialog, "items", { "i1", "i2" });
            choose(dialog, "descriptives", { "mean" });
        },
        &dialogs);
    action->trigger();
    QCOMPARE(dialogs, 2);
    QVERIFY(QTest::qWaitFor([&] { return processStopped(progressLines); }, HangGuard::ms));
    const QSharedPointer<Result> result = overview->currentResult();
    QVERIFY(result);
    QCOMPARE(result->name(), QString("Calculate descriptives"));
    QCOMPARE(result->numberOfResultItems(), 1);
    const auto table = result->baseResultItemAt(0).dynamicCast<TableResultItem>();
    QVERIFY(table);
    QCOMPARE(table->name(), QString("Descriptives"));
    QCOMPARE(table->horizontalHeaderLabels(), QStringList("mean"));
    // One row per variable and one column per descriptive: (1 + 2) / 2 = 1.5 for v1 and (3 + 5) /
    // 2 = 4.0 for v2.
    QCOMPARE(table->data(), QVector<QVector<QVariant>>({ { 1.5 }, { 4.0 } }));
}

QTEST_MAIN(TestMainWindowDescriptives)

#include "tst_mainwindowdescriptives.moc"
