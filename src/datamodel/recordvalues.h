#ifndef RECORDVALUES_H
#define RECORDVALUES_H

#include "recordframe.h"
#include "recordreadahead.h"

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
// Containers of texts, integers and flags are decoded from blocks read ahead (RecordReadAhead);
// those holding a QVariant are read value by value through the stream.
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
        return readContainer(in, list);
    }
    static bool read(QDataStream &in, QStringList &list)
    {
        return read(in, static_cast<QList<QString> &>(list));
    }
    template<typename T>
    static bool read(QDataStream &in, QSet<T> &set)
    {
        return readContainer(in, set);
    }
    template<typename K, typename V>
    static bool read(QDataStream &in, QHash<K, V> &hash)
    {
        return readContainer(in, hash);
    }
    template<typename K, typename V>
    static bool read(QDataStream &in, QMap<K, V> &map)
    {
        return readContainer(in, map);
    }

private:
    // Whether every value inside T can be decoded from read-ahead bytes.
    template<typename T>
    struct ReadsAhead : std::bool_constant<std::is_same<T, QString>::value
                                           || std::is_same<T, int>::value
                                           || std::is_same<T, bool>::value>
    {
    };
    template<typename T>
    struct ReadsAhead<QList<T>> : ReadsAhead<T>
    {
    };
    template<typename T>
    struct ReadsAhead<QSet<T>> : ReadsAhead<T>
    {
    };
    template<typename K, typename V>
    struct ReadsAhead<QHash<K, V>>
        : std::bool_constant<ReadsAhead<K>::value && ReadsAhead<V>::value>
    {
    };
    template<typename K, typename V>
    struct ReadsAhead<QMap<K, V>>
        : std::bool_constant<ReadsAhead<K>::value && ReadsAhead<V>::value>
    {
    };

    template<typename C>
    static bool readContainer(QDataStream &in, C &container)
    {
        if constexpr (ReadsAhead<C>::value) {
            RecordReadAhead ahead(in);
            return readValue(ahead, container);
        } else {
            return readValue(in, container);
        }
    }

    // One value from either source.
    static bool readValue(RecordReadAhead &in, quint32 &value)
    {
        return in.read(value);
    }
    static bool readValue(RecordReadAhead &in, QString &value)
    {
        return in.read(value);
    }
    static bool readValue(RecordReadAhead &in, int &value)
    {
        return in.read(value);
    }
    static bool readValue(RecordReadAhead &in, bool &value)
    {
        return in.read(value);
    }
    static bool readValue(QDataStream &in, quint32 &value)
    {
        in >> value;
        return in.status() == QDataStream::Ok;
    }
    static bool readValue(QDataStream &in, QString &value)
    {
        return read(in, value);
    }
    static bool readValue(QDataStream &in, int &value)
    {
        return read(in, value);
    }
    static bool readValue(QDataStream &in, bool &value)
    {
        return read(in, value);
    }
    static bool readValue(QDataStream &in, QVariant &value)
    {
        return read(in, value);
    }
    template<typename S, typename T>
    static bool readValue(S &in, QList<T> &list)
    {
        return readElements(in, list);
    }
    template<typename S>
    static bool readValue(S &in, QStringList &list)
    {
        return readElements(in, static_cast<QList<QString> &>(list));
    }
    template<typename S, typename T>
    static bool readValue(S &in, QSet<T> &set)
    {
        return readElements(in, set);
    }
    template<typename S, typename K, typename V>
    static bool readValue(S &in, QHash<K, V> &hash)
    {
        return readPairs(in, hash);
    }
    template<typename S, typename K, typename V>
    static bool readValue(S &in, QMap<K, V> &map)
    {
        return readPairs(in, map);
    }

    static bool fits(RecordReadAhead &in, quint64 count, qint64 bytesEach)
    {
        return in.fits(count, bytesEach);
    }
    static bool fits(QDataStream &in, quint64 count, qint64 bytesEach)
    {
        return RecordFrame::fits(in, count, bytesEach);
    }

    template<typename S>
    static bool readCount(S &in, quint32 &count, qint64 bytesEach)
    {
        return readValue(in, count) && fits(in, count, bytesEach);
    }

    // A list, or a set read straight into the set (reserved as one made from the list of its
    // elements would be).
    template<typename S, typename C>
    static bool readElements(S &in, C &container)
    {
        using T = typename C::value_type;
        quint32 count = 0;
        if (!readCount(in, count, minimumBytes<T>()))
            return false;
        C result;
        result.reserve(int(count));
        for (quint32 i = 0; i < count; ++i) {
            T value;
            if (!readValue(in, value))
                return false;
            add(result, std::move(value));
        }
        container = std::move(result);
        return true;
    }
    template<typename T>
    static void add(QList<T> &list, T &&value)
    {
        list.append(std::move(value));
    }
    template<typename T>
    static void add(QSet<T> &set, T &&value)
    {
        set.insert(std::move(value));
    }

    template<typename S, typename C>
    static bool readPairs(S &in, C &container)
    {
        quint32 count = 0;
        if (!readCount(in, count, 8))
            return false;
        C result;
        if (count > 0)
            reserve(result, count);
        for (quint32 i = 0; i < count; ++i) {
            typename C::key_type key;
            typename C::mapped_type value;
            if (!readValue(in, key) || !readValue(in, value))
                return false;
            // Stored last entry first: inserting each pair as met rebuilds the same table.
            result.insert(key, value);
        }
        container = std::move(result);
        return true;
    }

    // To the bucket count that inserting count keys would grow the table to, at once.
    template<typename K, typename V>
    static void reserve(QHash<K, V> &hash, quint32 count)
    {
        hash.reserve(int(count));
    }
    template<typename K, typename V>
    static void reserve(QMap<K, V> &, quint32)
    {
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
