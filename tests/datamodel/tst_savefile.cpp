#include "savefile.h"

#include "childprocess.h"
#include "hangguard.h"
#include "specialfiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QByteArray oldBytes("old\n");
const QByteArray newBytes("new\n");
// Set in the child that a test kills while it writes: the file it saves.
const char killedVariable[] = "CORVALA_SAVEFILE_KILLED";

// Every entry below the folder, by its relative path: its kind, a regular file's permissions and
// bytes, a link's target.
QMap<QString, QString> snapshot(const QString &folder)
{
    QMap<QString, QString> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        struct stat status = {};
        ::lstat(QFile::encodeName(path).constData(), &status);
        QString entry = QString::number(status.st_mode & S_IFMT, 8);
        if (S_ISLNK(status.st_mode)) {
            char to[4096];
            const ssize_t length = ::readlink(QFile::encodeName(path).constData(), to, sizeof to);
            entry += QLatin1String(" -> ")
                + QString::fromLocal8Bit(to, int(std::max<ssize_t>(0, length)));
        } else if (S_ISREG(status.st_mode)) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            entry += QLatin1Char(' ') + QString::number(status.st_mode & 07777, 8)
                + QLatin1Char(' ') + QString::fromLatin1(file.readAll());
        }
        entries.insert(relative, entry);
    }
    return entries;
}

QString regularEntry(mode_t permissions, const QByteArray &bytes)
{
    return QString::number(S_IFREG, 8) + QLatin1Char(' ') + QString::number(permissions, 8)
        + QLatin1Char(' ') + QString::fromLatin1(bytes);
}

mode_t processMask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

bool writeFile(const QString &path, const QByteArray &bytes, mode_t permissions)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()
        && (file.close(), ::chmod(QFile::encodeName(path).constData(), permissions) == 0);
}

// A socket bound at the path, open while the test runs.
int boundSocket(const QString &path)
{
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (descriptor < 0 || name.size() >= int(sizeof address.sun_path))
        return -1;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    if (::bind(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// Whether files without a name can be made in the folder, as SaveFile makes them where it can.
bool makesUnnamedFiles(const QString &folder)
{
    const int descriptor
        = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    return true;
}

// Makes SaveFile name its asides while alive.
class NamedAsides
{
public:
    NamedAsides()
    {
        SaveFile::unnamedAsides() = false;
    }
    ~NamedAsides()
    {
        SaveFile::unnamedAsides() = true;
    }
};

bool save(const QString &path, const QByteArray &bytes)
{
    SaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// The child's case: writes a few megabytes into the save file, says so, and waits to be killed.
[[noreturn]] void writeUntilKilled(const QString &path, bool named)
{
    SaveFile::unnamedAsides() = !named;
    SaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        sayAndExit("not opened: " + file.errorString().toUtf8());
    const QByteArray block(1 << 20, 'x');
    for (int i = 0; i < 4; ++i)
        file.write(block);
    if (!file.flush())
        sayAndExit("not written");
    const QByteArray said("writing\n");
    if (::write(STDOUT_FILENO, said.constData(), size_t(said.size())) != said.size())
        _exit(4);
    // Killed long before; a hang guard.
    ::sleep(unsigned(HangGuard::childMs / 1000));
    _exit(5);
}

} // namespace

class TestSaveFile : public QObject
{
    Q_OBJECT

private slots:
    void targetKinds_data();
    void targetKinds();
    void killedSaveLeavesTheFolderAsItWas_data();
    void killedSaveLeavesTheFolderAsItWas();
    void anotherSavesAsideIsKept();
    void usersFilesBesideAreKept_data();
    void usersFilesBesideAreKept();
    void longestNames_data();
    void longestNames();
    void failedWriteIsNotPutInPlace_data();
    void failedWriteIsNotPutInPlace();
};

void TestSaveFile::targetKinds_data()
{
    QTest::addColumn<QString>("kind");
    // The path saved, relative to the test's folder.
    QTest::addColumn<QString>("path");
    // The regular file that gets the bytes; empty when none does.
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("inPlace");
    // What open() or commit() says; %1 is the path saved. Empty when the save succeeds.
    QTest::addColumn<QString>("error");

    QTest::newRow("new file") << "new"
                              << "out/x.tsv"
                              << "out/x.tsv" << false << "";
    QTest::newRow("regular file") << "regular"
                                  << "out/x.tsv"
                                  << "out/x.tsv" << false << "";
    // Each relative target read against the folder of its own link.
    QTest::newRow("link chain across folders") << "chain"
                                               << "out/x.tsv"
                                               << "mid/z.tsv" << false << "";
    QTest::newRow("dangling link") << "dangling"
                                   << "out/x.tsv"
                                   << "mid/z.tsv" << false << "";
    QTest::newRow("link to /dev/null") << "null link"
                                       << "out/x.tsv"
                                       << "" << true << "";
    QTest::newRow("character device") << "device"
                                      << "nodes/null"
                                      << "" << true << "";
    // The system's reason for ENOSPC, which /dev/full gives every write.
    QTest::newRow("full device") << "full"
                                 << "nodes/full"
                                 << "" << true << "No space left on device";
    QTest::newRow("block device")
        << "block"
        << "nodes/disk"
        << "" << false << "it is a block device, not a regular file or a character device";
    QTest::newRow("FIFO") << "fifo"
                          << "nodes/fifo"
                          << "" << false
                          << "it is a FIFO, not a regular file or a character device";
    QTest::newRow("socket") << "socket"
                            << "nodes/socket"
                            << "" << false
                            << "it is a socket, not a regular file or a character device";
    QTest::newRow("directory") << "directory"
                               << "out"
                               << "" << false << "Filename refers to a directory";
    // Refused for root too, whom access() lets write anything.
    QTest::newRow("read-only file") << "read-only"
                                    << "out/x.tsv"
                                    << "" << false << "Existing file %1 is not writable";
    QTest::newRow("read-only file behind a link")
        << "read-only link"
        << "out/x.tsv"
        << "" << false << "Existing file %1 is not writable";
    // The system's reason for ELOOP.
    QTest::newRow("loop of links") << "loop"
                                   << "out/x.tsv"
                                   << "" << false << "Too many levels of symbolic links";
    // As many links as the system follows in one path, and one more.
    QTest::newRow("chain of 40 links") << "40 links"
                                       << "out/x.tsv"
                                       << "out/z.tsv" << false << "";
    QTest::newRow("chain of 41 links") << "41 links"
                                       << "out/x.tsv"
                                       << "" << false << "Too many levels of symbolic links";
}

// What a save does to each kind of file at its path: a regular file is replaced whole with its
// permissions kept, a link stays a link to what it names, a character device is written in place,
// and anything else is refused with nothing touched.
void TestSaveFile::targetKinds()
{
    QFETCH(QString, kind);
    QFETCH(QString, path);
    QFETCH(QString, written);
    QFETCH(bool, inPlace);
    QFETCH(QString, error);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char *folder : { "out", "mid", "nodes" })
        QVERIFY(QDir(dir.path()).mkdir(QLatin1String(folder)));
    const auto at = [&dir](const char *relative) { return dir.filePath(QLatin1String(relative)); };
    int socket = -1;
    if (kind == "regular") {
        QVERIFY(writeFile(at("out/x.tsv"), oldBytes, 0640));
    } else if (kind == "chain") {
        QVERIFY(SpecialFiles::makeLink("../mid/y.tsv", at("out/x.tsv")));
        QVERIFY(SpecialFiles::makeLink("z.tsv", at("mid/y.tsv")));
        QVERIFY(writeFile(at("mid/z.tsv"), oldBytes, 0600));
    } else if (kind == "dangling") {
        QVERIFY(SpecialFiles::makeLink("../mid/z.tsv", at("out/x.tsv")));
    } else if (kind == "null link") {
        QVERIFY(SpecialFiles::makeLink("/dev/null", at("out/x.tsv")));
    } else if (kind == "device" || kind == "full") {
        // Minor 3 is /dev/null, 7 /dev/full.
        if (!SpecialFiles::makeMemoryDevice(dir.filePath(path), kind == "device" ? 3 : 7))
            QSKIP(SpecialFiles::noDeviceNode);
    } else if (kind == "block") {
        if (::mknod(QFile::encodeName(at("nodes/disk")).constData(), S_IFBLK | 0600, makedev(7, 0))
            != 0)
            QSKIP(SpecialFiles::noDeviceNode);
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(at("nodes/fifo")).constData(), 0666), 0);
    } else if (kind == "socket") {
        socket = boundSocket(at("nodes/socket"));
        QVERIFY(socket >= 0);
    } else if (kind == "read-only") {
        QVERIFY(writeFile(at("out/x.tsv"), oldBytes, 0444));
    } else if (kind == "read-only link") {
        QVERIFY(writeFile(at("mid/z.tsv"), oldBytes, 0444));
        QVERIFY(SpecialFiles::makeLink("../mid/z.tsv", at("out/x.tsv")));
    } else if (kind == "loop") {
        QVERIFY(SpecialFiles::makeLink("y.tsv", at("out/x.tsv")));
        QVERIFY(SpecialFiles::makeLink("x.tsv", at("out/y.tsv")));
    } else if (kind.endsWith(" links")) {
        // x.tsv -> l1 -> ... -> l<n - 1> -> z.tsv
        const int links = kind.section(QLatin1Char(' '), 0, 0).toInt();
        for (int i = 0; i < links; ++i) {
            const QString from = i == 0 ? QStringLiteral("x.tsv") : QStringLiteral("l%1").arg(i);
            const QString to
                = i == links - 1 ? QStringLiteral("z.tsv") : QStringLiteral("l%1").arg(i + 1);
            QVERIFY(SpecialFiles::makeLink(to, dir.filePath(QStringLiteral("out/") + from)));
        }
        QVERIFY(writeFile(at("out/z.tsv"), oldBytes, 0600));
    }
    const QMap<QString, QString> before = snapshot(dir.path());

    const QString saved = dir.filePath(path);
    SaveFile file(saved);
    const bool refused = !error.isEmpty() && kind != "full";
    QCOMPARE(file.open(QIODevice::WriteOnly), !refused);
    if (!refused) {
        QCOMPARE(file.writesInPlace(), inPlace);
        QCOMPARE(file.write(newBytes), qint64(newBytes.size()));
        QCOMPARE(file.commit(), error.isEmpty());
    }
    if (!error.isEmpty())
        QCOMPARE(file.errorString(), QString(error).replace(QLatin1String("%1"), saved));
    QCOMPARE(file.fileName(), saved);
    if (socket >= 0)
        ::close(socket);

    // Nothing else changed, and no file written aside is left.
    QMap<QString, QString> expected = before;
    if (!written.isEmpty()) {
        const mode_t permissions = kind == "regular"     ? 0640
            : kind == "chain" || kind.endsWith(" links") ? 0600
                                                         : 0666 & ~processMask();
        expected.insert(written, regularEntry(permissions, newBytes));
    }
    QCOMPARE(snapshot(dir.path()), expected);
}

void TestSaveFile::killedSaveLeavesTheFolderAsItWas_data()
{
    QTest::addColumn<bool>("named");
    QTest::newRow("unnamed aside") << false;
    QTest::newRow("named aside, removed by the next save") << true;
}

// A save killed while it writes (a crash, a logout, the OOM killer) leaves the folder as it was:
// an unnamed aside goes with the process; a named one, which the kill leaves, goes at the file's
// next save, and files only alike in name stay.
void TestSaveFile::killedSaveLeavesTheFolderAsItWas()
{
    QFETCH(bool, named);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (!named && !makesUnnamedFiles(dir.path()))
        QSKIP("the test's file system makes no unnamed file; the named row covers it");
    const QString path = dir.filePath(QStringLiteral("p.pfile"));
    QVERIFY(writeFile(path, oldBytes, 0644));
    // A user's files, and another file's aside, in forms near the aside's.
    for (const char *alike :
        { "p.pfile.~ab", "p.pfile.~ab-cd", "p.pfile.bcdef", "q.pfile.~abcde", "p.pfile.~ABCDE" })
        QVERIFY(writeFile(dir.filePath(QLatin1String(alike)), oldBytes, 0644));
    const QMap<QString, QString> before = snapshot(dir.path());

    ChildProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(killedVariable), path);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
        { named ? QStringLiteral("named") : QStringLiteral("unnamed") });
    QVERIFY(child.waitForStarted(HangGuard::childMs));
    QByteArray said;
    QDeadlineTimer deadline(HangGuard::childMs);
    while (!said.contains('\n') && !deadline.hasExpired() && child.state() == QProcess::Running)
        if (child.waitForReadyRead(1000))
            said += child.readAllStandardOutput();
    QCOMPARE(said, QByteArray("writing\n"));
    child.kill();
    QVERIFY(child.waitForFinished(HangGuard::childMs));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    QMap<QString, QString> after = snapshot(dir.path());
    if (named) {
        // The kill's leftover, until the next save.
        QCOMPARE(after.size(), before.size() + 1);
        const NamedAsides namedAsides;
        QVERIFY(save(path, newBytes));
        after = snapshot(dir.path());
        QCOMPARE(after.take(QStringLiteral("p.pfile")), regularEntry(0644, newBytes));
        QMap<QString, QString> expected = before;
        expected.remove(QStringLiteral("p.pfile"));
        QCOMPARE(after, expected);
    } else {
        QCOMPARE(after, before);
    }
}

// Two saves of one file at once: the aside of the one still writing is no stale one to remove.
void TestSaveFile::anotherSavesAsideIsKept()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("p.pfile"));
    QVERIFY(writeFile(path, oldBytes, 0644));
    const NamedAsides namedAsides;
    SaveFile first(path);
    QVERIFY(first.open(QIODevice::WriteOnly));
    QCOMPARE(first.write(newBytes), qint64(newBytes.size()));
    QVERIFY(save(path, "second\n"));
    QVERIFY2(first.commit(), qPrintable(first.errorString()));
    QCOMPARE(snapshot(dir.path()),
        (QMap<QString, QString> { { QStringLiteral("p.pfile"), regularEntry(0644, newBytes) } }));
}

void TestSaveFile::usersFilesBesideAreKept_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("users");
    QTest::newRow("x.~ABCDE beside x") << "x" << QStringList { "x.~ABCDE" };
    QTest::newRow("x.tsv.~ABCDE, x.tsv.~old01 and other.~ABCDE beside x.tsv")
        << "x.tsv" << QStringList { "x.tsv.~ABCDE", "x.tsv.~old01", "other.~ABCDE" };
    // An aside's length and letters, not its check.
    QTest::newRow("the form of an aside beside x.tsv")
        << "x.tsv" << QStringList { "x.tsv.~abcdefghij012345", "x.tsv.~aaaaaaaaaaaaaaaa" };
}

// A file the program did not make is never taken for a stale aside, whatever its name: the
// target alone is written, first made and then replaced, where the aside is named.
void TestSaveFile::usersFilesBesideAreKept()
{
    QFETCH(QString, name);
    QFETCH(QStringList, users);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &user : users)
        QVERIFY(writeFile(dir.filePath(user), "the user's " + user.toUtf8(), 0644));
    const QMap<QString, QString> before = snapshot(dir.path());
    const NamedAsides namedAsides;
    for (const QByteArray &bytes : { oldBytes, newBytes }) {
        QVERIFY(save(dir.filePath(name), bytes));
        QMap<QString, QString> expected = before;
        expected.insert(name, regularEntry(0666 & ~processMask(), bytes));
        QCOMPARE(snapshot(dir.path()), expected);
    }
}

void TestSaveFile::longestNames_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("name");
    // What open() says; empty when the file is written.
    QTest::addColumn<QString>("refusal");
    const QString ascii = QString(251, QLatin1Char('x')) + QStringLiteral(".tsv");
    // U+00E9 takes two bytes of UTF-8: an aside's name cut at an odd byte would split one.
    const QString accented = QString(125, QChar(0xE9)) + QStringLiteral("x.tsv");
    const QString over = ascii + QLatin1Char('x');
    for (const bool named : { false, true }) {
        const char *aside = named ? "named aside" : "unnamed aside";
        QTest::addRow("255 bytes, %s", aside) << named << ascii << "";
        QTest::addRow("255 bytes of accented letters, %s", aside) << named << accented << "";
        // The system's reason for ENAMETOOLONG, before anything is written.
        QTest::addRow("256 bytes, %s", aside) << named << over << "File name too long";
    }
}

// Every name the folder takes is written and replaced, with nothing else left beside it; one it
// does not take is refused when the file is opened.
void TestSaveFile::longestNames()
{
    QFETCH(bool, named);
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (!named && !makesUnnamedFiles(dir.path()))
        QSKIP("the test's file system makes no unnamed file; the named rows cover it");
    const long most = ::pathconf(QFile::encodeName(dir.path()).constData(), _PC_NAME_MAX);
    if (most < 255)
        QSKIP("the test's file system takes names of fewer than 255 bytes");
    QVERIFY(QFile::encodeName(name).size() == (refusal.isEmpty() ? 255 : 256));
    SaveFile::unnamedAsides() = !named;
    const auto unnamed = qScopeGuard([] { SaveFile::unnamedAsides() = true; });
    const QString path = dir.filePath(name);
    if (!refusal.isEmpty()) {
        SaveFile file(path);
        QVERIFY(!file.open(QIODevice::WriteOnly));
        QCOMPARE(file.errorString(), refusal);
        QCOMPARE(snapshot(dir.path()), (QMap<QString, QString>()));
        return;
    }
    for (const QByteArray &bytes : { oldBytes, newBytes }) {
        SaveFile file(path);
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
        QVERIFY2(file.commit(), qPrintable(file.errorString()));
        QCOMPARE(snapshot(dir.path()),
            (QMap<QString, QString> { { name, regularEntry(0666 & ~processMask(), bytes) } }));
    }
}

void TestSaveFile::failedWriteIsNotPutInPlace_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("buffered");
    for (const bool named : { false, true })
        for (const bool buffered : { true, false })
            QTest::addRow("%s, %s", named ? "named aside" : "unnamed aside",
                buffered ? "short at the flush" : "short at the write")
                << named << buffered;
}

// A write cut short by a file-size limit of 4 bytes is no file to put in place: the commit fails
// with the system's reason, and the old file and its folder stay as they were.
void TestSaveFile::failedWriteIsNotPutInPlace()
{
    QFETCH(bool, named);
    QFETCH(bool, buffered);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (!named && !makesUnnamedFiles(dir.path()))
        QSKIP("the test's file system makes no unnamed file; the named rows cover it");
    const QString path = dir.filePath(QStringLiteral("x.tsv"));
    QVERIFY(writeFile(path, oldBytes, 0644));
    const QMap<QString, QString> before = snapshot(dir.path());

    int pipe[2];
    QCOMPARE(::pipe2(pipe, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(pipe[0]);
        // The limit makes a write fail with its reason rather than end the process.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 4;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(3);
        SaveFile::unnamedAsides() = !named;
        SaveFile file(path);
        QByteArray said = "not opened";
        if (file.open(
                buffered ? QIODevice::WriteOnly : QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            const qint64 written = file.write("0123456789");
            const bool committed = file.commit();
            said = QByteArray::number(written) + ' ' + (committed ? "committed" : "refused") + ' '
                + file.errorString().toUtf8();
        }
        const bool whole = ::write(pipe[1], said.constData(), size_t(said.size())) == said.size();
        _exit(whole ? 0 : 4);
    }
    ::close(pipe[1]);
    QByteArray said;
    char block[256];
    for (ssize_t got; (got = ::read(pipe[0], block, sizeof block)) != 0;)
        if (got > 0)
            said += QByteArray(block, int(got));
        else if (errno != EINTR)
            break;
    ::close(pipe[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, said.constData());
    // Buffered, all ten bytes are taken and the flush stops at four; unbuffered, the write does.
    QCOMPARE(said, QByteArray(buffered ? "10" : "4") + " refused File too large");
    QCOMPARE(snapshot(dir.path()), before);
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QByteArray killed = qgetenv(killedVariable);
    if (!killed.isEmpty())
        writeUntilKilled(QFile::decodeName(killed), application.arguments().value(1) == "named");
    TestSaveFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_savefile.moc"
