/*
 * Fills a tree item with editors for one QBoxSet: brush and pen in child rows, the label in the
 * item itself. Edits go through the private slots to d_target, which must not be null by then.
 */
#include "setboxsetparameterswidget.h"

#include "appearanceeditorrows.h"

#include <QtCharts/QBoxSet>

using QtCharts::QBoxSet;

SetBoxSetParametersWidget::SetBoxSetParametersWidget(
    QTreeWidget *parent, const QString &label, QBoxSet *boxSet)
    : ObjectTreeWidgetItem(parent, boxSet)
{
    buildWhenShown(label);
}

SetBoxSetParametersWidget::SetBoxSetParametersWidget(
    QTreeWidgetItem *parent, const QString &label, QBoxSet *boxSet)
    : ObjectTreeWidgetItem(parent, boxSet)
{
    buildWhenShown(label);
}

void SetBoxSetParametersWidget::setBoxSet(QString label, QBoxSet *boxSet)
{
    // The slots write to whatever d_target holds, so it must be the new box set before an editor
    // below changes.
    retarget(label, boxSet);
    // Past this point barSet's counterpart boxSet is dereferenced and the editors are used, so
    // both must exist.
    if (!d_built)
        return;
    d_brushItem->setCurrentBrush(boxSet->brush());
    d_labelLineEdit->setText(boxSet->label());
    d_penItem->setCurrentPen(boxSet->pen());
}

void SetBoxSetParametersWidget::setBrush(QBrush brush)
{
    d_target->setBrush(brush);
}

void SetBoxSetParametersWidget::setLabel(QString label)
{
    d_target->setLabel(label);
}

void SetBoxSetParametersWidget::setPen(QPen pen)
{
    d_target->setPen(pen);
}

void SetBoxSetParametersWidget::placeOwnEditor()
{
    d_labelLineEdit
        = placeLineEdit(this, d_target->label(), this, &SetBoxSetParametersWidget::setLabel);
}

void SetBoxSetParametersWidget::initialize(const QString &label)
{
    setText(0, label);
    QBoxSet *boxSet = d_target;

    d_brushItem = addBrushItem(
        this, QStringLiteral("Brush"), boxSet->brush(), this, &SetBoxSetParametersWidget::setBrush);

    d_penItem = addPenItem(
        this, QStringLiteral("Pen"), boxSet->pen(), this, &SetBoxSetParametersWidget::setPen);
}
