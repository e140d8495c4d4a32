/*
 * Declares the application's main window, which ties menu actions to private slots and holds the
 * widgets that show projects, results, progress and log. A file path enters through the public
 * open(), while the other commands arrive as slots. Some slots react to selection or name changes
 * in the overview instead of to a menu. The QApplication must exist before the window is built and
 * must outlive it.
 */
#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "processcontroler.h"

#include <QFileDialog>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QStringList>

class LogWidget;
class ProgressWidget;
class ProjectsAndResultsOverviewWidget;
class QAction;
class QMenu;
class QSplitter;
class QTabWidget;
class StackedWidget;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // The null default parent matters: after a std::bad_alloc, Application closes a failing window
    // only if it has a parent, so this one stays open and the error is just logged.
    explicit MainWindow(QWidget *parent = nullptr);
    // Runs before the thread pool is waited for, so a job still in the pool can outlive the window
    // and must not rely on it.
    ~MainWindow() override;

    // Starts the reader that the file's first string names; any other file starts nothing.
    void open(const QString &path);

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void addToRecentlyOpenedFiles(QString name, QString path);
    void clearRecentlyOpenedFiles();
    // Hides the non-virtual QWidget::close(): a call through a QWidget pointer still closes the
    // widget and does not come here.
    void close();
    void closeAll();
    void createBoxAndWhiskersPlots();
    void createGeneNetwork();
    void createHistogramPlots();
    void createMD5HashSumForFiles();
    void createPiePlots();
    void createHorizontalBarPlots();
    void createHorizontalPercentBarPlots();
    void createHorizontalStackedBarPlots();
    void createScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiens();
    void createScatterPlotsWithGenomicMappingOnXAxisHomoSapiens();
    void createScatterPlotsWithRankOnXAxis();
    void createVerticalBarPlots();
    void createVerticalPercentBarPlots();
    void createVerticalStackedBarPlots();
    void datasetSelected();
    void deduplicateIdentifiers();
    void editPlotAppearance();
    void exportPlotToImageFile();
    void exportToTabDelimitedTextFile();
    void exportToJSONFile();
    void importColumnAnnotations();
    void importDataMatrixFromSingleFile();
    void importRowAnnotations();
    void independentComponentAnalysis();
    void principalComponentAnalysis();
    void calculateDescriptives();
    void calculateModuleScores();
    void compareSamplesContinuous();
    // Shares its name with open(const QString &), so a pointer-to-member connect has to pick the
    // overload, for instance with qOverload<>().
    void open();
    void openRecentlyOpenedFile();
    void projectSelected();
    void mergeDatasets();
    void modifyIdentifiersBasedOnRegExp();
    void nameOfCurrentSelectedDatasetChanged();
    void nameOfCurrentSelectedProjectChanged();
    void nameOfCurrentSelectedResultChanged();
    void nameOfCurrentSelectedResultItemChanged();
    void noValidItemSelectedInProjectsAndResultsOverviewWidget();
    void replaceIdentifierWithAnnotationValue();
    void resultSelected();
    void resultItemSelected();
    void selectWithRegularExpression();
    void selectWithTokens();
    void transformDataMatrix();
    void transpose();
    void save();
    void splitIdentifiers();
    void calculateDistanceMatrix();
    void geneSetEnrichmentAnalysis();

private:
    void setupUi();
    void readApplicationSettings();
    // Values have to be written by the time the window is destroyed, because run() syncs QSettings
    // right after that and then ends the process with _exit().
    void writeApplicationSettings() const;
    void connectActionsInMenuToSlots();
    void createRecentlyOpenedActions();
    void updateRecentlyOpenedActions();
    QString selectFile(QFileDialog::AcceptMode acceptMode, const QString &directory,
        const QString &fileName, const QStringList &nameFilters,
        const QString &defaultSuffix) const;
    void applyEnabling(int column);
    // What File > Save says for a selection that it does not save.
    QString notSavedWarning() const;
    QAction *action(const char *objectName) const;

    QAction *d_clearRecentlyOpenedFilesAction = nullptr;
    // Receives this while the members declared below are not yet initialised, so its constructor
    // must not use them. Destruction runs in reverse, so it goes after them but before QWidget
    // deletes the window's remaining children.
    ProcessControler d_processControler { this };
    QStringList d_nameOfRecentlyOpenedFiles;
    QStringList d_pathOfRecentlyOpenedFiles;
    QList<QAction *> d_recentlyOpenedFilesActions;

    QHash<QString, QAction *> d_actions;
    QMenu *d_menuRecentlyOpened = nullptr;
    QSplitter *d_splitterHorizontal = nullptr;
    QSplitter *d_splitterVertical = nullptr;
    ProjectsAndResultsOverviewWidget *d_overview = nullptr;
    // Pages can close without a command from the user: when an event for a widget on a page runs
    // out of memory, Application queues closePage() for that page.
    StackedWidget *d_viewer = nullptr;
    QTabWidget *d_tabWidget = nullptr;
    ProgressWidget *d_progressWidget = nullptr;
    LogWidget *d_logWidget = nullptr;

    friend class ProcessStartWatch;
    friend class TestMainWindow;
};

#endif // MAINWINDOW_H
