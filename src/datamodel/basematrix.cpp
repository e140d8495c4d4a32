/*
 * Implements the part of a matrix that does not depend on the element type: counts, type
 * identifier and repeated insertion. The bulk methods reduce to the virtual insertVector, and the
 * stream operators forward to virtual read and write methods. Subclasses report their size through
 * setCounts, on which the count and index checks rely.
 */
#include "basematrix.h"

#include <QDataStream>

BaseMatrix::Orientation BaseMatrix::switchOrientation(Orientation orientation)
{
    return orientation == row ? column : row;
}

QString BaseMatrix::orientationToString(Orientation orientation)
{
    return orientation == row ? QStringLiteral("row") : QStringLiteral("column");
}

BaseMatrix::BaseMatrix(QObject *parent)
    : QObject(parent)
    , d_baseMatrixData(new BaseMatrixData)
{
}

BaseMatrix::~BaseMatrix() = default;

int BaseMatrix::count(Orientation orientation) const
{
    return orientation == row ? d_baseMatrixData->d_rowCount : d_baseMatrixData->d_columnCount;
}

// Looks at rows only: a matrix of 3 rows and 0 columns is not empty, although it has no elements.
bool BaseMatrix::isEmpty() const
{
    return d_baseMatrixData->d_rowCount == 0;
}

bool BaseMatrix::areValidIndexes(int row, int column) const
{
    return row >= 0 && row < d_baseMatrixData->d_rowCount && column >= 0
        && column < d_baseMatrixData->d_columnCount;
}

int BaseMatrix::metaTypeIdentifier() const
{
    return d_baseMatrixData->d_metaTypeIdentifier;
}

QString BaseMatrix::metaTypeName() const
{
    return QString::fromLatin1(QMetaType::typeName(d_baseMatrixData->d_metaTypeIdentifier));
}

void BaseMatrix::appendVector(Orientation orientation)
{
    insertVector(count(orientation), orientation);
}

void BaseMatrix::appendVectors(int n, Orientation orientation)
{
    // The count is read again on each pass because insertion may raise it. A negative n does
    // nothing.
    for (int i = 0; i < n; ++i)
        insertVector(count(orientation), orientation);
}

void BaseMatrix::insertVectors(int index, int n, Orientation orientation)
{
    for (int i = 0; i < n; ++i)
        insertVector(index, orientation);
}

void BaseMatrix::prependVector(Orientation orientation)
{
    insertVector(0, orientation);
}

void BaseMatrix::prependVectors(int n, Orientation orientation)
{
    for (int i = 0; i < n; ++i)
        insertVector(0, orientation);
}

void BaseMatrix::setMetaTypeIdentifier(int metaTypeIdentifier)
{
    d_baseMatrixData->d_metaTypeIdentifier = metaTypeIdentifier;
}

void BaseMatrix::setCounts(int rowCount, int columnCount)
{
    // data() detaches once, so both counts land in the same record.
    BaseMatrixData *data = d_baseMatrixData.data();
    data->d_rowCount = rowCount;
    data->d_columnCount = columnCount;
}

QDataStream &operator<<(QDataStream &out, const BaseMatrix &matrix)
{
    return matrix.writeToDataStream(out);
}

QDataStream &operator>>(QDataStream &in, BaseMatrix &matrix)
{
    return matrix.readFromDataStream(in);
}
