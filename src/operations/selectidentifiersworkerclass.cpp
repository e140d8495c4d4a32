/*
 * Supplies the steps that workers share when they change which identifiers of one dimension are
 * selected. A worker logs the common parameters, calls beginChange, edits the header through
 * applySelection and calls endChange. The brackets are only signals carrying the dataset's
 * identifier, so each way out after beginChange has to emit the matching end.
 */
#include "selectidentifiersworkerclass.h"

#include "basedataset.h"
#include "header.h"
#include "logtext.h"

SelectIdentifiersWorkerClass::SelectIdentifiersWorkerClass(QObject *parent)
    : BaseWorkerClass(parent)
{
}

SelectIdentifiersWorkerClass::~SelectIdentifiersWorkerClass() = default;

void SelectIdentifiersWorkerClass::logCommonParameters(const BaseDataset &dataset,
    BaseMatrix::Orientation orientation,
    const QPair<QStringList, QList<int>> &identifiersAndIndexes)
{
    emit appendLogItem(
        LogListModel::Parameter, QStringLiteral("dataset: ") + LogText::quoted(dataset.name()));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("orientation: ") + BaseMatrix::orientationToString(orientation));
    // Counts the candidates handed to the worker, before it narrows them down, so it can exceed
    // the number finally selected.
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("number of identifiers selected: ")
            + QString::number(identifiersAndIndexes.first.size()));
}

void SelectIdentifiersWorkerClass::beginChange(
    const BaseDataset &dataset, BaseMatrix::Orientation orientation)
{
    // The annotation bracket lies inside the matrix bracket; endChange relies on this order.
    emit matrixDataBeginChange(dataset.universallyUniqueIdentifier());
    emit annotationsBeginChange(dataset.universallyUniqueIdentifier(), orientation);
}

void SelectIdentifiersWorkerClass::endChange(
    const BaseDataset &dataset, BaseMatrix::Orientation orientation)
{
    emit annotationsEndChange(dataset.universallyUniqueIdentifier(), orientation);
    emit matrixDataEndChange(dataset.universallyUniqueIdentifier());
}

void SelectIdentifiersWorkerClass::applySelection(Header &header, const QList<int> &indexesToSelect)
{
    // As deselecting all and selecting these, touching only the statuses that change. A stale
    // record must not write past the header: select skips such positions.
    header.select(indexesToSelect);
}
