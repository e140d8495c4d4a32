/*
 * Reduces the cells of one matrix variable to a single descriptive number, and lists the distinct
 * values found in chosen variables. For a number, a name is looked up in a table of routines and
 * the match is wrapped in a closure that reads the cells as double on each call. Distinct values
 * are gathered in the matrix's own element type, picked at run time from its type identifier, and
 * become text only at the end.
 */
#include "descriptivefunctions.h"

#include "convertfunctions.h"
#include "elementtypedispatch.h"

#include <QSet>

#include <cmath>
#include <type_traits>

namespace {

template <typename T>
QStringList distinctTextsOf(
    const Matrix<T> &matrix, const QList<int> &variables, BaseMatrix::Orientation orientation)
{
    const QVector<QVector<T>> &rows = matrix.elements();
    // The set tells whether a value was met before; the vector keeps the order of first
    // appearance, which a QSet does not.
    QSet<T> seen;
    QVector<T> distinct;
    // NaN never equals itself: each would be a key of its own.
    bool nanSeen = false;
    const auto visit = [&](const T &element) {
        // Dropped at compile time for other element types, for which std::isnan need not compile.
        if constexpr (std::is_floating_point<T>::value) {
            if (std::isnan(element)) {
                if (!nanSeen)
                    distinct.append(element);
                nanSeen = true;
                return;
            }
        }
        // A grown size marks a new element without a separate lookup: for 3, 5, 3 the size goes 1,
        // 2, 2 and distinct ends as 3, 5.
        const int before = seen.size();
        seen.insert(element);
        if (seen.size() != before)
            distinct.append(element);
    };
    // The orientation also decides what comes first: rows are read in the order of variables,
    // while for columns the matrix rows lead. Columns 1, 0 over the rows (a, b) and (c, d) give b,
    // a, d, c.
    if (orientation == BaseMatrix::row) {
        for (int variable : variables)
            if (variable >= 0 && variable < rows.size())
                for (const T &element : rows.at(variable))
                    visit(element);
    } else {
        // Row by row, as the elements lie in memory.
        for (const QVector<T> &row : rows)
            for (int variable : variables)
                if (variable >= 0 && variable < row.size())
                    visit(row.at(variable));
    }
    QStringList texts;
    texts.reserve(distinct.size());
    // Converting here costs one conversion per distinct value instead of one per cell.
    for (const T &element : qAsConst(distinct)) {
        QString text;
        ConvertFunctions::convertElement(element, text);
        texts.append(text);
    }
    return texts;
}

using Routine = double (*)(QVector<double> &values);

struct NumericDescriptive
{
    // Has to equal the entry in names() letter for letter, as the lookup is an exact comparison.
    const char *name;
    // A plain function pointer, so the table's lambdas cannot capture; a fixed argument such as
    // the Wilcoxon test's 0.0 is written into the lambda itself.
    Routine routine;
};

// The routines may consume their argument: every call fetches its own copy.
const NumericDescriptive numericDescriptives[] = {
    { "mean", [](QVector<double> &x) { return MathDescriptives::mean(x); } },
    { "mean of absolute values",
        [](QVector<double> &x) { return MathDescriptives::meanOfAbsoluteValues(x); } },
    { "mean of squared values",
        [](QVector<double> &x) { return MathDescriptives::meanOfSquaredValues(x); } },
    { "standard deviation",
        [](QVector<double> &x) { return MathDescriptives::standardDeviation(x); } },
    { "variance", [](QVector<double> &x) { return MathDescriptives::variance(x); } },
    { "median", [](QVector<double> &x) { return MathDescriptives::median(std::move(x)); } },
    { "sum", [](QVector<double> &x) { return MathDescriptives::sum(x); } },
    { "sum of absolute values",
        [](QVector<double> &x) { return MathDescriptives::sumOfAbsoluteValues(x); } },
    { "sum of squared values",
        [](QVector<double> &x) { return MathDescriptives::sumOfSquaredValues(x); } },
    { "minimum", [](QVector<double> &x) { return MathDescriptives::minimum(x); } },
    { "maximum", [](QVector<double> &x) { return MathDescriptives::maximum(x); } },
    { "minimum of absolute values",
        [](QVector<double> &x) { return MathDescriptives::minimumOfAbsoluteValues(x); } },
    { "maximum of absolute values",
        [](QVector<double> &x) { return MathDescriptives::maximumOfAbsoluteValues(x); } },
    { "one-sample wilcoxon signed rank - deviation from zero - -log10(p-value)",
        [](QVector<double> &x) {
            return MathDescriptives::OneSampleWilcoxonSignedRankMinusLog10PValue(x, 0.0);
        } },
    { "coefficient of variation",
        [](QVector<double> &x) { return MathDescriptives::coefficientOfVariation(x); } },
};

} // namespace

namespace DescriptiveFunctions {

QStringList distinctValueTexts(
    const BaseMatrix &matrix, const QList<int> &variables, BaseMatrix::Orientation orientation)
{
    QStringList texts;
    // The cast below is valid only because the identifier names the element type the matrix was
    // built with.
    dispatchOnElementType(matrix.metaTypeIdentifier(), [&](auto tag) {
        using T = typename decltype(tag)::type;
        texts = distinctTextsOf<T>(static_cast<const Matrix<T> &>(matrix), variables, orientation);
    });
    return texts;
}

const QStringList &names()
{
    // Built on the first call and kept, so the returned reference stays valid. A new numeric name
    // needs an entry here and in numericDescriptives.
    static const QStringList list {
        QStringLiteral("mean"),
        QStringLiteral("mean of absolute values"),
        QStringLiteral("mean of squared values"),
        QStringLiteral("standard deviation"),
        QStringLiteral("variance"),
        QStringLiteral("median"),
        QStringLiteral("sum"),
        QStringLiteral("sum of absolute values"),
        QStringLiteral("sum of squared values"),
        QStringLiteral("minimum"),
        QStringLiteral("maximum"),
        QStringLiteral("minimum of absolute values"),
        QStringLiteral("maximum of absolute values"),
        QStringLiteral("one-sample wilcoxon signed rank - deviation from zero - -log10(p-value)"),
        QStringLiteral("count"),
        QStringLiteral("percentage"),
        QStringLiteral("coefficient of variation"),
    };
    return list;
}

bool numericFunction(const QString &name, const QSharedPointer<BaseDataset> &baseDataset,
    DescriptiveFunction &function)
{
    for (const NumericDescriptive &descriptive : numericDescriptives) {
        if (name != QLatin1String(descriptive.name))
            continue;
        const Routine routine = descriptive.routine;
        // The routine is captured by value because it is a local of this loop; the dataset pointer
        // is captured by reference and dereferenced at each call.
        function = [&baseDataset, routine](int index, const QList<int> &itemIndexes,
                       BaseMatrix::Orientation orientation) {
            const BaseDataset &dataset = *baseDataset;
            QVector<double> values
                = dataset.baseMatrix()->vectorOfDouble(index, itemIndexes, orientation);
            // One cell per variable, in a vector because the shared signature also serves
            // functions that give a cell per selected value.
            return QVector<QVariant> { QVariant(routine(values)) };
        };
        return true;
    }
    return false;
}

} // namespace DescriptiveFunctions
