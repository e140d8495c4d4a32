/*
 * Draws bar charts from a dataset, either one chart with all chosen bar sets or one chart per bar
 * set. doWork starts the frame with the export settings, logs the parameters and prepares the
 * category labels that all charts share. It then gives the frame callbacks that build a chart and
 * count its bars. These callbacks capture locals of doWork by reference, so they are valid only
 * while doWork runs.
 */
#include "createbarplotsworkerclass.h"

#include "annotations.h"
#include "barchart.h"
#include "header.h"
#include "logtext.h"

// Copies the parameters, so the caller may delete its record afterwards. The frame can take
// texts() here because that function is static and needs no finished object.
CreateBarPlotsWorkerClass::CreateBarPlotsWorkerClass(QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_parameters(*static_cast<Parameters *>(parameters))
    , d_frame(this, texts())
{
}

CreateBarPlotsWorkerClass::~CreateBarPlotsWorkerClass() = default;

const PlotCommandTexts &CreateBarPlotsWorkerClass::texts()
{
    // Built on the first call and kept, so the returned reference stays valid. The third text is
    // taken from plotModes() rather than repeated, which keeps it equal to the first choice in the
    // dialog.
    static const PlotCommandTexts texts {
        QStringLiteral("create bar plots"),
        QStringLiteral("Bar plots"),
        plotModes().at(0),
        QStringLiteral("Creating plot"),
        QStringLiteral("Bar plot"),
        QStringLiteral("barChart"),
        QStringLiteral("Creating bar plots"),
        QString(),
        QStringLiteral("barChart_"),
    };
    return texts;
}

const QStringList &CreateBarPlotsWorkerClass::plotModes()
{
    // The order matters: texts() uses entry 0 as the mode that puts all bar sets in a single plot.
    static const QStringList modes { QStringLiteral("All bar sets in single plot"),
        QStringLiteral("Each bar set in seperate plot") };
    return modes;
}

QString CreateBarPlotsWorkerClass::seriesTypeLine(QtCharts::QAbstractSeries::SeriesType seriesType)
{
    using QtCharts::QAbstractSeries;
    switch (seriesType) {
    case QAbstractSeries::SeriesTypeBar:
        return QStringLiteral("bar series type: vertical bar");
    case QAbstractSeries::SeriesTypeStackedBar:
        return QStringLiteral("bar series type: vertical stacked bar");
    case QAbstractSeries::SeriesTypePercentBar:
        return QStringLiteral("bar series type: vertical percent bar");
    case QAbstractSeries::SeriesTypeHorizontalBar:
        return QStringLiteral("bar series type: horizontal bar");
    case QAbstractSeries::SeriesTypeHorizontalStackedBar:
        return QStringLiteral("bar series type: horizontal stacked bar");
    case QAbstractSeries::SeriesTypeHorizontalPercentBar:
        return QStringLiteral("bar series type: horizontal percent bar");
    // Gives a null string, for which doWork writes no log line.
    default:
        return QString();
    }
}

void CreateBarPlotsWorkerClass::doWork()
{
    const Parameters &p = d_parameters;
    // The frame gets the export settings before anything is logged or read; if it returns false,
    // the run ends here.
    if (!d_frame.start(
            { p.exportDirectory, p.typeOfPlot, p.dpiOfPlot, p.heightOfPlot, p.widthOfPlot }))
        return;

    const BaseDataset &dataset = *p.baseDataset;
    d_frame.logDatasetAndOrientation(dataset, p.orientation);
    const QString &barSetLabel = p.annotationLabelDefiningAlternativeBarSetLabels;
    const QString &categoryLabel = p.annotationLabelDefiningAlternativeBarCategoryLabels;
    if (!barSetLabel.isEmpty())
        d_frame.logParameter(
            QStringLiteral("annotation label defining alternative bar set labels: ")
            + LogText::quoted(barSetLabel));
    if (!categoryLabel.isEmpty())
        d_frame.logParameter(
            QStringLiteral("annotation label defining alternative bar category labels: ")
            + LogText::quoted(categoryLabel));
    d_frame.logPlotMode(p.plotMode);
    d_frame.logExportParametersAndOpenTemplate(p.templatePlot);
    const QString seriesLine = seriesTypeLine(p.seriesType);
    if (!seriesLine.isEmpty())
        d_frame.logParameter(seriesLine);

    // Categories lie across the bar sets: if the bar sets are rows, the categories are columns,
    // and their annotations must be looked up on that side.
    const BaseMatrix::Orientation categoryOrientation
        = BaseMatrix::switchOrientation(p.orientation);
    const QStringList &categoryIdentifiers = p.barCategoryIdentifiersAndIndexes.first;
    const QList<int> &categoryIndexes = p.barCategoryIdentifiersAndIndexes.second;
    const QStringList &barSetIdentifiers = p.barSetIdentifiersAndIndexes.first;
    const QList<int> &barSetIndexes = p.barSetIdentifiersAndIndexes.second;
    // Looked up once, in the order of the category indexes, because label i has to stand under the
    // value read with index i.
    QStringList categoryLabels = categoryLabel.isEmpty()
        ? categoryIdentifiers
        : dataset.annotations(categoryOrientation)
              .values_string(categoryIdentifiers, categoryLabel);
    // The category axis skips a null label, which would move every later label under the wrong
    // bars; an empty one it keeps.
    for (QString &label : categoryLabels)
        if (label.isNull())
            label = QLatin1String("");
    const BaseMatrix &matrix = *dataset.baseMatrix();
    // A bar per category in each bar set, a value that is not finite drawn as an empty one.
    const auto countOf = [&](int barSets) {
        DrawnCounts counts;
        // With 3 bar sets and 4 categories, addBarSet(4) runs three times, which stands for 12
        // bars.
        for (int set = 0; set < barSets; ++set)
            counts.addBarSet(categoryIndexes.size());
        return counts;
    };

    if (d_frame.isSinglePlotMode(p.plotMode)) {
        d_frame.makeSinglePlot(
            [&]() -> BaseChart * {
                // One label per bar set, in the order of barSetIndexes, so that each label meets
                // its own vector of values.
                const QStringList barSetLabels = barSetLabel.isEmpty()
                    ? barSetIdentifiers
                    : dataset.annotations(p.orientation)
                          .values_string(barSetIdentifiers, barSetLabel);
                // The bar set indexes come first and the category indexes second; p.orientation
                // tells on which side of the matrix the first ones lie.
                return new BarChart(nullptr, texts().singlePlotItemName, categoryLabels,
                    barSetLabels,
                    matrix.vectorsOfDouble(barSetIndexes, categoryIndexes, p.orientation),
                    p.seriesType);
            },
            [&] { return countOf(barSetIdentifiers.size()); });
    } else {
        // Runs once per bar set, with plot as the position in both the identifier and the index
        // list. Each chart holds a single bar set, so its count is that of countOf(1).
        const bool finished = d_frame.makePerPlot(
            barSetIdentifiers.size(),
            [&](int plot) -> BaseChart * {
                const QString &identifier = barSetIdentifiers.at(plot);
                const QString label = barSetLabel.isEmpty()
                    ? identifier
                    : dataset.annotations(p.orientation).value(identifier, barSetLabel).toString();
                // The identifier takes the place of the fixed item name of the single plot, even
                // when an alternative label is used for the bar set.
                return new BarChart(nullptr, identifier, categoryLabels, label,
                    matrix.vectorOfDouble(barSetIndexes.at(plot), categoryIndexes, p.orientation),
                    p.seriesType);
            },
            [&](int plot) { return barSetIdentifiers.at(plot); }, [&](int) { return countOf(1); });
        // A false result ends the run without the quit() below.
        if (!finished)
            return;
    }
    d_frame.quit();
}
