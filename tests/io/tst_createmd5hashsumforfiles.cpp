/*
 * Runs the MD5 worker on small temporary directory trees and checks what it logs, its progress
 * entries and its table of paths and digests. Each worker test writes its files, fills a parameter
 * record and passes a new worker to runRecorded, which runs it in its own thread, deletes it and
 * returns the record to compare. Without an export directory the table is expected as a result
 * item, with one as a file in that directory. A last test covers the dialog that produces the same
 * parameter record and remembers it through the settings, which are redirected to a temporary
 * directory before any test runs.
 */
#include "createmd5hashsumforfilesdialog.h"
#include "createmd5hashsumforfilesworkerclass.h"
#include "lineeditbuildingblockwidget.h"
#include "recordedworkerrun.h"
#include "selectdirectorybuildingblockwidget.h"
#include "tableresultitem.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using Worker = CreateMD5HashSumForFilesWorkerClass;
using PathAndDigest = QPair<QString, QString>;

namespace {
// Digests of the RFC 1321 test suite.
const QString md5OfEmpty = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
const QString md5OfA = QStringLiteral("0cc175b9c0f1b6a831c399e269772661");
const QString md5OfAbc = QStringLiteral("900150983cd24fb0d6963f7d28e17f72");
const QString tableFileName = QStringLiteral("File to MD5 hash sum table.txt");

// Creates the parent directories too, so a test can name a nested path directly. A short write
// counts as a failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened from passing as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// The worker is given the address of this record, so each test keeps it in a local variable that
// outlives runRecorded.
Worker::Parameters parameters(const QString &importDirectory, const QString &pattern,
    bool copy = false, const QString &exportDirectory = QString())
{
    Worker::Parameters p;
    p.copyUniqueFilesToExportDirectory = copy;
    p.exportDirectory = exportDirectory;
    p.importDirectory = importDirectory;
    p.patternToFilterValidFiles = pattern;
    return p;
}

// Serves one path through a device whose reads fail after its first kilobyte.
class FailingReadWorker : public Worker
{
public:
    FailingReadWorker(void *parameters, const QString &failingPath)
        : Worker(nullptr, parameters)
        , d_failingPath(failingPath)
    {
    }

protected:
    QIODevice *openFileForReading(const QString &path) override
    {
        // The comparison is by exact text, so the failing path must be spelled as the scan reports
        // it. Other files are opened as usual.
        if (path != d_failingPath)
            return Worker::openFileForReading(path);
        auto *device = new FailingDevice;
        // Unbuffered, so that QIODevice does not read ahead into a buffer of its own: pos() would
        // then lag behind what readData has already delivered, and the limit of 1024 would be
        // misjudged.
        device->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        return device;
    }

private:
    class FailingDevice : public QIODevice
    {
    public:
        qint64 size() const override
        {
            // Larger than the 1024 bytes ever delivered, so the failure comes well before the
            // announced end.
            return 4096;
        }

    protected:
        qint64 readData(char *data, qint64 maxSize) override
        {
            // -1 reports a read error, while 0 would only mean that there is nothing to read. A
            // first request for 4096 bytes gets 1024, the next one gets -1.
            if (pos() >= 1024)
                return -1;
            const qint64 n = qMin<qint64>(maxSize, 1024 - pos());
            memset(data, 'z', size_t(n));
            return n;
        }
        // Pure virtual in QIODevice, so it has to be defined even though nothing is written here.
        qint64 writeData(const char *, qint64) override
        {
            return -1;
        }
    };

    QString d_failingPath;
};

// The table of the one announced item, or of the file in the export directory.
QSet<PathAndDigest> tableRows(const QSharedPointer<BaseResultItem> &item)
{
    // A null item or one of another type gives an empty set. As a set it drops the order of the
    // rows and would also hide a row listed twice, so tests that care about either look at the
    // table itself.
    QSet<PathAndDigest> rows;
    const auto table = item.dynamicCast<TableResultItem>();
    if (!table)
        return rows;
    for (const QVector<QVariant> &row : table->data())
        rows.insert({ row.value(0).toString(), row.value(1).toString() });
    return rows;
}
} // namespace

// QtTest calls initTestCase once before the other slots, and runs a slot once per row of the slot
// with the same name and the suffix _data. The tests share no state but the settings; each makes
// its own directories.
class TestCreateMD5HashSumForFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void digestsOfATree();
    void copiesOneFilePerDigest();
    void failedCopyKeepsBothListed();
    void hiddenAndLinkedFilesAreNeverListed();
    void patternMatchesWholeAbsolutePath_data();
    void patternMatchesWholeAbsolutePath();
    void refusedDirectories_data();
    void refusedDirectories();
    void tableFileInExportDirectory();
    void stopDuringHashingGivesNoTable();
    void unreadableFileIsLeftOut();
    void dialogFirstUseAndRoundTrip();

private:
    // A member, so that the directory lasts as long as the test object and is removed with it.
    QTemporaryDir d_settingsDir;
};

void TestCreateMD5HashSumForFiles::initTestCase()
{
    QVERIFY(d_settingsDir.isValid());
    // Format and path must be set before the first QSettings is made with the default constructor;
    // otherwise the dialog test would read, and clear, the settings of the user who runs it.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, d_settingsDir.path());
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
    // A default-constructed QSettings finds its file by these two names, and the dialog test
    // expects the application name at the front of the window title.
    QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
}

void TestCreateMD5HashSumForFiles::digestsOfATree()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    QVERIFY(writeFile(root + "/a.txt", "abc"));
    QVERIFY(writeFile(root + "/sub/b.txt", "abc"));
    QVERIFY(writeFile(root + "/sub/deep/c.txt", "abc"));
    QVERIFY(writeFile(root + "/d.txt", ""));
    // Same content as the others but another suffix: if the pattern let it through, the totals
    // below would be 5 files instead of 4.
    QVERIFY(writeFile(root + "/e.dat", "abc"));

    Worker::Parameters p = parameters(root, QStringLiteral("*.txt"));
    const RecordedRun run = runRecorded(new Worker(nullptr, &p));
    QVERIFY(run.finished);
    QCOMPARE(run.title, QStringLiteral("Create MD5 hash sum for files"));
    QVERIFY(run.linesOfType(LogListModel::Error).isEmpty());
    QCOMPARE(run.linesOfType(LogListModel::Parameter),
        QStringList({ "import directory: " + root, "pattern to filter valid files: \"*.txt\"" }));
    // A directory is reported after its subdirectories, and each count covers only the files
    // directly in it: 1 + 1 + 2 gives the total of 4. The contents "abc" and empty give the 2
    // unique ones.
    QCOMPARE(run.linesOfType(LogListModel::Message),
        QStringList({ "detected 1 files with suffix \"*.txt\" in directory \"" + root
                + "/sub/deep\"",
            "detected 1 files with suffix \"*.txt\" in directory \"" + root + "/sub\"",
            "detected 2 files with suffix \"*.txt\" in directory \"" + root + "\"",
            "total number of files identified: 4", "total number of unique files identified: 2" }));
    QCOMPARE(run.progress.first(),
        QStringLiteral("start 0 Scanning for files with pattern \"*.txt\" 0 0"));
    // Unlike the scan, which has the range 0 to 0, hashing has the number of files found as its
    // maximum.
    QVERIFY(run.progress.contains(QStringLiteral("start 0 Processing valid files 0 4")));
    QCOMPARE(run.progress.mid(run.progress.size() - 2),
        QStringList({ "start 0 Exporting file to MD5 hash sum table 0 0", "stop 0" }));

    QCOMPARE(run.resultItems.size(), 1);
    const auto table = run.resultItems.first().dynamicCast<TableResultItem>();
    QVERIFY(table);
    QCOMPARE(table->name(), QStringLiteral("File to MD5 hash sum table"));
    QCOMPARE(table->horizontalHeaderLabels(), QStringList({ "Path", "MD5 hash sum" }));
    QCOMPARE(table->verticalHeaderLabels(), QStringList({ "1", "2", "3", "4" }));
    // Compared as a set, since the order of the two digests is left open.
    QCOMPARE(tableRows(table),
        QSet<PathAndDigest>({ { root + "/a.txt", md5OfAbc }, { root + "/sub/b.txt", md5OfAbc },
            { root + "/sub/deep/c.txt", md5OfAbc }, { root + "/d.txt", md5OfEmpty } }));
    // One digest's paths stand together.
    QStringList digests;
    for (const QVector<QVariant> &row : table->data())
        digests << row.at(1).toString();
    // The three "abc" rows may start at row 0 or 1, depending on where the empty file stands. If
    // that row stood between them, the three digests taken from the first match on would include
    // another one.
    const int first = digests.indexOf(md5OfAbc);
    QCOMPARE(digests.mid(first, 3), QStringList({ md5OfAbc, md5OfAbc, md5OfAbc }));
}

void TestCreateMD5HashSumForFiles::copiesOneFilePerDigest()
{
    QTemporaryDir dir;
    QTemporaryDir exportDir;
    QVERIFY(dir.isValid() && exportDir.isValid());
    const QString root = dir.path();
    QVERIFY(writeFile(root + "/a.txt", "abc"));
    QVERIFY(writeFile(root + "/sub/b.txt", "abc"));
    QVERIFY(writeFile(root + "/sub/c.txt", "abc"));
    QVERIFY(writeFile(root + "/d.txt", "a"));

    Worker::Parameters p = parameters(root, QStringLiteral("*"), true, exportDir.path());
    const RecordedRun run = runRecorded(new Worker(nullptr, &p));
    QVERIFY(run.finished);
    QVERIFY(run.linesOfType(LogListModel::Error).isEmpty());
    // With an export directory the table goes to a file there, so no item may be announced.
    QVERIFY(run.resultItems.isEmpty());

    // The table file lists the "abc" paths in scan order: the first of them is the one copied.
    const QList<QByteArray> lines = readFile(exportDir.filePath(tableFileName)).split('\n');
    QString firstAbc;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split('\t');
        // A table line holds row number, path and digest. The header also splits into three fields
        // but has no digest in the third, and the empty piece after the last newline has only one
        // field.
        if (fields.size() == 3 && fields.at(2) == md5OfAbc.toLatin1()) {
            firstAbc = QString::fromUtf8(fields.at(1));
            break;
        }
    }
    QVERIFY(!firstAbc.isEmpty());
    // Which of a.txt, b.txt and c.txt was copied depends on the scan order, so the name is taken
    // from the table. The table file itself lies in the same directory.
    QStringList expected { QFileInfo(firstAbc).fileName(), "d.txt", tableFileName };
    // entryList sorts by name with regard to case, as this sort does: "File to…" comes before
    // "a.txt".
    expected.sort();
    QCOMPARE(QDir(exportDir.path()).entryList(QDir::Files, QDir::Name), expected);
    QCOMPARE(readFile(exportDir.filePath(QFileInfo(firstAbc).fileName())), QByteArray("abc"));
    QCOMPARE(readFile(exportDir.filePath("d.txt")), QByteArray("a"));
}

void TestCreateMD5HashSumForFiles::failedCopyKeepsBothListed()
{
    QTemporaryDir dir;
    QTemporaryDir exportDir;
    QVERIFY(dir.isValid() && exportDir.isValid());
    const QString root = dir.path();
    QVERIFY(writeFile(root + "/a.txt", "abc"));
    // Same file name but other content: both files are unique by digest, so both are to be copied
    // to the same target, and the second copy finds the name taken.
    QVERIFY(writeFile(root + "/sub/a.txt", "a"));

    Worker::Parameters p = parameters(root, QStringLiteral("*.txt"), true, exportDir.path());
    const RecordedRun run = runRecorded(new Worker(nullptr, &p));
    QVERIFY(run.finished);
    const QStringList errors = run.linesOfType(LogListModel::Error);
    QCOMPARE(errors.size(), 1);
    const QString target = exportDir.path() + "/a.txt";
    // Either source may be the one that fails, as the scan order is open. The paths are escaped
    // because a temporary path may hold characters with a meaning in a pattern. Passing both to
    // one arg() call replaces them in a single pass, so a "%2" within the first path would stay as
    // it is.
    const QRegularExpression failed(
        QStringLiteral("^failed to copy \"(%1/a\\.txt|%1/sub/a\\.txt)\" to "
                       "\"%2\" with error \".+\"$")
            .arg(QRegularExpression::escape(root), QRegularExpression::escape(target)));
    QVERIFY2(failed.match(errors.first()).hasMatch(), qPrintable(errors.first()));

    const QByteArray table = readFile(exportDir.filePath(tableFileName));
    // The failed copy must not cost a file its row. The row number is left out of the comparison
    // because either file may come first.
    QVERIFY(table.contains(QString(root + "/a.txt\t" + md5OfAbc + "\n").toUtf8()));
    QVERIFY(table.contains(QString(root + "/sub/a.txt\t" + md5OfA + "\n").toUtf8()));
}

void TestCreateMD5HashSumForFiles::hiddenAndLinkedFilesAreNeverListed()
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    QVERIFY(dir.isValid() && outside.isValid());
    const QString root = dir.path();
    QVERIFY(writeFile(root + "/seen.txt", "abc"));
    QVERIFY(writeFile(root + "/.hidden.txt", "abc"));
    QVERIFY(writeFile(root + "/.hiddendir/in.txt", "abc"));
    // The targets lie outside the scanned tree, so they could be listed only by following a link.
    QVERIFY(writeFile(outside.path() + "/target.txt", "abc"));
    QVERIFY(QFile::link(outside.path() + "/target.txt", root + "/link.txt"));
    QVERIFY(QFile::link(outside.path(), root + "/linkeddir"));

    // This pattern matches any path, so it is the scan and not the filter that must leave out the
    // hidden and linked entries.
    Worker::Parameters p = parameters(root, QStringLiteral("*"));
    const RecordedRun run = runRecorded(new Worker(nullptr, &p));
    QVERIFY(run.finished);
    QCOMPARE(run.resultItems.size(), 1);
    QCOMPARE(tableRows(run.resultItems.first()),
        QSet<PathAndDigest>({ { root + "/seen.txt", md5OfAbc } }));
}

void TestCreateMD5HashSumForFiles::patternMatchesWholeAbsolutePath_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("expected"); // relative to the root

    // Matching ignores case.
    QTest::newRow("star and upper-case extension") << "*.TXT" << QStringList { "a.txt" };
    // The pattern has to cover the path from its first character, and an absolute path never
    // equals a bare file name.
    QTest::newRow("bare file name") << "a.txt" << QStringList();
    QTest::newRow("a dot anywhere, directory names included")
        << "*.*" << QStringList { "a.txt", "x.d/noext" };
    // For "<root>/a.txt" the star takes the root with all its slashes, the set takes "a" and the
    // question mark takes the dot.
    QTest::newRow("question mark and set") << "*/[abc]?txt" << QStringList { "a.txt" };
    // An empty pattern selects nothing, rather than everything.
    QTest::newRow("empty") << "" << QStringList();
}

void TestCreateMD5HashSumForFiles::patternMatchesWholeAbsolutePath()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    QVERIFY(writeFile(root + "/a.txt", "abc"));
    QVERIFY(writeFile(root + "/x.d/noext", "abc"));

    Worker::Parameters p = parameters(root, pattern);
    const RecordedRun run = runRecorded(new Worker(nullptr, &p));
    QVERIFY(run.finished);
    // A table is announced even when no file matched; it then has its headers and no rows.
    QCOMPARE(run.resultItems.size(), 1);
    const auto table = run.resultItems.first().dynamicCast<TableResultItem>();
    QCOMPARE(table->horizontalHeaderLabels(), QStringList({ "Path", "MD5 hash sum" }));
    QSet<PathAndDigest> rows;
    for (const QString &relative : expected)
        rows.insert({ root + "/" + relative, md5OfAbc });
    QCOMPARE(tableRows(table), rows);
    QVERIFY(
        run.linesOfType(LogListModel::Message)
            .contains(QStringLiteral("total number of files identified: %1").arg(expected.size())));
}

void TestCreateMD5HashSumForFiles::refusedDirectories_data()
{
    QTest::addColumn<QString>("importDirectory"); // "<root>" stands for an existing directory
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("exportDirectory");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty import directory") << "" << false << ""
                                            << "no valid import directory : \"\"";
    QTest::newRow("missing import directory") << "<root>/missing" << false << ""
                                              << "no valid import directory : \"<root>/missing\"";
    // The same empty export directory is accepted while copying is off, as the other tests show.
    QTest::newRow("first use: copying on, no export directory")
        << "<root>" << true << ""
        << "no valid export directory : \"\"";
    // A directory that is named must exist even when nothing is to be copied, since the table
    // would be written there.
    QTest::newRow("missing export directory, copying off")
        << "<root>" << false << "<root>/missing"
        << "no valid export directory : \"<root>/missing\"";
}

void TestCreateMD5HashSumForFiles::refusedDirectories()
{
    QFETCH(QString, importDirectory);
    QFETCH(bool, copy);
    QFETCH(QString, exportDirectory);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath("a.txt"), "abc"));
    // Takes its text by value because replace() changes the string in place. Texts without the
    // placeholder come back unchanged.
    const auto resolve = [&dir](QString text) { return text.replace("<root>", dir.path()); };

    Worker::Parameters p
        = parameters(resolve(importDirectory), QString(), copy, resolve(exportDirectory));
    const RecordedRun run = runRecorded(new Worker(nullptr, &p));
    QVERIFY(run.finished);
    // Refused before any scan: no progress, no "detected" line, no table.
    QCOMPARE(run.linesOfType(LogListModel::Error), QStringList { resolve(expected) });
    // Parameter lines are not checked here, only that no message or progress was emitted.
    QVERIFY(run.linesOfType(LogListModel::Message).isEmpty());
    QVERIFY(run.progress.isEmpty());
    QVERIFY(run.resultItems.isEmpty());
}

void TestCreateMD5HashSumForFiles::tableFileInExportDirectory()
{
    QTemporaryDir dir;
    QTemporaryDir exportDir;
    QVERIFY(dir.isValid() && exportDir.isValid());
    QVERIFY(writeFile(dir.filePath("a.txt"), "abc"));

    Worker::Parameters p = parameters(dir.path(), QStringLiteral("*.txt"), false, exportDir.path());
    const RecordedRun run = runRecorded(new Worker(nullptr, &p));
    QVERIFY(run.finished);
    QVERIFY(run.resultItems.isEmpty());
    // With copying off the table is the only file there; a.txt must not appear beside it.
    QCOMPARE(QDir(exportDir.path()).entryList(QDir::Files), QStringList { tableFileName });
    // The header starts with an empty field above the row numbers, and every line, the last
    // included, ends with a newline.
    QCOMPARE(readFile(exportDir.filePath(tableFileName)),
        QString("\tPath\tMD5 hash sum\n1\t" + dir.path() + "/a.txt\t" + md5OfAbc + "\n").toUtf8());
}

void TestCreateMD5HashSumForFiles::stopDuringHashingGivesNoTable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (int i = 0; i < 3; ++i)
        QVERIFY(writeFile(dir.filePath(QStringLiteral("f%1.txt").arg(i)), "abc"));

    Worker::Parameters p = parameters(dir.path(), QStringLiteral("*.txt"));
    // The callback runs in the worker's thread, so currentThread() is the thread to interrupt. The
    // request is made while the start signal is still being handled, before any of the three files
    // is counted as processed. The entry has been recorded by then, so last() is valid.
    const RecordedRun run = runRecorded(new Worker(nullptr, &p), [](const RecordedRun &r) {
        if (r.progress.last().startsWith(QLatin1String("start 0 Processing valid files")))
            QThread::currentThread()->requestInterruption();
    });
    QVERIFY(run.finished);
    QVERIFY(run.resultItems.isEmpty());
    // The totals belong to a completed run; the "detected" lines of the scan may remain.
    for (const QString &line : run.linesOfType(LogListModel::Message))
        QVERIFY2(!line.startsWith(QLatin1String("total")), qPrintable(line));
    // Nothing may follow the start of hashing: no update, no export step and no "stop".
    QCOMPARE(run.progress.last(), QStringLiteral("start 0 Processing valid files 0 3"));
}

void TestCreateMD5HashSumForFiles::unreadableFileIsLeftOut()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString good = dir.filePath("good.txt");
    const QString bad = dir.filePath("bad.txt");
    QVERIFY(writeFile(good, "abc"));
    // On disk this file is readable and equal to the good one, so it would show up as a second row
    // if the worker did not read it through openFileForReading.
    QVERIFY(writeFile(bad, "abc"));

    Worker::Parameters p = parameters(dir.path(), QStringLiteral("*.txt"));
    const RecordedRun run = runRecorded(new FailingReadWorker(&p, bad));
    QVERIFY(run.finished);
    QCOMPARE(run.linesOfType(LogListModel::Error),
        QStringList { QStringLiteral("could not read file \"%1\"").arg(bad) });
    // The unreadable file still counts as identified, 2 in all, but adds no digest. Were the
    // kilobyte read before the error hashed, there would be 2 unique files.
    const QStringList messages = run.linesOfType(LogListModel::Message);
    QCOMPARE(messages.mid(messages.size() - 2),
        QStringList({ "total number of files identified: 2",
            "total number of unique files identified: 1" }));
    QCOMPARE(run.resultItems.size(), 1);
    QCOMPARE(tableRows(run.resultItems.first()), QSet<PathAndDigest>({ { good, md5OfAbc } }));
}

void TestCreateMD5HashSumForFiles::dialogFirstUseAndRoundTrip()
{
    // Empties the redirected settings, so that the first dialog shows its defaults whatever ran
    // before.
    QSettings().clear();
    QTemporaryDir in;
    QTemporaryDir out;
    QVERIFY(in.isValid() && out.isValid());
    const QString id = QStringLiteral("createMD5HashSumForFilesDialog");
    {
        CreateMD5HashSumForFilesDialog dialog(
            nullptr, QStringLiteral("Create MD5 hash sum for files"), id);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Corvala 5 - Create MD5 hash sum for files"));
        const auto &p = *static_cast<Worker::Parameters *>(dialog.parameters());
        // Copying is on at first use while the export directory is empty, a combination the worker
        // refuses until a directory is chosen.
        QCOMPARE(p.copyUniqueFilesToExportDirectory, true);
        QCOMPARE(p.exportDirectory, QString());
        QCOMPARE(p.importDirectory, QString());
        QCOMPARE(p.patternToFilterValidFiles, QString());

        // Both directory fields have the same type and are told apart only by their order: import
        // first, then export. The label check below guards that order.
        const auto directories = dialog.findChildren<SelectDirectoryBuildingBlockWidget *>();
        QCOMPARE(directories.size(), 2);
        QCOMPARE(directories.at(0)->pointerToInternalLabel()->text(),
            QStringLiteral("Select import directory"));
        directories.at(0)->pointerToInternalLineEdit()->setText(in.path());
        directories.at(1)->pointerToInternalLineEdit()->setText(out.path());
        dialog.findChild<LineEditBuildingBlockWidget *>()->pointerToInternalLineEdit()->setText(
            "*.CEL");
        QComboBox *copy = dialog.findChild<QComboBox *>();
        QCOMPARE(copy->currentText(), QStringLiteral("Enabled"));
        // The change goes away from the default "Enabled", so a value that was not stored would
        // show up as true in the second dialog.
        copy->setCurrentIndex(1);
        // Asked for again after the edits, so that the check does not rest on the earlier call.
        const auto &q = *static_cast<Worker::Parameters *>(dialog.parameters());
        QCOMPARE(q.copyUniqueFilesToExportDirectory, false);
        QCOMPARE(q.exportDirectory, out.path());
        QCOMPARE(q.importDirectory, in.path());
        QCOMPARE(q.patternToFilterValidFiles, QStringLiteral("*.CEL"));
    }
    // Everything is remembered, after acceptance and cancellation alike.
    CreateMD5HashSumForFilesDialog dialog(nullptr, QStringLiteral("t"), id);
    // Leaving the block destroyed the first dialog without accepting it. The second has another
    // title and the same id, so the values must have come back through what was kept under that
    // id.
    const auto &p = *static_cast<Worker::Parameters *>(dialog.parameters());
    QCOMPARE(p.copyUniqueFilesToExportDirectory, false);
    QCOMPARE(p.exportDirectory, out.path());
    QCOMPARE(p.importDirectory, in.path());
    QCOMPARE(p.patternToFilterValidFiles, QStringLiteral("*.CEL"));
}

// With Qt Widgets linked, this main creates the QApplication that the dialog test needs.
QTEST_MAIN(TestCreateMD5HashSumForFiles)
#include "tst_createmd5hashsumforfiles.moc"
