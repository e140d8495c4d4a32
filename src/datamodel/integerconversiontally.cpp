/*
 * Turns the two counts of a tally into one warning line, naming the element type through typeName.
 * An empty tally gives a null string, so a caller can test the result instead of the counts.
 */
#include "integerconversiontally.h"

#include <QMetaType>

QString IntegerConversionTally::typeName(int metaTypeIdentifier)
{
    switch (metaTypeIdentifier) {
    case QMetaType::Short:
        return QStringLiteral("short");
    case QMetaType::UShort:
        return QStringLiteral("unsigned short");
    case QMetaType::Int:
        return QStringLiteral("int");
    case QMetaType::UInt:
        return QStringLiteral("unsigned int");
    case QMetaType::LongLong:
        return QStringLiteral("long long");
    case QMetaType::ULongLong:
        return QStringLiteral("unsigned long long");
    case QMetaType::UChar:
        return QStringLiteral("unsigned char");
    default:
        // Other types get Qt's own name. The cases above exist because Qt's names for them can be
        // aliases, such as "uint" or "qlonglong".
        return QString::fromLatin1(QMetaType::typeName(metaTypeIdentifier));
    }
}

QString IntegerConversionTally::warning(
    int metaTypeIdentifier, const QString &values, const QString &keep) const
{
    if (isEmpty())
        return QString();
    // Each arg call fills the lowest numbered marker left, so the order of the calls must follow
    // the numbers.
    return QStringLiteral("type \"%1\" holds integers only: %2 %3 value(s) rounded to the "
                          "nearest integer, %4 that it cannot hold (NaN, infinite, out of range or "
                          "no number) set to 0; %5")
        .arg(typeName(metaTypeIdentifier))
        .arg(rounded)
        .arg(values)
        .arg(unrepresentable)
        .arg(keep);
}
