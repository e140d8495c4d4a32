/*
 * Drives real main windows through their menus, actions, splitters, file dialogs and process
 * controller, and checks what a user would see and what ends up in the settings. Settings are
 * redirected to a temporary folder once and emptied before each test, so a window meets nothing
 * but what its own test left behind. Selection changes in the overview widget flow on to the close
 * action's text, the enabled flags and the page in the viewer, which the tests read back by object
 * name or dataset uuid. Background work is a scripted worker given to the window's controller;
 * results are read once no process runs.
 */
#include "../dialogs/modalhandler.h"
#include "../shell/datasetfixture.h"
#include "../shell/scriptedworker.h"
#include "annotationsmodel.h"
#include "datasetwidget.h"
#include "hangguard.h"
#include "loglistmodel.h"
#include "logwidget.h"
#include "mainwindow.h"
#include "mainwindowmetatypes.h"
#include "matrixmodel.h"
#include "pairofqstringlistandintlist.h"
#include "plotresultitem.h"
#include "projectlistmodel.h"
#include "projectsandresultsoverviewwidget.h"
#include "stackedwidget.h"
#include "tableresultitem.h"
#include "textresultitem.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtCharts/QChart>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// Searches the window's whole object tree, not only its direct children. The result is null when
// no action has that name, which is why actions() checks it before use.
QAction *findAction(const MainWindow &window, const QString &objectName)
{
    return window.findChild<QAction *>(objectName);
}

// A menu's entries: an action's object name, "|" for a separator, a submenu's object name.
QStringList entriesOf(const QList<QAction *> &actions)
{
    QStringList entries;
    for (QAction *action : actions) {
        // A separator has no useful name and a submenu sits in its parent as an action, so the
        // name comes from the QMenu behind that action. Submenus are named but not expanded;
        // menuTree() has a row of its own for each of them.
        if (action->isSeparator())
            entries << QStringLiteral("|");
        else if (action->menu())
            entries << action->menu()->objectName();
        else
            entries << action->objectName();
    }
    return entries;
}

// The shown entries of "Recently opened": texts, "|" for the separator.
QStringList shownRecentEntries(const MainWindow &window)
{
    // Hidden actions are left out and the menu's order is kept, so recentlyOpened() can compare
    // the result with a list that runs from newest to oldest.
    QStringList shown;
    for (QAction *action :
        window.findChild<QMenu *>(QStringLiteral("menuRecently_opened"))->actions())
        if (action->isVisible())
            shown << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return shown;
}

// Two rows r0, r1 and two columns c0, c1 of doubles.
BaseDataset *newDataset(const QString &name)
{
    // The raw pointer has no owner yet. Callers pass it straight on to the overview or to a
    // worker's announcement and afterwards refer to the dataset through the overview or its uuid.
    auto *dataset = new Dataset<double>();
    dataset->setName(name);
    // Two column identifiers for the two values of each row below, which gives r0 = (1, 2) and r1
    // = (3, 4).
    dataset->header(BaseMatrix::column).append(QStringList { "c0", "c1" });
    dataset->appendVector<double>("r0", QVector<double> { 1, 2 }, BaseMatrix::row);
    dataset->appendVector<double>("r1", QVector<double> { 3, 4 }, BaseMatrix::row);
    return dataset;
}

// A table with the single cell 1.0. The tests look at the item's type, name and uuid, not at its
// content, so the smallest table will do.
TableResultItem *newTableItem(const QString &name)
{
    auto *item = new TableResultItem(nullptr, name);
    item->setTableData<double>({ "a" }, { "x" }, QVector<QVector<double>> { { 1.0 } });
    return item;
}

// Accepts or rejects the modal file dialogs while the handler lives, noting the directory the
// last one opened in.
std::unique_ptr<ModalHandler> answerNextFileDialog(bool accept, QString *directory = nullptr)
{
    // The directory pointer is copied into the handler, so the string behind it has to exist for
    // as long as a dialog may still be answered. A modal dialog of another kind is rejected even
    // when accept is true, so an unexpected message cannot leave the test waiting for a user.
    return std::make_unique<ModalHandler>([accept, directory](QDialog *dialog) {
        auto *fileDialog = qobject_cast<QFileDialog *>(dialog);
        if (fileDialog && directory)
            *directory = fileDialog->directory().absolutePath();
        // Through QDialog, where accept() is public; the file dialog's own override runs.
        if (fileDialog && accept)
            dialog->accept();
        else
            dialog->reject();
    });
}

// Loops in the worker thread until the controller asks it to stop, for a hang guard at most; asked
// tells whether it was asked.
ScriptedWorker *newBlockingWorker(std::atomic<bool> &asked, QAtomicInt *destructions = nullptr)
{
    // The worker holds a reference to asked and writes it from its own thread, so the flag must
    // stay alive until the worker has finished. The optional counter goes on to ScriptedWorker;
    // closeWhileRunning() expects it to read 1 after the close.
    return new ScriptedWorker(
        [&asked](ScriptedWorker *) {
            const QDeadlineTimer deadline(HangGuard::ms);
            // The assignment inside the condition is intended: each turn stores the current state
            // of the interruption request. The loop therefore leaves asked true when it was ended
            // by a request and false when the deadline ran out first, which lets a test tell the
            // two apart.
            while (!(asked = QThread::currentThread()->isInterruptionRequested())
                && !deadline.hasExpired())
                QThread::msleep(5);
        },
        destructions);
}

} // namespace

// Qt Test finds the private slots by name and runs them in the order of declaration. A slot ending
// in _data fills the table for the test of the same name, which then runs once per row;
// initTestCase() runs once at the start and init() before each test and each row.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void firstStart();
    void selectionRetitlesCloseAndSwitchesActions();
    void closeAndCloseAll();
    void settingsRoundTrip();
    void recentlyOpenedOnlyAsPair();
    void registration();
    void menuTree_data();
    void menuTree();
    void actions_data();
    void actions();
    void enabling_data();
    void enabling();
    void renameRetitlesClose();
    void closeRemovesDatasetAndPage();
    void checkBoxFiltersThePage();
    void recentlyOpened_data();
    void recentlyOpened();
    void endToEnd();
    void changeSignalsResetThePage_data();
    void changeSignalsResetThePage();
    void closeWhileRunning();
    void readOnlyWhileRunning();
    void selectFileAcceptAndCancel();

private:
    // The one place where these tests reach into the window for its process controller. It returns
    // a reference, so it is valid only while that window lives.
    static ProcessControler &controler(MainWindow &window)
    {
        return window.d_processControler;
    }
    // Fixes the mode to opening and the filter to one that matches any file, so callers vary only
    // the directory and the proposed file name. The call blocks in a modal dialog; a handler from
    // answerNextFileDialog() must be alive before it is made.
    static QString selectFile(MainWindow &window, const QString &directory, const QString &fileName)
    {
        return window.selectFile(
            QFileDialog::AcceptOpen, directory, fileName, { QStringLiteral("Any (*)") }, QString());
    }

    // Folder for the redirected settings. As a member it outlasts the windows of all tests, and
    // its content is deleted together with the test object.
    QTemporaryDir d_settingsDir;
};

// The settings have to be redirected before anything creates a QSettings object, because
// QSettings::setPath() has no effect on objects that already exist.
void TestMainWindow::initTestCase()
{
    // When this check fails Qt Test skips the test functions, so init() does not get to clear
    // settings outside the temporary folder.
    QVERIFY(d_settingsDir.isValid());
    // A QSettings made without arguments uses the default format, and setPath() redirects just the
    // format and scope it is given. Both calls must therefore name the same format, or the path
    // would apply to settings that nobody opens.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, d_settingsDir.path());
    // A QSettings made without arguments derives its file from these two names, so they have to be
    // set before init() creates the first one. firstStart() also expects the application name as
    // the window title.
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
    // Worker signals cross threads through queued connections, which need their argument types
    // known to the meta type system. Registering here covers all tests; registration() checks
    // several of the names.
    registerMainWindowMetaTypes();
}

// Windows leave their layout and their recent files in the settings. Without this, the default
// size or an empty recent menu would depend on which test ran before.
void TestMainWindow::init()
{
    QSettings().clear();
}

// Checks the defaults of a window that finds no stored settings at all. The window is not shown,
// so the size compared is the one its constructor gives it.
void TestMainWindow::firstStart()
{
    MainWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Corvala 5"));
    QCOMPARE(window.size(), QSize(911, 590));
    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tabWidget_mainWindowBottom"));
    QVERIFY(tabs);
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Progress"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Log"));

    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    QVERIFY(overview);
    // A new window already holds one empty project and has it selected. Other tests build on this:
    // enabling() renames that project and closeRemovesDatasetAndPage() adds a dataset to it
    // without creating one first.
    QCOMPARE(overview->projectList().numberOfProjects(), 1);
    QVERIFY(overview->currentProject());
    QCOMPARE(overview->currentProject()->name(), QStringLiteral("New project"));
    QCOMPARE(overview->currentProject()->numberOfDatasets(), 0);

    auto *close = window.findChild<QAction *>(QStringLiteral("actionClose"));
    // The text names both the kind and the name of the selected item, so it changes on selection
    // as well as on renaming.
    QCOMPARE(close->text(), QStringLiteral("Close project \"New project\""));

    auto *recent = window.findChild<QMenu *>(QStringLiteral("menuRecently_opened"));
    QVERIFY(recent);
    QStringList visible;
    for (QAction *action : recent->actions())
        if (action->isVisible())
            visible << (action->isSeparator() ? QStringLiteral("|") : action->text());
    // Without any recent file the separator is still visible, so it counts as an entry before the
    // clearing action.
    QCOMPARE(
        visible, QStringList({ QStringLiteral("|"), QStringLiteral("Clear recent projects") }));
}

// Starts from the selected default project, then removes all projects so that nothing is selected,
// and checks how the actions follow. enabling() covers the remaining kinds of selection.
void TestMainWindow::selectionRetitlesCloseAndSwitchesActions()
{
    MainWindow window;
    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    auto enabled = [&window](const char *name) {
        return window.findChild<QAction *>(QLatin1String(name))->isEnabled();
    };
    // Project column of the enabling table.
    QVERIFY(enabled("actionSave"));
    // These two work on a dataset, so a selected project alone does not switch them on.
    QVERIFY(!enabled("actionTranspose"));
    QVERIFY(!enabled("actionRow_annotations"));

    // The slot is called by its name at run time. invokeMethod() returns false when no such slot
    // exists, so the check also catches a renamed or no longer invokable removeAll.
    QVERIFY(QMetaObject::invokeMethod(overview, "removeAll"));
    auto *close = window.findChild<QAction *>(QStringLiteral("actionClose"));
    QCOMPARE(close->text(), QStringLiteral("Close"));
    QVERIFY(!close->isEnabled());
    QVERIFY(!enabled("actionSave"));
    QVERIFY(enabled("actionOpen"));
    QVERIFY(enabled("actionData_matrix_from_a_single_file"));
    // These actions do not depend on the selection and must stay on even when nothing is selected.
    // The second argument of QVERIFY2 puts the failing action's name into the message.
    for (const char *always :
        { "actionClose_all", "actionMerge_datasets", "actionCalculate_distance_matrix",
            "actionGene_set_enrichment_analysis", "actionCreate_MD5_hash_sum_for_files" })
        QVERIFY2(enabled(always), always);
    // The window title keeps the application name; the selection shows in the close action, not
    // here.
    QCOMPARE(window.windowTitle(), QStringLiteral("Corvala 5"));
}

// Both close actions work on projects and leave the window open, even when the last project goes.
void TestMainWindow::closeAndCloseAll()
{
    MainWindow window;
    window.show();
    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    // The default project is the selected item here, so this takes the number of projects from one
    // to zero.
    window.findChild<QAction *>(QStringLiteral("actionClose"))->trigger();
    QVERIFY(window.isVisible());
    QCOMPARE(overview->projectList().numberOfProjects(), 0);
    QCOMPARE(overview->currentSelectedItemType(), int(ProjectsAndResultsOverviewWidget::None_));
    QVERIFY(!overview->currentProject());

    // The type inside Q_ARG is compared as text with the slot's parameter, so it must read like
    // the slot's declaration. A mismatch makes invokeMethod() return false and the check fail.
    QVERIFY(QMetaObject::invokeMethod(overview, "addProject", Q_ARG(Project *, new Project)));
    QVERIFY(QMetaObject::invokeMethod(overview, "addProject", Q_ARG(Project *, new Project)));
    QCOMPARE(overview->projectList().numberOfProjects(), 2);
    window.findChild<QAction *>(QStringLiteral("actionClose_all"))->trigger();
    QCOMPARE(overview->projectList().numberOfProjects(), 0);
    QCOMPARE(window.findChild<QAction *>(QStringLiteral("actionClose"))->text(),
        QStringLiteral("Close"));
}

// A first window is changed and destroyed, the stored keys are inspected, and a second window must
// then come up with the same splitters, tab and recent file. The order matters, since the first
// window has to be gone before its settings are read.
void TestMainWindow::settingsRoundTrip()
{
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("p.pfile"));
    {
        // An empty file is enough. It has to exist because a recent file that is missing from disk
        // is not shown by a new window, as recentlyOpened() checks.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Declared outside the block because they are compared with the second window after the first
    // has been destroyed.
    QList<int> verticalSizes;
    QList<int> horizontalSizes;
    {
        MainWindow window;
        // Room beyond the panes' minimum sizes, so that both splitters can move.
        window.resize(1400, 900);
        // Splitters get their real sizes only once the window has been laid out, so the sizes are
        // read and changed after it is exposed.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, HangGuard::ms));
        window.findChild<QTabWidget *>(QStringLiteral("tabWidget_mainWindowBottom"))
            ->setCurrentIndex(1);
        auto *vertical = window.findChild<QSplitter *>(QStringLiteral("splitter_vertical"));
        auto *horizontal = window.findChild<QSplitter *>(QStringLiteral("splitter_horizontal"));
        const QList<int> before = vertical->sizes();
        // The second pane gets whatever remains of the old total, since a splitter rescales sizes
        // that do not add up to the space it has. With panes of 600 and 250, for example, the
        // request is 400 and 450, and 400 is kept exactly.
        vertical->setSizes({ 400, before.at(0) + before.at(1) - 400 });
        horizontal->setSizes({ 500, horizontal->sizes().at(0) + horizontal->sizes().at(1) - 500 });
        // Read back instead of reusing the requested numbers, because a splitter may adjust a
        // request to the limits of its panes.
        verticalSizes = vertical->sizes();
        horizontalSizes = horizontal->sizes();
        // If the splitter had already stood there, the comparison with the second window would
        // hold even without any stored state.
        QVERIFY(verticalSizes != before);
        QCOMPARE(verticalSizes.at(0), 400);
        QCOMPARE(horizontalSizes.at(0), 500);
        // The same name and path are added twice on purpose; the stored path list below must still
        // hold the path once.
        QVERIFY(QMetaObject::invokeMethod(&window, "addToRecentlyOpenedFiles",
            Q_ARG(QString, QStringLiteral("P")), Q_ARG(QString, path)));
        QVERIFY(QMetaObject::invokeMethod(&window, "addToRecentlyOpenedFiles",
            Q_ARG(QString, QStringLiteral("P")), Q_ARG(QString, path)));
    }
    QSettings settings;
    settings.beginGroup(QStringLiteral("mainWindow"));
    // Keys of nested groups count too and are given relative to mainWindow, as in
    // "splitter_vertical/state". The exact number makes the test fail when a window stores an
    // additional key, which then has to be added to the list below.
    QCOMPARE(settings.allKeys().size(), 7);
    for (const char *key : { "state", "geometry", "splitter_horizontal/state",
             "splitter_vertical/state", "tabWidget_mainWindowBottom/currentIndex",
             "nameOfRecentlyOpenedFiles", "pathOfRecentlyOpenedFiles" })
        QVERIFY2(settings.contains(QLatin1String(key)), key);
    QCOMPARE(settings.value(QStringLiteral("pathOfRecentlyOpenedFiles")).toStringList(),
        QStringList(path));
    settings.endGroup();

    // Built from what the first window stored. It is shown and exposed before the comparison for
    // the same reason as the first one: its splitters have no final sizes earlier.
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, HangGuard::ms));
    QCOMPARE(
        window.findChild<QSplitter *>(QStringLiteral("splitter_vertical"))->sizes(), verticalSizes);
    QCOMPARE(window.findChild<QSplitter *>(QStringLiteral("splitter_horizontal"))->sizes(),
        horizontalSizes);
    QCOMPARE(window.findChild<QTabWidget *>(QStringLiteral("tabWidget_mainWindowBottom"))
                 ->currentIndex(),
        1);
    // Collects the file entries and the clearing action without the separator. The file appears
    // once, as its quoted name, a dash and its quoted path.
    QStringList shown;
    for (QAction *action :
        window.findChild<QMenu *>(QStringLiteral("menuRecently_opened"))->actions())
        if (action->isVisible() && !action->isSeparator())
            shown << action->text();
    QCOMPARE(shown,
        QStringList({ QStringLiteral("\"P\" - \"%1\"").arg(path),
            QStringLiteral("Clear recent projects") }));
}

// Names and paths are stored as two parallel lists. A list of names without its list of paths
// cannot be matched up, so the window must show no file at all rather than half an entry.
void TestMainWindow::recentlyOpenedOnlyAsPair()
{
    // The temporary object has no group set, so the key carries the group in front. The value has
    // to be stored before the window is created, because the window reads it while starting.
    QSettings().setValue(
        QStringLiteral("mainWindow/nameOfRecentlyOpenedFiles"), QStringList(QStringLiteral("A")));
    MainWindow window;
    int shown = 0;
    // The conditional operator binds more loosely than &&, so an action adds 1 when it is visible
    // and not a separator, and 0 otherwise.
    for (QAction *action :
        window.findChild<QMenu *>(QStringLiteral("menuRecently_opened"))->actions())
        shown += action->isVisible() && !action->isSeparator() ? 1 : 0;
    QCOMPARE(shown, 1); // only "Clear recent projects"
}

// Covers the names under which types are registered and a round trip of a custom type through an
// ini file. Neither is checked by the compiler, so a missing registration would only show at run
// time.
void TestMainWindow::registration()
{
    // QMetaType::type() returns 0 for a name it does not know.
    for (const char *name :
        { "BaseMatrix::Orientation", "LogListModel::Type", "QAbstractSeries::SeriesType" })
        QVERIFY2(QMetaType::type(name) != 0, name);
    // This name is an alias and must lead to the same id as the type itself; an id of its own
    // would make the two count as different types.
    QCOMPARE(QMetaType::type("Vector::double"), qMetaTypeId<QVector<double>>());

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pair.ini"));
    // The numbers are deliberately not in ascending order, so a round trip that sorted them would
    // fail the comparison.
    const PairOfQStringListAndIntList pair(
        QStringList({ QStringLiteral("a"), QStringLiteral("b") }), QList<int>({ 3, 1 }));
    {
        // The block ends the first settings object, which writes its value to the file on
        // destruction, before the second object opens the same file.
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(QStringLiteral("pair"), QVariant::fromValue(pair));
    }
    QSettings settings(file, QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("pair")).value<PairOfQStringListAndIntList>(), pair);
}

// Each row gives a menu's object name, its title and its entries in the notation of entriesOf().
// Entries are compared as a whole list, so moving, adding or dropping an action or separator needs
// a change here.
void TestMainWindow::menuTree_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("entries");
    // The menu bar has no title, so menuTree() leaves the empty one in this row uncompared.
    QTest::newRow("menu bar") << "menuBar" << QString()
                              << QStringList { "menuFile", "menuData", "menuPlots", "menuAnalyses",
                                     "menuTools" };
    QTest::newRow("File") << "menuFile"
                          << "File"
                          << QStringList { "actionOpen", "actionSave", "|", "actionClose",
                                 "actionClose_all", "|", "menuImport", "menuExport", "|",
                                 "menuRecently_opened" };
    QTest::newRow("Import") << "menuImport"
                            << "Import"
                            << QStringList { "actionData_matrix_from_a_single_file", "|",
                                   "actionRow_annotations", "actionColumn_annotations" };
    QTest::newRow("Export") << "menuExport"
                            << "Export"
                            << QStringList { "actionTab_delimited_text_file",
                                   "actionPlot_to_image_file", "actionJSON_file" };
    // The separator at the end belongs to the expected list although nothing follows it, because
    // entriesOf() reports each separator it meets.
    QTest::newRow("Data") << "menuData"
                          << "Data"
                          << QStringList { "actionTranspose", "actionMerge_datasets", "|",
                                 "menuIdentifiers", "menuTransform", "menuSelect", "|" };
    QTest::newRow("Identifiers") << "menuIdentifiers"
                                 << "Identifiers"
                                 << QStringList { "actionSplitIdentifiers",
                                        "actionModify_with_regular_expression",
                                        "actionDeduplicateIdentifiers",
                                        "actionReplace_with_annotation_value" };
    QTest::newRow("Transform") << "menuTransform"
                               << "Transform" << QStringList { "actionTransformDataMatrix" };
    QTest::newRow("Select") << "menuSelect"
                            << "Select"
                            << QStringList { "actionSelect_With_regular_expression",
                                   "actionSelect_With_tokens" };
    QTest::newRow("Plots") << "menuPlots"
                           << "Plots"
                           << QStringList { "actionEdit_plot_appearance", "|",
                                  "actionBox_and_whiskers_plots", "actionHistogram_plots",
                                  "actionPie_plots", "menuBar_plots", "menuScatter_plots" };
    QTest::newRow("Bar plots") << "menuBar_plots"
                               << "Bar plots"
                               << QStringList { "actionVertical_bar_plots",
                                      "actionVertical_percentage_bar_plots",
                                      "actionVertical_stacked_bar_plots",
                                      "actionHorizontal_bar_plots",
                                      "actionHorizontal_percentage_bar_plots",
                                      "actionHorizontal_stacked_bar_plots" };
    QTest::newRow("Scatter plots")
        << "menuScatter_plots"
        << "Scatter plots"
        << QStringList { "actionGenomic_mapping_rank_on_x_axis_Homo_Sapiens_plots",
               "actionGenomic_mapping_on_x_axis_Homo_Sapiens_plots", "actionRank_on_x_axis_plots" };
    QTest::newRow("Analyses") << "menuAnalyses"
                              << "Analyses"
                              << QStringList { "actionCalculate_distance_matrix",
                                     "actionCompare_samples_continuous", "actionDescriptives",
                                     "actionGene_set_enrichment_analysis", "actionModule_scores",
                                     "|", "menuComponent_analyses" };
    QTest::newRow("Component analyses") << "menuComponent_analyses"
                                        << "Component analyses"
                                        << QStringList { "actionIndependent_component_analysis",
                                               "actionPrincipal_component_analysis" };
    QTest::newRow("Tools") << "menuTools"
                           << "Tools"
                           << QStringList { "actionCreate_MD5_hash_sum_for_files",
                                  "actionCreate_Gene_Network" };
}

void TestMainWindow::menuTree()
{
    QFETCH(QString, menu);
    QFETCH(QString, title);
    QFETCH(QStringList, entries);

    MainWindow window;
    // The menu bar is a QMenuBar, which a search for a QMenu would not find, so it is handled
    // apart and the function returns early.
    if (menu == QLatin1String("menuBar")) {
        QCOMPARE(window.menuBar()->objectName(), menu);
        QCOMPARE(entriesOf(window.menuBar()->actions()), entries);
        return;
    }
    auto *found = window.findChild<QMenu *>(menu);
    QVERIFY(found);
    QCOMPARE(found->title(), title);
    QCOMPARE(entriesOf(found->actions()), entries);
}

void TestMainWindow::actions_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    // Object name and text alternate, and the number of the pair is the position expected among
    // the window's own actions. "actionOpen" at index 4, for example, must be the window's action
    // number 2, counted from 0. A new action therefore belongs at the place where the window
    // creates it, and enabling() has to take in the changed total of 42.
    const QStringList rows = {
        "actionData_matrix_from_a_single_file",
        "Data matrix from a single file",
        "actionSave",
        "Save",
        "actionOpen",
        "Open",
        "actionTab_delimited_text_file",
        "Tab-delimited text file",
        "actionRow_annotations",
        "Row annotations",
        "actionColumn_annotations",
        "Column annotations",
        "actionClose",
        "Close",
        "actionClose_all",
        "Close all",
        "actionPlot_to_image_file",
        "Plot to image file",
        "actionEdit_plot_appearance",
        "Edit plot appearance",
        "actionVertical_bar_plots",
        "Vertical bar plots",
        "actionVertical_percentage_bar_plots",
        "Vertical percentage bar plots",
        "actionVertical_stacked_bar_plots",
        "Vertical stacked bar plots",
        "actionHorizontal_bar_plots",
        "Horizontal bar plots",
        "actionHorizontal_percentage_bar_plots",
        "Horizontal percentage bar plots",
        "actionHorizontal_stacked_bar_plots",
        "Horizontal stacked bar plots",
        "actionDummy",
        "dummy",
        "actionTranspose",
        "Transpose",
        "actionGenomic_mapping_rank_on_x_axis_Homo_Sapiens_plots",
        "Genomic mapping rank on x-axis (Homo Sapiens) plots",
        "actionHistogram_plots",
        "Histogram plots",
        "actionBox_and_whiskers_plots",
        "Box and whiskers plots",
        "actionRank_on_x_axis_plots",
        "Rank on x-axis plots",
        "actionMerge_datasets",
        "Merge datasets",
        "actionIndependent_component_analysis",
        "Independent component analysis",
        "actionGenomic_mapping_on_x_axis_Homo_Sapiens_plots",
        "Genomic mapping on x-axis (Homo Sapiens) plots",
        "actionSplitIdentifiers",
        "Split",
        "actionTransformDataMatrix",
        "Data matrix",
        "actionCompare_samples_continuous",
        "Compare samples (continuous)",
        "actionModify_with_regular_expression",
        "Modify with regular expression",
        "actionSelect_With_regular_expression",
        "With regular expression",
        "actionSelect_With_tokens",
        "With tokens",
        "actionPie_plots",
        "Pie plots",
        "actionDeduplicateIdentifiers",
        "Deduplicate",
        "actionCreate_MD5_hash_sum_for_files",
        "Create MD5 hash sum for files",
        "actionDescriptives",
        "Descriptives",
        "actionPrincipal_component_analysis",
        "Principal component analysis",
        "actionCreate_Gene_Network",
        "Create Gene Network",
        "actionModule_scores",
        "Module scores",
        "actionReplace_with_annotation_value",
        "Replace with annotation value",
        "actionCalculate_distance_matrix",
        "Calculate distance matrix",
        "actionGene_set_enrichment_analysis",
        "Gene set enrichment analysis",
        "actionJSON_file",
        "JSON file",
    };
    // Steps over one name and text pair at a time. Testing i + 1 against the size keeps rows.at(i
    // + 1) within the list even if the last text were forgotten.
    for (int i = 0; i + 1 < rows.size(); i += 2) {
        // Only the single-file import has a tool tip of its own; Qt shows the text otherwise.
        const QString toolTip
            = i == 0 ? QStringLiteral("Import dataset from a single file") : rows.at(i + 1);
        // The object name doubles as the row's tag, and actions() reads it back from there instead
        // of from a column.
        QTest::newRow(qPrintable(rows.at(i))) << i / 2 << rows.at(i + 1) << toolTip;
    }
}

void TestMainWindow::actions()
{
    QFETCH(int, position);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);

    MainWindow window;
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    // The name is looked up in the whole object tree, but the position below is searched among
    // direct children only. An action with another parent would be found here and then fail with
    // position -1.
    QAction *action = findAction(window, name);
    QVERIFY(action);
    // The order of creation is the order of the window's own actions.
    QCOMPARE(window.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly).indexOf(action),
        position);
    // The close action's text follows the selection, here the default project, so the plain text
    // in the table does not apply to it. Its tool tip is compared with its current text instead.
    if (name != QLatin1String("actionClose"))
        QCOMPARE(action->text(), text);
    QCOMPARE(action->toolTip(), name == QLatin1String("actionClose") ? action->text() : toolTip);
    // No action carries a shortcut or an icon, so adding either one makes its row fail.
    QVERIFY(action->shortcut().isEmpty());
    QVERIFY(action->icon().isNull());
    // An action placed in a menu has that menu among its associated widgets. The dummy is the only
    // one that must be in none.
    QCOMPARE(action->associatedWidgets().isEmpty(), name == QLatin1String("actionDummy"));
}

void TestMainWindow::enabling_data()
{
    // The enabling table, one list of the actions that are on per state. The five untouched
    // actions and the dummy are listed in every state.
    const QStringList untouched = { "actionClose_all", "actionMerge_datasets",
        "actionCalculate_distance_matrix", "actionGene_set_enrichment_analysis",
        "actionCreate_MD5_hash_sum_for_files", "actionDummy" };
    // These three are on for whichever project, dataset, result or result item is selected. The
    // rows below add to this list what a particular kind allows on top.
    const QStringList item = { "actionOpen", "actionSave", "actionClose" };
    // A dataset switches on nearly everything. Only the two actions for plots and the untouched
    // ones are missing from this list.
    const QStringList dataset
        = { "actionOpen", "actionSave", "actionClose", "actionData_matrix_from_a_single_file",
              "actionRow_annotations", "actionColumn_annotations", "actionTab_delimited_text_file",
              "actionJSON_file", "actionTranspose", "actionSplitIdentifiers",
              "actionModify_with_regular_expression", "actionDeduplicateIdentifiers",
              "actionReplace_with_annotation_value", "actionTransformDataMatrix",
              "actionSelect_With_regular_expression", "actionSelect_With_tokens",
              "actionVertical_bar_plots", "actionVertical_percentage_bar_plots",
              "actionVertical_stacked_bar_plots", "actionHorizontal_bar_plots",
              "actionHorizontal_percentage_bar_plots", "actionHorizontal_stacked_bar_plots",
              "actionHistogram_plots", "actionBox_and_whiskers_plots", "actionPie_plots",
              "actionGenomic_mapping_rank_on_x_axis_Homo_Sapiens_plots",
              "actionGenomic_mapping_on_x_axis_Homo_Sapiens_plots", "actionRank_on_x_axis_plots",
              "actionIndependent_component_analysis", "actionPrincipal_component_analysis",
              "actionCompare_samples_continuous", "actionDescriptives", "actionModule_scores",
              "actionCreate_Gene_Network" };

    QTest::addColumn<QString>("closeText");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("untouched");
    // The tag of each row is more than a label: enabling() derives from it which view to open and
    // which node to select. A renamed tag must be changed there too.
    QTest::newRow("project") << "Close project \"P\""
                             << item + QStringList { "actionData_matrix_from_a_single_file" }
                             << untouched;
    QTest::newRow("dataset") << "Close dataset \"counts\"" << dataset << untouched;
    QTest::newRow("result") << "Close result \"R\"" << item << untouched;
    QTest::newRow("text item") << "Close result item \"notes\"" << item << untouched;
    QTest::newRow("table item") << "Close result item \"scores\""
                                << item + QStringList { "actionTab_delimited_text_file" }
                                << untouched;
    QTest::newRow("plot item") << "Close result item \"chart\""
                               << item
            + QStringList { "actionPlot_to_image_file", "actionEdit_plot_appearance" }
                               << untouched;
    // With nothing selected there is nothing to save or close, while opening a project and
    // importing a data matrix remain possible.
    QTest::newRow("none") << "Close"
                          << QStringList { "actionOpen", "actionData_matrix_from_a_single_file" }
                          << untouched;
}

// Builds one project with a dataset and one result with three items, selects the node that the
// row's tag names, and compares each action with the table. Everything is built in each row, so
// that the rows differ in nothing but the selection.
void TestMainWindow::enabling()
{
    QFETCH(QString, closeText);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, untouched);

    MainWindow window;
    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    overview->currentProject()->setName(QStringLiteral("P"));
    overview->addDataset(newDataset(QStringLiteral("counts")));
    overview->addResult(new Result(nullptr, QStringLiteral("R")));
    // The order in which the three items are added fixes their rows under the result: notes 0,
    // scores 1 and chart 2. The choice of the target below relies on it.
    overview->addResultItem(new TextResultItem(nullptr, QStringLiteral("notes")));
    overview->addResultItem(newTableItem(QStringLiteral("scores")));
    overview->addResultItem(new PlotResultItem(
        nullptr, QStringLiteral("chart"), QSharedPointer<QtCharts::QChart>(new QtCharts::QChart)));

    const QString state = QString::fromLatin1(QTest::currentDataTag());
    // True for "result" and for the tags "text item", "table item" and "plot item". These live in
    // the results view, the other states in the projects view.
    const bool results = state == "result" || state.endsWith(QLatin1String("item"));
    auto *combo = overview->findChild<QComboBox *>(QStringLiteral("comboBox_selectOverview"));
    // The view is switched before the selection is made, so the tree used below is the one the
    // overview currently presents.
    combo->setCurrentIndex(results ? 1 : 0);
    auto *tree = overview->findChild<QTreeView *>(
        results ? QStringLiteral("treeView_results") : QStringLiteral("treeView_projects"));
    QAbstractItemModel *model = tree->model();
    const QModelIndex top = model->index(0, 0);
    // Stays invalid for the state "none", where setting an invalid current index is exactly what
    // clears the selection.
    QModelIndex target;
    if (state == "project" || state == "result")
        target = top;
    else if (state == "dataset" || state == "text item")
        target = model->index(0, 0, top);
    else if (state == "table item")
        target = model->index(1, 0, top);
    else if (state == "plot item")
        target = model->index(2, 0, top);
    // An invalid index in another state would quietly test the empty selection instead of the
    // intended one.
    QVERIFY(state == "none" || target.isValid());

    // The first 42 direct children are the actions listed in actions_data(), in the same order.
    // The cut keeps later children of the window out of the comparison.
    const QList<QAction *> all
        = window.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly).mid(0, 42);
    // Once from all on and once from all off, so that every touched action is set by the slot.
    for (const bool before : { true, false }) {
        // Moves away from the target first, because setting the index that is already current
        // emits no change and the slot would not run. For "none" the target is the empty
        // selection, so the way there starts from the top node.
        tree->setCurrentIndex(state == "none" ? top : QModelIndex());
        // Has to follow the move above, whose own selection change would otherwise overwrite the
        // forced states.
        for (QAction *action : all)
            action->setEnabled(before);
        tree->setCurrentIndex(target);
        for (QAction *action : all) {
            const QString name = action->objectName();
            // An untouched action must keep what was forced on it, on in the first round and off
            // in the second. The others must match the table in both rounds: with "result"
            // selected, "actionTranspose" ends up off whether it began on or off.
            const bool expected = untouched.contains(name) ? before : enabled.contains(name);
            QVERIFY2(action->isEnabled() == expected,
                qPrintable(name + (before ? " (from on)" : " (from off)")));
        }
    }
    QCOMPARE(findAction(window, "actionClose")->text(), closeText);
    QCOMPARE(window.windowTitle(), QStringLiteral("Corvala 5"));
}

// Renames a dataset through the tree's inline editor, as a user would. The close action must take
// up the new name while the enabled states stay as they were, since the selection has not changed.
void TestMainWindow::renameRetitlesClose()
{
    MainWindow window;
    window.show();
    // The editor opened below receives a key press, so the window is put on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&window, HangGuard::ms));
    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    overview->addDataset(newDataset(QStringLiteral("counts")));
    QAction *close = findAction(window, "actionClose");
    // A dataset becomes the selected item when it is added, so the tree's current index below is
    // already the one to rename.
    QCOMPARE(close->text(), QStringLiteral("Close dataset \"counts\""));
    QList<bool> before;
    // The list is kept and used again after the rename, so both rounds go through the same actions
    // in the same order and the two lists can be compared entry by entry.
    const QList<QAction *> all = window.findChildren<QAction *>();
    for (QAction *action : all)
        before << action->isEnabled();

    auto *tree = overview->findChild<QTreeView *>(QStringLiteral("treeView_projects"));
    tree->edit(tree->currentIndex());
    // The editor exists only while the item is being edited, which makes this check a test that
    // the item accepts editing at all.
    auto *editor = tree->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("renamed"));
    QTest::keyClick(editor, Qt::Key_Return);

    // The delegate commits from the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(
        close->text(), QStringLiteral("Close dataset \"renamed\""), HangGuard::ms);
    QList<bool> after;
    for (QAction *action : all)
        after << action->isEnabled();
    QCOMPARE(after, before);
}

// Closing a dataset must remove both its entry in the project and its page in the viewer, and
// leave the project and the window in place.
void TestMainWindow::closeRemovesDatasetAndPage()
{
    MainWindow window;
    window.show();
    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    auto *viewer = window.findChild<StackedWidget *>(QStringLiteral("stackedWidget_viewer"));
    overview->addDataset(newDataset(QStringLiteral("a")));
    // Kept by value, because the dataset can no longer be asked for it once it is closed. The
    // viewer files its pages under this uuid and gives null for one it does not hold.
    const QUuid uuid = overview->currentDataset()->universallyUniqueIdentifier();
    QVERIFY(viewer->widget(uuid));
    QCOMPARE(viewer->currentWidget(), viewer->widget(uuid));

    findAction(window, "actionClose")->trigger();
    QVERIFY(!viewer->widget(uuid));
    QCOMPARE(overview->currentProject()->numberOfDatasets(), 0);
    QVERIFY(window.isVisible());

    // The project is still there after its dataset was closed. Removing it as well leaves nothing
    // selected, so the close action loses its name part and is switched off.
    findAction(window, "actionClose_all")->trigger();
    QAction *close = findAction(window, "actionClose");
    QCOMPARE(close->text(), QStringLiteral("Close"));
    QVERIFY(!close->isEnabled());
    QVERIFY(window.isVisible());
}

// The check box next to a dataset limits its page to selected rows and columns. It filters the
// view and removes nothing, so unchecking brings the hidden row back.
void TestMainWindow::checkBoxFiltersThePage()
{
    MainWindow window;
    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    auto *viewer = window.findChild<StackedWidget *>(QStringLiteral("stackedWidget_viewer"));
    BaseDataset *dataset = newDataset(QStringLiteral("a"));
    // Deselects r1 before the window gets the dataset. The page still starts with both rows,
    // because the selection status has no effect until the box is checked.
    dataset->header(BaseMatrix::row).setSelectionStatus(1, false);
    overview->addDataset(dataset);
    auto *page = qobject_cast<DatasetWidget *>(
        viewer->widget(overview->currentDataset()->universallyUniqueIdentifier()));
    QVERIFY(page);
    // The same model is asked before and after each change, so its row count has to follow the
    // check box.
    QAbstractItemModel *shown = page->tableView(0)->model();
    QCOMPARE(shown->rowCount(), 2);

    auto *tree = overview->findChild<QTreeView *>(QStringLiteral("treeView_projects"));
    // Sets the check state through the model, as a click on the box does. The current index is the
    // new dataset, which was selected when it was added.
    QVERIFY(tree->model()->setData(tree->currentIndex(), int(Qt::Checked), Qt::CheckStateRole));
    QVERIFY(overview->currentSelectedOnly());
    QCOMPARE(shown->rowCount(), 1); // r1 is deselected
    QVERIFY(tree->model()->setData(tree->currentIndex(), int(Qt::Unchecked), Qt::CheckStateRole));
    QCOMPARE(shown->rowCount(), 2);
}

void TestMainWindow::recentlyOpened_data()
{
    // Entries are "name:file"; files live in one temporary folder.
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<bool>("clear");
    QTest::addColumn<QStringList>("shown");
    // Ten files are shown at most, newest first. Adding f0 to f10 in this order leaves f10 down to
    // f1, and f0 drops out of sight.
    QStringList eleven;
    for (int i = 0; i < 11; ++i)
        eleven << QStringLiteral("f%1:f%1").arg(i);
    QStringList newestTen;
    for (int i = 10; i > 0; --i)
        newestTen << QStringLiteral("f%1:f%1").arg(i);
    // With f5 gone from disk a place becomes free, and f0 returns at the end. The window must
    // therefore remember more files than it shows.
    QStringList afterDeletion = newestTen;
    afterDeletion.removeAll(QStringLiteral("f5:f5"));
    afterDeletion << QStringLiteral("f0:f0");

    QTest::newRow("same file twice")
        << QStringList { "a:a", "a:a" } << QStringList() << false << QStringList { "a:a" };
    // The path identifies an entry. Adding file a again under the name A moves it in front of b
    // and replaces its old name, so no second entry appears.
    QTest::newRow("same file, new name") << QStringList { "a:a", "b:b", "A:a" } << QStringList()
                                         << false << QStringList { "A:a", "b:b" };
    // Equal names with different paths are different entries, and the later one comes first.
    QTest::newRow("same name, two files")
        << QStringList { "P:x", "P:y" } << QStringList() << false << QStringList { "P:y", "P:x" };
    QTest::newRow("eleven files") << eleven << QStringList() << false << newestTen;
    QTest::newRow("eleven files, a shown one deleted")
        << eleven << QStringList { "f5" } << false << afterDeletion;
    // A missing file in the middle must not take the older entries below it along.
    QTest::newRow("entry below a deleted one") << QStringList { "a:a", "b:b",
        "c:c" } << QStringList { "b" } << false << QStringList { "c:c", "a:a" };
    QTest::newRow("cleared") << QStringList { "a:a", "b:b" } << QStringList() << true
                             << QStringList();
}

// Adds the files in order, then clears the list or deletes files and restarts the window, and
// compares the menu's texts and the path stored with each entry.
void TestMainWindow::recentlyOpened()
{
    QFETCH(QStringList, added);
    QFETCH(QStringList, deleted);
    QFETCH(bool, clear);
    QFETCH(QStringList, shown);

    QTemporaryDir files;
    auto pathOf
        = [&files](const QString &file) { return files.filePath(file + QStringLiteral(".pfile")); };
    // Held by pointer so that the window can be destroyed and replaced halfway, which stands for a
    // restart of the program.
    auto window = std::make_unique<MainWindow>();
    for (const QString &entry : added) {
        // Splits at the first colon: "A:a" gives the name A and the file a.
        const QString name = entry.section(QLatin1Char(':'), 0, 0);
        const QString path = pathOf(entry.section(QLatin1Char(':'), 1));
        QFile file(path);
        // Creates the file, since a path that does not exist would later be dropped from the menu.
        // Opening it again for a repeated entry does no harm.
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(QMetaObject::invokeMethod(
            window.get(), "addToRecentlyOpenedFiles", Q_ARG(QString, name), Q_ARG(QString, path)));
    }
    if (clear) {
        QAction *clearAction = nullptr;
        for (QAction *action :
            window->findChild<QMenu *>(QStringLiteral("menuRecently_opened"))->actions())
            if (action->text() == QLatin1String("Clear recent projects"))
                clearAction = action;
        // Without this check a changed text would end in a call on a null pointer instead of a
        // readable failure.
        QVERIFY(clearAction);
        clearAction->trigger();
    }
    if (!deleted.isEmpty()) {
        for (const QString &file : deleted)
            QVERIFY(QFile::remove(pathOf(file)));
        // The old window must be destroyed before the new one is built, so that its list is stored
        // in time. Assigning the new window directly would construct it first, and it would read
        // settings that the old one had yet to write.
        window.reset();
        window = std::make_unique<MainWindow>();
    }

    QStringList expected;
    for (const QString &entry : shown)
        expected << QStringLiteral("\"%1\" - \"%2\"")
                        .arg(entry.section(QLatin1Char(':'), 0, 0),
                            pathOf(entry.section(QLatin1Char(':'), 1)));
    // The separator and the clearing action close the menu in each row, also when no file is left.
    expected << QStringLiteral("|") << QStringLiteral("Clear recent projects");
    QCOMPARE(shownRecentEntries(*window), expected);
    const QList<QAction *> entries
        = window->findChild<QMenu *>(QStringLiteral("menuRecently_opened"))->actions();
    // The index counts hidden actions as well, so this also demands that the file entries stand at
    // the very front of the menu. The property holds the full path on its own, apart from the
    // quoted text.
    for (int i = 0; i < shown.size(); ++i)
        QCOMPARE(entries.at(i)->property("path").toString(),
            pathOf(shown.at(i).section(QLatin1Char(':'), 1)));
}

// A worker thread announces a dataset, a result and a table item, and the test follows them into
// the overview, the viewer and the log.
void TestMainWindow::endToEnd()
{
    MainWindow window;
    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    auto *viewer = window.findChild<StackedWidget *>(QStringLiteral("stackedWidget_viewer"));
    // Written by the worker's thread through the reference capture and read here only after the
    // process has ended.
    QUuid datasetUuid;
    QUuid itemUuid;
    controler(window).startProcess(new ScriptedWorker([&](ScriptedWorker *worker) {
        emit worker->processStarted(QStringLiteral("scripted"));
        emit worker->appendLogItem(LogListModel::Message, QStringLiteral("worker line"));
        BaseDataset *dataset = newDataset(QStringLiteral("from worker"));
        // The uuid is noted before the dataset is announced, because the worker gives the object
        // away with that call. The item below is treated the same way.
        datasetUuid = dataset->universallyUniqueIdentifier();
        worker->announceDataset(dataset);
        worker->announceResult(new Result(nullptr, QStringLiteral("worker result")));
        TableResultItem *item = newTableItem(QStringLiteral("worker table"));
        itemUuid = item->universallyUniqueIdentifier();
        worker->announceResultItem(item);
    }));
    // The wait keeps the event loop running, and the worker's queued signals reach the window only
    // through that loop. A plain sleep would leave them undelivered.
    QTRY_VERIFY_WITH_TIMEOUT(!controler(window).processRunning(), HangGuard::ms);

    const QSharedPointer<Project> project = overview->projectList().projectAt(0);
    // The dataset has to land in the project that was already there, without a second one being
    // created.
    QCOMPARE(overview->projectList().numberOfProjects(), 1);
    QCOMPARE(project->numberOfDatasets(), 1);
    QCOMPARE(project->baseDatasetAt(0)->universallyUniqueIdentifier(), datasetUuid);
    QVERIFY(qobject_cast<DatasetWidget *>(viewer->widget(datasetUuid)));
    QCOMPARE(overview->currentResult()->name(), QStringLiteral("worker result"));
    QCOMPARE(overview->currentResultItem()->universallyUniqueIdentifier(), itemUuid);
    QCOMPARE(viewer->currentWidget(), viewer->widget(itemUuid));
    // The comparison above would also hold for two null pointers, so the page's existence is
    // checked on its own.
    QVERIFY(viewer->currentWidget());
    QVERIFY(findAction(window, "actionTab_delimited_text_file")->isEnabled());

    LogListModel *log = window.findChild<LogWidget *>(QStringLiteral("logWidget"))->logListModel();
    // -1 stands for a line that was not found. The three checks after the loop form a chain, 0 <=
    // started < line < stopped, so together they prove that each line exists and that the order is
    // right.
    int started = -1;
    int line = -1;
    int stopped = -1;
    for (int row = 0; row < log->rowCount(); ++row) {
        const QString text = log->index(row, 0).data().toString();
        if (text.contains(QLatin1String("starting process \"scripted\"")))
            started = row;
        else if (text.endsWith(QLatin1String("worker line")))
            line = row;
        else if (text.contains(QLatin1String("stopping process")))
            stopped = row;
    }
    QVERIFY(started >= 0);
    QVERIFY(started < line);
    QVERIFY(line < stopped);
    QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("lineEdit_title"))->text(),
        QStringLiteral("No process running"));
}

void TestMainWindow::changeSignalsResetThePage_data()
{
    // Which begin- and end-change pair the worker sends, and the resets of the matrix, row
    // annotations and column annotations models of the dataset's page.
    QTest::addColumn<int>("pair");
    QTest::addColumn<QList<int>>("resets");
    QTest::newRow("dataset") << 0 << QList<int> { 1, 1, 1 };
    QTest::newRow("matrix data") << 1 << QList<int> { 1, 0, 0 };
    QTest::newRow("row annotations") << 2 << QList<int> { 0, 1, 0 };
    QTest::newRow("column annotations") << 3 << QList<int> { 0, 0, 1 };
}

// The page must answer each kind of change with a reset of just the models concerned. Too few
// resets would leave old content on screen, and too many would throw away the state of views that
// did not change.
void TestMainWindow::changeSignalsResetThePage()
{
    QFETCH(int, pair);
    QFETCH(QList<int>, resets);

    MainWindow window;
    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    auto *viewer = window.findChild<StackedWidget *>(QStringLiteral("stackedWidget_viewer"));
    overview->addDataset(newDataset(QStringLiteral("a")));
    const QUuid uuid = overview->currentDataset()->universallyUniqueIdentifier();
    auto *page = qobject_cast<DatasetWidget *>(viewer->widget(uuid));
    QVERIFY(page);
    // The spies are set up after the dataset was added, so resets from building the page are not
    // counted.
    QSignalSpy matrix(page->matrixModel(), &QAbstractItemModel::modelReset);
    QSignalSpy rows(page->annotationsModel(BaseMatrix::row), &QAbstractItemModel::modelReset);
    QSignalSpy columns(page->annotationsModel(BaseMatrix::column), &QAbstractItemModel::modelReset);

    // The uuid and the pair number are captured by value, since the function runs in the worker's
    // thread. Each begin signal is followed by its end signal for the same dataset; modelReset,
    // which the spies count, belongs to the end of a reset.
    controler(window).startProcess(new ScriptedWorker([pair, uuid](ScriptedWorker *worker) {
        switch (pair) {
        case 0:
            emit worker->datasetBeginChange(uuid);
            emit worker->datasetEndChange(uuid);
            break;
        case 1:
            emit worker->matrixDataBeginChange(uuid);
            emit worker->matrixDataEndChange(uuid);
            break;
        // Pair 2 stands for the row annotations and pair 3 for the column annotations, which share
        // one signal and differ in the orientation they pass.
        default: {
            const auto orientation = pair == 2 ? BaseMatrix::row : BaseMatrix::column;
            emit worker->annotationsBeginChange(uuid, orientation);
            emit worker->annotationsEndChange(uuid, orientation);
        }
        }
    }));
    QTRY_VERIFY_WITH_TIMEOUT(!controler(window).processRunning(), HangGuard::ms);
    QCOMPARE(QList<int>({ int(matrix.count()), int(rows.count()), int(columns.count()) }), resets);
    // After the resets the model must still present the dataset's two rows.
    QCOMPARE(page->matrixModel()->rowCount(), 2);
}

// Closing the window while a process runs must ask the worker to stop, wait for it and destroy it
// before the close returns. The checks after the close therefore need no waiting.
void TestMainWindow::closeWhileRunning()
{
    // The counter and the flag are declared before the window, so they are destroyed after it. The
    // worker uses both and may live until the window's controller goes.
    QAtomicInt destructions;
    std::atomic<bool> asked { false };
    MainWindow window;
    window.show();
    controler(window).startProcess(newBlockingWorker(asked, &destructions));
    QVERIFY(controler(window).processRunning());
    // The window's own close() is File > Close; this is the window system's close.
    QVERIFY(window.QWidget::close());
    // True only when the worker's loop saw the request; a loop that had merely run into its
    // deadline would have left it false.
    QVERIFY(asked.load());
    QVERIFY(!controler(window).processRunning());
    // Exactly one destruction shows that the worker was neither left behind nor deleted twice.
    QCOMPARE(destructions.loadAcquire(), 1);
    QVERIFY(!window.isVisible());
}

// Tries the same deletion twice, during a process and after it. The dataset's row identifiers show
// whether it took effect.
void TestMainWindow::readOnlyWhileRunning()
{
    MainWindow window;
    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    auto *viewer = window.findChild<StackedWidget *>(QStringLiteral("stackedWidget_viewer"));
    overview->addDataset(newDataset(QStringLiteral("a")));
    const QSharedPointer<BaseDataset> dataset = overview->currentDataset();
    auto *page
        = qobject_cast<DatasetWidget *>(viewer->widget(dataset->universallyUniqueIdentifier()));
    QVERIFY(page);
    QTableView *matrix = page->tableView(0);
    QAction *remove = page->action(QStringLiteral("Delete"));
    // The delete action takes its target from two properties, the header view as a void pointer
    // and the section's index, so both must be set before it is triggered. The first row is
    // selected as well, which makes the request complete.
    auto deleteFirstRow = [&] {
        matrix->selectionModel()->select(matrix->model()->index(0, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        remove->setProperty(
            "headerView", QVariant::fromValue(static_cast<void *>(matrix->verticalHeader())));
        remove->setProperty("index", 0);
        remove->trigger();
    };

    std::atomic<bool> asked { false };
    controler(window).startProcess(newBlockingWorker(asked));
    // The page must be locked as soon as startProcess() returns, because the event loop does not
    // run between these lines.
    QVERIFY(page->isReadOnly());
    deleteFirstRow();
    QCOMPARE(dataset->header(BaseMatrix::row).identifiers(false), QStringList({ "r0", "r1" }));

    // Returns only after the worker has ended, so the page can be checked for being writable again
    // right away.
    controler(window).cancelAndWait();
    QVERIFY(asked.load());
    QVERIFY(!page->isReadOnly());
    // The same call now removes r0. This shows that it failed earlier because of the lock and not
    // because the action had been triggered wrongly.
    deleteFirstRow();
    QCOMPARE(dataset->header(BaseMatrix::row).identifiers(false), QStringList({ "r1" }));
}

// A cancelled dialog must return an empty path and store nothing, while an accepted one returns
// the file and remembers its layout and directory for the next dialog.
void TestMainWindow::selectFileAcceptAndCancel()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    {
        // The dialog asks for an existing file to open, so an empty one is created.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    MainWindow window;
    QSettings settings;
    settings.beginGroup(QStringLiteral("MainWindow/fileDialog"));

    // The variable keeps the handler alive during the call that follows; without it nobody would
    // answer the modal dialog.
    auto answer = answerNextFileDialog(false);
    QCOMPARE(selectFile(window, dir.path(), QStringLiteral("a.txt")), QString());
    // Brings this settings object up to date before the check, so that it does not judge by older
    // content.
    settings.sync();
    QCOMPARE(settings.childKeys(), QStringList());

    answer = answerNextFileDialog(true);
    // Both sides go through QFileInfo, so that a different spelling of the same absolute path does
    // not count as a difference.
    QCOMPARE(QFileInfo(selectFile(window, dir.path(), QStringLiteral("a.txt"))).absoluteFilePath(),
        QFileInfo(path).absoluteFilePath());
    settings.sync();
    for (const char *key : { "state", "geometry", "lastDirectory" })
        QVERIFY2(settings.contains(QLatin1String(key)), key);
    QCOMPARE(QDir(settings.value(QStringLiteral("lastDirectory")).toString()).absolutePath(),
        QDir(dir.path()).absolutePath());

    // Without a directory of its own the next dialog starts in the last accepted one.
    QString opened;
    answer = answerNextFileDialog(false, &opened);
    QCOMPARE(selectFile(window, QString(), QString()), QString());
    // The handler noted the directory before it rejected the dialog, so a cancelled dialog is
    // enough to learn where it opened.
    QCOMPARE(opened, QDir(dir.path()).absolutePath());
}

// Supplies main() with an application object and runs the slots of the class. As the class with
// Q_OBJECT is declared in a source file and not in a header, its moc file has to be included after
// it.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
