#ifndef CREATEMD5HASHSUMFORFILESWORKERCLASS_H
#define CREATEMD5HASHSUMFORFILESWORKERCLASS_H

#include "baseworkerclass.h"

#include <QString>
#include <QStringList>

class QIODevice;

// Lists the MD5 digest of every file of a directory tree whose absolute path matches a wildcard
// pattern, optionally copying one file of each distinct content into the export directory.
class CreateMD5HashSumForFilesWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

public:
    struct Parameters
    {
        bool copyUniqueFilesToExportDirectory = false;
        QString exportDirectory;
        QString importDirectory;
        QString patternToFilterValidFiles;
    };

    CreateMD5HashSumForFilesWorkerClass(QObject *parent, void *parameters);
    ~CreateMD5HashSumForFilesWorkerClass() override;

    QStringList getPathsToValidFilesInDirectory(const QString &directory, const QString &pattern);

public slots:
    void doWork() override;

protected:
    // The device a file is hashed from, owned by the caller; one that is not open counts as a
    // file that could not be opened.
    virtual QIODevice *openFileForReading(const QString &path);

private:
    Parameters d_parameters;
};

#endif // CREATEMD5HASHSUMFORFILESWORKERCLASS_H
