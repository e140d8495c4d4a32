#ifndef RESULT_H
#define RESULT_H

#include "baseresultitem.h"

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

class QDataStream;

class ResultData : public QSharedData
{
public:
    QHash<QUuid, QSharedPointer<BaseResultItem>> d_uuidToBaseResultItem;
    QList<QUuid> d_uuidOfResultItems;
    QString d_name;
};

// A named, ordered set of result items held by shared pointers under their uuids. The added
// and removed signals are emitted under the write lock: a direct receiver must not call back
// into the result.
class Result : public QObject
{
    Q_OBJECT

public:
    Result(QObject *parent, const QString &name);
    Result(const Result &other);
    Result &operator=(const Result &other);
    ~Result() override;

    int numberOfResultItems() const;
    QSharedPointer<BaseResultItem> baseResultItemAt(int index) const;
    QSharedPointer<BaseResultItem> baseResultItemAt(const QUuid &uuid) const;
    const QString &name() const;
    const QUuid &universallyUniqueIdentifier() const;

signals:
    void resultItemRemoved(QUuid uuid);
    void resultItemAdded(QSharedPointer<BaseResultItem> baseResultItem);
    void resultItemNameChanged(QUuid uuid, QString name);
    void nameChanged(QUuid uuid, QString name);

public slots:
    void appendResultItem(BaseResultItem *baseResultItem);
    void removeAllResultItems();
    void removeResultItem(QUuid uuid);
    void removeResultItems(QList<QUuid> uuids);
    void removeResultItem(int index);
    void removeResultItems(QList<int> indexes);
    void setName(QString name);

private:
    void removeResultItemUnlocked(const QUuid &uuid);
    void removeResultItemAtUnlocked(int index);

    QSharedDataPointer<ResultData> d;
    // A lock the thread sanitizer sees, unlike QReadWriteLock.
    mutable std::shared_mutex d_lock;
    QUuid d_uuid;

    friend QDataStream &operator<<(QDataStream &out, const Result &result);
    friend QDataStream &operator>>(QDataStream &in, Result &result);
};

class ResultListData : public QSharedData
{
public:
    QHash<QUuid, QSharedPointer<Result>> d_uuidToResult;
    QList<QUuid> d_uuidOfResults;
};

// The ordered results of the session; forwards the item and name signals of its results.
class ResultList : public QObject
{
    Q_OBJECT

public:
    explicit ResultList(QObject *parent = nullptr);
    ResultList(const ResultList &other);
    ResultList &operator=(const ResultList &other);
    ~ResultList() override;

    int numberOfResults() const;
    QSharedPointer<Result> resultAt(int index) const;
    QSharedPointer<Result> resultAt(const QUuid &uuid) const;

signals:
    void resultItemAdded(QSharedPointer<BaseResultItem> baseResultItem);
    void resultItemNameChanged(QUuid uuid, QString name);
    void resultItemRemoved(QUuid uuid);
    void resultAdded(QSharedPointer<Result> result);
    void resultNameChanged(QUuid uuid, QString name);
    void resultRemoved(QUuid uuid);

public slots:
    void appendResult(Result *result);
    void removeAllResults();
    void removeResult(QUuid uuid);
    void removeResult(int index);
    void removeResults(QList<QUuid> uuids);
    void removeResults(QList<int> indexes);

private:
    void removeResultUnlocked(QUuid uuid, int index);

    QSharedDataPointer<ResultListData> d;
    // A lock the thread sanitizer sees, unlike QReadWriteLock.
    mutable std::shared_mutex d_lock;
};

QDataStream &operator<<(QDataStream &out, const Result &result);
QDataStream &operator>>(QDataStream &in, Result &result);

#endif // RESULT_H
