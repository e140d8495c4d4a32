/*
 * Declares a dataset as a QObject around a shared data record, with editing methods that address a
 * dimension by orientation and query templates that join header positions to annotations. Most
 * query templates have no body here; their usable types are the specialisations declared below the
 * class, while the tuple queries are defined inline for free choice of types. Code that edits a
 * header or the matrix through the accessors bypasses the coordinated methods and has to keep the
 * counts matched itself. A matrix is supplied through a protected setter or by reading from a
 * stream.
 */
#ifndef BASEDATASET_H
#define BASEDATASET_H

#include "annotations.h"
#include "basematrix.h"
#include "header.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QVector>

#include <tuple>

class Project;
class QDataStream;

// The state behind a dataset. Copying this record, as a detach would, copies the matrix pointer
// but not the matrix, so both copies would refer to the same elements.
class BaseDatasetData : public QSharedData
{
public:
    // Identifiers of the rows; entry i names matrix row i once the matrix has elements. The
    // horizontal header does the same for columns.
    Header d_verticalHeader;
    Header d_horizontalHeader;
    // Shared with nothing but copies of this record; freed with the last of them.
    QSharedPointer<BaseMatrix> d_baseMatrix;
    // Keyed by identifier, which is why swapping two items leaves these tables alone.
    Annotations d_columnAnnotations;
    Annotations d_rowAnnotations;
    // Also remains in place when a record read into a new dataset has no name field.
    QString d_name = QStringLiteral("New dataset");
    // Guarded: a dataset may outlive the project it was removed from.
    QPointer<Project> d_parentProject;
};

// A named matrix with a header and an annotation table per dimension. Edits change header,
// matrix and annotations of one dimension together so that they stay in step.
class BaseDataset : public QObject
{
    Q_OBJECT

public:
    // Leaves the matrix null; methods that edit rows or columns dereference it without a check,
    // apart from transpose().
    explicit BaseDataset(QObject *parent = nullptr);
    // A dataset is never copied: two datasets over one matrix would drift out of step.
    BaseDataset(const BaseDataset &) = delete;
    BaseDataset &operator=(const BaseDataset &) = delete;
    ~BaseDataset() override;

    // The reference allows changes to the header alone. Adding or removing entries through it
    // leaves the matrix at its old size.
    Header &header(BaseMatrix::Orientation orientation);
    const Header &header(BaseMatrix::Orientation orientation) const;
    Annotations &annotations(BaseMatrix::Orientation orientation);
    const Annotations &annotations(BaseMatrix::Orientation orientation) const;
    // Not owned by the caller; do not delete it or keep it across a replacement of the matrix.
    BaseMatrix *baseMatrix();
    const BaseMatrix *baseMatrix() const;
    const QString &name() const;
    Project *parentProject() const;
    // Only stores the pointer; it does not register the dataset with the project.
    void setParentProject(Project *project);
    const QUuid &universallyUniqueIdentifier() const;

    // The overloads without a vector argument add zero-filled items and end in insertVectors.
    void appendVector(const QString &identifier, BaseMatrix::Orientation orientation);
    void appendVectors(const QStringList &identifiers, BaseMatrix::Orientation orientation);
    void prependVector(const QString &identifier, BaseMatrix::Orientation orientation);
    void prependVectors(const QStringList &identifiers, BaseMatrix::Orientation orientation);
    void insertVector(int index, const QString &identifier, BaseMatrix::Orientation orientation);
    // An index below 0 inserts at the front, one beyond the end appends. The new items take
    // consecutive header positions from there.
    void insertVectors(int index, const QStringList &identifiers,
                       BaseMatrix::Orientation orientation);
    // Usable for the element types listed at the end of this header. The return value is the
    // matrix's answer, and errors is passed on to it.
    template<typename T>
    bool appendVector(const QString &identifier, const QVector<T> &vector,
                      BaseMatrix::Orientation orientation, QString *errors = nullptr);

    // Ignores an index outside the header. Annotations go too, unless another item has the same
    // identifier.
    void removeVector(int index, BaseMatrix::Orientation orientation);
    void removeVectors(const QList<int> &indexes, BaseMatrix::Orientation orientation);
    // Affects all items with this identifier, or only the selected ones among them.
    void removeVectors(const QString &identifier, BaseMatrix::Orientation orientation,
                       bool selectedOnly);
    void removeVectors(const QStringList &identifiers, BaseMatrix::Orientation orientation,
                       bool selectedOnly);
    // The update flag is handed to the header; the matrix swap does not depend on it.
    void swap(int first, int second, BaseMatrix::Orientation orientation, bool update);
    void transpose();

    // Annotation values of items addressed by index.
    QVariant annotationValue(int index, const QString &label,
                             BaseMatrix::Orientation orientation) const;
    // labelIndex is a position among the labels of this dimension's table, not an item index.
    QVariant annotationValue(int index, int labelIndex, BaseMatrix::Orientation orientation) const;
    QList<QVariant> annotationValues(int index, const QStringList &labels,
                                     BaseMatrix::Orientation orientation) const;
    QList<QVariant> annotationValues(const QList<int> &indexes, const QString &label,
                                     BaseMatrix::Orientation orientation) const;

    // Declared without a body; QVariant is the type specialised below. Items whose annotation
    // differs from the value have no entry.
    template<typename T>
    QMap<int, T> indexToAnnotationValue(const QString &label, const T &value,
                                        BaseMatrix::Orientation orientation,
                                        bool selectedOnly) const;

    // QString is the key type specialised below. The indexes are not checked against the header
    // here, so callers pass valid positions.
    template<typename T>
    QHash<T, QList<int>> annotationValueToIndexes(const QList<int> &indexes, const QString &label,
                                                  BaseMatrix::Orientation orientation) const;
    template<typename T>
    QHash<T, QList<int>> annotationValueToIndexes(const QString &label,
                                                  BaseMatrix::Orientation orientation,
                                                  bool selectedOnly) const;
    // An empty label bypasses the allowed set and returns all indexes as one group.
    template<typename T>
    QHash<T, QList<int>> annotationValueToIndexes(const QList<int> &indexes, const QString &label,
                                                  const QSet<T> &allowed,
                                                  BaseMatrix::Orientation orientation) const;

    // An empty label yields one default value if there are indexes and an empty set if there are
    // none.
    template<typename T>
    QSet<T> uniqueAnnotationValues(const QList<int> &indexes, const QString &label,
                                   BaseMatrix::Orientation orientation) const;
    template<typename T>
    QSet<T> uniqueAnnotationValues(const QString &label, BaseMatrix::Orientation orientation,
                                   bool selectedOnly) const;

    // Per index the typed values of several labels; indexes whose values fail to read or are
    // not allowed are left out.
    template<typename T1, typename T2, typename T3>
    QMap<int, std::tuple<T1, T2, T3>>
    indexToAnnotationValues(const QList<int> &indexes, const QString &label1,
                            const QSet<T1> &allowed1, const QString &label2,
                            const QSet<T2> &allowed2, const QString &label3,
                            const QSet<T3> &allowed3, BaseMatrix::Orientation orientation) const
    {
        const Header &header = this->header(orientation);
        const Annotations &annotations = this->annotations(orientation);
        QMap<int, std::tuple<T1, T2, T3>> result;
        for (int index : indexes) {
            // Value-initialised afresh for each index, so nothing read for one item carries over
            // to the next.
            std::tuple<T1, T2, T3> values {};
            if (annotations.values(header.identifier(index), label1, allowed1, label2, allowed2,
                                   label3, allowed3, values))
                result.insert(index, values);
        }
        // The map is ordered by index whatever the order of the input, and an index given twice
        // appears once.
        return result;
    }
    // Same procedure with a fourth label: an item is kept only if the table lookup accepts all
    // four values together.
    template<typename T1, typename T2, typename T3, typename T4>
    QMap<int, std::tuple<T1, T2, T3, T4>>
    indexToAnnotationValues(const QList<int> &indexes, const QString &label1,
                            const QSet<T1> &allowed1, const QString &label2,
                            const QSet<T2> &allowed2, const QString &label3,
                            const QSet<T3> &allowed3, const QString &label4,
                            const QSet<T4> &allowed4, BaseMatrix::Orientation orientation) const
    {
        const Header &header = this->header(orientation);
        const Annotations &annotations = this->annotations(orientation);
        QMap<int, std::tuple<T1, T2, T3, T4>> result;
        for (int index : indexes) {
            std::tuple<T1, T2, T3, T4> values {};
            if (annotations.values(header.identifier(index), label1, allowed1, label2, allowed2,
                                   label3, allowed3, label4, allowed4, values))
                result.insert(index, values);
        }
        return result;
    }

public slots:
    void setName(const QString &name);

signals:
    // Carries the identifier so that a receiver connected to several datasets can tell which one
    // was renamed.
    void nameChanged(QUuid uuid, QString name);

protected:
    // For subclasses, which decide on the element type by the matrix they hand over.
    void setBaseMatrix(const QSharedPointer<BaseMatrix> &baseMatrix);

private:
    int zeroVectorLength(BaseMatrix::Orientation orientation) const;
    // Depends on the header already being changed, so call it last in a removal.
    void removeIdentifierIfGone(const QString &identifier, BaseMatrix::Orientation orientation);

    QSharedDataPointer<BaseDatasetData> d;
    // Outside the shared record, so reading a dataset from a stream does not alter it.
    QUuid d_uuid;

    // Friends, because they work on the record directly: writing avoids a detach and reading
    // replaces the fields in one go.
    friend QDataStream &operator<<(QDataStream &out, BaseDataset &dataset);
    friend QDataStream &operator>>(QDataStream &in, BaseDataset &dataset);
};

// These specialisations must be declared before their first use; otherwise a caller would
// implicitly instantiate the bodiless primary template.
template<>
QMap<int, QVariant> BaseDataset::indexToAnnotationValue<QVariant>(
        const QString &label, const QVariant &value, BaseMatrix::Orientation orientation,
        bool selectedOnly) const;
template<>
QHash<QString, QList<int>> BaseDataset::annotationValueToIndexes<QString>(
        const QList<int> &indexes, const QString &label,
        BaseMatrix::Orientation orientation) const;
template<>
QHash<QString, QList<int>>
BaseDataset::annotationValueToIndexes<QString>(const QString &label,
                                               BaseMatrix::Orientation orientation,
                                               bool selectedOnly) const;
template<>
QHash<QString, QList<int>> BaseDataset::annotationValueToIndexes<QString>(
        const QList<int> &indexes, const QString &label, const QSet<QString> &allowed,
        BaseMatrix::Orientation orientation) const;
template<>
QSet<QString> BaseDataset::uniqueAnnotationValues<QString>(
        const QList<int> &indexes, const QString &label,
        BaseMatrix::Orientation orientation) const;
template<>
QSet<QString> BaseDataset::uniqueAnnotationValues<QString>(const QString &label,
                                                          BaseMatrix::Orientation orientation,
                                                          bool selectedOnly) const;

// Tells including files not to instantiate the template themselves but to link to the
// instantiation in the source file.
#define CORVALA_DECLARE_APPEND_VECTOR(T)                                                           \
    extern template bool BaseDataset::appendVector<T>(const QString &, const QVector<T> &,        \
                                                      BaseMatrix::Orientation, QString *);
// A type added here needs its counterpart in the source file's list, and the matrix interface must
// have an insertVector overload for it.
CORVALA_DECLARE_APPEND_VECTOR(short)
CORVALA_DECLARE_APPEND_VECTOR(unsigned short)
CORVALA_DECLARE_APPEND_VECTOR(int)
CORVALA_DECLARE_APPEND_VECTOR(unsigned int)
CORVALA_DECLARE_APPEND_VECTOR(long long)
CORVALA_DECLARE_APPEND_VECTOR(unsigned long long)
CORVALA_DECLARE_APPEND_VECTOR(float)
CORVALA_DECLARE_APPEND_VECTOR(double)
CORVALA_DECLARE_APPEND_VECTOR(unsigned char)
CORVALA_DECLARE_APPEND_VECTOR(QString)
CORVALA_DECLARE_APPEND_VECTOR(bool)
#undef CORVALA_DECLARE_APPEND_VECTOR

QDataStream &operator<<(QDataStream &out, BaseDataset &dataset);
// On failure the previous contents stay and the stream status reports the error; check the status,
// since the dataset itself gives no sign.
QDataStream &operator>>(QDataStream &in, BaseDataset &dataset);

#endif // BASEDATASET_H
