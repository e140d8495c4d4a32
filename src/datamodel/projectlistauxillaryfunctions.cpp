/*
 * Finds the identifiers that several datasets have in common and the index of each one in every
 * dataset. Each dataset first yields a table from identifier to indexes, the key sets are
 * intersected, and the survivors are then looked up in the order of the first dataset. Failures
 * are reported through ok and errorMessage, not by exceptions.
 */
#include "projectlistauxillaryfunctions.h"

#include "basedataset.h"
#include "convertfunctions.h"
#include "logtext.h"
#include "project.h"

#include <QHash>
#include <QSet>

namespace ProjectListAuxillaryFunctions {

namespace {

QSet<QString> keysOf(const QHash<QString, QList<int>> &table)
{
    QSet<QString> keys;
    keys.reserve(table.size());
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        keys.insert(it.key());
    return keys;
}

} // namespace

QString datasetDisplayName(const BaseDataset &dataset)
{
    const Project *project = dataset.parentProject();
    return (project ? project->name() : QString()) + QStringLiteral(" - ") + dataset.name();
}

// An empty dataset list gives an empty record with ok still true. An empty identifiers list means
// no restriction.
MatchedIdentifiersAndIndexes matchIdentifiersAndIndexesBetweenDatasets(
        const QList<QSharedPointer<BaseDataset>> &datasets, const QStringList &identifiers,
        const QList<BaseMatrix::Orientation> &orientations, const QList<bool> &selectedOnly,
        const QStringList &alternativeIdentifierLabels, bool &ok, QString &errorMessage)
{
    ok = true;
    errorMessage = QString("");
    MatchedIdentifiersAndIndexes record;
    if (datasets.isEmpty())
        return record;

    // Missing entries of the per-dataset lists read as defaults instead of reading past them.
    auto orientationOf = [&](int k) { return orientations.value(k, BaseMatrix::column); };
    auto labelOf = [&](int k) { return alternativeIdentifierLabels.value(k); };

    // One table per dataset, keyed by the header identifiers or, when a label is given, by the
    // values of that annotation.
    QVector<QHash<QString, QList<int>>> tables;
    tables.reserve(datasets.size());
    for (int k = 0; k < datasets.size(); ++k) {
        const BaseDataset &dataset = *datasets.at(k);
        const QString label = labelOf(k);
        if (label.isEmpty())
            tables.append(dataset.header(orientationOf(k)).identifierToIndexes(
                    selectedOnly.value(k, false)));
        else
            tables.append(dataset.annotationValueToIndexes<QString>(
                    label, orientationOf(k), selectedOnly.value(k, false)));
    }

    QSet<QString> candidates = keysOf(tables.first());
    if (!identifiers.isEmpty())
        candidates = QSet<QString>(identifiers.cbegin(), identifiers.cend()).intersect(candidates);

    // Hash tables and sets have no useful order, so the sequence is taken from the first dataset's
    // header; with a label, its identifiers are exchanged for their annotation values.
    const BaseDataset &first = *datasets.first();
    QStringList order = first.header(orientationOf(0)).identifiers(selectedOnly.value(0, false));
    if (!labelOf(0).isEmpty())
        order = first.annotations(orientationOf(0)).values_string(order, labelOf(0));

    // With a, b, c in the first dataset, c, a in the second and a, c, d in the third, a and c
    // remain. The result is identifiers a, c with indexes 0, 2 then 1, 0 then 0, 1.
    for (int k = 1; k < tables.size(); ++k)
        candidates.intersect(keysOf(tables.at(k)));

    record.datasets = datasets;
    record.indexes.resize(datasets.size());
    for (int k = 0; k < datasets.size(); ++k) {
        const QHash<QString, QList<int>> &table = tables.at(k);
        // Walking the same order for each dataset keeps entry j of every index list on the same
        // identifier.
        for (const QString &x : qAsConst(order)) {
            if (!candidates.contains(x))
                continue;
            // The names are collected once, during the pass over the first dataset.
            if (k == 0)
                record.identifiers.append(x);
            // Not missing, since a candidate is a key of every table. Duplicates matter only for
            // candidates: a repeated identifier that another dataset lacks was dropped before.
            const QList<int> found = table.value(x);
            if (found.size() == 1) {
                record.indexes[k].append(found.first());
            } else if (found.size() > 1) {
                errorMessage = QStringLiteral("detected duplicate identifier ") + LogText::quoted(x)
                    + QStringLiteral(" in dataset ")
                    + LogText::quoted(datasetDisplayName(*datasets.at(k)))
                    + QStringLiteral(" with indexes ") + ConvertFunctions::toString(found);
                if (!labelOf(k).isEmpty())
                    errorMessage += QStringLiteral(" and with annotation label ")
                        + LogText::quoted(labelOf(k))
                        + QStringLiteral(" defining alternative identifiers");
                ok = false;
                // Returns a new empty record, so the partly filled one does not reach the caller.
                return MatchedIdentifiersAndIndexes();
            }
        }
    }

    // Here the record still carries the datasets, with an empty index list for each.
    if (record.identifiers.isEmpty()) {
        ok = false;
        errorMessage = QStringLiteral("could not detect any matching identifiers");
    }
    return record;
}

// Repeats the single orientation once per dataset and leaves the matching to the overload above.
MatchedIdentifiersAndIndexes matchIdentifiersAndIndexesBetweenDatasets(
        const QList<QSharedPointer<BaseDataset>> &datasets, const QStringList &identifiers,
        BaseMatrix::Orientation orientation, const QList<bool> &selectedOnly,
        const QStringList &alternativeIdentifierLabels, bool &ok, QString &errorMessage)
{
    QList<BaseMatrix::Orientation> orientations;
    orientations.reserve(datasets.size());
    for (int k = 0; k < datasets.size(); ++k)
        orientations.append(orientation);
    return matchIdentifiersAndIndexesBetweenDatasets(datasets, identifiers, orientations,
                                                     selectedOnly, alternativeIdentifierLabels,
                                                     ok, errorMessage);
}

} // namespace ProjectListAuxillaryFunctions
