/*
 * Keeps a matrix in step with the headers and annotation tables of its two dimensions, and moves
 * the whole set to and from a data stream. Growth by zero vectors funnels into insertVectors,
 * which extends one header and takes the vector length from the other. Removal cuts the same
 * positions from header and matrix, then drops annotations of identifiers that no longer occur.
 * Annotation queries go from index to identifier through the header, then into the table. The
 * constructor makes no matrix, so setBaseMatrix or a stream read must precede any edit that
 * reaches the matrix.
 */
#include "basedataset.h"

#include "matrixfactory.h"
#include "project.h"
#include "recordframe.h"
#include "recordvalues.h"

#include <QDataStream>

// The identifier is drawn here and kept outside the shared record. The stream operators neither
// write nor read it, so a dataset filled from a stream keeps the one it was constructed with.
BaseDataset::BaseDataset(QObject *parent)
    : QObject(parent), d(new BaseDatasetData), d_uuid(QUuid::createUuid())
{
}

BaseDataset::~BaseDataset() = default;

// Non-const access through d detaches the record if it is shared, so the reference points into
// this dataset's own copy. Rows use the vertical header, columns the horizontal one.
Header &BaseDataset::header(BaseMatrix::Orientation orientation)
{
    return orientation == BaseMatrix::row ? d->d_verticalHeader : d->d_horizontalHeader;
}

// Const access does not detach; the const queries below resolve to this overload.
const Header &BaseDataset::header(BaseMatrix::Orientation orientation) const
{
    return orientation == BaseMatrix::row ? d->d_verticalHeader : d->d_horizontalHeader;
}

// The tables are looked up by identifier, not by position, so items that repeat an identifier
// share one set of values.
Annotations &BaseDataset::annotations(BaseMatrix::Orientation orientation)
{
    return orientation == BaseMatrix::row ? d->d_rowAnnotations : d->d_columnAnnotations;
}

const Annotations &BaseDataset::annotations(BaseMatrix::Orientation orientation) const
{
    return orientation == BaseMatrix::row ? d->d_rowAnnotations : d->d_columnAnnotations;
}

// The dataset keeps ownership. The pointer is null until a matrix is set and may dangle once
// setBaseMatrix or a successful stream read replaces the matrix.
BaseMatrix *BaseDataset::baseMatrix()
{
    return d->d_baseMatrix.data();
}

const BaseMatrix *BaseDataset::baseMatrix() const
{
    return d->d_baseMatrix.data();
}

const QString &BaseDataset::name() const
{
    return d->d_name;
}

void BaseDataset::setName(const QString &name)
{
    // Stored before the signal goes out, so a slot that calls name() already gets the new value.
    // The signal is also sent when the name is unchanged.
    d->d_name = name;
    emit nameChanged(d_uuid, name);
}

Project *BaseDataset::parentProject() const
{
    return d->d_parentProject;
}

void BaseDataset::setParentProject(Project *project)
{
    d->d_parentProject = project;
}

const QUuid &BaseDataset::universallyUniqueIdentifier() const
{
    return d_uuid;
}

// Replaces the matrix alone. Headers and annotations stay as they are, so the counts of the new
// matrix have to agree with the headers the dataset holds.
void BaseDataset::setBaseMatrix(const QSharedPointer<BaseMatrix> &baseMatrix)
{
    d->d_baseMatrix = baseMatrix;
}

// A new vector needs one element per item of the other dimension: with 2 row and 3 column
// identifiers, a new row has length 3 and a new column length 2.
int BaseDataset::zeroVectorLength(BaseMatrix::Orientation orientation) const
{
    // The headers, not the matrix, give the length: a matrix without rows reports no columns
    // even while the column header holds identifiers.
    return header(BaseMatrix::switchOrientation(orientation)).count(false);
}

// Call this only after the header has been changed. If "a" stood at 0 and 4 and only 0 was
// removed, the header still contains "a" and its annotations must stay for the remaining item.
void BaseDataset::removeIdentifierIfGone(const QString &identifier,
                                         BaseMatrix::Orientation orientation)
{
    if (!header(orientation).contains(identifier))
        annotations(orientation).removeIdentifier(identifier);
}

// The count before the insertion is the position just past the last item, which makes this an
// append.
void BaseDataset::appendVector(const QString &identifier, BaseMatrix::Orientation orientation)
{
    insertVector(header(orientation).count(false), identifier, orientation);
}

void BaseDataset::appendVectors(const QStringList &identifiers,
                                BaseMatrix::Orientation orientation)
{
    insertVectors(header(orientation).count(false), identifiers, orientation);
}

void BaseDataset::prependVector(const QString &identifier, BaseMatrix::Orientation orientation)
{
    insertVector(0, identifier, orientation);
}

void BaseDataset::prependVectors(const QStringList &identifiers,
                                 BaseMatrix::Orientation orientation)
{
    insertVectors(0, identifiers, orientation);
}

void BaseDataset::insertVector(int index, const QString &identifier,
                               BaseMatrix::Orientation orientation)
{
    insertVectors(index, QStringList(identifier), orientation);
}

// Names the new items and fills them with zeros. Starting empty, appending columns A and B only
// extends the column header, because the length is 0 and the matrix has no rows. Appending row r1
// then gives length 2 and inserts a 1 x 2 zero row, which brings the matrix level with both
// headers.
void BaseDataset::insertVectors(int index, const QStringList &identifiers,
                                BaseMatrix::Orientation orientation)
{
    Header &header = this->header(orientation);
    // The header places an out-of-range position at the nearest end; the matrix follows it.
    const int position = qBound(0, index, header.count(false));
    // The position has to be fixed before this call, since the count grows here. With 3 items,
    // index 9 becomes 3 and index -1 becomes 0.
    header.insert(position, identifiers);
    BaseMatrix *matrix = baseMatrix();
    // Taken from the opposite header, so the insertion above does not affect it.
    const int length = zeroVectorLength(orientation);
    // An empty vector into a matrix without rows inserts nothing; rows without elements
    // arise only where rows already exist.
    if (length == 0 && matrix->isEmpty())
        return;
    // The zero vectors are identical, so inserting each at the same position gives the same matrix
    // as inserting them in sequence. The cap keeps the position within 0..count, outside which
    // insertZeroVector changes nothing.
    for (int i = 0; i < identifiers.size(); ++i)
        matrix->insertZeroVector(qMin(position, matrix->count(orientation)), length, orientation);
}

// Appends an item with given elements instead of zeros. T selects the matching insertVector
// overload of the matrix at compile time; the return value and the error text come from the
// matrix.
template<typename T>
bool BaseDataset::appendVector(const QString &identifier, const QVector<T> &vector,
                               BaseMatrix::Orientation orientation, QString *errors)
{
    header(orientation).append(identifier);
    BaseMatrix *matrix = baseMatrix();
    // The matrix's own count is the append position here, not the header's.
    return matrix->insertVector(matrix->count(orientation), vector, orientation, errors);
}

// An index outside the header changes nothing.
void BaseDataset::removeVector(int index, BaseMatrix::Orientation orientation)
{
    Header &header = this->header(orientation);
    if (index < 0 || index >= header.count(false))
        return;
    // Copied before the removal, because afterwards this position belongs to the next item or to
    // none.
    const QString identifier = header.identifier(index);
    header.remove(index);
    baseMatrix()->removeVector(index, orientation);
    removeIdentifierIfGone(identifier, orientation);
}

// Header and matrix receive the same index list, which refers to positions before any removal.
void BaseDataset::removeVectors(const QList<int> &indexes, BaseMatrix::Orientation orientation)
{
    Header &header = this->header(orientation);
    QStringList identifiers;
    identifiers.reserve(indexes.size());
    // Identifiers are collected while the indexes still match the header. Indexes outside it have
    // no identifier to look up and are skipped here.
    for (int index : indexes) {
        if (index >= 0 && index < header.count(false))
            identifiers.append(header.identifier(index));
    }
    header.remove(indexes);
    baseMatrix()->removeVectors(indexes, orientation);
    // Runs after all removals, so an identifier that occurred several times loses its annotations
    // only if none of its items is left. qAsConst keeps the loop from detaching the list.
    for (const QString &identifier : qAsConst(identifiers))
        removeIdentifierIfGone(identifier, orientation);
}

// The matrix goes first here: the positions are looked up in the header, which can no longer
// supply them once the identifier is removed. With selectedOnly, unselected items of that name may
// remain and then keep their annotations.
void BaseDataset::removeVectors(const QString &identifier, BaseMatrix::Orientation orientation,
                                bool selectedOnly)
{
    Header &header = this->header(orientation);
    baseMatrix()->removeVectors(header.indexes(identifier, selectedOnly), orientation);
    header.remove(identifier, selectedOnly);
    removeIdentifierIfGone(identifier, orientation);
}

void BaseDataset::removeVectors(const QStringList &identifiers,
                                BaseMatrix::Orientation orientation, bool selectedOnly)
{
    Header &header = this->header(orientation);
    // Positions are resolved from the header before it changes, as in the single-identifier
    // overload.
    baseMatrix()->removeVectors(header.indexesInContinuousList(identifiers, selectedOnly),
                                orientation);
    header.remove(identifiers, selectedOnly);
    for (const QString &identifier : identifiers)
        removeIdentifierIfGone(identifier, orientation);
}

// Annotations need no change, because they follow the identifier to its new position. The update
// flag concerns the header only.
void BaseDataset::swap(int first, int second, BaseMatrix::Orientation orientation, bool update)
{
    header(orientation).swap(first, second, update);
    baseMatrix()->swap(first, second, orientation);
}

// Exchanges the roles of the two dimensions: what named and described rows now names and describes
// columns. Headers, annotations and matrix all have to turn, or lookups by index would meet the
// wrong dimension.
void BaseDataset::transpose()
{
    // Dereferencing once detaches at most once; the steps below then work on the same record.
    BaseDatasetData &data = *d;
    const Header header = data.d_verticalHeader;
    data.d_verticalHeader = data.d_horizontalHeader;
    data.d_horizontalHeader = header;
    const Annotations annotations = data.d_rowAnnotations;
    data.d_rowAnnotations = data.d_columnAnnotations;
    data.d_columnAnnotations = annotations;
    // Without a matrix the headers and annotations are still exchanged.
    if (data.d_baseMatrix)
        data.d_baseMatrix->transpose();
}

QVariant BaseDataset::annotationValue(int index, const QString &label,
                                      BaseMatrix::Orientation orientation) const
{
    return annotations(orientation).value(header(orientation).identifier(index), label);
}

// Turns the label's position into its text and leaves the lookup to the overload above.
QVariant BaseDataset::annotationValue(int index, int labelIndex,
                                      BaseMatrix::Orientation orientation) const
{
    return annotationValue(index, annotations(orientation).label(labelIndex), orientation);
}

// One item, several labels; the overload below reads one label for several items.
QList<QVariant> BaseDataset::annotationValues(int index, const QStringList &labels,
                                              BaseMatrix::Orientation orientation) const
{
    return annotations(orientation).values(header(orientation).identifier(index), labels);
}

QList<QVariant> BaseDataset::annotationValues(const QList<int> &indexes, const QString &label,
                                              BaseMatrix::Orientation orientation) const
{
    return annotations(orientation).values(header(orientation).identifiers(indexes), label);
}

// Finds the items whose annotation equals the value. The map stores the value searched for, not
// the table's own: QVariant equality can hold across numeric types, so an annotation of int 5
// found with double 5.0 is returned as 5.0.
template<>
QMap<int, QVariant> BaseDataset::indexToAnnotationValue<QVariant>(
        const QString &label, const QVariant &value, BaseMatrix::Orientation orientation,
        bool selectedOnly) const
{
    const Header &header = this->header(orientation);
    const Annotations &annotations = this->annotations(orientation);
    QMap<int, QVariant> result;
    const QList<int> indexes = header.indexes(selectedOnly);
    for (int index : indexes) {
        // The end hint makes insertion cheap while indexes ascend; in another order the map is
        // still correct, only slower to build.
        if (annotations.value(header.identifier(index), label) == value)
            result.insert(result.cend(), index, value);
    }
    return result;
}

// Groups items by the text of their annotation. If items 4, 7 and 9 carry "a", "b" and "a", the
// result is a: 4, 9 and b: 7, each list in the order of the input.
template<>
QHash<QString, QList<int>> BaseDataset::annotationValueToIndexes<QString>(
        const QList<int> &indexes, const QString &label,
        BaseMatrix::Orientation orientation) const
{
    QHash<QString, QList<int>> result;
    // Without a label the items form one group under a default-constructed key. No indexes give no
    // group at all, rather than a group with an empty list.
    if (label.isEmpty()) {
        if (!indexes.isEmpty())
            result.insert(QString(), indexes);
        return result;
    }
    const Header &header = this->header(orientation);
    const Annotations &annotations = this->annotations(orientation);
    // operator[] creates the list on first use. An invalid QVariant converts to an empty text, so
    // such items would gather under the empty key.
    for (int index : indexes)
        result[annotations.value(header.identifier(index), label).toString()].append(index);
    return result;
}

template<>
QHash<QString, QList<int>>
BaseDataset::annotationValueToIndexes<QString>(const QString &label,
                                               BaseMatrix::Orientation orientation,
                                               bool selectedOnly) const
{
    return annotationValueToIndexes<QString>(header(orientation).indexes(selectedOnly), label,
                                             orientation);
}

// As above, but items whose text is not in the allowed set are left out. An allowed text that no
// item carries gets no entry.
template<>
QHash<QString, QList<int>> BaseDataset::annotationValueToIndexes<QString>(
        const QList<int> &indexes, const QString &label, const QSet<QString> &allowed,
        BaseMatrix::Orientation orientation) const
{
    // With no label there is no text to filter by, so the allowed set is not applied and all
    // indexes stay in one group.
    if (label.isEmpty())
        return annotationValueToIndexes<QString>(indexes, label, orientation);
    QHash<QString, QList<int>> result;
    const Header &header = this->header(orientation);
    const Annotations &annotations = this->annotations(orientation);
    for (int index : indexes) {
        const QString text = annotations.value(header.identifier(index), label).toString();
        if (allowed.contains(text))
            result[text].append(index);
    }
    return result;
}

// Yields the same texts that annotationValueToIndexes uses as keys for the same indexes and label,
// including the single default key when the label is empty.
template<>
QSet<QString> BaseDataset::uniqueAnnotationValues<QString>(
        const QList<int> &indexes, const QString &label,
        BaseMatrix::Orientation orientation) const
{
    QSet<QString> result;
    if (label.isEmpty()) {
        if (!indexes.isEmpty())
            result.insert(QString());
        return result;
    }
    const Header &header = this->header(orientation);
    const Annotations &annotations = this->annotations(orientation);
    for (int index : indexes)
        result.insert(annotations.value(header.identifier(index), label).toString());
    return result;
}

template<>
QSet<QString> BaseDataset::uniqueAnnotationValues<QString>(const QString &label,
                                                          BaseMatrix::Orientation orientation,
                                                          bool selectedOnly) const
{
    return uniqueAnnotationValues<QString>(header(orientation).indexes(selectedOnly), label,
                                           orientation);
}

// The template body exists only in this source file, so the types listed here are the ones other
// translation units can link against.
#define CORVALA_INSTANTIATE_APPEND_VECTOR(T)                                                       \
    template bool BaseDataset::appendVector<T>(const QString &, const QVector<T> &,               \
                                               BaseMatrix::Orientation, QString *);
// Keep this list equal to the extern template list in the header: a type declared there but not
// instantiated here ends in an unresolved symbol.
CORVALA_INSTANTIATE_APPEND_VECTOR(short)
CORVALA_INSTANTIATE_APPEND_VECTOR(unsigned short)
CORVALA_INSTANTIATE_APPEND_VECTOR(int)
CORVALA_INSTANTIATE_APPEND_VECTOR(unsigned int)
CORVALA_INSTANTIATE_APPEND_VECTOR(long long)
CORVALA_INSTANTIATE_APPEND_VECTOR(unsigned long long)
CORVALA_INSTANTIATE_APPEND_VECTOR(float)
CORVALA_INSTANTIATE_APPEND_VECTOR(double)
CORVALA_INSTANTIATE_APPEND_VECTOR(unsigned char)
CORVALA_INSTANTIATE_APPEND_VECTOR(QString)
CORVALA_INSTANTIATE_APPEND_VECTOR(bool)
#undef CORVALA_INSTANTIATE_APPEND_VECTOR

QDataStream &operator<<(QDataStream &out, BaseDataset &dataset)
{
    // constData() avoids a detach, which plain access on this non-const dataset could cause.
    const BaseDatasetData &data = *dataset.d.constData();
    QSharedPointer<BaseMatrix> matrix = data.d_baseMatrix;
    // A dataset without a matrix is written with a substitute of element type double. The
    // substitute is local, so the dataset itself still has none afterwards.
    if (!matrix)
        matrix.reset(MatrixFactory::create(QMetaType::Double));
    RecordFrame::writeBegin(out, QStringLiteral("Dataset"));
    // The element type precedes the elements because the reader must create a matrix of that type
    // before it can read them.
    out << QStringLiteral("d_baseMatrix") << matrix->metaTypeIdentifier() << *matrix;
    out << QStringLiteral("d_verticalHeader") << data.d_verticalHeader;
    out << QStringLiteral("d_horizontalHeader") << data.d_horizontalHeader;
    out << QStringLiteral("d_columnAnnotations") << data.d_columnAnnotations;
    out << QStringLiteral("d_rowAnnotations") << data.d_rowAnnotations;
    // Neither the parent project nor the unique identifier is written. The key texts must match
    // those compared in the reader.
    out << QStringLiteral("d_name") << data.d_name;
    RecordFrame::writeEnd(out, QStringLiteral("Dataset"));
    return out;
}

// Reads into local copies and takes them over only when the record is complete and its counts
// agree, so a damaged record does not leave a half-replaced dataset.
QDataStream &operator>>(QDataStream &in, BaseDataset &dataset)
{
    const BaseDatasetData &current = *dataset.d.constData();
    // The copies start from the present values, so a field that the record does not contain keeps
    // its value.
    QSharedPointer<BaseMatrix> matrix = current.d_baseMatrix;
    Header verticalHeader = current.d_verticalHeader;
    Header horizontalHeader = current.d_horizontalHeader;
    Annotations columnAnnotations = current.d_columnAnnotations;
    Annotations rowAnnotations = current.d_rowAnnotations;
    QString name = current.d_name;
    bool unknownType = false;

    const RecordFrame::Result result =
            RecordFrame::read(in, QStringLiteral("Dataset"), [&](const QString &key) {
                if (key == QLatin1String("d_baseMatrix")) {
                    int type = 0;
                    // The key counts as handled even when its value cannot be read; matrix then
                    // keeps its earlier value.
                    if (!RecordValues::read(in, type))
                        return true;
                    // Elements are read into a new matrix, never into the current one, which has
                    // to survive a failed read.
                    QSharedPointer<BaseMatrix> made(MatrixFactory::create(type));
                    if (!made) {
                        unknownType = true;
                        in.setStatus(QDataStream::ReadCorruptData);
                        return true;
                    }
                    // Assigned before the elements are read, so that the element type is known to
                    // the fallback below even if reading them fails.
                    matrix = made;
                    in >> *matrix;
                    return true;
                }
                if (key == QLatin1String("d_verticalHeader")) {
                    in >> verticalHeader;
                    return true;
                }
                if (key == QLatin1String("d_horizontalHeader")) {
                    in >> horizontalHeader;
                    return true;
                }
                if (key == QLatin1String("d_columnAnnotations")) {
                    in >> columnAnnotations;
                    return true;
                }
                if (key == QLatin1String("d_rowAnnotations")) {
                    in >> rowAnnotations;
                    return true;
                }
                // The result of the read is deliberately overridden: true says that the key was
                // recognised, not that its value was good.
                if (key == QLatin1String("d_name"))
                    return RecordValues::read(in, name) || true;
                return false;
            });
    // No field is taken over and no fallback matrix is made, so the dataset is exactly as before.
    if (result == RecordFrame::Absent)
        return in;

    BaseDatasetData &data = *dataset.d;
    // The matrix can still be null here if the dataset had none and the record brought none; that
    // counts as inconsistent.
    bool consistent = result == RecordFrame::Complete && matrix;
    if (consistent) {
        const int rows = verticalHeader.count(false);
        const int columns = horizontalHeader.count(false);
        // A matrix without rows fits headers of which at least one is empty: insertVectors leaves
        // 3 rows and 0 columns in that state. With 3 rows and 2 columns an empty matrix is
        // rejected, and a filled one must count exactly 3 and 2.
        consistent = matrix->isEmpty()
                ? (rows == 0 || columns == 0)
                : (matrix->count(BaseMatrix::row) == rows
                   && matrix->count(BaseMatrix::column) == columns);
    }
    if (!consistent) {
        if (in.status() == QDataStream::Ok)
            in.setStatus(QDataStream::ReadCorruptData);
        // Never a dataset without a matrix: the caller drops it, but nothing may meet a null.
        if (!data.d_baseMatrix) {
            // Keeps the element type of the record if a matrix of that type could be created,
            // otherwise falls back to double. A fresh matrix is used instead of the one read,
            // whose counts may not fit the headers that stay in place.
            const int type = (matrix && !unknownType) ? matrix->metaTypeIdentifier()
                                                      : int(QMetaType::Double);
            data.d_baseMatrix.reset(MatrixFactory::create(type));
        }
        return in;
    }
    // Takes over the fields together. The parent project and unique identifier stay, and
    // nameChanged is not emitted although the name may differ.
    data.d_baseMatrix = matrix;
    data.d_verticalHeader = verticalHeader;
    data.d_horizontalHeader = horizontalHeader;
    data.d_columnAnnotations = columnAnnotations;
    data.d_rowAnnotations = rowAnnotations;
    data.d_name = name;
    return in;
}
