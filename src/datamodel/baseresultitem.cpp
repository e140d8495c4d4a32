#include "baseresultitem.h"

BaseResultItem::BaseResultItem(QObject *parent, const QString &name)
    : QObject(parent), d(new BaseResultItemData), d_uuid(QUuid::createUuid())
{
    d->d_name = name;
}

BaseResultItem::BaseResultItem(const BaseResultItem &other)
    : QObject(other.parent()), d(other.d), d_uuid(QUuid::createUuid())
{
}

BaseResultItem &BaseResultItem::operator=(const BaseResultItem &other)
{
    d = other.d;
    return *this;
}

BaseResultItem::~BaseResultItem() = default;

const QString &BaseResultItem::name() const
{
    return d->d_name;
}

int BaseResultItem::type() const
{
    return d->d_type;
}

const QUuid &BaseResultItem::universallyUniqueIdentifier() const
{
    return d_uuid;
}

void BaseResultItem::setName(const QString &name)
{
    d->d_name = name;
    emit nameChanged(d_uuid, name);
}

void BaseResultItem::setType(int type)
{
    d->d_type = type;
}
