/*
 * Calculates the chosen descriptives for the chosen variables and turns them into result tables,
 * for a matrix with elements of type T. The names of the descriptives first become a list of
 * functions and the matching column labels. Each item subset then gets a table with one row per
 * variable, holding the annotation values followed by the cells of each function. With a subset
 * label, the same cells also go into one wide table over all subsets. Tables are output only after
 * the last calculation.
 */
#ifndef CALCULATEDESCRIPTIVESENGINE_H
#define CALCULATEDESCRIPTIVESENGINE_H

// The element-type template of the Descriptives worker, included only by its instance files.

#include "calculatedescriptivesworkerclass.h"
#include "convertfunctions.h"
#include "descriptivefunctions.h"

#include <QThread>
#include <QVariant>
#include <QVector>

#include <type_traits>

namespace CalculateDescriptivesEngine {

// For characters the result keeps the number and order of the texts: "a", "bc" and "d" give 'a',
// the null character and 'd'. _doWork() builds its count and percentage labels from the same texts
// in the same order.
template <typename T> QVector<T> convertSelectedValues(const QStringList &texts)
{
    const QVector<QString> vector(texts.cbegin(), texts.cend());
    if constexpr (std::is_same<T, QChar>::value) {
        // The shared conversion gives every text the null character; a one-character text
        // stands for its character here, so that the values the dialog offers count themselves.
        QVector<QChar> characters(vector.size(), QChar());
        for (int i = 0; i < vector.size(); ++i)
            if (vector.at(i).size() == 1)
                characters[i] = vector.at(i).at(0);
        return characters;
    } else {
        return ConvertFunctions::convertVector<T, QString>(vector);
    }
}

// Without labels the row starts out empty, and the cells of the functions become its only content.
inline QVector<QVariant> annotationRow(const BaseDataset &dataset, int index,
    const QStringList &labels, BaseMatrix::Orientation orientation)
{
    if (labels.isEmpty())
        return QVector<QVariant>();
    const QList<QVariant> values = dataset.annotationValues(index, labels, orientation);
    return QVector<QVariant>(values.cbegin(), values.cend());
}

} // namespace CalculateDescriptivesEngine

// Relies on what doWork() prepares: checked indexes, the item indexes of each subset and, without
// a subset label, a null subset identifier that makes the loop over the subsets run once.
template <typename T> void CalculateDescriptivesWorkerClass::_doWork()
{
    using namespace CalculateDescriptivesEngine;
    const Parameters &p = d_parameters;
    const QSharedPointer<BaseDataset> baseDataset = p.baseDataset;
    const BaseDataset &dataset = *baseDataset;
    const QVector<T> selectedValues = convertSelectedValues<T>(p.selectedValues);

    // Functions and labels are appended in the same order, because the cells of a row follow the
    // functions while the column headings follow the labels.
    QList<DescriptiveFunction> functions;
    QStringList functionLabels;
    for (const QString &name : p.selectedDescriptives) {
        DescriptiveFunction function;
        const bool count = name == QLatin1String("count");
        if (count || name == QLatin1String("percentage")) {
            function = count
                ? DescriptiveFunctions::countFunction<T>(baseDataset, selectedValues)
                : DescriptiveFunctions::percentageFunction<T>(baseDataset, selectedValues);
            // One label for each chosen value: count with the values "1" and "2" gives count ("1")
            // and count ("2").
            for (const QString &value : p.selectedValues)
                functionLabels.append(
                    name + QStringLiteral(" (\"") + value + QStringLiteral("\")"));
        } else if (DescriptiveFunctions::numericFunction(name, baseDataset, function)) {
            functionLabels.append(name);
        } else {
            // An unknown name adds neither a function nor a label, so the columns stay aligned.
            continue;
        }
        functions.append(function);
    }

    const QList<int> &variables = p.selectedVariableIdentifiersAndIndexes.second;
    const int numberOfVariables = variables.count();
    const QStringList &labels = p.annotationLabelsDefiningAnnotationValuesForVariables;
    const bool withSubsets = !p.annotationLabelDefiningItemSubsets.isEmpty();
    QThread *thread = QThread::currentThread();

    // Rows of the wide table. The annotation values go in once, before the loop over the subsets
    // appends its cells to them.
    QVector<QVector<QVariant>> allSubsetsRows(numberOfVariables);
    if (withSubsets) {
        if (!labels.isEmpty()) {
            emit startProgress(
                0, QStringLiteral("Collecting annotation values"), 0.0, double(numberOfVariables));
            for (int i = 0; i < numberOfVariables; ++i) {
                allSubsetsRows[i] = annotationRow(dataset, variables.at(i), labels, p.orientation);
                emit updateProgress(0, double(i + 1));
                if (thread->isInterruptionRequested()) {
                    thread->quit();
                    return;
                }
            }
            emit stopProgress(0);
        }
        emit startProgress(0, QStringLiteral("Processing item subsets"), 0.0,
            double(p.itemSubsetIdentifiers.count()));
    }

    // Row 0 shows the progress over the subsets if there are any, and the variables then move to
    // row 1.
    const int progressRow = withSubsets ? 1 : 0;
    QVector<QVector<QVector<QVariant>>> subsetTables;
    subsetTables.reserve(p.itemSubsetIdentifiers.count());
    for (int k = 0; k < p.itemSubsetIdentifiers.count(); ++k) {
        // An identifier that no selected item carries gives an empty list, and the functions then
        // run over no items.
        const QList<int> itemIndexes
            = d_itemSubsetIdentifierToItemIndexes.value(p.itemSubsetIdentifiers.at(k));
        QVector<QVector<QVariant>> table(numberOfVariables);
        emit startProgress(progressRow, QStringLiteral("Calculating descriptives"), 0.0,
            double(numberOfVariables));
        for (int v = 0; v < numberOfVariables; ++v) {
            const int index = variables.at(v);
            QVector<QVariant> &row = table[v];
            row = annotationRow(dataset, index, labels, p.orientation);
            for (const DescriptiveFunction &function : qAsConst(functions)) {
                const QVector<QVariant> cells = function(index, itemIndexes, p.orientation);
                row += cells;
                if (withSubsets)
                    allSubsetsRows[v] += cells;
            }
            emit updateProgress(progressRow, double(v + 1));
            if (thread->isInterruptionRequested()) {
                // No table has been output at this point, so an interrupted calculation leaves no
                // partial result.
                thread->quit();
                return;
            }
        }
        emit stopProgress(progressRow);
        subsetTables.append(table);
        if (withSubsets)
            emit updateProgress(0, double(k + 1));
    }

    const QStringList &rowLabels = p.selectedVariableIdentifiersAndIndexes.first;
    // The single table made for the null identifier is the whole result, and its title names no
    // subset.
    if (!withSubsets) {
        processTableResult<QVariant>(QStringLiteral("Descriptives"), labels + functionLabels,
            rowLabels, subsetTables.first(), p.exportDirectory);
        return;
    }

    emit stopProgress(0);
    QStringList allSubsetsColumnLabels = labels;
    for (int k = 0; k < p.itemSubsetIdentifiers.count(); ++k) {
        const QString &identifier = p.itemSubsetIdentifiers.at(k);
        // A table that fails ends the output, the wide table included; those already output
        // remain.
        if (!processTableResult<QVariant>(
                QStringLiteral("Descriptives - item subset - ") + identifier,
                labels + functionLabels, rowLabels, subsetTables.at(k), p.exportDirectory))
            return;
        // The same nesting as in the calculation, subsets outside and functions inside. With mean
        // and sd over the subsets A and B, the columns are mean "A", sd "A", mean "B" and sd "B".
        for (const QString &label : qAsConst(functionLabels))
            allSubsetsColumnLabels.append(
                label + QStringLiteral(" \"") + identifier + QLatin1Char('"'));
    }
    processTableResult<QVariant>(QStringLiteral("Descriptives - all item subsets"),
        allSubsetsColumnLabels, rowLabels, allSubsetsRows, p.exportDirectory);
}

#endif // CALCULATEDESCRIPTIVESENGINE_H
