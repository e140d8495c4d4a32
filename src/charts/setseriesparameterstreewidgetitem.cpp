/*
 * Gives a chart series a tree of editors that fit its kind and writes each edit straight into it.
 * initialize asks the series for its type, turns that into typed pointers of which the unfitting
 * ones are null, and adds the rows whose pointer is set. Most slots repeat the matching cast
 * without a check; they rely on being connected only to rows of that kind. Bar sets, box sets and
 * pie slices get child items of their own classes. Name and opacity are the two properties edited
 * for every kind.
 */
#include "setseriesparameterstreewidgetitem.h"

#include "appearanceeditorrows.h"
#include "plotvaluebounds.h"
#include "setbarsetparameterswidget.h"
#include "setboxsetparameterswidget.h"
#include "setpiesliceparameterswidget.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QXYSeries>

QT_CHARTS_USE_NAMESPACE

namespace {

// In the order of QAbstractBarSeries::LabelsPosition, since setLabelsPosition casts the index to
// that enumeration: 3 is LabelsOutsideEnd.
const char *const barLabelsPositionTexts[] = {
    "Label is in the center of the bar",
    "Label is inside the bar at the high end of it",
    "Label is inside the bar at the low end of it",
    "Label is outside the bar at the high end of it",
};

// In the order of QScatterSeries::MarkerShape: 0 is MarkerShapeCircle, 1 MarkerShapeRectangle. An
// entry out of order would show one shape and set another.
const char *const markerShapeTexts[] = { "Circle", "Rectangle" };

// True for the types whose classes derive from QAbstractBarSeries, which makes the static_cast in
// initialize valid. A bar type missing from the list would lose its bar rows; a foreign one would
// make the cast undefined.
bool isBarKind(QAbstractSeries::SeriesType kind)
{
    switch (kind) {
    case QAbstractSeries::SeriesTypeBar:
    case QAbstractSeries::SeriesTypeStackedBar:
    case QAbstractSeries::SeriesTypePercentBar:
    case QAbstractSeries::SeriesTypeHorizontalBar:
    case QAbstractSeries::SeriesTypeHorizontalStackedBar:
    case QAbstractSeries::SeriesTypeHorizontalPercentBar:
        return true;
    default:
        return false;
    }
}

// The same guard for QXYSeries. An area series is not one, although it is bounded by line series,
// so it gets no brush, pen or point label rows.
bool isXYKind(QAbstractSeries::SeriesType kind)
{
    return kind == QAbstractSeries::SeriesTypeLine || kind == QAbstractSeries::SeriesTypeScatter
        || kind == QAbstractSeries::SeriesTypeSpline;
}

// A combo box whose entries carry their index as item data, set to the index before it is
// connected.
template <typename Receiver, size_t count>
QComboBox *addIndexComboBoxRow(QTreeWidgetItem *parent, const QString &label,
    const char *const (&texts)[count], int index, Receiver *receiver, void (Receiver::*slot)(int))
{
    auto *comboBox = new QComboBox;
    // Both count() calls run before the insertion, so the first entry is put at position 0 with
    // data 0, the next at 1 with data 1. The array is taken by reference, which keeps its length
    // in the type and lets the loop find its end.
    for (const char *text : texts)
        comboBox->insertItem(
            comboBox->count(), QIcon(), QString::fromLatin1(text), comboBox->count());
    comboBox->setCurrentIndex(index);
    QObject::connect(comboBox, qOverload<int>(&QComboBox::currentIndexChanged), receiver, slot);
    addEditorRow(parent, label, comboBox);
    return comboBox;
}

} // namespace

SetSeriesParametersTreeWidgetItem::SetSeriesParametersTreeWidgetItem(
    QTreeWidget *parent, const QString &label, QAbstractSeries *series)
    : ObjectTreeWidgetItem(parent, series)
{
    // Unlike build, which the legend item uses, this puts the rows off; a series can bring many
    // sets or slices with rows of their own.
    buildWhenShown(label);
}

SetSeriesParametersTreeWidgetItem::SetSeriesParametersTreeWidgetItem(
    QTreeWidgetItem *parent, const QString &label, QAbstractSeries *series)
    : ObjectTreeWidgetItem(parent, series)
{
    buildWhenShown(label);
}

void SetSeriesParametersTreeWidgetItem::setSeries(QString label, QAbstractSeries *series)
{
    // The new series may be of another kind. No kind is stored, so initialize reads it again and
    // picks the rows afresh.
    retarget(label, series);
}

void SetSeriesParametersTreeWidgetItem::setName(QString name)
{
    d_target->setName(name);
}

void SetSeriesParametersTreeWidgetItem::setOpacity(const double &opacity)
{
    d_target->setOpacity(opacity);
}

void SetSeriesParametersTreeWidgetItem::setBrush(QBrush brush)
{
    // Virtual, so that a scatter series's own setBrush applies to its markers.
    if (isXYKind(d_target->type()))
        static_cast<QXYSeries *>(d_target)->setBrush(brush);
    else if (d_target->type() == QAbstractSeries::SeriesTypeBoxPlot)
        static_cast<QBoxPlotSeries *>(d_target)->setBrush(brush);
}

void SetSeriesParametersTreeWidgetItem::setPen(QPen pen)
{
    // Two branches because QBoxPlotSeries does not derive from QXYSeries. For other kinds nothing
    // happens, and initialize gives them no pen row.
    if (isXYKind(d_target->type()))
        static_cast<QXYSeries *>(d_target)->setPen(pen);
    else if (d_target->type() == QAbstractSeries::SeriesTypeBoxPlot)
        static_cast<QBoxPlotSeries *>(d_target)->setPen(pen);
}

void SetSeriesParametersTreeWidgetItem::setBarWidth(const double &width)
{
    // Unchecked: the row that leads here is added only when isBarKind held. Calling this for
    // another kind would be undefined behaviour, and the same goes for the casting slots below.
    static_cast<QAbstractBarSeries *>(d_target)->setBarWidth(width);
}

void SetSeriesParametersTreeWidgetItem::setLabelsAngle(int angle)
{
    static_cast<QAbstractBarSeries *>(d_target)->setLabelsAngle(double(angle));
}

void SetSeriesParametersTreeWidgetItem::setLabelsFormat(QString format)
{
    static_cast<QAbstractBarSeries *>(d_target)->setLabelsFormat(format);
}

void SetSeriesParametersTreeWidgetItem::setLabelsPosition(int index)
{
    static_cast<QAbstractBarSeries *>(d_target)->setLabelsPosition(
        QAbstractBarSeries::LabelsPosition(index));
}

void SetSeriesParametersTreeWidgetItem::setLabelsVisible(bool visible)
{
    static_cast<QAbstractBarSeries *>(d_target)->setLabelsVisible(visible);
}

void SetSeriesParametersTreeWidgetItem::setMarkerShape(int index)
{
    static_cast<QScatterSeries *>(d_target)->setMarkerShape(QScatterSeries::MarkerShape(index));
}

void SetSeriesParametersTreeWidgetItem::setMarkerSize(const double &size)
{
    static_cast<QScatterSeries *>(d_target)->setMarkerSize(size);
}

void SetSeriesParametersTreeWidgetItem::setBoxOutlineVisible(bool visible)
{
    static_cast<QBoxPlotSeries *>(d_target)->setBoxOutlineVisible(visible);
}

void SetSeriesParametersTreeWidgetItem::setBoxWidth(const double &width)
{
    static_cast<QBoxPlotSeries *>(d_target)->setBoxWidth(width);
}

void SetSeriesParametersTreeWidgetItem::setPieEndAngle(const double &angle)
{
    static_cast<QPieSeries *>(d_target)->setPieEndAngle(angle);
}

void SetSeriesParametersTreeWidgetItem::setPieStartAngle(const double &angle)
{
    static_cast<QPieSeries *>(d_target)->setPieStartAngle(angle);
}

void SetSeriesParametersTreeWidgetItem::setHoleSize(const double &size)
{
    // The series itself keeps the hole within the pie: a hole of 0.8 in a pie of size 0.7 raises
    // the pie size to 0.8.
    static_cast<QPieSeries *>(d_target)->setHoleSize(size);
}

void SetSeriesParametersTreeWidgetItem::setHorizontalPosition(const double &position)
{
    static_cast<QPieSeries *>(d_target)->setHorizontalPosition(position);
}

void SetSeriesParametersTreeWidgetItem::setVerticalPosition(const double &position)
{
    static_cast<QPieSeries *>(d_target)->setVerticalPosition(position);
}

void SetSeriesParametersTreeWidgetItem::setPieSize(const double &size)
{
    static_cast<QPieSeries *>(d_target)->setPieSize(size);
}

void SetSeriesParametersTreeWidgetItem::setPointLabelsClipping(bool clipping)
{
    static_cast<QXYSeries *>(d_target)->setPointLabelsClipping(clipping);
}

void SetSeriesParametersTreeWidgetItem::setPointLabelsColor(QColor color)
{
    static_cast<QXYSeries *>(d_target)->setPointLabelsColor(color);
}

void SetSeriesParametersTreeWidgetItem::setPointLabelsFont(QFont font)
{
    static_cast<QXYSeries *>(d_target)->setPointLabelsFont(font);
}

void SetSeriesParametersTreeWidgetItem::setPointLabelsFormat(QString format)
{
    static_cast<QXYSeries *>(d_target)->setPointLabelsFormat(format);
}

void SetSeriesParametersTreeWidgetItem::setPointLabelsVisible(bool visible)
{
    static_cast<QXYSeries *>(d_target)->setPointLabelsVisible(visible);
}

void SetSeriesParametersTreeWidgetItem::placeOwnEditor()
{
    // The name editor belongs to the item itself and not to a child row, which is why initialize
    // adds no row for the name.
    d_nameLineEdit
        = placeLineEdit(this, d_target->name(), this, &SetSeriesParametersTreeWidgetItem::setName);
}

// The blocks follow the order of the rows, not one block per kind, which is why bars and the pair
// of xy and boxes are tested twice. Editors of other kinds are not assigned: for a pie series
// d_barWidthSpinBox is not set here, so check the kind before using such a pointer.
void SetSeriesParametersTreeWidgetItem::initialize(const QString &label)
{
    using Item = SetSeriesParametersTreeWidgetItem;
    setText(0, label);
    QAbstractSeries *series = d_target;
    const QAbstractSeries::SeriesType kind = series->type();
    // At most one of bars, xy, boxes and pie is set, and scatter only together with xy. For an
    // area series all five are null and just the opacity row is added.
    auto *bars = isBarKind(kind) ? static_cast<QAbstractBarSeries *>(series) : nullptr;
    auto *xy = isXYKind(kind) ? static_cast<QXYSeries *>(series) : nullptr;
    auto *scatter = kind == QAbstractSeries::SeriesTypeScatter
        ? static_cast<QScatterSeries *>(series)
        : nullptr;
    auto *boxes = kind == QAbstractSeries::SeriesTypeBoxPlot ? static_cast<QBoxPlotSeries *>(series)
                                                             : nullptr;
    auto *pie
        = kind == QAbstractSeries::SeriesTypePie ? static_cast<QPieSeries *>(series) : nullptr;

    if (bars) {
        QTreeWidgetItem *barSets = addGroupRow(this, QStringLiteral("Bar sets"));
        const QList<QBarSet *> sets = bars->barSets();
        // The lambda refers to the local list, so addItemsBuiltWhenShown has to be done with it
        // before this block ends. Captions count from one: i = 0 gives "Bar set 1".
        addItemsBuiltWhenShown(barSets, sets.size(), [&sets](QTreeWidgetItem *parent, int i) {
            return new SetBarSetParametersWidget(
                parent, QStringLiteral("Bar set %1").arg(i + 1), sets.at(i));
        });
        d_barWidthSpinBox = addDoubleSpinBoxRow(
            this, QStringLiteral("Bar width"), 0, 1, bars->barWidth(), this, &Item::setBarWidth);
    }

    if (boxes) {
        QTreeWidgetItem *box = addGroupRow(this, QStringLiteral("Box"));
        d_boxOutlineVisibleCheckBox = addCheckBoxRow(box, QStringLiteral("Outline visible"),
            boxes->boxOutlineVisible(), this, &Item::setBoxOutlineVisible);
        d_boxWidthSpinBox = addDoubleSpinBoxRow(
            box, QStringLiteral("Width"), 0, 1000, boxes->boxWidth(), this, &Item::setBoxWidth);
        QTreeWidgetItem *boxSets = addGroupRow(this, QStringLiteral("Box sets"));
        const QList<QBoxSet *> sets = boxes->boxSets();
        addItemsBuiltWhenShown(boxSets, sets.size(), [&sets](QTreeWidgetItem *parent, int i) {
            return new SetBoxSetParametersWidget(
                parent, QStringLiteral("Box set %1").arg(i + 1), sets.at(i));
        });
    }

    // If xy is null here, boxes cannot be, so the second half of the conditional is valid.
    if (xy || boxes)
        d_brushItem = addBrushItem(this, QStringLiteral("Brush"), xy ? xy->brush() : boxes->brush(),
            this, &Item::setBrush);

    if (bars) {
        QTreeWidgetItem *labels = addGroupRow(this, QStringLiteral("Labels"));
        // Truncated toward zero, as the conversion to int does.
        d_labelsAngleSpinBox = addSpinBoxRow(labels, QStringLiteral("Angle"), -360, 360,
            int(bars->labelsAngle()), this, &Item::setLabelsAngle);
        d_labelsFormatLineEdit = addLineEditRow(
            labels, QStringLiteral("Format"), bars->labelsFormat(), this, &Item::setLabelsFormat);
        d_labelsPositionComboBox = addIndexComboBoxRow(labels, QStringLiteral("Position"),
            barLabelsPositionTexts, int(bars->labelsPosition()), this, &Item::setLabelsPosition);
        d_labelsVisibleCheckBox = addCheckBoxRow(labels, QStringLiteral("Visible"),
            bars->isLabelsVisible(), this, &Item::setLabelsVisible);
    }

    // Runs in addition to the xy blocks: a scatter series gets brush, pen and point labels as
    // well.
    if (scatter) {
        QTreeWidgetItem *marker = addGroupRow(this, QStringLiteral("Marker"));
        d_markerShapeComboBox = addIndexComboBoxRow(marker, QStringLiteral("Shape"),
            markerShapeTexts, int(scatter->markerShape()), this, &Item::setMarkerShape);
        d_markerSizeSpinBox = addDoubleSpinBoxRow(marker, QStringLiteral("Width"), 0,
            PlotValueBounds::size, scatter->markerSize(), this, &Item::setMarkerSize);
    }

    // Outside the kind tests, as opacity belongs to QAbstractSeries.
    d_opacitySpinBox = addDoubleSpinBoxRow(
        this, QStringLiteral("Opacity"), 0, 1, series->opacity(), this, &Item::setOpacity);

    if (xy || boxes)
        d_penItem = addPenItem(
            this, QStringLiteral("Pen"), xy ? xy->pen() : boxes->pen(), this, &Item::setPen);

    if (pie) {
        QTreeWidgetItem *angle = addGroupRow(this, QStringLiteral("Pie angle"));
        // Angles are degrees, so 0 to 360 covers one full turn.
        d_pieEndAngleSpinBox = addDoubleSpinBoxRow(
            angle, QStringLiteral("End"), 0, 360, pie->pieEndAngle(), this, &Item::setPieEndAngle);
        d_pieStartAngleSpinBox = addDoubleSpinBoxRow(angle, QStringLiteral("Start"), 0, 360,
            pie->pieStartAngle(), this, &Item::setPieStartAngle);
        d_holeSizeSpinBox = addDoubleSpinBoxRow(
            this, QStringLiteral("Pie hole size"), 0, 1, pie->holeSize(), this, &Item::setHoleSize);
        QTreeWidgetItem *position = addGroupRow(this, QStringLiteral("Pie position"));
        // Fractions of the chart area: 0.5 in both directions centres the pie.
        d_horizontalPositionSpinBox = addDoubleSpinBoxRow(position, QStringLiteral("Horizontal"), 0,
            1, pie->horizontalPosition(), this, &Item::setHorizontalPosition);
        d_verticalPositionSpinBox = addDoubleSpinBoxRow(position, QStringLiteral("Vertical"), 0, 1,
            pie->verticalPosition(), this, &Item::setVerticalPosition);
        d_pieSizeSpinBox = addDoubleSpinBoxRow(
            this, QStringLiteral("Pie size"), 0, 1, pie->pieSize(), this, &Item::setPieSize);
        // The pointer is not kept, because a tree item created with a parent item is owned and
        // deleted by it. With all slices in the list, an edit here reaches each of them, and a
        // label editor appears only if the pie has exactly one.
        new SetPieSliceParametersWidget(
            this, QStringLiteral("Settings for all pie slices in this series"), pie->slices());
        QTreeWidgetItem *slices = addGroupRow(this, QStringLiteral("Pie slices"));
        // A snapshot: a slice added to the series later gets no item until the rows are built
        // again.
        const QList<QPieSlice *> members = pie->slices();
        addItemsBuiltWhenShown(slices, members.size(), [&members](QTreeWidgetItem *parent, int i) {
            // A list of one slice, which makes placeOwnEditor offer the label.
            return new SetPieSliceParametersWidget(parent,
                QStringLiteral("Pie slice %1").arg(i + 1), QList<QPieSlice *> { members.at(i) });
        });
    }

    if (xy) {
        // These labels belong to QXYSeries, so line, spline and scatter series share this block.
        QTreeWidgetItem *pointLabels = addGroupRow(this, QStringLiteral("Point labels"));
        d_pointLabelsClippingCheckBox = addCheckBoxRow(pointLabels, QStringLiteral("Clipping"),
            xy->pointLabelsClipping(), this, &Item::setPointLabelsClipping);
        d_pointLabelsColorWidget = addColorRow(pointLabels, QStringLiteral("Color"),
            xy->pointLabelsColor(), this, &Item::setPointLabelsColor);
        d_pointLabelsFontWidget = addFontRow(pointLabels, QStringLiteral("Font"),
            xy->pointLabelsFont(), this, &Item::setPointLabelsFont);
        d_pointLabelsFormatLineEdit = addLineEditRow(pointLabels, QStringLiteral("Format"),
            xy->pointLabelsFormat(), this, &Item::setPointLabelsFormat);
        d_pointLabelsVisibleCheckBox = addCheckBoxRow(pointLabels, QStringLiteral("Visible"),
            xy->pointLabelsVisible(), this, &Item::setPointLabelsVisible);
    }
}
