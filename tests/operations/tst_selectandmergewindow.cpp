/*
 * Drives a whole main window through its menu actions and checks what comes back: a status bar
 * message when no dataset is selected, a changed row selection, or a merged dataset. Each test
 * sets up a modal handler before triggering an action, because the handler must fill in and close
 * the dialog while the action is still running. The tests that start a process then wait for its
 * closing line in the progress log before they look at the data.
 */
#include "../dialogs/modalhandler.h"
#include "hangguard.h"

#include "dataset.h"
#include "header.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "mainwindow.h"
#include "mainwindowmetatypes.h"
#include "mergedatasetsdialog.h"
#include "progresswidget.h"
#include "project.h"
#include "projectlistmodel.h"
#include "projectsandresultsoverviewwidget.h"
#include "selectdelimiterbuildingblockwidget.h"
#include "selectwithtokensdialog.h"
#include "texteditbuildingblockwidget.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTextEdit>
#include <QtTest>

namespace {

// Tests the second argument of each recorded signal by prefix, so whatever follows "stopping
// process" does not matter. An empty spy gives false, which lets this serve as the condition of a
// wait.
bool processStopped(const QSignalSpy &spy)
{
    for (const QList<QVariant> &arguments : spy)
        if (arguments.at(1).toString().startsWith(QLatin1String("stopping process")))
            return true;
    return false;
}

// The row number is the value: identifiers g1 and g2 give the values 0 and 1 under "S1". The
// column is added first so that each one-value row fits the width. Callers pass the bare pointer
// on to addDataset.
BaseDataset *rows(const QString &name, const QStringList &identifiers)
{
    auto *dataset = new Dataset<double>();
    dataset->setName(name);
    dataset->header(BaseMatrix::column).append(QStringList({ "S1" }));
    for (int r = 0; r < identifiers.size(); ++r)
        dataset->appendVector<double>(identifiers.at(r), { double(r) }, BaseMatrix::row);
    return dataset;
}

} // namespace

class TestSelectAndMergeWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void withoutDatasetTheStatusBarSaysWhy_data();
    void withoutDatasetTheStatusBarSaysWhy();
    void tokensSelectTheRowsOfThePage();
    void mergeAddsANewDatasetToTheCurrentProject();
};

void TestSelectAndMergeWindow::initTestCase()
{
    // Both names come before QSettings(), which picks its storage from them; clearing under other
    // names would leave old settings in place. The application name is also the prefix of the
    // dialog titles compared below.
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
    registerMainWindowMetaTypes();
    QSettings().clear();
}

void TestSelectAndMergeWindow::withoutDatasetTheStatusBarSaysWhy_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");
    QTest::newRow("regular expression")
        << "actionSelect_With_regular_expression"
        << "could not select with regular expression, no dataset selected";
    QTest::newRow("tokens") << "actionSelect_With_tokens"
                            << "could not select with tokens, no dataset selected";
}

void TestSelectAndMergeWindow::withoutDatasetTheStatusBarSaysWhy()
{
    QFETCH(QString, action);
    QFETCH(QString, message);
    MainWindow window;
    // Rejecting any dialog turns an unexpected one into a wrong shown() count instead of a test
    // that hangs inside trigger().
    ModalHandler handler([](QDialog *dialog) { dialog->reject(); });
    window.findChild<QAction *>(action)->trigger();
    QCOMPARE(window.statusBar()->currentMessage(), message);
    QCOMPARE(handler.shown(), 0);
}

void TestSelectAndMergeWindow::tokensSelectTheRowsOfThePage()
{
    MainWindow window;
    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    BaseDataset *dataset = rows(QStringLiteral("A"), { "g1", "g2", "g3" });
    overview->addDataset(dataset);
    QCOMPARE(overview->currentDataset().data(), dataset);
    // Created before the action is triggered, since a spy records only what is emitted after it
    // exists.
    QSignalSpy progressLines(window.findChild<ProgressWidget *>(), &ProgressWidget::appendLogItem);

    QString title;
    ModalHandler handler(
        [&title](QDialog *modal) {
            auto *dialog = qobject_cast<SelectWithTokensDialog *>(modal);
            if (!dialog)
                return modal->reject();
            title = dialog->windowTitle();
            dialog->identifiersBlock()->selectedModel()->setItemsIdentifierAndNumber(
                { "g1", "g2", "g3" }, { 0, 1, 2 });
            // The tokens are in reverse row order on purpose: the result is still compared as 0
            // and 2, and g2, which no token names, must end deselected.
            dialog->tokensBlock()->pointerToInternalTextEdit()->setPlainText(
                QStringLiteral("g3\ng1"));
            dialog->delimiterBlock()->pointerToInternalComboBox()->setCurrentIndex(
                SelectDelimiterBuildingBlockWidget::LineFeed);
            dialog->accept();
        },
        ModalHandler::NextDialog);
    window.findChild<QAction *>(QStringLiteral("actionSelect_With_tokens"))->trigger();
    QCOMPARE(title, QStringLiteral("Corvala 5 - Select with tokens"));
    QVERIFY(QTest::qWaitFor([&] { return processStopped(progressLines); }, HangGuard::ms));
    QCOMPARE(dataset->header(BaseMatrix::row).indexes(true), QList<int>({ 0, 2 }));
}

void TestSelectAndMergeWindow::mergeAddsANewDatasetToTheCurrentProject()
{
    MainWindow window;
    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    overview->addDataset(rows(QStringLiteral("A"), { "g1", "g2" }));
    overview->addDataset(rows(QStringLiteral("B"), { "g2", "g3" }));
    const QSharedPointer<Project> project
        = overview->projectListModel()->projectList()->projects().first();
    QCOMPARE(project->numberOfDatasets(), 2);
    QSignalSpy progressLines(window.findChild<ProgressWidget *>(), &ProgressWidget::appendLogItem);

    QString title;
    ModalHandler handler(
        [&title](QDialog *modal) {
            auto *dialog = qobject_cast<MergeDatasetsDialog *>(modal);
            if (!dialog)
                return modal->reject();
            title = dialog->windowTitle();
            ItemSelectorModel *offered = dialog->datasetsBlock()->notSelectedModel();
            // Copies the offered names and numbers together, as the two lists belong to each other
            // by position.
            dialog->datasetsBlock()->selectedModel()->setItemsIdentifierAndNumber(
                offered->itemsIdentifierAndNumber().first,
                offered->itemsIdentifierAndNumber().second);
            dialog->accept();
        },
        ModalHandler::NextDialog);
    window.findChild<QAction *>(QStringLiteral("actionMerge_datasets"))->trigger();
    QCOMPARE(title, QStringLiteral("Corvala 5 - Merge datasets"));
    QVERIFY(QTest::qWaitFor([&] { return processStopped(progressLines); }, HangGuard::ms));
    // The new dataset may reach the project after the closing log line, so the count is polled
    // rather than compared once.
    QTRY_COMPARE_WITH_TIMEOUT(project->numberOfDatasets(), 3, HangGuard::ms);
    const QSharedPointer<BaseDataset> merged = project->baseDatasetAt(2);
    QCOMPARE(merged->name(), QStringLiteral("New dataset"));
    // Only g2 occurs in both A (g1, g2) and B (g2, g3). Both inputs name their column "S1", yet
    // two columns must remain.
    QCOMPARE(merged->header(BaseMatrix::row).identifiers(false), QStringList({ "g2" }));
    QCOMPARE(merged->header(BaseMatrix::column).count(false), 2);
}

QTEST_MAIN(TestSelectAndMergeWindow)
#include "tst_selectandmergewindow.moc"
