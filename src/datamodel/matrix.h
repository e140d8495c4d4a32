/*
 * Keeps a table of one element type as a vector of rows and hands out its rows and columns
 * converted to a requested type. Typed insertions convert first and then meet in
 * insertVectorThatMatchesTypeOfMatrix, while the typed accessors end in the vectorOf_U templates.
 * The members here that change the shape finish with updateCounts, which passes the sizes on to
 * the base class, where the range checks read them. Storage is implicitly shared at three levels
 * (record, list of rows, single row), so write access copies what is shared and read access should
 * go through elements(). Streaming reads into locals and replaces the table last.
 */
#ifndef MATRIX_H
#define MATRIX_H

#include "basematrix.h"
#include "convertfunctions.h"
#include "elementtraits.h"
#include "functionsformultithreading.h"
#include "matrixoperations.h"
#include "recordframe.h"

#include <QDataStream>
#include <QIODevice>
#include <QSet>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

// The outer vector holds rows and the inner ones their elements, so element (r, c) is
// d_elements[r][c]. Rows must have equal lengths: the column count is read from the first row
// only.
template <typename T> class MatrixData : public QSharedData
{
public:
    QVector<QVector<T>> d_elements;
};

// Forwards the four accessors of one target type to the member templates.
#define CORVALA_MATRIX_ACCESSORS(X, U)                                                             \
    QVector<U> vectorOf##X(int index, Orientation orientation) const override                      \
    {                                                                                              \
        return this->template vectorOf_U<U>(index, orientation);                                   \
    }                                                                                              \
    QVector<U> vectorOf##X(int index, const QList<int> &items, Orientation orientation)            \
        const override                                                                             \
    {                                                                                              \
        return this->template vectorOf_U<U>(index, items, orientation);                            \
    }                                                                                              \
    QVector<QVector<U>> vectorsOf##X(const QList<int> &indexes, Orientation orientation)           \
        const override                                                                             \
    {                                                                                              \
        return this->template vectorsOf_U<U>(indexes, orientation);                                \
    }                                                                                              \
    QVector<QVector<U>> vectorsOf##X(const QList<int> &indexes, const QList<int> &items,           \
        Orientation orientation) const override                                                    \
    {                                                                                              \
        return this->template vectorsOf_U<U>(indexes, items, orientation);                         \
    }

// U is the type of the incoming elements, and each use adds one overload. The returned bool and
// the errors text speak of the conversion alone, not of whether the position and length were
// accepted.
#define CORVALA_MATRIX_INSERT(U)                                                                   \
    bool insertVector(int index, const QVector<U> &vector, Orientation orientation,                \
        QString *errors = nullptr) override                                                        \
    {                                                                                              \
        return insertConverted(index, vector, orientation, errors);                                \
    }

// The typed matrix for element type T, kept row by row. The same template serves all twelve
// element types; ElementTraits<T> holds what differs between them.
template <typename T> class Matrix : public BaseMatrix
{
public:
    explicit Matrix(QObject *parent = nullptr);
    ~Matrix() override;

    void insertVector(int index, Orientation orientation) override;
    CORVALA_MATRIX_INSERT(short)
    CORVALA_MATRIX_INSERT(unsigned short)
    CORVALA_MATRIX_INSERT(int)
    CORVALA_MATRIX_INSERT(unsigned int)
    CORVALA_MATRIX_INSERT(long long)
    CORVALA_MATRIX_INSERT(unsigned long long)
    CORVALA_MATRIX_INSERT(float)
    CORVALA_MATRIX_INSERT(double)
    CORVALA_MATRIX_INSERT(unsigned char)
    CORVALA_MATRIX_INSERT(QChar)
    CORVALA_MATRIX_INSERT(QString)
    CORVALA_MATRIX_INSERT(bool)
    void removeVector(int index, Orientation orientation) override;
    void removeVectors(QList<int> indexes, Orientation orientation) override;
    void swap(int first, int second, Orientation orientation) override;
    void setValueAsVariant(int row, int column, const QVariant &value) override;
    void transpose() override;
    QSet<QString> uniqueValuesOfQString() const override;
    QVariant valueAsVariant(int row, int column) const override;

    CORVALA_MATRIX_ACCESSORS(Short, short)
    CORVALA_MATRIX_ACCESSORS(UnsignedShort, unsigned short)
    CORVALA_MATRIX_ACCESSORS(Int, int)
    CORVALA_MATRIX_ACCESSORS(UnsignedInt, unsigned int)
    CORVALA_MATRIX_ACCESSORS(LongLong, long long)
    CORVALA_MATRIX_ACCESSORS(UnsignedLongLong, unsigned long long)
    CORVALA_MATRIX_ACCESSORS(Float, float)
    CORVALA_MATRIX_ACCESSORS(Double, double)
    CORVALA_MATRIX_ACCESSORS(QChar, QChar)
    CORVALA_MATRIX_ACCESSORS(UnsignedChar, unsigned char)
    CORVALA_MATRIX_ACCESSORS(QString, QString)
    CORVALA_MATRIX_ACCESSORS(Bool, bool)
    CORVALA_MATRIX_ACCESSORS(QVariant, QVariant)

    QDataStream &writeToDataStream(QDataStream &out) const override;
    QDataStream &readFromDataStream(QDataStream &in) override;

    // Unlike insertVector, this takes the length from the caller, so it can give a matrix without
    // rows its first row, or add rows that have no elements.
    void insertZeroVector(int index, int length, Orientation orientation) override;

    // Every insertion goes through here. An empty vector, a position outside 0..count or a
    // length that does not match the other dimension of a matrix with rows changes nothing.
    void insertVectorThatMatchesTypeOfMatrix(
        int index, const QVector<T> &vector, Orientation orientation);

    template <typename U> QVector<U> vectorOf_U(int index, Orientation orientation) const;
    template <typename U>
    QVector<U> vectorOf_U(int index, const QList<int> &items, Orientation orientation) const;
    template <typename U>
    QVector<QVector<U>> vectorsOf_U(const QList<int> &indexes, Orientation orientation) const;
    template <typename U>
    QVector<QVector<U>> vectorsOf_U(
        const QList<int> &indexes, const QList<int> &items, Orientation orientation) const;
    template <typename U> QSet<U> uniqueValuesOf_U() const;

    // Returns elements in their own type without conversion, in the order of items. An item named
    // twice comes back twice.
    QVector<T> vector(int index, const QList<int> &items, Orientation orientation) const;
    QVector<T> operator()(int index, const QList<int> &items) const;
    // Addresses into the matrix's own storage, valid until its shape next changes. Only the
    // storage handed out is made unshared.
    QVector<T *> vectorOfPointers(int index, const QList<int> &items, Orientation orientation);

    // Read-only view of the rows, for kernels that work on the table directly.
    const QVector<QVector<T>> &elements() const;

    // Unshares the record, the list of rows and every row, so that threads writing through
    // vectorOfPointers afterwards copy nothing.
    void detach();

    // Unshares the record and the list of rows but not the rows: for writers that each take
    // rows of their own, detach a row just before they write it and touch no other.
    QVector<QVector<T>> &rowsToDetachOneByOne();

private:
    static bool readFixedSizeRows(QDataStream &in, quint32 rows, QVector<QVector<T>> &readRows);
    template <typename U>
    bool insertConverted(
        int index, const QVector<U> &vector, Orientation orientation, QString *errors);
    void updateCounts();

    // Access through the non-const arrow copies the record when another matrix shares it. Code
    // that only reads therefore uses constData() or elements(), also inside non-const methods.
    QSharedDataPointer<MatrixData<T>> d_matrixData;
};

#undef CORVALA_MATRIX_ACCESSORS
#undef CORVALA_MATRIX_INSERT

template <typename T>
Matrix<T>::Matrix(QObject *parent)
    : BaseMatrix(parent)
    , d_matrixData(new MatrixData<T>)
{
    setMetaTypeIdentifier(ElementTraits<T>::id);
}

template <typename T> Matrix<T>::~Matrix() = default;

template <typename T> void Matrix<T>::updateCounts()
{
    // constData() avoids copying a shared record just to look at its sizes.
    const QVector<QVector<T>> &elements = d_matrixData.constData()->d_elements;
    // Rows without elements still count as rows: three empty rows give 3 rows and 0 columns.
    // Removing the last row brings the column count back to 0 as well.
    setCounts(elements.size(), elements.isEmpty() ? 0 : elements.first().size());
}

template <typename T> const QVector<QVector<T>> &Matrix<T>::elements() const
{
    return d_matrixData.constData()->d_elements;
}

template <typename T> void Matrix<T>::detach()
{
    // The arrow makes the record private before the call, so the work is done on this matrix's own
    // rows and not on those of a copy.
    FunctionsForMultiThreading::detachMatrix(d_matrixData->d_elements);
}

template <typename T> QVector<QVector<T>> &Matrix<T>::rowsToDetachOneByOne()
{
    // The returned reference allows any change, but the base class's counts are not refreshed
    // afterwards, so callers may alter elements and must leave the number and the lengths of the
    // rows alone.
    QVector<QVector<T>> &rows = d_matrixData->d_elements;
    // Done here, before threads start, because the first write access to a shared list replaces
    // it, and several threads doing that at once would collide. The rows in the new list still
    // share their elements with other copies.
    rows.detach();
    return rows;
}

template <typename T>
void Matrix<T>::insertVectorThatMatchesTypeOfMatrix(
    int index, const QVector<T> &vector, Orientation orientation)
{
    // An empty vector would add a row without elements. Such rows enter through insertZeroVector,
    // which checks that the matrix has no columns.
    if (vector.isEmpty())
        return;
    const int rows = count(row);
    const int columns = count(column);
    if (orientation == row) {
        // While there are no rows a new row may have any length and thereby sets the column count.
        // Index equal to rows is allowed and appends.
        if (index < 0 || index > rows || (rows > 0 && vector.size() != columns))
            return;
        d_matrixData->d_elements.insert(index, vector);
    } else if (isEmpty()) {
        QVector<QVector<T>> &elements = d_matrixData->d_elements;
        elements.reserve(vector.size());
        for (const T &element : vector)
            elements.append(QVector<T>(1, element));
    } else {
        // A column needs one element for each existing row. Checking before the loop matters,
        // because a mismatch found halfway would leave rows of different lengths.
        if (index < 0 || index > columns || vector.size() != rows)
            return;
        QVector<QVector<T>> &elements = d_matrixData->d_elements;
        for (int r = 0; r < rows; ++r)
            elements[r].insert(index, vector.at(r));
    }
    updateCounts();
}

template <typename T> void Matrix<T>::insertVector(int index, Orientation orientation)
{
    // The length comes from the opposite dimension: a new row in a matrix of 4 columns gets 4
    // zeros. If that dimension is 0 the vector is empty and nothing is inserted.
    insertVectorThatMatchesTypeOfMatrix(index,
        QVector<T>(count(switchOrientation(orientation)), ElementTraits<T>::zero()), orientation);
}

template <typename T>
void Matrix<T>::insertZeroVector(int index, int length, Orientation orientation)
{
    // Must come first, since a vector cannot be built with a negative length.
    if (length < 0)
        return;
    if (length == 0) {
        // Rows without elements, while the matrix has no columns.
        if (orientation != row || count(column) != 0 || index < 0 || index > count(row))
            return;
        // Inserted directly because the common insertion path ignores empty vectors. The check
        // above keeps such a row out of a matrix that has columns, where it would break the equal
        // lengths.
        d_matrixData->d_elements.insert(index, QVector<T>());
        updateCounts();
        return;
    }
    insertVectorThatMatchesTypeOfMatrix(
        index, QVector<T>(length, ElementTraits<T>::zero()), orientation);
}

template <typename T>
template <typename U>
bool Matrix<T>::insertConverted(
    int index, const QVector<U> &vector, Orientation orientation, QString *errors)
{
    // Starts as true and is lowered by convertVector. The insertion is tried whatever it says, so
    // elements that fail to convert do not hold back the rest of the vector.
    bool ok = true;
    insertVectorThatMatchesTypeOfMatrix(
        index, ConvertFunctions::convertVector<T, U>(vector, &ok, errors), orientation);
    return ok;
}

template <typename T> void Matrix<T>::removeVector(int index, Orientation orientation)
{
    // An index out of range is ignored, in contrast to the reading accessors, which expect a valid
    // one.
    if (index < 0 || index >= count(orientation))
        return;
    if (orientation == row) {
        d_matrixData->d_elements.remove(index);
    } else {
        for (QVector<T> &elements : d_matrixData->d_elements)
            elements.remove(index);
    }
    updateCounts();
}

template <typename T> void Matrix<T>::removeVectors(QList<int> indexes, Orientation orientation)
{
    if (indexes.isEmpty())
        return;
    // Descending order is what makes the search below work: removals made so far lie at or above
    // the current entry, so positions below it have not moved.
    std::sort(indexes.begin(), indexes.end(), std::greater<int>());

    // The positions removed by the one-by-one sequence in descending order: an entry names the
    // vector now at that position, which is the first original position at or above it not
    // yet removed (all earlier removals lay at or above it); an entry beyond the vectors left
    // is skipped.
    const int size = count(orientation);
    // Marks original positions, so that the elements can be moved in a single pass afterwards
    // instead of being shifted once per removed vector.
    QVector<bool> removed(size, false);
    int left = size;
    int removedCount = 0;
    for (int entry : qAsConst(indexes)) {
        // Compared with the vectors left, not with the original size. Of 5 vectors, the entries 4,
        // 4 remove only the last one: after the first removal 4 are left and the second entry is
        // beyond them.
        if (entry < 0 || entry >= left)
            continue;
        int position = entry;
        // Steps over removed positions. The entries 2, 2 on 5 vectors mark 2 and then 3, since 3
        // has moved to position 2 by then. The loop stops inside the vector because entry is below
        // left, so an unmarked position remains at or above it.
        while (removed.at(position))
            ++position;
        removed[position] = true;
        --left;
        ++removedCount;
    }
    // Leaves before the non-const access below, which would copy shared storage for nothing.
    if (removedCount == 0)
        return;

    QVector<QVector<T>> &elements = d_matrixData->d_elements;
    if (orientation == row) {
        // Kept rows are moved, so their elements are not copied again. The old list is left with
        // emptied rows, which the assignment then replaces.
        QVector<QVector<T>> kept;
        kept.reserve(left);
        for (int r = 0; r < size; ++r)
            if (!removed.at(r))
                kept.append(std::move(elements[r]));
        elements = std::move(kept);
    } else {
        // One pass per row.
        const bool *gone = removed.constData();
        for (QVector<T> &elementsOfRow : elements) {
            T *data = elementsOfRow.data();
            // Next place to fill, never ahead of c, so no element is overwritten before it has
            // been moved. With columns 1 and 3 of 5 gone, column 2 goes to 1 and column 4 to 2,
            // and the row is cut to 3.
            int target = 0;
            for (int c = 0; c < size; ++c) {
                if (!gone[c]) {
                    // Elements ahead of the first removed column stay where they are, which also
                    // avoids moving an element onto itself.
                    if (target != c)
                        data[target] = std::move(data[c]);
                    ++target;
                }
            }
            elementsOfRow.resize(target);
        }
    }
    updateCounts();
}

template <typename T> void Matrix<T>::swap(int first, int second, Orientation orientation)
{
    const int size = count(orientation);
    // Equal positions return here too, so a swap that changes nothing does not copy shared
    // storage.
    if (first < 0 || second < 0 || first >= size || second >= size || first == second)
        return;
    QVector<QVector<T>> &elements = d_matrixData->d_elements;
    if (orientation == row) {
        // Exchanges the two row handles, so the cost does not depend on the number of columns.
        // Swapping columns below has to touch each row.
        elements[first].swap(elements[second]);
    } else {
        using std::swap;
        // The using declaration is needed because, inside this class, the plain name swap would
        // find the member function that takes an orientation.
        for (QVector<T> &elementsOfRow : elements)
            swap(elementsOfRow[first], elementsOfRow[second]);
    }
}

template <typename T> void Matrix<T>::setValueAsVariant(int row, int column, const QVariant &value)
{
    if (!areValidIndexes(row, column))
        return;
    // Starting from the type's zero gives the element a defined value before the conversion. The
    // result of canConvert is not looked at, so the cell is written in either case.
    T element = ElementTraits<T>::zero();
    ConvertFunctions::canConvert(value, element);
    d_matrixData->d_elements[row][column] = element;
}

template <typename T> void Matrix<T>::transpose()
{
    MatrixOperations::transpose_inplace_multiThreaded(d_matrixData->d_elements);
    // Rows and columns have changed places, so the base class's counts have to be taken anew
    // before the next range check.
    updateCounts();
}

template <typename T> QVariant Matrix<T>::valueAsVariant(int row, int column) const
{
    // An invalid QVariant marks a position outside the table, so callers can tell it from a stored
    // zero or empty text.
    if (!areValidIndexes(row, column))
        return QVariant();
    return ElementTraits<T>::toVariant(elements().at(row).at(column));
}

template <typename T> QSet<QString> Matrix<T>::uniqueValuesOfQString() const
{
    return uniqueValuesOf_U<QString>();
}

template <typename T> template <typename U> QSet<U> Matrix<T>::uniqueValuesOf_U() const
{
    // Filled from values that are already distinct as T, so each is converted once however often
    // it occurs. Different elements may still convert to the same U, and the set then merges them.
    QSet<U> result;
    auto add = [&result](const T &element) {
        U value;
        ConvertFunctions::convertElement(element, value);
        result.insert(value);
    };
    if constexpr (std::is_same<T, bool>::value) {
        // Two flags are enough for bool and spare hashing each element. The flag is indexed by the
        // element itself: false sets seen[0] and true sets seen[1].
        bool seen[2] = { false, false };
        for (const QVector<T> &elementsOfRow : elements())
            for (bool element : elementsOfRow)
                seen[element] = true;
        for (bool element : { false, true })
            if (seen[element])
                add(element);
    } else {
        QSet<T> distinct;
        // NaN never equals itself, so each NaN would be a key of its own in one hash chain:
        // all NaN count as one value instead.
        bool nanSeen = false;
        T firstNan {};
        for (const QVector<T> &elementsOfRow : elements()) {
            for (const T &element : elementsOfRow) {
                if constexpr (std::is_floating_point<T>::value) {
                    if (std::isnan(element)) {
                        if (!nanSeen) {
                            nanSeen = true;
                            firstNan = element;
                        }
                        continue;
                    }
                }
                distinct.insert(element);
            }
        }
        // An upper bound, as conversion can merge values but not add any.
        result.reserve(distinct.size() + (nanSeen ? 1 : 0));
        for (const T &element : qAsConst(distinct))
            add(element);
        if (nanSeen)
            add(firstNan);
    }
    return result;
}

template <typename T>
template <typename U>
QVector<U> Matrix<T>::vectorOf_U(int index, Orientation orientation) const
{
    // The index must be valid here and in the other reading templates: at() checks its range by
    // assertion only, which release builds leave out. Reading through elements() leaves shared
    // storage shared.
    const QVector<QVector<T>> &rows = elements();
    if (orientation == row) {
        const QVector<T> &elementsOfRow = rows.at(index);
        if constexpr (std::is_same<T, U>::value) {
            // A private copy of the row in one block.
            QVector<U> result = elementsOfRow;
            // The copy above only shares the row's block. Detaching now gives the caller storage
            // of its own, so a later write to the result does not have to copy first.
            result.detach();
            return result;
        } else {
            QVector<U> result;
            result.reserve(elementsOfRow.size());
            for (const T &element : elementsOfRow) {
                U value;
                ConvertFunctions::convertElement(element, value);
                result.append(std::move(value));
            }
            return result;
        }
    }
    QVector<U> result;
    result.reserve(rows.size());
    for (const QVector<T> &elementsOfRow : rows) {
        U value;
        ConvertFunctions::convertElement(elementsOfRow.at(index), value);
        result.append(std::move(value));
    }
    return result;
}

template <typename T>
template <typename U>
QVector<U> Matrix<T>::vectorOf_U(int index, const QList<int> &items, Orientation orientation) const
{
    const QVector<QVector<T>> &rows = elements();
    QVector<U> result;
    // Items count along the other dimension: for a row they are column numbers, for a column row
    // numbers. Their order is kept and repeats are allowed.
    result.reserve(items.size());
    if (orientation == row) {
        const QVector<T> &elementsOfRow = rows.at(index);
        for (int item : items) {
            U value;
            ConvertFunctions::convertElement(elementsOfRow.at(item), value);
            result.append(std::move(value));
        }
    } else {
        for (int item : items) {
            U value;
            ConvertFunctions::convertElement(rows.at(item).at(index), value);
            result.append(std::move(value));
        }
    }
    return result;
}

template <typename T>
template <typename U>
QVector<QVector<U>> Matrix<T>::vectorsOf_U(const QList<int> &indexes, Orientation orientation) const
{
    QVector<QVector<U>> result;
    result.reserve(indexes.size());
    for (int index : indexes)
        result.append(vectorOf_U<U>(index, orientation));
    return result;
}

template <typename T>
template <typename U>
QVector<QVector<U>> Matrix<T>::vectorsOf_U(
    const QList<int> &indexes, const QList<int> &items, Orientation orientation) const
{
    QVector<QVector<U>> result;
    result.reserve(indexes.size());
    for (int index : indexes)
        result.append(vectorOf_U<U>(index, items, orientation));
    return result;
}

template <typename T>
QVector<T> Matrix<T>::vector(int index, const QList<int> &items, Orientation orientation) const
{
    if (orientation == row)
        return operator()(index, items);
    const QVector<QVector<T>> &rows = elements();
    QVector<T> result;
    result.reserve(items.size());
    for (int item : items)
        result.append(rows.at(item).at(index));
    return result;
}

template <typename T> QVector<T> Matrix<T>::operator()(int index, const QList<int> &items) const
{
    const QVector<T> &elementsOfRow = elements().at(index);
    QVector<T> result;
    result.reserve(items.size());
    for (int item : items)
        result.append(elementsOfRow.at(item));
    return result;
}

template <typename T>
QVector<T *> Matrix<T>::vectorOfPointers(
    int index, const QList<int> &items, Orientation orientation)
{
    QVector<T *> result;
    result.reserve(items.size());
    // Non-const access unshares the record, and indexing below unshares the list and the rows
    // named. A copy of the matrix made later shares this storage again, so finish writing through
    // the pointers before copying; otherwise the copy would change too.
    QVector<QVector<T>> &rows = d_matrixData->d_elements;
    if (orientation == row) {
        QVector<T> &elementsOfRow = rows[index];
        for (int item : items)
            result.append(&elementsOfRow[item]);
    } else {
        // Each item lies in a different row, so this loop may unshare as many rows as there are
        // items. A repeated item yields the same address twice, which threads must not write at
        // the same time.
        for (int item : items)
            result.append(&rows[item][index]);
    }
    return result;
}

template <typename T> QDataStream &Matrix<T>::writeToDataStream(QDataStream &out) const
{
    // Each row carries its own count ahead of its elements. A table of 2 rows and 3 columns gives
    // 2, then 3 and three elements, again 3 and three elements, and finally the counts 2 and 3,
    // which the reader compares with the rows.
    const QVector<QVector<T>> &rows = elements();
    RecordFrame::writeBegin(out, QStringLiteral("Matrix"));
    out << QStringLiteral("d_elements");
    out << quint32(rows.size());
    for (const QVector<T> &elementsOfRow : rows) {
        out << quint32(elementsOfRow.size());
        if constexpr (ElementTraits<T>::fixedSize) {
            ElementTraits<T>::writeBlock(out, elementsOfRow.constData(), elementsOfRow.size());
        } else {
            for (const T &element : elementsOfRow)
                ElementTraits<T>::write(out, element);
        }
    }
    out << QStringLiteral("d_rowCount") << qint32(count(row));
    out << QStringLiteral("d_columnCount") << qint32(count(column));
    RecordFrame::writeEnd(out, QStringLiteral("Matrix"));
    return out;
}

// Rows of fixed-size elements come from the device in blocks of up to a megabyte, each count
// checked against the exact bytes it takes before anything is reserved. On a random-access
// device a block holds a row and as many following rows, each behind its own count, as fit
// when they are as long as the first; a count that differs puts the device back before it, so
// exactly the bytes of a one-value-at-a-time read are consumed. A longer row takes blocks of
// its own.
template <typename T>
bool Matrix<T>::readFixedSizeRows(QDataStream &in, quint32 rows, QVector<QVector<T>> &readRows)
{
    // Explicit instantiation makes every member, also for elements of varying size.
    if constexpr (!ElementTraits<T>::fixedSize) {
        // Not reached by readFromDataStream, which calls this function for fixed-size types only.
        // The body still has to compile for the others and reports failure.
        Q_UNUSED(rows)
        Q_UNUSED(readRows)
        in.setStatus(QDataStream::ReadCorruptData);
        return false;
    } else {
        const qint64 blockBytes = qint64(1) << 20;
        const qint64 bytesEach = ElementTraits<T>::streamBytes(in);
        QIODevice *device = in.device();
        // Reading ahead is possible only where the device can be put back. A stream without a
        // device counts as not seekable, which also keeps the pos() and seek() calls below away
        // from a null pointer.
        const bool seekable = device && !device->isSequential();
        const bool bigEndian = in.byteOrder() == QDataStream::BigEndian;
        QByteArray block;
        const auto readBytes = [&](qint64 bytes) {
            // The buffer only grows and is reused for the following rows, so small rows do not
            // each cost an allocation.
            if (block.size() < bytes)
                block.resize(int(bytes));
            if (in.readRawData(block.data(), int(bytes)) != bytes) {
                // A short read becomes ReadPastEnd unless the stream already carries an error,
                // whose more exact status is kept.
                if (in.status() == QDataStream::Ok)
                    in.setStatus(QDataStream::ReadPastEnd);
                return false;
            }
            return true;
        };

        for (quint32 r = 0; r < rows;) {
            quint32 length = 0;
            in >> length;
            // Comes before the row is allocated, so a damaged count cannot ask for far more memory
            // than the data could fill.
            if (in.status() != QDataStream::Ok || !RecordFrame::fits(in, length, bytesEach))
                return false;
            // Vector sizes are int here, and a larger count would turn negative in the cast below.
            if (length > quint32(std::numeric_limits<int>::max())) {
                in.setStatus(QDataStream::ReadCorruptData);
                return false;
            }
            const qint64 rowBytes = qint64(length) * bytesEach;
            // Value-initialised (cleared in one memset), which for these types is their zero;
            // the fill constructor stores one element at a time.
            QVector<T> elementsOfRow(static_cast<int>(length));
            T *data = elementsOfRow.data();

            // Three cases read the row alone: it fills more than half a block, so no second row of
            // that length would fit; the device cannot go back; or no row follows.
            if (rowBytes > blockBytes / 2 || !seekable || r + 1 == rows) {
                // Whole elements per block, so none is split between two reads. With 8 bytes each
                // that is 131072, and a row of 300000 elements is read as 131072, 131072 and
                // 37856. A row of length 0 skips the loop.
                const qint64 each = blockBytes / bytesEach;
                for (qint64 done = 0; done < length;) {
                    const qint64 n = std::min<qint64>(each, length - done);
                    if (!readBytes(n * bytesEach))
                        return false;
                    ElementTraits<T>::decode(in, block.constData(), data + done, n);
                    done += n;
                }
                readRows.append(std::move(elementsOfRow));
                ++r;
                continue;
            }

            // The 4 bytes are the count in front of each following row. Rows of 100 elements at 8
            // bytes have a stride of 804, and (1048576 - 800) / 804 lets 1303 more rows into the
            // block.
            const qint64 stride = 4 + rowBytes;
            qint64 further = std::min<qint64>(rows - r - 1, (blockBytes - rowBytes) / stride);
            // Limits the read-ahead to bytes that are there. Without it, a valid table near the
            // end of the data would fail with a short read.
            further = std::min(further, (RecordFrame::bytesLeft(in) - rowBytes) / stride);
            // Taken before the read, because offsets in the block are measured from here when the
            // device is put back.
            const qint64 start = device->pos();
            if (!readBytes(rowBytes + further * stride))
                return false;
            const char *bytes = block.constData();
            ElementTraits<T>::decode(in, bytes, data, length);
            readRows.append(std::move(elementsOfRow));
            ++r;
            qint64 offset = rowBytes;
            for (qint64 k = 0; k < further; ++k) {
                // This count was read as raw bytes, so the stream's byte order has to be applied
                // by hand.
                const quint32 next = bigEndian ? qFromBigEndian<quint32>(bytes + offset)
                                               : qFromLittleEndian<quint32>(bytes + offset);
                // For rows of 3, 3 and 5 elements at 4 bytes, the second count is found at offset
                // 12 and matches. The third at offset 28 does not, so the device returns to start
                // + 28 and the outer loop reads that count again as the head of a new block.
                if (next != length) {
                    if (!device->seek(start + offset)) {
                        in.setStatus(QDataStream::ReadCorruptData);
                        return false;
                    }
                    break;
                }
                offset += 4;
                QVector<T> following(static_cast<int>(length));
                ElementTraits<T>::decode(in, bytes + offset, following.data(), length);
                readRows.append(std::move(following));
                ++r;
                offset += rowBytes;
            }
        }
        return true;
    }
}

template <typename T> QDataStream &Matrix<T>::readFromDataStream(QDataStream &in)
{
    // Read into locals and take them over only when the whole record is sound.
    QVector<QVector<T>> table = elements();
    // Begin with the present values, so a key that the record lacks keeps what the matrix has. The
    // consistency check at the end judges the combination.
    qint32 rowCount = count(row);
    qint32 columnCount = count(column);

    const auto readValue = [&](const QString &key) {
        if (key == QLatin1String("d_elements")) {
            table.clear();
            quint32 rows = 0;
            in >> rows;
            // The 4 is the least a row takes, namely its own count: 1000 rows need at least 4000
            // bytes. Returning true only says that the key is known, also when reading its value
            // failed.
            if (in.status() != QDataStream::Ok || !RecordFrame::fits(in, rows, 4))
                return true;
            QVector<QVector<T>> readRows;
            readRows.reserve(int(rows));
            if constexpr (ElementTraits<T>::fixedSize) {
                if (!readFixedSizeRows(in, rows, readRows))
                    return true;
            } else {
                for (quint32 r = 0; r < rows; ++r) {
                    quint32 length = 0;
                    in >> length;
                    // Elements of varying size have no exact length to check, so the count is
                    // tested against the smallest size each can have.
                    if (in.status() != QDataStream::Ok
                        || !RecordFrame::fits(in, length, ElementTraits<T>::minimumStreamBytes))
                        return true;
                    QVector<T> elementsOfRow(int(length), ElementTraits<T>::zero());
                    T *data = elementsOfRow.data();
                    for (quint32 c = 0; c < length; ++c)
                        ElementTraits<T>::read(in, data[c]);
                    // Checked once per row, not per element. A row that hit an error is dropped
                    // together with the rows read before it, because table takes over readRows
                    // only after the last one.
                    if (in.status() != QDataStream::Ok)
                        return true;
                    readRows.append(std::move(elementsOfRow));
                }
            }
            table = std::move(readRows);
            return true;
        }
        if (key == QLatin1String("d_rowCount")) {
            in >> rowCount;
            return true;
        }
        if (key == QLatin1String("d_columnCount")) {
            in >> columnCount;
            return true;
        }
        return false;
    };

    // An incomplete record leaves the matrix as it was, since only locals have been filled so far.
    if (RecordFrame::read(in, QStringLiteral("Matrix"), readValue) != RecordFrame::Complete)
        return in;

    // The stored counts must agree with the rows. Rows without columns are accepted, such as 3 and
    // 0 with three empty rows, but a table without rows must state 0 columns.
    bool consistent
        = rowCount == table.size() && columnCount >= 0 && (!table.isEmpty() || columnCount == 0);
    for (int r = 0; consistent && r < table.size(); ++r)
        consistent = table.at(r).size() == columnCount;
    if (!consistent) {
        in.setStatus(QDataStream::ReadCorruptData);
        return in;
    }
    // The first change to the matrix itself, made after the checks. The counts are then derived
    // from the table again instead of being copied from the record.
    d_matrixData->d_elements = std::move(table);
    updateCounts();
    return in;
}

// Keeps other source files from instantiating these classes again, so each type listed needs one
// explicit instantiation in a source file or linking fails. Explicit instantiation also compiles
// the non-template members for each type, so they must be valid for QString and bool as well as
// for numbers.
extern template class Matrix<short>;
extern template class Matrix<unsigned short>;
extern template class Matrix<int>;
extern template class Matrix<unsigned int>;
extern template class Matrix<long long>;
extern template class Matrix<unsigned long long>;
extern template class Matrix<float>;
extern template class Matrix<double>;
extern template class Matrix<unsigned char>;
extern template class Matrix<QChar>;
extern template class Matrix<QString>;
extern template class Matrix<bool>;

#endif // MATRIX_H
