/*
 * Builds the main window and routes work between the overview of open items, the viewer with their
 * pages, the log and progress tabs, and the process controler. A menu action calls a slot, which
 * gathers parameters, often through a dialog, and hands a new worker to startProcess. What a
 * worker yields returns as controler signals to the overview, whose own signals feed the viewer.
 * One table creates the actions, another says for which selection they are enabled. Widgets and
 * actions must exist before they are connected or settings are read. Layout and recent files
 * persist through QSettings.
 */
#include "mainwindow.h"

#include "analysiscommands.h"
#include "basedataset.h"
#include "baseresultitem.h"
#include "calculatemodulescoresdialog.h"
#include "calculatemodulescoresworkerclass.h"
#include "chartcommands.h"
#include "createmd5hashsumforfilesdialog.h"
#include "createmd5hashsumforfilesworkerclass.h"
#include "datasetcommand.h"
#include "exporttojsonfiledialog.h"
#include "exporttojsonfileworkerclass.h"
#include "exporttotabdelimitedtextfileworkerclass.h"
#include "importcommands.h"
#include "logtext.h"
#include "logwidget.h"
#include "mainwindowapplication.h"
#include "operationcommands.h"
#include "opendatasetworkerclass.h"
#include "openplotworkerclass.h"
#include "openprojectworkerclass.h"
#include "operationcommands.h"
#include "plotcommands.h"
#include "progresswidget.h"
#include "projectsandresultsoverviewwidget.h"
#include "recordfilereader.h"
#include "recordframe.h"
#include "result.h"
#include "savedatasetworkerclass.h"
#include "saveplotworkerclass.h"
#include "saveprojectworkerclass.h"
#include "stackedwidget.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a closed window gives the running command to end on Stop before the program ends anyway.
const int stopGraceMilliseconds = 20000;

// One menu action to create. The object name is the key under which setupUi stores the action and
// by which action() finds it again; the text goes through tr() when the action is made.
struct ActionRow
{
    const char *objectName;
    const char *text;
};

// In the order of creation.
const ActionRow actionRows[] = {
    { "actionData_matrix_from_a_single_file", "Data matrix from a single file" },
    { "actionSave", "Save" },
    { "actionOpen", "Open" },
    { "actionTab_delimited_text_file", "Tab-delimited text file" },
    { "actionRow_annotations", "Row annotations" },
    { "actionColumn_annotations", "Column annotations" },
    { "actionClose", "Close" },
    { "actionClose_all", "Close all" },
    { "actionPlot_to_image_file", "Plot to image file" },
    { "actionEdit_plot_appearance", "Edit plot appearance" },
    { "actionVertical_bar_plots", "Vertical bar plots" },
    { "actionVertical_percentage_bar_plots", "Vertical percentage bar plots" },
    { "actionVertical_stacked_bar_plots", "Vertical stacked bar plots" },
    { "actionHorizontal_bar_plots", "Horizontal bar plots" },
    { "actionHorizontal_percentage_bar_plots", "Horizontal percentage bar plots" },
    { "actionHorizontal_stacked_bar_plots", "Horizontal stacked bar plots" },
    { "actionDummy", "dummy" },
    { "actionTranspose", "Transpose" },
    { "actionGenomic_mapping_rank_on_x_axis_Homo_Sapiens_plots",
        "Genomic mapping rank on x-axis (Homo Sapiens) plots" },
    { "actionHistogram_plots", "Histogram plots" },
    { "actionBox_and_whiskers_plots", "Box and whiskers plots" },
    { "actionRank_on_x_axis_plots", "Rank on x-axis plots" },
    { "actionMerge_datasets", "Merge datasets" },
    { "actionIndependent_component_analysis", "Independent component analysis" },
    { "actionGenomic_mapping_on_x_axis_Homo_Sapiens_plots",
        "Genomic mapping on x-axis (Homo Sapiens) plots" },
    { "actionSplitIdentifiers", "Split" },
    { "actionTransformDataMatrix", "Data matrix" },
    { "actionCompare_samples_continuous", "Compare samples (continuous)" },
    { "actionModify_with_regular_expression", "Modify with regular expression" },
    { "actionSelect_With_regular_expression", "With regular expression" },
    { "actionSelect_With_tokens", "With tokens" },
    { "actionPie_plots", "Pie plots" },
    { "actionDeduplicateIdentifiers", "Deduplicate" },
    { "actionCreate_MD5_hash_sum_for_files", "Create MD5 hash sum for files" },
    { "actionDescriptives", "Descriptives" },
    { "actionPrincipal_component_analysis", "Principal component analysis" },
    { "actionCreate_Gene_Network", "Create Gene Network" },
    { "actionModule_scores", "Module scores" },
    { "actionReplace_with_annotation_value", "Replace with annotation value" },
    { "actionCalculate_distance_matrix", "Calculate distance matrix" },
    { "actionGene_set_enrichment_analysis", "Gene set enrichment analysis" },
    { "actionJSON_file", "JSON file" },
};

// Enabled state per selection: project, dataset, result, result item, nothing. '1' on, '0' off,
// 't' on when the viewer shows a table, 'c' when it shows a chart. Actions absent here are never
// touched.
struct EnablingRow
{
    // Must match an objectName in actionRows, because applyEnabling uses the action it looks up
    // without a null check.
    const char *objectName;
    // Five characters, one per column that applyEnabling can be given. For example "010t0" is on
    // for a dataset (column 1), depends on a table being shown for a result item (column 3), and
    // is off otherwise.
    const char *states;
};

// Actions such as "actionMerge_datasets" and "actionClose_all" are left out because they do not
// depend on the selection, so they stay enabled throughout. A new action that needs a selection
// has to get a row here as well as in actionRows.
const EnablingRow enablingRows[] = {
    { "actionOpen", "11111" },
    { "actionSave", "11110" },
    { "actionClose", "11110" },
    { "actionData_matrix_from_a_single_file", "11001" },
    { "actionRow_annotations", "01000" },
    { "actionColumn_annotations", "01000" },
    { "actionTab_delimited_text_file", "010t0" },
    { "actionJSON_file", "01000" },
    { "actionTranspose", "01000" },
    { "actionSplitIdentifiers", "01000" },
    { "actionModify_with_regular_expression", "01000" },
    { "actionDeduplicateIdentifiers", "01000" },
    { "actionReplace_with_annotation_value", "01000" },
    { "actionTransformDataMatrix", "01000" },
    { "actionSelect_With_regular_expression", "01000" },
    { "actionSelect_With_tokens", "01000" },
    { "actionPlot_to_image_file", "000c0" },
    { "actionEdit_plot_appearance", "000c0" },
    { "actionVertical_bar_plots", "01000" },
    { "actionVertical_percentage_bar_plots", "01000" },
    { "actionVertical_stacked_bar_plots", "01000" },
    { "actionHorizontal_bar_plots", "01000" },
    { "actionHorizontal_percentage_bar_plots", "01000" },
    { "actionHorizontal_stacked_bar_plots", "01000" },
    { "actionHistogram_plots", "01000" },
    { "actionBox_and_whiskers_plots", "01000" },
    { "actionPie_plots", "01000" },
    { "actionGenomic_mapping_rank_on_x_axis_Homo_Sapiens_plots", "01000" },
    { "actionGenomic_mapping_on_x_axis_Homo_Sapiens_plots", "01000" },
    { "actionRank_on_x_axis_plots", "01000" },
    { "actionIndependent_component_analysis", "01000" },
    { "actionPrincipal_component_analysis", "01000" },
    { "actionCompare_samples_continuous", "01000" },
    { "actionDescriptives", "01000" },
    { "actionModule_scores", "01000" },
    { "actionCreate_Gene_Network", "01000" },
};

// The number of menu entries made for recent files, not a limit on the stored lists. Longer lists
// are kept and saved whole, and the entries past the tenth wait until earlier ones drop out.
constexpr int maximumNumberOfRecentlyOpenedFiles = 10;
} // namespace

// The order of the steps matters: widgets and actions first, then the connections between them,
// then the settings, then the first state of the menus.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    // Has to come first, since it creates the overview, viewer, log, progress widget and actions
    // that the rest of the constructor uses through member pointers.
    setupUi();

    // The selected signals switch the enabled actions and the text of Close; the name-changed
    // signals only refresh that text, so renaming an item leaves the enabled states alone.
    auto *overview = d_overview;
    connect(overview, &ProjectsAndResultsOverviewWidget::datasetNameChanged, this,
        &MainWindow::nameOfCurrentSelectedDatasetChanged);
    connect(overview, &ProjectsAndResultsOverviewWidget::datasetSelected, this,
        &MainWindow::datasetSelected);
    connect(overview, &ProjectsAndResultsOverviewWidget::resultItemNameChanged, this,
        &MainWindow::nameOfCurrentSelectedResultItemChanged);
    connect(overview, &ProjectsAndResultsOverviewWidget::resultItemSelected, this,
        &MainWindow::resultItemSelected);
    connect(overview, &ProjectsAndResultsOverviewWidget::resultNameChanged, this,
        &MainWindow::nameOfCurrentSelectedResultChanged);
    connect(overview, &ProjectsAndResultsOverviewWidget::resultSelected, this,
        &MainWindow::resultSelected);
    connect(overview, &ProjectsAndResultsOverviewWidget::projectSelected, this,
        &MainWindow::projectSelected);
    connect(overview, &ProjectsAndResultsOverviewWidget::projectNameChanged, this,
        &MainWindow::nameOfCurrentSelectedProjectChanged);
    connect(overview, &ProjectsAndResultsOverviewWidget::noValidItemSelected, this,
        &MainWindow::noValidItemSelectedInProjectsAndResultsOverviewWidget);

    // The viewer follows the overview: pages are added, removed and brought to the front on its
    // signals. The overview has to emit itemActivated before its selected signals, because
    // applyEnabling asks the viewer what the current page shows.
    StackedWidget *viewer = d_viewer;
    connect(overview, &ProjectsAndResultsOverviewWidget::datasetAdded, viewer,
        &StackedWidget::addDataset);
    connect(overview, &ProjectsAndResultsOverviewWidget::datasetRemoved, viewer,
        &StackedWidget::removeWidget);
    connect(overview, &ProjectsAndResultsOverviewWidget::itemActivated, viewer,
        &StackedWidget::setCurrentWidget);
    connect(overview, &ProjectsAndResultsOverviewWidget::resultItemAdded, viewer,
        &StackedWidget::addResultItem);
    connect(overview, &ProjectsAndResultsOverviewWidget::resultItemRemoved, viewer,
        &StackedWidget::removeWidget);
    connect(overview, &ProjectsAndResultsOverviewWidget::showSelectedOnly, viewer,
        &StackedWidget::showSelectedOnly);
    connect(viewer, &StackedWidget::appendLogItem, d_logWidget, &LogWidget::appendLogItem);

    ProcessControler *controler = &d_processControler;
    // The recent list grows on this signal and not in open(), so choosing a file is not enough to
    // put it on the list.
    connect(controler, &ProcessControler::addToRecentlyOpenedFiles, this,
        &MainWindow::addToRecentlyOpenedFiles);
    // The begin and end signals come in pairs around a change to data that viewer pages display.
    // Both halves have to stay connected, or a page would be told of a change that never ends.
    connect(controler, &ProcessControler::annotationsBeginChange, viewer,
        &StackedWidget::annotationsBeginChange);
    connect(controler, &ProcessControler::annotationsEndChange, viewer,
        &StackedWidget::annotationsEndChange);
    connect(controler, &ProcessControler::appendLogItem, d_logWidget, &LogWidget::queueLogItem);
    // New datasets and result items go to the overview and not straight to the viewer; the viewer
    // is connected to the overview's datasetAdded and resultItemAdded signals instead, so both
    // keep the same set of items.
    connect(controler, &ProcessControler::datasetAvailable, overview,
        &ProjectsAndResultsOverviewWidget::addDataset);
    connect(controler, &ProcessControler::datasetBeginChange, viewer,
        &StackedWidget::datasetBeginChange);
    connect(
        controler, &ProcessControler::datasetEndChange, viewer, &StackedWidget::datasetEndChange);
    connect(controler, &ProcessControler::matrixDataBeginChange, viewer,
        &StackedWidget::matrixDataBeginChange);
    connect(controler, &ProcessControler::matrixDataEndChange, viewer,
        &StackedWidget::matrixDataEndChange);
    connect(controler, &ProcessControler::processStarted, d_progressWidget,
        &ProgressWidget::startProcess);
    connect(controler, &ProcessControler::processStopped, d_progressWidget,
        &ProgressWidget::stopProcess);
    connect(controler, &ProcessControler::projectAvailable, overview,
        &ProjectsAndResultsOverviewWidget::addProject);
    connect(controler, &ProcessControler::resultAvailable, overview,
        &ProjectsAndResultsOverviewWidget::addResult);
    connect(controler, &ProcessControler::resultItemAvailable, overview,
        &ProjectsAndResultsOverviewWidget::addResultItem);
    connect(controler, &ProcessControler::startProgress, d_progressWidget,
        &ProgressWidget::startProgress);
    connect(controler, &ProcessControler::stopProgress, d_progressWidget,
        &ProgressWidget::stopProgress);
    connect(controler, &ProcessControler::updateProgress, d_progressWidget,
        &ProgressWidget::updateProgress);
    // The way back from the progress tab to the controler: a cancel asked for there reaches the
    // running worker through this link.
    connect(d_progressWidget, &ProgressWidget::cancelWorkerThread, controler,
        &ProcessControler::cancelWorkerThread);
    connect(
        d_progressWidget, &ProgressWidget::appendLogItem, d_logWidget, &LogWidget::appendLogItem);
    // Workers read datasets directly, so the pages refuse edits while a command runs.
    connect(controler, &ProcessControler::processRunningChanged, viewer,
        &StackedWidget::setDatasetPagesReadOnly);
    // A failed allocation in an event is a line, written once the failed event is over.
    if (auto *application = qobject_cast<MainWindowApplication::Application *>(qApp))
        connect(application, &MainWindowApplication::Application::appendLogItem, d_logWidget,
            &LogWidget::queueLogItem, Qt::QueuedConnection);

    // Replaces the placeholder title that setupUi has set.
    setWindowTitle(QApplication::applicationName());
    // Needs the splitters and the tab widget from setupUi, and has to run before
    // updateRecentlyOpenedActions, because it loads the two lists that method shows.
    readApplicationSettings();
    connectActionsInMenuToSlots();
    // Puts the actions into the state for a selected project before the overview has sent a
    // signal. With no current project the Close action keeps its plain text.
    projectSelected();
    // The entries have to exist before the next call can label and show them.
    createRecentlyOpenedActions();
    updateRecentlyOpenedActions();
}

MainWindow::~MainWindow()
{
    // A worker thread still running when its QThread is destroyed would end the program.
    d_processControler.cancelAndWait();
    // The child widgets are still alive here, since Qt deletes them later in the base class
    // destructor, so their state can still be read.
    writeApplicationSettings();
}

// Accepts the close in the end, but first stops a running command. If it ends within the grace
// period the window closes in the normal way; if not, the process ends inside this method and the
// event is never accepted.
void MainWindow::closeEvent(QCloseEvent *event)
{
    if (d_processControler.processRunning()) {
        // A disabled window takes no mouse or key input, so the user cannot start another command
        // from it during the wait.
        setEnabled(false);
        // A command that does not end on Stop, stuck in a library say, must not keep the
        // program; its thread cannot be destroyed while it runs, so the program ends here.
        if (!d_processControler.cancelAndWait(stopGraceMilliseconds)) {
            // No destructor runs on this way out: every panel writes its settings here.
            writeApplicationSettings();
            // The log and progress widgets keep settings of their own, which
            // writeApplicationSettings does not cover.
            d_progressWidget->writeSettings();
            d_logWidget->writeSettings();
            // Qt may hold changed settings in memory and write them later from the event loop,
            // which will not run again after _Exit, so they are forced to storage now.
            QSettings().sync();
            std::fputs("corvala: the running command did not stop; ending without it\n", stderr);
            // With a null argument every open output stream is flushed; _Exit does not promise to
            // do that.
            std::fflush(nullptr);
            // A command was abandoned: not a success.
            std::_Exit(EXIT_FAILURE);
        }
        // Reached only when the command ended in time, so the window gets its input back before
        // the close goes on.
        setEnabled(true);
    }
    event->accept();
}

// Creates the actions first, then the central widgets, then the menus that look the actions up by
// name, and last the status bar and the texts. It is meant to run once, from the constructor.
void MainWindow::setupUi()
{
    // A name given to the window before this call is kept.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MainWindow"));
    // A first size only; a saved geometry replaces it in readApplicationSettings.
    resize(911, 590);

    // The window is the parent of every action and so deletes them. The map d_actions only refers
    // to them, and two rows with the same object name would leave just the later one reachable.
    for (const ActionRow &row : actionRows) {
        auto *action = new QAction(this);
        action->setObjectName(QLatin1String(row.objectName));
        action->setText(tr(row.text));
        d_actions.insert(action->objectName(), action);
    }
    // Without an explicit tool tip Qt would derive one from the action's text, which does not say
    // that the action imports.
    action("actionData_matrix_from_a_single_file")
        ->setToolTip(tr("Import dataset from a single file"));
    // Off from the start; from then on the "010t0" row in enablingRows decides.
    action("actionTab_delimited_text_file")->setEnabled(false);

    auto *centralWidget = new QWidget(this);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    // Given the widget as parent, the layout installs itself there, so no setLayout call is
    // needed.
    auto *gridLayout = new QGridLayout(centralWidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    // Qt::Vertical is the direction in which the parts are stacked, so the member called
    // horizontal holds its parts one above the other and has a handle that runs horizontally.
    d_splitterHorizontal = new QSplitter(Qt::Vertical, centralWidget);
    d_splitterHorizontal->setObjectName(QStringLiteral("splitter_horizontal"));
    // The reverse of the outer splitter: overview and viewer stand side by side with an upright
    // handle between them. It is itself the upper part of the outer splitter.
    d_splitterVertical = new QSplitter(Qt::Horizontal, d_splitterHorizontal);
    d_splitterVertical->setObjectName(QStringLiteral("splitter_vertical"));
    d_overview = new ProjectsAndResultsOverviewWidget(d_splitterVertical);
    d_overview->setObjectName(QStringLiteral("projectsAndResultsOverviewWidget"));
    d_viewer = new StackedWidget(d_splitterVertical);
    d_viewer->setObjectName(QStringLiteral("stackedWidget_viewer"));
    // A splitter already takes in widgets created with it as parent; adding them again moves them
    // to the end, so these calls fix the order as overview first, viewer second. Saved splitter
    // sizes are applied by position, so the order should stay.
    d_splitterVertical->addWidget(d_overview);
    d_splitterVertical->addWidget(d_viewer);
    d_splitterHorizontal->addWidget(d_splitterVertical);
    d_tabWidget = new QTabWidget(d_splitterHorizontal);
    d_tabWidget->setObjectName(QStringLiteral("tabWidget_mainWindowBottom"));
    d_tabWidget->setTabPosition(QTabWidget::South);
    d_tabWidget->setDocumentMode(true);
    d_tabWidget->setStyleSheet(
        QStringLiteral("QTabBar::tab { background-color: rgb(0, 0, 0); color: rgb(255, 255, 255); }"
                       "QTabBar::tab:selected { text-decoration: underline; }"));
    // Created without a parent, because addTab hands the widget over to the tab widget, which then
    // owns it.
    d_progressWidget = new ProgressWidget;
    d_progressWidget->setObjectName(QStringLiteral("progressWidget"));
    // The label is left empty here and set at the end of setupUi by position, so this tab must
    // stay at index 0 and the log tab at index 1.
    d_tabWidget->addTab(d_progressWidget, QString());
    d_logWidget = new LogWidget;
    d_logWidget->setObjectName(QStringLiteral("logWidget"));
    d_tabWidget->addTab(d_logWidget, QString());
    d_splitterHorizontal->addWidget(d_tabWidget);
    gridLayout->addWidget(d_splitterHorizontal, 0, 0, 1, 1);
    setCentralWidget(centralWidget);

    auto *menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    menuBar->setGeometry(QRect(0, 0, 911, 22));
    // Makes a menu owned by its parent but does not place it anywhere. It becomes visible only
    // through the addMenu calls further down, so the order of creation does not decide the order
    // on screen.
    auto newMenu = [this](QWidget *parent, const char *objectName, const char *title) {
        auto *menu = new QMenu(parent);
        menu->setObjectName(QLatin1String(objectName));
        menu->setTitle(tr(title));
        return menu;
    };
    QMenu *menuFile = newMenu(menuBar, "menuFile", "File");
    QMenu *menuImport = newMenu(menuFile, "menuImport", "Import");
    QMenu *menuExport = newMenu(menuFile, "menuExport", "Export");
    // Kept in a member because its entries are added later, by createRecentlyOpenedActions.
    d_menuRecentlyOpened = newMenu(menuFile, "menuRecently_opened", "Recently opened");
    QMenu *menuPlots = newMenu(menuBar, "menuPlots", "Plots");
    QMenu *menuBarPlots = newMenu(menuPlots, "menuBar_plots", "Bar plots");
    QMenu *menuScatterPlots = newMenu(menuPlots, "menuScatter_plots", "Scatter plots");
    QMenu *menuData = newMenu(menuBar, "menuData", "Data");
    QMenu *menuIdentifiers = newMenu(menuData, "menuIdentifiers", "Identifiers");
    QMenu *menuTransform = newMenu(menuData, "menuTransform", "Transform");
    QMenu *menuSelect = newMenu(menuData, "menuSelect", "Select");
    QMenu *menuAnalyses = newMenu(menuBar, "menuAnalyses", "Analyses");
    QMenu *menuComponentAnalyses
        = newMenu(menuAnalyses, "menuComponent_analyses", "Component analyses");
    QMenu *menuTools = newMenu(menuBar, "menuTools", "Tools");

    // A null entry is a separator, a menu entry a submenu.
    auto fill = [this](QMenu *menu, std::initializer_list<const char *> entries,
                    std::initializer_list<QMenu *> submenus = {}) {
        // The iterator moves on by one at each "menu" entry and is not checked against the end, so
        // a list must not hold more "menu" entries than submenus. In the File menu, three entries
        // take up Import, Export and Recently opened in that order.
        auto submenu = submenus.begin();
        for (const char *entry : entries) {
            // Null has to be tested first, since the last branch would otherwise look up an action
            // with no name. The word "menu" is reserved in the same way and cannot be an action's
            // object name.
            if (!entry)
                menu->addSeparator();
            else if (qstrcmp(entry, "menu") == 0)
                menu->addMenu(*submenu++);
            else
                menu->addAction(action(entry));
        }
    };
    fill(menuFile,
        { "actionOpen", "actionSave", nullptr, "actionClose", "actionClose_all", nullptr, "menu",
            "menu", nullptr, "menu" },
        { menuImport, menuExport, d_menuRecentlyOpened });
    fill(menuImport,
        { "actionData_matrix_from_a_single_file", nullptr, "actionRow_annotations",
            "actionColumn_annotations" });
    fill(menuExport,
        { "actionTab_delimited_text_file", "actionPlot_to_image_file", "actionJSON_file" });
    // The closing null adds a separator with nothing after it, which QMenu does not show by
    // default because it collapses separators at the end.
    fill(menuData,
        { "actionTranspose", "actionMerge_datasets", nullptr, "menu", "menu", "menu", nullptr },
        { menuIdentifiers, menuTransform, menuSelect });
    fill(menuIdentifiers,
        { "actionSplitIdentifiers", "actionModify_with_regular_expression",
            "actionDeduplicateIdentifiers", "actionReplace_with_annotation_value" });
    fill(menuTransform, { "actionTransformDataMatrix" });
    fill(menuSelect, { "actionSelect_With_regular_expression", "actionSelect_With_tokens" });
    fill(menuPlots,
        { "actionEdit_plot_appearance", nullptr, "actionBox_and_whiskers_plots",
            "actionHistogram_plots", "actionPie_plots", "menu", "menu" },
        { menuBarPlots, menuScatterPlots });
    fill(menuBarPlots,
        { "actionVertical_bar_plots", "actionVertical_percentage_bar_plots",
            "actionVertical_stacked_bar_plots", "actionHorizontal_bar_plots",
            "actionHorizontal_percentage_bar_plots", "actionHorizontal_stacked_bar_plots" });
    fill(menuScatterPlots,
        { "actionGenomic_mapping_rank_on_x_axis_Homo_Sapiens_plots",
            "actionGenomic_mapping_on_x_axis_Homo_Sapiens_plots", "actionRank_on_x_axis_plots" });
    fill(menuAnalyses,
        { "actionCalculate_distance_matrix", "actionCompare_samples_continuous",
            "actionDescriptives", "actionGene_set_enrichment_analysis", "actionModule_scores",
            nullptr, "menu" },
        { menuComponentAnalyses });
    fill(menuComponentAnalyses,
        { "actionIndependent_component_analysis", "actionPrincipal_component_analysis" });
    fill(menuTools, { "actionCreate_MD5_hash_sum_for_files", "actionCreate_Gene_Network" });
    // This list sets the order in the menu bar: File, Data, Plots, Analyses, Tools, which differs
    // from the order in which the menus were created.
    for (QMenu *menu : { menuFile, menuData, menuPlots, menuAnalyses, menuTools })
        menuBar->addMenu(menu);
    setMenuBar(menuBar);

    auto *statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    setStatusBar(statusBar);

    // Stays only until the constructor sets the application name as title.
    setWindowTitle(tr("MainWindow"));
    d_tabWidget->setTabText(0, tr("Progress"));
    d_tabWidget->setTabText(1, tr("Log"));
    // The Progress tab is in front unless readApplicationSettings finds a stored index.
    d_tabWidget->setCurrentIndex(0);
}

// Looks an action up by object name. An unknown name gives a null pointer, and the callers here
// use the result directly, so a name has to be spelled just as in actionRows.
QAction *MainWindow::action(const char *objectName) const
{
    return d_actions.value(QLatin1String(objectName));
}

// Restores what writeApplicationSettings stored. Each key is checked on its own, so at a first
// start, or with only some keys present, the defaults from setupUi stay in force.
void MainWindow::readApplicationSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("mainWindow"));
    // The version number 0 must equal the one given to saveState; on a mismatch Qt refuses the
    // data and the layout stays as it is.
    if (settings.contains(QStringLiteral("state")))
        restoreState(settings.value(QStringLiteral("state")).toByteArray(), 0);
    if (settings.contains(QStringLiteral("geometry")))
        restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    if (settings.contains(QStringLiteral("splitter_horizontal/state")))
        d_splitterHorizontal->restoreState(
            settings.value(QStringLiteral("splitter_horizontal/state")).toByteArray());
    if (settings.contains(QStringLiteral("splitter_vertical/state")))
        d_splitterVertical->restoreState(
            settings.value(QStringLiteral("splitter_vertical/state")).toByteArray());
    // A stored value that is not a number reads as 0, which is the Progress tab.
    if (settings.contains(QStringLiteral("tabWidget_mainWindowBottom/currentIndex")))
        d_tabWidget->setCurrentIndex(
            settings.value(QStringLiteral("tabWidget_mainWindowBottom/currentIndex")).toInt());
    // The two lists belong together by index, so one without the other is of no use and neither is
    // read.
    if (settings.contains(QStringLiteral("nameOfRecentlyOpenedFiles"))
        && settings.contains(QStringLiteral("pathOfRecentlyOpenedFiles"))) {
        d_nameOfRecentlyOpenedFiles
            = settings.value(QStringLiteral("nameOfRecentlyOpenedFiles")).toStringList();
        d_pathOfRecentlyOpenedFiles
            = settings.value(QStringLiteral("pathOfRecentlyOpenedFiles")).toStringList();
        // Mismatched lists would pair a name with the wrong file.
        if (d_nameOfRecentlyOpenedFiles.size() != d_pathOfRecentlyOpenedFiles.size()) {
            // Both lists are dropped, as there is no way to tell which entry is the odd one. The
            // recent menu then starts empty.
            d_nameOfRecentlyOpenedFiles.clear();
            d_pathOfRecentlyOpenedFiles.clear();
        }
    }
    settings.endGroup();
}

// The counterpart of readApplicationSettings, with the same group and keys; a key changed in one
// has to be changed in the other. It runs from the destructor and, when a command does not stop,
// from closeEvent.
void MainWindow::writeApplicationSettings() const
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("mainWindow"));
    settings.setValue(QStringLiteral("state"), saveState(0));
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(
        QStringLiteral("splitter_horizontal/state"), d_splitterHorizontal->saveState());
    settings.setValue(QStringLiteral("splitter_vertical/state"), d_splitterVertical->saveState());
    settings.setValue(
        QStringLiteral("tabWidget_mainWindowBottom/currentIndex"), d_tabWidget->currentIndex());
    // Saved in full, including entries past the ten on show, so that those can still move up in a
    // later session.
    settings.setValue(QStringLiteral("nameOfRecentlyOpenedFiles"), d_nameOfRecentlyOpenedFiles);
    settings.setValue(QStringLiteral("pathOfRecentlyOpenedFiles"), d_pathOfRecentlyOpenedFiles);
    settings.endGroup();
}

// Each action is looked up by name and tied to a slot of this window. Connecting an action does
// not enable it; that is left to applyEnabling and the enablingRows table. Calling this twice
// would make every command run twice per click.
void MainWindow::connectActionsInMenuToSlots()
{
    // Only the shell's own commands; the others join as their dialogs and workers are built.
    connect(action("actionClose"), &QAction::triggered, this, &MainWindow::close);
    connect(action("actionClose_all"), &QAction::triggered, this, &MainWindow::closeAll);
    connect(action("actionData_matrix_from_a_single_file"), &QAction::triggered, this,
        &MainWindow::importDataMatrixFromSingleFile);
    connect(action("actionRow_annotations"), &QAction::triggered, this,
        &MainWindow::importRowAnnotations);
    connect(action("actionColumn_annotations"), &QAction::triggered, this,
        &MainWindow::importColumnAnnotations);
    // There are two methods called open, so QOverload is needed to pick the one without arguments;
    // the plain member pointer would be ambiguous.
    connect(action("actionOpen"), &QAction::triggered, this, QOverload<>::of(&MainWindow::open));
    connect(action("actionSave"), &QAction::triggered, this, &MainWindow::save);
    connect(action("actionPlot_to_image_file"), &QAction::triggered, this,
        &MainWindow::exportPlotToImageFile);
    connect(action("actionEdit_plot_appearance"), &QAction::triggered, this,
        &MainWindow::editPlotAppearance);
    connect(action("actionTab_delimited_text_file"), &QAction::triggered, this,
        &MainWindow::exportToTabDelimitedTextFile);
    connect(action("actionJSON_file"), &QAction::triggered, this, &MainWindow::exportToJSONFile);
    connect(action("actionCreate_MD5_hash_sum_for_files"), &QAction::triggered, this,
        &MainWindow::createMD5HashSumForFiles);
    connect(action("actionIndependent_component_analysis"), &QAction::triggered, this,
        &MainWindow::independentComponentAnalysis);
    connect(action("actionCreate_Gene_Network"), &QAction::triggered, this,
        &MainWindow::createGeneNetwork);
    connect(action("actionPrincipal_component_analysis"), &QAction::triggered, this,
        &MainWindow::principalComponentAnalysis);
    connect(action("actionDescriptives"), &QAction::triggered, this,
        &MainWindow::calculateDescriptives);
    connect(action("actionModule_scores"), &QAction::triggered, this,
        &MainWindow::calculateModuleScores);
    connect(action("actionCalculate_distance_matrix"), &QAction::triggered, this,
        &MainWindow::calculateDistanceMatrix);
    connect(action("actionGene_set_enrichment_analysis"), &QAction::triggered, this,
        &MainWindow::geneSetEnrichmentAnalysis);
    connect(action("actionTransformDataMatrix"), &QAction::triggered, this,
        &MainWindow::transformDataMatrix);
    connect(action("actionTranspose"), &QAction::triggered, this, &MainWindow::transpose);
    connect(action("actionSplitIdentifiers"), &QAction::triggered, this,
        &MainWindow::splitIdentifiers);
    connect(action("actionModify_with_regular_expression"), &QAction::triggered, this,
        &MainWindow::modifyIdentifiersBasedOnRegExp);
    connect(action("actionDeduplicateIdentifiers"), &QAction::triggered, this,
        &MainWindow::deduplicateIdentifiers);
    connect(action("actionReplace_with_annotation_value"), &QAction::triggered, this,
        &MainWindow::replaceIdentifierWithAnnotationValue);
    connect(action("actionMerge_datasets"), &QAction::triggered, this, &MainWindow::mergeDatasets);
    connect(action("actionSelect_With_regular_expression"), &QAction::triggered, this,
        &MainWindow::selectWithRegularExpression);
    connect(action("actionSelect_With_tokens"), &QAction::triggered, this,
        &MainWindow::selectWithTokens);
    connect(action("actionCompare_samples_continuous"), &QAction::triggered, this,
        &MainWindow::compareSamplesContinuous);
    connect(action("actionVertical_bar_plots"), &QAction::triggered, this,
        &MainWindow::createVerticalBarPlots);
    connect(action("actionVertical_percentage_bar_plots"), &QAction::triggered, this,
        &MainWindow::createVerticalPercentBarPlots);
    connect(action("actionVertical_stacked_bar_plots"), &QAction::triggered, this,
        &MainWindow::createVerticalStackedBarPlots);
    connect(action("actionHorizontal_bar_plots"), &QAction::triggered, this,
        &MainWindow::createHorizontalBarPlots);
    connect(action("actionHorizontal_percentage_bar_plots"), &QAction::triggered, this,
        &MainWindow::createHorizontalPercentBarPlots);
    connect(action("actionHorizontal_stacked_bar_plots"), &QAction::triggered, this,
        &MainWindow::createHorizontalStackedBarPlots);
    connect(action("actionPie_plots"), &QAction::triggered, this, &MainWindow::createPiePlots);
    connect(action("actionGenomic_mapping_rank_on_x_axis_Homo_Sapiens_plots"), &QAction::triggered,
        this, &MainWindow::createScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiens);
    connect(action("actionGenomic_mapping_on_x_axis_Homo_Sapiens_plots"), &QAction::triggered, this,
        &MainWindow::createScatterPlotsWithGenomicMappingOnXAxisHomoSapiens);
    connect(action("actionRank_on_x_axis_plots"), &QAction::triggered, this,
        &MainWindow::createScatterPlotsWithRankOnXAxis);
    connect(action("actionHistogram_plots"), &QAction::triggered, this,
        &MainWindow::createHistogramPlots);
    connect(action("actionBox_and_whiskers_plots"), &QAction::triggered, this,
        &MainWindow::createBoxAndWhiskersPlots);
}

// Makes a fixed set of ten entries, which updateRecentlyOpenedActions later relabels, shows or
// hides, so none has to be created or deleted as the list changes. A second call would append
// another ten, so it should run once.
void MainWindow::createRecentlyOpenedActions()
{
    for (int i = 0; i < maximumNumberOfRecentlyOpenedFiles; ++i) {
        auto *recentAction = new QAction(this);
        // Hidden until updateRecentlyOpenedActions gives it a file; an unused entry would show as
        // an empty line.
        recentAction->setVisible(false);
        // All ten entries share one slot, which finds out from sender() which of them was clicked.
        connect(recentAction, &QAction::triggered, this, &MainWindow::openRecentlyOpenedFile);
        d_recentlyOpenedFilesActions.append(recentAction);
        d_menuRecentlyOpened->addAction(recentAction);
    }
    // The separator and the clear entry come after the ten, so they stay at the bottom however
    // many are visible.
    d_menuRecentlyOpened->addSeparator();
    d_clearRecentlyOpenedFilesAction = new QAction(tr("Clear recent projects"), this);
    connect(d_clearRecentlyOpenedFilesAction, &QAction::triggered, this,
        &MainWindow::clearRecentlyOpenedFiles);
    d_menuRecentlyOpened->addAction(d_clearRecentlyOpenedFilesAction);
}

// Brings the lists and the menu in step: first it drops missing files, then it maps list position
// i to entry i. With 12 stored paths of which 3 are gone, 9 remain, so entries 0 to 8 are shown
// and entry 9 is hidden.
void MainWindow::updateRecentlyOpenedActions()
{
    // Files gone from disk drop out, so an older entry may show again.
    for (int i = d_pathOfRecentlyOpenedFiles.size() - 1; i >= 0; --i) {
        // The loop runs from the end, so removing an entry shifts only those already checked and
        // none is skipped.
        if (!QFileInfo::exists(d_pathOfRecentlyOpenedFiles.at(i))) {
            // Path and name have to go together at the same index, or each later name would stand
            // beside the wrong path.
            d_pathOfRecentlyOpenedFiles.removeAt(i);
            d_nameOfRecentlyOpenedFiles.removeAt(i);
        }
    }
    for (int i = 0; i < d_recentlyOpenedFilesActions.size(); ++i) {
        QAction *recentAction = d_recentlyOpenedFilesActions.at(i);
        if (i < d_pathOfRecentlyOpenedFiles.size()) {
            // Passing both strings to one arg call fills the places in a single pass, so a name
            // that itself contains "%2" is shown as it is and does not take in the path.
            recentAction->setText(
                QStringLiteral("\"%1\" - \"%2\"")
                    .arg(d_nameOfRecentlyOpenedFiles.at(i), d_pathOfRecentlyOpenedFiles.at(i)));
            // The path travels with the entry as a property, so openRecentlyOpenedFile need not
            // parse it out of the text.
            recentAction->setProperty("path", d_pathOfRecentlyOpenedFiles.at(i));
            recentAction->setVisible(true);
        } else {
            recentAction->setVisible(false);
        }
    }
}

// Shows a file dialog and returns the chosen path, or an empty string when the user cancels;
// callers take empty as "do nothing". Remembered dialog settings are applied first and the
// arguments after them, so that an argument wins over what was remembered.
QString MainWindow::selectFile(QFileDialog::AcceptMode acceptMode, const QString &directory,
    const QString &fileName, const QStringList &nameFilters, const QString &defaultSuffix) const
{
    QFileDialog fileDialog(
        nullptr, QApplication::applicationName() + QStringLiteral(" - Select file"));
    // Whether this is an open or a save dialog is set before the remembered state is restored.
    fileDialog.setAcceptMode(acceptMode);
    // In a save dialog the suffix is added to a name typed without one: "study" with the suffix
    // "pfile" becomes "study.pfile".
    if (!defaultSuffix.isEmpty())
        fileDialog.setDefaultSuffix(defaultSuffix);

    QSettings settings;
    settings.beginGroup(QStringLiteral("MainWindow/fileDialog"));
    if (settings.contains(QStringLiteral("state")))
        fileDialog.restoreState(settings.value(QStringLiteral("state")).toByteArray());
    if (settings.contains(QStringLiteral("geometry")))
        fileDialog.restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    // The directory is set after restoreState, which can bring back a directory of its own. A
    // directory from the caller comes first, then the last one accepted, and with neither the
    // dialog keeps what it has.
    if (!directory.isEmpty())
        fileDialog.setDirectory(directory);
    else if (settings.contains(QStringLiteral("lastDirectory")))
        fileDialog.setDirectory(
            QDir(settings.value(QStringLiteral("lastDirectory")).toString()).absolutePath());
    // Selected after the directory is set, so a bare name is taken to lie in that directory.
    if (!fileName.isEmpty())
        fileDialog.selectFile(fileName);
    if (!nameFilters.isEmpty())
        fileDialog.setNameFilters(nameFilters);
    settings.endGroup();

    // On cancel nothing is written, so the next dialog starts from the last accepted choice and
    // not from where the user happened to browse.
    if (fileDialog.exec() != QDialog::Accepted)
        return QString();

    // Stored in the group that is read above, so all open and save dialogs made by this method
    // share one remembered directory and layout.
    QSettings accepted;
    accepted.beginGroup(QStringLiteral("MainWindow/fileDialog"));
    accepted.setValue(QStringLiteral("state"), fileDialog.saveState());
    accepted.setValue(QStringLiteral("geometry"), fileDialog.saveGeometry());
    accepted.setValue(QStringLiteral("lastDirectory"), fileDialog.directory().path());
    accepted.endGroup();

    // The dialog may return a list, but only its first entry is used; an empty list is treated
    // like a cancel.
    const QStringList selectedFiles = fileDialog.selectedFiles();
    return selectedFiles.isEmpty() ? QString() : selectedFiles.first();
}

// Puts a file at the head of the recent list. An entry with the same path is removed first, so the
// path occurs once: with the paths b, a stored, adding a gives a, b. Only the path is compared, so
// two files that share a name both stay.
void MainWindow::addToRecentlyOpenedFiles(QString name, QString path)
{
    for (int i = d_pathOfRecentlyOpenedFiles.size() - 1; i >= 0; --i) {
        if (d_pathOfRecentlyOpenedFiles.at(i) == path) {
            d_pathOfRecentlyOpenedFiles.removeAt(i);
            d_nameOfRecentlyOpenedFiles.removeAt(i);
        }
    }
    // Path and name are both put in front, which keeps the two lists parallel.
    d_pathOfRecentlyOpenedFiles.prepend(path);
    d_nameOfRecentlyOpenedFiles.prepend(name);
    // This also checks the new path on disk, so a file that does not exist drops out at once.
    updateRecentlyOpenedActions();
}

// With both lists empty, the update hides all ten entries. The stored settings change only when
// the window next writes them.
void MainWindow::clearRecentlyOpenedFiles()
{
    d_nameOfRecentlyOpenedFiles.clear();
    d_pathOfRecentlyOpenedFiles.clear();
    updateRecentlyOpenedActions();
}

// Asks for a file and passes it on. The filter only narrows what the dialog lists; the open method
// that takes a path decides by the content and not by the extension.
void MainWindow::open()
{
    const QString path = selectFile(QFileDialog::AcceptOpen, QString(), QString(),
        { QStringLiteral("Corvala files (*.pfile *.dfile *.rfile *.plot)") }, QString());
    if (!path.isEmpty())
        open(path);
}

// Reads the marker at the start of the file and starts the worker that fits it. Failures up to
// that point become error lines in the log and no worker starts. The menu command and the recent
// entries both end up here.
void MainWindow::open(const QString &path)
{
    const QString quotedPath = LogText::quotedPath(path);
    // The markers are built once, because they serve both as the candidates for the reader and as
    // the values compared afterwards.
    const QString project = RecordFrame::beginMarker(QStringLiteral("Project"));
    const QString dataset = RecordFrame::beginMarker(QStringLiteral("Dataset"));
    const QString plot = RecordFrame::beginMarker(QStringLiteral("Plot"));
    // Declared outside the block so that it outlives the QFile: the descriptor is closed at the
    // end of the block, before a worker is started with the same path.
    QString beginMarker;
    {
        // Only a regular file, checked on the file opened: opening a named pipe would block the
        // window, and one swapped in after a check of the path would too. Without blocking.
        const int descriptor
            = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0) {
            d_logWidget->appendLogItem(
                LogListModel::Error, QStringLiteral("could not open file ") + quotedPath);
            return;
        }
        // fstat looks at the descriptor already open, so the answer concerns the very file that
        // will be read. A directory can be opened for reading too, and it is turned away here.
        struct stat status = {};
        if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
            ::close(descriptor);
            d_logWidget->appendLogItem(LogListModel::Error,
                QStringLiteral("could not open file ") + quotedPath
                    + QStringLiteral(" -> not a regular file"));
            return;
        }
        QFile file;
        // AutoCloseHandle makes the QFile close the descriptor once open has succeeded. When open
        // fails, the descriptor still belongs to this method and has to be closed by hand, as in
        // the branch above.
        if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(descriptor);
            d_logWidget->appendLogItem(
                LogListModel::Error, QStringLiteral("could not open file ") + quotedPath);
            return;
        }
        // Result files are recognised; no command reads them.
        beginMarker = RecordFileReader::beginMarkerOf(
            file, { project, dataset, plot, RecordFrame::beginMarker(QStringLiteral("Result")) });
    }

    // The worker constructors take a pointer to a string that is not const, so they get this local
    // copy instead of the caller's path.
    QString pathToFile = path;
    if (beginMarker == project)
        d_processControler.startProcess(new OpenProjectWorkerClass(nullptr, &pathToFile));
    else if (beginMarker == dataset)
        d_processControler.startProcess(new OpenDatasetWorkerClass(nullptr, &pathToFile));
    else if (beginMarker == plot)
        d_processControler.startProcess(new OpenPlotWorkerClass(nullptr, &pathToFile));
    else if (beginMarker.isEmpty())
        d_logWidget->appendLogItem(LogListModel::Error,
            QStringLiteral("could not open file ") + quotedPath
                + QStringLiteral(" -> not a project, dataset, plot or result file"));
}

// Relies on sender(), so it works only when called through a signal from one of the recent
// entries; called in another way, the cast gives null and nothing happens.
void MainWindow::openRecentlyOpenedFile()
{
    if (const auto *recentAction = qobject_cast<QAction *>(sender()))
        open(recentAction->property("path").toString());
}

// Saves what is selected in the overview. A project, dataset or plot gets a file dialog and its
// own kind of worker, a result, table or text gets a warning, and any other selection does
// nothing. An empty path means the dialog was cancelled, so no worker starts.
void MainWindow::save()
{
    switch (d_overview->currentSelectedItemType()) {
    case ProjectsAndResultsOverviewWidget::Project_: {
        // Checked before the dialog is shown, so the user is not asked for a file when there is
        // nothing to save.
        const QSharedPointer<Project> project = d_overview->currentProject();
        if (!project)
            break;
        SaveProjectWorkerClass::Parameters parameters;
        // The project's name is offered as the file name and the suffix is added for the user, so
        // a project called "liver" is offered as such and saved with the ending "pfile".
        parameters.pathToFile = selectFile(QFileDialog::AcceptSave, QString(), project->name(),
            { QStringLiteral("project file (*.pfile)") }, QStringLiteral("pfile"));
        parameters.project = project;
        if (!parameters.pathToFile.isEmpty())
            d_processControler.startProcess(new SaveProjectWorkerClass(nullptr, &parameters));
        break;
    }
    case ProjectsAndResultsOverviewWidget::Dataset_: {
        const QSharedPointer<BaseDataset> dataset = d_overview->currentDataset();
        if (!dataset)
            break;
        SaveDatasetWorkerClass::Parameters parameters;
        parameters.pathToFile = selectFile(QFileDialog::AcceptSave, QString(), dataset->name(),
            { QStringLiteral("dataset file (*.dfile)") }, QStringLiteral("dfile"));
        // The parameters hold the dataset through a shared pointer, so removing it from the
        // overview does not delete it as long as they exist.
        parameters.dataset = dataset;
        if (!parameters.pathToFile.isEmpty())
            d_processControler.startProcess(new SaveDatasetWorkerClass(nullptr, &parameters));
        break;
    }
    case ProjectsAndResultsOverviewWidget::PlotItem_: {
        SavePlotWorkerClass::Parameters parameters;
        parameters.pathToFile = selectFile(QFileDialog::AcceptSave, QString(), QString(),
            { QStringLiteral("plot file (*.plot)") }, QStringLiteral("plot"));
        // Fetched after the dialog has closed, so it is the chart on show at that moment.
        parameters.chartView = d_viewer->currentChartView();
        // The title is read here, in the thread that owns the chart. Without a view or chart,
        // chartTitle keeps its initial value.
        if (parameters.chartView && parameters.chartView->chart())
            parameters.chartTitle = parameters.chartView->chart()->title();
        if (!parameters.pathToFile.isEmpty())
            d_processControler.startProcess(new SavePlotWorkerClass(nullptr, &parameters));
        break;
    }
    case ProjectsAndResultsOverviewWidget::Result_:
    case ProjectsAndResultsOverviewWidget::TableItem_:
    case ProjectsAndResultsOverviewWidget::TextItem_:
        // Nothing to choose a file for, but a silent Save would let the user believe it kept them.
        d_logWidget->appendLogItem(LogListModel::Warning, notSavedWarning());
        break;
    // Covers the state with nothing selected.
    default:
        break;
    }
}

// Builds the warning for save() and names the way in which the selected kind of item can be kept.
// It expects a result, table or text to be selected: the last return treats whatever is neither a
// result nor a table as text.
QString MainWindow::notSavedWarning() const
{
    if (d_overview->currentSelectedItemType() == ProjectsAndResultsOverviewWidget::Result_) {
        // The item may be gone even though its type is still reported, so a null pointer gives an
        // empty quoted name instead of a crash. The same is done for result items below.
        const QSharedPointer<Result> result = d_overview->currentResult();
        return QStringLiteral("result ") + LogText::quoted(result ? result->name() : QString())
            + QStringLiteral(" is not saved with the project; to keep a table, select it and use "
                             "File > Export > Tab-delimited text file; a plot, select it and use "
                             "File > Save (plot file)");
    }
    const QSharedPointer<BaseResultItem> item = d_overview->currentResultItem();
    const QString name = LogText::quoted(item ? item->name() : QString());
    if (d_overview->currentSelectedItemType() == ProjectsAndResultsOverviewWidget::TableItem_)
        return QStringLiteral("table ") + name
            + QStringLiteral(" is not saved with the project; to keep it, use File > Export > "
                             "Tab-delimited text file");
    return QStringLiteral("text ") + name
        + QStringLiteral(" is not saved with the project; to keep it, copy its text from the page");
}

// Removes the selected item from the overview and does not close the window. It hides
// QWidget::close, which is not virtual, so a call through a QWidget pointer still closes the
// window.
void MainWindow::close()
{
    d_overview->removeCurrentSelected();
}

// Empties the overview; the viewer's pages go through the removal signals connected in the
// constructor.
void MainWindow::closeAll()
{
    d_overview->removeAll();
}

// Works on files named in its dialog and not on the selection, so it needs no current dataset.
void MainWindow::createMD5HashSumForFiles()
{
    CreateMD5HashSumForFilesDialog dialog(this, QStringLiteral("Create MD5 hash sum for files"),
        QStringLiteral("createMD5HashSumForFilesDialog"));
    // A cancelled dialog ends the command here, before a worker is created.
    if (dialog.exec() != QDialog::Accepted)
        return;
    d_processControler.startProcess(
        new CreateMD5HashSumForFilesWorkerClass(nullptr, dialog.parameters()));
}

// Passes no way to start a worker, unlike the other chart command. The chart view comes through a
// function, so it is looked up only when the helper asks for it.
void MainWindow::editPlotAppearance()
{
    ChartCommands::editPlotAppearance(
        d_overview->currentSelectedItemType() == ProjectsAndResultsOverviewWidget::PlotItem_,
        [this] { return d_viewer->currentChartView(); });
}

// The second function is the same hand-over to the controler that the commands below use: the
// helper creates the worker and the window starts it.
void MainWindow::exportPlotToImageFile()
{
    ChartCommands::exportPlotToImageFile([this] { return d_viewer->currentChartView(); },
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

// Writes the table on show in the viewer to a text file. The selection only supplies the
// description; the cells come from the current table model, so it serves dataset tabs and result
// tables alike.
void MainWindow::exportToTabDelimitedTextFile()
{
    // Without a table there is nothing to export, so no dialog appears.
    if (!d_viewer->currentTableModel())
        return;
    const QString path = selectFile(QFileDialog::AcceptSave, QString(), QString(),
        QStringList { QStringLiteral("Text file (*.txt)") }, QString());
    if (path.isEmpty())
        return;

    ExportToTabDelimitedTextFileWorkerClass::Parameters parameters;
    parameters.pathToFile = path;
    // The cases are plain numbers of the item type: 1 takes the dataset branch and 4 the result
    // item branch. They have to be adapted if the values of that enumeration change.
    switch (d_overview->currentSelectedItemType()) {
    case 1:
        if (const QSharedPointer<BaseDataset> dataset = d_overview->currentDataset()) {
            const int tab = d_viewer->indexOfSelectedTabInDatasetWidget();
            // Names the tab the user is looking at. Tab 1 of a dataset called "A" gives "row
            // annotations of dataset 'A'"; any tab index other than 0, 1 or 2 leaves the
            // description unset.
            const QString what = tab == 0 ? QStringLiteral("data matrix")
                : tab == 1                ? QStringLiteral("row annotations")
                : tab == 2                ? QStringLiteral("column annotations")
                                          : QString();
            if (!what.isEmpty())
                parameters.description
                    = what + QStringLiteral(" of dataset '") + dataset->name() + QLatin1Char('\'');
        }
        break;
    case 4: {
        const QSharedPointer<BaseResultItem> resultItem = d_overview->currentResultItem();
        const QSharedPointer<Result> result = d_overview->currentResult();
        // The item can be described even when its result is null; the result's name is then empty.
        if (resultItem)
            parameters.description = QStringLiteral("table item '") + resultItem->name()
                + QStringLiteral("' of result '") + (result ? result->name() : QString())
                + QLatin1Char('\'');
        break;
    }
    default:
        break;
    }

    // The worker thread must not read the view's model, which lives here and may change or go:
    // it gets the table on show as it is now, its cells shared with their owner.
    QAbstractItemModel *model = d_viewer->currentTableModel();
    // Checked a second time because the file dialog ran its own event loop, during which the table
    // seen at the start may have been closed or replaced.
    if (!model)
        return;
    parameters.table = ExportToTabDelimitedTextFileWorkerClass::snapshotOfModel(model);
    d_processControler.startProcess(
        new ExportToTabDelimitedTextFileWorkerClass(nullptr, &parameters));
}

// The dialog and worker classes are template arguments of a helper shared with
// calculateModuleScores. The dataset is passed as a function and looked up when the helper calls
// it, while currentSelectedOnly() is evaluated once, here.
void MainWindow::exportToJSONFile()
{
    OperationCommands::runDatasetCommand<ExportToJSONFileDialog, ExportToJSONFileWorkerClass>(this,
        statusBar(), QStringLiteral("could not export to JSON file, no dataset selected"),
        QStringLiteral("Export to JSON file"), QStringLiteral("exportToJSONFileDialog"),
        [this] { return d_overview->currentDataset(); }, d_overview->currentSelectedOnly(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

// Sets each action listed in enablingRows for one kind of selection. The column is the position in
// the states string and must be 0 to 4. For column 3, "000c0" enables the action only while a
// chart is on show, and "11110" enables it in any case.
void MainWindow::applyEnabling(int column)
{
    // The overview has already made the item's page current.
    const bool tableOnShow = d_viewer->currentTableModel() != nullptr;
    const bool chartOnShow = d_viewer->currentChartView() != nullptr;
    for (const EnablingRow &row : enablingRows) {
        const char state = row.states[column];
        // Only '1', 't' and 'c' can enable an action; any other character leaves it disabled.
        bool enabled = state == '1';
        if (state == 't')
            enabled = tableOnShow;
        else if (state == 'c')
            enabled = chartOnShow;
        action(row.objectName)->setEnabled(enabled);
    }
}

// Uses column 0. The constructor also calls it once to set the first state.
void MainWindow::projectSelected()
{
    applyEnabling(0);
    nameOfCurrentSelectedProjectChanged();
}

// The enabled states come first and the text of Close second; the text update is a method of its
// own because a rename needs it without a change of states.
void MainWindow::datasetSelected()
{
    applyEnabling(1);
    nameOfCurrentSelectedDatasetChanged();
}

void MainWindow::resultSelected()
{
    applyEnabling(2);
    nameOfCurrentSelectedResultChanged();
}

// Column 3 holds the 't' and 'c' entries, so a table and a plot end up with different export
// commands enabled although both are result items.
void MainWindow::resultItemSelected()
{
    applyEnabling(3);
    nameOfCurrentSelectedResultItemChanged();
}

// Uses column 4, where Close is disabled. The text is reset as well, since it would otherwise
// still name the item selected before.
void MainWindow::noValidItemSelectedInProjectsAndResultsOverviewWidget()
{
    applyEnabling(4);
    action("actionClose")->setText(tr("Close"));
}

// Runs on selection and on rename, so that Close tells what it will remove, for example: Close
// project "liver". With no current project the text is left as it was.
void MainWindow::nameOfCurrentSelectedProjectChanged()
{
    if (const QSharedPointer<Project> project = d_overview->currentProject())
        action("actionClose")->setText(tr("Close project \"%1\"").arg(project->name()));
}

void MainWindow::nameOfCurrentSelectedDatasetChanged()
{
    if (const QSharedPointer<BaseDataset> dataset = d_overview->currentDataset())
        action("actionClose")->setText(tr("Close dataset \"%1\"").arg(dataset->name()));
}

void MainWindow::nameOfCurrentSelectedResultChanged()
{
    if (const QSharedPointer<Result> result = d_overview->currentResult())
        action("actionClose")->setText(tr("Close result \"%1\"").arg(result->name()));
}

// Uses the result item's own name and not that of the result it belongs to, because Close removes
// just what is selected.
void MainWindow::nameOfCurrentSelectedResultItemChanged()
{
    if (const QSharedPointer<BaseResultItem> resultItem = d_overview->currentResultItem())
        action("actionClose")->setText(tr("Close result item \"%1\"").arg(resultItem->name()));
}

// The same helper serves importRowAnnotations; only BaseMatrix::column or BaseMatrix::row tells it
// which side of the dataset the annotations describe.
void MainWindow::importColumnAnnotations()
{
    ImportCommands::importAnnotations(this, statusBar(), BaseMatrix::column,
        [this] { return d_overview->currentDataset(); },
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

// Takes no dataset function, as the import creates a dataset instead of adding to the selected
// one.
void MainWindow::importDataMatrixFromSingleFile()
{
    ImportCommands::importDataMatrixFromSingleFile(
        this, [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

void MainWindow::importRowAnnotations()
{
    ImportCommands::importAnnotations(this, statusBar(), BaseMatrix::row,
        [this] { return d_overview->currentDataset(); },
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

// The shape shared by most commands below: the helper gets this window as parent, the status bar,
// a function for the current dataset, the selected-only flag as it is now, and a function that
// starts the worker it creates. Because every worker goes through d_processControler, its
// progress, log lines and results all arrive by the connections made in the constructor.
void MainWindow::independentComponentAnalysis()
{
    AnalysisCommands::independentComponentAnalysis(this, statusBar(),
        [this] { return d_overview->currentDataset(); }, d_overview->currentSelectedOnly(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

void MainWindow::createGeneNetwork()
{
    AnalysisCommands::createGeneNetwork(this, statusBar(),
        [this] { return d_overview->currentDataset(); }, d_overview->currentSelectedOnly(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

// Like the other plot commands it only names the kind of plot; finished plots come back through
// the controler's signals and not as a return value.
void MainWindow::createPiePlots()
{
    PlotCommands::createPiePlots(this, statusBar(), [this] { return d_overview->currentDataset(); },
        d_overview->currentSelectedOnly(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

void MainWindow::createBoxAndWhiskersPlots()
{
    PlotCommands::createBoxAndWhiskersPlots(this, statusBar(),
        [this] { return d_overview->currentDataset(); }, d_overview->currentSelectedOnly(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

void MainWindow::createHistogramPlots()
{
    PlotCommands::createHistogramPlots(this, statusBar(),
        [this] { return d_overview->currentDataset(); }, d_overview->currentSelectedOnly(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

// The six bar plot commands differ only in the helper they call, so a change to the arguments of
// one most likely applies to all of them.
void MainWindow::createHorizontalBarPlots()
{
    PlotCommands::createHorizontalBarPlots(this, statusBar(), [this] { return d_overview->currentDataset(); },
        d_overview->currentSelectedOnly(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

void MainWindow::createHorizontalPercentBarPlots()
{
    PlotCommands::createHorizontalPercentBarPlots(this, statusBar(), [this] { return d_overview->currentDataset(); },
        d_overview->currentSelectedOnly(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

void MainWindow::createHorizontalStackedBarPlots()
{
    PlotCommands::createHorizontalStackedBarPlots(this, statusBar(), [this] { return d_overview->currentDataset(); },
        d_overview->currentSelectedOnly(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

// Differs from createScatterPlotsWithGenomicMappingOnXAxisHomoSapiens only in the helper called:
// this one puts the rank of the genomic mapping on the x-axis.
void MainWindow::createScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiens()
{
    PlotCommands::createScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiens(
        this, statusBar(), [this] { return d_overview->currentDataset(); },
        d_overview->currentSelectedOnly(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

void MainWindow::createScatterPlotsWithGenomicMappingOnXAxisHomoSapiens()
{
    PlotCommands::createScatterPlotsWithGenomicMappingOnXAxisHomoSapiens(
        this, statusBar(), [this] { return d_overview->currentDataset(); },
        d_overview->currentSelectedOnly(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

void MainWindow::createScatterPlotsWithRankOnXAxis()
{
    PlotCommands::createScatterPlotsWithRankOnXAxis(this, statusBar(),
        [this] { return d_overview->currentDataset(); }, d_overview->currentSelectedOnly(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

void MainWindow::createVerticalBarPlots()
{
    PlotCommands::createVerticalBarPlots(this, statusBar(), [this] { return d_overview->currentDataset(); },
        d_overview->currentSelectedOnly(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

void MainWindow::createVerticalPercentBarPlots()
{
    PlotCommands::createVerticalPercentBarPlots(this, statusBar(), [this] { return d_overview->currentDataset(); },
        d_overview->currentSelectedOnly(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

void MainWindow::createVerticalStackedBarPlots()
{
    PlotCommands::createVerticalStackedBarPlots(this, statusBar(), [this] { return d_overview->currentDataset(); },
        d_overview->currentSelectedOnly(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

void MainWindow::principalComponentAnalysis()
{
    AnalysisCommands::principalComponentAnalysis(this, statusBar(),
        [this] { return d_overview->currentDataset(); }, d_overview->currentSelectedOnly(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

void MainWindow::calculateDescriptives()
{
    AnalysisCommands::calculateDescriptives(this, statusBar(),
        [this] { return d_overview->currentDataset(); }, d_overview->currentSelectedOnly(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

// Gets the overview's list model instead of the current dataset, so it does not depend on what is
// selected. That fits its action, which has no row in enablingRows.
void MainWindow::calculateDistanceMatrix()
{
    AnalysisCommands::calculateDistanceMatrix(this, d_overview->projectListModel(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

void MainWindow::geneSetEnrichmentAnalysis()
{
    AnalysisCommands::geneSetEnrichmentAnalysis(this, statusBar(),
        [this] { return d_overview->currentDataset(); }, d_overview->currentSelectedOnly(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

// Calls the dataset command template directly, as exportToJSONFile does, and so supplies the
// message for a missing dataset, the dialog title and the dialog's object name itself.
void MainWindow::calculateModuleScores()
{
    OperationCommands::runDatasetCommand<CalculateModuleScoresDialog,
        CalculateModuleScoresWorkerClass>(this, statusBar(),
        QStringLiteral("could not calculate module scores, no dataset selected"),
        QStringLiteral("Calculate module scores"), QStringLiteral("calculateModuleScoresDialog"),
        [this] { return d_overview->currentDataset(); }, d_overview->currentSelectedOnly(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

void MainWindow::transformDataMatrix()
{
    OperationCommands::transformDataMatrix(this, statusBar(),
        [this] { return d_overview->currentDataset(); }, d_overview->currentSelectedOnly(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

// Passes neither a parent window nor the selected-only flag, unlike the other dataset operations
// here.
void MainWindow::transpose()
{
    OperationCommands::transpose(statusBar(), [this] { return d_overview->currentDataset(); },
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

void MainWindow::splitIdentifiers()
{
    OperationCommands::splitIdentifiers(this, statusBar(),
        [this] { return d_overview->currentDataset(); }, d_overview->currentSelectedOnly(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

// Like calculateDistanceMatrix it works from the overview's list model, since a merge concerns
// more than the one current dataset; its action therefore stays enabled at every selection.
void MainWindow::mergeDatasets()
{
    OperationCommands::mergeDatasets(this, d_overview->projectListModel(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

// The selected-only flag is read when the command is called, so a change of that setting while the
// helper is at work has no effect on this run.
void MainWindow::selectWithRegularExpression()
{
    OperationCommands::selectWithRegularExpression(this, statusBar(),
        [this] { return d_overview->currentDataset(); }, d_overview->currentSelectedOnly(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

void MainWindow::modifyIdentifiersBasedOnRegExp()
{
    OperationCommands::modifyIdentifiersBasedOnRegExp(this, statusBar(),
        [this] { return d_overview->currentDataset(); }, d_overview->currentSelectedOnly(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

// The current dataset is handed over as a function and not as a pointer, so the helper sees the
// selection at the moment it asks for it.
void MainWindow::replaceIdentifierWithAnnotationValue()
{
    OperationCommands::replaceIdentifierWithAnnotationValue(this, statusBar(),
        [this] { return d_overview->currentDataset(); }, d_overview->currentSelectedOnly(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

void MainWindow::deduplicateIdentifiers()
{
    OperationCommands::deduplicateIdentifiers(this, statusBar(),
        [this] { return d_overview->currentDataset(); }, d_overview->currentSelectedOnly(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

void MainWindow::selectWithTokens()
{
    OperationCommands::selectWithTokens(this, statusBar(),
        [this] { return d_overview->currentDataset(); }, d_overview->currentSelectedOnly(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}

// Goes through AnalysisCommands like the other analyses, although it stands here after the
// identifier and selection commands.
void MainWindow::compareSamplesContinuous()
{
    AnalysisCommands::compareSamplesContinuous(this, statusBar(),
        [this] { return d_overview->currentDataset(); }, d_overview->currentSelectedOnly(),
        [this](BaseWorkerClass *worker) { d_processControler.startProcess(worker); });
}
