#include "genomiccategoryaxis.h"

#include "valuerange.h"

#include <QColor>
#include <QtCharts/QCategoryAxis>

namespace GenomicCategoryAxis {

QString chromosomeLabel(int chromosome)
{
    if (chromosome == 23)
        return QStringLiteral("X");
    if (chromosome == 24)
        return QStringLiteral("Y");
    return QString::number(chromosome);
}

QtCharts::QCategoryAxis *create(double minimum, double maximum, const QVector<int> &chromosomes,
    const std::function<double(int)> &endValue, bool labelLastItem)
{
    const int n = chromosomes.size();
    // A category of zero width would be dropped, and its chromosome left without a label.
    const bool lastItemStarts
        = labelLastItem && n > 1 && chromosomes.at(n - 2) != chromosomes.at(n - 1);
    if (lastItemStarts)
        maximum = qMax(maximum, endValue(n));

    auto *axis = new QtCharts::QCategoryAxis();
    if (minimum == maximum) {
        // One item: a range of zero width would show neither the axis nor the point.
        ValueRange range;
        range.include(minimum);
        range.applyTo(axis);
    } else {
        axis->setMin(minimum);
        axis->setMax(maximum);
    }
    axis->setShadesColor(QColor(245, 245, 245));
    axis->setShadesVisible(true);
    axis->setShadesBorderColor(Qt::transparent);
    axis->setGridLineVisible(false);
    axis->setTitleText(QStringLiteral("Genomic mapping"));

    for (int f = 1; f < n - 1; ++f)
        if (chromosomes.at(f - 1) != chromosomes.at(f))
            axis->append(chromosomeLabel(chromosomes.at(f - 1)), endValue(f));
    double lastEnd = 0.0;
    if (lastItemStarts) {
        axis->append(chromosomeLabel(chromosomes.at(n - 2)), endValue(n - 1));
        lastEnd = endValue(n);
        axis->append(chromosomeLabel(chromosomes.at(n - 1)), lastEnd);
    } else if (n > 0) {
        lastEnd = endValue(n - 1);
        axis->append(chromosomeLabel(chromosomes.at(n - 1)), lastEnd);
    }
    // Qt hides the label of a band that ends at the plot's edge when the band is narrower than
    // the label, taking it for one cut off there: so Y, the last and a narrow band, went
    // unlabelled. An axis that reaches a hair further keeps the label and shows no difference.
    if (n > 0 && lastEnd >= axis->max())
        axis->setMax(lastEnd + (lastEnd - axis->min()) * 1e-9);
    return axis;
}

} // namespace GenomicCategoryAxis
