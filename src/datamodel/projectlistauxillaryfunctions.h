#ifndef PROJECTLISTAUXILLARYFUNCTIONS_H
#define PROJECTLISTAUXILLARYFUNCTIONS_H

#include "basematrix.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

class BaseDataset;

namespace ProjectListAuxillaryFunctions {

struct MatchedIdentifiersAndIndexes
{
    QList<QSharedPointer<BaseDataset>> datasets;
    QStringList identifiers;
    // One list per dataset; entry j of list k is where identifiers[j] stands in dataset k.
    QVector<QList<int>> indexes;
};

// "<project> - <dataset>", with an empty project name for a dataset outside any project.
QString datasetDisplayName(const BaseDataset &dataset);

// The identifiers present in every dataset, in the order of the first one, with their index
// in each. A candidate standing at two indexes of one dataset fails the whole match.
MatchedIdentifiersAndIndexes matchIdentifiersAndIndexesBetweenDatasets(
        const QList<QSharedPointer<BaseDataset>> &datasets, const QStringList &identifiers,
        const QList<BaseMatrix::Orientation> &orientations, const QList<bool> &selectedOnly,
        const QStringList &alternativeIdentifierLabels, bool &ok, QString &errorMessage);

MatchedIdentifiersAndIndexes matchIdentifiersAndIndexesBetweenDatasets(
        const QList<QSharedPointer<BaseDataset>> &datasets, const QStringList &identifiers,
        BaseMatrix::Orientation orientation, const QList<bool> &selectedOnly,
        const QStringList &alternativeIdentifierLabels, bool &ok, QString &errorMessage);

} // namespace ProjectListAuxillaryFunctions

#endif // PROJECTLISTAUXILLARYFUNCTIONS_H
