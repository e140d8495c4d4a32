/*
 * Checks that a dataset keeps its value matrix, its row and column headers and its annotations
 * consistent while vectors are added, inserted, removed, swapped or transposed. Most slots start
 * from fixture(), a 3 by 3 dataset with a repeated column identifier, change it, and call inStep()
 * to compare matrix and header counts before looking at single values. Annotations are looked up
 * by identifier and not by position, which is why the repeated identifier matters for removal.
 * buildDataset() repeats the basic growth steps for eleven element types.
 */
#include "convertfunctions.h"
#include "dataset.h"

#include <QPointer>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

using O = BaseMatrix::Orientation;
constexpr O row = BaseMatrix::row;
constexpr O column = BaseMatrix::column;

// With rows the matrix counts equal the header counts; without rows one header is empty.
bool inStep(const BaseDataset &dataset)
{
    const BaseMatrix *matrix = dataset.baseMatrix();
    const int rows = dataset.header(row).count(false);
    const int columns = dataset.header(column).count(false);
    // An empty matrix cannot confirm the header counts, since identifiers may be waiting on one
    // side for the other to appear. Identifiers on both sides with an empty matrix would mean that
    // values are missing.
    if (!matrix->isEmpty())
        return matrix->count(row) == rows && matrix->count(column) == columns;
    return rows == 0 || columns == 0;
}

// Columns c0, c1, c0 and rows r0..r2 holding 1..9 row by row; column label "group" gives
// c0 -> a and c1 -> b.
std::unique_ptr<BaseDataset> fixture()
{
    // The columns go in first, so each row appended below finds three columns for its three
    // values. The value at row r and column c is 3 * r + c + 1; row 1 holds 4, 5, 6.
    auto dataset = std::make_unique<Dataset<double>>();
    dataset->appendVectors({ "c0", "c1", "c0" }, column);
    for (int r = 0; r < 3; ++r) {
        dataset->appendVector<double>(QString("r%1").arg(r),
                                      { 3.0 * r + 1, 3.0 * r + 2, 3.0 * r + 3 }, row);
    }
    // One entry for "c0" serves both columns of that name.
    dataset->annotations(column).appendValue("c0", "group", "a");
    dataset->annotations(column).appendValue("c1", "group", "b");
    dataset->annotations(row).appendValue("r1", "kind", 7);
    return dataset;
}

// Grows a dataset of T from identifiers alone to a 3 by 2 matrix. The values are crossed, (first,
// second) over (second, first), so a mix-up of rows and columns shows.
template<typename T>
void buildDataset(T first, T second, int metaTypeIdentifier)
{
    Dataset<T> dataset;
    QCOMPARE(dataset.baseMatrix()->metaTypeIdentifier(), metaTypeIdentifier);
    QVERIFY(dataset.baseMatrix()->isEmpty());
    // Two row identifiers without a column hold no values, so the matrix stays empty until "v0"
    // arrives.
    dataset.appendVectors({ "r0", "r1" }, row);
    QVERIFY(dataset.baseMatrix()->isEmpty());
    // The `template` keyword is needed because the type of `dataset` depends on T; without it the
    // < would be read as a comparison.
    QVERIFY(dataset.template appendVector<T>("v0", QVector<T>({ first, second }), column));
    QVERIFY(dataset.template appendVector<T>("v1", QVector<T>({ second, first }), column));
    QVERIFY(inStep(dataset));
    QCOMPARE(dataset.baseMatrix()->count(row), 2);
    QCOMPARE(dataset.baseMatrix()->count(column), 2);
    dataset.appendVector("r2", row);
    QVERIFY(inStep(dataset));
    QCOMPARE(dataset.header(row).count(false), 3);
    const BaseMatrix *matrix = dataset.baseMatrix();
    QCOMPARE(matrix->valueAsVariant(0, 0), QVariant::fromValue(first));
    QCOMPARE(matrix->valueAsVariant(1, 0), QVariant::fromValue(second));
    QCOMPARE(matrix->valueAsVariant(0, 1), QVariant::fromValue(second));
    QCOMPARE(matrix->valueAsVariant(1, 1), QVariant::fromValue(first));
    // The appended row is a zero vector.
    QCOMPARE(matrix->valueAsVariant(2, 0), QVariant::fromValue(T()));
    QCOMPARE(matrix->valueAsVariant(2, 1), QVariant::fromValue(T()));
}

} // namespace

// Each slot builds its own datasets, so none relies on what another one left behind.
class TestDataset : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void everyElementType();
    void removeByIndexKeepsSharedValues();
    void removeSelectedByIdentifier();
    void removeRepeatedIdentifiers();
    void typedAppendReportsConversion();
    void zeroVectorsFollowHeaders();
    void insertAndPrepend();
    void transposeTwice();
    void swapVectors();
};

void TestDataset::construction()
{
    const BaseDataset plain(nullptr);
    QVERIFY(plain.baseMatrix() == nullptr);
    QCOMPARE(plain.name(), QString("New dataset"));
    QCOMPARE(plain.header(row).count(false), 0);
    QCOMPARE(plain.header(column).count(false), 0);
    QVERIFY(plain.annotations(row).labels().isEmpty());
    QVERIFY(plain.parentProject() == nullptr);
    QVERIFY(!plain.universallyUniqueIdentifier().isNull());

    QObject parent;
    // A QPointer turns null when its object is destroyed. After the inner scope it shows that the
    // dataset deleted its matrix, which has no QObject parent to do so.
    QPointer<BaseMatrix> matrix;
    {
        Dataset<double> dataset(&parent);
        QCOMPARE(dataset.baseMatrix()->metaTypeIdentifier(), 6);
        QVERIFY(dataset.baseMatrix()->parent() == nullptr);
        QVERIFY(dataset.baseMatrix()->isEmpty());
        matrix = dataset.baseMatrix();

        QSignalSpy spy(&dataset, &BaseDataset::nameChanged);
        // Setting the name it already has still emits nameChanged, hence two signals. Each one
        // carries the dataset's identifier first and the new name second.
        dataset.setName("New dataset");
        dataset.setName("D");
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).value<QUuid>(), dataset.universallyUniqueIdentifier());
        QCOMPARE(spy.at(1).at(1).toString(), QString("D"));
    }
    QVERIFY(matrix.isNull());
}

void TestDataset::everyElementType()
{
    // The values need the full range or sign of their type: 65000 does not fit a short, 4000000000
    // an int, nor 18000000000000000000 a long long. A detour through a narrower type would change
    // them.
    buildDataset<short>(-3, 7, 33);
    buildDataset<unsigned short>(3, 65000, 36);
    buildDataset<int>(-70000, 5, 2);
    buildDataset<unsigned int>(4000000000u, 1, 3);
    buildDataset<long long>(-5000000000LL, 2, 4);
    buildDataset<unsigned long long>(18000000000000000000ULL, 3, 5);
    buildDataset<float>(0.5f, -2.25f, 38);
    buildDataset<double>(0.1, 1e300, 6);
    buildDataset<unsigned char>(200, 1, 37);
    buildDataset<QString>("x", "y", 10);
    buildDataset<bool>(true, false, 1);
}

void TestDataset::removeByIndexKeepsSharedValues()
{
    auto dataset = fixture();
    QVERIFY(inStep(*dataset));
    Annotations &annotations = dataset->annotations(column);

    // Removes the first "c0". The other one is still there, so their shared annotation has to
    // survive, and row 0 shrinks from 1, 2, 3 to 2, 3.
    dataset->removeVector(0, column);
    QVERIFY(inStep(*dataset));
    QCOMPARE(dataset->header(column).identifiers(false), QStringList({ "c1", "c0" }));
    QCOMPARE(dataset->baseMatrix()->vectorOfDouble(0, row), QVector<double>({ 2, 3 }));
    QCOMPARE(annotations.value("c0", "group"), QVariant("a"));

    // Index 1 is now the last "c0". With no column of that name left, its annotation goes as well,
    // while that of "c1" stays.
    dataset->removeVector(1, column);
    QVERIFY(inStep(*dataset));
    QVERIFY(!annotations.value("c0", "group").isValid());
    QVERIFY(!annotations.containsIdentifier("c0"));
    QCOMPARE(annotations.value("c1", "group"), QVariant("b"));

    // Out of range: nothing changes anywhere.
    dataset->removeVector(5, column);
    dataset->removeVector(-1, row);
    QVERIFY(inStep(*dataset));
    QCOMPARE(dataset->header(row).count(false), 3);

    // The indexes are unsorted and mean positions before the call. Removing 0 first and then 2
    // from the shortened list would miss "r2".
    dataset->removeVectors(QList<int>({ 2, 0 }), row);
    QVERIFY(inStep(*dataset));
    QCOMPARE(dataset->header(row).identifiers(false), QStringList({ "r1" }));
    QCOMPARE(dataset->annotations(row).value("r1", "kind"), QVariant(7));
    // Without rows the matrix is empty, but the column header keeps its "c1", the case inStep()
    // accepts through its last line.
    dataset->removeVectors(QList<int>({ 0 }), row);
    QVERIFY(!dataset->annotations(row).containsIdentifier("r1"));
    QVERIFY(dataset->baseMatrix()->isEmpty());
    QVERIFY(inStep(*dataset));
}

void TestDataset::removeSelectedByIdentifier()
{
    auto dataset = fixture();
    // With the last argument true, just selected vectors are removed. Deselecting the first "c0"
    // spares it, so the second one goes, and row 1 keeps 4, 5. The annotation stays because one
    // "c0" remains.
    dataset->header(column).setSelectionStatus(0, false);
    dataset->removeVectors("c0", column, true);
    QVERIFY(inStep(*dataset));
    QCOMPARE(dataset->header(column).identifiers(false), QStringList({ "c0", "c1" }));
    QCOMPARE(dataset->baseMatrix()->vectorOfDouble(1, row), QVector<double>({ 4, 5 }));
    QCOMPARE(dataset->annotations(column).value("c0", "group"), QVariant("a"));
}

void TestDataset::removeRepeatedIdentifiers()
{
    auto dataset = fixture();
    dataset->removeVectors(QStringList({ "c0", "c0" }), column, false);
    QVERIFY(inStep(*dataset));
    QCOMPARE(dataset->header(column).count(false), 0);
    QCOMPARE(dataset->baseMatrix()->count(column), 0);
    QCOMPARE(dataset->baseMatrix()->count(row), 3);
    QVERIFY(!dataset->annotations(column).containsIdentifier("c0"));
    // c1 went along with the repeated entry, but only listed identifiers are cleaned.
    QCOMPARE(dataset->annotations(column).value("c1", "group"), QVariant("b"));
}

void TestDataset::typedAppendReportsConversion()
{
    auto dataset = fixture();
    QString errors;
    // A false return reports a token that did not convert, not a rejected vector: the row is still
    // added with NaN in place of "x", and its identifier enters the header.
    QVERIFY(!dataset->appendVector<QString>("r3", { "1", "x", "2" }, row, &errors));
    QVERIFY(inStep(*dataset));
    QCOMPARE(errors, QString("conversion error(s) to type double for the following tokens: \"x\""));
    const QVector<double> added = dataset->baseMatrix()->vectorOfDouble(3, row);
    QCOMPARE(added.size(), 3);
    QCOMPARE(added.at(0), 1.0);
    QVERIFY(std::isnan(added.at(1)));
    QCOMPARE(added.at(2), 2.0);
    QCOMPARE(dataset->header(row).identifier(3), QString("r3"));
}

void TestDataset::zeroVectorsFollowHeaders()
{
    auto dataset = fixture();
    dataset->removeVectors(QList<int>({ 0, 1, 2 }), row);
    QVERIFY(dataset->baseMatrix()->isEmpty());
    QCOMPARE(dataset->header(column).count(false), 3);
    // The new row takes its width of 3 from the column header, because the matrix has no values
    // left to tell it.
    dataset->appendVector("r9", row);
    QVERIFY(inStep(*dataset));
    QCOMPARE(dataset->baseMatrix()->count(row), 1);
    QCOMPARE(dataset->baseMatrix()->vectorOfDouble(0, row), QVector<double>({ 0, 0, 0 }));

    auto other = fixture();
    other->removeVectors(QList<int>({ 0, 1, 2 }), column);
    // Removing all columns leaves the matrix with its row count, so the row appended next raises
    // it to 4 even though there are no values to store.
    QCOMPARE(other->baseMatrix()->count(row), 3);
    QCOMPARE(other->baseMatrix()->count(column), 0);
    other->appendVector("r3", row);
    QVERIFY(inStep(*other));
    QCOMPARE(other->baseMatrix()->count(row), 4);
    QCOMPARE(other->baseMatrix()->count(column), 0);
    other->appendVector("c9", column);
    QVERIFY(inStep(*other));
    QCOMPARE(other->baseMatrix()->count(row), 4);
    QCOMPARE(other->baseMatrix()->count(column), 1);

    // Identifiers into a dataset whose other header is empty leave the matrix empty.
    Dataset<int> empty;
    empty.appendVectors({ "a", "b" }, row);
    QVERIFY(empty.baseMatrix()->isEmpty());
    QCOMPARE(empty.header(row).count(false), 2);
    // The first column completes the pair of headers: the matrix jumps from empty to 2 by 1, using
    // the two row identifiers that were waiting.
    empty.appendVector("x", column);
    QVERIFY(inStep(empty));
    QCOMPARE(empty.baseMatrix()->count(row), 2);
    QCOMPARE(empty.baseMatrix()->count(column), 1);
}

void TestDataset::insertAndPrepend()
{
    auto dataset = fixture();
    dataset->insertVector(1, "n", row);
    dataset->prependVectors({ "p", "q" }, column);
    // An index past the end appends, so 99 puts "z" last. Likewise -5 below inserts at the front,
    // ahead of "f".
    dataset->insertVectors(99, { "z" }, column);
    dataset->prependVector("f", row);
    dataset->insertVector(-5, "g", row);
    QVERIFY(inStep(*dataset));
    QCOMPARE(dataset->header(row).identifiers(false),
             QStringList({ "g", "f", "r0", "n", "r1", "r2" }));
    QCOMPARE(dataset->header(column).identifiers(false),
             QStringList({ "p", "q", "c0", "c1", "c0", "z" }));
    // Row 4 is "r1": zeros under the new "p" and "q", its old values 4, 5, 6, then a zero under
    // "z". Row 3 is the inserted "n", zero throughout.
    QCOMPARE(dataset->baseMatrix()->vectorOfDouble(4, row),
             QVector<double>({ 0, 0, 4, 5, 6, 0 }));
    QCOMPARE(dataset->baseMatrix()->vectorOfDouble(3, row), QVector<double>(6, 0.0));
}

void TestDataset::transposeTwice()
{
    auto dataset = fixture();
    dataset->setName("D");
    // Deselecting "c1" lets the test see that selection travels with the header when rows and
    // columns change places.
    dataset->header(column).setSelectionStatus(1, false);
    const QUuid uuid = dataset->universallyUniqueIdentifier();
    const QStringList rows = dataset->header(row).identifiers(false);
    const QStringList columns = dataset->header(column).identifiers(false);

    dataset->transpose();
    QVERIFY(inStep(*dataset));
    QCOMPARE(dataset->header(row).identifiers(false), columns);
    QCOMPARE(dataset->header(column).identifiers(false), rows);
    QCOMPARE(dataset->header(row).selectionStatuses(), QList<bool>({ true, false, true }));
    QCOMPARE(dataset->annotations(row).value("c1", "group"), QVariant("b"));
    QCOMPARE(dataset->annotations(column).value("r1", "kind"), QVariant(7));
    // Row 0 is the former first column, which held 1, 4, 7 from top to bottom.
    QCOMPARE(dataset->baseMatrix()->vectorOfDouble(0, row), QVector<double>({ 1, 4, 7 }));

    dataset->transpose();
    QCOMPARE(dataset->header(row).identifiers(false), rows);
    QCOMPARE(dataset->header(column).identifiers(false), columns);
    // The second transposition brings the deselected "c1" back to column 1, so the selected
    // indexes are 0 and 2. Identity and name must come through both calls unchanged.
    QCOMPARE(dataset->header(column).indexes(true), QList<int>({ 0, 2 }));
    QCOMPARE(dataset->annotations(column).value("c0", "group"), QVariant("a"));
    QCOMPARE(dataset->annotations(row).value("r1", "kind"), QVariant(7));
    QCOMPARE(dataset->baseMatrix()->vectorOfDouble(0, row), QVector<double>({ 1, 2, 3 }));
    QCOMPARE(dataset->universallyUniqueIdentifier(), uuid);
    QCOMPARE(dataset->name(), QString("D"));
}

void TestDataset::swapVectors()
{
    auto dataset = fixture();
    // Renaming the last column makes the identifiers distinct, so the swap can be seen in the
    // header. "c0" now names just the first column.
    dataset->header(column).setIdentifier(2, "c2");
    dataset->swap(0, 2, column, true);
    QCOMPARE(dataset->header(column).identifiers(false), QStringList({ "c2", "c1", "c0" }));
    // Looking up an index by identifier must follow the swap as well: "c0" has moved from 0 to 2.
    QCOMPARE(dataset->header(column).indexes("c0", false), QList<int>({ 2 }));
    QCOMPARE(dataset->baseMatrix()->vectorOfDouble(0, row), QVector<double>({ 3, 2, 1 }));
    // Annotations follow the identifier, so the swap needs no change there: "c0" keeps its value
    // and "c2" still has none.
    QCOMPARE(dataset->annotations(column).value("c0", "group"), QVariant("a"));
    QVERIFY(!dataset->annotations(column).value("c2", "group").isValid());
}

QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
