/*
 * Checks a matrix of rows whose element type is chosen at run time: inserting, removing, swapping,
 * transposing, and reading or writing single values. Most tests run once per type identifier the
 * factory lists and work through the base class, comparing rows as texts so that the same code
 * serves all types. The others use typed matrices to compare exact elements. Many cases concern
 * the shape: a matrix can have rows without columns, but no columns without rows.
 */
#include "matrix.h"
#include "matrixfactory.h"

#include <QtTest>

#include <cmath>
#include <memory>

namespace {

using Rows = QVector<QVector<int>>;

// The caller owns the matrix, since it is created without a parent.
std::unique_ptr<BaseMatrix> make(int id)
{
    return std::unique_ptr<BaseMatrix>(MatrixFactory::create(id));
}

// m x n matrix of r*10 + c + 1, inserted row by row as int vectors.
std::unique_ptr<BaseMatrix> filled(int id, int m, int n)
{
    // The first row inserted into the empty matrix sets the column count. For 2 x 3 the rows are
    // 1, 2, 3 and 11, 12, 13, converted to the element type.
    std::unique_ptr<BaseMatrix> matrix = make(id);
    for (int r = 0; r < m; ++r) {
        QVector<int> values;
        for (int c = 0; c < n; ++c)
            values.append(r * 10 + c + 1);
        matrix->insertVector(r, values, BaseMatrix::row);
    }
    return matrix;
}

// Gives the matrix row by row as strings, so that contents can be compared without knowing the
// element type.
QVector<QVector<QString>> texts(const BaseMatrix &matrix)
{
    QList<int> rows;
    for (int r = 0; r < matrix.count(BaseMatrix::row); ++r)
        rows.append(r);
    return matrix.vectorsOfQString(rows, BaseMatrix::row);
}

// Adds one row per type the factory supports, so a type added there is covered by all tests that
// use this table.
void addTypes()
{
    QTest::addColumn<int>("id");
    for (int id : MatrixFactory::metaTypeIdentifiers())
        QTest::newRow(QMetaType::typeName(id)) << id;
}

// A macro and not a function, because a failing QCOMPARE returns from the function it stands in;
// inside a helper it would end only the helper and the test would go on. The do-while makes it a
// single statement.
#define COMPARE_COUNTS(matrix, rows, columns)                                                      \
    do {                                                                                           \
        QCOMPARE((matrix).count(BaseMatrix::row), rows);                                           \
        QCOMPARE((matrix).count(BaseMatrix::column), columns);                                     \
    } while (false)

} // namespace

class TestMatrix : public QObject
{
    Q_OBJECT

private slots:
    void orientation();
    void newMatrix_data()
    {
        addTypes();
    }
    void newMatrix();
    void emptyVectorsChangeNothing_data()
    {
        addTypes();
    }
    void emptyVectorsChangeNothing();
    void columnIntoEmptyMatrix_data()
    {
        addTypes();
    }
    void columnIntoEmptyMatrix();
    void removeVectorsWithRepeats_data()
    {
        addTypes();
    }
    void removeVectorsWithRepeats();
    void positionsOutsideChangeNothing_data()
    {
        addTypes();
    }
    void positionsOutsideChangeNothing();
    void removingLastRowEmptiesMatrix_data()
    {
        addTypes();
    }
    void removingLastRowEmptiesMatrix();
    void removingEveryColumnKeepsRows_data()
    {
        addTypes();
    }
    void removingEveryColumnKeepsRows();
    void transpose_data()
    {
        addTypes();
    }
    void transpose();
    void columnRemovalMatchesOneByOne_data();
    void columnRemovalMatchesOneByOne();
    void insertAndSwap();
    void mismatchedVectorIsRefused();
    void insertZeroVector_data()
    {
        addTypes();
    }
    void insertZeroVector();
    void valueAsVariantTypes_data();
    void valueAsVariantTypes();
    void setValueAsVariant();
    void typedInsertReportsConversion();
};

void TestMatrix::orientation()
{
    QCOMPARE(BaseMatrix::switchOrientation(BaseMatrix::row), BaseMatrix::column);
    QCOMPARE(BaseMatrix::switchOrientation(BaseMatrix::column), BaseMatrix::row);
    QCOMPARE(BaseMatrix::orientationToString(BaseMatrix::row), QStringLiteral("row"));
    QCOMPARE(BaseMatrix::orientationToString(BaseMatrix::column), QStringLiteral("column"));
    // Declared as a metatype, so that it can travel in a QVariant and in queued signals.
    const QVariant variant = QVariant::fromValue(BaseMatrix::column);
    QCOMPARE(variant.userType(), qMetaTypeId<BaseMatrix::Orientation>());
    QCOMPARE(variant.value<BaseMatrix::Orientation>(), BaseMatrix::column);
}

void TestMatrix::newMatrix()
{
    QFETCH(int, id);
    QObject parent;
    // The parent on the stack deletes this matrix when the test ends, so a plain pointer is enough
    // here.
    BaseMatrix *matrix = MatrixFactory::create(id, &parent);
    QVERIFY(matrix);
    QCOMPARE(matrix->parent(), &parent);
    QCOMPARE(matrix->metaTypeIdentifier(), id);
    QCOMPARE(matrix->metaTypeName(), QString::fromLatin1(QMetaType::typeName(id)));
    COMPARE_COUNTS(*matrix, 0, 0);
    QVERIFY(matrix->isEmpty());
    // A new zero vector takes its length from the other dimension. That is 0 in an empty matrix,
    // so none of these calls changes it.
    matrix->appendVector(BaseMatrix::row);
    matrix->appendVectors(3, BaseMatrix::column);
    matrix->prependVector(BaseMatrix::row);
    matrix->insertVectors(0, 2, BaseMatrix::row);
    COMPARE_COUNTS(*matrix, 0, 0);
    QVERIFY(matrix->isEmpty());
    // The factory has no matrix for this identifier and returns a null pointer.
    QVERIFY(!MatrixFactory::create(41));
}

void TestMatrix::emptyVectorsChangeNothing()
{
    QFETCH(int, id);
    auto matrix = make(id);
    // The old text must be gone after a successful call, which sets the string to null.
    QString errors = QStringLiteral("junk");
    QVERIFY(matrix->insertVector(0, QVector<double>(), BaseMatrix::row, &errors));
    QVERIFY(errors.isNull());
    QVERIFY(matrix->insertVector(0, QVector<QString>(), BaseMatrix::column));
    COMPARE_COUNTS(*matrix, 0, 0);
    QVERIFY(matrix->isEmpty());

    auto full = filled(id, 2, 3);
    // An empty vector counts as nothing to insert and succeeds, even though its length does not
    // match the 2 rows.
    QVERIFY(full->insertVector(1, QVector<short>(), BaseMatrix::column));
    COMPARE_COUNTS(*full, 2, 3);
}

void TestMatrix::columnIntoEmptyMatrix()
{
    QFETCH(int, id);
    auto matrix = make(id);
    // The position does not matter while the matrix is empty: 5 is accepted and the vector becomes
    // column 0. Its three elements create the three rows.
    QVERIFY(matrix->insertVector(5, QVector<int> { 1, 2, 3 }, BaseMatrix::column));
    COMPARE_COUNTS(*matrix, 3, 1);
    QCOMPARE(matrix->vectorOfInt(0, BaseMatrix::column).size(), 3);

    auto rowMatrix = make(id);
    QVERIFY(rowMatrix->insertVector(0, QVector<int> { 1, 2, 3, 4 }, BaseMatrix::row));
    COMPARE_COUNTS(*rowMatrix, 1, 4);
}

void TestMatrix::removeVectorsWithRepeats()
{
    QFETCH(int, id);
    auto matrix = filled(id, 5, 2);
    const auto before = texts(*matrix);
    // Works like single removals in descending order: 2, 2, 0. The second 2 hits the row that
    // moved up, original row 3, so original rows 1 and 4 remain.
    matrix->removeVectors({ 2, 0, 2 }, BaseMatrix::row);
    COMPARE_COUNTS(*matrix, 2, 2);
    QCOMPARE(texts(*matrix), (QVector<QVector<QString>> { before.at(1), before.at(4) }));

    matrix = filled(id, 5, 2);
    // After the first removal only rows 0 to 3 are left, so the second 4 is outside and is
    // ignored.
    matrix->removeVectors({ 4, 4 }, BaseMatrix::row);
    COMPARE_COUNTS(*matrix, 4, 2);
    QCOMPARE(texts(*matrix), before.mid(0, 4));
}

void TestMatrix::positionsOutsideChangeNothing()
{
    QFETCH(int, id);
    auto matrix = filled(id, 5, 2);
    const auto before = texts(*matrix);
    matrix->removeVector(7, BaseMatrix::row);
    // 5 equals the row count and is the first position outside; the same holds for column 2 below.
    matrix->removeVector(5, BaseMatrix::row);
    matrix->removeVector(-1, BaseMatrix::column);
    matrix->removeVector(2, BaseMatrix::column);
    matrix->swap(0, 9, BaseMatrix::row);
    matrix->swap(-1, 0, BaseMatrix::column);
    matrix->swap(1, 1, BaseMatrix::row);
    matrix->removeVectors({ 9, -3, 5 }, BaseMatrix::row);
    matrix->removeVectors({}, BaseMatrix::column);
    COMPARE_COUNTS(*matrix, 5, 2);
    QCOMPARE(texts(*matrix), before);
}

void TestMatrix::removingLastRowEmptiesMatrix()
{
    QFETCH(int, id);
    auto matrix = filled(id, 1, 3);
    matrix->removeVector(0, BaseMatrix::row);
    // The column count is not kept without rows, so 1 x 3 becomes 0 x 0, and a column of any
    // length is accepted next.
    COMPARE_COUNTS(*matrix, 0, 0);
    QVERIFY(matrix->isEmpty());
    QVERIFY(matrix->insertVector(0, QVector<int> { 1, 2 }, BaseMatrix::column));
    COMPARE_COUNTS(*matrix, 2, 1);
}

void TestMatrix::removingEveryColumnKeepsRows()
{
    QFETCH(int, id);
    auto matrix = filled(id, 3, 2);
    matrix->removeVectors({ 0, 1 }, BaseMatrix::column);
    // Rows outlive their last column: the matrix is 3 x 0 and not empty.
    COMPARE_COUNTS(*matrix, 3, 0);
    QVERIFY(!matrix->isEmpty());
    // A row appended to a 3 x 0 matrix would have no elements, so nothing is added. A column has
    // length 3 and is added.
    matrix->appendVector(BaseMatrix::row);
    COMPARE_COUNTS(*matrix, 3, 0);
    matrix->appendVector(BaseMatrix::column);
    COMPARE_COUNTS(*matrix, 3, 1);
    for (int r = 0; r < 3; ++r) {
        // The new column holds the default of its type: a null string, a null character or 0.
        const QVariant value = matrix->valueAsVariant(r, 0);
        if (id == QMetaType::QString)
            QVERIFY(value.toString().isNull());
        else if (id == QMetaType::QChar)
            QCOMPARE(value.toChar(), QChar());
        else
            QCOMPARE(value.toDouble(), 0.0);
    }
}

void TestMatrix::transpose()
{
    QFETCH(int, id);
    auto matrix = filled(id, 2, 3);
    const auto before = texts(*matrix);
    matrix->transpose();
    COMPARE_COUNTS(*matrix, 3, 2);
    const auto after = texts(*matrix);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            QCOMPARE(after.at(j).at(i), before.at(i).at(j));

    auto rowsOnly = filled(id, 3, 2);
    rowsOnly->removeVectors({ 1, 0 }, BaseMatrix::column);
    COMPARE_COUNTS(*rowsOnly, 3, 0);
    // The transpose of 3 x 0 would have 0 rows and 3 columns, which cannot be represented, so the
    // matrix becomes empty.
    rowsOnly->transpose();
    COMPARE_COUNTS(*rowsOnly, 0, 0);
    QVERIFY(rowsOnly->isEmpty());

    auto empty = make(id);
    empty->transpose();
    COMPARE_COUNTS(*empty, 0, 0);
}

void TestMatrix::columnRemovalMatchesOneByOne_data()
{
    QTest::addColumn<QList<int>>("indexes");
    QTest::newRow("every second") << QList<int> { 0, 2, 4, 6 };
    // Removes 3 three times, which takes the original 3, 4 and 5, and then 1; 0, 2 and 6 remain.
    QTest::newRow("repeats") << QList<int> { 3, 3, 3, 1 };
    // The first 6 removes the last vector, the other two are then outside, and 5 removes the new
    // last one; 0 to 4 remain.
    QTest::newRow("repeats run out") << QList<int> { 6, 6, 6, 5 };
    // Only 2 lies within 0 to 6; 7 is just past the end.
    QTest::newRow("outside and negative") << QList<int> { -1, 9, 2, 7 };
    // The repeated 2, 1 and 0 each find nothing left at their position, so every vector is
    // removed.
    QTest::newRow("all twice") << QList<int> { 0, 1, 2, 3, 4, 5, 6, 0, 1, 2 };
}

void TestMatrix::columnRemovalMatchesOneByOne()
{
    QFETCH(QList<int>, indexes);
    for (BaseMatrix::Orientation o : { BaseMatrix::row, BaseMatrix::column }) {
        Matrix<int> fast;
        Matrix<int> reference;
        for (int r = 0; r < 7; ++r) {
            QVector<int> values;
            for (int c = 0; c < 7; ++c)
                values.append(r * 10 + c);
            fast.insertVector(r, values, BaseMatrix::row);
            reference.insertVector(r, values, BaseMatrix::row);
        }
        // The reference: one removal per entry, in descending order.
        QList<int> sorted = indexes;
        // Going from high to low keeps the smaller positions still to be removed from shifting.
        std::sort(sorted.begin(), sorted.end(), std::greater<int>());
        for (int entry : sorted)
            reference.removeVector(entry, o);
        fast.removeVectors(indexes, o);
        // The counts are compared as well as the elements, so that shapes without any elements are
        // told apart too.
        QCOMPARE(fast.elements(), reference.elements());
        QCOMPARE(fast.count(BaseMatrix::row), reference.count(BaseMatrix::row));
        QCOMPARE(fast.count(BaseMatrix::column), reference.count(BaseMatrix::column));
    }
}

void TestMatrix::insertAndSwap()
{
    Matrix<int> matrix;
    matrix.insertVector(0, QVector<int> { 1, 2 }, BaseMatrix::row);
    // Inserting at 0 pushes the first row down, giving 3, 4 above 1, 2. The column at 1 then puts
    // 5 and 6 between them.
    matrix.insertVector(0, QVector<int> { 3, 4 }, BaseMatrix::row);
    matrix.insertVector(1, QVector<int> { 5, 6 }, BaseMatrix::column);
    QCOMPARE(matrix.elements(), (Rows { { 3, 5, 4 }, { 1, 6, 2 } }));
    matrix.prependVector(BaseMatrix::column);
    matrix.appendVector(BaseMatrix::row);
    QCOMPARE(matrix.elements(), (Rows { { 0, 3, 5, 4 }, { 0, 1, 6, 2 }, { 0, 0, 0, 0 } }));
    // Brings the zero row to the top and 3, 5, 4 to the bottom. Swapping columns 1 and 3 then
    // reverses the last three values of each row.
    matrix.swap(0, 2, BaseMatrix::row);
    matrix.swap(1, 3, BaseMatrix::column);
    QCOMPARE(matrix.elements(), (Rows { { 0, 0, 0, 0 }, { 0, 2, 6, 1 }, { 0, 4, 5, 3 } }));
    // Two columns make 3 x 4 into 3 x 6, and the row added next makes it 4 x 6.
    matrix.insertVectors(1, 2, BaseMatrix::column);
    matrix.prependVectors(1, BaseMatrix::row);
    COMPARE_COUNTS(matrix, 4, 6);
}

void TestMatrix::mismatchedVectorIsRefused()
{
    Matrix<double> matrix;
    matrix.insertVector(0, QVector<double> { 1, 2, 3 }, BaseMatrix::row);
    // The matrix is 1 x 3. The next calls are refused for a row of 2 elements, a column of 2, a
    // column position past 3 and a row position past 1.
    matrix.insertVector(1, QVector<double> { 1, 2 }, BaseMatrix::row);
    matrix.insertVector(0, QVector<double> { 1, 2 }, BaseMatrix::column);
    matrix.insertVector(5, QVector<double> { 1 }, BaseMatrix::column);
    matrix.insertVector(3, QVector<double> { 1, 2, 3 }, BaseMatrix::row);
    COMPARE_COUNTS(matrix, 1, 3);
}

void TestMatrix::insertZeroVector()
{
    QFETCH(int, id);
    auto matrix = make(id);
    // Unlike appendVector, this takes the length from the caller, so rows of length 0 do count and
    // three calls give 3 x 0.
    matrix->insertZeroVector(0, 0, BaseMatrix::row);
    matrix->insertZeroVector(1, 0, BaseMatrix::row);
    matrix->insertZeroVector(0, 0, BaseMatrix::row);
    COMPARE_COUNTS(*matrix, 3, 0);
    matrix->insertZeroVector(0, 0, BaseMatrix::column); // no elements to make a column of
    matrix->insertZeroVector(0, 2, BaseMatrix::column); // 3 rows need 3 elements
    COMPARE_COUNTS(*matrix, 3, 0);
    matrix->insertZeroVector(0, 3, BaseMatrix::column);
    COMPARE_COUNTS(*matrix, 3, 1);
    matrix->insertZeroVector(0, 0, BaseMatrix::row); // rows now hold one element
    // Fits in length, but position 9 is beyond the 3 rows. Position 3, right after the last row,
    // is accepted below.
    matrix->insertZeroVector(9, 1, BaseMatrix::row);
    COMPARE_COUNTS(*matrix, 3, 1);
    matrix->insertZeroVector(3, 1, BaseMatrix::row);
    COMPARE_COUNTS(*matrix, 4, 1);

    auto fresh = make(id);
    // In an empty matrix the given length sets the column count.
    fresh->insertZeroVector(0, 4, BaseMatrix::row);
    COMPARE_COUNTS(*fresh, 1, 4);
}

void TestMatrix::valueAsVariantTypes_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("variantType");
    // Matched by position with the factory's list of identifiers, so a type added or moved there
    // needs the same change here. Some element types are handed out as a wider Int.
    const QList<int> types { QMetaType::Int, QMetaType::Int, QMetaType::Int, QMetaType::UInt,
        QMetaType::LongLong, QMetaType::ULongLong, QMetaType::Float, QMetaType::Double,
        QMetaType::Int, QMetaType::QChar, QMetaType::QString, QMetaType::Bool };
    const QList<int> ids = MatrixFactory::metaTypeIdentifiers();
    for (int i = 0; i < ids.size(); ++i)
        QTest::newRow(QMetaType::typeName(ids.at(i))) << ids.at(i) << types.at(i);
}

void TestMatrix::valueAsVariantTypes()
{
    QFETCH(int, id);
    QFETCH(int, variantType);
    auto matrix = filled(id, 2, 2);
    QCOMPARE(matrix->valueAsVariant(1, 1).userType(), variantType);
    // Row 2 is outside a 2 x 2 matrix, and reading there gives an invalid variant instead of a
    // default value.
    QVERIFY(!matrix->valueAsVariant(2, 0).isValid());
}

void TestMatrix::setValueAsVariant()
{
    Matrix<short> shorts;
    shorts.insertVector(0, QVector<short> { 5, 6 }, BaseMatrix::row);
    // A text that is no number replaces the old 5 by 0; the old value is not kept.
    shorts.setValueAsVariant(0, 0, QStringLiteral("abc"));
    shorts.setValueAsVariant(0, 1, QStringLiteral("-7"));
    QCOMPARE(shorts.elements(), (QVector<QVector<short>> { { 0, -7 } }));
    shorts.setValueAsVariant(0, 1, 40000); // does not fit: 0, never a wrapped value
    QCOMPARE(shorts.elements().at(0).at(1), short(0));
    shorts.setValueAsVariant(3, 0, 9); // outside: nothing
    QCOMPARE(shorts.count(BaseMatrix::row), 1);

    Matrix<double> doubles;
    doubles.insertVector(0, QVector<double> { 1.0 }, BaseMatrix::row);
    // Shares its data with the matrix until one of them is written to, so the write below must
    // leave this copy alone.
    QVector<QVector<double>> before = doubles.elements();
    doubles.setValueAsVariant(0, 0, QStringLiteral("abc"));
    // A double marks an unreadable text as NaN, where an integer type stores 0. NaN is not equal
    // to itself, hence isnan.
    QVERIFY(std::isnan(doubles.elements().at(0).at(0)));
    QCOMPARE(before.at(0).at(0), 1.0); // a copy made before stays

    Matrix<unsigned char> bytes;
    bytes.insertVector(0, QVector<int> { 1, 2, 3 }, BaseMatrix::row);
    bytes.setValueAsVariant(0, 0, QStringLiteral("200"));
    // One more than an unsigned char can hold, so 0 is stored. The text "200" is read as a number
    // and fits, and a QChar gives its code, 65 for A.
    bytes.setValueAsVariant(0, 1, 256);
    bytes.setValueAsVariant(0, 2, QChar('A'));
    QCOMPARE(bytes.elements(), (QVector<QVector<unsigned char>> { { 200, 0, 65 } }));
}

void TestMatrix::typedInsertReportsConversion()
{
    Matrix<short> matrix;
    QString errors;
    // The call returns false, yet the row is inserted, with 0 in place of the text that could not
    // be read.
    QVERIFY(
        !matrix.insertVector(0, QVector<QString> { "12", "abc", "7" }, BaseMatrix::row, &errors));
    QCOMPARE(matrix.elements(), (QVector<QVector<short>> { { 12, 0, 7 } }));
    QCOMPARE(errors,
        QStringLiteral("conversion error(s) to type short for the following tokens: \"abc\""));
    // All three values fit into short, so the call succeeds and the earlier error text is reset to
    // null.
    QVERIFY(matrix.insertVector(1, QVector<int> { 1, 2, 3 }, BaseMatrix::row, &errors));
    QVERIFY(errors.isNull());
    QVERIFY(matrix.insertVector(1, QVector<short> { 4, 5, 6 }, BaseMatrix::row));
    COMPARE_COUNTS(matrix, 3, 3);
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestMatrix)
#include "tst_matrix.moc"
