/*
 * Edits a pen field by field and reports the complete pen after each change. d_currentPen is the
 * state: a slot alters one attribute of it and emits, while setCurrentPen replaces it and then
 * brings the editors in line. The editors are never read back to build a pen, so attributes
 * without a row, such as the miter limit, keep their value when another one is edited.
 */
#include "setpenparameterstreewidgetitem.h"

#include "appearanceeditorrows.h"
#include "selectpencapstylewidget.h"
#include "selectpenjoinstylewidget.h"
#include "selectpenstylewidget.h"

#include <QSpinBox>

SetPenParametersTreeWidgetItem::SetPenParametersTreeWidgetItem(
    QTreeWidget *parent, const QString &label, const QPen &pen)
    : AppearanceEditorItem(parent)
    , d_currentPen(pen)
{
    initialize(label, pen);
}

SetPenParametersTreeWidgetItem::SetPenParametersTreeWidgetItem(
    QTreeWidgetItem *parent, const QString &label, const QPen &pen)
    : AppearanceEditorItem(parent)
    , d_currentPen(pen)
{
    initialize(label, pen);
}

QPen SetPenParametersTreeWidgetItem::currentPen() const
{
    return d_currentPen;
}

void SetPenParametersTreeWidgetItem::setCurrentPen(QPen pen)
{
    // The copy comes first, since a spin box that changes calls its slot during this method. With
    // the old pen still stored, a new width of 3 would be emitted together with the old colour and
    // styles.
    d_currentPen = pen;
    d_widthSpinBox->setValue(pen.width());
    d_colorWidget->setCurrentColor(pen.color());
    d_penStyleWidget->setCurrentPenStyle(pen.style());
    d_capStyleWidget->setCurrentPenCapStyle(pen.capStyle());
    d_joinStyleWidget->setCurrentPenJoinStyle(pen.joinStyle());
    // Not tied to a change: setting an equal pen emits too, which
    // SetPieSliceParametersWidget::updateSettings turns into a write to its slices.
    emit currentPenChanged(d_currentPen);
}

void SetPenParametersTreeWidgetItem::setCapStyle(Qt::PenCapStyle capStyle)
{
    d_currentPen.setCapStyle(capStyle);
    emit currentPenChanged(d_currentPen);
}

void SetPenParametersTreeWidgetItem::setColor(QColor color)
{
    // Replaces the pen's brush by a solid one of this colour, so a gradient or pattern is gone
    // afterwards.
    d_currentPen.setColor(color);
    emit currentPenChanged(d_currentPen);
}

void SetPenParametersTreeWidgetItem::setJoinStyle(Qt::PenJoinStyle joinStyle)
{
    d_currentPen.setJoinStyle(joinStyle);
    emit currentPenChanged(d_currentPen);
}

void SetPenParametersTreeWidgetItem::setStyle(Qt::PenStyle style)
{
    d_currentPen.setStyle(style);
    emit currentPenChanged(d_currentPen);
}

void SetPenParametersTreeWidgetItem::setWidth(int width)
{
    // Width 0 makes the pen cosmetic: one pixel wide at any scale.
    d_currentPen.setWidth(width);
    emit currentPenChanged(d_currentPen);
}

void SetPenParametersTreeWidgetItem::initialize(const QString &label, const QPen &pen)
{
    setText(0, label);

    d_capStyleWidget = new SelectPenCapStyleWidget(nullptr, pen.capStyle());
    // Connected after construction, so taking over the pen's cap style is not reported as an edit.
    connect(d_capStyleWidget, &SelectPenCapStyleWidget::currentPenCapStyleChanged, this,
        &SetPenParametersTreeWidgetItem::setCapStyle);
    addEditorRow(this, QStringLiteral("Cap style"), d_capStyleWidget);

    d_colorWidget = addColorRow(this, QStringLiteral("Color"), pen.color(), this,
        &SetPenParametersTreeWidgetItem::setColor);

    d_joinStyleWidget = new SelectPenJoinStyleWidget(nullptr, pen.joinStyle());
    connect(d_joinStyleWidget, &SelectPenJoinStyleWidget::currentPenJoinStyleChanged, this,
        &SetPenParametersTreeWidgetItem::setJoinStyle);
    addEditorRow(this, QStringLiteral("Join style"), d_joinStyleWidget);

    d_penStyleWidget = new SelectPenStyleWidget(nullptr, pen.style());
    connect(d_penStyleWidget, &SelectPenStyleWidget::currentPenStyleChanged, this,
        &SetPenParametersTreeWidgetItem::setStyle);
    addEditorRow(this, QStringLiteral("Style"), d_penStyleWidget);

    // QPen::width rounds a fractional width; the pen keeps its fraction until this is edited.
    d_widthSpinBox = addSpinBoxRow(this, QStringLiteral("Width"), pen.width(), this,
        &SetPenParametersTreeWidgetItem::setWidth);
}
