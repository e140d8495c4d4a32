/*
 * Fills a tree item with editors for one QBarSet and writes each edit back to it. initialize()
 * reads the values from d_target and connects each editor to a private slot. Those slots use
 * d_target without a null check, so they may run only while a bar set is held.
 */
#include "setbarsetparameterswidget.h"

#include "appearanceeditorrows.h"

#include <QtCharts/QBarSet>

using QtCharts::QBarSet;

SetBarSetParametersWidget::SetBarSetParametersWidget(
    QTreeWidget *parent, const QString &label, QBarSet *barSet)
    : ObjectTreeWidgetItem(parent, barSet)
{
    buildWhenShown(label);
}

SetBarSetParametersWidget::SetBarSetParametersWidget(
    QTreeWidgetItem *parent, const QString &label, QBarSet *barSet)
    : ObjectTreeWidgetItem(parent, barSet)
{
    buildWhenShown(label);
}

void SetBarSetParametersWidget::setBarSet(QString label, QBarSet *barSet)
{
    // Retargeting comes first because the editors set below report to slots that write to
    // d_target; in the other order the new values would land in the old bar set.
    retarget(label, barSet);
    // The editor pointers are unset until the rows exist, and barSet may be null here.
    if (!d_built)
        return;
    d_brushItem->setCurrentBrush(barSet->brush());
    d_labelLineEdit->setText(barSet->label());
    d_labelColorWidget->setCurrentColor(barSet->labelColor());
    d_labelFontWidget->setCurrentFont(barSet->labelFont());
    d_penItem->setCurrentPen(barSet->pen());
}

void SetBarSetParametersWidget::setBrush(QBrush brush)
{
    d_target->setBrush(brush);
}

void SetBarSetParametersWidget::setLabel(QString label)
{
    d_target->setLabel(label);
}

void SetBarSetParametersWidget::setLabelColor(QColor color)
{
    d_target->setLabelColor(color);
}

void SetBarSetParametersWidget::setLabelFont(QFont font)
{
    d_target->setLabelFont(font);
}

void SetBarSetParametersWidget::setPen(QPen pen)
{
    d_target->setPen(pen);
}

void SetBarSetParametersWidget::placeOwnEditor()
{
    // The label's editor is made here and not in initialize(), so setBarSet() needs both to have
    // run.
    d_labelLineEdit
        = placeLineEdit(this, d_target->label(), this, &SetBarSetParametersWidget::setLabel);
}

void SetBarSetParametersWidget::initialize(const QString &label)
{
    setText(0, label);
    QBarSet *barSet = d_target;

    d_brushItem = addBrushItem(
        this, QStringLiteral("Brush"), barSet->brush(), this, &SetBarSetParametersWidget::setBrush);

    QTreeWidgetItem *labelRow = addGroupRow(this, QStringLiteral("Label"));
    d_labelColorWidget = addColorRow(labelRow, QStringLiteral("Color"), barSet->labelColor(), this,
        &SetBarSetParametersWidget::setLabelColor);
    d_labelFontWidget = addFontRow(labelRow, QStringLiteral("Font"), barSet->labelFont(), this,
        &SetBarSetParametersWidget::setLabelFont);

    d_penItem = addPenItem(
        this, QStringLiteral("Pen"), barSet->pen(), this, &SetBarSetParametersWidget::setPen);
}
