/*
 * Declares a QObject whose copyable state sits in an implicitly shared block, while its identity
 * stays outside that block.
 */
#ifndef BASERESULTITEM_H
#define BASERESULTITEM_H

#include <QObject>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QUuid>

class QDataStream;

class BaseResultItemData : public QSharedData
{
public:
    QString d_name;
    // Value until setType is called or a record is read.
    int d_type = 0;
};

// What a command produces: a named item of kind 0 (table), 1 (plot) or 2 (text).
class BaseResultItem : public QObject
{
    Q_OBJECT

public:
    BaseResultItem(QObject *parent, const QString &name);
    BaseResultItem(const BaseResultItem &other);
    BaseResultItem &operator=(const BaseResultItem &other);
    ~BaseResultItem() override;

    const QString &name() const;
    int type() const;
    const QUuid &universallyUniqueIdentifier() const;

public slots:
    void setName(const QString &name);

signals:
    void nameChanged(QUuid uuid, QString name);

protected:
    // Protected, so the type is set by derived classes and the stream operator, not by users of an
    // item; unlike setName, it emits no signal.
    void setType(int type);

private:
    QSharedDataPointer<BaseResultItemData> d;
    // Kept out of the shared data because copies must differ here; nameChanged carries it to tell
    // receivers which item was renamed.
    QUuid d_uuid;

    friend QDataStream &operator<<(QDataStream &out, BaseResultItem &item);
    friend QDataStream &operator>>(QDataStream &in, BaseResultItem &item);
};

QDataStream &operator<<(QDataStream &out, BaseResultItem &item);
QDataStream &operator>>(QDataStream &in, BaseResultItem &item);

#endif // BASERESULTITEM_H
