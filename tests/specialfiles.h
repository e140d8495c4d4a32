#ifndef SPECIALFILES_H
#define SPECIALFILES_H

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// Files that are not regular files, made by the test itself, for the saves to meet behind a link.
namespace SpecialFiles {

// The kind of what is at the path itself (S_IFCHR, S_IFIFO, S_IFLNK, S_IFREG, …), 0 for nothing.
inline mode_t kindAt(const QString &path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & S_IFMT
                                                                       : 0;
}

// Why a case that needs a device node of its own is skipped where the run may not make one.
inline constexpr char noDeviceNode[]
    = "no device node can be made here: mknod needs root and a file system that allows device "
      "nodes";

// A character device of the kernel's memory driver (minor 3 is /dev/null, 7 /dev/full), where
// this run may make one and open it: root, on a file system that allows device nodes.
inline bool makeMemoryDevice(const QString &path, unsigned int minor)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mknod(name.constData(), S_IFCHR | 0666, makedev(1, minor)) != 0)
        return false;
    const int descriptor = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor >= 0) {
        ::close(descriptor);
        return true;
    }
    ::unlink(name.constData());
    return false;
}

inline bool makeLink(const QString &target, const QString &link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData())
        == 0;
}

} // namespace SpecialFiles

#endif // SPECIALFILES_H
