/*
 * Builds the tree rows in which the user edits a chart axis and writes each change back to that
 * axis. The initialize method reads the current state of d_target and adds the common rows plus
 * those that suit the axis type; every editor is connected to one of the slots, which apply the
 * new value to d_target. Slots for numeric values first make sure that the axis would not get more
 * ticks than a plot file may hold. Widgets whose limits or tool tips change later are kept in
 * members, so these slots rely on initialize having created them.
 */
#include "setaxisparameterstreewidgetitem.h"

#include "appearanceeditorrows.h"
#include "plotvaluebounds.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>

#include <limits>

QT_CHARTS_USE_NAMESPACE

namespace {

// The order matters: the index of a text is used directly as the value of
// QCategoryAxis::AxisLabelsPosition, 0 for the centre and 1 for the high end.
const char *const labelsPositionTexts[] = {
    "Labels are centered to category",
    "Labels are positioned to the high end limit of the category",
};

const int largestInt = std::numeric_limits<int>::max();
// A plot file holds no more ticks than that.
const int tickCount = PlotValueBounds::tickCount;

// The whole finite range with the widget's own two decimals and step of 1.
template <typename Receiver>
QDoubleSpinBox *addBoundRow(QTreeWidgetItem *parent, const QString &label, double value,
    Receiver *receiver, void (Receiver::*slot)(double))
{
    // The range goes first, since a new spin box only covers 0 to 99.99 and would cut a value of
    // 250 down to 99.99. The signal is connected after the value is set, so that filling the row
    // does not write back to the axis.
    auto *spinBox = new QDoubleSpinBox;
    spinBox->setRange(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    spinBox->setValue(value);
    applyTypedValueAfterPause(spinBox);
    QObject::connect(spinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), receiver, slot);
    addEditorRow(parent, label, spinBox);
    return spinBox;
}

template <typename Receiver>
QDateTimeEdit *addDateTimeRow(QTreeWidgetItem *parent, const QString &label, const QDateTime &value,
    Receiver *receiver, void (Receiver::*slot)(QDateTime))
{
    // As in addBoundRow, the value is set before connecting, so the slot runs only for later
    // changes.
    auto *edit = new QDateTimeEdit;
    edit->setDateTime(value);
    QObject::connect(edit, &QDateTimeEdit::dateTimeChanged, receiver, slot);
    addEditorRow(parent, label, edit);
    return edit;
}

} // namespace

SetAxisParametersTreeWidgetItem::SetAxisParametersTreeWidgetItem(
    QTreeWidget *parent, const QString &label, QAbstractAxis *axis)
    : ObjectTreeWidgetItem(parent, axis)
{
    // Called from the constructor body, when the base part already holds the axis and virtual
    // calls resolve to this class.
    build(label);
}

SetAxisParametersTreeWidgetItem::SetAxisParametersTreeWidgetItem(
    QTreeWidgetItem *parent, const QString &label, QAbstractAxis *axis)
    : ObjectTreeWidgetItem(parent, axis)
{
    build(label);
}

void SetAxisParametersTreeWidgetItem::setAxis(QString label, QAbstractAxis *axis)
{
    retarget(label, axis);
}

// This slot and the plain ones down to setTitleText hand their value to the axis without a check.
// They work for every axis type, as they use only members of QAbstractAxis, and they need d_target
// to be set.
void SetAxisParametersTreeWidgetItem::SetGridLinePen(QPen pen)
{
    d_target->setGridLinePen(pen);
}

void SetAxisParametersTreeWidgetItem::setGridLineVisible(bool visible)
{
    d_target->setGridLineVisible(visible);
}

void SetAxisParametersTreeWidgetItem::setMinorGridLinePen(QPen pen)
{
    d_target->setMinorGridLinePen(pen);
}

void SetAxisParametersTreeWidgetItem::setMinorGridLineVisible(bool visible)
{
    d_target->setMinorGridLineVisible(visible);
}

void SetAxisParametersTreeWidgetItem::setLabelsAngle(int angle)
{
    d_target->setLabelsAngle(angle);
}

void SetAxisParametersTreeWidgetItem::setLabelsBrush(QBrush brush)
{
    d_target->setLabelsBrush(brush);
}

void SetAxisParametersTreeWidgetItem::setLabelsFont(QFont font)
{
    d_target->setLabelsFont(font);
}

void SetAxisParametersTreeWidgetItem::setLabelsVisible(bool visible)
{
    d_target->setLabelsVisible(visible);
}

void SetAxisParametersTreeWidgetItem::setLinePen(QPen pen)
{
    d_target->setLinePen(pen);
}

void SetAxisParametersTreeWidgetItem::setLineVisible(bool visible)
{
    d_target->setLineVisible(visible);
}

void SetAxisParametersTreeWidgetItem::setShadesBrush(QBrush brush)
{
    d_target->setShadesBrush(brush);
}

void SetAxisParametersTreeWidgetItem::setShadesPen(QPen pen)
{
    d_target->setShadesPen(pen);
}

void SetAxisParametersTreeWidgetItem::setShadesVisible(bool visible)
{
    d_target->setShadesVisible(visible);
}

void SetAxisParametersTreeWidgetItem::setTitleBrush(QBrush brush)
{
    d_target->setTitleBrush(brush);
}

void SetAxisParametersTreeWidgetItem::setTitleFont(QFont font)
{
    d_target->setTitleFont(font);
}

void SetAxisParametersTreeWidgetItem::setTitleText(QString text)
{
    d_target->setTitleText(text);
}

void SetAxisParametersTreeWidgetItem::setLabelFormat(QString format)
{
    // A format that a plot file may not hold is not written; the axis keeps its own meanwhile,
    // as typing passes through formats like "%." on the way to "%.2f".
    const bool accepted = PlotValueBounds::isNumberFormat(format);
    // The line edit exists only for value and logarithmic axes. An accepted format clears the tool
    // tip left by an earlier refused one.
    if (d_labelFormatLineEdit)
        d_labelFormatLineEdit->setToolTip(accepted
                ? QString()
                : QStringLiteral("label format ") + PlotValueBounds::notANumberFormat(format));
    if (!accepted)
        return;
    // QAbstractAxis has no label format, so the type decides which class to cast to. Other axis
    // types ignore the call.
    if (d_target->type() == QAbstractAxis::AxisTypeLogValue)
        static_cast<QLogValueAxis *>(d_target)->setLabelFormat(format);
    else if (d_target->type() == QAbstractAxis::AxisTypeValue)
        static_cast<QValueAxis *>(d_target)->setLabelFormat(format);
}

bool SetAxisParametersTreeWidgetItem::logTicksFit(
    double base, double min, double max, QWidget *editor)
{
    // Ticks of a logarithmic axis follow from its base and range, so all three are needed to judge
    // a change to one of them. Callers pass the value they are about to set together with the two
    // that stay.
    const double ticks = PlotValueBounds::logAxisTicks(base, min, max);
    const bool fits = ticks <= PlotValueBounds::tickCount;
    // The reason for a refusal appears as the tool tip of the editor, and the next value that fits
    // removes it. The count is capped at 1e18 before the conversion, because a double beyond the
    // range of qint64, or an infinite one, has no defined integer result.
    editor->setToolTip(fits ? QString()
                            : QStringLiteral("%1 ticks: more than %2")
                                  .arg(qint64(qMin(ticks, 1e18)))
                                  .arg(PlotValueBounds::tickCount));
    return fits;
}

void SetAxisParametersTreeWidgetItem::setMax(double max)
{
    if (d_target->type() == QAbstractAxis::AxisTypeLogValue) {
        auto *axis = static_cast<QLogValueAxis *>(d_target);
        // A maximum below the present minimum pulls the minimum down with it, so the range is
        // checked in that form: with a minimum of 10 and a new maximum of 5, it is 5 to 5. If the
        // ticks do not fit, the axis keeps its old maximum while the spin box shows the typed one.
        if (logTicksFit(axis->base(), qMin(axis->min(), max), max, d_maxSpinBox))
            axis->setMax(max);
    } else if (d_target->type() == QAbstractAxis::AxisTypeValue) {
        // A value axis needs no such check here, as its tick count is a setting of its own with
        // its own limit.
        static_cast<QValueAxis *>(d_target)->setMax(max);
    }
}

void SetAxisParametersTreeWidgetItem::setMin(double min)
{
    if (d_target->type() == QAbstractAxis::AxisTypeLogValue) {
        auto *axis = static_cast<QLogValueAxis *>(d_target);
        // Mirror image of setMax: a minimum above the present maximum takes the maximum up with
        // it.
        if (logTicksFit(axis->base(), min, qMax(axis->max(), min), d_minSpinBox))
            axis->setMin(min);
    } else if (d_target->type() == QAbstractAxis::AxisTypeValue) {
        static_cast<QValueAxis *>(d_target)->setMin(min);
    }
}

void SetAxisParametersTreeWidgetItem::setMinorTickCount(int count)
{
    // Only a value axis has a row for minor ticks, so other types are left alone.
    if (d_target->type() != QAbstractAxis::AxisTypeValue)
        return;
    // The axis is updated before the other spin box gets its new limit. Lowering a maximum below
    // the value shown makes the spin box correct itself and emit valueChanged, which runs
    // setTickCount; that call then finds the new minor count in place.
    static_cast<QValueAxis *>(d_target)->setMinorTickCount(count);
    // The grid lines of both counts together stay within what a plot file may hold.
    if (d_tickCountSpinBox)
        d_tickCountSpinBox->setMaximum(PlotValueBounds::largestTickCount(count));
}

void SetAxisParametersTreeWidgetItem::setTickCount(int count)
{
    if (d_target->type() == QAbstractAxis::AxisTypeValue) {
        static_cast<QValueAxis *>(d_target)->setTickCount(count);
        // Counterpart of the limit in setMinorTickCount: the two counts share one allowance, so
        // each change moves the ceiling of the other. The pointer is tested because the major row
        // is created before the minor one.
        if (d_minorTickCountSpinBox)
            d_minorTickCountSpinBox->setMaximum(PlotValueBounds::largestMinorTickCount(count));
    } else if (d_target->type() == QAbstractAxis::AxisTypeDateTime) {
        static_cast<QDateTimeAxis *>(d_target)->setTickCount(count);
    }
}

void SetAxisParametersTreeWidgetItem::setLabelsPosition(int index)
{
    // The cast is not checked. The slot is connected only to the combo box that initialize creates
    // for a category axis, and it must not be called for another type.
    static_cast<QCategoryAxis *>(d_target)->setLabelsPosition(
        QCategoryAxis::AxisLabelsPosition(index));
}

void SetAxisParametersTreeWidgetItem::setMax(QDateTime max)
{
    // Relies on a date and time axis; only the editors created for that type are connected to the
    // QDateTime overloads.
    static_cast<QDateTimeAxis *>(d_target)->setMax(max);
}

void SetAxisParametersTreeWidgetItem::setMin(QDateTime min)
{
    static_cast<QDateTimeAxis *>(d_target)->setMin(min);
}

void SetAxisParametersTreeWidgetItem::setBase(int base)
{
    auto *axis = static_cast<QLogValueAxis *>(d_target);
    // A smaller base means more ticks over the same range: 1 to 1024 spans ten powers of 2 but
    // only three whole powers of 10. A base that gives too many is not applied.
    if (logTicksFit(double(base), axis->min(), axis->max(), d_baseSpinBox))
        axis->setBase(double(base));
}

void SetAxisParametersTreeWidgetItem::initialize(const QString &label)
{
    using Item = SetAxisParametersTreeWidgetItem;
    setText(0, label);
    QAbstractAxis *axis = d_target;
    const QAbstractAxis::AxisType kind = axis->type();
    // At most one of these four pointers is set, and they decide which of the optional rows
    // appear. For any other type, such as a bar category axis, all four are null and only the
    // common rows are built.
    auto *valueAxis
        = kind == QAbstractAxis::AxisTypeValue ? static_cast<QValueAxis *>(axis) : nullptr;
    auto *logAxis
        = kind == QAbstractAxis::AxisTypeLogValue ? static_cast<QLogValueAxis *>(axis) : nullptr;
    auto *dateTimeAxis
        = kind == QAbstractAxis::AxisTypeDateTime ? static_cast<QDateTimeAxis *>(axis) : nullptr;
    auto *categoryAxis
        = kind == QAbstractAxis::AxisTypeCategory ? static_cast<QCategoryAxis *>(axis) : nullptr;

    // The range starts at 2 because 0 and 1 cannot be the base of a logarithm.
    if (logAxis)
        d_baseSpinBox = addSpinBoxRow(this, QStringLiteral("Base"), 2, largestInt,
            int(logAxis->base()), this, &Item::setBase);

    QTreeWidgetItem *gridLine = addGroupRow(this, QStringLiteral("Grid line"));
    QTreeWidgetItem *major = addGroupRow(gridLine, QStringLiteral("Major"));
    d_gridLinePenItem = addPenItem(
        major, QStringLiteral("Pen"), axis->gridLinePen(), this, &Item::SetGridLinePen);
    d_gridLineVisibleCheckBox = addCheckBoxRow(major, QStringLiteral("Visible"),
        axis->isGridLineVisible(), this, &Item::setGridLineVisible);
    QTreeWidgetItem *minor = addGroupRow(gridLine, QStringLiteral("Minor"));
    d_minorGridLinePenItem = addPenItem(
        minor, QStringLiteral("Pen"), axis->minorGridLinePen(), this, &Item::setMinorGridLinePen);
    d_minorGridLineVisibleCheckBox = addCheckBoxRow(minor, QStringLiteral("Visible"),
        axis->isMinorGridLineVisible(), this, &Item::setMinorGridLineVisible);

    QTreeWidgetItem *labels = addGroupRow(this, QStringLiteral("Labels"));
    d_labelsAngleSpinBox = addSpinBoxRow(labels, QStringLiteral("Angle"), -360, 360,
        axis->labelsAngle(), this, &Item::setLabelsAngle);
    d_labelsBrushItem = addBrushItem(
        labels, QStringLiteral("Brush"), axis->labelsBrush(), this, &Item::setLabelsBrush);
    d_labelsFontWidget = addFontRow(
        labels, QStringLiteral("Font"), axis->labelsFont(), this, &Item::setLabelsFont);
    // The format rows read from whichever of the two pointers is set; the rows for maximum and
    // minimum below do the same.
    if (valueAxis || logAxis)
        d_labelFormatLineEdit = addLineEditRow(labels, QStringLiteral("Format"),
            valueAxis ? valueAxis->labelFormat() : logAxis->labelFormat(), this,
            &Item::setLabelFormat);
    if (categoryAxis) {
        d_labelsPositionComboBox = new QComboBox;
        // The count before each insertion is the next free index, so items are appended and carry
        // their own index as data.
        for (const char *text : labelsPositionTexts)
            d_labelsPositionComboBox->insertItem(d_labelsPositionComboBox->count(), QIcon(),
                QString::fromLatin1(text), d_labelsPositionComboBox->count());
        // Connecting comes after filling and selecting. The first item inserted into an empty
        // combo box becomes current and emits the signal, so an earlier connection would set the
        // axis to position 0 and lose a stored 1.
        d_labelsPositionComboBox->setCurrentIndex(int(categoryAxis->labelsPosition()));
        connect(d_labelsPositionComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Item::setLabelsPosition);
        addEditorRow(labels, QStringLiteral("Position"), d_labelsPositionComboBox);
    }
    d_labelsVisibleCheckBox = addCheckBoxRow(
        labels, QStringLiteral("Visible"), axis->labelsVisible(), this, &Item::setLabelsVisible);

    QTreeWidgetItem *line = addGroupRow(this, QStringLiteral("Line"));
    d_linePenItem
        = addPenItem(line, QStringLiteral("Pen"), axis->linePen(), this, &Item::setLinePen);
    d_lineVisibleCheckBox = addCheckBoxRow(
        line, QStringLiteral("Visible"), axis->isLineVisible(), this, &Item::setLineVisible);

    // setMax and setMin are overloaded; these typed pointers name the double and the QDateTime
    // version for the rows below.
    void (Item::*setMaxDouble)(double) = &Item::setMax;
    void (Item::*setMinDouble)(double) = &Item::setMin;
    void (Item::*setMaxDateTime)(QDateTime) = &Item::setMax;
    void (Item::*setMinDateTime)(QDateTime) = &Item::setMin;
    if (valueAxis || logAxis)
        d_maxSpinBox = addBoundRow(this, QStringLiteral("Maximum"),
            valueAxis ? valueAxis->max() : logAxis->max(), this, setMaxDouble);
    if (dateTimeAxis) {
        d_maxDateTimeEdit = addDateTimeRow(
            this, QStringLiteral("Maximum"), dateTimeAxis->max(), this, setMaxDateTime);
        // A date and time axis has no row for minor ticks, so its limit is the fixed tickCount.
        // The member is shared with the major count of a value axis, which is safe to do since one
        // axis never has both rows.
        d_tickCountSpinBox = addSpinBoxRow(this, QStringLiteral("Major tick count"), 2, tickCount,
            dateTimeAxis->tickCount(), this, &Item::setTickCount);
        d_minDateTimeEdit = addDateTimeRow(
            this, QStringLiteral("Minimum"), dateTimeAxis->min(), this, setMinDateTime);
    }
    if (valueAxis || logAxis)
        d_minSpinBox = addBoundRow(this, QStringLiteral("Minimum"),
            valueAxis ? valueAxis->min() : logAxis->min(), this, setMinDouble);

    QTreeWidgetItem *shades = addGroupRow(this, QStringLiteral("Shades"));
    d_shadesBrushItem = addBrushItem(
        shades, QStringLiteral("Brush"), axis->shadesBrush(), this, &Item::setShadesBrush);
    d_shadesPenItem
        = addPenItem(shades, QStringLiteral("Pen"), axis->shadesPen(), this, &Item::setShadesPen);
    d_shadesVisibleCheckBox = addCheckBoxRow(
        shades, QStringLiteral("Visible"), axis->shadesVisible(), this, &Item::setShadesVisible);

    if (valueAxis) {
        QTreeWidgetItem *ticks = addGroupRow(this, QStringLiteral("Ticks"));
        // Each limit is computed from the other count as the axis has it now; from then on the two
        // slots keep the limits in step.
        d_tickCountSpinBox = addSpinBoxRow(ticks, QStringLiteral("Major count"), 2,
            PlotValueBounds::largestTickCount(valueAxis->minorTickCount()), valueAxis->tickCount(),
            this, &Item::setTickCount);
        d_minorTickCountSpinBox = addSpinBoxRow(ticks, QStringLiteral("Minor count"), 0,
            PlotValueBounds::largestMinorTickCount(valueAxis->tickCount()),
            valueAxis->minorTickCount(), this, &Item::setMinorTickCount);
    }

    QTreeWidgetItem *title = addGroupRow(this, QStringLiteral("Title"));
    d_titleBrushItem = addBrushItem(
        title, QStringLiteral("Brush"), axis->titleBrush(), this, &Item::setTitleBrush);
    d_titleFontWidget
        = addFontRow(title, QStringLiteral("Font"), axis->titleFont(), this, &Item::setTitleFont);
    d_titleTextLineEdit = addLineEditRow(
        title, QStringLiteral("Text"), axis->titleText(), this, &Item::setTitleText);
    // Comes last because it needs both the text editor and the font widget of the title.
    boundTextByFont(d_titleTextLineEdit, d_titleFontWidget);
}
