/*
 * Keeps a result item's name and type in a data block that copies share, while each object has its
 * own identifier, and streams the type inside a named record. Writing through the shared pointer
 * detaches first, so changing one copy leaves the others as they were.
 */
#include "baseresultitem.h"

#include "recordframe.h"
#include "recordvalues.h"

#include <QDataStream>

BaseResultItem::BaseResultItem(QObject *parent, const QString &name)
    : QObject(parent), d(new BaseResultItemData), d_uuid(QUuid::createUuid())
{
    d->d_name = name;
}

// The copy gets a fresh identifier, so it can be told apart from its source, and it joins the
// source's parent, which then owns it too.
BaseResultItem::BaseResultItem(const BaseResultItem &other)
    : QObject(other.parent()), d(other.d), d_uuid(QUuid::createUuid())
{
}

BaseResultItem &BaseResultItem::operator=(const BaseResultItem &other)
{
    // Only the shared data is taken over; the identifier and parent stay.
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

QDataStream &operator<<(QDataStream &out, BaseResultItem &item)
{
    RecordFrame::writeBegin(out, QStringLiteral("BaseResultItem"));
    out << QStringLiteral("d_type") << item.type();
    RecordFrame::writeEnd(out, QStringLiteral("BaseResultItem"));
    return out;
}

QDataStream &operator>>(QDataStream &in, BaseResultItem &item)
{
    // Starting from the current type keeps it when the record has no d_type entry.
    int type = item.type();
    const RecordFrame::Result result =
            RecordFrame::read(in, QStringLiteral("BaseResultItem"), [&](const QString &key) {
                if (key == QLatin1String("d_type"))
                    return RecordValues::read(in, type) || true;
                return false;
            });
    // The type is applied only after a complete record, so a broken one leaves the item unchanged.
    if (result == RecordFrame::Complete)
        item.setType(type);
    return in;
}
