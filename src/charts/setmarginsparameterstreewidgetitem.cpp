/*
 * Lets a user edit four margins in spin boxes while d_currentMargins keeps the current values. An
 * edit of one box reaches its slot, which changes that side of the copy and emits all four;
 * setCurrentMargins goes the other way, from a whole value to the boxes. The constructors run
 * initialize themselves, so the boxes exist before another method can be called.
 */
#include "setmarginsparameterstreewidgetitem.h"

SetMarginsParametersTreeWidgetItem::SetMarginsParametersTreeWidgetItem(
    QTreeWidget *parent, const QString &label, const QMargins &margins)
    : AppearanceEditorItem(parent)
    , d_currentMargins(margins)
{
    initialize(label, margins);
}

SetMarginsParametersTreeWidgetItem::SetMarginsParametersTreeWidgetItem(
    QTreeWidgetItem *parent, const QString &label, const QMargins &margins)
    : AppearanceEditorItem(parent)
    , d_currentMargins(margins)
{
    initialize(label, margins);
}

QMargins SetMarginsParametersTreeWidgetItem::currentMargins() const
{
    return d_currentMargins;
}

void SetMarginsParametersTreeWidgetItem::setCurrentMargins(QMargins margins)
{
    // Stored before the boxes are set, because a box whose value changes calls its slot, which
    // emits at once. Going from 1, 1, 1, 1 to left 5 and bottom 7, both of those signals already
    // carry the full new margins; stored last, the first would carry only the new left.
    d_currentMargins = margins;
    d_leftSpinBox->setValue(margins.left());
    d_topSpinBox->setValue(margins.top());
    d_rightSpinBox->setValue(margins.right());
    d_bottomSpinBox->setValue(margins.bottom());
    // Emitted even when no box changed, so a call is reported at least once.
    emit currentMarginsChanged(d_currentMargins);
}

void SetMarginsParametersTreeWidgetItem::setBottomMargin(int bottomMargin)
{
    d_currentMargins.setBottom(bottomMargin);
    emit currentMarginsChanged(d_currentMargins);
}

void SetMarginsParametersTreeWidgetItem::setLeftMargin(int leftMargin)
{
    d_currentMargins.setLeft(leftMargin);
    emit currentMarginsChanged(d_currentMargins);
}

void SetMarginsParametersTreeWidgetItem::setRightMargin(int rightMargin)
{
    d_currentMargins.setRight(rightMargin);
    emit currentMarginsChanged(d_currentMargins);
}

void SetMarginsParametersTreeWidgetItem::setTopMargin(int topMargin)
{
    d_currentMargins.setTop(topMargin);
    emit currentMarginsChanged(d_currentMargins);
}

void SetMarginsParametersTreeWidgetItem::initialize(const QString &label, const QMargins &margins)
{
    setText(0, label);
    d_bottomSpinBox = addSpinBoxRow(this, QStringLiteral("Bottom"), margins.bottom(), this,
        &SetMarginsParametersTreeWidgetItem::setBottomMargin);
    d_leftSpinBox = addSpinBoxRow(this, QStringLiteral("Left"), margins.left(), this,
        &SetMarginsParametersTreeWidgetItem::setLeftMargin);
    d_rightSpinBox = addSpinBoxRow(this, QStringLiteral("Right"), margins.right(), this,
        &SetMarginsParametersTreeWidgetItem::setRightMargin);
    d_topSpinBox = addSpinBoxRow(this, QStringLiteral("Top"), margins.top(), this,
        &SetMarginsParametersTreeWidgetItem::setTopMargin);
}
