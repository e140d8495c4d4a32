#ifndef RECORDEDCHANGES_H
#define RECORDEDCHANGES_H

// Records what runRecorded does not: the begin- and end-change brackets, in order, and the
// datasets a worker hands over (owned here from then on).

#include "basedataset.h"
#include "baseworkerclass.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QStringList>

struct RecordedChanges
{
    QStringList brackets; // "matrix begin", "annotations begin <orientation>", ...
    QList<QSharedPointer<BaseDataset>> datasets;
};

// Connect before runRecorded; the worker's signals reach `changes` directly from its thread while
// the test thread only waits.
inline void recordChanges(BaseWorkerClass *worker, RecordedChanges &changes)
{
    const auto direct = Qt::DirectConnection;
    RecordedChanges *c = &changes;
    QObject::connect(
        worker, &BaseWorkerClass::matrixDataBeginChange, worker,
        [c](const QUuid &) { c->brackets.append(QStringLiteral("matrix begin")); }, direct);
    QObject::connect(
        worker, &BaseWorkerClass::matrixDataEndChange, worker,
        [c](const QUuid &) { c->brackets.append(QStringLiteral("matrix end")); }, direct);
    QObject::connect(
        worker, &BaseWorkerClass::annotationsBeginChange, worker,
        [c](const QUuid &, BaseMatrix::Orientation o) {
            c->brackets.append(
                QStringLiteral("annotations begin ") + BaseMatrix::orientationToString(o));
        },
        direct);
    QObject::connect(
        worker, &BaseWorkerClass::annotationsEndChange, worker,
        [c](const QUuid &, BaseMatrix::Orientation o) {
            c->brackets.append(
                QStringLiteral("annotations end ") + BaseMatrix::orientationToString(o));
        },
        direct);
    QObject::connect(
        worker, &BaseWorkerClass::datasetBeginChange, worker,
        [c](const QUuid &) { c->brackets.append(QStringLiteral("dataset begin")); }, direct);
    QObject::connect(
        worker, &BaseWorkerClass::datasetEndChange, worker,
        [c](const QUuid &) { c->brackets.append(QStringLiteral("dataset end")); }, direct);
    QObject::connect(
        worker, &BaseWorkerClass::datasetAvailable, worker,
        [c](BaseDataset *dataset) { c->datasets.append(QSharedPointer<BaseDataset>(dataset)); },
        direct);
}

#endif // RECORDEDCHANGES_H
