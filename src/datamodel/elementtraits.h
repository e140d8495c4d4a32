#ifndef ELEMENTTRAITS_H
#define ELEMENTTRAITS_H

#include <QChar>
#include <QDataStream>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <limits>

// What differs between the element types of a typed matrix: the type id, the QVariant an
// element travels in, the element of a zero vector and the record encoding of one element
// (with the fewest bytes it can take, for checking stored counts against the bytes left).
template <typename T> struct ElementTraits;

#define CORVALA_INTEGER_TRAITS(T, ID, VARIANT, WIRE, BYTES)                                        \
    template <> struct ElementTraits<T>                                                            \
    {                                                                                              \
        static constexpr int id = ID;                                                              \
        static constexpr int minimumStreamBytes = BYTES;                                           \
        static QVariant toVariant(T value)                                                         \
        {                                                                                          \
            return QVariant(VARIANT(value));                                                       \
        }                                                                                          \
        static T zero()                                                                            \
        {                                                                                          \
            return static_cast<T>(0);                                                              \
        }                                                                                          \
        static void write(QDataStream &out, T value)                                               \
        {                                                                                          \
            out << WIRE(value);                                                                    \
        }                                                                                          \
        static void read(QDataStream &in, T &value)                                                \
        {                                                                                          \
            WIRE wire = 0;                                                                         \
            in >> wire;                                                                            \
            value = static_cast<T>(wire);                                                          \
        }                                                                                          \
    };

// Short, unsigned short and unsigned char travel as int, so that they read as numbers.
CORVALA_INTEGER_TRAITS(short, QMetaType::Short, int, qint16, 2)
CORVALA_INTEGER_TRAITS(unsigned short, QMetaType::UShort, int, quint16, 2)
CORVALA_INTEGER_TRAITS(int, QMetaType::Int, int, qint32, 4)
CORVALA_INTEGER_TRAITS(unsigned int, QMetaType::UInt, uint, quint32, 4)
CORVALA_INTEGER_TRAITS(long long, QMetaType::LongLong, qlonglong, qint64, 8)
CORVALA_INTEGER_TRAITS(unsigned long long, QMetaType::ULongLong, qulonglong, quint64, 8)
CORVALA_INTEGER_TRAITS(unsigned char, QMetaType::UChar, int, quint8, 1)

#undef CORVALA_INTEGER_TRAITS

template <> struct ElementTraits<float>
{
    static constexpr int id = QMetaType::Float;
    static constexpr int minimumStreamBytes = 8;
    static QVariant toVariant(float value)
    {
        return QVariant(value);
    }
    static float zero()
    {
        return 0.0f;
    }
    // The record keeps a float widened to a double (the stream's double precision).
    static void write(QDataStream &out, float value)
    {
        out << double(value);
    }
    static void read(QDataStream &in, float &value)
    {
        double wire = 0.0;
        in >> wire;
        value = float(wire);
    }
};

template <> struct ElementTraits<double>
{
    static constexpr int id = QMetaType::Double;
    static constexpr int minimumStreamBytes = 8;
    static QVariant toVariant(double value)
    {
        return QVariant(value);
    }
    static double zero()
    {
        return 0.0;
    }
    static void write(QDataStream &out, double value)
    {
        out << value;
    }
    static void read(QDataStream &in, double &value)
    {
        in >> value;
    }
};

template <> struct ElementTraits<QChar>
{
    static constexpr int id = QMetaType::QChar;
    static constexpr int minimumStreamBytes = 2;
    static QVariant toVariant(QChar value)
    {
        return QVariant(value);
    }
    static QChar zero()
    {
        return QChar();
    }
    static void write(QDataStream &out, QChar value)
    {
        out << value;
    }
    static void read(QDataStream &in, QChar &value)
    {
        in >> value;
    }
};

template <> struct ElementTraits<QString>
{
    static constexpr int id = QMetaType::QString;
    static constexpr int minimumStreamBytes = 4;
    static QVariant toVariant(const QString &value)
    {
        return QVariant(value);
    }
    static QString zero()
    {
        return QString();
    }
    static void write(QDataStream &out, const QString &value)
    {
        out << value;
    }
    static void read(QDataStream &in, QString &value)
    {
        in >> value;
    }
};

template <> struct ElementTraits<bool>
{
    static constexpr int id = QMetaType::Bool;
    static constexpr int minimumStreamBytes = 1;
    static QVariant toVariant(bool value)
    {
        return QVariant(value);
    }
    static bool zero()
    {
        return false;
    }
    static void write(QDataStream &out, bool value)
    {
        out << value;
    }
    static void read(QDataStream &in, bool &value)
    {
        in >> value;
    }
};

// QVariant is a conversion target only; it never is a matrix element.
template <> struct ElementTraits<QVariant>
{
    static constexpr int id = QMetaType::QVariant;
    static QVariant toVariant(const QVariant &value)
    {
        return value;
    }
    static QVariant zero()
    {
        return QVariant();
    }
};

#endif // ELEMENTTRAITS_H
