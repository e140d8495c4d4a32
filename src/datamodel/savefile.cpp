#include "savefile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the system follows in one path.
constexpr int mostLinks = 40;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    return QStringLiteral("a special file");
}

QString kindRefusal(const QString &path, const QString &file, mode_t mode)
{
    // A FIFO's writer waits for a reader, maybe forever; a block device is a whole disk.
    const QString named = QFileInfo(file).canonicalFilePath();
    const QString what = file == path ? QStringLiteral("it is ") + kindOf(mode)
                                      : QStringLiteral("it links to \"")
            + (named.isEmpty() ? file : named) + QStringLiteral("\", ") + kindOf(mode);
    return what + QStringLiteral(", not a regular file or a character device");
}

// An aside's name is as much of the file's name as leaves room for its mark, ".~", six random
// letters and ten that check them against the folder and the whole name: whatever a user calls a
// file, it takes that form only by one chance in 2^51 or by copying an aside of this very folder,
// so no other file is taken for a stale aside. Nothing but the name marks it, as file systems
// without unnamed files, extended attributes or locks (vfat) keep only names, and no list of
// asides made needs keeping in step across programs and crashes.
constexpr char asideMark[] = ".~";
constexpr int randomLetters = 6;
constexpr int checkLetters = 10;
constexpr int markBytes = int(sizeof asideMark) - 1 + randomLetters + checkLetters;
// One case: a folder that folds case keeps two asides apart.
constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr int letterCount = int(sizeof letters) - 1;

class AsideNames
{
public:
    explicit AsideNames(const QString &file)
    {
        const QFileInfo info(file);
        d_folder = QFile::encodeName(info.path());
        d_name = QFile::encodeName(info.fileName());
        char canonical[PATH_MAX];
        d_canonicalFolder = ::realpath(d_folder.constData(), canonical)
            ? QByteArray(canonical)
            : QFile::encodeName(info.absolutePath());
        const long most = ::pathconf(d_folder.constData(), _PC_NAME_MAX);
        // vfat says 1530, six bytes for each of its 255 UTF-16 units; 255 bytes of UTF-8 fit.
        d_limit = most > 0 && most < NAME_MAX ? int(most) : NAME_MAX;
        int cut = std::max(0, std::min(int(d_name.size()), d_limit - markBytes));
        // Cut between two UTF-8 characters, so that the name decodes and encodes back alike.
        while (cut > 0 && cut < d_name.size() && (uchar(d_name.at(cut)) & 0xC0) == 0x80)
            --cut;
        d_prefix = d_name.left(cut);
    }

    const QByteArray &folder() const
    {
        return d_folder;
    }
    // Whether the folder takes the file's own name.
    bool fits() const
    {
        return d_name.size() <= d_limit;
    }
    // A new aside's path.
    QByteArray fresh() const
    {
        QByteArray random;
        for (int i = 0; i < randomLetters; ++i)
            random += letters[QRandomGenerator::global()->bounded(letterCount)];
        return d_folder + '/' + d_prefix + asideMark + random + check(random);
    }
    bool isAside(const char *entry) const
    {
        const int length = int(std::strlen(entry));
        const int mark = d_prefix.size();
        if (length != mark + markBytes
            || std::strncmp(entry, d_prefix.constData(), size_t(mark)) != 0
            || std::strncmp(entry + mark, asideMark, sizeof asideMark - 1) != 0)
            return false;
        const char *random = entry + mark + sizeof asideMark - 1;
        for (int i = 0; i < randomLetters + checkLetters; ++i)
            if (!std::strchr(letters, random[i]))
                return false;
        return check(QByteArray(random, randomLetters))
            == QByteArray(random + randomLetters, checkLetters);
    }

private:
    QByteArray check(const QByteArray &random) const
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(QByteArrayLiteral("Corvala aside\n"));
        hash.addData(d_canonicalFolder + '\0' + d_name + '\0' + random);
        const QByteArray digest = hash.result();
        quint64 value = 0;
        for (int i = 0; i < 8; ++i)
            value = value << 8 | uchar(digest.at(i));
        // 36^10 is below 2^64: ten letters, 51 bits.
        QByteArray checked;
        for (int i = 0; i < checkLetters; ++i, value /= letterCount)
            checked += letters[value % letterCount];
        return checked;
    }

    QByteArray d_folder;
    QByteArray d_name;
    QByteArray d_canonicalFolder;
    QByteArray d_prefix;
    int d_limit = NAME_MAX;
};

// An aside's writer holds this lock while the aside lives, so that another save of the same
// file does not take it for a stale one. Where the file system has no locks, none is held, and
// none is removed as stale.
bool lockAside(int descriptor)
{
    return ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

// The asides of a file whose writer was killed: the program's own, unlocked, regular and this
// user's.
void removeStaleAsides(const AsideNames &names)
{
    DIR *folder = ::opendir(names.folder().constData());
    if (!folder)
        return;
    const int folderDescriptor = ::dirfd(folder);
    while (const dirent *entry = ::readdir(folder)) {
        if (!names.isAside(entry->d_name))
            continue;
        const int descriptor = ::openat(
            folderDescriptor, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        struct stat status = {};
        if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)
            && status.st_uid == ::geteuid() && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folderDescriptor, entry->d_name, 0);
        ::close(descriptor);
    }
    ::closedir(folder);
}

QByteArray descriptorPath(int descriptor)
{
    return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(descriptor);
}

// A file without a name in the target's folder, where the file system makes one and /proc, which
// links it in at commit, is there; -1 otherwise.
int unnamedAside(const SaveFile::Target &target, const AsideNames &names)
{
#ifdef O_TMPFILE
    const int descriptor
        = ::open(names.folder().constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return -1;
    if (::access(descriptorPath(descriptor).constData(), F_OK) != 0) {
        ::close(descriptor);
        return -1;
    }
    // Linked in under an aside's name at commit, before it is renamed.
    lockAside(descriptor);
    if (target.exists)
        ::fchmod(descriptor, mode_t(target.permissions));
    return descriptor;
#else
    Q_UNUSED(target)
    Q_UNUSED(names)
    return -1;
#endif
}

// An aside with a name, beside the target; the target's stale asides go first.
int namedAside(
    const SaveFile::Target &target, const AsideNames &names, QString &aside, QString &reason)
{
    removeStaleAsides(names);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = names.fresh();
        const int descriptor
            = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno == EEXIST)
                continue;
            reason = systemReason(errno);
            return -1;
        }
        // Another save took it for stale in the moment between making and locking it.
        struct stat status = {};
        if (!lockAside(descriptor) || ::fstat(descriptor, &status) != 0 || status.st_nlink == 0) {
            ::close(descriptor);
            continue;
        }
        // A new file gets what the process's mask leaves.
        if (target.exists)
            ::fchmod(descriptor, mode_t(target.permissions));
        aside = QFile::decodeName(name);
        return descriptor;
    }
    reason = systemReason(EEXIST);
    return -1;
}

// Gives the unnamed file an aside's name beside the target.
QString linkIn(int descriptor, const QString &file, QString &aside)
{
    const QByteArray from = descriptorPath(descriptor);
    const AsideNames names(file);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = names.fresh();
        if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW)
            == 0) {
            aside = QFile::decodeName(name);
            return QString();
        }
        if (errno != EEXIST)
            return systemReason(errno);
    }
    return systemReason(EEXIST);
}

} // namespace

bool &SaveFile::unnamedAsides()
{
    static bool unnamed = true;
    return unnamed;
}

SaveFile::Target SaveFile::targetOf(const QString &path)
{
    Target target;
    target.file = path;
    for (int links = 0;; ++links) {
        const QByteArray name = QFile::encodeName(target.file);
        struct stat status = {};
        // Not there yet, or not reachable: making the file says why when it cannot be made.
        if (::lstat(name.constData(), &status) != 0)
            return target;
        if (S_ISLNK(status.st_mode)) {
            if (links == mostLinks) {
                target.way = Target::Refused;
                target.refusal = systemReason(ELOOP);
                return target;
            }
            char to[PATH_MAX];
            const ssize_t length = ::readlink(name.constData(), to, sizeof to);
            if (length < 0)
                return target;
            const QString linked = QFile::decodeName(QByteArray(to, int(length)));
            // Relative to the link's folder, as the system reads it: not cleaned, since ".."
            // after a link leaves the folder the link names.
            target.file = linked.startsWith(QLatin1Char('/'))
                ? linked
                : QFileInfo(target.file).path() + QLatin1Char('/') + linked;
            continue;
        }
        target.exists = true;
        target.permissions = status.st_mode & 07777;
        if (S_ISREG(status.st_mode)) {
            // Renaming over it would replace a file its owner made read-only. Root may write
            // anything, so for root only the bits say so.
            if (::access(name.constData(), W_OK) != 0
                || (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
                target.way = Target::Refused;
                target.refusal = QStringLiteral("Existing file %1 is not writable").arg(path);
            }
        } else if (S_ISCHR(status.st_mode)) {
            target.way = Target::InPlace;
        } else {
            target.way = Target::Refused;
            target.refusal = S_ISDIR(status.st_mode)
                ? QStringLiteral("Filename refers to a directory")
                : kindRefusal(path, target.file, status.st_mode);
        }
        return target;
    }
}

int SaveFile::makeAside(const Target &target, QString &aside, QString &reason)
{
    aside.clear();
    const AsideNames names(target.file);
    // Refused before anything is written, as a file of that name could not be made.
    if (!names.fits()) {
        reason = systemReason(ENAMETOOLONG);
        return -1;
    }
    const int descriptor = unnamedAsides() ? unnamedAside(target, names) : -1;
    return descriptor >= 0 ? descriptor : namedAside(target, names, aside, reason);
}

QString SaveFile::putInPlace(int descriptor, QString &aside, const Target &target)
{
    if (aside.isEmpty()) {
        const QString unnamed = linkIn(descriptor, target.file, aside);
        if (!unnamed.isEmpty())
            return unnamed;
    }
    const QByteArray name = QFile::encodeName(aside);
    aside.clear();
    if (::rename(name.constData(), QFile::encodeName(target.file).constData()) == 0)
        return QString();
    const QString reason = systemReason(errno);
    ::unlink(name.constData());
    return reason;
}

QString SaveFile::writeFailureReason(QFileDevice &file)
{
    const QString reason = file.errorString();
    const bool known = file.error() != QFileDevice::NoError
        && reason != QCoreApplication::translate("QIODevice", "Unknown error");
    if (known || file.handle() < 0)
        return reason;
    if (::write(file.handle(), "\n", 1) < 0)
        return systemReason(errno);
    return reason;
}

SaveFile::SaveFile(const QString &path)
    : d_path(path)
{
}

SaveFile::~SaveFile()
{
    cancelWriting();
}

void SaveFile::setFileName(const QString &path)
{
    d_path = path;
}

QString SaveFile::fileName() const
{
    return d_path;
}

bool SaveFile::writesInPlace() const
{
    return d_target.way == Target::InPlace;
}

bool SaveFile::open(OpenMode mode)
{
    if (isOpen())
        return false;
    d_writeFailed = false;
    d_writeReason.clear();
    if (d_path.isEmpty()) {
        setErrorString(QStringLiteral("No file name specified"));
        return false;
    }
    if (mode & (ReadOnly | Append)) {
        setErrorString(QStringLiteral("A file to save is only written whole"));
        return false;
    }
    d_target = targetOf(d_path);
    int descriptor = -1;
    QString reason;
    if (d_target.way == Target::Refused) {
        reason = d_target.refusal;
    } else if (d_target.way == Target::InPlace) {
        // Not waiting, should a FIFO have taken the device's place since it was looked at.
        const QByteArray name = QFile::encodeName(d_target.file);
        descriptor = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat status = {};
        if (descriptor < 0) {
            reason = systemReason(errno);
        } else if (::fstat(descriptor, &status) != 0 || !S_ISCHR(status.st_mode)) {
            reason = kindRefusal(d_path, d_target.file, status.st_mode);
            ::close(descriptor);
            descriptor = -1;
        } else {
            ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
        }
    } else {
        descriptor = makeAside(d_target, d_aside, reason);
    }
    if (descriptor < 0) {
        setErrorString(reason);
        return false;
    }
    if (!QFile::open(descriptor, mode, QFileDevice::AutoCloseHandle)) {
        cancelWriting();
        return false;
    }
    return true;
}

qint64 SaveFile::writeData(const char *data, qint64 length)
{
    const qint64 written = QFile::writeData(data, length);
    if (written != length && !d_writeFailed) {
        d_writeFailed = true;
        d_writeReason = writeFailureReason(*this);
    }
    return written;
}

bool SaveFile::commit()
{
    if (!isOpen())
        return false;
    QString reason;
    const bool aside = d_target.way == Target::Aside;
    int held = -1;
    if (d_writeFailed)
        reason = d_writeReason;
    else if (!flush())
        reason = writeFailureReason(*this);
    // Whole on the disk before it replaces the old file; a device has nothing to sync.
    else if (aside && ::fdatasync(handle()) != 0)
        reason = systemReason(errno);
    // Keeps the aside's lock, and a file without a name, from the close until it is in place.
    else if (aside && (held = ::fcntl(handle(), F_DUPFD_CLOEXEC, 0)) < 0)
        reason = systemReason(errno);
    QFile::close();
    if (reason.isEmpty() && error() != QFileDevice::NoError)
        reason = errorString();
    if (reason.isEmpty() && aside)
        reason = putInPlace(held, d_aside, d_target);
    else if (!d_aside.isEmpty())
        ::unlink(QFile::encodeName(d_aside).constData());
    d_aside.clear();
    if (held >= 0)
        ::close(held);
    if (reason.isEmpty())
        return true;
    setErrorString(reason);
    return false;
}

void SaveFile::cancelWriting()
{
    if (isOpen())
        QFile::close();
    if (!d_aside.isEmpty())
        ::unlink(QFile::encodeName(d_aside).constData());
    d_aside.clear();
}
