/*
 * Builds small datasets for tests from plain lists of values and an element type id. dataset()
 * fills a matrix row by row, writes it with its headers and empty annotations as a record into a
 * byte array, and reads that record back into a BaseDataset. On the way insertRow() turns the
 * runtime type id into a compile-time element type, and typed() converts the values to it.
 * fixtureF() adds annotations to one fixed dataset of two rows and four columns. Both builders
 * return a null pointer on failure, so a caller has to test the result before using it.
 */
#ifndef DESCRIPTIVESFIXTURES_H
#define DESCRIPTIVESFIXTURES_H

// Datasets of any of the twelve element types, built through the dataset record so that a
// character matrix (which no Dataset class makes) is built the same way as the others.

#include "annotations.h"
#include "basedataset.h"
#include "header.h"
#include "matrixfactory.h"
#include "recordframe.h"

#include <QBuffer>
#include <QDataStream>
#include <QList>
#include <QSharedPointer>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace DescriptivesFixtures {

// A value that cannot be converted to T comes out as a default-constructed T, 0 for the numeric
// types, and no error is raised.
template <typename T> QVector<T> typed(const QVariantList &values)
{
    QVector<T> vector;
    for (const QVariant &value : values)
        vector.append(value.value<T>());
    return vector;
}

// An id outside the twelve cases gives false, which dataset() answers with a null pointer.
inline bool insertRow(BaseMatrix &matrix, int index, int typeId, const QVariantList &values)
{
    const auto row = BaseMatrix::row;
    switch (typeId) {
    case QMetaType::Short:
        return matrix.insertVector(index, typed<short>(values), row);
    case QMetaType::UShort:
        return matrix.insertVector(index, typed<unsigned short>(values), row);
    case QMetaType::Int:
        return matrix.insertVector(index, typed<int>(values), row);
    case QMetaType::UInt:
        return matrix.insertVector(index, typed<unsigned int>(values), row);
    case QMetaType::LongLong:
        return matrix.insertVector(index, typed<long long>(values), row);
    case QMetaType::ULongLong:
        return matrix.insertVector(index, typed<unsigned long long>(values), row);
    case QMetaType::Float:
        return matrix.insertVector(index, typed<float>(values), row);
    case QMetaType::Double:
        return matrix.insertVector(index, typed<double>(values), row);
    case QMetaType::UChar:
        return matrix.insertVector(index, typed<unsigned char>(values), row);
    case QMetaType::QChar:
        return matrix.insertVector(index, typed<QChar>(values), row);
    case QMetaType::QString:
        return matrix.insertVector(index, typed<QString>(values), row);
    case QMetaType::Bool:
        return matrix.insertVector(index, typed<bool>(values), row);
    default:
        return false;
    }
}

// Rows r1, r2, ... (or the given identifiers) and columns c1, c2, ..., all selected, no
// annotations; null when the record does not read back.
inline QSharedPointer<BaseDataset> dataset(int typeId, const QList<QVariantList> &rows,
    QStringList rowIdentifiers = QStringList(), QStringList columnIdentifiers = QStringList())
{
    std::unique_ptr<BaseMatrix> matrix(MatrixFactory::create(typeId));
    if (!matrix)
        return {};
    for (int i = 0; i < rows.count(); ++i)
        if (!insertRow(*matrix, i, typeId, rows.at(i)))
            return {};
    // The first row sets the column count, so the rows are expected to be of equal length.
    const int columns = rows.isEmpty() ? 0 : rows.first().count();
    // Only missing identifiers are made up, numbered by position: three rows with just "a" given
    // are named a, r2, r3.
    for (int i = rowIdentifiers.count(); i < rows.count(); ++i)
        rowIdentifiers.append(QStringLiteral("r%1").arg(i + 1));
    for (int i = columnIdentifiers.count(); i < columns; ++i)
        columnIdentifiers.append(QStringLiteral("c%1").arg(i + 1));
    Header rowHeader, columnHeader;
    rowHeader.append(rowIdentifiers);
    columnHeader.append(columnIdentifiers);
    const Annotations none;

    QByteArray bytes;
    {
        // This buffer and its stream live only in this block, so writing has ended before the same
        // bytes are opened for reading.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        RecordFrame::writeBegin(out, QStringLiteral("Dataset"));
        // Each value follows its label, and the matrix has its type id in front.
        out << QStringLiteral("d_baseMatrix") << typeId << *matrix;
        out << QStringLiteral("d_verticalHeader") << rowHeader
            << QStringLiteral("d_horizontalHeader") << columnHeader;
        out << QStringLiteral("d_columnAnnotations") << none << QStringLiteral("d_rowAnnotations")
            << none;
        out << QStringLiteral("d_name") << QStringLiteral("F");
        RecordFrame::writeEnd(out, QStringLiteral("Dataset"));
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    auto result = QSharedPointer<BaseDataset>(new BaseDataset);
    in >> *result;
    // A matrix that comes back with another element type counts as a failure, just as a stream
    // error does.
    if (in.status() != QDataStream::Ok || result->baseMatrix()->metaTypeIdentifier() != typeId)
        return {};
    return result;
}

// Variables (rows) v1 = 1, -2, 3, 0 and v2 = 4, 1, 3, 2 with "symbol" S1, S2; items i1..i4 with
// "grp" A, A, B, C.
inline QSharedPointer<BaseDataset> fixtureF(int typeId = QMetaType::Double)
{
    // The int literals are converted by typed(), so the cells depend on the type: for Bool a
    // non-zero value becomes true, for QString 1 becomes "1".
    auto f = dataset(
        typeId, { { 1, -2, 3, 0 }, { 4, 1, 3, 2 } }, { "v1", "v2" }, { "i1", "i2", "i3", "i4" });
    if (!f)
        return f;
    // dataset() writes empty annotations, so they are added once the dataset has been read back.
    f->annotations(BaseMatrix::row).appendValue("v1", QStringLiteral("symbol"), QVariant("S1"));
    f->annotations(BaseMatrix::row).appendValue("v2", QStringLiteral("symbol"), QVariant("S2"));
    const QStringList groups { "A", "A", "B", "C" };
    // The names made here must equal the column identifiers given above: i = 2 puts "B" on i3.
    for (int i = 0; i < 4; ++i)
        f->annotations(BaseMatrix::column)
            .appendValue(
                QStringLiteral("i%1").arg(i + 1), QStringLiteral("grp"), QVariant(groups.at(i)));
    return f;
}

} // namespace DescriptivesFixtures

#endif // DESCRIPTIVESFIXTURES_H
