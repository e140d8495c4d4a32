#ifndef PROJECT_H
#define PROJECT_H

#include <QHash>
#include <QList>
#include <QObject>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QSharedPointer>
#include <QString>
#include <QUuid>

#include <mutex>
#include <shared_mutex>

class BaseDataset;
class QDataStream;

class ProjectData : public QSharedData
{
public:
    QHash<QUuid, QSharedPointer<BaseDataset>> d_uuidToBaseDataset;
    QList<QUuid> d_uuidOfBaseDatasets;
};

// A named, ordered set of datasets held by shared pointers under their uuids. The added and
// removed signals are emitted under the write lock: a direct receiver must not call back into
// the project, except to read its name.
class Project : public QObject
{
    Q_OBJECT

public:
    explicit Project(QObject *parent = nullptr);
    Project(const Project &other);
    Project &operator=(const Project &other);
    ~Project() override;

    int numberOfDatasets() const;
    QSharedPointer<BaseDataset> baseDatasetAt(int index) const;
    QSharedPointer<BaseDataset> baseDatasetAt(const QUuid &uuid) const;
    QList<QSharedPointer<BaseDataset>> baseDatasets() const;
    // By value: the save command reads the name on the worker thread while it may change.
    QString name() const;
    const QUuid &universallyUniqueIdentifier() const;

signals:
    void datasetRemoved(QUuid uuid);
    void datasetAdded(QSharedPointer<BaseDataset> baseDataset);
    void datasetNameChanged(QUuid uuid, QString name);
    void nameChanged(QUuid uuid, QString name);

public slots:
    void appendDataset(BaseDataset *baseDataset);
    void insertDataset(int index, BaseDataset *baseDataset);
    void removeAllDatasets();
    void removeDataset(QUuid uuid);
    void removeDatasets(QList<QUuid> uuids);
    void removeDataset(int index);
    void removeDatasets(QList<int> indexes);
    void setName(QString name);

private:
    void removeDatasetUnlocked(QUuid uuid);
    void removeDatasetAtUnlocked(int index);
    void setNameSilently(const QString &name);

    QSharedDataPointer<ProjectData> d;
    // A lock the thread sanitizer sees, unlike QReadWriteLock.
    mutable std::shared_mutex d_lock;
    QUuid d_uuid;
    // The name has a lock of its own so that it stays readable while d_lock is held.
    mutable std::mutex d_nameMutex;
    QString d_name;

    friend QDataStream &operator<<(QDataStream &out, const Project &project);
    friend QDataStream &operator>>(QDataStream &in, Project &project);
};

class ProjectListData : public QSharedData
{
public:
    QHash<QUuid, QSharedPointer<Project>> d_uuidToProject;
    QList<QUuid> d_uuidOfProjects;
};

// The ordered projects of the session; forwards the dataset and name signals of its projects.
class ProjectList : public QObject
{
    Q_OBJECT

public:
    explicit ProjectList(QObject *parent = nullptr);
    ProjectList(const ProjectList &other);
    ProjectList &operator=(const ProjectList &other);
    ~ProjectList() override;

    int numberOfProjects() const;
    QSharedPointer<Project> projectAt(int index) const;
    QSharedPointer<Project> projectAt(const QUuid &uuid) const;
    // In the iteration order of the project table, not in list order.
    QList<QSharedPointer<Project>> projects() const;

signals:
    void datasetAdded(QSharedPointer<BaseDataset> baseDataset);
    void datasetNameChanged(QUuid uuid, QString name);
    void datasetRemoved(QUuid uuid);
    void projectAdded(QSharedPointer<Project> project);
    void projectNameChanged(QUuid uuid, QString name);
    void projectRemoved(QUuid uuid);

public slots:
    void appendProject(Project *project);
    void insertProject(int index, Project *project);
    void removeAllProjects();
    void removeProject(QUuid uuid);
    void removeProject(int index);
    void removeProjects(QList<QUuid> uuids);
    void removeProjects(QList<int> indexes);

private:
    void removeProjectUnlocked(QUuid uuid, int index);

    QSharedDataPointer<ProjectListData> d;
    // A lock the thread sanitizer sees, unlike QReadWriteLock.
    mutable std::shared_mutex d_lock;
};

QDataStream &operator<<(QDataStream &out, const Project &project);
QDataStream &operator>>(QDataStream &in, Project &project);

#endif // PROJECT_H
