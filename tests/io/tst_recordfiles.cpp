/*
 * Tests saving and opening of project and dataset files through the worker classes. A helper runs
 * a worker in its own thread and collects its log lines, progress, recent files and delivered
 * objects in a Run; small fixture datasets and hand-spelled strings supply the expected values.
 * The tests cover round trips, the exact bytes on disk, writes that fail half way, paths that
 * cannot be opened and damaged records. Most files go into one temporary directory shared by the
 * tests, so a file name used again replaces the earlier file.
 */
#include "annotations.h"
#include "basedataset.h"
#include "dataset.h"
#include "filesizelimit.h"
#include "finisheswithin.h"
#include "header.h"
#include "opendatasetworkerclass.h"
#include "openprojectworkerclass.h"
#include "project.h"
#include "recordframe.h"
#include "savedatasetworkerclass.h"
#include "saveprojectworkerclass.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSharedPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// What a worker emitted, run as the process controller runs it: in its own thread, doWork on
// started(). Direct connections: the test thread only waits meanwhile.
struct Run
{
    QStringList lines; // "<type>|<text>", parameter lines included
    QStringList progress; // "start <label> <max>" and "stop"
    QStringList recent; // "<name>|<path>"
    // Run owns what the worker delivers; a second delivery of the same kind would delete the
    // first.
    std::unique_ptr<Project> project;
    std::unique_ptr<BaseDataset> dataset;
    // Counts projects and datasets together, so 1 means exactly one delivery and 0 means none of
    // either kind.
    int announced = 0;
};

// afterRun sees the worker once its thread has finished, before it is deleted.
Run run(BaseWorkerClass *worker, const std::function<void(BaseWorkerClass *)> &afterRun = {})
{
    // The lambdas below refer to this local, so the worker and its connections must be gone before
    // the function returns.
    Run r;
    const auto direct = Qt::DirectConnection;
    QObject::connect(
        worker, &BaseWorkerClass::appendLogItem, worker,
        [&r](LogListModel::Type type, const QString &text) {
            r.lines << QString::number(int(type)) + QLatin1Char('|') + text;
        },
        direct);
    QObject::connect(
        worker, &BaseWorkerClass::startProgress, worker,
        [&r](int index, const QString &label, double, double maximum) {
            // Fixed notation without decimals writes a file size as plain digits, never with an
            // exponent.
            r.progress
                << QStringLiteral("start %1 %2 %3").arg(index).arg(label).arg(maximum, 0, 'f', 0);
        },
        direct);
    QObject::connect(
        worker, &BaseWorkerClass::stopProgress, worker,
        [&r](int index) { r.progress << QStringLiteral("stop %1").arg(index); }, direct);
    QObject::connect(
        worker, &BaseWorkerClass::addToRecentlyOpenedFiles, worker,
        [&r](const QString &name, const QString &path) { r.recent << name + '|' + path; }, direct);
    QObject::connect(
        worker, &BaseWorkerClass::projectAvailable, worker,
        [&r](Project *project) {
            r.project.reset(project);
            ++r.announced;
        },
        direct);
    QObject::connect(
        worker, &BaseWorkerClass::datasetAvailable, worker,
        [&r](BaseDataset *dataset) {
            r.dataset.reset(dataset);
            ++r.announced;
        },
        direct);
    QThread thread;
    // The move comes before the start, so that started() finds the worker belonging to the new
    // thread and doWork() runs there.
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, worker, &BaseWorkerClass::doWork);
    // A thread that has ended before the wait leaves no handshake the thread sanitizer sees.
    QObject::connect(
        &thread, &QThread::finished, worker, [] { BaseWorkerClass::handOver(); }, direct);
    thread.start();
    // Nothing in this function quits the thread's event loop, so a worker passed in has to end its
    // own thread, or the wait overruns.
    workerThreadFinishes(thread); // an overrun fails the test
    // Counterpart of handOver(), which ran in the worker's thread on finished(); it has to follow
    // the wait.
    BaseWorkerClass::takeOver();
    // The connections still exist here, so signals that afterRun provokes are recorded in r as
    // well.
    if (afterRun)
        afterRun(worker);
    // The worker belonged to another thread and may be deleted from this one only because that
    // thread has ended.
    delete worker;
    return r;
}

Run saveProject(const QString &path, const QSharedPointer<Project> &project)
{
    // The worker gets the address of this local, which lives until run() has returned and the
    // worker is deleted.
    SaveProjectWorkerClass::Parameters parameters { path, project };
    return run(new SaveProjectWorkerClass(nullptr, &parameters));
}

Run saveDataset(const QString &path, const QSharedPointer<BaseDataset> &dataset)
{
    SaveDatasetWorkerClass::Parameters parameters { path, dataset };
    return run(new SaveDatasetWorkerClass(nullptr, &parameters));
}

// The path is taken by value to have a modifiable string whose address can go to the worker; it
// lives as long as the run.
Run openProject(QString path)
{
    return run(new OpenProjectWorkerClass(nullptr, &path));
}

Run openDataset(QString path)
{
    return run(new OpenDatasetWorkerClass(nullptr, &path));
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A serialised string written out by hand: quint32 byte count, then UTF-16 big-endian.
QByteArray utf16be(const QString &text)
{
    // "P" becomes 00 00 00 02 00 50: the count is in bytes, two for each UTF-16 unit. An empty
    // text gives four zero bytes, while QDataStream writes a null QString as FF FF FF FF.
    QByteArray bytes;
    const quint32 count = quint32(text.size() * 2);
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((count >> shift) & 0xFF));
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return bytes;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so callers cannot tell a missing file from an
    // empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

// 2 x 3 doubles "A": rows r0 (deselected), r1; columns c0, c1, c2 (c1 deselected); row
// labels "g" and "h", column label "L".
BaseDataset *makeDoubleDataset(const QString &name)
{
    auto *dataset = new Dataset<double>();
    // Three identifiers, one for each value of the rows appended next.
    dataset->header(BaseMatrix::column).append(QStringList { "c0", "c1", "c2" });
    dataset->appendVector<double>("r0", QVector<double> { 1.5, -2, 3e-300 }, BaseMatrix::row);
    dataset->appendVector<double>("r1", QVector<double> { 4, 0.1, -6.25 }, BaseMatrix::row);
    // contentOf() shows these two as "r0-" and "c1-", so a selection status lost on the way to
    // disk changes the text.
    dataset->header(BaseMatrix::row).setSelectionStatus(0, false);
    dataset->header(BaseMatrix::column).setSelectionStatus(1, false);
    // Each label has a value for one identifier only. The two row labels and one column label are
    // the counts datasetRoundTrip_data() expects for this fixture.
    dataset->annotations(BaseMatrix::row).appendValue("r0", QString("g"), QVariant("x"));
    dataset->annotations(BaseMatrix::row).appendValue("r1", QString("h"), QVariant(7));
    dataset->annotations(BaseMatrix::column).appendValue("c2", QString("L"), QVariant("z"));
    dataset->setName(name);
    return dataset;
}

BaseDataset *makeStringDataset(const QString &name)
{
    auto *dataset = new Dataset<QString>();
    dataset->header(BaseMatrix::column).append(QStringLiteral("s"));
    dataset->appendVector<QString>(
        "g", QVector<QString> { QStringLiteral("ä b") }, BaseMatrix::row);
    dataset->setName(name);
    return dataset;
}

BaseDataset *makeIntDataset(const QString &name)
{
    auto *dataset = new Dataset<int>();
    dataset->header(BaseMatrix::column).append(QStringList { "a", "b" });
    // The lowest and highest 32-bit int. The lowest is written as a difference because 2147483648
    // does not fit an int literal.
    dataset->appendVector<int>("p", QVector<int> { -2147483647 - 1, 2147483647 }, BaseMatrix::row);
    dataset->setName(name);
    return dataset;
}

BaseDataset *makeBoolDataset(const QString &name)
{
    auto *dataset = new Dataset<bool>();
    dataset->header(BaseMatrix::column).append(QStringList { "a", "b", "c" });
    dataset->appendVector<bool>("p", QVector<bool> { true, false, true }, BaseMatrix::row);
    dataset->appendVector<bool>("q", QVector<bool> { false, false, true }, BaseMatrix::row);
    dataset->setName(name);
    return dataset;
}

// Everything a user sees of a dataset, as text.
QString contentOf(const BaseDataset &dataset)
{
    // The text starts with the number of the element type. Then come, for rows and again for
    // columns, the identifiers with + or - for the selection, such as "r0-,r1+", and the
    // annotations, such as "g/r0=x". The cell values follow row by row.
    QStringList parts { QString::number(dataset.baseMatrix()->metaTypeIdentifier()) };
    for (BaseMatrix::Orientation o : { BaseMatrix::row, BaseMatrix::column }) {
        const Header &header = dataset.header(o);
        QStringList ids;
        for (int i = 0; i < header.count(false); ++i)
            ids << header.identifier(i) + (header.isSelected(i) ? "+" : "-");
        parts << ids.join(',');
        const Annotations &annotations = dataset.annotations(o);
        QStringList values;
        // Labels are taken in the order the dataset returns them, so a changed label order counts
        // as a difference too.
        for (const QString &label : annotations.labels())
            for (int i = 0; i < header.count(false); ++i)
                values << label + '/' + header.identifier(i) + '='
                        + annotations.value(header.identifier(i), label).toString();
        parts << values.join(',');
    }
    // The values are fetched through the non-const baseMatrix(), which a const dataset would not
    // give access to.
    BaseDataset &mutableDataset = const_cast<BaseDataset &>(dataset);
    for (int r = 0; r < dataset.header(BaseMatrix::row).count(false); ++r) {
        QStringList row;
        // Values are compared as text, so an annotation 7 and a string "7" look alike here; the
        // element type is covered by the number at the start.
        for (const QVariant &v : mutableDataset.baseMatrix()->vectorOfQVariant(r, BaseMatrix::row))
            row << v.toString();
        parts << row.join(',');
    }
    return parts.join(';');
}

int indexOf(const QByteArray &bytes, const QString &text, int from = 0)
{
    // The search includes the byte count, so a text is found only as a complete serialised string
    // and not inside a longer one. The result is the position of that count, or -1; what follows
    // the string starts at the result plus utf16be(text).size().
    return bytes.indexOf(utf16be(text), from);
}

} // namespace

class TestRecordFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void projectRoundTrip_data();
    void projectRoundTrip();
    void datasetRoundTrip_data();
    void datasetRoundTrip();
    void progressTickReportsBytesRead_data();
    void progressTickReportsBytesRead();
    void fileStartsWithBeginMarker_data();
    void fileStartsWithBeginMarker();
    void saveReplacesLongerFile();
    void savedBytesAreTheStreamedRecord_data();
    void savedBytesAreTheStreamedRecord();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void saveBelowRegularFile_data();
    void saveBelowRegularFile();
    void openMissingFile();
    void damagedDatasetRefused_data();
    void damagedDatasetRefused();
    void damagedProjectRefused_data();
    void damagedProjectRefused();

private:
    QTemporaryDir d_dir;
};

void TestRecordFiles::initTestCase()
{
    // QtTest runs none of the test functions if this check fails.
    QVERIFY(d_dir.isValid());
}

void TestRecordFiles::projectRoundTrip_data()
{
    QTest::addColumn<QStringList>("datasets"); // "name:kind"
    QTest::newRow("empty") << QStringList();
    QTest::newRow("double and string") << QStringList { "A:double", "B:string" };
    QTest::newRow("three kinds") << QStringList { "A:double", "B:int", "C:bool" };
}

void TestRecordFiles::projectRoundTrip()
{
    QFETCH(QStringList, datasets);
    auto project = QSharedPointer<Project>::create();
    project->setName(QStringLiteral("P"));
    // Per dataset name: content, rows, columns (the fixtures' own sizes).
    QHash<QString, QString> expectedContent;
    QHash<QString, QPair<int, int>> expectedSize;
    for (const QString &entry : datasets) {
        const QString name = entry.section(':', 0, 0);
        const QString kind = entry.section(':', 1, 1);
        // "A:double" gives the name A and the kind double; any kind not named here becomes a bool
        // dataset.
        BaseDataset *dataset = kind == "double" ? makeDoubleDataset(name)
            : kind == "string"                  ? makeStringDataset(name)
            : kind == "int"                     ? makeIntDataset(name)
                                                : makeBoolDataset(name);
        expectedSize.insert(name,
            kind == "double"       ? qMakePair(2, 3)
                : kind == "string" ? qMakePair(1, 1)
                : kind == "int"    ? qMakePair(1, 2)
                                   : qMakePair(2, 3));
        // The content is taken while the dataset is still at hand as it was built, before the
        // project receives the pointer.
        expectedContent.insert(name, contentOf(*dataset));
        project->appendDataset(dataset);
    }

    // The data rows hold 0, 2 and 3 datasets, which gives each its own file.
    const QString path = d_dir.filePath(QStringLiteral("round %1.pfile").arg(datasets.size()));
    const Run saved = saveProject(path, project);
    QCOMPARE(saved.lines,
        QStringList({ "3|path to file: " + quoted(path), "3|project to save: \"P\"" }));
    // Saving announces a maximum of 0, whereas opening, further down, announces the file size.
    QCOMPARE(saved.progress, QStringList({ "start 0 Saving project 0", "stop 0" }));
    QCOMPARE(saved.announced, 0);
    QVERIFY(saved.recent.isEmpty());

    const Run opened = openProject(path);
    QCOMPARE(opened.announced, 1);
    // Checked before the pointer is used, as a failed open leaves it null.
    QVERIFY(opened.project);
    // Handed over in the GUI thread, with its datasets.
    QCOMPARE(opened.project->thread(), QCoreApplication::instance()->thread());
    QCOMPARE(opened.project->name(), QStringLiteral("P"));
    QCOMPARE(opened.project->numberOfDatasets(), datasets.size());

    QStringList expectedLines { "3|path to file: " + quoted(path), "0|project name: \"P\"",
        "0|number of datasets present: " + QString::number(datasets.size()) };
    for (int i = 0; i < opened.project->numberOfDatasets(); ++i) {
        const QSharedPointer<BaseDataset> dataset = opened.project->baseDatasetAt(i);
        QCOMPARE(dataset->thread(), QCoreApplication::instance()->thread());
        QCOMPARE(dataset->baseMatrix()->thread(), QCoreApplication::instance()->thread());
        // The order of the datasets in the opened project is not assumed: each is looked up by
        // name, and the expected log lines are built in the order found.
        const QString name = dataset->name();
        QVERIFY2(expectedSize.contains(name), qPrintable(name));
        QCOMPARE(contentOf(*dataset), expectedContent.value(name));
        // The log counts datasets from 1, baseDatasetAt() from 0.
        expectedLines << QStringLiteral("0|dataset %1: \"%2\"").arg(i + 1).arg(name)
                      << QStringLiteral("0|\"%1\" -> number of rows: %2")
                             .arg(name)
                             .arg(expectedSize.value(name).first)
                      << QStringLiteral("0|\"%1\" -> number of columns: %2")
                             .arg(name)
                             .arg(expectedSize.value(name).second);
    }
    QCOMPARE(opened.lines, expectedLines);
    QCOMPARE(opened.progress,
        QStringList({ QStringLiteral("start 0 Opening project %1").arg(QFileInfo(path).size()),
            "stop 0" }));
    // The name in the recent files comes from the record, "P", and not from the file name.
    QCOMPARE(opened.recent, QStringList("P|" + path));
}

void TestRecordFiles::datasetRoundTrip_data()
{
    QTest::addColumn<QString>("kind");
    // Kept as text because the numbers are only pasted into the expected log lines.
    QTest::addColumn<QStringList>("counts"); // rows, columns, row labels, column labels
    QTest::newRow("double with labels") << "double" << QStringList { "2", "3", "2", "1" };
    QTest::newRow("string") << "string" << QStringList { "1", "1", "0", "0" };
    QTest::newRow("bool") << "bool" << QStringList { "2", "3", "0", "0" };
}

void TestRecordFiles::datasetRoundTrip()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, counts);
    const QSharedPointer<BaseDataset> dataset(kind == "double" ? makeDoubleDataset("D")
            : kind == "string"                                 ? makeStringDataset("D")
                                                               : makeBoolDataset("D"));
    const QString path = d_dir.filePath(kind + QStringLiteral(".dfile"));
    const Run saved = saveDataset(path, dataset);
    QCOMPARE(saved.lines,
        QStringList({ "3|path to file: " + quoted(path), "3|dataset to save: \"D\"" }));
    QCOMPARE(saved.progress, QStringList({ "start 0 Saving dataset 0", "stop 0" }));

    const Run opened = openDataset(path);
    QCOMPARE(opened.lines,
        QStringList({ "3|path to file: " + quoted(path), "0|number of rows: " + counts.at(0),
            "0|number of columns: " + counts.at(1),
            "0|number row annotation labels: " + counts.at(2),
            "0|number column annotation labels: " + counts.at(3) }));
    QCOMPARE(opened.announced, 1);
    QVERIFY(opened.dataset);
    QCOMPARE(opened.dataset->thread(), QCoreApplication::instance()->thread());
    QCOMPARE(opened.dataset->name(), QStringLiteral("D"));
    // An opened dataset has an identifier of its own and does not take over that of the saved one.
    QVERIFY(
        opened.dataset->universallyUniqueIdentifier() != dataset->universallyUniqueIdentifier());
    // Content is compared apart from name and identifier, which contentOf() leaves out.
    QCOMPARE(contentOf(*opened.dataset), contentOf(*dataset));
    QCOMPARE(opened.recent, QStringList("D|" + path));
}

void TestRecordFiles::progressTickReportsBytesRead_data()
{
    QTest::addColumn<bool>("project");
    QTest::newRow("project") << true;
    QTest::newRow("dataset") << false;
}

void TestRecordFiles::progressTickReportsBytesRead()
{
    QFETCH(bool, project);
    const QString path = d_dir.filePath(project ? "tick.pfile" : "tick.dfile");
    auto saved = QSharedPointer<Project>::create();
    // The project holds the dataset in both cases; the dataset case saves it through the shared
    // pointer the project returns.
    saved->appendDataset(makeDoubleDataset("A"));
    if (project)
        saveProject(path, saved);
    else
        saveDataset(path, saved->baseDatasetAt(0));
    QString pathToFile = path;
    // The cast gives both branches the common base type that the conditional operator needs.
    BaseWorkerClass *worker = project
        ? static_cast<BaseWorkerClass *>(new OpenProjectWorkerClass(nullptr, &pathToFile))
        : new OpenDatasetWorkerClass(nullptr, &pathToFile);
    // A tick for another progress index is stored as -1, which can never equal a file size.
    QList<double> ticks;
    // Connected before the run, so ticks during reading are collected too; only the last one has a
    // value that can be predicted.
    connect(
        worker, &BaseWorkerClass::updateProgress, worker,
        [&ticks](int index, double value) { ticks << (index == 0 ? value : -1.0); },
        Qt::DirectConnection);
    // A tick after the whole record was read stands at the end of the file.
    const Run r = run(worker, [](BaseWorkerClass *finished) {
        // The worker's thread has ended, so a queued call would never be carried out; the direct
        // one runs in the test thread. invokeMethod() returns false if there is no such invokable
        // method.
        QVERIFY(QMetaObject::invokeMethod(finished, "updateFileProgress", Qt::DirectConnection));
    });
    QCOMPARE(r.announced, 1);
    QVERIFY(!ticks.isEmpty());
    QCOMPARE(ticks.last(), double(QFileInfo(path).size()));
}

void TestRecordFiles::fileStartsWithBeginMarker_data()
{
    QTest::addColumn<bool>("project");
    QTest::addColumn<QByteArray>("start");
    // 15 characters, 30 = 0x1E bytes, each character as 00 and its ASCII byte.
    auto spelled = [](const char *ascii) {
        // The length is given because the array starts with zero bytes, which would otherwise end
        // the text at once.
        QByteArray bytes("\x00\x00\x00\x1E", 4);
        for (const char *c = ascii; *c; ++c)
            bytes.append('\0').append(*c);
        return bytes;
    };
    QTest::newRow("project") << true << spelled("_Project_begin#");
    QTest::newRow("dataset") << false << spelled("_Dataset_begin#");
}

void TestRecordFiles::fileStartsWithBeginMarker()
{
    QFETCH(bool, project);
    QFETCH(QByteArray, start);
    const QString path = d_dir.filePath(project ? "start.pfile" : "start.dfile");
    if (project)
        saveProject(path, QSharedPointer<Project>::create());
    else
        saveDataset(path, QSharedPointer<BaseDataset>(makeDoubleDataset("D")));
    // Only the marker is compared, so the rest of the record may differ between fixtures.
    QCOMPARE(readAll(path).left(start.size()), start);
}

void TestRecordFiles::saveReplacesLongerFile()
{
    const QString path = d_dir.filePath(QStringLiteral("longer.pfile"));
    // Far longer than the new record of 134 bytes, so old bytes left behind it would show in the
    // comparison.
    QVERIFY(writeAll(path, QByteArray(100000, 'x')));
    auto project = QSharedPointer<Project>::create();
    project->setName(QStringLiteral("P"));
    saveProject(path, project);
    // The record of an empty project, spelled out entry by entry.
    const QByteArray record = utf16be("_Project_begin#") + utf16be("d_uuidOfBaseDatasets")
        + QByteArray(4, '\0') + utf16be("d_name") + utf16be("P") + utf16be("_Project_end#");
    QCOMPARE(readAll(path), record);
}

void TestRecordFiles::savedBytesAreTheStreamedRecord_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    // The file is written in blocks of 4 MiB.
    QTest::newRow("3 x 4") << 3 << 4;
    // 5300 rows of 100 doubles are 4240000 bytes of values, just above the 4194304 bytes of a
    // block.
    QTest::newRow("5300 x 100, over a block") << 5300 << 100;
    // A single row of 4800000 bytes, so the block limit falls inside one row.
    QTest::newRow("one row of 600000, longer than a block") << 1 << 600000;
}

void TestRecordFiles::savedBytesAreTheStreamedRecord()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    auto *made = new Dataset<double>();
    made->setName(QStringLiteral("blocks"));
    // The identifiers are random, so the expected bytes below have to be streamed from this same
    // object.
    made->header(BaseMatrix::column).append(Header::randomIdentifiers(8, columns));
    QVector<double> values(columns);
    for (int r = 0; r < rows; ++r) {
        // Every cell has a value of its own, for example 2001.75 in row 2, column 3, so blocks
        // that are lost, repeated or swapped change the bytes.
        for (int c = 0; c < columns; ++c)
            values[c] = r * 1000.5 + c * 0.25;
        made->appendVector<double>(QString::number(r), values, BaseMatrix::row);
    }
    const QSharedPointer<BaseDataset> dataset(made);

    QByteArray expected;
    {
        // The inner block ends the stream and the buffer before expected is compared.
        QBuffer buffer(&expected);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QDataStream out(&buffer);
        out << *dataset;
        QCOMPARE(out.status(), QDataStream::Ok);
    }
    const QString path = d_dir.filePath(QStringLiteral("blocks.dfile"));
    saveDataset(path, dataset);
    const QByteArray saved = readAll(path);
    // The sizes are compared first because the check after it reports only that the bytes differ,
    // not how.
    QCOMPARE(saved.size(), expected.size());
    QVERIFY(saved == expected);
}

void TestRecordFiles::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<bool>("project");
    QTest::addColumn<int>("rows"); // of 100 doubles (800 bytes) each; a project: its name length
    QTest::addColumn<int>("oldSize");
    QTest::addColumn<int>("limit");
    // Beyond the saver's 4 MiB block the stream itself fails; below it only the final flush.
    QTest::newRow("80 kB dataset, 16 KiB limit") << false << 100 << 17 << 16384;
    // The values alone exceed a 4 MiB block, so a write happens, and fails, while the record is
    // still being streamed.
    QTest::newRow("4.8 MB dataset, 1 MiB limit") << false << 6000 << 17 << 1048576;
    // Past the first few megabytes, which the disk is already told to write.
    QTest::newRow("12 MB dataset, 10 MiB limit") << false << 15000 << 17 << 10485760;
    // The old file is already larger than the limit; it can be set up because the limit is applied
    // only around the save.
    QTest::newRow("10 kB dataset over a 20 kB file, 4 KiB limit") << false << 12 << 20000 << 4096;
    // A name of 3500 characters takes 7000 bytes in UTF-16, more than the 4096 allowed.
    QTest::newRow("7 kB project, 4 KiB limit") << true << 3500 << 20000 << 4096;
}

void TestRecordFiles::failedWriteKeepsOldFile()
{
    QFETCH(bool, project);
    QFETCH(int, rows);
    QFETCH(int, oldSize);
    QFETCH(int, limit);
    // A directory of its own, so that the listing at the end can demand exactly one file.
    QTemporaryDir dir;
    const QString path
        = dir.filePath(project ? QStringLiteral("limited.pfile") : QStringLiteral("limited.dfile"));
    // A repeating alphabet, so that an old file that was cut or partly overwritten differs from
    // this copy.
    QByteArray old;
    for (int i = 0; i < oldSize; ++i)
        old.append(char('a' + i % 26));
    QVERIFY(writeAll(path, old));

    auto savedProject = QSharedPointer<Project>::create();
    // For a project the column rows is the length of this name.
    savedProject->setName(QString(rows, QLatin1Char('n')));
    auto *dataset = new Dataset<double>();
    dataset->header(BaseMatrix::column).append(Header::randomIdentifiers(10, 100));
    for (int r = 0; r < rows; ++r)
        dataset->appendVector<double>(
            QString::number(r), QVector<double>(100, 0.5), BaseMatrix::row);
    const QSharedPointer<BaseDataset> shared(dataset);

    // Declared outside the block, as the checks need it after the limit object is gone.
    Run r;
    {
        // The block confines the limit object to the save, so reading back and listing the
        // directory happen after its destruction.
        const FileSizeLimit fileSizeLimit(static_cast<rlim_t>(limit));
        QVERIFY(fileSizeLimit.isSet());
        r = project ? saveProject(path, savedProject) : saveDataset(path, shared);
    }

    const QString prefix = "2|could not write file " + quoted(path) + " : ";
    QVERIFY2(!r.lines.isEmpty() && r.lines.last().startsWith(prefix),
        qPrintable(r.lines.join('\n')));
    // Some reason has to follow the prefix; its wording is left open.
    QVERIFY(r.lines.last().size() > prefix.size());
    // One error line only, even where both a write and the final flush could report a failure. The
    // bar is escaped because it would otherwise mean an alternative.
    QCOMPARE(r.lines.filter(QRegularExpression("^2\\|")).size(), 1);
    // A failed save may start its progress but must not report it as stopped.
    QVERIFY(!r.progress.contains(QStringLiteral("stop 0")));
    QCOMPARE(readAll(path), old);
    // Hidden files are listed too, so a temporary file left behind by the failed save is noticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
        QStringList(QFileInfo(path).fileName()));
}

void TestRecordFiles::saveBelowRegularFile_data()
{
    QTest::addColumn<bool>("project");
    QTest::newRow("project") << true;
    QTest::newRow("dataset") << false;
}

void TestRecordFiles::saveBelowRegularFile()
{
    QFETCH(bool, project);
    // A regular file stands where the path needs a directory, so nothing can be created below it.
    const QString plain = d_dir.filePath(QStringLiteral("plain.txt"));
    QVERIFY(writeAll(plain, "text"));
    const QString path = plain + QStringLiteral("/below.pfile");
    const Run r = project ? saveProject(path, QSharedPointer<Project>::create())
                          : saveDataset(path, QSharedPointer<BaseDataset>(makeStringDataset("S")));
    // The reason is the system's own for ENOTDIR.
    QCOMPARE(r.lines.last(), "2|could not open file " + quoted(path) + " : Not a directory");
    // Progress starts only after the file could be opened.
    QVERIFY(r.progress.isEmpty());
    QCOMPARE(readAll(plain), QByteArray("text"));
}

void TestRecordFiles::openMissingFile()
{
    const QString path = d_dir.filePath(QStringLiteral("missing.pfile"));
    // Opening the same path here yields the system's error text, so the expected line does not
    // depend on its wording.
    QFile probe(path);
    QVERIFY(!probe.open(QIODevice::ReadOnly));
    const Run project = openProject(path);
    QCOMPARE(project.lines,
        QStringList({ "3|path to file: " + quoted(path),
            "2|could not open file " + quoted(path) + " -> " + probe.errorString() }));
    // For a dataset the message ends with the path and gives no reason.
    const Run dataset = openDataset(path);
    QCOMPARE(dataset.lines,
        QStringList(
            { "3|path to file: " + quoted(path), "2|could not open file " + quoted(path) }));
    QCOMPARE(project.announced + dataset.announced, 0);
    QVERIFY(project.progress.isEmpty() && dataset.progress.isEmpty());
}

void TestRecordFiles::damagedDatasetRefused_data()
{
    // An intact record; most rows below cut it short or patch a copy of it.
    QByteArray record;
    {
        QBuffer buffer(&record);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        std::unique_ptr<BaseDataset> dataset(makeDoubleDataset("D"));
        out << *dataset;
    }
    QTest::addColumn<QByteArray>("bytes");
    // The cuts fall at different depths of the record, and each loses the end marker.
    for (int percent : { 10, 50, 90 })
        QTest::newRow(qPrintable(QStringLiteral("cut at %1 %").arg(percent)))
            << record.left(record.size() * percent / 100);

    // The element table's row count follows the key "d_elements".
    QByteArray rows = record;
    const int elements = indexOf(rows, "d_elements");
    // -1 would mean the key is missing and the patch would land in the wrong place; 0 is
    // impossible because the begin marker comes first.
    QVERIFY(elements > 0);
    // The key takes 4 + 2 * 10 = 24 bytes, and the next four are the count. The record now claims
    // 2147483647 rows but holds two, and this has to end in a refusal.
    rows.replace(elements + utf16be("d_elements").size(), 4, QByteArray("\x7F\xFF\xFF\xFF", 4));
    QTest::newRow("row count 0x7FFFFFFF") << rows;

    QByteArray type = record;
    const int matrix = indexOf(type, "d_baseMatrix");
    QVERIFY(matrix > 0);
    // The element type is the four bytes behind the key; hexadecimal 63 is 99.
    type.replace(matrix + utf16be("d_baseMatrix").size(), 4, QByteArray("\x00\x00\x00\x63", 4));
    QTest::newRow("unknown element type 99") << type;

    QByteArray noMatrix;
    {
        QBuffer buffer(&noMatrix);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        // Begin and end markers are both in place, so only the absent matrix sets this record
        // apart from a complete one.
        RecordFrame::writeBegin(out, QStringLiteral("Dataset"));
        out << QStringLiteral("d_verticalHeader") << Header();
        out << QStringLiteral("d_horizontalHeader") << Header();
        out << QStringLiteral("d_name") << QStringLiteral("no matrix");
        RecordFrame::writeEnd(out, QStringLiteral("Dataset"));
    }
    QTest::newRow("no d_baseMatrix") << noMatrix;
    // Has proper begin and end markers, but those of the other kind of record.
    QTest::newRow("a project record") << (utf16be("_Project_begin#") + utf16be("d_name")
        + utf16be("P") + utf16be("_Project_end#"));
    // Shorter than the four-byte count of the very first string.
    QTest::newRow("just the first bytes") << record.left(3);
}

void TestRecordFiles::damagedDatasetRefused()
{
    QFETCH(QByteArray, bytes);
    const QString path = d_dir.filePath(QStringLiteral("damaged.dfile"));
    QVERIFY(writeAll(path, bytes));
    const Run r = openDataset(path);
    // Every kind of damage gives the same message, and it differs from the one for a file that
    // cannot be opened.
    QCOMPARE(r.lines,
        QStringList({ "3|path to file: " + quoted(path),
            "2|could not read file " + quoted(path) + " -> damaged or incomplete record" }));
    // Nothing half-read is delivered, and the path does not enter the recent files.
    QCOMPARE(r.announced, 0);
    QVERIFY(r.recent.isEmpty());
}

void TestRecordFiles::damagedProjectRefused_data()
{
    auto project = QSharedPointer<Project>::create();
    project->appendDataset(makeDoubleDataset("A"));
    project->appendDataset(makeStringDataset("B"));
    QByteArray record;
    {
        QBuffer buffer(&record);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        out << *project;
    }
    const int first = indexOf(record, "_Dataset_begin#");
    // Starting one byte further on skips the first match and finds the marker of the second
    // dataset.
    const int second = indexOf(record, "_Dataset_begin#", first + 1);
    QVERIFY(first > 0 && second > first);

    QTest::addColumn<QByteArray>("bytes");
    // The marker takes 34 bytes, so the cut falls 6 bytes after it.
    QTest::newRow("cut inside the second dataset") << record.left(second + 40);
    // Removes four bytes, which are the last two characters, "d#", of the end marker.
    QTest::newRow("cut before the end marker") << record.left(record.size() - 4);
    QByteArray count = record;
    const int key = indexOf(count, "d_uuidOfBaseDatasets");
    // The number of datasets follows this key. It is raised from 2 to 3 while the stored datasets
    // stay as they are.
    count.replace(
        key + utf16be("d_uuidOfBaseDatasets").size(), 4, QByteArray("\x00\x00\x00\x03", 4));
    QTest::newRow("three datasets announced, two stored") << count;
    // Starts at the first dataset's begin marker, where a project's marker is expected.
    QTest::newRow("a dataset record") << record.mid(first);
    // The stream ends before the first marker can be read.
    QTest::newRow("empty") << QByteArray();
}

void TestRecordFiles::damagedProjectRefused()
{
    QFETCH(QByteArray, bytes);
    const QString path = d_dir.filePath(QStringLiteral("damaged.pfile"));
    QVERIFY(writeAll(path, bytes));
    const Run r = openProject(path);
    // The same wording as for a damaged dataset, whether the damage lies in the project's own
    // entries or in a dataset inside it.
    QCOMPARE(r.lines,
        QStringList({ "3|path to file: " + quoted(path),
            "2|could not read file " + quoted(path) + " -> damaged or incomplete record" }));
    // The project is refused as a whole: datasets read before the damage was met are not delivered
    // either.
    QCOMPARE(r.announced, 0);
    QVERIFY(r.recent.isEmpty());
}

QTEST_MAIN(TestRecordFiles)
#include "tst_recordfiles.moc"
