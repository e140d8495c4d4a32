#include "baseworkerclass.h"

#include "memoryrelease.h"

#include "resourcelimits.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextBoundaryFinder>

#include <exception>

namespace {

std::atomic<unsigned> handOffClock { 0 };

} // namespace

void BaseWorkerClass::handOver()
{
    handOffClock.fetch_add(1, std::memory_order_release);
}

void BaseWorkerClass::takeOver()
{
    handOffClock.load(std::memory_order_acquire);
}

BaseWorkerClass::BaseWorkerClass(QObject *parent)
    : QObject(parent)
    , d_progressTimer(new QTimer)
{
    d_progressTimer->setInterval(500);
    d_progressTimer->moveToThread(&d_progressThread);
    connect(&d_progressThread, &QThread::started, d_progressTimer, QOverload<>::of(&QTimer::start));
    connect(&d_progressThread, &QThread::finished, d_progressTimer, &QTimer::stop);
    // Runs in the progress thread as it ends; its waiters take over.
    connect(&d_progressThread, &QThread::finished, d_progressTimer, &BaseWorkerClass::handOver,
        Qt::DirectConnection);
    // The name a failure line gives the command, set in the worker's thread as it starts.
    connect(
        this, &BaseWorkerClass::processStarted, this,
        [this](const QString &title) { d_commandName = title; }, Qt::DirectConnection);
}

BaseWorkerClass::~BaseWorkerClass()
{
    d_progressThread.quit();
    d_progressThread.wait();
    takeOver();
    delete d_progressTimer;
    // The command's own storage is freed by now (a derived worker's members went first): what
    // the allocator and the products kept for it goes back, so that the command can run again
    // beside its result.
    MemoryRelease::giveBack();
}

bool BaseWorkerClass::processTableResult(const QString &title, const QStringList &columnLabels,
    const QStringList &rowLabels, QVector<QVector<double>> &&values, const QString &exportDirectory)
{
    if (!exportDirectory.isEmpty()) {
        const QVector<QVector<double>> taken = std::move(values);
        return processTableResult<double>(title, columnLabels, rowLabels, taken, exportDirectory);
    }
    auto *tableResultItem = new TableResultItem(nullptr, title);
    tableResultItem->setTableData(columnLabels, rowLabels, std::move(values));
    announceResultItem(tableResultItem);
    return true;
}

bool BaseWorkerClass::processTableResult(const QString &title, const QStringList &columnLabels,
    const QStringList &rowLabels, std::shared_ptr<const TableCellSource> cells,
    const QString &exportDirectory)
{
    if (exportDirectory.isEmpty()) {
        auto *tableResultItem = new TableResultItem(nullptr, title);
        tableResultItem->setTableData(columnLabels, rowLabels, std::move(cells));
        announceResultItem(tableResultItem);
        return true;
    }
    const QString path = exportFilePath(title, exportDirectory);
    QString errorMessage;
    const ExportToFileFunctions::WriteOutcome outcome = ExportToFileFunctions::writeTableFile(
        path, columnLabels, rowLabels, *cells, stopRequest(), errorMessage);
    return tableFileWritten(outcome, path, errorMessage);
}

ExportToFileFunctions::StopRequest BaseWorkerClass::stopRequest() const
{
    QThread *const workerThread = thread();
    return [workerThread] { return workerThread->isInterruptionRequested(); };
}

bool BaseWorkerClass::tableFileWritten(
    ExportToFileFunctions::WriteOutcome outcome, const QString &path, const QString &errorMessage)
{
    switch (outcome) {
    case ExportToFileFunctions::WriteOutcome::Written:
        return true;
    case ExportToFileFunctions::WriteOutcome::Stopped:
        emit appendLogItem(LogListModel::Warning, ExportToFileFunctions::stoppedWriteMessage(path));
        break;
    case ExportToFileFunctions::WriteOutcome::Failed:
        emit appendLogItem(LogListModel::Error, errorMessage);
        break;
    }
    QThread::currentThread()->quit();
    return false;
}

bool BaseWorkerClass::startProgressThread()
{
    return ResourceLimits::startThread(d_progressThread);
}

void BaseWorkerClass::stopProgressThread()
{
    d_progressThread.quit();
    d_progressThread.wait();
    takeOver();
    disconnect(d_progressTimer, nullptr, nullptr, nullptr);
}

void BaseWorkerClass::moveToGuiThread(QObject *object)
{
    if (!object || !QCoreApplication::instance())
        return;
    QThread *guiThread = QCoreApplication::instance()->thread();
    // Only the thread an object lives in may move it; one that lives elsewhere stays.
    if (object->thread() != guiThread && object->thread() == QThread::currentThread())
        object->moveToThread(guiThread);
}

void BaseWorkerClass::announceDataset(BaseDataset *baseDataset)
{
    if (baseDataset) {
        moveToGuiThread(baseDataset->baseMatrix());
        moveToGuiThread(baseDataset);
    }
    handOver();
    emit datasetAvailable(baseDataset);
}

void BaseWorkerClass::announceProject(Project *project)
{
    if (project) {
        for (const QSharedPointer<BaseDataset> &baseDataset : project->baseDatasets()) {
            moveToGuiThread(baseDataset->baseMatrix());
            moveToGuiThread(baseDataset.data());
        }
        moveToGuiThread(project);
    }
    handOver();
    emit projectAvailable(project);
}

void BaseWorkerClass::announceResult(Result *result)
{
    if (result) {
        for (int i = 0; i < result->numberOfResultItems(); ++i)
            moveToGuiThread(result->baseResultItemAt(i).data());
        moveToGuiThread(result);
    }
    handOver();
    emit resultAvailable(result);
}

void BaseWorkerClass::announceResultItem(BaseResultItem *baseResultItem)
{
    moveToGuiThread(baseResultItem);
    handOver();
    emit resultItemAvailable(baseResultItem);
}

namespace {

// File systems take names of up to 255 bytes; a save file names its bytes aside with the name,
// ".~" and five letters (as it puts them in place, or all along where the file system makes no
// unnamed file), so an export's name leaves room for that.
constexpr int maximumFileNameBytes = 255 - 7;

int utf8Bytes(const QString &text)
{
    return text.toUtf8().size();
}

// The longest start of name that takes at most maximumBytes of UTF-8, ending between two
// characters as the user sees them (a letter keeps its accents) and never inside a surrogate
// pair; trailing blanks go, so that the " (n)" or the suffix follows a visible character.
QString cutToBytes(const QString &name, int maximumBytes)
{
    if (utf8Bytes(name) <= maximumBytes)
        return name;
    int end = 0;
    int bytes = 0;
    while (end < name.size()) {
        const QChar c = name.at(end);
        const bool pair
            = c.isHighSurrogate() && end + 1 < name.size() && name.at(end + 1).isLowSurrogate();
        const ushort u = c.unicode();
        // A lone surrogate counts as three bytes, the most its replacement can take.
        const int size = pair ? 4 : u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        if (bytes + size > maximumBytes)
            break;
        bytes += size;
        end += pair ? 2 : 1;
    }
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    graphemes.setPosition(end);
    if (!graphemes.isAtBoundary()) {
        const int previous = graphemes.toPreviousBoundary();
        // A single character of more than the whole budget is cut between its code points.
        if (previous > 0)
            end = previous;
    }
    while (end > 0 && name.at(end - 1).isSpace())
        --end;
    return name.left(end);
}

} // namespace

QString BaseWorkerClass::exportFilePath(const QString &title, const QString &exportDirectory,
    const QString &filePiece, const QString &suffix, const QString &fallbackName,
    const QString &kindWord)
{
    // Titles may come from imported data: keep them from naming another directory.
    QString name = filePiece + title.simplified();
    for (QChar &c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    const QString dotSuffix = QLatin1Char('.') + suffix;
    const int stemBytes = maximumFileNameBytes - utf8Bytes(dotSuffix);
    name = cutToBytes(name, stemBytes);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = fallbackName;

    const QString directory = QDir(exportDirectory).absolutePath();
    QString fileName = name + dotSuffix;
    QString path = exportDirectory + QLatin1Char('/') + fileName;
    if (QFileInfo(path).absolutePath() != directory) {
        name = fallbackName;
        fileName = name + dotSuffix;
        path = exportDirectory + QLatin1Char('/') + fileName;
    }

    // The program's home platform folds case in file names: "Abc" would overwrite "abc".
    const QString directoryKey = QDir::cleanPath(directory) + QLatin1Char('/');
    const auto keyOf = [&directoryKey](const QString &candidate) {
        return directoryKey + candidate.toCaseFolded();
    };
    const std::lock_guard<std::mutex> locker(d_exportFileNamesMutex);
    QString key = keyOf(fileName);
    const auto taken = d_exportFileNames.constFind(key);
    if (taken != d_exportFileNames.constEnd()) {
        const QString takenFileName = taken.value();
        for (int n = 2;; ++n) {
            const QString number = QStringLiteral(" (%1)").arg(n);
            fileName = cutToBytes(name, stemBytes - utf8Bytes(number)) + number + dotSuffix;
            key = keyOf(fileName);
            if (!d_exportFileNames.contains(key))
                break;
        }
        path = exportDirectory + QLatin1Char('/') + fileName;
        emit appendLogItem(LogListModel::Warning,
            QStringLiteral("file \"%1\" already written by this process, %2 \"%3\" is "
                           "written to \"%4\"")
                .arg(takenFileName, kindWord, title, fileName));
    }
    d_exportFileNames.insert(key, fileName);
    return path;
}

void BaseWorkerClass::monitorAndWait(FunctionsForMultiThreading::TaskGroup &group, int index,
    const QString &label, std::atomic<double> &progressValue, double progressMinimum,
    double progressMaximum)
{
    emit startProgress(index, label, progressMinimum, progressMaximum);
    if (!group.waitFor(d_progressTimer->interval())) {
        std::atomic<double> *counter = &progressValue;
        waitWithTicks([&group] { group.wait(); },
            [this, index, counter] { emit updateProgress(index, counter->load()); });
    }
    // Ended within the interval, or waited for above: this collects and rethrows.
    group.wait();
    emit stopProgress(index);
}

void BaseWorkerClass::runDoWork()
{
    // No exception may leave the thread's started() emission: it would end the program.
    QString failure;
    try {
        doWork();
        handOver();
        return;
    } catch (...) {
        failure = ResourceLimits::failureLine(d_commandName, std::current_exception());
    }
    emit appendLogItem(LogListModel::Error, failure);
    stopProgressThread();
    QThread::currentThread()->quit();
    handOver();
}
