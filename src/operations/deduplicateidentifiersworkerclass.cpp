/*
 * Groups the indexes by identifier text, picks one index to keep in each group of two or more, and
 * removes the rest from the dataset in a single call. The two loops only collect, and the dataset
 * is changed after both have finished, so an interruption noticed in either loop leaves it
 * untouched. A table of the groups is produced last, and each way out of doWork() quits the
 * thread.
 */
#include "deduplicateidentifiersworkerclass.h"

#include "basedataset.h"
#include "convertfunctions.h"
#include "uniformrandomgenerator.h"

#include <QHash>
#include <QThread>
#include <QVariant>
#include <QVector>

#include <algorithm>

// The pointer must refer to this class's Parameters. Both the base and this class take what they
// need during construction, d_parameters as a full copy.
DeduplicateIdentifiersWorkerClass::DeduplicateIdentifiersWorkerClass(
    QObject *parent, void *parameters)
    : BaseIdentifiersWorkerClass(parent, commonParameters(*static_cast<Parameters *>(parameters)))
    , d_parameters(*static_cast<Parameters *>(parameters))
{
}

DeduplicateIdentifiersWorkerClass::~DeduplicateIdentifiersWorkerClass() = default;

int DeduplicateIdentifiersWorkerClass::randomPosition(std::uint32_t seed, int m)
{
    // For m = 3, a unit value of 0.5 gives int(1.5) = 1, while a value of 1 gives 3 and is cut to
    // 2. m must be at least 1.
    UniformRandomGenerator generator(seed);
    // The unit value may round to 1 for the largest draws; that must still name a position.
    return qMin(int(generator.nextUnit() * m), m - 1);
}

void DeduplicateIdentifiersWorkerClass::doWork()
{
    const Parameters &p = d_parameters;
    emit processStarted(QStringLiteral("Deduplicate identifiers"));
    logCommonParameters();
    switch (p.mode) {
    case KeepRandom:
        emit appendLogItem(LogListModel::Parameter, QStringLiteral("mode: keep random identifier"));
        break;
    case KeepFirst:
        emit appendLogItem(LogListModel::Parameter, QStringLiteral("mode: keep first identifier"));
        break;
    case KeepLast:
        emit appendLogItem(LogListModel::Parameter, QStringLiteral("mode: keep last identifier"));
        break;
    default:
        break;
    }

    const QStringList &identifiers = p.identifiersAndIndexes.first;
    const QList<int> &indexes = p.identifiersAndIndexes.second;
    // Text and index are paired by position; the shorter list sets the limit.
    const int n = qMin(identifiers.size(), indexes.size());

    emit startProgress(0, QStringLiteral("Detecting duplicate identifiers"), 0.0, double(n));
    QHash<QString, QList<int>> groups;
    for (int k = 0; k < n; ++k) {
        groups[identifiers.at(k)].append(indexes.at(k));
        if (QThread::currentThread()->isInterruptionRequested()) {
            QThread::currentThread()->quit();
            return;
        }
        emit updateProgress(0, double(k + 1));
    }
    emit stopProgress(0);

    emit startProgress(0, QStringLiteral("Determining which duplicate identifiers to remove"), 0.0,
        double(groups.size()));
    QList<int> indexesToRemove;
    QStringList rowLabels;
    QVector<QVector<QVariant>> rows;
    int visited = 0;
    // The hash has no fixed order, so neither the table rows nor the removal list follow the
    // dataset's order.
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        ++visited;
        QList<int> &group = it.value();
        const int m = group.size();
        if (m < 2)
            continue;
        rowLabels.append(QString::number(rows.size() + 1));
        // Sorting makes first and last mean the lowest and highest index, whatever order they were
        // chosen in: 7, 2, 5 becomes 2, 5, 7, so KeepLast keeps 7 and removes 2 and 5.
        std::sort(group.begin(), group.end());
        // The full group must be written to the row before takeAt() shortens it.
        QVector<QVariant> row { it.key(), ConvertFunctions::toString(group) };
        int position;
        if (p.mode == KeepLast)
            position = m - 1;
        else if (p.mode == KeepFirst)
            position = 0;
        else
            position = randomPosition(UniformRandomGenerator::seedFromClock(), m);
        // takeAt() both yields the kept index and leaves in the group exactly those to remove.
        row.append(group.takeAt(position));
        indexesToRemove.append(group);
        rows.append(row);
        if (QThread::currentThread()->isInterruptionRequested()) {
            QThread::currentThread()->quit();
            return;
        }
        emit updateProgress(0, double(visited));
    }
    emit stopProgress(0);

    emitBeginChange();
    emit startProgress(0, QStringLiteral("Removing duplicates"), 0.0, 0.0);
    p.baseDataset->removeVectors(indexesToRemove, p.orientation);
    emit stopProgress(0);
    emitEndChange();

    processTableResult<QVariant>(QStringLiteral("Deduplicate identifiers log"),
        { QStringLiteral("identifier"), QStringLiteral("mapped indexes"),
            QStringLiteral("index kept") },
        rowLabels, rows, QString());
    QThread::currentThread()->quit();
}
