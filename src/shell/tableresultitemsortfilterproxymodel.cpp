/*
 * Orders table rows by value: two numbers compare as numbers, and any other pair is left to Qt's
 * own comparison. Both filters accept everything, so sorting changes the order of the rows but not
 * their count.
 */
#include "tableresultitemsortfilterproxymodel.h"

#include <QVariant>

#include <cmath>

TableResultItemSortFilterProxyModel::TableResultItemSortFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

bool TableResultItemSortFilterProxyModel::filterAcceptsRow(int, const QModelIndex &) const
{
    return true;
}

bool TableResultItemSortFilterProxyModel::filterAcceptsColumn(int, const QModelIndex &) const
{
    return true;
}

// Goes by the stored type and not by whether the value converts, so a string "10" does not count
// as a number.
static bool isNumber(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool TableResultItemSortFilterProxyModel::lessThan(
    const QModelIndex &left, const QModelIndex &right) const
{
    const QVariant l = left.data(sortRole());
    const QVariant r = right.data(sortRole());
    if (!isNumber(l) || !isNumber(r))
        return QSortFilterProxyModel::lessThan(left, right);
    const auto isIntegral = [](const QVariant &value) {
        return value.userType() != QMetaType::Double && value.userType() != QMetaType::Float;
    };
    // Integers compare exactly; a double cannot hold every 64-bit value.
    if (isIntegral(l) && isIntegral(r)) {
        // A signed and an unsigned 64-bit value have no common type. The signs decide first: -1
        // against 18446744073709551615 is less, whereas toULongLong would turn -1 into that same
        // number. With equal signs both fit the conversion used.
        if (l.userType() == QMetaType::ULongLong || r.userType() == QMetaType::ULongLong) {
            const bool lNegative = l.userType() != QMetaType::ULongLong && l.toLongLong() < 0;
            const bool rNegative = r.userType() != QMetaType::ULongLong && r.toLongLong() < 0;
            if (lNegative != rNegative)
                return lNegative;
            if (lNegative)
                return l.toLongLong() < r.toLongLong();
            return l.toULongLong() < r.toULongLong();
        }
        return l.toLongLong() < r.toLongLong();
    }
    // Reached when at least one side is floating point. Two NaN values compare as equal, since
    // neither is less than the other; a descending sort puts them first.
    const double a = l.toDouble();
    const double b = r.toDouble();
    // NaN after every number keeps the order strict and weak.
    if (std::isnan(a))
        return false;
    if (std::isnan(b))
        return true;
    return a < b;
}
