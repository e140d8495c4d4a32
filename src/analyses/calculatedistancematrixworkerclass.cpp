/*
 * Runs a distance matrix analysis as one thread's job: doWork validates and logs the parameters,
 * pairs the items of both datasets by identifier and hands the pairs to the engine, which does the
 * computing. A failed check or matching ends the run early, and the thread's event loop is then
 * told to quit. The identifiers and indexes selected for a dataset are two parallel lists, read
 * position by position. Without an export directory a result is announced before anything is
 * computed.
 */
#include "calculatedistancematrixworkerclass.h"

#include "basedataset.h"
#include "logtext.h"
#include "result.h"
#include "workerengineoutput.h"

#include <QDir>
#include <QMultiHash>
#include <QThread>

namespace {

using LogText::quoted;

bool interruptionRequested()
{
    return QThread::currentThread()->isInterruptionRequested();
}

} // namespace

const QStringList &CalculateDistanceMatrixWorkerClass::distanceFunctionNames()
{
    return CalculateDistanceMatrixEngine::distanceFunctionNames();
}

// The pointer must address a Parameters object, since the cast is unchecked. Its contents are
// copied, so the run does not depend on the caller's object, and the copied shared pointers keep
// both datasets alive. Both must be set, as doWork dereferences them.
CalculateDistanceMatrixWorkerClass::CalculateDistanceMatrixWorkerClass(
    QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_parameters(*static_cast<Parameters *>(parameters))
{
}

CalculateDistanceMatrixWorkerClass::~CalculateDistanceMatrixWorkerClass() = default;

// Stops at the first failed test, logs one error and returns false. The index lists, not the
// identifier lists, decide whether a selection is empty. An empty export directory passes, because
// it means no export was asked for.
bool CalculateDistanceMatrixWorkerClass::checkInputParameters()
{
    const Parameters &p = d_parameters;
    const auto fail = [this](const QString &text) {
        emit appendLogItem(LogListModel::Error, text);
        return false;
    };
    if (!p.d_exportDirectory.isEmpty() && !QDir(p.d_exportDirectory).exists())
        return fail(QStringLiteral("no valid export directory : ")
            + LogText::quotedPath(p.d_exportDirectory));
    if (p.d_variables1.second.isEmpty())
        return fail(QStringLiteral("no variables selected for dataset 1"));
    if (p.d_items1.second.isEmpty())
        return fail(QStringLiteral("no items selected for dataset 1"));
    if (p.d_variables2.second.isEmpty())
        return fail(QStringLiteral("no variables selected for dataset 2"));
    if (p.d_items2.second.isEmpty())
        return fail(QStringLiteral("no items selected for dataset 2"));
    if (!distanceFunctionNames().contains(p.d_distanceFunction))
        return fail(QStringLiteral("unknown distance function : ") + quoted(p.d_distanceFunction));
    return true;
}

void CalculateDistanceMatrixWorkerClass::doWork()
{
    emit processStarted(QStringLiteral("calculate distance matrix"));
    QThread *thread = QThread::currentThread();
    if (!checkInputParameters()) {
        thread->quit();
        return;
    }
    const Parameters &p = d_parameters;
    if (p.d_exportDirectory.isEmpty())
        announceResult(new Result(nullptr, QStringLiteral("Calculate distance matrix")));

    const auto parameter
        = [this](const QString &text) { emit appendLogItem(LogListModel::Parameter, text); };
    const auto datasetParameters = [&parameter](const QString &number, const BaseDataset &dataset,
                                       BaseMatrix::Orientation orientation, int variables,
                                       int items) {
        parameter(QStringLiteral("dataset ") + number + QStringLiteral(": ")
            + quoted(dataset.name()));
        parameter(QStringLiteral("orientation dataset ") + number + QStringLiteral(": ")
            + BaseMatrix::orientationToString(orientation));
        parameter(QStringLiteral("number of variables selected for dataset ") + number
            + QStringLiteral(": ") + QString::number(variables));
        parameter(QStringLiteral("number of items selected for dataset ") + number
            + QStringLiteral(": ") + QString::number(items));
    };
    datasetParameters(QStringLiteral("1"), *p.d_dataset1, p.d_orientationDataset1,
        p.d_variables1.second.count(), p.d_items1.second.count());
    datasetParameters(QStringLiteral("2"), *p.d_dataset2, p.d_orientationDataset2,
        p.d_variables2.second.count(), p.d_items2.second.count());
    parameter(QStringLiteral("distance function: ") + p.d_distanceFunction);
    parameter(QStringLiteral("calculate p-values: ")
        + (p.d_calculatePValues ? QStringLiteral("enabled") : QStringLiteral("disabled")));
    // Permutations are logged only for measures whose name starts with this prefix, and only when
    // p-values are wanted.
    if (p.d_calculatePValues && p.d_distanceFunction.startsWith(QStringLiteral("Distance")))
        parameter(
            QStringLiteral("number of permutations: ") + QString::number(p.d_numberOfPermutations));
    if (!p.d_exportDirectory.isEmpty())
        parameter(QStringLiteral("export directory: ") + LogText::quotedPath(p.d_exportDirectory));

    CalculateDistanceMatrixEngine::MatchedItems matched;
    if (!matchItems(matched)) {
        thread->quit();
        return;
    }
    // The engine keeps references to the parameters, the matches and this output, so all three
    // must outlive run().
    WorkerEngineOutput output(this, p.d_exportDirectory);
    CalculateDistanceMatrixEngine(p, matched, output).run();
    thread->quit();
}

// Counts identifiers in one hash per dataset, then walks dataset 1's list, so the matches come out
// in dataset 1's order. With A, B, B, C, E against E, A, C at indexes 0, 1, 2, B is passed over
// and A, C, E pair with dataset 2 indexes 1, 2, 0. An identifier found only in dataset 2 is not
// looked at, even if it occurs there twice.
bool CalculateDistanceMatrixWorkerClass::matchItems(
    CalculateDistanceMatrixEngine::MatchedItems &matched)
{
    const Parameters &p = d_parameters;
    emit startProgress(0, QStringLiteral("Matching item identifiers between datasets"), 0, 0);
    const auto fillHash = [this](const QString &label, const QPair<QStringList, QList<int>> &items,
                              QMultiHash<QString, int> &hash) {
        emit startProgress(1, label, 0, items.first.count());
        for (int i = 0; i < items.first.count(); ++i) {
            // A multi hash keeps repeated identifiers side by side, where a plain hash would
            // overwrite the earlier index and hide the duplicate.
            hash.insert(items.first.at(i), items.second.at(i));
            if (interruptionRequested())
                return false;
            emit updateProgress(1, i + 1);
        }
        emit stopProgress(1);
        return true;
    };
    QMultiHash<QString, int> hash1;
    QMultiHash<QString, int> hash2;
    if (!fillHash(QStringLiteral("Creating hash for dataset 1"), p.d_items1, hash1)
        || !fillHash(QStringLiteral("Creating hash for dataset 2"), p.d_items2, hash2))
        return false;

    QStringList &matchedIdentifiers = matched.identifiers;
    QList<int> &matched1 = matched.indexes1;
    QList<int> &matched2 = matched.indexes2;
    const auto duplicate = [this](const QString &identifier, int count,
                               const BaseDataset &dataset) {
        emit appendLogItem(LogListModel::Error,
            QStringLiteral("item identifier ") + LogText::quoted(identifier)
                + QStringLiteral(" is encountered ") + QString::number(count)
                + QStringLiteral(" times in dataset ") + quoted(dataset.name()));
    };
    emit startProgress(1, QStringLiteral("Aligning item identifiers"), 0, p.d_items1.first.count());
    for (int i = 0; i < p.d_items1.first.count(); ++i) {
        const QString &identifier = p.d_items1.first.at(i);
        const int count1 = hash1.count(identifier);
        const int count2 = hash2.count(identifier);
        // A repeat in dataset 1 matters only if dataset 2 has the identifier too. This test comes
        // first, so an identifier repeated in both is reported for dataset 1.
        if (count1 >= 2 && count2 >= 1) {
            duplicate(identifier, count1, *p.d_dataset1);
            return false;
        }
        if (count2 >= 2) {
            duplicate(identifier, count2, *p.d_dataset2);
            return false;
        }
        // Both counts are 1 here, so value() returns the one index stored. The three lists grow
        // together, which keeps position i the same item in each.
        if (count2 == 1) {
            matched1.append(hash1.value(identifier));
            matched2.append(hash2.value(identifier));
            matchedIdentifiers.append(identifier);
        }
        if (interruptionRequested())
            return false;
        emit updateProgress(1, i + 1);
    }
    // Two matches are refused and three pass, which is the least the engine accepts.
    if (matchedIdentifiers.count() <= 2) {
        emit appendLogItem(LogListModel::Error,
            QStringLiteral("number of matched item identifiers is to small : ")
                + QString::number(matchedIdentifiers.count()));
        return false;
    }
    emit appendLogItem(LogListModel::Message,
        QStringLiteral("number of matched item identifiers : ")
            + QString::number(matchedIdentifiers.count()));
    emit stopProgress(1);
    emit stopProgress(0);
    return true;
}
