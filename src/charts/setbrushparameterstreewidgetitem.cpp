/*
 * Keeps a private brush and two editors, one for its colour and one for its style. An edit changes
 * one part of the held brush and then emits the whole of it, so a listener can apply the result
 * without merging anything.
 */
#include "setbrushparameterstreewidgetitem.h"

#include "appearanceeditorrows.h"
#include "selectbrushstylewidget.h"

SetBrushParametersTreeWidgetItem::SetBrushParametersTreeWidgetItem(
    QTreeWidget *parent, const QString &label, const QBrush &brush)
    : AppearanceEditorItem(parent)
    , d_currentBrush(brush)
{
    initialize(label, brush);
}

SetBrushParametersTreeWidgetItem::SetBrushParametersTreeWidgetItem(
    QTreeWidgetItem *parent, const QString &label, const QBrush &brush)
    : AppearanceEditorItem(parent)
    , d_currentBrush(brush)
{
    initialize(label, brush);
}

QBrush SetBrushParametersTreeWidgetItem::currentBrush() const
{
    return d_currentBrush;
}

void SetBrushParametersTreeWidgetItem::setCurrentBrush(QBrush brush)
{
    // The whole brush is stored before the editors are touched. If the colour editor signals its
    // change, setColor() then reports the new style too, not a mix of new colour and old style.
    d_currentBrush = brush;
    d_colorWidget->setCurrentColor(brush.color());
    d_brushStyleWidget->setCurrentBrushStyle(brush.style());
    emit currentBrushChanged(d_currentBrush);
}

void SetBrushParametersTreeWidgetItem::setColor(QColor color)
{
    d_currentBrush.setColor(color);
    emit currentBrushChanged(d_currentBrush);
}

void SetBrushParametersTreeWidgetItem::setStyle(Qt::BrushStyle style)
{
    d_currentBrush.setStyle(style);
    emit currentBrushChanged(d_currentBrush);
}

void SetBrushParametersTreeWidgetItem::initialize(const QString &label, const QBrush &brush)
{
    setText(0, label);

    d_colorWidget = addColorRow(this, QStringLiteral("Color"), brush.color(), this,
        &SetBrushParametersTreeWidgetItem::setColor);

    // The style is passed in before the connection is made, so filling the editor cannot call
    // setStyle().
    d_brushStyleWidget = new SelectBrushStyleWidget(nullptr, brush.style());
    connect(d_brushStyleWidget, &SelectBrushStyleWidget::currentBrushStyleChanged, this,
        &SetBrushParametersTreeWidgetItem::setStyle);
    addEditorRow(this, QStringLiteral("Style"), d_brushStyleWidget);
}
