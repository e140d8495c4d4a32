/*
 * Declares a widget that gives the rest of the program one place to add, remove and query projects
 * and results. Slots change the models, getters read the trees' current rows, and signals report
 * both changes to the data and moves of the current row. The getters hand out shared pointers,
 * which are empty when the current row leads to no object of the requested kind.
 */
#ifndef PROJECTSANDRESULTSOVERVIEWWIDGET_H
#define PROJECTSANDRESULTSOVERVIEWWIDGET_H

#include "project.h"
#include "result.h"

#include <QModelIndex>
#include <QSharedPointer>
#include <QUuid>
#include <QWidget>

class BaseDataset;
class BaseResultItem;
class PlotResultItem;
class ProjectListModel;
class QComboBox;
class QStackedWidget;
class QTreeView;
class ResultListModel;

// The session's projects and results as two trees, one on show at a time. Owns both models and
// through them the lists; announces the kind of its current item.
class ProjectsAndResultsOverviewWidget : public QWidget
{
    Q_OBJECT

public:
    // The values of currentSelectedItemType().
    enum ItemType { Project_, Dataset_, Result_, TextItem_, TableItem_, PlotItem_, None_ };

    explicit ProjectsAndResultsOverviewWidget(QWidget *parent = nullptr);
    ~ProjectsAndResultsOverviewWidget() override;

    // Also answers for a dataset row, with the project above it; currentResult() does the same for
    // a result item.
    QSharedPointer<Project> currentProject() const;
    QSharedPointer<BaseDataset> currentDataset() const;
    QSharedPointer<Result> currentResult() const;
    QSharedPointer<BaseResultItem> currentResultItem() const;
    QSharedPointer<PlotResultItem> currentPlotResultItem() const;
    bool currentSelectedOnly() const;
    // Returns an ItemType and considers only the page on show.
    int currentSelectedItemType() const;
    ProjectListModel *projectListModel() const;
    const ProjectList &projectList() const;

signals:
    void datasetAdded(QSharedPointer<BaseDataset> baseDataset);
    void datasetNameChanged(QUuid uuid, QString name);
    void datasetRemoved(QUuid uuid);
    void datasetSelected() const;
    // Carries a null UUID when there is no current row. It is const, like the selection signals,
    // because const methods emit it.
    void itemActivated(QUuid uuid) const;
    void noValidItemSelected() const;
    void projectAdded(QSharedPointer<Project> project);
    void projectNameChanged(QUuid uuid, QString name);
    void projectRemoved(QUuid uuid);
    void projectSelected() const;
    void resultAdded(QSharedPointer<Result> result);
    void resultItemAdded(QSharedPointer<BaseResultItem> baseResultItem);
    void resultItemNameChanged(QUuid uuid, QString name);
    void resultItemRemoved(QUuid uuid);
    void resultItemSelected() const;
    void resultNameChanged(QUuid uuid, QString name);
    void resultRemoved(QUuid uuid);
    void resultSelected() const;
    void showSelectedOnly(QUuid uuid, bool showSelectedOnly);

public slots:
    // The add slots ignore a null pointer and make the added row current.
    void addDataset(BaseDataset *baseDataset);
    void addProject(Project *project);
    void addResult(Result *result);
    void addResultItem(BaseResultItem *baseResultItem);
    void removeAll();
    void removeCurrentSelected();

private slots:
    void comboBox_selectOverview_currentIndexChanged(int index);
    void modelIndexActivated(const QModelIndex &current, const QModelIndex &previous) const;

private:
    void setupUi();
    // Turns to page 0 or 1 while the panel's own signals are blocked.
    void showOverview(int index);
    void announceProjectRow(const QModelIndex &index) const;
    void announceResultRow(const QModelIndex &index) const;

    // Both models are set in the constructor body, after setupUi(), which must therefore not use
    // them.
    ProjectListModel *d_projectListModel;
    ResultListModel *d_resultListModel;
    QComboBox *d_comboBox = nullptr;
    QStackedWidget *d_stackedWidget = nullptr;
    QTreeView *d_treeViewProjects = nullptr;
    QTreeView *d_treeViewResults = nullptr;
};

#endif // PROJECTSANDRESULTSOVERVIEWWIDGET_H
