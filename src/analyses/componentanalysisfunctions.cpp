#include "componentanalysisfunctions.h"

#include "fastdistancecorrelation.h"
#include "logtext.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ComponentAnalysisFunctions {

double DistanceCovarianceFunction::operator()(
    const QVector<double> &x, const QVector<double> &y) const
{
    // On the rows scaled to unit size: NaN, not inf or 0, where dCov leaves the range of doubles.
    return FastDistanceCorrelation::scaledDistanceMoments(x, y, false, false)
        .distanceCovariance();
}

double ComponentDistanceCorrelation::operator()(
    const QVector<double> &x, const QVector<double> &y) const
{
    return FastDistanceCorrelation::fastDistanceCorrelation(x, y, false);
}

QPair<LogListModel::Type, QString> eigenSolverOutcome(int info)
{
    if (info < 0)
        return { LogListModel::Error,
            QStringLiteral("DSTEGR: ") + QString::number(-info)
                + QStringLiteral("th parameter had illegal value") };
    if (info == 0)
        return { LogListModel::Message, QStringLiteral("DSTEGR: Algorithm succeeded") };
    if (info == 1)
        return { LogListModel::Error, QStringLiteral("DSTEGR: Algorithm failed to converge") };
    if (info == 2)
        return { LogListModel::Error,
            QStringLiteral("DSTEGR: Inverse iteration failed to converge") };
    return { LogListModel::Error,
        QStringLiteral("DSTEGR: Algorithm failed with INFO ") + QString::number(info) };
}

namespace {

bool finite(const double *values, int count)
{
    return std::all_of(values, values + count, [](double x) { return std::isfinite(x); });
}

bool constant(const QVector<double> &values)
{
    return std::adjacent_find(values.cbegin(), values.cend(), std::not_equal_to<double>())
        == values.cend();
}

// The errors of an n × n S read through its diagonal and whether a row is all finite.
QStringList undefinedAssociationErrorsOf(int n, const std::function<double(int v)> &diagonal,
    const std::function<bool(int v)> &finiteRow, const QStringList &variableLabels,
    const QString &association, const std::function<QVector<double>(int v)> &valuesOf)
{
    QList<int> undefined;
    for (int v = 0; v < n; ++v) {
        const double d = diagonal(v);
        if (!std::isfinite(d))
            undefined.append(v);
        // Below the normal doubles the association of a variable that varies has underflowed
        // (data below about 1e-154): its digits are lost, as above the largest double. Only a
        // constant variable's 0 is exact.
        else if (std::fabs(d) < std::numeric_limits<double>::min() && !constant(valuesOf(v)))
            undefined.append(v);
    }
    // A variable with an undefined diagonal makes every other row non-finite as well; only
    // without one are the rows themselves the culprits.
    if (undefined.isEmpty())
        for (int v = 0; v < n; ++v)
            if (!finiteRow(v))
                undefined.append(v);

    QStringList errors;
    for (const int v : qAsConst(undefined)) {
        const QVector<double> values = valuesOf(v);
        const QString variable
            = QStringLiteral("variable ") + LogText::quoted(variableLabels.value(v));
        const QString consequence
            = QStringLiteral(": its ") + association + QStringLiteral(" is undefined");
        if (!finite(values.constData(), values.size()))
            errors.append(variable
                + QStringLiteral(" has a missing or infinite value over the selected items")
                + consequence);
        else if (constant(values))
            errors.append(
                variable + QStringLiteral(" is constant over the selected items") + consequence);
        else
            errors.append(variable + QStringLiteral(" has an undefined ") + association
                + QStringLiteral(" over the selected items"));
    }
    return errors;
}

} // namespace

QStringList undefinedAssociationErrors(const QVector<QVector<double>> &S,
    const QStringList &variableLabels, const QString &association,
    const std::function<QVector<double>(int v)> &valuesOf)
{
    return undefinedAssociationErrorsOf(
        S.size(), [&S](int v) { return S.at(v).value(v, std::nan("")); },
        [&S](int v) { return finite(S.at(v).constData(), S.at(v).size()); }, variableLabels,
        association, valuesOf);
}

QStringList undefinedAssociationErrors(const ComponentAnalysisTables::AssociationCells &S,
    const QStringList &variableLabels, const QString &association,
    const std::function<QVector<double>(int v)> &valuesOf)
{
    const int n = S.rowCount();
    QVector<double> diagonal(n);
    for (int v = 0; v < n; ++v)
        diagonal[v] = S.value(v, v);
    bool bounded = false;
    const auto finiteRow = [&S, n, &bounded](int v) {
        if (bounded)
            return true;
        QVector<double> row(n);
        S.values(v, 0, n, row.data());
        return finite(row.constData(), n);
    };
    bounded = S.boundedByFiniteDiagonal();
    return undefinedAssociationErrorsOf(
        n, [&diagonal](int v) { return diagonal.at(v); }, finiteRow, variableLabels, association,
        valuesOf);
}

} // namespace ComponentAnalysisFunctions
