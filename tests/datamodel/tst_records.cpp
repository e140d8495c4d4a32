/*
 * Checks the stream records of datasets, projects, results and headers: the bytes written, what
 * comes back from them, and which inputs the readers refuse. Most tests pass a lambda to write()
 * to get bytes, then hand those bytes, whole, cut or altered, to read() and judge the stream
 * status and the object filled. Two tests pin the byte layout itself, one against bytes built by
 * hand and one through Decoder, so an error shared by writer and reader cannot hide there. Damaged
 * records are mostly put together with RecordFrame, which supplies correct begin and end markers
 * around a body with something wrong in it.
 */
#include "dataset.h"
#include "matrixfactory.h"
#include "project.h"
#include "recordframe.h"
#include "result.h"
#include "tableresultitem.h"
#include "textresultitem.h"
#include "plotresultitem.h"

#include <QBuffer>
#include <QtEndian>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// Short names for the two orientations. header(row) is stored under d_verticalHeader and
// header(column) under d_horizontalHeader.
constexpr BaseMatrix::Orientation row = BaseMatrix::row;
constexpr BaseMatrix::Orientation column = BaseMatrix::column;

// Reads big-endian values straight from the bytes, without QDataStream.
class Decoder
{
public:
    explicit Decoder(const QByteArray &bytes) : bytes(bytes) { }
    bool atEnd() const { return pos == bytes.size(); }
    quint32 u32()
    {
        // The bounds check comes before the bytes are touched and throws when too few are left, so
        // the position moves only after a complete read.
        check(4);
        const quint32 v = qFromBigEndian<quint32>(bytes.constData() + pos);
        pos += 4;
        return v;
    }
    // Reinterprets the same 32 bits as signed, so FFFFFFFF comes out as -1.
    qint32 i32() { return qint32(u32()); }
    quint8 u8()
    {
        check(1);
        return quint8(bytes.at(pos++));
    }
    double f64()
    {
        check(8);
        const quint64 raw = qFromBigEndian<quint64>(bytes.constData() + pos);
        pos += 8;
        double v;
        // Copies the bit pattern into the double. A pointer cast between the two types would break
        // the aliasing rules.
        std::memcpy(&v, &raw, 8);
        return v;
    }
    QString str()
    {
        // The prefix counts bytes, not characters: "P" is 00000002 followed by 0050. The value
        // FFFFFFFF marks a null string and has no characters after it.
        const quint32 n = u32();
        if (n == 0xFFFFFFFFu)
            return QString();
        check(int(n));
        QString s;
        // Steps by two because each UTF-16 unit takes two bytes. The position itself moves only
        // once, after the loop.
        for (quint32 i = 0; i < n; i += 2)
            s.append(QChar(qFromBigEndian<quint16>(bytes.constData() + pos + int(i))));
        pos += int(n);
        // With a length of 0 nothing is appended and s is still null, so an empty string is
        // returned instead. That keeps the stored difference between null and empty.
        return s.isNull() ? QString("") : s;
    }
    QStringList strings()
    {
        QStringList list;
        // The count is read once, in the loop's initialiser. A count larger than the data ends in
        // the exception from check(), not in an endless loop.
        for (quint32 n = u32(); n > 0; --n)
            list << str();
        return list;
    }
    QList<int> ints()
    {
        QList<int> list;
        for (quint32 n = u32(); n > 0; --n)
            list << i32();
        return list;
    }
    bool failed = false;

private:
    void check(int n)
    {
        // Reading exactly up to the end is allowed: with 10 bytes and the position at 6, check(4)
        // passes and check(5) throws. datasetBytesDecoded() catches the exception and turns it
        // into a test failure.
        if (pos + n > bytes.size()) {
            failed = true;
            throw std::out_of_range("decoder");
        }
    }
    QByteArray bytes;
    int pos = 0;
};

// Gives the bytes that writer puts on a fresh stream. Neither this helper nor read() sets a stream
// version, so both sides start from the same Qt default.
QByteArray write(const std::function<void(QDataStream &)> &writer)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    writer(out);
    return bytes;
}

// Runs reader over the bytes and gives the stream status and the position reached.
QDataStream::Status read(const QByteArray &bytes, const std::function<void(QDataStream &)> &reader,
                         qint64 *position = nullptr)
{
    // QBuffer wants a pointer to a byte array it may change, so it works on a local copy and the
    // caller's bytes stay as they are.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    reader(in);
    // The position is taken after reader has run, so it shows how far the record was consumed.
    // tolerated() uses it to prove that nothing was.
    if (position)
        *position = buffer.pos();
    return in.status();
}

// Columns c0 (deselected), c1, c2 and rows r0, r1 of doubles; c1 annotated "group" = "a".
std::unique_ptr<BaseDataset> smallDataset()
{
    // The columns are named first, then each row brings three values, one for each column. The
    // result is a 2 by 3 matrix with one deselected column and one annotated column, so selection
    // and annotations both have something to lose in a round trip.
    auto dataset = std::make_unique<Dataset<double>>();
    dataset->appendVectors({ "c0", "c1", "c2" }, column);
    dataset->appendVector<double>("r0", { 1.5, -2, 3 }, row);
    dataset->appendVector<double>("r1", { 4, 5, 0.25 }, row);
    dataset->header(column).setSelectionStatus(0, false);
    dataset->annotations(column).appendValue("c1", "group", QString("a"));
    dataset->setName("D");
    return dataset;
}

// Compares everything a record should carry over. The unique identifier is left out because
// roundTrip() expects it to change. A failing QCOMPARE returns from this helper only: the test
// counts as failed, but the caller carries on with its next statement.
void expectSameDataset(const BaseDataset &a, const BaseDataset &b)
{
    QCOMPARE(a.name(), b.name());
    QCOMPARE(a.baseMatrix()->metaTypeIdentifier(), b.baseMatrix()->metaTypeIdentifier());
    QCOMPARE(a.baseMatrix()->count(row), b.baseMatrix()->count(row));
    QCOMPARE(a.baseMatrix()->count(column), b.baseMatrix()->count(column));
    // Rows are compared as QVariant values, so one helper serves every element type without being
    // a template.
    for (int r = 0; r < a.baseMatrix()->count(row); ++r)
        QCOMPARE(a.baseMatrix()->vectorOfQVariant(r, row), b.baseMatrix()->vectorOfQVariant(r, row));
    for (BaseMatrix::Orientation o : { row, column }) {
        // The argument false includes deselected identifiers, while true, two lines below, asks
        // for selected ones only. Both views are compared because a record stores a table for
        // each.
        QCOMPARE(a.header(o).identifiers(false), b.header(o).identifiers(false));
        QCOMPARE(a.header(o).selectionStatuses(), b.header(o).selectionStatuses());
        QCOMPARE(a.header(o).identifierToIndexes(true), b.header(o).identifierToIndexes(true));
        QCOMPARE(a.annotations(o).labels(), b.annotations(o).labels());
        QCOMPARE(a.annotations(o).identifiers(), b.annotations(o).identifiers());
        for (const QString &label : a.annotations(o).labels())
            for (const QString &id : a.header(o).identifiers(false))
                QCOMPARE(a.annotations(o).value(id, label), b.annotations(o).value(id, label));
    }
}

// Writes a typed dataset and reads it into a plain BaseDataset, which has to take the element type
// from the record. The values must number two, one for each of the columns a and b.
template<typename T>
void roundTrip(const QVector<T> &values)
{
    Dataset<T> dataset;
    dataset.appendVectors({ "a", "b" }, column);
    // The word template is needed because the type of dataset depends on T. Without it the
    // compiler would parse the angle bracket as a less-than sign.
    dataset.template appendVector<T>("r", values, row);
    dataset.annotations(row).appendValue("r", "L", 3);
    dataset.setName("typed");
    const QByteArray bytes = write([&](QDataStream &out) { out << dataset; });
    BaseDataset back(nullptr);
    QCOMPARE(read(bytes, [&](QDataStream &in) { in >> back; }), QDataStream::Ok);
    expectSameDataset(dataset, back);
    // A dataset read back is a new object with its own identity, so the identifiers must differ
    // even though the contents match.
    QVERIFY(back.universallyUniqueIdentifier() != dataset.universallyUniqueIdentifier());
}

} // namespace

// Qt Test runs the private slots in the order declared, with initTestCase() before the others. A
// slot whose name ends in _data is not a test: it fills the table from which the slot of the same
// name is run once per row.
class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void emptyProjectGoldenBytes();
    void datasetBytesDecoded();
    void roundTripsOfEveryType();
    void qcharDatasetFromRecord();
    void projectOfThreeDatasets();
    void resultOfThreeKinds();
    void truncatedFilesAreRefused();
    void damagedRecords_data();
    void damagedRecords();
    void tolerated();
    void storedHeaderTables_data();
    void storedHeaderTables();
    void secondDatasetDamaged();
    void savedInTheOrderShown();
    void negativeCountRefused_data();
    void negativeCountRefused();
};

void TestRecords::initTestCase()
{
    // A signal spy can record only argument types known to the meta-object system, so the type is
    // registered before any test runs.
    qRegisterMetaType<QSharedPointer<BaseDataset>>();
}

void TestRecords::emptyProjectGoldenBytes()
{
    // Puts a zero byte before each ASCII character, which gives its big-endian UTF-16 form: "P"
    // becomes 00 50. The length prefix is not added here.
    auto text = [](const char *s) {
        QByteArray b;
        for (const char *c = s; *c; ++c)
            b.append('\0').append(*c);
        return b;
    };
    // Built by hand from the record format: length-prefixed UTF-16 strings, an int count.
    QByteArray golden;
    // 0x1E is 30, two bytes for each of the 15 characters of the marker. The other prefixes follow
    // the same rule: 20 characters give 0x28, 6 give 0x0C and 13 give 0x1A.
    golden += QByteArray::fromHex("0000001E") + text("_Project_begin#");
    golden += QByteArray::fromHex("00000028") + text("d_uuidOfBaseDatasets");
    // The number of datasets. As it is 0, the next key follows directly.
    golden += QByteArray::fromHex("00000000");
    golden += QByteArray::fromHex("0000000C") + text("d_name");
    golden += QByteArray::fromHex("000000020050");
    golden += QByteArray::fromHex("0000001A") + text("_Project_end#");

    Project project;
    project.setName("P");
    // The whole array is compared, so a change in the order or spelling of the keys fails here
    // even if the reader could cope with it.
    QCOMPARE(write([&](QDataStream &out) { out << project; }), golden);

    Project back;
    // The reader gets the hand-built bytes, not the writer's output, so each direction is tested
    // on its own.
    QCOMPARE(read(golden, [&](QDataStream &in) { in >> back; }), QDataStream::Ok);
    QCOMPARE(back.name(), QString("P"));
    QCOMPARE(back.numberOfDatasets(), 0);
}

// Walks through the record in stored order. Each Decoder call moves the position on, so the
// statements cannot be reordered, and one added or left out shifts everything after it.
void TestRecords::datasetBytesDecoded()
{
    auto dataset = smallDataset();
    const QByteArray bytes = write([&](QDataStream &out) { out << *dataset; });
    Decoder dec(bytes);
    try {
        QCOMPARE(dec.str(), QString("_Dataset_begin#"));
        QCOMPARE(dec.str(), QString("d_baseMatrix"));
        // The element type id, QMetaType::Double, is stored ahead of the matrix so that a reader
        // knows which matrix to create before its cells arrive.
        QCOMPARE(dec.i32(), 6);
        QCOMPARE(dec.str(), QString("_Matrix_begin#"));
        QCOMPARE(dec.str(), QString("d_elements"));
        // The number of rows comes first, and then each row starts with its own count of cells.
        // The row and column counts are stored again after the elements.
        QCOMPARE(dec.u32(), 2u);
        const double cells[2][3] = { { 1.5, -2, 3 }, { 4, 5, 0.25 } };
        for (const auto &cellRow : cells) {
            QCOMPARE(dec.u32(), 3u);
            for (double cell : cellRow)
                QCOMPARE(dec.f64(), cell);
        }
        QCOMPARE(dec.str(), QString("d_rowCount"));
        QCOMPARE(dec.i32(), 2);
        QCOMPARE(dec.str(), QString("d_columnCount"));
        QCOMPARE(dec.i32(), 3);
        QCOMPARE(dec.str(), QString("_Matrix_end#"));

        // Decodes one header and works out the expected tables from the identifiers and selection
        // flags alone. For the columns, with c0 deselected, the full table is c0: 0, c1: 1, c2: 2,
        // the selected table lacks c0, and the index map is 1: c1, 2: c2. A failing QCOMPARE
        // leaves just the lambda.
        auto header = [&](const QString &key, const QStringList &ids, const QList<bool> &status) {
            QCOMPARE(dec.str(), key);
            QCOMPARE(dec.str(), QString("_Header_begin#"));
            QCOMPARE(dec.str(), QString("d_identifiers"));
            QCOMPARE(dec.strings(), ids);
            QCOMPARE(dec.str(), QString("d_indexes"));
            QList<int> expectedIndexes;
            for (int i = 0; i < ids.size(); ++i)
                expectedIndexes << i;
            QCOMPARE(dec.ints(), expectedIndexes);
            QCOMPARE(dec.str(), QString("d_selectionStatus"));
            QCOMPARE(dec.u32(), quint32(status.size()));
            // Each selection flag takes a single byte, 1 or 0.
            for (bool s : status)
                QCOMPARE(dec.u8(), quint8(s));
            QHash<QString, QList<int>> all, selected;
            QMap<int, QString> selectedIndexes;
            for (int i = 0; i < ids.size(); ++i) {
                all[ids.at(i)] << i;
                if (status.at(i)) {
                    selected[ids.at(i)] << i;
                    selectedIndexes.insert(i, ids.at(i));
                }
            }
            // The table of all identifiers is stored before the table of selected ones.
            for (const auto *table : { &all, &selected }) {
                QCOMPARE(dec.str(), table == &all ? QString("d_identifierToIndexes")
                                                  : QString("d_identifierToIndexes_selectedOnly"));
                // The entries of a hash have no fixed order in the bytes, so they are collected
                // first and the tables compared as a whole.
                QHash<QString, QList<int>> decoded;
                for (quint32 n = dec.u32(); n > 0; --n) {
                    const QString id = dec.str();
                    decoded.insert(id, dec.ints());
                }
                QCOMPARE(decoded, *table);
            }
            QCOMPARE(dec.str(), QString("d_indexToIdentifier_selectedOnly"));
            QCOMPARE(dec.u32(), quint32(selectedIndexes.size()));
            // Map entries come last key first.
            const QList<int> keys = selectedIndexes.keys();
            // QMap::keys() is ascending, hence the loop backwards. For the columns the bytes hold
            // 2, "c2" and then 1, "c1".
            for (int k = keys.size() - 1; k >= 0; --k) {
                QCOMPARE(dec.i32(), keys.at(k));
                QCOMPARE(dec.str(), selectedIndexes.value(keys.at(k)));
            }
            QCOMPARE(dec.str(), QString("_Header_end#"));
        };
        header("d_verticalHeader", { "r0", "r1" }, { true, true });
        header("d_horizontalHeader", { "c0", "c1", "c2" }, { false, true, true });

        // Annotations are stored columns first and then rows, the reverse of the headers, where
        // the vertical one leads.
        QCOMPARE(dec.str(), QString("d_columnAnnotations"));
        QCOMPARE(dec.str(), QString("_Annotations_begin#"));
        QCOMPARE(dec.str(), QString("d_labels"));
        QCOMPARE(dec.strings(), QStringList({ "group" }));
        QCOMPARE(dec.str(), QString("d_identifiers"));
        QCOMPARE(dec.strings(), QStringList({ "c1" }));
        QCOMPARE(dec.str(), QString("d_values"));
        // The values are a hash within a hash: one label, "group", holding one identifier, "c1",
        // whose value is a QVariant.
        QCOMPARE(dec.u32(), 1u);
        QCOMPARE(dec.str(), QString("group"));
        QCOMPARE(dec.u32(), 1u);
        QCOMPARE(dec.str(), QString("c1"));
        // A QVariant is stored as its type id, a byte telling whether it is null, and then the
        // value itself.
        QCOMPARE(dec.u32(), quint32(QMetaType::QString));
        QCOMPARE(dec.u8(), quint8(0));
        QCOMPARE(dec.str(), QString("a"));
        QCOMPARE(dec.str(), QString("_Annotations_end#"));

        QCOMPARE(dec.str(), QString("d_rowAnnotations"));
        QCOMPARE(dec.str(), QString("_Annotations_begin#"));
        QCOMPARE(dec.str(), QString("d_labels"));
        // Empty annotations still write every key, each with a count of 0.
        QCOMPARE(dec.u32(), 0u);
        QCOMPARE(dec.str(), QString("d_identifiers"));
        QCOMPARE(dec.u32(), 0u);
        QCOMPARE(dec.str(), QString("d_values"));
        QCOMPARE(dec.u32(), 0u);
        QCOMPARE(dec.str(), QString("_Annotations_end#"));
        QCOMPARE(dec.str(), QString("d_name"));
        QCOMPARE(dec.str(), QString("D"));
        QCOMPARE(dec.str(), QString("_Dataset_end#"));
        // Nothing may follow the end marker.
        QVERIFY(dec.atEnd());
    } catch (const std::out_of_range &) {
        QFAIL("the record ended early");
    }
}

// Several values lie outside the range of a narrower or signed type, so storing them under the
// wrong type would change them: 65000 does not fit a short, 4000000000 an int, -5000000000 any
// 32-bit type, 18000000000000000000 a signed 64-bit one, and 1e300 a float.
void TestRecords::roundTripsOfEveryType()
{
    roundTrip<short>({ -3, 7 });
    roundTrip<unsigned short>({ 3, 65000 });
    roundTrip<int>({ -70000, 5 });
    roundTrip<unsigned int>({ 4000000000u, 1 });
    roundTrip<long long>({ -5000000000LL, 2 });
    roundTrip<unsigned long long>({ 18000000000000000000ULL, 3 });
    roundTrip<float>({ 0.5f, -2.25f });
    roundTrip<double>({ 0.1, 1e300 });
    roundTrip<unsigned char>({ 200, 1 });
    // A null and an empty string, which QDataStream stores differently: the first as the prefix
    // FFFFFFFF alone, the second as a length of 0.
    roundTrip<QString>({ QString(), "" });
    roundTrip<bool>({ true, false });
    auto dataset = smallDataset();
    const QByteArray bytes = write([&](QDataStream &out) { out << *dataset; });
    BaseDataset back(nullptr);
    QCOMPARE(read(bytes, [&](QDataStream &in) { in >> back; }), QDataStream::Ok);
    expectSameDataset(*dataset, back);
}

// Builds the record field by field around a matrix from MatrixFactory instead of writing a typed
// dataset, then checks that the reader can open a dataset of QChar elements.
void TestRecords::qcharDatasetFromRecord()
{
    std::unique_ptr<BaseMatrix> matrix(MatrixFactory::create(QMetaType::QChar));
    QVERIFY(matrix->insertVector(0, QVector<QChar>({ QChar('x'), QChar(0x263A) }), row));
    Header rows, columns;
    rows.append("r");
    columns.append(QStringList({ "a", "b" }));
    const Annotations none;
    const QByteArray bytes = write([&](QDataStream &out) {
        RecordFrame::writeBegin(out, "Dataset");
        // The id 7 is QMetaType::QChar. It has to agree with the type of the matrix streamed right
        // after it.
        out << QString("d_baseMatrix") << 7 << *matrix;
        out << QString("d_verticalHeader") << rows << QString("d_horizontalHeader") << columns;
        out << QString("d_columnAnnotations") << none << QString("d_rowAnnotations") << none;
        out << QString("d_name") << QString("chars");
        RecordFrame::writeEnd(out, "Dataset");
    });
    BaseDataset dataset(nullptr);
    QCOMPARE(read(bytes, [&](QDataStream &in) { in >> dataset; }), QDataStream::Ok);
    QCOMPARE(dataset.baseMatrix()->metaTypeIdentifier(), 7);
    // Row 0, column 1 holds the second character, U+263A. It needs more than eight bits, so a cell
    // cut down to one byte would show.
    QCOMPARE(dataset.baseMatrix()->valueAsVariant(0, 1), QVariant(QChar(0x263A)));
    QCOMPARE(dataset.name(), QString("chars"));
    QCOMPARE(dataset.header(column).identifiers(false), QStringList({ "a", "b" }));
}

void TestRecords::projectOfThreeDatasets()
{
    Project project;
    project.setName("three");
    QMap<QString, BaseDataset *> originals;
    for (const char *name : { "x", "y", "z" }) {
        auto dataset = smallDataset();
        dataset->setName(name);
        // The plain pointer is noted before release() gives up ownership. The comparison below
        // depends on project still being alive and holding the dataset.
        originals.insert(name, dataset.get());
        project.appendDataset(dataset.release());
    }
    const QByteArray bytes = write([&](QDataStream &out) { out << project; });
    Project back;
    // The spy must exist before the read, as it records only signals sent after it was made. One
    // signal is expected for each dataset.
    QSignalSpy added(&back, &Project::datasetAdded);
    QCOMPARE(read(bytes, [&](QDataStream &in) { in >> back; }), QDataStream::Ok);
    QCOMPARE(back.name(), QString("three"));
    QCOMPARE(added.count(), 3);
    QSet<QString> names;
    for (const auto &dataset : back.baseDatasets()) {
        names.insert(dataset->name());
        // Each dataset is matched to its original by name, so the order plays no part here.
        // savedInTheOrderShown() covers the order.
        expectSameDataset(*originals.value(dataset->name()), *dataset);
        QCOMPARE(dataset->parentProject(), &back);
    }
    // The set shows that all three names came back. Together with the signal count of 3, that
    // rules out one dataset arriving twice in place of another.
    QCOMPARE(names, QSet<QString>({ "x", "y", "z" }));
}

void TestRecords::resultOfThreeKinds()
{
    Result result(nullptr, "R");
    result.appendResultItem(new TableResultItem(nullptr, "t"));
    result.appendResultItem(new PlotResultItem(nullptr, "p", {}));
    result.appendResultItem(new TextResultItem(nullptr, "x"));
    const QByteArray bytes = write([&](QDataStream &out) { out << result; });
    Result back(nullptr, "B");
    QCOMPARE(read(bytes, [&](QDataStream &in) { in >> back; }), QDataStream::Ok);
    QCOMPARE(back.numberOfResultItems(), 3);
    QList<int> kinds;
    for (int i = 0; i < 3; ++i) {
        // The items come back under this name whatever string they were built with.
        QCOMPARE(back.baseResultItemAt(i)->name(), QString("Result item"));
        kinds << back.baseResultItemAt(i)->type();
    }
    // Sorting leaves the order out of the comparison, so this shows only that each of the three
    // types came back once.
    std::sort(kinds.begin(), kinds.end());
    QCOMPARE(kinds, QList<int>({ 0, 1, 2 }));
    // Reading fills in the items but leaves the name of the receiving result alone: it stays "B"
    // and does not become "R".
    QCOMPARE(back.name(), QString("B"));
}

void TestRecords::truncatedFilesAreRefused()
{
    auto dataset = smallDataset();
    const QByteArray dfile = write([&](QDataStream &out) { out << *dataset; });
    Project project;
    project.appendDataset(smallDataset().release());
    const QByteArray pfile = write([&](QDataStream &out) { out << project; });
    // The length of a begin marker in bytes: a 4-byte prefix and 15 characters of two bytes make
    // 34. Cutting starts there, so the reader always sees its whole marker and knows the record is
    // its own.
    const int dBegin = 4 + 2 * 15;
    const int pBegin = 4 + 2 * 15;
    // Tries every cut from 34 bytes up to one byte short of the full record. The full length is
    // left out because it reads as Ok.
    for (int n = dBegin; n < dfile.size(); ++n) {
        BaseDataset back(nullptr);
        const auto status = read(dfile.left(n), [&](QDataStream &in) { in >> back; });
        QVERIFY2(status != QDataStream::Ok, qPrintable(QString::number(n)));
        // A refused read must still leave the dataset with a matrix, so callers can use the object
        // without a null check.
        QVERIFY(back.baseMatrix() != nullptr);
    }
    for (int n = pBegin; n < pfile.size(); ++n) {
        Project back;
        const auto status = read(pfile.left(n), [&](QDataStream &in) { in >> back; });
        QVERIFY2(status != QDataStream::Ok, qPrintable(QString::number(n)));
        // Whatever datasets a refused project holds, possibly none, must each have a matrix.
        for (const auto &each : back.baseDatasets())
            QVERIFY(each->baseMatrix() != nullptr);
    }
}

void TestRecords::damagedRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The largest signed 32-bit number, 2147483647. Used as a count, it promises far more entries
    // than the few bytes that follow.
    const QByteArray huge = QByteArray::fromHex("7FFFFFFF");
    // Puts correct dataset markers around the body, so the body alone is the reason for a refusal.
    auto record = [](const std::function<void(QDataStream &)> &body) {
        return write([&](QDataStream &out) {
            RecordFrame::writeBegin(out, "Dataset");
            body(out);
            RecordFrame::writeEnd(out, "Dataset");
        });
    };
    // Gives a header complete with its key, ready to be placed in a dataset record as raw bytes.
    auto headerRecord = [](const std::function<void(QDataStream &)> &body) {
        return write([&](QDataStream &out) {
            out << QString("d_verticalHeader");
            RecordFrame::writeBegin(out, "Header");
            body(out);
            RecordFrame::writeEnd(out, "Header");
        });
    };
    // Writes a valid matrix of one row and two columns. The header rows of the table below are
    // measured against that shape.
    auto matrixOf = [](QDataStream &out) {
        std::unique_ptr<BaseMatrix> m(MatrixFactory::create(QMetaType::Double));
        m->insertVector(0, QVector<double>({ 1, 2 }), row);
        out << QString("d_baseMatrix") << 6 << *m;
    };

    QTest::newRow("huge identifier count") << record([&](QDataStream &out) {
        matrixOf(out);
        out << QString("d_verticalHeader");
        RecordFrame::writeBegin(out, "Header");
        out << QString("d_identifiers");
        // Raw data goes out without a length prefix, so these four bytes stand exactly where the
        // reader expects the count. Streaming a real list would write its true count.
        out.writeRawData(huge.constData(), 4);
    });
    QTest::newRow("huge element count") << record([&](QDataStream &out) {
        out << QString("d_baseMatrix") << 6;
        RecordFrame::writeBegin(out, "Matrix");
        out << QString("d_elements");
        out.writeRawData(huge.constData(), 4);
    });
    QTest::newRow("type id 99") << record([&](QDataStream &out) {
        out << QString("d_baseMatrix") << 99;
        RecordFrame::writeBegin(out, "Matrix");
        RecordFrame::writeEnd(out, "Matrix");
    });
    // Both markers are correct and the name is readable, but a dataset record without a matrix is
    // refused.
    QTest::newRow("no matrix") << record([&](QDataStream &out) { out << QString("d_name") << QString("n"); });
    auto raw = [](QDataStream &out, const QByteArray &bytes) {
        out.writeRawData(bytes.constData(), bytes.size());
    };
    // One identifier stands against two indexes and two flags, and the indexes jump from 0 to 2,
    // though positions should run 0, 1 and so on.
    QTest::newRow("indexes 0,2") << record([&](QDataStream &out) {
        matrixOf(out);
        raw(out, headerRecord([](QDataStream &h) {
            h << QString("d_identifiers") << QStringList({ "a" });
            h << QString("d_indexes") << QList<int>({ 0, 2 });
            h << QString("d_selectionStatus") << QList<bool>({ true, true });
        }));
    });
    QTest::newRow("unequal lists") << record([&](QDataStream &out) {
        matrixOf(out);
        raw(out, headerRecord([](QDataStream &h) {
            h << QString("d_identifiers") << QStringList({ "a", "b" });
            h << QString("d_indexes") << QList<int>({ 0 });
        }));
    });
    // Each header is sound in itself and the two columns fit, but the matrix has one row while the
    // vertical header names two.
    QTest::newRow("row count differs") << record([&](QDataStream &out) {
        matrixOf(out);
        Header rows, columns;
        rows.append(QStringList({ "r0", "r1" }));
        columns.append(QStringList({ "a", "b" }));
        out << QString("d_verticalHeader") << rows << QString("d_horizontalHeader") << columns;
    });
    // A misspelt end marker of the column annotations would read on into the row annotations,
    // which end at the same marker: the dataset would open with the rows' labels on its columns.
    // Without the damage the same bytes open.
    auto consistentDataset = [](QDataStream &out) {
        auto dataset = smallDataset();
        out << QString("d_baseMatrix") << 6 << *dataset->baseMatrix();
        out << QString("d_verticalHeader") << dataset->header(row);
        out << QString("d_horizontalHeader") << dataset->header(column);
    };
    // The end marker of the column annotations is passed in and streamed as an ordinary string,
    // because RecordFrame::writeEnd() would always spell it correctly.
    const auto annotationsPair = [&](const QString &columnsEnd) {
        return record([&](QDataStream &out) {
            consistentDataset(out);
            out << QString("d_columnAnnotations");
            RecordFrame::writeBegin(out, "Annotations");
            out << QString("d_labels") << QStringList({ "C" }) << QString("d_values")
                << QHash<QString, QHash<QString, QVariant>>({ { "C", {} } }) << columnsEnd;
            out << QString("d_rowAnnotations");
            RecordFrame::writeBegin(out, "Annotations");
            out << QString("d_labels") << QStringList({ "R" }) << QString("d_values")
                << QHash<QString, QHash<QString, QVariant>>({ { "R", {} } });
            RecordFrame::writeEnd(out, "Annotations");
        });
    };
    {
        // Proves that the hand-built record is valid when spelled correctly, so the row below can
        // be refused only for its marker. A failure here returns before the remaining rows are
        // added.
        BaseDataset intact(nullptr);
        const QByteArray bytes = annotationsPair("_Annotations_end#");
        QCOMPARE(read(bytes, [&](QDataStream &in) { in >> intact; }), QDataStream::Ok);
        QCOMPARE(intact.annotations(column).labels(), QStringList({ "C" }));
    }
    QTest::newRow("annotations end marker misspelt") << annotationsPair("_Annotations_eNd#");
    // The same misspelling followed by keys the annotations reader knows, each side a consistent
    // table: read on, the labels would become "D".
    QTest::newRow("misspelt end marker before a known key") << record([&](QDataStream &out) {
        consistentDataset(out);
        out << QString("d_columnAnnotations");
        RecordFrame::writeBegin(out, "Annotations");
        out << QString("d_labels") << QStringList({ "C" }) << QString("d_values")
            << QHash<QString, QHash<QString, QVariant>>({ { "C", {} } })
            << QString("_Annotations_eNd#");
        out << QString("d_labels") << QStringList({ "D" }) << QString("d_values")
            << QHash<QString, QHash<QString, QVariant>>({ { "D", {} } });
        RecordFrame::writeEnd(out, "Annotations");
    });
    // An unknown key is skipped in tolerated(), but a begin marker standing where a key belongs is
    // refused.
    QTest::newRow("nested begin marker as a key") << record([&](QDataStream &out) {
        consistentDataset(out);
        out << QString("_Header_begin#");
    });
    QTest::newRow("string list variant") << record([&](QDataStream &out) {
        matrixOf(out);
        out << QString("d_columnAnnotations");
        RecordFrame::writeBegin(out, "Annotations");
        out << QString("d_labels") << QStringList({ "L" });
        // Spells out the nested hash by hand: one label "L", one identifier "a", then a variant's
        // type id and null byte. The raw count that follows belongs to the string list inside the
        // variant, so the damage sits several levels deep.
        out << QString("d_values") << quint32(1) << QString("L") << quint32(1) << QString("a")
            << quint32(QMetaType::QStringList) << quint8(0);
        out.writeRawData(huge.constData(), 4);
    });
}

void TestRecords::damagedRecords()
{
    QFETCH(QByteArray, bytes);
    BaseDataset dataset(nullptr);
    // Any status but Ok will do, since the rows fail at different depths.
    QVERIFY(read(bytes, [&](QDataStream &in) { in >> dataset; }) != QDataStream::Ok);
    QVERIFY(dataset.baseMatrix() != nullptr);
    // This matters for the row with the misspelt marker before a known key, where reading on would
    // bring in the label "D". For the other rows it holds trivially.
    QVERIFY(!dataset.annotations(column).labels().contains(QStringLiteral("D")));
}

void TestRecords::tolerated()
{
    auto dataset = smallDataset();
    // Entries in another order, and one lone unknown key between two of them.
    const QByteArray bytes = write([&](QDataStream &out) {
        RecordFrame::writeBegin(out, "Dataset");
        out << QString("d_name") << QString("D");
        out << QString("d_horizontalHeader") << dataset->header(column);
        // The key has no value after it, so the next string must be taken as a key again and not
        // as its value.
        out << QString("d_unknown");
        out << QString("d_columnAnnotations") << dataset->annotations(column);
        out << QString("d_verticalHeader") << dataset->header(row);
        // The matrix comes after both headers here, so whether their sizes agree can be judged
        // only once everything has been read. The row annotations are left out altogether, and the
        // record still opens.
        out << QString("d_baseMatrix") << 6 << *dataset->baseMatrix();
        RecordFrame::writeEnd(out, "Dataset");
    });
    BaseDataset back(nullptr);
    QCOMPARE(read(bytes, [&](QDataStream &in) { in >> back; }), QDataStream::Ok);
    expectSameDataset(*dataset, back);

    // The dataset reader at a project record reads nothing and keeps the position.
    Project project;
    const QByteArray pfile = write([&](QDataStream &out) { out << project; });
    BaseDataset untouched(nullptr);
    // Starts at -1 so that the 0 expected below must have come from read().
    qint64 position = -1;
    QCOMPARE(read(pfile, [&](QDataStream &in) { in >> untouched; }, &position), QDataStream::Ok);
    QCOMPARE(position, qint64(0));
    QCOMPARE(untouched.name(), QString("New dataset"));

    // A header whose stored table disagrees with its identifiers.
    const QByteArray disagreeing = write([&](QDataStream &out) {
        RecordFrame::writeBegin(out, "Header");
        out << QString("d_identifiers") << QStringList({ "a" }) << QString("d_indexes")
            << QList<int>({ 0 }) << QString("d_selectionStatus") << QList<bool>({ true })
            << QString("d_identifierToIndexes") << QHash<QString, QList<int>>({ { "b", { 0 } } });
        RecordFrame::writeEnd(out, "Header");
    });
    Header header;
    QVERIFY(read(disagreeing, [&](QDataStream &in) { in >> header; }) != QDataStream::Ok);
    QCOMPARE(header.count(false), 0);

    // The project's dataset count beyond the bytes left.
    QByteArray hugeCount = write([&](QDataStream &out) {
        RecordFrame::writeBegin(out, "Project");
        // The record stops right after the count, with no dataset and no end marker behind it.
        out << QString("d_uuidOfBaseDatasets") << int(0x7FFFFFFF);
    });
    Project refused;
    QVERIFY(read(hugeCount, [&](QDataStream &in) { in >> refused; }) != QDataStream::Ok);
    QCOMPARE(refused.numberOfDatasets(), 0);
}

void TestRecords::storedHeaderTables_data()
{
    using Table = QHash<QString, QList<int>>;
    using Map = QMap<int, QString>;
    QTest::addColumn<Table>("all");
    QTest::addColumn<Table>("selected");
    QTest::addColumn<Map>("selectedIndexes");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("tablesFirst");
    // Identifiers a, b, a with b deselected; the tables worked out by hand.
    const Table all { { "a", { 0, 2 } }, { "b", { 1 } } };
    // "b" has no entry here, not an entry with an empty list, because its only position is
    // deselected.
    const Table selected { { "a", { 0, 2 } } };
    const Map map { { 0, "a" }, { 2, "a" } };
    // The one row, along with its tables-first twin below, that must be accepted. Each refused row
    // departs from it in a single table.
    QTest::newRow("as the lists give") << all << selected << map << true << false;
    // The same positions in another order are refused, so each list has to be ascending.
    QTest::newRow("positions descending")
            << Table { { "a", { 2, 0 } }, { "b", { 1 } } } << selected << map << false << false;
    QTest::newRow("a position twice")
            << Table { { "a", { 0, 0, 2 } }, { "b", { 1 } } } << selected << map << false << false;
    // Identifier "a" also stands at position 2, which this table leaves out.
    QTest::newRow("a position missing")
            << Table { { "a", { 0 } }, { "b", { 1 } } } << selected << map << false << false;
    // An identifier that occurs nowhere may not be listed, even with no positions.
    QTest::newRow("an empty list")
            << Table { { "a", { 0, 2 } }, { "b", { 1 } }, { "c", {} } } << selected << map << false
            << false;
    // The lists have three entries, so 3 is the first position outside them.
    QTest::newRow("position beyond the lists")
            << Table { { "a", { 0, 2, 3 } }, { "b", { 1 } } } << selected << map << false << false;
    QTest::newRow("negative position")
            << Table { { "a", { -1, 0, 2 } }, { "b", { 1 } } } << selected << map << false << false;
    QTest::newRow("deselected in the selected table")
            << all << Table { { "a", { 0, 2 } }, { "b", { 1 } } } << map << false << false;
    QTest::newRow("selected table short")
            << all << Table { { "a", { 2 } } } << map << false << false;
    QTest::newRow("deselected in the index map")
            << all << selected << Map { { 0, "a" }, { 1, "b" }, { 2, "a" } } << false << false;
    // The positions are right but position 2 belongs to "a", so checking the keys alone would not
    // be enough.
    QTest::newRow("index map names another identifier")
            << all << selected << Map { { 0, "a" }, { 2, "b" } } << false << false;
    QTest::newRow("index map short") << all << selected << Map { { 0, "a" } } << false << false;
    // Here the bad position comes first in its list, with no valid one ahead of it.
    QTest::newRow("first position beyond the lists")
            << Table { { "a", { 5 } }, { "b", { 1 } } } << selected << map << false << false;
    QTest::newRow("index map position beyond the lists")
            << all << selected << Map { { 0, "a" }, { 2, "a" }, { 7, "a" } } << false << false;
    // Stored before the identifiers they name, the tables are read and checked the same.
    QTest::newRow("tables before the lists") << all << selected << map << true << true;
    // Shows that tables stored early are still checked against the lists that come later, not
    // accepted unseen.
    QTest::newRow("tables before the lists, index map names another identifier")
            << all << selected << Map { { 0, "a" }, { 2, "b" } } << false << true;
}

void TestRecords::storedHeaderTables()
{
    using Table = QHash<QString, QList<int>>;
    using Map = QMap<int, QString>;
    // The short type names are needed here: the comma in QHash<QString, QList<int>> would split
    // the macro's arguments.
    QFETCH(Table, all);
    QFETCH(Table, selected);
    QFETCH(Map, selectedIndexes);
    QFETCH(bool, accepted);
    QFETCH(bool, tablesFirst);
    const QByteArray bytes = write([&](QDataStream &out) {
        RecordFrame::writeBegin(out, "Header");
        // The three lists are kept in a lambda so they can be written before or after the tables
        // with the same bytes.
        const auto lists = [&] {
            out << QString("d_identifiers") << QStringList({ "a", "b", "a" })
                << QString("d_indexes") << QList<int>({ 0, 1, 2 }) << QString("d_selectionStatus")
                << QList<bool>({ true, false, true });
        };
        if (!tablesFirst)
            lists();
        out << QString("d_identifierToIndexes") << all
            << QString("d_identifierToIndexes_selectedOnly") << selected
            << QString("d_indexToIdentifier_selectedOnly") << selectedIndexes;
        if (tablesFirst)
            lists();
        RecordFrame::writeEnd(out, "Header");
    });
    Header header;
    const QDataStream::Status status = read(bytes, [&](QDataStream &in) { in >> header; });
    QCOMPARE(status == QDataStream::Ok, accepted);
    // A refused header is left empty and not half filled.
    QCOMPARE(header.count(false), accepted ? 3 : 0);
    if (accepted) {
        QCOMPARE(header.identifierToIndexes(false), all);
        QCOMPARE(header.identifierToIndexes(true), selected);
        // The deselected "b" at position 1 drops out, while "a" is listed twice, once for each of
        // its positions.
        QCOMPARE(header.identifiersAndIndexes(true).second, QList<int>({ 0, 2 }));
        QCOMPARE(header.identifiersAndIndexes(true).first, QStringList({ "a", "a" }));
    }
}

void TestRecords::secondDatasetDamaged()
{
    auto first = smallDataset();
    auto second = smallDataset();
    // Gives the second dataset three row identifiers for a matrix of two rows. The first dataset
    // stays intact, so the refusal has to pass from the second one up to the project.
    second->header(row).append("extra");
    const QByteArray bytes = write([&](QDataStream &out) {
        RecordFrame::writeBegin(out, "Project");
        out << QString("d_uuidOfBaseDatasets") << 2 << *first << *second;
        out << QString("d_name") << QString("P");
        RecordFrame::writeEnd(out, "Project");
    });
    Project project;
    QVERIFY(read(bytes, [&](QDataStream &in) { in >> project; }) != QDataStream::Ok);
}

void TestRecords::savedInTheOrderShown()
{
    // Five is enough that storage in hash order would shuffle them almost always.
    const QStringList names { "e", "a", "d", "b", "c" };
    Project project;
    for (const QString &name : names) {
        auto dataset = smallDataset();
        dataset->setName(name);
        project.appendDataset(dataset.release());
    }
    Project back;
    QCOMPARE(read(write([&](QDataStream &out) { out << project; }),
                 [&](QDataStream &in) { in >> back; }),
        QDataStream::Ok);
    QStringList backNames;
    for (const auto &dataset : back.baseDatasets())
        backNames << dataset->name();
    // Lists are compared, not sets as in projectOfThreeDatasets(), so the order counts.
    QCOMPARE(backNames, names);

    Result result(nullptr, "R");
    QList<int> kinds;
    // Each kind appears twice and the sequence is unsorted, so sorting the items or grouping them
    // by kind would change it.
    for (int kind : { 2, 0, 1, 2, 0, 1 }) {
        // The casts give the conditional expression one common type, as pointers to two different
        // item classes do not convert to each other.
        BaseResultItem *item = kind == 0 ? static_cast<BaseResultItem *>(new TableResultItem(nullptr, "t"))
            : kind == 1 ? static_cast<BaseResultItem *>(new PlotResultItem(nullptr, "p", {}))
                        : new TextResultItem(nullptr, "x");
        // Notes what type() reports instead of the loop's own number, so the comparison does not
        // depend on how the two are matched.
        kinds << item->type();
        result.appendResultItem(item);
    }
    Result resultBack(nullptr, "B");
    QCOMPARE(read(write([&](QDataStream &out) { out << result; }),
                 [&](QDataStream &in) { in >> resultBack; }),
        QDataStream::Ok);
    QList<int> kindsBack;
    for (int i = 0; i < resultBack.numberOfResultItems(); ++i)
        kindsBack << resultBack.baseResultItemAt(i)->type();
    QCOMPARE(kindsBack, kinds);
}

void TestRecords::negativeCountRefused_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("countKey");
    QTest::newRow("project, dataset count -1") << "Project" << "d_uuidOfBaseDatasets";
    QTest::newRow("result, item count -1") << "Result" << "d_uuidOfResultItems";
}

void TestRecords::negativeCountRefused()
{
    QFETCH(QString, record);
    QFETCH(QString, countKey);
    // A whole record but for the count: the end marker follows at once.
    const QByteArray bytes = write([&](QDataStream &out) {
        RecordFrame::writeBegin(out, record);
        out << countKey << int(-1);
        // With the end marker directly behind it, a reader that took -1 for "no entries" would
        // reach a proper end and report Ok. Only a check of the count itself can refuse this
        // record.
        RecordFrame::writeEnd(out, record);
    });
    if (record == "Project") {
        Project project;
        project.setName("kept");
        // Expects this exact status, where most tests here accept any status but Ok.
        QCOMPARE(read(bytes, [&](QDataStream &in) { in >> project; }),
            QDataStream::ReadCorruptData);
        // The refused read must leave the project's earlier name in place.
        QCOMPARE(project.name(), QString("kept"));
    } else {
        Result result(nullptr, "R");
        result.appendResultItem(new TextResultItem(nullptr, "x"));
        QCOMPARE(read(bytes, [&](QDataStream &in) { in >> result; }),
            QDataStream::ReadCorruptData);
        // The item added before the read is still there, so a refused record does not clear what
        // the result already held.
        QCOMPARE(result.numberOfResultItems(), 1);
    }
}

// Supplies main() with a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
