/*
 * Drives table exports through a scripted worker under a process controller, then checks the
 * return values, the log lines and what is left in the directory. Each test hands run() a script
 * that captures locals by reference; run() waits for the controller's stop signal and returns the
 * collected log, and only then are the locals and the files compared. Cell sources that record
 * their reads show how far the writer got. The file already in place must survive a stopped or
 * refused export byte for byte.
 */
#include "hangguard.h"
#include "processcontroler.h"
#include "scriptedworker.h"
#include "tablecellsource.h"
#include "tablefreespace.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

// Tables the worker base writes into an export directory: Stop between rows, and the room the
// text needs against the free space of the file system.
class TestTableFileWrites : public QObject
{
    Q_OBJECT

private slots:
    void stoppedWriteKeepsOldFile_data();
    void stoppedWriteKeepsOldFile();
    void tableThatWouldNotFitIsRefused_data();
    void tableThatWouldNotFitIsRefused();
    void refusedComputedTableIsNotComputed();

private:
    struct Run
    {
        QList<QPair<LogListModel::Type, QString>> lines;
        // True only if the stop signal came within the wait. Tests verify it before anything else,
        // since the script's results mean nothing until the run has ended.
        bool ended = false;
    };
    static Run run(const ScriptedWorker::Script &script);
};

namespace {

// Cells computed when read; asks the worker's thread to stop while it computes one row.
class StoppingCells : public TableCellSource
{
public:
    StoppingCells(int rows, int stopRow)
        : d_rows(rows)
        , d_stopRow(stopRow)
    {
    }
    int rowCount() const override
    {
        return d_rows;
    }
    int columnCount() const override
    {
        return 2;
    }
    double value(int row, int column) const override
    {
        // The request goes to the thread that reads the cell, so it acts as a Stop of the worker
        // only while the worker reads on its own thread.
        if (row == d_stopRow)
            QThread::currentThread()->requestInterruption();
        // Keeps the highest row read, whatever the order of reads: a failed exchange reloads last,
        // and the loop ends once the stored row is at least this one. Reads of rows 0, 2, 1 leave
        // 2.
        int last = d_lastRowRead.load();
        while (row > last && !d_lastRowRead.compare_exchange_weak(last, row)) { }
        return row + 0.5 * column;
    }
    void values(int row, int first, int count, double *out) const override
    {
        for (int i = 0; i < count; ++i)
            out[i] = value(row, first + i);
    }
    bool computed() const override
    {
        return true;
    }
    int lastRowRead() const
    {
        return d_lastRowRead.load();
    }

private:
    int d_rows;
    int d_stopRow;
    // Starts at -1 so that a read of row 0 is recorded too, and is mutable because the const
    // value() updates it.
    mutable std::atomic<int> d_lastRowRead { -1 };
};

// A table as large as a genome-wide covariance, which must not be read at all.
class UnreadCells : public TableCellSource
{
public:
    explicit UnreadCells(int n)
        : d_n(n)
    {
    }
    int rowCount() const override
    {
        return d_n;
    }
    int columnCount() const override
    {
        return d_n;
    }
    double value(int, int) const override
    {
        // One read is enough to set the flag, and nothing clears it again.
        d_read = true;
        return 0.0;
    }
    bool computed() const override
    {
        return true;
    }
    mutable std::atomic<bool> d_read { false };

private:
    int d_n;
};

// The marker keeps a file that cannot be opened apart from an empty one, so a failed comparison
// shows which of the two it was.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

QStringList labels(const QString &stem, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(stem + QString::number(i));
    return list;
}

// Hidden entries are listed too, so a leftover temporary file with a leading dot would show up. An
// empty directory gives an empty list.
QStringList entries(const QString &directory)
{
    return QDir(directory).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
}

} // namespace

TestTableFileWrites::Run TestTableFileWrites::run(const ScriptedWorker::Script &script)
{
    Run record;
    // Both spies are connected before the process starts, so that no early log line is missed.
    ProcessControler controller;
    QSignalSpy lines(&controller, &ProcessControler::appendLogItem);
    QSignalSpy stopped(&controller, &ProcessControler::processStopped);
    controller.startProcess(new ScriptedWorker(script));
    // A hang guard for a loaded machine, not a speed.
    record.ended = stopped.wait(2 * HangGuard::ms);
    // Handles events still queued when the stop signal arrived, so that log lines posted by then
    // are in the spy before it is read.
    QTest::qWait(0);
    for (const QList<QVariant> &line : qAsConst(lines))
        record.lines.append({ line.at(0).value<LogListModel::Type>(), line.at(1).toString() });
    return record;
}

void TestTableFileWrites::stoppedWriteKeepsOldFile_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("stopRow");
    QTest::newRow("stopped in the first row") << 3 << 0;
    QTest::newRow("stopped in a middle row") << 3 << 1;
    // Here all other rows are already read when the stop is asked for, and the old file must still
    // stay.
    QTest::newRow("stopped in the last row") << 3 << 2;
    QTest::newRow("stopped half way through many rows") << 5000 << 2500;
}

void TestTableFileWrites::stoppedWriteKeepsOldFile()
{
    QFETCH(int, rows);
    QFETCH(int, stopRow);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("T.txt"));
    QVERIFY(TableFreeSpace::writeFile(path, "old\n"));
    // Shared with the script, so the test can still ask for the last row read after the worker is
    // done with the cells.
    const auto cells = std::make_shared<StoppingCells>(rows, stopRow);
    // Both start as true: a script that never ran would fail the checks below instead of passing
    // them.
    bool first = true;
    bool second = true;
    const Run record = run([&](ScriptedWorker *worker) {
        first = worker->processTableResult(
            QStringLiteral("T"), { "A", "B" }, labels("r", rows), cells, dir.path());
        // A later table of the same run is not written either.
        second = worker->processTableResult<double>(
            QStringLiteral("U"), { "A" }, { "r" }, { { 1.0 } }, dir.path());
    });
    QVERIFY(record.ended);
    QVERIFY(!first);
    QVERIFY(!second);
    // Rows are polled between: nothing after the stopped row is computed.
    QCOMPARE(cells->lastRowRead(), stopRow);
    QCOMPARE(contents(path), QByteArray("old\n"));
    // Neither U.txt nor a temporary file may remain beside the old one.
    QCOMPARE(entries(dir.path()), QStringList { "T.txt" });
    // One warning for each call, in the order of the calls; a stopped export is a warning, while a
    // refused one is logged as an error.
    const QList<QPair<LogListModel::Type, QString>> expected {
        { LogListModel::Warning, "export to \"" + path + "\" stopped, no file written" },
        { LogListModel::Warning,
            "export to \"" + dir.filePath("U.txt") + "\" stopped, no file written" },
    };
    QCOMPARE(record.lines, expected);
}

void TestTableFileWrites::tableThatWouldNotFitIsRefused_data()
{
    // The shared cases have to supply the columns the test fetches: columns, cells, free, refusal
    // and written.
    TableFreeSpace::addCases();
}

void TestTableFileWrites::tableThatWouldNotFitIsRefused()
{
    QFETCH(QStringList, columns);
    QFETCH(QVariantList, cells);
    QFETCH(qint64, free);
    QFETCH(QString, refusal);
    QFETCH(QByteArray, written);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("T.txt"));
    QVERIFY(TableFreeSpace::writeFile(path, "old\n"));
    // Set up after the old file is written and alive until the test returns, so it covers the
    // whole run.
    const TableFreeSpace::StandIn standIn(free);
    // The cells form a single row, matching the one row label "r".
    const QVector<QVector<QVariant>> values { cells.toVector() };
    // Built for every case, even where it goes unused, so each case needs at least one cell.
    const QVector<QVector<double>> doubles { { cells.at(0).toDouble() } };
    // A single double cell takes the double version of the call; everything else, two doubles
    // included, goes through QVariant.
    const bool allDoubles = cells.size() == 1 && cells.at(0).userType() == QMetaType::Double;
    bool ok = false;
    const Run record = run([&](ScriptedWorker *worker) {
        ok = allDoubles
            ? worker->processTableResult<double>("T", columns, { "r" }, doubles, dir.path())
            : worker->processTableResult<QVariant>("T", columns, { "r" }, values, dir.path());
    });
    QVERIFY(record.ended);
    QCOMPARE(entries(dir.path()), QStringList { "T.txt" });
    // An empty refusal marks a case that fits: the call succeeds, logs nothing and replaces the
    // old content.
    if (refusal.isEmpty()) {
        QVERIFY(ok);
        QVERIFY(record.lines.isEmpty());
        QCOMPARE(contents(path), written);
        return;
    }
    QVERIFY(!ok);
    QCOMPARE(contents(path), QByteArray("old\n"));
    QCOMPARE(record.lines.size(), 1);
    QCOMPARE(record.lines.at(0).first, LogListModel::Error);
    // The refusal holds only the end of the message, from after the quoted path.
    QCOMPARE(record.lines.at(0).second, "could not write file \"" + path + "\"" + refusal);
}

void TestTableFileWrites::refusedComputedTableIsNotComputed()
{
    // n = 22,283 one-character labels "c" and "r": n² + 4n + 1 bytes of layout and 24 n² of
    // cells, 12,413,391,358 bytes in all.
    const int n = 22283;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // 8,000,000,000 bytes are fewer than the 12,413,391,358 needed; the message rounds both to
    // 12.4 and 8.0 GB.
    const TableFreeSpace::StandIn standIn(8000000000);
    const auto cells = std::make_shared<UnreadCells>(n);
    const QStringList columns = QVector<QString>(n, QStringLiteral("c")).toList();
    const QStringList rows = QVector<QString>(n, QStringLiteral("r")).toList();
    bool ok = true;
    const Run record = run([&](ScriptedWorker *worker) {
        ok = worker->processTableResult(
            QStringLiteral("Covariance matrix"), columns, rows, cells, dir.path());
    });
    QVERIFY(record.ended);
    QVERIFY(!ok);
    // The refusal has to come from the labels and the dimensions alone, before a single cell is
    // computed.
    QVERIFY(!cells->d_read.load());
    QVERIFY(entries(dir.path()).isEmpty());
    QCOMPARE(record.lines.size(), 1);
    QCOMPARE(record.lines.at(0).first, LogListModel::Error);
    QCOMPARE(record.lines.at(0).second,
        "could not write file \"" + dir.filePath("Covariance matrix.txt")
            + "\" : it needs up to 12.4 GB, its file system has 8.0 GB free");
}

QTEST_MAIN(TestTableFileWrites)
#include "tst_tablefilewrites.moc"
