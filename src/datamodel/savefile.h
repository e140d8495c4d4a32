#ifndef SAVEFILE_H
#define SAVEFILE_H

#include <QFile>
#include <QString>

// The file every save and export writes. A regular file, or one not there yet, is written aside
// in its folder and put in place of the old one only by commit(), so that a failed or stopped
// write leaves the old file as it was; a symbolic link stays a link and the file it names is
// written. Where the file system makes unnamed files, the file written aside has no name until
// commit(), so that a killed save leaves nothing behind; elsewhere it is named as much of the
// file's name as fits, ".~" and sixteen letters that no file but the program's own takes, locked
// while written, and the next save of the same file removes those whose writer is gone. Every
// name the folder takes can be written. A file made read-only (no write permission bit, or none
// for this user) is refused, also for root, who may write anything. A character device
// (/dev/null, a terminal) has no old contents to keep and must not be replaced by a regular file:
// it is written in place. Any other kind of file (a FIFO, whose writer waits for a reader; a
// socket; a block device, a whole disk; a directory) and a loop of links are refused when the
// file is opened, and nothing is touched.
class SaveFile : public QFile
{
public:
    // How a path is written, found through its symbolic links.
    struct Target
    {
        enum Way { Aside, InPlace, Refused };
        Way way = Aside;
        // The file written: the last target of the path's links, the path itself without any.
        QString file;
        // Whether that file exists, and then its permission bits.
        bool exists = false;
        unsigned int permissions = 0;
        // Why the path is refused: the text after "could not open file "…" : ".
        QString refusal;
    };
    static Target targetOf(const QString &path);

    // Makes the empty file written aside for a target that is written aside, in its folder, with
    // the permissions of the file it replaces: without a name where the file system can (aside
    // left empty), else named, after the target's stale asides are removed. Returns its
    // descriptor, which keeps a named aside from another save's removal while it is open, or -1
    // and the system's reason.
    static int makeAside(const Target &target, QString &aside, QString &reason);
    // Whether asides are made unnamed where the file system can; tests switch it off to meet the
    // named ones.
    static bool &unnamedAsides();
    // Puts the file written aside, open at that descriptor, in place of the target, first giving
    // it a name if it has none; returns the reason of a failure, and removes the aside then.
    // The aside is cleared either way; the descriptor stays open.
    static QString putInPlace(int descriptor, QString &aside, const Target &target);
    // Why writing to a file failed. Qt records no reason for a write that stops short (the bytes
    // up to a full disk or a size limit) and clears the reason of a failed write at the next one,
    // so the system is asked again with one more byte, into a file that is discarded anyway.
    static QString writeFailureReason(QFileDevice &file);

    explicit SaveFile(const QString &path = QString());
    // An open file that was not committed is given up: the old one stays.
    ~SaveFile() override;

    void setFileName(const QString &path);
    // The path asked for, not the file written aside.
    QString fileName() const override;
    bool writesInPlace() const;

    bool open(OpenMode mode) override;
    // Closes the file and puts it in place: false, with the reason in errorString(), when a
    // write failed or it could not be put there.
    bool commit();
    void cancelWriting();

protected:
    qint64 writeData(const char *data, qint64 length) override;

private:
    QString d_path;
    Target d_target;
    // Empty for an aside without a name yet, which commit() links in.
    QString d_aside;
    bool d_writeFailed = false;
    QString d_writeReason;
};

#endif // SAVEFILE_H
