/*
 * Runs the continuous samples comparison of a real MainWindow at three depths: the refusal without
 * a dataset, an accepted dialog that starts one worker, and a permutation test whose result tables
 * are read back. Each test arms a zero timer before it starts the comparison, because the modal
 * dialog blocks the starting call until the timer's callback has answered it. A spy on the
 * progress widget, also created beforehand, collects the log items; the tests that start a worker
 * wait for its stopping line before checking the outcome.
 */
#include "../analyses/comparesamplesfixture.h"
#include "hangguard.h"

#include "comboboxbuildingblockwidget.h"
#include "comparesamplescontinuousdialog.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "mainwindow.h"
#include "mainwindowmetatypes.h"
#include "permutationoptionsbuildingblockwidget.h"
#include "progresswidget.h"
#include "projectsandresultsoverviewwidget.h"
#include "result.h"
#include "tableresultitem.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

namespace {

// A count of 0 alone cannot tell "no dialog appeared" from "the callback has not run yet"; looked
// separates the two.
struct SeenDialog
{
    int count = 0;
    bool looked = false; // the answer has looked for a dialog
    QString windowTitle;
    QString identifierForSettings;
};

// Once the next modal dialog runs: note it and, when it is the comparison dialog, select every
// variable and item and the samples A and B, then press OK. Any other dialog is rejected.
void answerNextDialog(SeenDialog *seen)
{
    QTimer::singleShot(0, [seen] {
        // Set before the early return, so it becomes true even when there is no dialog to answer.
        seen->looked = true;
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        ++seen->count;
        auto *comparison = qobject_cast<CompareSamplesContinuousDialog *>(dialog);
        if (!comparison) {
            dialog->reject();
            return;
        }
        seen->windowTitle = comparison->windowTitle();
        seen->identifierForSettings = comparison->identifierForSettings();
        // Whatever is still unselected is read with its own numbers and handed to the selected
        // side, so this works for any fixture size. The sample label stays as the dialog set it.
        for (ItemsSelectorBuildingBlockWidget *selector :
            { comparison->variablesBlock(), comparison->itemsBlock() }) {
            const PairOfQStringListAndIntList all
                = selector->notSelectedModel()->itemsIdentifierAndNumber();
            selector->selectedModel()->setItemsIdentifierAndNumber(all.first, all.second);
        }
        comparison->sampleIdentifiersBlock()->selectedModel()->setItemsIdentifierAndNumber(
            { "A", "B" }, { 0, 1 });
        dialog->accept();
    });
}

QStringList processLines(const QSignalSpy &spy)
{
    QStringList lines;
    // Argument 0 is the type of the log item and argument 1 its text; items of other types are
    // dropped, so the callers can count process lines exactly.
    for (const QList<QVariant> &arguments : spy)
        if (arguments.at(0).value<LogListModel::Type>() == LogListModel::Process)
            lines.append(arguments.at(1).toString());
    return lines;
}

bool processStopped(const QSignalSpy &spy)
{
    for (const QString &line : processLines(spy))
        if (line.startsWith(QLatin1String("stopping process")))
            return true;
    return false;
}

} // namespace

class TestMainWindowCompareSamples : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void withoutDatasetOnlySaysWhy();
    void acceptedDialogStartsOneWorker();
    void menuActionRunsThePermutationTest();
};

void TestMainWindowCompareSamples::initTestCase()
{
    // These names locate the store that init() clears through a default QSettings, and the
    // application name starts the expected window title.
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
    registerMainWindowMetaTypes();
}

void TestMainWindowCompareSamples::init()
{
    QSettings().clear();
}

void TestMainWindowCompareSamples::withoutDatasetOnlySaysWhy()
{
    MainWindow window;
    QVERIFY(window.findChild<ProjectsAndResultsOverviewWidget *>()->currentProject());
    QSignalSpy progressLines(window.findChild<ProgressWidget *>(), &ProgressWidget::appendLogItem);
    SeenDialog seen;
    answerNextDialog(&seen);
    // Calls the slot by name through the meta-object. The window lives in this thread, so the call
    // is direct and has finished when it returns; false would mean that no such slot was found.
    QVERIFY(QMetaObject::invokeMethod(&window, "compareSamplesContinuous"));
    QCOMPARE(seen.count, 0);
    QCOMPARE(window.statusBar()->currentMessage(),
        QStringLiteral("could not perform samples comparison (continuous), no dataset selected"));

    bool clearedAfter5000ms = false;
    for (QTimer *timer : window.statusBar()->findChildren<QTimer *>())
        clearedAfter5000ms |= timer->isActive() && timer->interval() == 5000;
    QVERIFY(clearedAfter5000ms);
    // No worker started, so none can log later; the answer has run and found no dialog.
    QTRY_VERIFY_WITH_TIMEOUT(seen.looked, HangGuard::ms);
    // Repeated because the first check ran before the callback had a chance to count anything.
    QCOMPARE(seen.count, 0);
    QVERIFY(progressLines.isEmpty());
}

void TestMainWindowCompareSamples::acceptedDialogStartsOneWorker()
{
    MainWindow window;
    CompareSamplesFixture fixture;
    fixture.variables = numbered(QStringLiteral("v"), 2);
    fixture.items = numbered(QStringLiteral("i"), 4);
    // One value per item, in item order: the first and third items belong to A, the second and
    // fourth to B, which gives two items per sample.
    fixture.itemAnnotations = { { "group", { "A", "B", "A", "B" } } };
    window.findChild<ProjectsAndResultsOverviewWidget *>()->addDataset(fixture.create());

    QSignalSpy progressLines(window.findChild<ProgressWidget *>(), &ProgressWidget::appendLogItem);
    SeenDialog seen;
    answerNextDialog(&seen);
    QVERIFY(QMetaObject::invokeMethod(&window, "compareSamplesContinuous"));
    QCOMPARE(seen.count, 1);
    QCOMPARE(seen.windowTitle, QStringLiteral("Corvala 5 - Compare samples (continuous)"));
    QCOMPARE(seen.identifierForSettings, QStringLiteral("compareSamplesContinuousDialog"));
    QVERIFY(window.statusBar()->currentMessage().isEmpty());

    QVERIFY(QTest::qWaitFor([&] { return processStopped(progressLines); }, HangGuard::ms));
    const QStringList lines = processLines(progressLines);
    // One worker logs a start and a stop. A second start logged by then would make this at least
    // three.
    QCOMPARE(lines.count(), 2);
    QCOMPARE(lines.first(), QStringLiteral("starting process \"Samples comparison (continuous)\""));
    QVERIFY(lines.last().startsWith(
        QLatin1String("stopping process \"Samples comparison (continuous)\"")));
}

void TestMainWindowCompareSamples::menuActionRunsThePermutationTest()
{
    MainWindow window;
    CompareSamplesFixture fixture;
    fixture.variables = numbered(QStringLiteral("v"), 2);
    fixture.items = numbered(QStringLiteral("i"), 10);
    // The batch splits the ten items into the first five (X) and the last five (Y). Within X the
    // groups read A, B, A, B, A and within Y A, B, A, B, A, so each subset has three A and two B.
    // Changing either list changes the permutation count expected below.
    fixture.itemAnnotations = { { "group", { "A", "B", "A", "B", "A", "A", "B", "A", "B", "A" } },
        { "batch", { "X", "X", "X", "X", "X", "Y", "Y", "Y", "Y", "Y" } } };
    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    overview->addDataset(fixture.create());

    QSignalSpy progressLines(window.findChild<ProgressWidget *>(), &ProgressWidget::appendLogItem);
    // Becomes true only after every option has been set, so it also proves that the comparison
    // dialog, not another one, was active.
    bool answered = false;
    QTimer::singleShot(0, [&answered] {
        auto *dialog = qobject_cast<CompareSamplesContinuousDialog *>(
            QApplication::activeModalWidget());
        if (!dialog)
            return;
        for (ItemsSelectorBuildingBlockWidget *selector :
            { dialog->variablesBlock(), dialog->itemsBlock() }) {
            const PairOfQStringListAndIntList all
                = selector->notSelectedModel()->itemsIdentifierAndNumber();
            selector->selectedModel()->setItemsIdentifierAndNumber(all.first, all.second);
        }
        // With two annotation labels in the fixture the choice must be explicit. Each label is
        // chosen before its identifiers: A and B are values of group, X and Y of batch.
        dialog->sampleLabelBlock()->pointerToInternalComboBox()->setCurrentText("group");
        dialog->sampleIdentifiersBlock()->selectedModel()->setItemsIdentifierAndNumber(
            { "A", "B" }, { 0, 1 });
        dialog->statisticalTestBlock()->pointerToInternalComboBox()->setCurrentText("Student T");
        dialog->subsetLabelBlock()->pointerToInternalComboBox()->setCurrentText("batch");
        dialog->subsetIdentifiersBlock()->selectedModel()->setItemsIdentifierAndNumber(
            { "X", "Y" }, { 0, 1 });
        PermutationOptionsBuildingBlockWidget *options = dialog->permutationOptionsBlock();
        options->pointerToInternalCheckBox_enable()->setChecked(true);
        options->pointerToInternalSpinBox_FDR()->setValue(5);
        options->pointerToInternalSpinBox_CL()->setValue(80);
        // Far more than the data allows: five items split 3 + 2 have 5! / (3! * 2!) = 10 distinct
        // labellings, which is why the column header checked below says nPerm 10 and not 1000.
        options->pointerToInternalSpinBox_Permutations()->setValue(1000);
        answered = true;
        dialog->accept();
    });
    // Goes through the menu action rather than the slot name, so the connection between them is
    // tested too.
    window.findChild<QAction *>(QStringLiteral("actionCompare_samples_continuous"))->trigger();
    QVERIFY(answered);
    QVERIFY(QTest::qWaitFor([&] { return processStopped(progressLines); }, HangGuard::ms));

    const QSharedPointer<Result> result = overview->currentResult();
    QVERIFY(result);
    QCOMPARE(result->name(), QStringLiteral("Samples comparison (continuous)"));
    QStringList names;
    for (int i = 0; i < result->numberOfResultItems(); ++i)
        names.append(result->baseResultItemAt(i)->name());
    // The order counts: the subsets in the order they were selected, then the meta-analysis that
    // covers them.
    QCOMPARE(names, QStringList({ "Item subset - X", "Item subset - Y", "Meta-analysis" }));
    // Each subset holds 3 + 2 items: ten labellings, all of them enumerated.
    for (int i = 0; i < result->numberOfResultItems(); ++i) {
        const auto table = result->baseResultItemAt(i).dynamicCast<TableResultItem>();
        QVERIFY(table);
        const QStringList labels = table->horizontalHeaderLabels();
        // Only the last two columns are compared. The 5% and 80% in the header repeat the values
        // set in the dialog, so a lost option would show here.
        QCOMPARE(labels.mid(labels.count() - 2),
            QStringList({ "Permutation p-value", "MVP reject H0 (FDR 5%, CL 80%, nPerm 10)" }));
        QCOMPARE(table->data().count(), 2);
        // One row per fixture variable. Either verdict passes; the check is that the last column,
        // the reject H0 one, holds a verdict in all three tables.
        for (const QVector<QVariant> &row : table->data())
            QVERIFY(row.last() == QVariant(QStringLiteral("true"))
                || row.last() == QVariant(QStringLiteral("false")));
    }
}

QTEST_MAIN(TestMainWindowCompareSamples)
#include "tst_mainwindowcomparesamples.moc"
