/*
 * Checks the export of a displayed table to a tab-delimited text file, from the page's model to
 * the bytes on disk. A test builds a page, takes a snapshot of its current table model, gives that
 * to a worker and runs it through a recorder that keeps the title, log lines and progress steps.
 * The snapshot separates the two halves: once taken, the page may change or vanish. The tests
 * cover the text layout, that independence, and what is left on disk and in the log when a run is
 * interrupted, fails or meets a link to something other than a regular file.
 */
#include "dataset.h"
#include "datasetwidget.h"
#include "exporttotabdelimitedtextfileworkerclass.h"
#include "filesizelimit.h"
#include "recordedworkerrun.h"
#include "specialfiles.h"
#include "tableresultitem.h"
#include "tableresultitemwidget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using Worker = ExportToTabDelimitedTextFileWorkerClass;

class TestExportToTabDelimitedTextFile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data: the latter fills a
    // table, and the test then runs once for each of its rows.
    void layoutOfTableOnShow_data();
    void layoutOfTableOnShow();
    void snapshotOutlivesItsPage();
    void snapshotKeepsTheTableAsItWas_data();
    void snapshotKeepsTheTableAsItWas();
    void interruptionKeepsEarlierFile_data();
    void interruptionKeepsEarlierFile();
    void failureLeavesNoFileAndReports_data();
    void failureLeavesNoFileAndReports();
    void exportOntoALinkKeepsWhatItNames_data();
    void exportOntoALinkKeepsWhatItNames();
};

namespace {
// Rows r0, r1 and columns c0, c1 holding 1, 2.5 / -3, 4; r1 deselected. Row label "g" with
// r0 = "x", r1 = "y"; column label "L" with a value for c0 only.
QSharedPointer<BaseDataset> makeDataset()
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset->header(BaseMatrix::column).append(QStringList { "c0", "c1" });
    dataset->appendVector<double>("r0", QVector<double> { 1, 2.5 }, BaseMatrix::row);
    dataset->appendVector<double>("r1", QVector<double> { -3, 4 }, BaseMatrix::row);
    // Deselecting r1 makes the selected-only export differ from the full one: just r0 remains.
    dataset->header(BaseMatrix::row).setSelectionStatus(1, false);
    dataset->annotations(BaseMatrix::row).appendValue("r0", QString("g"), QVariant("x"));
    dataset->annotations(BaseMatrix::row).appendValue("r1", QString("g"), QVariant("y"));
    dataset->annotations(BaseMatrix::column).appendValue("c0", QString("L"), QVariant("u"));
    return dataset;
}

// Rows "1", "2", ... holding "v0", 0 / "v1", 1 / ...; with accents, the first row's text is
// "\u00e9" and the second row's label "\u00df".
QSharedPointer<TableResultItem> makeTableItem(int rows, bool accents = false)
{
    auto item = QSharedPointer<TableResultItem>::create(nullptr, QStringLiteral("T"));
    QStringList rowLabels;
    QVector<QVector<QVariant>> data;
    for (int row = 0; row < rows; ++row) {
        // Labels count from 1 and cells from 0, so row 0 is labelled "1" and holds "v0" and 0.
        rowLabels << QString::number(row + 1);
        data << QVector<QVariant> { QStringLiteral("v%1").arg(row), row };
    }
    // Needs at least two rows, because it changes the text of the first row and the label of the
    // second.
    if (accents) {
        data[0][0] = QStringLiteral("\u00e9");
        rowLabels[1] = QStringLiteral("\u00df");
    }
    item->setTableData(QStringList { "p", "q" }, rowLabels, data);
    return item;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // The marker keeps a missing file apart from an empty one, which would also read as no bytes.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

Worker *makeWorker(const QString &path, const QString &description,
    const QSharedPointer<const Worker::Table> &table)
{
    // This local ends with the function, so the worker must take what it needs from it during
    // construction. The tests do not touch a worker again after giving it to runRecorded().
    Worker::Parameters parameters;
    parameters.pathToFile = path;
    parameters.description = description;
    parameters.table = table;
    return new Worker(nullptr, &parameters);
}
} // namespace

void TestExportToTabDelimitedTextFile::layoutOfTableOnShow_data()
{
    QTest::addColumn<int>("tab"); // -1: a table item, -2: the same with accents
    QTest::addColumn<bool>("selectedOnly");
    QTest::addColumn<QByteArray>("expected");

    // Expected bytes by hand from the fixtures: a tab before each column label, then per row the
    // label and a tab before each cell; shortest texts of the doubles.
    QTest::newRow("data matrix") << 0 << false << QByteArray("\tc0\tc1\nr0\t1\t2.5\nr1\t-3\t4\n");
    QTest::newRow("data matrix, selected only")
        << 0 << true << QByteArray("\tc0\tc1\nr0\t1\t2.5\n");
    QTest::newRow("row annotations") << 1 << false << QByteArray("\tg\nr0\tx\nr1\ty\n");
    // c1 has no value for "L", yet its line keeps the tab before the empty cell, so each line has
    // the same number of columns.
    QTest::newRow("column annotations, missing value empty")
        << 2 << false << QByteArray("\tL\nc0\tu\nc1\t\n");
    QTest::newRow("table item") << -1 << false << QByteArray("\tp\tq\n1\tv0\t0\n2\tv1\t1\n");
    // UTF-8 of U+00E9 and U+00DF (the tests run in C.UTF-8).
    QTest::newRow("table item, non-ASCII texts")
        << -2 << false << QByteArray("\tp\tq\n1\t\xc3\xa9\t0\n\xc3\x9f\tv1\t1\n");
}

void TestExportToTabDelimitedTextFile::layoutOfTableOnShow()
{
    QFETCH(int, tab);
    QFETCH(bool, selectedOnly);
    QFETCH(QByteArray, expected);

    QSharedPointer<const Worker::Table> table;
    if (tab >= 0) {
        // The page lives only in this branch, while the snapshot is declared outside and is used
        // after the page is gone.
        DatasetWidget page(nullptr, makeDataset());
        // The tab comes first because currentTableModel() follows the tab shown: 0 is the data
        // matrix, 1 the row annotations, 2 the column annotations.
        page.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(tab);
        page.showSelectedOnly(selectedOnly);
        table = Worker::snapshotOfModel(page.currentTableModel());
    } else {
        TableResultItemWidget page(nullptr, makeTableItem(2, tab == -2));
        table = Worker::snapshotOfModel(page.currentTableModel());
    }

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    const RecordedRun run = runRecorded(makeWorker(path, QStringLiteral("what"), table));
    QVERIFY(run.finished);
    QCOMPARE(readFile(path), expected);

    QCOMPARE(run.title, QStringLiteral("Export to tab-delimited text file"));
    QCOMPARE(run.lines,
        QStringList({ QStringLiteral("3|exporting: \"what\""),
            QStringLiteral("3|path to file: \"%1\"").arg(path) }));
    // Each line ends in a newline and the first one holds the column labels. "Selected only" has 2
    // newlines, so 1 row, and must report start, one update and stop.
    const int rows = expected.count('\n') - 1;
    QStringList progress { QStringLiteral("start 0 Exporting 0 %1").arg(rows) };
    for (int row = 1; row <= rows; ++row)
        progress << QStringLiteral("update 0 %1").arg(row);
    progress << QStringLiteral("stop 0");
    QCOMPARE(run.progress, progress);
}

void TestExportToTabDelimitedTextFile::snapshotOutlivesItsPage()
{
    // Declared outside the block so that it is all that remains of the page when the worker is
    // made.
    QSharedPointer<const Worker::Table> table;
    {
        auto *page = new DatasetWidget(nullptr, makeDataset());
        table = Worker::snapshotOfModel(page->currentTableModel());
        delete page; // the page and, with it, the dataset go before the worker runs
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    QVERIFY(runRecorded(makeWorker(path, QString(), table)).finished);
    // r1 is exported although it is deselected, since this page was not asked to show selected
    // rows only.
    QCOMPARE(readFile(path), QByteArray("\tc0\tc1\nr0\t1\t2.5\nr1\t-3\t4\n"));
}

void TestExportToTabDelimitedTextFile::snapshotKeepsTheTableAsItWas_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("data matrix") << 0 << QByteArray("\tc0\tc1\nr0\t1\t2.5\nr1\t-3\t4\n");
    QTest::newRow("row annotations") << 1 << QByteArray("\tg\nr0\tx\nr1\ty\n");
}

// Cells edited and a row deleted through the page after the snapshot, before the worker runs.
void TestExportToTabDelimitedTextFile::snapshotKeepsTheTableAsItWas()
{
    QFETCH(int, tab);
    QFETCH(QByteArray, expected);
    DatasetWidget page(nullptr, makeDataset());
    page.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(tab);
    QAbstractItemModel *model = page.currentTableModel();
    // Must come before the edits below; the file is expected to show the table as it was at this
    // point.
    const QSharedPointer<const Worker::Table> table = Worker::snapshotOfModel(model);

    // In the data matrix, r1 goes from -3 to 99 and r0 from 1 to 77. Removing row 0 then leaves r1
    // alone, so 99 moves up to row 0.
    QVERIFY(model->setData(model->index(1, 0), QStringLiteral("99")));
    QVERIFY(model->setData(model->index(0, 0), QStringLiteral("77")));
    QVERIFY(model->removeRows(0, 1));
    // Proves that the edits reached the live model; if they had been ignored, an unchanged export
    // would show nothing.
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->data(model->index(0, 0)).toString(), QStringLiteral("99"));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    QVERIFY(runRecorded(makeWorker(path, QString(), table)).finished);
    QCOMPARE(readFile(path), expected);
}

void TestExportToTabDelimitedTextFile::interruptionKeepsEarlierFile_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("stopAfter");
    // Still within the save file's 16 KiB buffer, and long past it.
    QTest::newRow("5 rows, stopped after 3") << 5 << 3;
    // 60000 rows come to about 1.1 MB, so much of the text has already left the buffer when the
    // run stops.
    QTest::newRow("100000 rows, stopped after 60000") << 100000 << 60000;
}

void TestExportToTabDelimitedTextFile::interruptionKeepsEarlierFile()
{
    QFETCH(int, rows);
    QFETCH(int, stopAfter);
    TableResultItemWidget page(nullptr, makeTableItem(rows));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    const QByteArray earlier("earlier\tfile\n");
    {
        // The scope closes the file, so its bytes are on disk before the worker starts.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(earlier), qint64(earlier.size()));
    }
    // The recorder's text for a finished row, so the request is made at a known row and not after
    // some delay.
    const QString stopAt = QStringLiteral("update 0 %1").arg(stopAfter);
    const RecordedRun run = runRecorded(
        makeWorker(path, QString(), Worker::snapshotOfModel(page.currentTableModel())),
        [&stopAt](const RecordedRun &r) {
            // The request goes to the thread that runs this callback, so it reaches the worker
            // only when the recorder calls back on the worker's own thread.
            if (r.progress.last() == stopAt)
                QThread::currentThread()->requestInterruption();
        });
    QVERIFY(run.finished);
    QCOMPARE(readFile(path), earlier);
    // Hidden files are listed too, so that a leftover temporary file would show up beside out.txt.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList("out.txt"));
    QVERIFY(run.linesOfType(LogListModel::Error).isEmpty());
    // An interruption is reported as a warning and not as an error, and the run still counts as
    // finished.
    QCOMPARE(run.linesOfType(LogListModel::Warning),
        QStringList("export to \"" + path + "\" stopped, no file written"));
    // Neither another row nor the closing "stop 0" may follow the step at which the request was
    // made.
    QCOMPARE(run.progress.last(), stopAt);
}

void TestExportToTabDelimitedTextFile::failureLeavesNoFileAndReports_data()
{
    QTest::addColumn<bool>("belowRegularFile");
    QTest::addColumn<QString>("expectedPrefix");
    QTest::addColumn<int>("rows");
    // The file-size limit in bytes; the "open fails" case sets none, so its 0 is not used.
    QTest::addColumn<int>("limit");
    // The system's reason for ENOTDIR.
    QTest::newRow("open fails") << true
                                << QStringLiteral("could not open file \"%1\" : Not a directory")
                                << 40 << 0;
    // 40 rows make 376 bytes, over the limit of 64 but far below the 16 KiB buffer. The expected
    // text ends before the system's reason, which is not compared.
    QTest::newRow("write fails") << false << QStringLiteral("could not write file \"%1\" : ")
                                 << 40 << 64;
    // About 11 MB of text: past the first megabytes, which the disk is already told to write.
    QTest::newRow("write fails late") << false
                                      << QStringLiteral("could not write file \"%1\" : ")
                                      << 500000 << 9 * 1048576;
}

void TestExportToTabDelimitedTextFile::failureLeavesNoFileAndReports()
{
    QFETCH(bool, belowRegularFile);
    QFETCH(QString, expectedPrefix);
    QFETCH(int, rows);
    QFETCH(int, limit);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray oldBytes("old\n");
    QFile old(dir.filePath(QStringLiteral("plain.txt")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(oldBytes);
    old.close();
    // plain.txt serves both cases: as a parent that is not a directory it makes opening fail, and
    // as the target it is the earlier file that a failed write must leave alone.
    const QString path = belowRegularFile ? dir.filePath(QStringLiteral("plain.txt/out.txt"))
                                          : dir.filePath(QStringLiteral("plain.txt"));

    TableResultItemWidget page(nullptr, makeTableItem(rows));
    Worker *worker = makeWorker(path, QString(), Worker::snapshotOfModel(page.currentTableModel()));

    // A file-size limit below the table's size makes the writes fail (as root permissions
    // would not). The table stays below the save file's buffer: only its last flush fails.
    RecordedRun run;
    if (belowRegularFile) {
        run = runRecorded(worker);
    } else {
        // The limit object lives only in this block, around the run; the results are examined
        // after its scope has ended.
        const FileSizeLimit fileSizeLimit(static_cast<rlim_t>(limit));
        QVERIFY(fileSizeLimit.isSet());
        run = runRecorded(worker);
    }

    QVERIFY(run.finished);
    const QStringList errors = run.linesOfType(LogListModel::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(expectedPrefix.arg(path)), qPrintable(errors.first()));
    // "stop 0" marks a completed export, so a failed one must not record it.
    QVERIFY(!run.progress.contains(QStringLiteral("stop 0")));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("plain.txt"))), oldBytes);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("plain.txt") });
}

void TestExportToTabDelimitedTextFile::exportOntoALinkKeepsWhatItNames_data()
{
    QTest::addColumn<QString>("made");
    // Made where the run may (mknod), else skipped.
    QTest::newRow("a device") << "device";
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a full device") << "full";
    QTest::newRow("a loop of links") << "loop";
}

// A link to something that is not a regular file stays a link to it: a device is written in
// place, anything else is refused with a line that says what it is.
void TestExportToTabDelimitedTextFile::exportOntoALinkKeepsWhatItNames()
{
    QFETCH(QString, made);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The node and the link get separate directories, so a stray file can be told apart by whether
    // it appeared beside the link or beside its target.
    QVERIFY(QDir(dir.path()).mkdir("nodes"));
    QVERIFY(QDir(dir.path()).mkdir("out"));
    const QString node = dir.filePath("nodes/node");
    const QString link = dir.filePath("out/x.tsv");
    mode_t kind = S_IFLNK;
    if (made == "full" || made == "device") {
        if (!SpecialFiles::makeMemoryDevice(node, made == "full" ? 7 : 3))
            QSKIP(SpecialFiles::noDeviceNode);
        kind = S_IFCHR;
    } else if (made == "fifo") {
        // Nothing reads from this FIFO, and a plain open for writing would wait for a reader. That
        // the run finishes shows the export does not get stuck there.
        QCOMPARE(::mkfifo(QFile::encodeName(node).constData(), 0666), 0);
        kind = S_IFIFO;
    }
    if (made == "loop") {
        // x.tsv names y.tsv and y.tsv names x.tsv, so following either one never reaches a file.
        QVERIFY(SpecialFiles::makeLink("y.tsv", link));
        QVERIFY(SpecialFiles::makeLink("x.tsv", dir.filePath("out/y.tsv")));
    } else {
        QVERIFY(kind != 0);
        // A relative target is resolved from the link's own directory, so out/x.tsv leads to
        // nodes/node.
        QVERIFY(SpecialFiles::makeLink("../nodes/node", link));
    }

    TableResultItemWidget page(nullptr, makeTableItem(3));
    const RecordedRun run
        = runRecorded(makeWorker(link, QString(), Worker::snapshotOfModel(page.currentTableModel())));
    QVERIFY(run.finished);
    // Stays empty for the plain device, the one case expected to succeed; the check of "stop 0"
    // below then requires a completed run.
    QStringList errors;
    if (made == "loop")
        // The system's reason for ELOOP.
        errors << "could not open file \"" + link + "\" : Too many levels of symbolic links";
    else if (made == "full")
        // The system's reason for ENOSPC, which /dev/full gives every write.
        errors << "could not write file \"" + link + "\" : No space left on device";
    else if (kind == S_IFIFO)
        errors << "could not open file \"" + link + "\" : it links to \""
                + QFileInfo(node).canonicalFilePath()
                + "\", a FIFO, not a regular file or a character device";
    QCOMPARE(run.linesOfType(LogListModel::Error), errors);
    QCOMPARE(run.progress.contains(QStringLiteral("stop 0")), errors.isEmpty());

    // Saving by renaming a temporary file over the path would put a regular file where the link
    // was.
    QCOMPARE(SpecialFiles::kindAt(link), mode_t(S_IFLNK));
    if (made == "loop") {
        QCOMPARE(SpecialFiles::kindAt(dir.filePath("out/y.tsv")), mode_t(S_IFLNK));
    } else {
        // The target must keep its type as well: a device or FIFO replaced by a regular file would
        // fail here.
        QCOMPARE(SpecialFiles::kindAt(node), kind);
        // QDir::System is needed to list FIFOs and device files, and in the other directory links
        // that lead nowhere, as in the loop.
        QCOMPARE(QDir(dir.filePath("nodes")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot
                     | QDir::Hidden | QDir::System),
            QStringList("node"));
    }
    QCOMPARE(QDir(dir.filePath("out")).entryList(
                 QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
        made == "loop" ? QStringList({ "x.tsv", "y.tsv" }) : QStringList("x.tsv"));
}

QTEST_MAIN(TestExportToTabDelimitedTextFile)
#include "tst_exporttotabdelimitedtextfile.moc"
