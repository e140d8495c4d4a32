#include "recordfilesaver.h"

#include "baseworkerclass.h"
#include "exporttofilefunctions.h"
#include "savefile.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

namespace {

// Gathers the record's many small writes (a count, a row, a key) into blocks of a few megabytes
// for the file: each write to the file is a system call, which costs far more than the copy.
class BlockWriter : public QIODevice
{
public:
    explicit BlockWriter(QFileDevice *target)
        : d_target(target)
        , d_writeBehind(*target)
    {
        d_block.reserve(blockBytes);
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    // False when a block did not reach the file.
    bool flushBlock()
    {
        if (d_failed)
            return false;
        if (!d_block.isEmpty() && d_target->write(d_block) != d_block.size())
            d_failed = true;
        d_writeBehind.wrote(d_block.size());
        d_block.resize(0);
        return !d_failed;
    }

protected:
    qint64 readData(char *, qint64) override
    {
        return -1;
    }

    qint64 writeData(const char *data, qint64 length) override
    {
        if (d_block.size() + length > blockBytes && !flushBlock())
            return -1;
        if (length >= blockBytes) {
            if (d_target->write(data, length) != length) {
                d_failed = true;
                return -1;
            }
            d_writeBehind.wrote(length);
            return length;
        }
        d_block.append(data, int(length));
        return length;
    }

private:
    static constexpr int blockBytes = 4 << 20;
    QFileDevice *d_target;
    ExportToFileFunctions::WriteBehind d_writeBehind;
    QByteArray d_block;
    bool d_failed = false;
};

} // namespace

bool RecordFileSaver::save(BaseWorkerClass *worker, const QString &path,
    const QString &progressLabel, const std::function<void(QDataStream &out)> &write)
{
    SaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        emit worker->appendLogItem(
            LogListModel::Error, ExportToFileFunctions::openFailureMessage(path, file));
        return false;
    }

    emit worker->startProgress(0, progressLabel, 0.0, 0.0);
    BlockWriter blocks(&file);
    QDataStream out(&blocks);
    write(out);
    const bool written = blocks.flushBlock() && out.status() == QDataStream::Ok;
    // A stream that failed to write is never committed: the old file stays as it was.
    QString errorMessage;
    if (!ExportToFileFunctions::commitWholeFile(file, written, errorMessage)) {
        emit worker->appendLogItem(LogListModel::Error, errorMessage);
        return false;
    }
    emit worker->stopProgress(0);
    return true;
}
