#ifndef DESCRIPTIVEFUNCTIONS_H
#define DESCRIPTIVEFUNCTIONS_H

#include "basedataset.h"
#include "basematrix.h"
#include "mathdescriptives.h"
#include "matrix.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

// One descriptive function of the Descriptives command: the cells of one variable (a row index
// for row orientation, a column index for column) over the given items, in the given order.
using DescriptiveFunction
    = std::function<QVector<QVariant>(int, const QList<int> &, BaseMatrix::Orientation)>;

// The functions hold references into the engine's run (its dataset pointer and its converted
// values), so they must not outlive it. Each call reads the matrix afresh and never detaches it.
namespace DescriptiveFunctions {

// The seventeen names, in the order the dialog offers them.
const QStringList &names();

// The distinct values of the given variables (rows for row orientation, columns for column),
// as texts, in the order of their first appearance. Values are compared as elements, not as
// texts, and every NaN counts as one value. Indexes outside the matrix are passed over.
QStringList distinctValueTexts(
    const BaseMatrix &matrix, const QList<int> &variables, BaseMatrix::Orientation orientation);

// The function of one of the fifteen names that give one double from the values read as double;
// false, and the function untouched, for any other name ("count" and "percentage" included).
bool numericFunction(const QString &name, const QSharedPointer<BaseDataset> &baseDataset,
    DescriptiveFunction &function);

// How often each selected value occurs among the items, compared in T, as unsigned 64-bit cells.
template <typename T>
DescriptiveFunction countFunction(
    const QSharedPointer<BaseDataset> &baseDataset, const QVector<T> &selectedValues)
{
    return [&baseDataset, &selectedValues](
               int index, const QList<int> &itemIndexes, BaseMatrix::Orientation orientation) {
        QVector<QVariant> cells;
        if (selectedValues.isEmpty())
            return cells;
        const BaseDataset &dataset = *baseDataset;
        const auto *matrix = static_cast<const Matrix<T> *>(dataset.baseMatrix());
        const QVector<unsigned long long> counts = MathDescriptives::counts<T>(
            matrix->vector(index, itemIndexes, orientation), selectedValues);
        cells.reserve(counts.size());
        for (const unsigned long long count : counts)
            cells.append(QVariant(qulonglong(count)));
        return cells;
    };
}

// Each selected value's count divided by the sum of the counts of all selected values.
template <typename T>
DescriptiveFunction percentageFunction(
    const QSharedPointer<BaseDataset> &baseDataset, const QVector<T> &selectedValues)
{
    return [&baseDataset, &selectedValues](
               int index, const QList<int> &itemIndexes, BaseMatrix::Orientation orientation) {
        QVector<QVariant> cells;
        if (selectedValues.isEmpty())
            return cells;
        const BaseDataset &dataset = *baseDataset;
        const auto *matrix = static_cast<const Matrix<T> *>(dataset.baseMatrix());
        const QVector<double> fractions = MathDescriptives::percentages<T>(
            matrix->vector(index, itemIndexes, orientation), selectedValues);
        cells.reserve(fractions.size());
        for (const double fraction : fractions)
            cells.append(QVariant(fraction));
        return cells;
    };
}

} // namespace DescriptiveFunctions

#endif // DESCRIPTIVEFUNCTIONS_H
