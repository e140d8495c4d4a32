#ifndef BASEMATRIX_H
#define BASEMATRIX_H

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QVariant>
#include <QVector>

class QDataStream;

class BaseMatrixData : public QSharedData
{
public:
    int d_columnCount = 0;
    int d_metaTypeIdentifier = 0;
    int d_rowCount = 0;
};

// Declares the four accessors of one target type, in the fixed order of the interface.
#define CORVALA_BASEMATRIX_ACCESSORS(X, U)                                                         \
    virtual QVector<U> vectorOf##X(int index, Orientation orientation) const = 0;                  \
    virtual QVector<U> vectorOf##X(int index, const QList<int> &items, Orientation orientation)    \
        const                                                                                      \
        = 0;                                                                                       \
    virtual QVector<QVector<U>> vectorsOf##X(const QList<int> &indexes, Orientation orientation)   \
        const                                                                                      \
        = 0;                                                                                       \
    virtual QVector<QVector<U>> vectorsOf##X(                                                      \
        const QList<int> &indexes, const QList<int> &items, Orientation orientation) const         \
        = 0;

// The element-type independent interface of a typed matrix. The counts always follow the
// elements: the row count is the number of rows held, the column count the length of every
// row (0 when there are no rows).
class BaseMatrix : public QObject
{
    Q_OBJECT

public:
    enum Orientation { row = 0, column = 1 };

    static Orientation switchOrientation(Orientation orientation);
    static QString orientationToString(Orientation orientation);

    explicit BaseMatrix(QObject *parent = nullptr);
    ~BaseMatrix() override;

    int count(Orientation orientation) const;
    bool isEmpty() const;
    bool areValidIndexes(int row, int column) const;
    int metaTypeIdentifier() const;
    QString metaTypeName() const;

    void appendVector(Orientation orientation);
    void appendVectors(int n, Orientation orientation);
    void insertVectors(int index, int n, Orientation orientation);
    void prependVector(Orientation orientation);
    void prependVectors(int n, Orientation orientation);

    virtual void insertVector(int index, Orientation orientation) = 0;
    virtual bool insertVector(
        int index, const QVector<short> &vector, Orientation orientation, QString *errors = nullptr)
        = 0;
    virtual bool insertVector(int index, const QVector<unsigned short> &vector,
        Orientation orientation, QString *errors = nullptr)
        = 0;
    virtual bool insertVector(
        int index, const QVector<int> &vector, Orientation orientation, QString *errors = nullptr)
        = 0;
    virtual bool insertVector(int index, const QVector<unsigned int> &vector,
        Orientation orientation, QString *errors = nullptr)
        = 0;
    virtual bool insertVector(int index, const QVector<long long> &vector, Orientation orientation,
        QString *errors = nullptr)
        = 0;
    virtual bool insertVector(int index, const QVector<unsigned long long> &vector,
        Orientation orientation, QString *errors = nullptr)
        = 0;
    virtual bool insertVector(
        int index, const QVector<float> &vector, Orientation orientation, QString *errors = nullptr)
        = 0;
    virtual bool insertVector(int index, const QVector<double> &vector, Orientation orientation,
        QString *errors = nullptr)
        = 0;
    virtual bool insertVector(int index, const QVector<unsigned char> &vector,
        Orientation orientation, QString *errors = nullptr)
        = 0;
    virtual bool insertVector(
        int index, const QVector<QChar> &vector, Orientation orientation, QString *errors = nullptr)
        = 0;
    virtual bool insertVector(int index, const QVector<QString> &vector, Orientation orientation,
        QString *errors = nullptr)
        = 0;
    virtual bool insertVector(
        int index, const QVector<bool> &vector, Orientation orientation, QString *errors = nullptr)
        = 0;
    virtual void removeVector(int index, Orientation orientation) = 0;
    virtual void removeVectors(QList<int> indexes, Orientation orientation) = 0;
    virtual void swap(int first, int second, Orientation orientation) = 0;
    virtual void setValueAsVariant(int row, int column, const QVariant &value) = 0;
    virtual void transpose() = 0;
    virtual QSet<QString> uniqueValuesOfQString() const = 0;
    virtual QVariant valueAsVariant(int row, int column) const = 0;

    CORVALA_BASEMATRIX_ACCESSORS(Short, short)
    CORVALA_BASEMATRIX_ACCESSORS(UnsignedShort, unsigned short)
    CORVALA_BASEMATRIX_ACCESSORS(Int, int)
    CORVALA_BASEMATRIX_ACCESSORS(UnsignedInt, unsigned int)
    CORVALA_BASEMATRIX_ACCESSORS(LongLong, long long)
    CORVALA_BASEMATRIX_ACCESSORS(UnsignedLongLong, unsigned long long)
    CORVALA_BASEMATRIX_ACCESSORS(Float, float)
    CORVALA_BASEMATRIX_ACCESSORS(Double, double)
    CORVALA_BASEMATRIX_ACCESSORS(QChar, QChar)
    CORVALA_BASEMATRIX_ACCESSORS(UnsignedChar, unsigned char)
    CORVALA_BASEMATRIX_ACCESSORS(QString, QString)
    CORVALA_BASEMATRIX_ACCESSORS(Bool, bool)
    CORVALA_BASEMATRIX_ACCESSORS(QVariant, QVariant)

    // The matrix record. Writing does not change the matrix. Reading a damaged record (cut
    // short, counts that disagree with the table or exceed the bytes left) leaves the matrix
    // as it was and sets the stream status to ReadPastEnd or ReadCorruptData; a stream that
    // does not start with the begin marker is left at its position with status Ok.
    virtual QDataStream &writeToDataStream(QDataStream &out) const = 0;
    virtual QDataStream &readFromDataStream(QDataStream &in) = 0;

    // Inserts a vector of `length` zero elements. Unlike insertVector(index, orientation) it
    // takes its length from the caller, so that a dataset can grow a matrix in step with its
    // headers: a row of length 0 is accepted while the matrix has no columns (it then holds
    // rows without elements). A length that does not match the other dimension of a matrix
    // with elements, or a position outside 0..count, changes nothing.
    virtual void insertZeroVector(int index, int length, Orientation orientation) = 0;

protected:
    void setMetaTypeIdentifier(int metaTypeIdentifier);
    void setCounts(int rowCount, int columnCount);

private:
    QSharedDataPointer<BaseMatrixData> d_baseMatrixData;
};

#undef CORVALA_BASEMATRIX_ACCESSORS

Q_DECLARE_METATYPE(BaseMatrix::Orientation)

QDataStream &operator<<(QDataStream &out, const BaseMatrix &matrix);
QDataStream &operator>>(QDataStream &in, BaseMatrix &matrix);

#endif // BASEMATRIX_H
