/*
 * Keeps datasets in projects and projects in a list, on both levels as a hash from uuid to shared
 * pointer plus a list of uuids that gives the order. Readers take d_lock shared, and the methods
 * that insert or remove take it exclusively; the Unlocked helpers expect the caller to hold it,
 * because std::shared_mutex is not recursive. ProjectList calls into a project while holding its
 * own lock, so locks are taken from the list down to the project, while signals travel up from
 * dataset to project to list. The stream operators write from a snapshot and read into locals
 * before they change the project.
 */
#include "project.h"

#include "basedataset.h"
#include "descendingdistinct.h"
#include "recordframe.h"
#include "recordvalues.h"

#include <QDataStream>


#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

Project::Project(QObject *parent)
    : QObject(parent),
      d(new ProjectData),
      d_uuid(QUuid::createUuid()),
      d_name(QStringLiteral("New project"))
{
}

// The copy gets a uuid of its own but shares the data block. The first insert or removal on either
// side detaches that side's hash and order list; the BaseDataset objects behind the shared
// pointers stay common to both.
Project::Project(const Project &other)
    : QObject(other.parent()), d(other.d), d_uuid(QUuid::createUuid()), d_name(other.name())
{
}

// Takes over datasets and name but keeps this project's own uuid.
Project &Project::operator=(const Project &other)
{
    if (this == &other)
        return *this;
    const QString name = other.name();
    QSharedDataPointer<ProjectData> data;
    {
        // The other lock is released before the own one is taken. Holding both could deadlock two
        // threads that assign a = b and b = a at the same time.
        const std::shared_lock<std::shared_mutex> otherLocker(other.d_lock);
        data = other.d;
    }
    const std::unique_lock<std::shared_mutex> locker(d_lock);
    d = data;
    setNameSilently(name);
    return *this;
}

Project::~Project() = default;

int Project::numberOfDatasets() const
{
    const std::shared_lock<std::shared_mutex> locker(d_lock);
    return d->d_uuidToBaseDataset.size();
}

// An index outside the list gives a null pointer, as does an unknown uuid in the overload below.
QSharedPointer<BaseDataset> Project::baseDatasetAt(int index) const
{
    const std::shared_lock<std::shared_mutex> locker(d_lock);
    if (index < 0 || index >= d->d_uuidOfBaseDatasets.size())
        return QSharedPointer<BaseDataset>();
    return d->d_uuidToBaseDataset.value(d->d_uuidOfBaseDatasets.at(index));
}

QSharedPointer<BaseDataset> Project::baseDatasetAt(const QUuid &uuid) const
{
    const std::shared_lock<std::shared_mutex> locker(d_lock);
    return d->d_uuidToBaseDataset.value(uuid);
}

QList<QSharedPointer<BaseDataset>> Project::baseDatasets() const
{
    const std::shared_lock<std::shared_mutex> locker(d_lock);
    // Built from the order list, because iterating the hash would give no stable order. The shared
    // pointers keep the datasets alive after the lock is gone, even if they are removed meanwhile.
    QList<QSharedPointer<BaseDataset>> result;
    result.reserve(d->d_uuidOfBaseDatasets.size());
    for (const QUuid &uuid : d->d_uuidOfBaseDatasets)
        result.append(d->d_uuidToBaseDataset.value(uuid));
    return result;
}

QString Project::name() const
{
    const std::lock_guard<std::mutex> locker(d_nameMutex);
    return d_name;
}

const QUuid &Project::universallyUniqueIdentifier() const
{
    return d_uuid;
}

// Takes only d_nameMutex, so the assignment operator can call it while it holds d_lock.
void Project::setNameSilently(const QString &name)
{
    const std::lock_guard<std::mutex> locker(d_nameMutex);
    d_name = name;
}

void Project::setName(QString name)
{
    // The name mutex is free again before the signal goes out, so a direct receiver can call
    // name() without blocking on it.
    setNameSilently(name);
    emit nameChanged(d_uuid, name);
}

void Project::appendDataset(BaseDataset *baseDataset)
{
    // The count is read under a lock that ends before insertDataset() takes its own. If it was 5
    // and two datasets vanish in between, the clamp there turns 5 into 3, still the end.
    insertDataset(numberOfDatasets(), baseDataset);
}

// Takes ownership of the dataset; a null pointer is ignored.
void Project::insertDataset(int index, BaseDataset *baseDataset)
{
    if (!baseDataset)
        return;
    const std::unique_lock<std::shared_mutex> locker(d_lock);
    // A QObject parent would delete the dataset as well as the shared pointer, so it is detached
    // before the pointer takes over.
    baseDataset->setParent(nullptr);
    connect(baseDataset, &BaseDataset::nameChanged, this, &Project::datasetNameChanged);
    const QSharedPointer<BaseDataset> dataset(baseDataset);
    const QUuid &uuid = dataset->universallyUniqueIdentifier();
    d->d_uuidToBaseDataset.insert(uuid, dataset);
    // With 4 datasets, index -2 becomes 0 and index 9 becomes 4, the end.
    d->d_uuidOfBaseDatasets.insert(std::clamp(index, 0, int(d->d_uuidOfBaseDatasets.size())),
                                   uuid);
    dataset->setParentProject(this);
    // Sent last, when the dataset is in both containers and knows its project.
    emit datasetAdded(dataset);
}

// Needs d_lock held exclusively. For a uuid the project does not hold, both removals do nothing
// and the signal is still sent.
void Project::removeDatasetUnlocked(QUuid uuid)
{
    d->d_uuidToBaseDataset.remove(uuid);
    d->d_uuidOfBaseDatasets.removeOne(uuid);
    emit datasetRemoved(uuid);
}

void Project::removeDatasetAtUnlocked(int index)
{
    if (index < 0 || index >= d->d_uuidOfBaseDatasets.size())
        return;
    // A copy, since the list entry is gone by the time the signal needs the uuid.
    const QUuid uuid = d->d_uuidOfBaseDatasets.at(index);
    d->d_uuidToBaseDataset.remove(uuid);
    d->d_uuidOfBaseDatasets.removeAt(index);
    emit datasetRemoved(uuid);
}

void Project::removeAllDatasets()
{
    const std::unique_lock<std::shared_mutex> locker(d_lock);
    // Empties the hash first, so a dataset held nowhere else is already destroyed when its signal
    // goes out; receivers get only the uuid.
    d->d_uuidToBaseDataset = QHash<QUuid, QSharedPointer<BaseDataset>>();
    const QList<QUuid> uuids = d->d_uuidOfBaseDatasets;
    for (const QUuid &uuid : uuids)
        emit datasetRemoved(uuid);
    d->d_uuidOfBaseDatasets.clear();
}

void Project::removeDataset(QUuid uuid)
{
    const std::unique_lock<std::shared_mutex> locker(d_lock);
    removeDatasetUnlocked(uuid);
}

void Project::removeDatasets(QList<QUuid> uuids)
{
    const std::unique_lock<std::shared_mutex> locker(d_lock);
    for (const QUuid &uuid : qAsConst(uuids))
        removeDatasetUnlocked(uuid);
}

void Project::removeDataset(int index)
{
    const std::unique_lock<std::shared_mutex> locker(d_lock);
    removeDatasetAtUnlocked(index);
}

void Project::removeDatasets(QList<int> indexes)
{
    const std::unique_lock<std::shared_mutex> locker(d_lock);
    // Removal has to run from the highest index down, once for each index. Removing 1 before 3
    // would move the dataset meant by 3 to index 2.
    for (int index : descendingDistinct(indexes))
        removeDatasetAtUnlocked(index);
}

ProjectList::ProjectList(QObject *parent) : QObject(parent), d(new ProjectListData) { }

ProjectList::ProjectList(const ProjectList &other) : QObject(other.parent()), d(other.d) { }

ProjectList &ProjectList::operator=(const ProjectList &other)
{
    if (this == &other)
        return *this;
    QSharedDataPointer<ProjectListData> data;
    {
        // Two separate lock scopes, for the same reason as in the assignment of Project.
        const std::shared_lock<std::shared_mutex> otherLocker(other.d_lock);
        data = other.d;
    }
    const std::unique_lock<std::shared_mutex> locker(d_lock);
    d = data;
    return *this;
}

ProjectList::~ProjectList() = default;

int ProjectList::numberOfProjects() const
{
    const std::shared_lock<std::shared_mutex> locker(d_lock);
    return d->d_uuidToProject.size();
}

QSharedPointer<Project> ProjectList::projectAt(int index) const
{
    const std::shared_lock<std::shared_mutex> locker(d_lock);
    if (index < 0 || index >= d->d_uuidOfProjects.size())
        return QSharedPointer<Project>();
    return d->d_uuidToProject.value(d->d_uuidOfProjects.at(index));
}

QSharedPointer<Project> ProjectList::projectAt(const QUuid &uuid) const
{
    const std::shared_lock<std::shared_mutex> locker(d_lock);
    return d->d_uuidToProject.value(uuid);
}

QList<QSharedPointer<Project>> ProjectList::projects() const
{
    const std::shared_lock<std::shared_mutex> locker(d_lock);
    return d->d_uuidToProject.values();
}

void ProjectList::appendProject(Project *project)
{
    insertProject(numberOfProjects(), project);
}

// Takes ownership like Project::insertDataset(), with the same clamping of the index and the same
// detaching from a QObject parent.
void ProjectList::insertProject(int index, Project *project)
{
    if (!project)
        return;
    const std::unique_lock<std::shared_mutex> locker(d_lock);
    project->setParent(nullptr);
    connect(project, &Project::datasetNameChanged, this, &ProjectList::datasetNameChanged);
    connect(project, &Project::nameChanged, this, &ProjectList::projectNameChanged);
    connect(project, &Project::datasetAdded, this, &ProjectList::datasetAdded);
    connect(project, &Project::datasetRemoved, this, &ProjectList::datasetRemoved);
    const QSharedPointer<Project> shared(project);
    const QUuid &uuid = shared->universallyUniqueIdentifier();
    d->d_uuidToProject.insert(uuid, shared);
    d->d_uuidOfProjects.insert(std::clamp(index, 0, int(d->d_uuidOfProjects.size())), uuid);
    emit projectAdded(shared);
    // Datasets put into the project before the connections above existed were not announced
    // through this list. A project that arrives with 3 datasets gives one projectAdded and then
    // three datasetAdded.
    for (int i = 0; i < shared->numberOfDatasets(); ++i)
        emit datasetAdded(shared->baseDatasetAt(i));
}

// Needs d_lock held exclusively. An index of 0 or more must be the position of the uuid; -1 makes
// the list search for it. The uuid comes by value because callers may pass a reference into the
// very list that shrinks here.
void ProjectList::removeProjectUnlocked(QUuid uuid, int index)
{
    // This pointer keeps the project alive to the end of the method. Its datasets go first, so
    // their datasetRemoved signals pass through this list before projectRemoved.
    const QSharedPointer<Project> project = d->d_uuidToProject.value(uuid);
    if (project)
        project->removeAllDatasets();
    d->d_uuidToProject.remove(uuid);
    if (index >= 0)
        d->d_uuidOfProjects.removeAt(index);
    else
        d->d_uuidOfProjects.removeOne(uuid);
    emit projectRemoved(uuid);
}

void ProjectList::removeAllProjects()
{
    const std::unique_lock<std::shared_mutex> locker(d_lock);
    // Loops over a copy, because each call shortens the original list.
    const QList<QUuid> uuids = d->d_uuidOfProjects;
    for (const QUuid &uuid : uuids)
        removeProjectUnlocked(uuid, -1);
}

void ProjectList::removeProject(QUuid uuid)
{
    const std::unique_lock<std::shared_mutex> locker(d_lock);
    removeProjectUnlocked(uuid, -1);
}

void ProjectList::removeProject(int index)
{
    const std::unique_lock<std::shared_mutex> locker(d_lock);
    if (index < 0 || index >= d->d_uuidOfProjects.size())
        return;
    removeProjectUnlocked(d->d_uuidOfProjects.at(index), index);
}

void ProjectList::removeProjects(QList<QUuid> uuids)
{
    const std::unique_lock<std::shared_mutex> locker(d_lock);
    for (const QUuid &uuid : qAsConst(uuids))
        removeProjectUnlocked(uuid, -1);
}

void ProjectList::removeProjects(QList<int> indexes)
{
    const std::unique_lock<std::shared_mutex> locker(d_lock);
    for (int index : descendingDistinct(indexes)) {
        // Checked here because at() needs a valid index and the helper would take a negative one
        // as a request to search.
        if (index >= 0 && index < d->d_uuidOfProjects.size())
            removeProjectUnlocked(d->d_uuidOfProjects.at(index), index);
    }
}

QDataStream &operator<<(QDataStream &out, const Project &project)
{
    // A snapshot, so that the GUI thread may insert or remove datasets meanwhile; in the order
    // the project shows them, so that a reopened project looks the same.
    QList<QSharedPointer<BaseDataset>> datasets;
    {
        const std::shared_lock<std::shared_mutex> locker(project.d_lock);
        for (const QUuid &uuid : project.d->d_uuidOfBaseDatasets)
            datasets.append(project.d->d_uuidToBaseDataset.value(uuid));
    }
    RecordFrame::writeBegin(out, QStringLiteral("Project"));
    // Under this key stand the count, as an int, and then the full dataset records, not a list of
    // uuids.
    out << QStringLiteral("d_uuidOfBaseDatasets") << int(datasets.size());
    for (const QSharedPointer<BaseDataset> &dataset : qAsConst(datasets))
        out << *dataset;
    out << QStringLiteral("d_name") << project.name();
    RecordFrame::writeEnd(out, QStringLiteral("Project"));
    return out;
}

// Adds the datasets read to those the project already has. The project changes only after a
// complete record; until then the unique pointers own the datasets and free them on failure.
QDataStream &operator>>(QDataStream &in, Project &project)
{
    std::vector<std::unique_ptr<BaseDataset>> datasets;
    // Starts as the present name, so a record without d_name leaves it as it is.
    QString name = project.name();
    // The shortest dataset record: its begin marker.
    const qint64 datasetRecordBytes = 4 + 2 * RecordFrame::beginMarker("Dataset").size();
    const RecordFrame::Result result =
            RecordFrame::read(in, QStringLiteral("Project"), [&](const QString &key) {
                if (key == QLatin1String("d_uuidOfBaseDatasets")) {
                    int count = 0;
                    if (RecordValues::read(in, count) && count < 0)
                        in.setStatus(QDataStream::ReadCorruptData);
                    // True tells that the key was known, even after a failure; the failure itself
                    // travels in the stream status.
                    if (in.status() != QDataStream::Ok || count == 0)
                        return true;
                    // The count comes from the input, so it is tested against the least size of
                    // that many records before the loop builds datasets.
                    if (!RecordFrame::fits(in, quint64(count), datasetRecordBytes))
                        return true;
                    for (int i = 0; i < count; ++i) {
                        auto dataset = std::make_unique<BaseDataset>(nullptr);
                        in >> *dataset;
                        // A dataset that reads without error but has no matrix counts as corrupt.
                        if (in.status() == QDataStream::Ok && !dataset->baseMatrix())
                            in.setStatus(QDataStream::ReadCorruptData);
                        if (in.status() != QDataStream::Ok)
                            return true;
                        datasets.push_back(std::move(dataset));
                    }
                    return true;
                }
                if (key == QLatin1String("d_name"))
                    return RecordValues::read(in, name) || true;
                return false;
            });
    if (result != RecordFrame::Complete)
        return in;
    project.setNameSilently(name);
    // appendDataset() locks d_lock itself, so it must not be held here. It announces each dataset
    // with datasetAdded, whereas the name above changes without a signal.
    for (std::unique_ptr<BaseDataset> &dataset : datasets)
        project.appendDataset(dataset.release());
    return in;
}
