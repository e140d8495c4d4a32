#include "componentanalysisfunctions.h"

#include "fastdistancecorrelation.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace ComponentAnalysisFunctions {

double DistanceCovarianceFunction::operator()(
    const QVector<double> &x, const QVector<double> &y) const
{
    const QVector<double> moments
        = FastDistanceCorrelation::fastDistanceCovariance(x, y, false, false);
    return moments.isEmpty() ? std::nan("") : std::sqrt(moments.at(0));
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

QStringList undefinedAssociationErrors(const QVector<QVector<double>> &S,
    const QStringList &variableLabels, const QString &association,
    const std::function<QVector<double>(int v)> &valuesOf)
{
    const auto finiteRow = [](const QVector<double> &row) {
        return std::all_of(row.cbegin(), row.cend(), [](double x) { return std::isfinite(x); });
    };
    QList<int> undefined;
    for (int v = 0; v < S.size(); ++v)
        if (!std::isfinite(S.at(v).value(v, std::nan(""))))
            undefined.append(v);
    // A variable with an undefined diagonal makes every other row non-finite as well; only
    // without one are the rows themselves the culprits.
    if (undefined.isEmpty())
        for (int v = 0; v < S.size(); ++v)
            if (!finiteRow(S.at(v)))
                undefined.append(v);

    QStringList errors;
    for (const int v : qAsConst(undefined)) {
        const QVector<double> values = valuesOf(v);
        const QString variable
            = QStringLiteral("variable \"") + variableLabels.value(v) + QLatin1Char('"');
        const QString consequence
            = QStringLiteral(": its ") + association + QStringLiteral(" is undefined");
        if (!finiteRow(values))
            errors.append(variable
                + QStringLiteral(" has a missing or infinite value over the selected items")
                + consequence);
        else if (std::adjacent_find(values.cbegin(), values.cend(), std::not_equal_to<double>())
            == values.cend())
            errors.append(
                variable + QStringLiteral(" is constant over the selected items") + consequence);
        else
            errors.append(variable + QStringLiteral(" has an undefined ") + association
                + QStringLiteral(" over the selected items"));
    }
    return errors;
}

} // namespace ComponentAnalysisFunctions
