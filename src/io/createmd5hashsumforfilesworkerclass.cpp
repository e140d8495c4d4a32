/*
 * Walks a directory tree, hashes the files that match a pattern and groups their paths by MD5
 * digest. doWork() checks the directories, collects the paths recursively, hashes one file after
 * another, copies the first file of each group if asked to, and hands a table of paths and digests
 * to processTableResult(). Log items and progress leave as signals, and each early return first
 * tells the current thread to quit.
 */
#include "createmd5hashsumforfilesworkerclass.h"
#include "logtext.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegExp>
#include <QThread>
#include <QVariant>
#include <QVector>

#include <memory>

namespace {

const QString tableTitle = QStringLiteral("File to MD5 hash sum table");
} // namespace

CreateMD5HashSumForFilesWorkerClass::CreateMD5HashSumForFilesWorkerClass(
    QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
{
    // The pointer must be non-null and point to this class's Parameters. The values are copied, so
    // the worker does not need the struct after construction; the dialog deletes it in its
    // destructor.
    const Parameters &given = *static_cast<Parameters *>(parameters);
    d_parameters.copyUniqueFilesToExportDirectory = given.copyUniqueFilesToExportDirectory;
    d_parameters.exportDirectory = given.exportDirectory;
    d_parameters.importDirectory = given.importDirectory;
    d_parameters.patternToFilterValidFiles = given.patternToFilterValidFiles;
}

CreateMD5HashSumForFilesWorkerClass::~CreateMD5HashSumForFilesWorkerClass() = default;

QIODevice *CreateMD5HashSumForFilesWorkerClass::openFileForReading(const QString &path)
{
    auto *file = new QFile(path);
    // The result of open() is not looked at here, because doWork() tests isOpen() on the returned
    // device and logs the failure.
    file->open(QIODevice::ReadOnly);
    return file;
}

QStringList CreateMD5HashSumForFilesWorkerClass::getPathsToValidFilesInDirectory(
    const QString &directory, const QString &pattern)
{
    // The pattern has to match the whole absolute path, ignoring case, and a * also spans slashes.
    // So *.txt matches /data/a/B.TXT, while b.txt alone does not.
    const QRegExp regExp(pattern, Qt::CaseInsensitive, QRegExp::Wildcard);
    // Leaving out symbolic links keeps a link to a parent directory from sending the recursion
    // round in circles.
    const QFileInfoList entries = QDir(directory).entryInfoList(
        QDir::Dirs | QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Unsorted);

    QStringList paths;
    int count = 0;
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            paths.append(getPathsToValidFilesInDirectory(entry.absoluteFilePath(), pattern));
        } else if (regExp.exactMatch(entry.absoluteFilePath())) {
            paths.append(entry.absoluteFilePath());
            ++count;
        }
    }
    // The count covers this directory alone, since each subdirectory logs its own during the
    // recursion. With 3 matches at the top and 2 in a subdirectory, the log shows 2 and then 3,
    // and 5 paths are returned.
    emit appendLogItem(LogListModel::Message,
        QStringLiteral("detected ") + QString::number(count) + QStringLiteral(" files with suffix ")
            + LogText::quoted(pattern) + QStringLiteral(" in directory ")
            + LogText::quotedPath(directory));
    return paths;
}

void CreateMD5HashSumForFilesWorkerClass::doWork()
{
    const Parameters &p = d_parameters;
    emit processStarted(QStringLiteral("Create MD5 hash sum for files"));
    emit appendLogItem(
        LogListModel::Parameter, QStringLiteral("import directory: ") + p.importDirectory);
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("pattern to filter valid files: ")
            + LogText::quotedPath(p.patternToFilterValidFiles));

    // An empty path would name the working directory, whose scan cannot be interrupted.
    if (p.importDirectory.isEmpty() || !QDir(p.importDirectory).exists()) {
        emit appendLogItem(LogListModel::Error,
            QStringLiteral("no valid import directory : ")
                + LogText::quotedPath(p.importDirectory));
        QThread::currentThread()->quit();
        return;
    }

    // A given export directory is checked even when copying is off, as the table result receives
    // it too. With copying off and an empty path, the work goes on without one.
    if (p.copyUniqueFilesToExportDirectory || !p.exportDirectory.isEmpty()) {
        if (p.exportDirectory.isEmpty() || !QDir(p.exportDirectory).exists()) {
            emit appendLogItem(LogListModel::Error,
                QStringLiteral("no valid export directory : ")
                    + LogText::quotedPath(p.exportDirectory));
            QThread::currentThread()->quit();
            return;
        }
    }

    emit startProgress(0,
        QStringLiteral("Scanning for files with pattern ")
            + LogText::quotedPath(p.patternToFilterValidFiles),
        0.0, 0.0);
    const QStringList paths
        = getPathsToValidFilesInDirectory(p.importDirectory, p.patternToFilterValidFiles);
    emit stopProgress(0);

    const int n = paths.count();
    emit startProgress(0, QStringLiteral("Processing valid files"), 0.0, double(n));

    QHash<QByteArray, QStringList> pathsOfDigest;
    for (int i = 0; i < n; ++i) {
        const QString &path = paths.at(i);
        const std::unique_ptr<QIODevice> device(openFileForReading(path));
        if (!device || !device->isOpen()) {
            emit appendLogItem(LogListModel::Error,
                QStringLiteral("could not open file ") + LogText::quotedPath(path));
        } else {
            QCryptographicHash hash(QCryptographicHash::Md5);
            // A read error would otherwise pass the digest of part of the file as its digest.
            if (!hash.addData(device.get())) {
                emit appendLogItem(LogListModel::Error,
                    QStringLiteral("could not read file ") + LogText::quotedPath(path));
            } else {
                const QByteArray digest = hash.result();
                // The digest must be looked up before the path is added below, or no file would
                // ever count as new. Of three files with equal content only the first is copied.
                if (p.copyUniqueFilesToExportDirectory && !pathsOfDigest.contains(digest)) {
                    const QString target
                        = p.exportDirectory + QLatin1Char('/') + QFileInfo(path).fileName();
                    QFile source(path);
                    // The target keeps only the file name, and QFile::copy() does not overwrite. A
                    // name already taken gives a logged error, and the path still enters the
                    // table.
                    if (!source.copy(target))
                        emit appendLogItem(LogListModel::Error,
                            QStringLiteral("failed to copy ") + LogText::quotedPath(path)
                                + QStringLiteral(" to ") + LogText::quotedPath(target)
                                + QStringLiteral(" with error ")
                                + LogText::quoted(source.errorString()));
                }
                pathsOfDigest[digest].append(path);
            }
        }

        // Asked once per file, so a request takes effect after the current file is done, and no
        // table is made.
        if (QThread::currentThread()->isInterruptionRequested()) {
            QThread::currentThread()->quit();
            return;
        }
        emit updateProgress(0, double(i + 1));
    }

    // This total includes files that could not be opened or read, while the next one counts
    // distinct digests. With 5 files found, one unreadable and two alike, the totals are 5 and 3.
    emit appendLogItem(LogListModel::Message,
        QStringLiteral("total number of files identified: ") + QString::number(n));
    emit appendLogItem(LogListModel::Message,
        QStringLiteral("total number of unique files identified: ")
            + QString::number(pathsOfDigest.count()));

    emit startProgress(0, QStringLiteral("Exporting file to MD5 hash sum table"), 0.0, 0.0);

    QStringList rowLabels;
    QVector<QVector<QVariant>> rows;
    // QHash has no fixed order, so the groups come in any order, but files with equal digests
    // stand in neighbouring rows.
    for (auto it = pathsOfDigest.constBegin(); it != pathsOfDigest.constEnd(); ++it) {
        const QString hexadecimal = QString::fromLatin1(it.key().toHex());
        for (const QString &path : it.value()) {
            // Taken before the row is appended, hence the + 1: labels run from 1.
            rowLabels.append(QString::number(rows.count() + 1));
            rows.append(QVector<QVariant> { path, hexadecimal });
        }
    }

    // Only a true result stops the progress and ends the thread here.
    if (processTableResult<QVariant>(tableTitle,
            QStringList { QStringLiteral("Path"), QStringLiteral("MD5 hash sum") }, rowLabels, rows,
            p.exportDirectory)) {
        emit stopProgress(0);
        QThread::currentThread()->quit();
    }
}
