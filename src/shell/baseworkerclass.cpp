#include "baseworkerclass.h"

#include <QCoreApplication>
#include <QFileInfo>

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
}

BaseWorkerClass::~BaseWorkerClass()
{
    d_progressThread.quit();
    d_progressThread.wait();
    takeOver();
    delete d_progressTimer;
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
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = fallbackName;

    const QString dotSuffix = QLatin1Char('.') + suffix;
    const QString directory = QDir(exportDirectory).absolutePath();
    QString fileName = name + dotSuffix;
    QString path = exportDirectory + QLatin1Char('/') + fileName;
    if (QFileInfo(path).absolutePath() != directory) {
        name = fallbackName;
        fileName = name + dotSuffix;
        path = exportDirectory + QLatin1Char('/') + fileName;
    }

    const std::lock_guard<std::mutex> locker(d_exportFileNamesMutex);
    QString key = QDir::cleanPath(directory + QLatin1Char('/') + fileName);
    if (d_exportFilePaths.contains(key)) {
        const QString takenFileName = fileName;
        for (int n = 2;; ++n) {
            fileName = name + QStringLiteral(" (%1)").arg(n) + dotSuffix;
            key = QDir::cleanPath(directory + QLatin1Char('/') + fileName);
            if (!d_exportFilePaths.contains(key))
                break;
        }
        path = exportDirectory + QLatin1Char('/') + fileName;
        emit appendLogItem(LogListModel::Warning,
            QStringLiteral("file \"%1\" already written by this process, %2 \"%3\" is "
                           "written to \"%4\"")
                .arg(takenFileName, kindWord, title, fileName));
    }
    d_exportFilePaths.insert(key);
    return path;
}

void BaseWorkerClass::runDoWork()
{
    // No exception may leave the thread's started() emission: it would end the program.
    QString failure;
    try {
        doWork();
        handOver();
        return;
    } catch (const std::exception &exception) {
        failure = QStringLiteral("process stopped after an error: \"%1\"")
                      .arg(QString::fromLocal8Bit(exception.what()));
    } catch (...) {
        failure = QStringLiteral("process stopped after an unknown error");
    }
    emit appendLogItem(LogListModel::Error, failure);
    stopProgressThread();
    QThread::currentThread()->quit();
    handOver();
}
