/*
 * Checks how a Project holds its datasets and a ProjectList its projects: where items go, which
 * signals are sent in what order, and who owns what. Objects are handed in as raw pointers and
 * given out as shared ones; once taken in, they live until the last shared pointer is gone.
 * Changes to a dataset are watched on the project and also through the list, which passes them on.
 * Each test builds its own objects and shares only the type registration done at the start.
 */
#include "basedataset.h"
#include "project.h"

#include <QPointer>
#include <QtTest>

namespace {

// The dataset has no parent and no owner yet. The caller must hand it to a project, which then
// decides when it is deleted.
BaseDataset *named(const QString &name)
{
    auto *dataset = new BaseDataset(nullptr);
    dataset->setName(name);
    return dataset;
}

QStringList namesOf(const QList<QSharedPointer<BaseDataset>> &datasets)
{
    QStringList names;
    for (const auto &dataset : datasets)
        names << dataset->name();
    return names;
}

// Records the signals of a project list in order; datasets are named by their uuids.
class ListLog : public QObject
{
public:
    // Removal and name signals carry a uuid and no object, so names must hold the uuids
    // beforehand; one that is not in it is logged as "?". The connections have this object as
    // context and end with it.
    ListLog(ProjectList *list, const QHash<QUuid, QString> &names) : names(names)
    {
        connect(list, &ProjectList::projectAdded, this,
                [this](QSharedPointer<Project> p) { log << "projectAdded " + p->name(); });
        connect(list, &ProjectList::projectRemoved, this,
                [this](QUuid uuid) { log << "projectRemoved " + nameOf(uuid); });
        connect(list, &ProjectList::datasetAdded, this,
                [this](QSharedPointer<BaseDataset> d) { log << "datasetAdded " + d->name(); });
        connect(list, &ProjectList::datasetRemoved, this,
                [this](QUuid uuid) { log << "datasetRemoved " + nameOf(uuid); });
        connect(list, &ProjectList::datasetNameChanged, this, [this](QUuid uuid, QString name) {
            log << "datasetNameChanged " + nameOf(uuid) + " " + name;
        });
        connect(list, &ProjectList::projectNameChanged, this, [this](QUuid uuid, QString name) {
            log << "projectNameChanged " + nameOf(uuid) + " " + name;
        });
    }
    QString nameOf(const QUuid &uuid) const { return names.value(uuid, "?"); }
    QHash<QUuid, QString> names;
    QStringList log;
};

} // namespace

class TestProject : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void insertPositions();
    void removals();
    void projectList();
    void ownership();
    void nameReadableFromReceiver();
};

// QtTest calls this before the first test. QSignalSpy can record the shared pointer arguments only
// if the meta-type system knows their types.
void TestProject::initTestCase()
{
    qRegisterMetaType<QSharedPointer<BaseDataset>>();
    qRegisterMetaType<QSharedPointer<Project>>();
}

void TestProject::insertPositions()
{
    Project project;
    QCOMPARE(project.name(), QString("New project"));
    QSignalSpy added(&project, &Project::datasetAdded);
    project.appendDataset(named("A"));
    QCOMPARE(added.count(), 1);
    project.appendDataset(named("B"));
    // Positions out of range are moved to the nearest end: 7 in a list of two puts C last, and -1
    // puts D first, giving D, A, B, C.
    project.insertDataset(7, named("C"));
    project.insertDataset(-1, named("D"));
    QCOMPARE(namesOf(project.baseDatasets()), QStringList({ "D", "A", "B", "C" }));
    QCOMPARE(project.numberOfDatasets(), 4);
    QCOMPARE(project.baseDatasetAt(3)->name(), QString("C"));
    QVERIFY(project.baseDatasetAt(4).isNull());
    const QSharedPointer<BaseDataset> a = project.baseDatasetAt(1);
    QCOMPARE(project.baseDatasetAt(a->universallyUniqueIdentifier()), a);
    QCOMPARE(a->parentProject(), &project);
}

void TestProject::removals()
{
    Project project;
    QList<QUuid> uuids;
    for (const char *name : { "A", "B", "C" }) {
        BaseDataset *dataset = named(name);
        uuids << dataset->universallyUniqueIdentifier();
        project.appendDataset(dataset);
    }
    QSignalSpy removed(&project, &Project::datasetRemoved);
    // The positions mean those before the call and are worked off from the highest, although given
    // as 0, 2, 1; removing 0 first would shift the others. So the signals come as C, B, A, while
    // removeAllDatasets() below goes from first to last.
    project.removeDatasets(QList<int>({ 0, 2, 1 }));
    QCOMPARE(removed.count(), 3);
    QCOMPARE(removed.at(0).at(0).value<QUuid>(), uuids.at(2));
    QCOMPARE(removed.at(1).at(0).value<QUuid>(), uuids.at(1));
    QCOMPARE(removed.at(2).at(0).value<QUuid>(), uuids.at(0));
    QCOMPARE(project.numberOfDatasets(), 0);

    uuids.clear();
    for (const char *name : { "A", "B", "C" }) {
        BaseDataset *dataset = named(name);
        uuids << dataset->universallyUniqueIdentifier();
        project.appendDataset(dataset);
    }
    removed.clear();
    project.removeAllDatasets();
    QCOMPARE(removed.count(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(removed.at(i).at(0).value<QUuid>(), uuids.at(i));
    QCOMPARE(project.numberOfDatasets(), 0);
    QVERIFY(project.baseDatasets().isEmpty());

    removed.clear();
    const QUuid unknown = QUuid::createUuid();
    // An unknown uuid is announced all the same, so a receiver must cope with a uuid it has never
    // seen.
    project.removeDataset(unknown);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).value<QUuid>(), unknown);

    BaseDataset *b = named("B");
    project.appendDataset(named("A"));
    project.appendDataset(b);
    removed.clear();
    project.removeDatasets(QList<QUuid>({ b->universallyUniqueIdentifier() }));
    QCOMPARE(namesOf(project.baseDatasets()), QStringList({ "A" }));
    project.removeDataset(0);
    QCOMPARE(removed.count(), 2);
    QCOMPARE(project.numberOfDatasets(), 0);
}

void TestProject::projectList()
{
    QHash<QUuid, QString> names;
    auto *project = new Project(nullptr);
    project->setName("P");
    names.insert(project->universallyUniqueIdentifier(), "P");
    BaseDataset *a = named("A");
    BaseDataset *b = named("B");
    names.insert(a->universallyUniqueIdentifier(), "A");
    names.insert(b->universallyUniqueIdentifier(), "B");
    project->appendDataset(a);
    project->appendDataset(b);

    ProjectList list;
    ListLog log(&list, names);
    QSignalSpy listAdded(&list, &ProjectList::datasetAdded);
    // The project arrives with two datasets in it. The list announces the project first and then
    // its datasets; on removal the datasets go first, so a receiver knows the project whenever it
    // hears of one of its datasets.
    list.insertProject(0, project);
    QCOMPARE(log.log, QStringList({ "projectAdded P", "datasetAdded A", "datasetAdded B" }));
    QCOMPARE(listAdded.count(), 2);

    log.log.clear();
    // Setting the name an object already has still sends the signal. In the log, the first name is
    // looked up by uuid and the second is the new one.
    a->setName("A");
    project->setName("P");
    QCOMPARE(log.log, QStringList({ "datasetNameChanged A A", "projectNameChanged P P" }));

    log.log.clear();
    list.removeProject(project->universallyUniqueIdentifier());
    QCOMPARE(log.log, QStringList({ "datasetRemoved A", "datasetRemoved B", "projectRemoved P" }));
    QCOMPARE(list.numberOfProjects(), 0);

    log.log.clear();
    const QUuid unknown = QUuid::createUuid();
    list.removeProject(unknown);
    QCOMPARE(log.log, QStringList({ "projectRemoved ?" }));

    auto *first = new Project(nullptr);
    auto *second = new Project(nullptr);
    auto *third = new Project(nullptr);
    list.appendProject(second);
    list.insertProject(0, first);
    list.insertProject(9, third);
    QCOMPARE(list.projectAt(0).data(), first);
    QCOMPARE(list.projectAt(1).data(), second);
    QCOMPARE(list.projectAt(2).data(), third);
    QCOMPARE(list.projectAt(first->universallyUniqueIdentifier()).data(), first);
    QVERIFY(list.projectAt(3).isNull());
    QCOMPARE(list.projects().size(), 3);
    // Both positions refer to the three projects before the call. If 0 went first and the rest
    // moved up, 2 would be past the end and two projects would remain.
    list.removeProjects(QList<int>({ 0, 2 }));
    QCOMPARE(list.numberOfProjects(), 1);
    QCOMPARE(list.projectAt(0)->universallyUniqueIdentifier(),
             list.projects().first()->universallyUniqueIdentifier());
    list.removeAllProjects();
    QCOMPARE(list.numberOfProjects(), 0);
}

void TestProject::ownership()
{
    QObject parent;
    QPointer<BaseDataset> dataset = new BaseDataset(&parent);
    Project project;
    project.appendDataset(dataset);
    // The project owns the dataset from here on, so the QObject parent has to let go; otherwise
    // both would delete it.
    QVERIFY(dataset->parent() == nullptr);
    project.removeDataset(0);
    QVERIFY(dataset.isNull());

    QPointer<BaseDataset> kept = new BaseDataset(&parent);
    project.appendDataset(kept);
    // This second shared pointer keeps the dataset alive through removeAllDatasets(). Clearing it
    // below drops the last reference and deletes the dataset at once.
    QSharedPointer<BaseDataset> holder = project.baseDatasetAt(0);
    project.removeAllDatasets();
    QVERIFY(!kept.isNull());
    // The dataset keeps its project link after removal.
    QCOMPARE(kept->parentProject(), &project);
    holder.clear();
    QVERIFY(kept.isNull());

    // A project deleted by the list drops its datasets.
    QPointer<BaseDataset> inner = new BaseDataset(nullptr);
    QPointer<Project> owned = new Project(&parent);
    owned->appendDataset(inner);
    {
        ProjectList list;
        list.appendProject(owned);
        QVERIFY(owned->parent() == nullptr);
    }
    QVERIFY(owned.isNull());
    QVERIFY(inner.isNull());

    // A dataset that outlives its project no longer points at it.
    auto *gone = new Project(nullptr);
    gone->appendDataset(new BaseDataset(nullptr));
    QSharedPointer<BaseDataset> survivor = gone->baseDatasetAt(0);
    // No list has taken this project, so the test deletes it itself. Removal alone leaves a
    // dataset's link in place, as seen above, but deleting the project must set it to null, or it
    // would dangle.
    delete gone;
    QVERIFY(survivor->parentProject() == nullptr);
}

void TestProject::nameReadableFromReceiver()
{
    Project project;
    project.setName("P");
    QString seen;
    // Runs inside appendDataset(), before that call returns, so name() must be callable from a
    // receiver at that moment.
    connect(&project, &Project::datasetAdded, this, [&](QSharedPointer<BaseDataset>) {
        seen = project.name();
    });
    connect(&project, &Project::datasetRemoved, this, [&](QUuid) { seen += "-"; });
    project.appendDataset(named("A"));
    QCOMPARE(seen, QString("P"));
    // One removal adds exactly one dash; a second signal would make it "P--".
    project.removeDataset(0);
    QCOMPARE(seen, QString("P-"));
}

QTEST_GUILESS_MAIN(TestProject)
#include "tst_project.moc"
