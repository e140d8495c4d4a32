/*
 * Builds the editor tree for a whole chart and applies the edits made in it. initialize() reads
 * the chart's state once, creates the rows group by group, and connects the chart's own editors to
 * slots that write to d_target. Axes, legend and series get items of their own, which receive the
 * object they edit. The free functions at the top only compose the labels of the axis rows.
 */
#include "setchartparameterstreewidgetitem.h"

#include "appearanceeditorrows.h"
#include "setaxisparameterstreewidgetitem.h"
#include "setlegendparameterstreewidgetitem.h"
#include "setmarginsparameterstreewidgetitem.h"
#include "setseriesparameterstreewidgetitem.h"

#include <QLineEdit>
#include <QtCharts/QChart>

QT_CHARTS_USE_NAMESPACE

QString axisKindText(QAbstractAxis::AxisType kind)
{
    // Each text starts with a space because it is appended directly to a side or orientation name.
    switch (kind) {
    case QAbstractAxis::AxisTypeValue:
        return QStringLiteral(" value axis");
    case QAbstractAxis::AxisTypeBarCategory:
        return QStringLiteral(" bar category axis");
    case QAbstractAxis::AxisTypeCategory:
        return QStringLiteral(" category axis");
    case QAbstractAxis::AxisTypeDateTime:
        return QStringLiteral(" date/time axis");
    case QAbstractAxis::AxisTypeLogValue:
        return QStringLiteral(" log value axis");
    default:
        return QString();
    }
}

QString cartesianAxisName(
    Qt::Alignment alignment, Qt::Orientation orientation, QAbstractAxis::AxisType kind)
{
    QString name;
    // The comparisons are for equality, so combined flags such as left and top together match no
    // branch. The name then starts with the space of the orientation text, as in " vertical value
    // axis".
    if (alignment == Qt::AlignLeft)
        name = QStringLiteral("Left");
    else if (alignment == Qt::AlignRight)
        name = QStringLiteral("Right");
    else if (alignment == Qt::AlignTop)
        name = QStringLiteral("Top");
    else if (alignment == Qt::AlignBottom)
        name = QStringLiteral("Bottom");
    // Whatever is not horizontal is called vertical. A bottom, horizontal bar category axis
    // becomes "Bottom horizontal bar category axis".
    name += orientation == Qt::Horizontal ? QStringLiteral(" horizontal")
                                          : QStringLiteral(" vertical");
    return name + axisKindText(kind);
}

QString polarAxisName(QPolarChart::PolarOrientations orientation, QAbstractAxis::AxisType kind)
{
    QString name;
    // The orientation is a set of flags, and only exactly one flag gives a word: angular with a
    // value axis gives "Angular value axis", while both flags or none give " value axis".
    if (orientation == QPolarChart::PolarOrientationRadial)
        name = QStringLiteral("Radial");
    else if (orientation == QPolarChart::PolarOrientationAngular)
        name = QStringLiteral("Angular");
    return name + axisKindText(kind);
}

SetChartParametersTreeWidgetItem::SetChartParametersTreeWidgetItem(
    QTreeWidget *parent, const QString &label, QChart *chart)
    : ObjectTreeWidgetItem(parent, chart)
{
    // In the constructor body a virtual call already reaches this class's initialize(); from the
    // base class's constructor it would not.
    build(label);
}

SetChartParametersTreeWidgetItem::SetChartParametersTreeWidgetItem(
    QTreeWidgetItem *parent, const QString &label, QChart *chart)
    : ObjectTreeWidgetItem(parent, chart)
{
    build(label);
}

void SetChartParametersTreeWidgetItem::setChart(QString label, QChart *chart)
{
    // No editor is set by hand here, since initialize() reads every value from d_target when it
    // creates the rows.
    retarget(label, chart);
}

void SetChartParametersTreeWidgetItem::setBackgroundBrush(QBrush brush)
{
    // This slot and the ones below use d_target unchecked. They are connected only in
    // initialize(), which itself needs a chart.
    d_target->setBackgroundBrush(brush);
}

void SetChartParametersTreeWidgetItem::setBackgroundPen(QPen pen)
{
    d_target->setBackgroundPen(pen);
}

void SetChartParametersTreeWidgetItem::setBackgroundRoundness(double diameter)
{
    d_target->setBackgroundRoundness(diameter);
}

void SetChartParametersTreeWidgetItem::setBackgroundVisible(bool visible)
{
    d_target->setBackgroundVisible(visible);
}

void SetChartParametersTreeWidgetItem::setDropShadowEnabled(bool enabled)
{
    d_target->setDropShadowEnabled(enabled);
}

void SetChartParametersTreeWidgetItem::setMargins(QMargins margins)
{
    d_target->setMargins(margins);
}

void SetChartParametersTreeWidgetItem::setPlotAreaBackgroundBrush(QBrush brush)
{
    d_target->setPlotAreaBackgroundBrush(brush);
}

void SetChartParametersTreeWidgetItem::setPlotAreaBackgroundPen(QPen pen)
{
    d_target->setPlotAreaBackgroundPen(pen);
}

void SetChartParametersTreeWidgetItem::setPlotAreaBackgroundVisible(bool visible)
{
    d_target->setPlotAreaBackgroundVisible(visible);
}

void SetChartParametersTreeWidgetItem::setTitle(QString title)
{
    d_target->setTitle(title);
}

void SetChartParametersTreeWidgetItem::setTitleBrush(QBrush brush)
{
    d_target->setTitleBrush(brush);
}

void SetChartParametersTreeWidgetItem::setTitleFont(QFont font)
{
    d_target->setTitleFont(font);
}

void SetChartParametersTreeWidgetItem::initialize(const QString &label)
{
    using Item = SetChartParametersTreeWidgetItem;
    setText(0, label);
    QChart *chart = d_target;

    QList<QAbstractAxis *> axes;
    // The chart type is tested before the cast, so polar is non-null only for a polar chart. The
    // same pointer later decides which naming function is used.
    auto *polar = chart->chartType() == QChart::ChartTypePolar ? static_cast<QPolarChart *>(chart)
                                                               : nullptr;
    // A chart that is neither cartesian nor polar leaves the list empty and so gets no "Axes"
    // group.
    if (chart->chartType() == QChart::ChartTypeCartesian)
        axes = chart->axes(Qt::Horizontal | Qt::Vertical);
    else if (polar)
        axes = polar->axes(QPolarChart::PolarOrientations(QPolarChart::PolarOrientationRadial)
            | QPolarChart::PolarOrientationAngular);
    if (!axes.isEmpty()) {
        QTreeWidgetItem *axesRow = addGroupRow(this, QStringLiteral("Axes"));
        for (QAbstractAxis *axis : axes) {
            const QString name = polar
                ? polarAxisName(polar->axisPolarOrientation(axis), axis->type())
                : cartesianAxisName(axis->alignment(), axis->orientation(), axis->type());
            // The pointer is not kept: a QTreeWidgetItem owns its children, so the item is deleted
            // along with axesRow.
            new SetAxisParametersTreeWidgetItem(axesRow, name, axis);
        }
    }

    QTreeWidgetItem *background = addGroupRow(this, QStringLiteral("Background"));
    d_backgroundBrushItem = addBrushItem(background, QStringLiteral("Brush"),
        chart->backgroundBrush(), this, &Item::setBackgroundBrush);
    d_dropShadowCheckBox = addCheckBoxRow(background, QStringLiteral("Drop shadow enable"),
        chart->isDropShadowEnabled(), this, &Item::setDropShadowEnabled);
    d_backgroundPenItem = addPenItem(
        background, QStringLiteral("Pen"), chart->backgroundPen(), this, &Item::setBackgroundPen);
    // Qt's default range of 0 to 99.99: a larger roundness is shown clipped and kept.
    d_backgroundRoundnessSpinBox = new QDoubleSpinBox;
    // The value is set before the signal is connected. With a roundness of 150 the box shows
    // 99.99, and an earlier connection would write that 99.99 into the chart just by opening the
    // editor.
    d_backgroundRoundnessSpinBox->setValue(chart->backgroundRoundness());
    applyTypedValueAfterPause(d_backgroundRoundnessSpinBox);
    // In Qt 5 valueChanged also has a QString overload, so the double one must be picked
    // explicitly.
    connect(d_backgroundRoundnessSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
        &Item::setBackgroundRoundness);
    addEditorRow(background, QStringLiteral("Roundness"), d_backgroundRoundnessSpinBox);
    d_backgroundVisibleCheckBox = addCheckBoxRow(background, QStringLiteral("Visible"),
        chart->isBackgroundVisible(), this, &Item::setBackgroundVisible);

    d_legendItem
        = new SetLegendParametersTreeWidgetItem(this, QStringLiteral("Legend"), chart->legend());

    // Margins are handed over by value, so edits reach the chart only through this signal. The
    // legend item above gets the legend's pointer and needs no connection here.
    d_marginsItem
        = new SetMarginsParametersTreeWidgetItem(this, QStringLiteral("Margins"), chart->margins());
    connect(d_marginsItem, &SetMarginsParametersTreeWidgetItem::currentMarginsChanged, this,
        &Item::setMargins);

    QTreeWidgetItem *plotArea = addGroupRow(this, QStringLiteral("Plot area background"));
    d_plotAreaBackgroundBrushItem = addBrushItem(plotArea, QStringLiteral("Brush"),
        chart->plotAreaBackgroundBrush(), this, &Item::setPlotAreaBackgroundBrush);
    d_plotAreaBackgroundPenItem = addPenItem(plotArea, QStringLiteral("Pen"),
        chart->plotAreaBackgroundPen(), this, &Item::setPlotAreaBackgroundPen);
    d_plotAreaBackgroundVisibleCheckBox = addCheckBoxRow(plotArea, QStringLiteral("Visible"),
        chart->isPlotAreaBackgroundVisible(), this, &Item::setPlotAreaBackgroundVisible);

    // Unlike "Axes", this group is added even when the chart has no series.
    QTreeWidgetItem *seriesRow = addGroupRow(this, QStringLiteral("Series"));
    const QList<QAbstractSeries *> series = chart->series();
    // The lambda refers to the local list, so it must not be called after initialize() returns.
    // Numbering starts at one: index 0 is labelled "Serie 1".
    addItemsBuiltWhenShown(seriesRow, series.size(), [&series](QTreeWidgetItem *parent, int i) {
        return new SetSeriesParametersTreeWidgetItem(
            parent, QStringLiteral("Serie ") + QString::number(i + 1), series.at(i));
    });

    QTreeWidgetItem *title = addGroupRow(this, QStringLiteral("Title"));
    d_titleLineEdit
        = addLineEditRow(title, QStringLiteral("Text"), chart->title(), this, &Item::setTitle);
    d_titleBrushItem = addBrushItem(
        title, QStringLiteral("Brush"), chart->titleBrush(), this, &Item::setTitleBrush);
    d_titleFontWidget
        = addFontRow(title, QStringLiteral("Font"), chart->titleFont(), this, &Item::setTitleFont);
    // This takes both the text editor and the font editor, so it has to follow the creation of the
    // font row; before that d_titleFontWidget is not yet set.
    boundTextByFont(d_titleLineEdit, d_titleFontWidget);
}
