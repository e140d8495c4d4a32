/*
 * Keeps items in a result and results in a result list, each time as a map from uuid to shared
 * pointer beside a list of uuids that gives the order, so both have to change together. Lookups
 * take the object's mutex shared and changes to the contents take it exclusively, with the
 * removals going through Unlocked helpers that expect it held. Signals of an item pass up through
 * its result to the list. The stream operators save the items in display order and add them to a
 * result only once the whole record has been read.
 */
#include "result.h"

#include "descendingdistinct.h"
#include "recordframe.h"
#include "recordvalues.h"

#include <QDataStream>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

Result::Result(QObject *parent, const QString &name)
    : QObject(parent), d(new ResultData), d_uuid(QUuid::createUuid())
{
    d->d_name = name;
}

// A copy is a result of its own with a new uuid, whereas assignment replaces the data and leaves
// the target the uuid it had.
Result::Result(const Result &other)
    : QObject(other.parent()), d(other.d), d_uuid(QUuid::createUuid())
{
}

Result &Result::operator=(const Result &other)
{
    if (this == &other)
        return *this;
    const std::unique_lock<std::shared_mutex> locker(d_lock);
    d = other.d;
    return *this;
}

Result::~Result() = default;

int Result::numberOfResultItems() const
{
    const std::shared_lock<std::shared_mutex> locker(d_lock);
    return d->d_uuidToBaseResultItem.size();
}

QSharedPointer<BaseResultItem> Result::baseResultItemAt(int index) const
{
    const std::shared_lock<std::shared_mutex> locker(d_lock);
    if (index < 0 || index >= d->d_uuidOfResultItems.size())
        return QSharedPointer<BaseResultItem>();
    // The returned pointer keeps the item alive after the lock is released, even if the item is
    // removed meanwhile. A uuid without an entry gives a null pointer.
    return d->d_uuidToBaseResultItem.value(d->d_uuidOfResultItems.at(index));
}

QSharedPointer<BaseResultItem> Result::baseResultItemAt(const QUuid &uuid) const
{
    const std::shared_lock<std::shared_mutex> locker(d_lock);
    return d->d_uuidToBaseResultItem.value(uuid);
}

const QString &Result::name() const
{
    return d->d_name;
}

const QUuid &Result::universallyUniqueIdentifier() const
{
    return d_uuid;
}

void Result::setName(QString name)
{
    d->d_name = name;
    emit nameChanged(d_uuid, name);
}

void Result::appendResultItem(BaseResultItem *baseResultItem)
{
    if (!baseResultItem)
        return;
    const std::unique_lock<std::shared_mutex> locker(d_lock);
    // The shared pointer made below becomes the owner; a QObject parent would delete the item as
    // well.
    baseResultItem->setParent(nullptr);
    connect(baseResultItem, &BaseResultItem::nameChanged, this, &Result::resultItemNameChanged);
    const QSharedPointer<BaseResultItem> item(baseResultItem);
    d->d_uuidToBaseResultItem.insert(item->universallyUniqueIdentifier(), item);
    d->d_uuidOfResultItems.append(item->universallyUniqueIdentifier());
    emit resultItemAdded(item);
}

// The caller holds d_lock exclusively. A std::shared_mutex is not recursive, so this helper must
// not lock it again, and a method that already holds it must call this one instead of
// removeResultItem.
void Result::removeResultItemUnlocked(const QUuid &uuid)
{
    d->d_uuidToBaseResultItem.remove(uuid);
    d->d_uuidOfResultItems.removeOne(uuid);
    emit resultItemRemoved(uuid);
}

void Result::removeResultItemAtUnlocked(int index)
{
    if (index < 0 || index >= d->d_uuidOfResultItems.size())
        return;
    // A copy, because at() refers into the list that removeAt changes, and the signal still needs
    // the uuid afterwards.
    const QUuid uuid = d->d_uuidOfResultItems.at(index);
    d->d_uuidToBaseResultItem.remove(uuid);
    d->d_uuidOfResultItems.removeAt(index);
    emit resultItemRemoved(uuid);
}

void Result::removeAllResultItems()
{
    const std::unique_lock<std::shared_mutex> locker(d_lock);
    // The result lets go of its items before the signals go out. An item lives on only where
    // another shared pointer holds it.
    d->d_uuidToBaseResultItem = QHash<QUuid, QSharedPointer<BaseResultItem>>();
    const QList<QUuid> uuids = d->d_uuidOfResultItems;
    for (const QUuid &uuid : uuids)
        emit resultItemRemoved(uuid);
    d->d_uuidOfResultItems.clear();
}

void Result::removeResultItem(QUuid uuid)
{
    const std::unique_lock<std::shared_mutex> locker(d_lock);
    removeResultItemUnlocked(uuid);
}

void Result::removeResultItems(QList<QUuid> uuids)
{
    const std::unique_lock<std::shared_mutex> locker(d_lock);
    for (const QUuid &uuid : qAsConst(uuids))
        removeResultItemUnlocked(uuid);
}

void Result::removeResultItem(int index)
{
    const std::unique_lock<std::shared_mutex> locker(d_lock);
    removeResultItemAtUnlocked(index);
}

void Result::removeResultItems(QList<int> indexes)
{
    const std::unique_lock<std::shared_mutex> locker(d_lock);
    // Relies on the indexes coming highest first and once each. With items A B C D and indexes 1
    // and 3, removing 3 takes D and then 1 takes B; starting with 1 would move D to position 2 and
    // leave nothing at 3.
    for (int index : descendingDistinct(indexes))
        removeResultItemAtUnlocked(index);
}

ResultList::ResultList(QObject *parent) : QObject(parent), d(new ResultListData) { }

ResultList::ResultList(const ResultList &other) : QObject(other.parent()), d(other.d) { }

ResultList &ResultList::operator=(const ResultList &other)
{
    if (this == &other)
        return *this;
    const std::unique_lock<std::shared_mutex> locker(d_lock);
    d = other.d;
    return *this;
}

ResultList::~ResultList() = default;

int ResultList::numberOfResults() const
{
    const std::shared_lock<std::shared_mutex> locker(d_lock);
    return d->d_uuidToResult.size();
}

QSharedPointer<Result> ResultList::resultAt(int index) const
{
    const std::shared_lock<std::shared_mutex> locker(d_lock);
    if (index < 0 || index >= d->d_uuidOfResults.size())
        return QSharedPointer<Result>();
    return d->d_uuidToResult.value(d->d_uuidOfResults.at(index));
}

QSharedPointer<Result> ResultList::resultAt(const QUuid &uuid) const
{
    const std::shared_lock<std::shared_mutex> locker(d_lock);
    return d->d_uuidToResult.value(uuid);
}

void ResultList::appendResult(Result *result)
{
    if (!result)
        return;
    const std::unique_lock<std::shared_mutex> locker(d_lock);
    result->setParent(nullptr);
    // Signal to signal, so a receiver connected to the list alone hears of changes inside the
    // result.
    connect(result, &Result::resultItemNameChanged, this, &ResultList::resultItemNameChanged);
    connect(result, &Result::nameChanged, this, &ResultList::resultNameChanged);
    connect(result, &Result::resultItemAdded, this, &ResultList::resultItemAdded);
    connect(result, &Result::resultItemRemoved, this, &ResultList::resultItemRemoved);
    const QSharedPointer<Result> shared(result);
    d->d_uuidToResult.insert(shared->universallyUniqueIdentifier(), shared);
    d->d_uuidOfResults.append(shared->universallyUniqueIdentifier());
    emit resultAdded(shared);
    // Items the result already held were added before the connections above existed, so they are
    // announced here, after resultAdded: a result with three items gives one resultAdded and three
    // resultItemAdded. These calls lock the result's own mutex, not the one the list holds.
    for (int i = 0; i < shared->numberOfResultItems(); ++i)
        emit resultItemAdded(shared->baseResultItemAt(i));
}

// index is the position of uuid in the order list, or -1 to search for it. The caller holds the
// list's lock and removeAllResultItems takes the result's, so the locking order is list, then
// result. uuid is taken by value because callers pass an element of the very list that is
// shortened here.
void ResultList::removeResultUnlocked(QUuid uuid, int index)
{
    const QSharedPointer<Result> result = d->d_uuidToResult.value(uuid);
    // Emptied while still connected, so that the list forwards resultItemRemoved for its items
    // before it emits resultRemoved.
    if (result)
        result->removeAllResultItems();
    d->d_uuidToResult.remove(uuid);
    if (index >= 0)
        d->d_uuidOfResults.removeAt(index);
    else
        d->d_uuidOfResults.removeOne(uuid);
    emit resultRemoved(uuid);
}

void ResultList::removeAllResults()
{
    const std::unique_lock<std::shared_mutex> locker(d_lock);
    // Iterates over a copy, since the helper shortens the original at each step.
    const QList<QUuid> uuids = d->d_uuidOfResults;
    for (const QUuid &uuid : uuids)
        removeResultUnlocked(uuid, -1);
}

void ResultList::removeResult(QUuid uuid)
{
    const std::unique_lock<std::shared_mutex> locker(d_lock);
    removeResultUnlocked(uuid, -1);
}

void ResultList::removeResult(int index)
{
    const std::unique_lock<std::shared_mutex> locker(d_lock);
    if (index < 0 || index >= d->d_uuidOfResults.size())
        return;
    removeResultUnlocked(d->d_uuidOfResults.at(index), index);
}

void ResultList::removeResults(QList<QUuid> uuids)
{
    const std::unique_lock<std::shared_mutex> locker(d_lock);
    for (const QUuid &uuid : qAsConst(uuids))
        removeResultUnlocked(uuid, -1);
}

void ResultList::removeResults(QList<int> indexes)
{
    const std::unique_lock<std::shared_mutex> locker(d_lock);
    for (int index : descendingDistinct(indexes)) {
        // Checked here because at() needs a valid index before the helper is even called.
        if (index >= 0 && index < d->d_uuidOfResults.size())
            removeResultUnlocked(d->d_uuidOfResults.at(index), index);
    }
}

QDataStream &operator<<(QDataStream &out, const Result &result)
{
    // In the order the result shows its items.
    QList<QSharedPointer<BaseResultItem>> items;
    {
        // The lock covers only the collecting of pointers, so writing to a slow device does not
        // hold up changes to the result. The pointers keep the items alive until they are written.
        const std::shared_lock<std::shared_mutex> locker(result.d_lock);
        for (const QUuid &uuid : result.d->d_uuidOfResultItems)
            items.append(result.d->d_uuidToBaseResultItem.value(uuid));
    }
    RecordFrame::writeBegin(out, QStringLiteral("Result"));
    out << QStringLiteral("d_uuidOfResultItems") << int(items.size());
    for (const QSharedPointer<BaseResultItem> &item : qAsConst(items))
        out << *item;
    RecordFrame::writeEnd(out, QStringLiteral("Result"));
    return out;
}

QDataStream &operator>>(QDataStream &in, Result &result)
{
    // Items wait here until the frame is Complete; on damage they are deleted with the vector and
    // the result stays as it was.
    std::vector<std::unique_ptr<BaseResultItem>> items;
    // A lower bound for one item: its begin marker as a stored string, 4 bytes of length and 2 for
    // each UTF-16 unit. The marker has 22 characters, giving 48 bytes, so with 4,800 bytes left a
    // count above 100 is refused.
    const qint64 itemRecordBytes = 4 + 2 * RecordFrame::beginMarker("BaseResultItem").size();
    const RecordFrame::Result frame =
            RecordFrame::read(in, QStringLiteral("Result"), [&](const QString &key) {
                if (key != QLatin1String("d_uuidOfResultItems"))
                    return false;
                int count = 0;
                // Must come before the cast to quint64 below, which would turn -1 into a huge
                // count.
                if (RecordValues::read(in, count) && count < 0)
                    in.setStatus(QDataStream::ReadCorruptData);
                // The key was known, so true is returned even on failure; RecordFrame::read stops
                // on the stream status, not on this value.
                if (in.status() != QDataStream::Ok || count == 0)
                    return true;
                if (!RecordFrame::fits(in, quint64(count), itemRecordBytes))
                    return true;
                for (int i = 0; i < count; ++i) {
                    auto item = std::make_unique<BaseResultItem>(nullptr, QStringLiteral("Result item"));
                    in >> *item;
                    if (in.status() != QDataStream::Ok)
                        return true;
                    items.push_back(std::move(item));
                }
                return true;
            });
    if (frame != RecordFrame::Complete)
        return in;
    // Appended behind the items the result already has, each with its resultItemAdded signal.
    // release() hands ownership to the shared pointer made in appendResultItem.
    for (std::unique_ptr<BaseResultItem> &item : items)
        result.appendResultItem(item.release());
    return in;
}
