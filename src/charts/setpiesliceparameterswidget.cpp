/*
 * Edits one or several pie slices through a single set of rows. The list in d_target is the shared
 * state: the first slice supplies the values shown, and the slots loop over the whole list to
 * write a new value. Rows are put off by buildWhenShown and made in initialize, so d_built tells
 * whether the editors exist yet. placeOwnEditor is separate from that and decides whether there is
 * a label editor. Code that reads the first slice needs a list that is not empty.
 */
#include "setpiesliceparameterswidget.h"

#include "appearanceeditorrows.h"

#include <QComboBox>
#include <QtCharts/QPieSlice>

using QtCharts::QPieSlice;

namespace {
// Index = QPieSlice::LabelPosition.
const char *const labelPositions[] = {
    "Label is outside the slice with an arm",
    "Label is centered inside the slice and laid out horizontally",
    "Label is centered inside the slice and rotated to be parallel to the tangential of the "
    "slice's arc",
    "Label is centered inside the slice rotated to be parallel to the normal of the slice's arc",
};
// Four, not five: the two adjacent literals of the third entry are joined into one string.
const int labelPositionCount = int(sizeof labelPositions / sizeof labelPositions[0]);
} // namespace

SetPieSliceParametersWidget::SetPieSliceParametersWidget(
    QTreeWidget *parent, const QString &label, QList<QPieSlice *> pieSlices)
    : ObjectTreeWidgetItem(parent, pieSlices)
    , d_labelLineEdit(nullptr)
{
    // The item may stay unbuilt after this; until it is built, the editor pointers other than
    // d_labelLineEdit hold no usable value.
    buildWhenShown(label);
}

SetPieSliceParametersWidget::SetPieSliceParametersWidget(
    QTreeWidgetItem *parent, const QString &label, QList<QPieSlice *> pieSlices)
    : ObjectTreeWidgetItem(parent, pieSlices)
    , d_labelLineEdit(nullptr)
{
    buildWhenShown(label);
}

void SetPieSliceParametersWidget::setPieSlice(QString label, QPieSlice *pieSlice)
{
    // Works on a copy so that retarget receives the complete new list. With slices A, B, C and a
    // new slice X it is X, B, C; the others stay under edit.
    QList<QPieSlice *> slices = d_target;
    if (pieSlice && !slices.isEmpty())
        slices[0] = pieSlice;
    else
        slices.clear();
    retarget(label, slices);
    updateSettings();
}

void SetPieSliceParametersWidget::updateSettings()
{
    // Without rows the editor pointers are not set, and the list may be empty, where first() is
    // not allowed.
    if (!d_built)
        return;
    QPieSlice *slice = d_target.first();
    // The setters here can call back into this item's slots. A spin box does so only when its
    // value changes: going from 0.10 to 0.15 writes 0.15 into each slice, while a box that already
    // shows 0.15 writes nothing.
    d_explodeDistanceFactorSpinBox->setValue(slice->explodeDistanceFactor());
    d_brushItem->setCurrentBrush(slice->brush());
    d_explodedCheckBox->setChecked(slice->isExploded());
    if (d_labelLineEdit)
        d_labelLineEdit->setText(slice->label());
    d_labelArmLengthFactorSpinBox->setValue(slice->labelArmLengthFactor());
    d_labelColorWidget->setCurrentColor(slice->labelColor());
    d_labelFontWidget->setCurrentFont(slice->labelFont());
    d_labelPositionComboBox->setCurrentIndex(int(slice->labelPosition()));
    d_labelVisibleCheckBox->setChecked(slice->isLabelVisible());
    d_penItem->setCurrentPen(slice->pen());
}

void SetPieSliceParametersWidget::setBrush(QBrush brush)
{
    // qAsConst keeps the loop from detaching, that is copying, a list that shares its data with
    // another QList.
    for (QPieSlice *slice : qAsConst(d_target))
        slice->setBrush(brush);
}

void SetPieSliceParametersWidget::setExplodeDistanceFactor(double factor)
{
    for (QPieSlice *slice : qAsConst(d_target))
        slice->setExplodeDistanceFactor(factor);
}

void SetPieSliceParametersWidget::setExploded(bool exploded)
{
    for (QPieSlice *slice : qAsConst(d_target))
        slice->setExploded(exploded);
}

void SetPieSliceParametersWidget::setLabel(QString label)
{
    for (QPieSlice *slice : qAsConst(d_target))
        slice->setLabel(label);
}

void SetPieSliceParametersWidget::setLabelArmLengthFactor(double factor)
{
    for (QPieSlice *slice : qAsConst(d_target))
        slice->setLabelArmLengthFactor(factor);
}

void SetPieSliceParametersWidget::setLabelColor(QColor color)
{
    for (QPieSlice *slice : qAsConst(d_target))
        slice->setLabelColor(color);
}

void SetPieSliceParametersWidget::setLabelFont(QFont font)
{
    for (QPieSlice *slice : qAsConst(d_target))
        slice->setLabelFont(font);
}

void SetPieSliceParametersWidget::setLabelPosition(int position)
{
    // Keeps -1, the index of a combo box without a current entry, from being cast to an
    // enumerator. Index 2 becomes LabelInsideTangential, matching the third text.
    if (position < 0 || position >= labelPositionCount)
        return;
    for (QPieSlice *slice : qAsConst(d_target))
        slice->setLabelPosition(QPieSlice::LabelPosition(position));
}

void SetPieSliceParametersWidget::setLabelVisible(bool visible)
{
    for (QPieSlice *slice : qAsConst(d_target))
        slice->setLabelVisible(visible);
}

void SetPieSliceParametersWidget::setPen(QPen pen)
{
    for (QPieSlice *slice : qAsConst(d_target))
        slice->setPen(pen);
}

void SetPieSliceParametersWidget::placeOwnEditor()
{
    // With several slices, labels are edited on the items of single slices only.
    d_labelLineEdit = d_target.size() == 1 ? placeLineEdit(this, d_target.first()->label(), this,
                          &SetPieSliceParametersWidget::setLabel)
                                           : nullptr;
}

void SetPieSliceParametersWidget::initialize(const QString &label)
{
    setText(0, label);
    // Only the first slice is read; where the others differ, the rows do not show it.
    QPieSlice *slice = d_target.first();
    using Item = SetPieSliceParametersWidget;

    d_brushItem
        = addBrushItem(this, QStringLiteral("Brush"), slice->brush(), this, &Item::setBrush);
    d_penItem = addPenItem(this, QStringLiteral("Pen"), slice->pen(), this, &Item::setPen);
    d_explodedCheckBox = addCheckBoxRow(
        this, QStringLiteral("Exploded"), slice->isExploded(), this, &Item::setExploded);
    d_explodeDistanceFactorSpinBox
        = addDoubleSpinBoxRow(this, QStringLiteral("Explode distance factor"), 0.0, 1.0,
            slice->explodeDistanceFactor(), this, &Item::setExplodeDistanceFactor);

    QTreeWidgetItem *labelRow = addGroupRow(this, QStringLiteral("Label"));
    d_labelArmLengthFactorSpinBox
        = addDoubleSpinBoxRow(labelRow, QStringLiteral("Arm length factor"), 0.0, 1.0,
            slice->labelArmLengthFactor(), this, &Item::setLabelArmLengthFactor);
    d_labelColorWidget = addColorRow(
        labelRow, QStringLiteral("Color"), slice->labelColor(), this, &Item::setLabelColor);
    d_labelFontWidget = addFontRow(
        labelRow, QStringLiteral("Font"), slice->labelFont(), this, &Item::setLabelFont);

    d_labelPositionComboBox = new QComboBox;
    for (int index = 0; index < labelPositionCount; ++index)
        d_labelPositionComboBox->addItem(QString::fromLatin1(labelPositions[index]), index);
    d_labelPositionComboBox->setCurrentIndex(int(slice->labelPosition()));
    // Connected last. With the slot connected before the entries were added, the first entry would
    // signal index 0 and put the labels of all slices outside before the first slice's position
    // was read.
    connect(d_labelPositionComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &Item::setLabelPosition);
    addEditorRow(labelRow, QStringLiteral("Position"), d_labelPositionComboBox);

    d_labelVisibleCheckBox = addCheckBoxRow(
        labelRow, QStringLiteral("Visible"), slice->isLabelVisible(), this, &Item::setLabelVisible);
}
