/*
 * Turns a Qt meta type id known only at run time into a matrix whose element type is fixed at
 * compile time. The id list and the switch cover the same twelve types and hold no state, so a new
 * element type has to go into both.
 */
#include "matrixfactory.h"

#include "matrix.h"

// An id listed here without a case in create() would give nullptr to a caller that walks the list.
QList<int> MatrixFactory::metaTypeIdentifiers()
{
    return { QMetaType::Short, QMetaType::UShort, QMetaType::Int, QMetaType::UInt,
        QMetaType::LongLong, QMetaType::ULongLong, QMetaType::Float, QMetaType::Double,
        QMetaType::UChar, QMetaType::QChar, QMetaType::QString, QMetaType::Bool };
}

BaseMatrix *MatrixFactory::create(int metaTypeIdentifier, QObject *parent)
{
    switch (metaTypeIdentifier) {
    case QMetaType::Short:
        return new Matrix<short>(parent);
    case QMetaType::UShort:
        return new Matrix<unsigned short>(parent);
    case QMetaType::Int:
        return new Matrix<int>(parent);
    case QMetaType::UInt:
        return new Matrix<unsigned int>(parent);
    case QMetaType::LongLong:
        return new Matrix<long long>(parent);
    case QMetaType::ULongLong:
        return new Matrix<unsigned long long>(parent);
    case QMetaType::Float:
        return new Matrix<float>(parent);
    case QMetaType::Double:
        return new Matrix<double>(parent);
    case QMetaType::UChar:
        return new Matrix<unsigned char>(parent);
    case QMetaType::QChar:
        return new Matrix<QChar>(parent);
    case QMetaType::QString:
        return new Matrix<QString>(parent);
    case QMetaType::Bool:
        return new Matrix<bool>(parent);
    default:
        return nullptr;
    }
}
