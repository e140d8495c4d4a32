#ifndef CONVERTFUNCTIONS_H
#define CONVERTFUNCTIONS_H

#include "elementtraits.h"
#include "logtext.h"

#include <QChar>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringRef>
#include <QVariant>
#include <QVector>

#include <cmath>
#include <limits>
#include <tuple>
#include <type_traits>
#include <utility>

// Conversions between the element types of a typed matrix, the test for a usable number, the
// quoted list texts of log lines and the recoding of texts into consecutive codes.
//
// Integer targets (short, unsigned short, int, unsigned int, long long, unsigned long long and
// unsigned char) follow one rule: an integer source, a character's code or a bool's 1 or 0 is
// taken whole; a float or double is taken to its nearest integer, halves toward +infinity, NaN
// and infinities failing; a text is read as a base-10 integer. The value is stored when it fits
// the target; otherwise 0 is stored and the conversion fails. Qt's own integer reads would wrap
// or cast out-of-range values silently. Float and double targets store NaN when the value is no
// number; character, text, bool and QVariant targets never fail.
class ConvertFunctions
{
public:
    static bool canConvert(const QVariant &value, short &element);
    static bool canConvert(const QVariant &value, unsigned short &element);
    static bool canConvert(const QVariant &value, int &element);
    static bool canConvert(const QVariant &value, unsigned int &element);
    static bool canConvert(const QVariant &value, long long &element);
    static bool canConvert(const QVariant &value, unsigned long long &element);
    static bool canConvert(const QVariant &value, float &element);
    static bool canConvert(const QVariant &value, double &element);
    static bool canConvert(const QVariant &value, unsigned char &element);
    static bool canConvert(const QVariant &value, QChar &element);
    static bool canConvert(const QVariant &value, QString &element);
    static bool canConvert(const QVariant &value, bool &element);
    static bool canConvert(const QVariant &value, QVariant &element);

    template <typename T> static void convert(const T &source, T &target)
    {
        target = source;
    }

    // One element of type U into T, with the result of canConvert for the element in its
    // QVariant; the common numeric pairs skip the temporary QVariant.
    template <typename T, typename U> static bool convertElement(const U &source, T &target);

    // Every element into T (the fallback where it fails). The ok flag turns false at the first
    // failure; the error text lists each failed token after its heading, a long one in part
    // (LogText), and is null when both are given and nothing failed.
    template <typename T, typename U>
    static QVector<T> convertVector(
        const QVector<U> &vector, bool *ok = nullptr, QString *errors = nullptr);

    static QString errorHeading(int metaTypeIdentifier);

    // QVariant::toDouble of a text, in value and ok flag. Plain decimal tokens are read directly;
    // any other text goes to Qt's own conversion.
    static double textToDouble(const QString &text, bool *ok);
    static double textToDouble(const QChar *text, int size, bool *ok);

    // convertVector<double, QString> over views of the texts, which are not copied.
    static QVector<double> textsToDoubles(
        const QVector<QStringRef> &texts, bool *ok = nullptr, QString *errors = nullptr);

    static bool isValidNumber(short value);
    static bool isValidNumber(unsigned short value);
    static bool isValidNumber(int value);
    static bool isValidNumber(unsigned int value);
    static bool isValidNumber(long long value);
    static bool isValidNumber(unsigned long long value);
    static bool isValidNumber(float value);
    static bool isValidNumber(double value);
    static bool isValidNumber(unsigned char value);
    static bool isValidNumber(const QChar &value);
    static bool isValidNumber(const QString &value);
    static bool isValidNumber(bool value);
    static bool isValidNumber(const QVariant &value);

    static QString toString(const QList<int> &list);
    // Each text quoted, a long one in part (LogText), joined by ", ".
    static QString toString(const QStringList &list);
    // Appends what toString gives for the list, growing text once.
    static void appendQuoted(QString &text, const QStringList &list);
    static QString toString(const QList<bool> &list);

    static QVector<unsigned int> recodeToVectorOfUnsignedInt(
        const QVector<QString> &values, QList<QString> &codes);
    static QVector<unsigned int> recodeToVectorOfUnsignedInt(
        const QVector<QString> &values, QVector<QString> &codes);

    // Index-to-tuple maps of annotation values, listed in ascending index order.
    template <typename... T>
    static QList<QPair<int, std::tuple<T...>>> toListOfPairedIndexWithTupleOfValues(
        const QMap<int, std::tuple<T...>> &map)
    {
        QList<QPair<int, std::tuple<T...>>> list;
        list.reserve(map.size());
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            list.append(qMakePair(it.key(), it.value()));
        return list;
    }

    // Groups by the first value of each tuple: per group the indexes and, parallel to them,
    // one vector per further value, all in input order.
    template <typename T1, typename... T>
    static QHash<T1, std::tuple<QList<int>, QVector<T>...>>
    toHashWithFirstValueOfTupleAsKeyAndPlaceIndexInFirstSequenceOfTuple(
        const QList<QPair<int, std::tuple<T1, T...>>> &pairs)
    {
        QHash<T1, std::tuple<QList<int>, QVector<T>...>> groups;
        for (const auto &pair : pairs)
            placeInGroup(groups, pair.first, pair.second, std::index_sequence_for<T...>());
        return groups;
    }
    template <typename T1, typename... T>
    static QHash<T1, std::tuple<QList<int>, QVector<T>...>>
    toHashWithFirstValueOfTupleAsKeyAndPlaceIndexInFirstSequenceOfTuple(
        const QMap<int, std::tuple<T1, T...>> &map)
    {
        QHash<T1, std::tuple<QList<int>, QVector<T>...>> groups;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            placeInGroup(groups, it.key(), it.value(), std::index_sequence_for<T...>());
        return groups;
    }

    // A number read exactly, before it is tested against the range of a target.
    struct Integer
    {
        bool valid = false;
        bool negative = false;
        qint64 signedValue = 0;
        quint64 unsignedValue = 0;
    };
    static Integer integerFromSigned(qint64 value);
    static Integer integerFromUnsigned(quint64 value);
    static Integer integerFromDouble(double value);
    static Integer integerFromText(const QString &text, bool unsignedRead);
    static Integer integerFromVariant(const QVariant &value, bool unsignedRead);

    template <typename I> static bool storeInteger(const Integer &value, I &element)
    {
        element = I(0);
        if (!value.valid)
            return false;
        if (value.negative) {
            if constexpr (std::is_signed<I>::value) {
                if (value.signedValue >= qint64(std::numeric_limits<I>::min())) {
                    element = I(value.signedValue);
                    return true;
                }
            }
            return false;
        }
        if (value.unsignedValue <= quint64(std::numeric_limits<I>::max())) {
            element = I(value.unsignedValue);
            return true;
        }
        return false;
    }

    // Unsigned int and unsigned long long read text unsigned, so a leading minus fails there.
    template <typename I> static constexpr bool readsTextUnsigned()
    {
        return std::is_same<I, unsigned int>::value || std::is_same<I, unsigned long long>::value;
    }

    template <typename T> static constexpr bool isIntegerTarget()
    {
        return std::is_integral<T>::value && !std::is_same<T, bool>::value;
    }

private:
    template <typename L> static QString quotedList(const L &list);
    template <typename C>
    static QVector<unsigned int> recode(const QVector<QString> &values, C &codes);

    template <typename Groups, typename Tuple, std::size_t... I>
    static void placeInGroup(
        Groups &groups, int index, const Tuple &values, std::index_sequence<I...>)
    {
        auto &group = groups[std::get<0>(values)];
        std::get<0>(group).append(index);
        (std::get<I + 1>(group).append(std::get<I + 1>(values)), ...);
    }
};

template <typename T, typename U> bool ConvertFunctions::convertElement(const U &source, T &target)
{
    if constexpr (std::is_same<T, U>::value) {
        target = source;
        return true;
    } else if constexpr (isIntegerTarget<T>() && isIntegerTarget<U>()) {
        if constexpr (std::is_signed<U>::value)
            return storeInteger(integerFromSigned(qint64(source)), target);
        else
            return storeInteger(integerFromUnsigned(quint64(source)), target);
    } else if constexpr (isIntegerTarget<T>() && std::is_floating_point<U>::value) {
        return storeInteger(integerFromDouble(double(source)), target);
    } else if constexpr (isIntegerTarget<T>() && std::is_same<U, bool>::value) {
        return storeInteger(integerFromSigned(source ? 1 : 0), target);
    } else if constexpr (isIntegerTarget<T>() && std::is_same<U, QChar>::value) {
        return storeInteger(integerFromUnsigned(source.unicode()), target);
    } else if constexpr (isIntegerTarget<T>() && std::is_same<U, QString>::value) {
        return storeInteger(integerFromText(source, readsTextUnsigned<T>()), target);
    } else if constexpr (std::is_floating_point<T>::value && std::is_arithmetic<U>::value) {
        // What QVariant's toDouble and toFloat give for a number (1e300 into float is inf).
        target = T(source);
        return true;
    } else if constexpr (std::is_same<T, double>::value && std::is_same<U, QString>::value) {
        bool ok = false;
        const double value = textToDouble(source, &ok);
        target = ok ? value : std::numeric_limits<double>::quiet_NaN();
        return ok;
    } else {
        return canConvert(ElementTraits<U>::toVariant(source), target);
    }
}

template <typename T, typename U>
QVector<T> ConvertFunctions::convertVector(const QVector<U> &vector, bool *ok, QString *errors)
{
    if constexpr (std::is_same<T, U>::value) {
        if (ok)
            *ok = true;
        if (errors)
            *errors = QString();
        return vector;
    } else {
        if (errors)
            *errors = errorHeading(ElementTraits<T>::id);
        if (ok)
            *ok = true;
        const int size = vector.size();
        QVector<T> result(size, ElementTraits<T>::zero());
        T *out = result.data();
        const U *in = vector.constData();
        for (int i = 0; i < size; ++i) {
            if (!convertElement(in[i], out[i])) {
                if (errors) {
                    errors->append(QLatin1Char(' '));
                    LogText::appendQuoted(*errors, ElementTraits<U>::toVariant(in[i]).toString());
                }
                if (ok)
                    *ok = false;
            }
        }
        if (ok && errors && *ok)
            *errors = QString();
        return result;
    }
}

#endif // CONVERTFUNCTIONS_H
