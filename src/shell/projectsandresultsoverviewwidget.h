#ifndef PROJECTSANDRESULTSOVERVIEWWIDGET_H
#define PROJECTSANDRESULTSOVERVIEWWIDGET_H

#include "project.h"
#include "result.h"

#include <QSharedPointer>
#include <QUuid>
#include <QWidget>

class BaseDataset;
class BaseResultItem;
class QComboBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The session's projects and results as two trees, one on show at a time. Owns the lists and
// announces the kind of its current item.
class ProjectsAndResultsOverviewWidget : public QWidget
{
    Q_OBJECT

public:
    enum ItemType { Project_, Dataset_, Result_, TextItem_, TableItem_, PlotItem_, None_ };

    explicit ProjectsAndResultsOverviewWidget(QWidget *parent = nullptr);
    ~ProjectsAndResultsOverviewWidget() override;

    QSharedPointer<Project> currentProject() const;
    QSharedPointer<BaseDataset> currentDataset() const;
    QSharedPointer<Result> currentResult() const;
    QSharedPointer<BaseResultItem> currentResultItem() const;
    int currentSelectedItemType() const;
    const ProjectList &projectList() const;

signals:
    void datasetAdded(QSharedPointer<BaseDataset> baseDataset);
    void datasetNameChanged(QUuid uuid, QString name);
    void datasetRemoved(QUuid uuid);
    void datasetSelected();
    void itemActivated(QUuid uuid);
    void resultItemAdded(QSharedPointer<BaseResultItem> baseResultItem);
    void resultItemNameChanged(QUuid uuid, QString name);
    void resultItemRemoved(QUuid uuid);
    void resultItemSelected();
    void resultNameChanged(QUuid uuid, QString name);
    void resultSelected();
    void projectSelected();
    void projectNameChanged(QUuid uuid, QString name);
    void noValidItemSelected();

public slots:
    void addDataset(BaseDataset *baseDataset);
    void addProject(Project *project);
    void addResult(Result *result);
    void addResultItem(BaseResultItem *baseResultItem);
    void removeCurrentSelected();
    void removeAll();

private slots:
    void rebuildTrees();
    void currentTreeItemChanged(QTreeWidgetItem *current);

private:
    QSharedPointer<Project> projectOfDataset(const QUuid &uuid) const;
    QSharedPointer<Result> resultOfResultItem(const QUuid &uuid) const;
    void makeCurrent(ItemType type, const QUuid &uuid);
    void announceCurrent();

    ProjectList d_projectList;
    ResultList d_resultList;
    QComboBox *d_comboBox;
    QStackedWidget *d_stackedWidget;
    QTreeWidget *d_projectsTree;
    QTreeWidget *d_resultsTree;
    ItemType d_currentType = None_;
    QUuid d_currentUuid;
    bool d_rebuilding = false;
};

#endif // PROJECTSANDRESULTSOVERVIEWWIDGET_H
