#ifndef INTEGERCONVERSIONTALLY_H
#define INTEGERCONVERSIONTALLY_H

#include "convertfunctions.h"

#include <QString>
#include <QtGlobal>

#include <cmath>
#include <type_traits>

// What converting values into an integer element type did to those it could not take as they
// were: numbers with a fraction are stored as their nearest integer (halves toward +infinity),
// and NaN, infinities, numbers outside the type's range and texts that are no integer are
// stored as 0, by the data model's conversion rule. Commands that write such values say so in
// one warning line.
struct IntegerConversionTally
{
    qint64 rounded = 0;
    qint64 unrepresentable = 0;

    IntegerConversionTally &operator+=(const IntegerConversionTally &other)
    {
        rounded += other.rounded;
        unrepresentable += other.unrepresentable;
        return *this;
    }

    bool isEmpty() const
    {
        return rounded == 0 && unrepresentable == 0;
    }

    // ConvertFunctions::convertElement into the integer type T, counted here.
    template <typename T, typename U> bool convert(const U &source, T &target)
    {
        static_assert(ConvertFunctions::isIntegerTarget<T>(), "an integer element type");
        if (!ConvertFunctions::convertElement(source, target)) {
            ++unrepresentable;
            return false;
        }
        if constexpr (std::is_floating_point<U>::value)
            rounded += std::floor(source) != source;
        return true;
    }

    // The type's name as the import and merge dialogs offer it ("unsigned int").
    static QString typeName(int metaTypeIdentifier);

    // The warning line, for values (such as "transformed") written into the integer type of
    // metaTypeIdentifier; keep tells how to keep them. Null when nothing was counted.
    QString warning(int metaTypeIdentifier, const QString &values, const QString &keep) const;
};

#endif // INTEGERCONVERSIONTALLY_H
