#ifndef ELEMENTTYPEDISPATCH_H
#define ELEMENTTYPEDISPATCH_H

#include <QChar>
#include <QMetaType>
#include <QString>

// The element type behind a matrix's metatype id, handed to a generic callable as a tag, so
// that each command's per-type work is one template instead of a twelve-case switch.
template <typename T> struct ElementTypeTag
{
    using type = T;
};

// Calls f(ElementTypeTag<T>{}) for the element type of metaTypeIdentifier; returns false, calling
// nothing, for an id that is no element type.
template <typename F> bool dispatchOnElementType(int metaTypeIdentifier, F &&f)
{
    switch (metaTypeIdentifier) {
    case QMetaType::Short: f(ElementTypeTag<short>()); return true;
    case QMetaType::UShort: f(ElementTypeTag<unsigned short>()); return true;
    case QMetaType::Int: f(ElementTypeTag<int>()); return true;
    case QMetaType::UInt: f(ElementTypeTag<unsigned int>()); return true;
    case QMetaType::LongLong: f(ElementTypeTag<long long>()); return true;
    case QMetaType::ULongLong: f(ElementTypeTag<unsigned long long>()); return true;
    case QMetaType::Float: f(ElementTypeTag<float>()); return true;
    case QMetaType::Double: f(ElementTypeTag<double>()); return true;
    case QMetaType::UChar: f(ElementTypeTag<unsigned char>()); return true;
    case QMetaType::QChar: f(ElementTypeTag<QChar>()); return true;
    case QMetaType::QString: f(ElementTypeTag<QString>()); return true;
    case QMetaType::Bool: f(ElementTypeTag<bool>()); return true;
    default: return false;
    }
}

#endif // ELEMENTTYPEDISPATCH_H
