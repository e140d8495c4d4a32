#ifndef RECORDVALUES_H
#define RECORDVALUES_H

#include "recordframe.h"

#include <QDataStream>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <type_traits>

// Readers of the container values of records that check every stored count against the bytes
// left before anything is reserved; QDataStream's own container readers reserve the stored
// count unchecked. Each returns false, with the stream status set, when the value is damaged.
class RecordValues
{
public:
    static bool read(QDataStream &in, QString &value);
    static bool read(QDataStream &in, int &value);
    static bool read(QDataStream &in, bool &value);
    // Only the value types the data model stores; any other is refused before Qt reads it.
    static bool read(QDataStream &in, QVariant &value);

    template<typename T>
    static bool read(QDataStream &in, QList<T> &list)
    {
        quint32 count = 0;
        in >> count;
        if (in.status() != QDataStream::Ok || !RecordFrame::fits(in, count, minimumBytes<T>()))
            return false;
        QList<T> result;
        result.reserve(int(count));
        for (quint32 i = 0; i < count; ++i) {
            T value;
            if (!read(in, value))
                return false;
            result.append(value);
        }
        list = result;
        return true;
    }
    static bool read(QDataStream &in, QStringList &list)
    {
        return read(in, static_cast<QList<QString> &>(list));
    }

    template<typename T>
    static bool read(QDataStream &in, QSet<T> &set)
    {
        QList<T> list;
        if (!read(in, list))
            return false;
        set = QSet<T>(list.cbegin(), list.cend());
        return true;
    }

    template<typename K, typename V>
    static bool read(QDataStream &in, QHash<K, V> &hash)
    {
        return readPairs(in, hash);
    }
    template<typename K, typename V>
    static bool read(QDataStream &in, QMap<K, V> &map)
    {
        return readPairs(in, map);
    }

private:
    template<typename C>
    static bool readPairs(QDataStream &in, C &container)
    {
        quint32 count = 0;
        in >> count;
        if (in.status() != QDataStream::Ok || !RecordFrame::fits(in, count, 8))
            return false;
        C result;
        for (quint32 i = 0; i < count; ++i) {
            typename C::key_type key;
            typename C::mapped_type value;
            if (!read(in, key) || !read(in, value))
                return false;
            // Stored last entry first: inserting each pair as met rebuilds the same table.
            result.insert(key, value);
        }
        container = result;
        return true;
    }

    template<typename T>
    static constexpr qint64 minimumBytes()
    {
        if constexpr (std::is_same<T, bool>::value)
            return 1;
        else if constexpr (std::is_same<T, QVariant>::value)
            return 5;
        else
            return 4;
    }
};

#endif // RECORDVALUES_H
