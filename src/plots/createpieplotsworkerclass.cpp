/*
 * Draws one pie per selected variable, with a slice for each selected item. doWork logs the
 * choices, prepares the slice titles and subset texts once for all pies, and then lets the frame
 * call back for each chart, its title and its slice count. Titles, subset texts and values are
 * matched by position in the item selection, so their order must stay the same.
 */
#include "createpieplotsworkerclass.h"

#include "annotations.h"
#include "header.h"
#include "logtext.h"
#include "piechart.h"

// The pointer is cast without a check and must refer to this class's Parameters, which are copied.
CreatePiePlotsWorkerClass::CreatePiePlotsWorkerClass(QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_parameters(*static_cast<Parameters *>(parameters))
    , d_frame(this, texts())
{
}

CreatePiePlotsWorkerClass::~CreatePiePlotsWorkerClass() = default;

const PlotCommandTexts &CreatePiePlotsWorkerClass::texts()
{
    // No plot mode: always one pie per variable.
    static const PlotCommandTexts texts {
        QStringLiteral("create pie plots"),
        QStringLiteral("Pie plots"),
        QString(),
        QString(),
        QString(),
        QString(),
        QStringLiteral("Creating plots"),
        QStringLiteral("pie chart - "),
        QStringLiteral("pieChart_"),
    };
    return texts;
}

void CreatePiePlotsWorkerClass::doWork()
{
    const Parameters &p = d_parameters;
    // The frame gets just the export settings, listed by position, so their order matters. If
    // start returns false, nothing is logged or drawn.
    if (!d_frame.start(
            { p.exportDirectory, p.typeOfPlot, p.dpiOfPlot, p.heightOfPlot, p.widthOfPlot }))
        return;

    const BaseDataset &dataset = *p.baseDataset;
    const QStringList &variableIdentifiers = p.variableIdentifiersAndIndexes.first;
    const QList<int> &variableIndexes = p.variableIdentifiersAndIndexes.second;
    const QStringList &itemIdentifiers = p.itemIdentifiersAndIndexes.first;
    const QList<int> &itemIndexes = p.itemIdentifiersAndIndexes.second;
    const QString &titleLabel = p.annotationLabelDefiningAlternativeVariableIdentifier;
    const QString &sliceLabel = p.annotationLabelDefiningAlternativeItemIdentifier;
    const QString &subsetsLabel = p.annotationLabelDefiningSubsets;

    d_frame.logDatasetAndOrientation(dataset, p.orientation);
    d_frame.logParameter(
        QStringLiteral("number of variables selected: ") + QString::number(variableIndexes.size()));
    d_frame.logParameter(
        QStringLiteral("number of items selected: ") + QString::number(itemIndexes.size()));
    if (!subsetsLabel.isEmpty())
        d_frame.logParameter(
            QStringLiteral("annotation label defining subsets: ") + LogText::quoted(subsetsLabel));
    if (!titleLabel.isEmpty())
        d_frame.logParameter(QStringLiteral("annotation label defining pie title: ") + titleLabel);
    if (!sliceLabel.isEmpty())
        d_frame.logParameter(
            QStringLiteral("annotation label defining pie slice title: ") + sliceLabel);
    d_frame.logParameter(QStringLiteral("append value to label: ")
        + (p.addValueToLabel ? QStringLiteral("Enabled") : QStringLiteral("Disabled")));
    d_frame.logExportParametersAndOpenTemplate(p.templatePlot);

    const BaseMatrix::Orientation itemOrientation = BaseMatrix::switchOrientation(p.orientation);
    // Slice titles and subsets describe items, so they come from the annotations of the item
    // orientation; titleOf below passes the variable orientation instead.
    const Annotations &itemAnnotations = dataset.annotations(itemOrientation);
    // Titles and subsets depend only on the items; the values are appended per pie.
    QStringList itemTitles = sliceLabel.isEmpty()
        ? itemIdentifiers
        : itemAnnotations.values_string(itemIdentifiers, sliceLabel);
    // Stays empty when no subsets label is chosen, and is then passed to the chart that way.
    QStringList subsetTexts;
    if (!subsetsLabel.isEmpty())
        subsetTexts = itemAnnotations.values_string(
            dataset.header(itemOrientation).identifiers(itemIndexes), subsetsLabel);
    // A null text would be told apart from the empty one further on; both mean "no value".
    for (QStringList *list : { &itemTitles, &subsetTexts })
        for (QString &text : *list)
            if (text.isNull())
                text = QLatin1String("");

    const BaseMatrix &matrix = *dataset.baseMatrix();
    // The argument is the position among the selected variables, not the index in the matrix.
    const auto titleOf = [&](int plot) {
        return PlotCommandFrame::titleOfVariable(
            dataset, p.orientation, titleLabel, variableIdentifiers.at(plot));
    };
    const bool finished = d_frame.makePerPlot(
        variableIdentifiers.size(),
        [&](int plot) -> BaseChart * {
            // Reads only the selected items of this variable, in the order of itemIndexes.
            const QVector<double> values
                = matrix.vectorOfDouble(variableIndexes.at(plot), itemIndexes, p.orientation);
            // A fresh copy for each pie, as otherwise the values of earlier pies would pile up in
            // the titles. With six significant digits, a slice "a" of value 0.3333333 becomes "a
            // (0.333333)". The loop stops at the shorter of the two lists.
            QStringList sliceTitles = itemTitles;
            if (p.addValueToLabel)
                for (int j = 0; j < sliceTitles.size() && j < values.size(); ++j)
                    sliceTitles[j] += QStringLiteral(" (") + QString::number(values.at(j), 'g', 6)
                        + QLatin1Char(')');
            return new PieChart(nullptr, titleOf(plot), subsetTexts, sliceTitles, values);
        },
        titleOf,
        [&](int) {
            // A slice per item; the inner pie of subsets adds a few more, left uncounted.
            DrawnCounts counts;
            // The count depends on the items alone, so it is the same for each pie and the plot
            // number is ignored.
            counts.addSlices(itemTitles.size());
            return counts;
        });
    // quit is called only after makePerPlot reports success; otherwise doWork simply ends.
    if (finished)
        d_frame.quit();
}
