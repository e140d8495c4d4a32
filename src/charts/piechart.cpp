/*
 * Builds a pie chart from parallel lists in which entry k of each list describes slice k. The
 * constructor fills the palette, connects its start signal to the slot and emits that signal
 * through initializeInGuiThread(); the slot builds the chart and ends with the finished signal.
 * Without subsets there is one plain pie. With them, the slices are sorted into one ring segment
 * per subset, an inner pie is made of the segments' sums, and the inner pie's percentages then fix
 * the angles each segment spans.
 */
#include "piechart.h"

#include <QHash>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QPieLegendMarker>
#include <QtCharts/QPieSeries>

using namespace QtCharts;

MainSlice::MainSlice(QPieSeries *breakdownSeries, QObject *parent)
    : QPieSlice(parent)
    , d_breakdownSeries(breakdownSeries)
{
}

QPieSeries *MainSlice::breakdownSeries() const
{
    return d_breakdownSeries;
}

namespace {
// Appends the slice, or deletes it when the series refuses it (a NaN or infinite value).
void appendSlice(QPieSeries *series, QPieSlice *slice)
{
    if (!series->append(slice))
        delete slice;
}
} // namespace

PieChart::PieChart(QObject *parent, const QString &title,
    const QStringList &pieSliceSubsetIdentifiers, const QStringList &pieSliceLabels,
    const QVector<double> &pieSliceValues)
    : BaseChart(parent)
{
    for (const char *name : { "#56a9f6", "#72be48", "#f4d23e", "#f18f2e", "#ea5e5b", "#b26edf",
             "#1067bd", "#118730", "#dbbc37", "#dc6a23", "#c62817", "#764299", "#1a5084", "#105c1d",
             "#c2962b", "#bc5b1d", "#84110a", "#5e357a", "#022550", "#093f0c", "#a27420", "#de8738",
             "#914613", "#560709", "#3b214c" })
        d_colors.append(QColor(QLatin1String(name)));
    // The connection must stand before the emit below, which would otherwise reach no slot and
    // build nothing.
    connect(this, &PieChart::initializeChart, this, &PieChart::_initializeChart);
    initializeInGuiThread([&] {
        emit initializeChart(title, pieSliceSubsetIdentifiers, pieSliceLabels, pieSliceValues);
    });
}

void PieChart::_initializeChart(QString title, QStringList subsetIdentifiers,
    QStringList pieSliceLabels, QVector<double> pieSliceValues)
{
    auto *chart = new QChart();
    setChart(chart);
    chart->legend()->setVisible(false);

    if (subsetIdentifiers.isEmpty()) {
        auto *series = new QPieSeries();
        // A label without a value gets 0.0, the default that value(k) returns past the end.
        for (int k = 0; k < pieSliceLabels.size(); ++k)
            appendSlice(series, new QPieSlice(pieSliceLabels.at(k), pieSliceValues.value(k)));
        chart->addSeries(series);
    } else {
        // The vector keeps the subsets in the order of their first appearance, which the hash does
        // not; the hash finds the series for a name.
        QVector<QPieSeries *> breakdowns;
        QHash<QString, QPieSeries *> breakdownOfSubset;
        for (const QString &subset : qAsConst(subsetIdentifiers)) {
            if (breakdownOfSubset.contains(subset))
                continue;
            auto *breakdown = new QPieSeries();
            breakdown->setName(subset);
            breakdowns.append(breakdown);
            breakdownOfSubset.insert(subset, breakdown);
        }
        // Runs over the subset list, so its length decides the number of slices; a missing label
        // becomes empty and a missing value 0.0.
        for (int k = 0; k < subsetIdentifiers.size(); ++k)
            appendSlice(breakdownOfSubset.value(subsetIdentifiers.at(k)),
                new QPieSlice(pieSliceLabels.value(k), pieSliceValues.value(k)));

        auto *inner = new QPieSeries();
        inner->setName(QStringLiteral("Inner pie (subgroups)"));
        inner->setPieSize(0.4);
        chart->addSeries(inner);

        for (int c = 0; c < breakdowns.size(); ++c) {
            QPieSeries *breakdown = breakdowns.at(c);
            // The palette starts again after its 25 colours.
            const QColor color = d_colors.at(c % d_colors.size());
            auto *mainSlice = new MainSlice(breakdown);
            // The sum is taken after all slices are in; taken earlier, the inner slice would be
            // too small for its ring segment.
            mainSlice->setValue(breakdown->sum());
            mainSlice->setLabel(breakdown->name());
            mainSlice->setLabelVisible(true);
            mainSlice->setLabelColor(Qt::white);
            mainSlice->setLabelPosition(QPieSlice::LabelInsideNormal);
            mainSlice->setColor(color);
            appendSlice(inner, mainSlice);

            // The hole of 0.45 is wider than the inner pie's 0.4, which leaves a narrow gap
            // between the pie and the ring.
            breakdown->setPieSize(0.6);
            breakdown->setHoleSize(0.45);
            breakdown->setLabelsVisible(true);
            const QBrush brush(color.lighter(110));
            for (QPieSlice *slice : breakdown->slices())
                slice->setBrush(brush);
            chart->addSeries(breakdown);
        }

        for (QLegendMarker *marker : chart->legend()->markers(inner))
            marker->setVisible(false);
        // Each segment starts where the one before it ended. With sums 1 and 3 the inner
        // percentages are 0.25 and 0.75, so the first spans 0 to 90 degrees and the second 90 to
        // 360.
        double angle = 0.0;
        for (QPieSlice *slice : inner->slices()) {
            // The cast holds because only MainSlice objects are appended to the inner series.
            QPieSeries *breakdown = static_cast<MainSlice *>(slice)->breakdownSeries();
            breakdown->setPieStartAngle(angle);
            angle += slice->percentage() * 360.0;
            breakdown->setPieEndAngle(angle);
            // The percentage is the slice's share of its own subset, not of the whole pie: a value
            // of 1 in a subset that sums to 4 reads 25.00%.
            for (QLegendMarker *marker : chart->legend()->markers(breakdown)) {
                QPieSlice *markedSlice = static_cast<QPieLegendMarker *>(marker)->slice();
                marker->setLabel(QStringLiteral("%1 %2%")
                                     .arg(markedSlice->label())
                                     .arg(markedSlice->percentage() * 100.0, 0, 'f', 2));
            }
        }
    }

    chart->setTitle(title);
    emit finishedInitializationOfChart();
}
