/*
 * Shows the properties of a chart legend as editor rows below one tree item and writes each edit
 * straight into that legend. Both constructors and setLegend hand over to the base class, which
 * holds the legend in d_target; initialize then gives each editor its start value from the legend
 * and ties it to one slot. The slots pass the new value on to d_target with no apply step between.
 * Nothing here listens to the legend's own signals, so a change made to it elsewhere does not
 * reach the editors by itself.
 */
#include "setlegendparameterstreewidgetitem.h"

#include "appearanceeditorrows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QtCharts/QLegend>

using QtCharts::QLegend;

namespace {
struct AlignmentEntry
{
    const char *text;
    Qt::Alignment alignment;
};

// An entry's position is its index in the combo box, so initialize and setAlignment must read the
// same table: index 2 is "Left" in both.
const AlignmentEntry alignments[] = {
    { "Top", Qt::AlignTop },
    { "Bottom", Qt::AlignBottom },
    { "Left", Qt::AlignLeft },
    { "Right", Qt::AlignRight },
};
const int alignmentCount = int(sizeof alignments / sizeof alignments[0]);
} // namespace

SetLegendParametersTreeWidgetItem::SetLegendParametersTreeWidgetItem(
    QTreeWidget *parent, const QString &label, QLegend *legend)
    : ObjectTreeWidgetItem(parent, legend)
{
    // Called here rather than by the base constructor: while the base is under construction, a
    // virtual call would not reach this class's initialize.
    build(label);
}

SetLegendParametersTreeWidgetItem::SetLegendParametersTreeWidgetItem(
    QTreeWidgetItem *parent, const QString &label, QLegend *legend)
    : ObjectTreeWidgetItem(parent, legend)
{
    build(label);
}

void SetLegendParametersTreeWidgetItem::setLegend(QString label, QLegend *legend)
{
    retarget(label, legend);
}

void SetLegendParametersTreeWidgetItem::setAlignment(int index)
{
    // A combo box reports -1 when it has no current entry, which would read before the table.
    // Index 1 gives Qt::AlignBottom.
    if (index >= 0 && index < alignmentCount)
        d_target->setAlignment(alignments[index].alignment);
}

void SetLegendParametersTreeWidgetItem::setBackgroundVisible(bool visible)
{
    d_target->setBackgroundVisible(visible);
}

void SetLegendParametersTreeWidgetItem::setBorderColor(QColor color)
{
    d_target->setBorderColor(color);
}

void SetLegendParametersTreeWidgetItem::setBrush(QBrush brush)
{
    d_target->setBrush(brush);
}

void SetLegendParametersTreeWidgetItem::setFont(QFont font)
{
    d_target->setFont(font);
}

void SetLegendParametersTreeWidgetItem::setLabelBrush(QBrush brush)
{
    d_target->setLabelBrush(brush);
}

void SetLegendParametersTreeWidgetItem::setPen(QPen pen)
{
    // The pen item reports its whole pen after one field changes, so this replaces width, colour
    // and styles together.
    d_target->setPen(pen);
}

void SetLegendParametersTreeWidgetItem::setReverseMarkers(bool reverse)
{
    d_target->setReverseMarkers(reverse);
}

void SetLegendParametersTreeWidgetItem::setShowToolTips(bool show)
{
    d_target->setShowToolTips(show);
}

void SetLegendParametersTreeWidgetItem::setVisible(bool visible)
{
    d_target->setVisible(visible);
}

void SetLegendParametersTreeWidgetItem::initialize(const QString &label)
{
    setText(0, label);
    QLegend *legend = d_target;

    d_alignmentComboBox = new QComboBox;
    for (const AlignmentEntry &entry : alignments)
        d_alignmentComboBox->insertItem(d_alignmentComboBox->count(), QIcon(),
            QString::fromLatin1(entry.text), int(entry.alignment));
    // An alignment without an entry leaves "Top" shown and the legend as it is.
    for (int index = 0; index < alignmentCount; ++index)
        if (legend->alignment() == alignments[index].alignment)
            d_alignmentComboBox->setCurrentIndex(index);
    // Connected only after filling and selecting: the first entry put into an empty combo box
    // becomes current and signals index 0. With the slot already connected, a legend at the bottom
    // would be moved to the top before its alignment was read.
    connect(d_alignmentComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &SetLegendParametersTreeWidgetItem::setAlignment);
    addEditorRow(this, QStringLiteral("Alignment"), d_alignmentComboBox);

    d_backgroundVisibleCheckBox
        = addCheckBoxRow(this, QStringLiteral("Background visible"), legend->isBackgroundVisible(),
            this, &SetLegendParametersTreeWidgetItem::setBackgroundVisible);

    d_borderColorWidget = addColorRow(this, QStringLiteral("Border color"), legend->borderColor(),
        this, &SetLegendParametersTreeWidgetItem::setBorderColor);

    d_brushItem = addBrushItem(this, QStringLiteral("Brush"), legend->brush(), this,
        &SetLegendParametersTreeWidgetItem::setBrush);

    d_fontWidget = addFontRow(this, QStringLiteral("Font"), legend->font(), this,
        &SetLegendParametersTreeWidgetItem::setFont);

    d_labelBrushItem = addBrushItem(this, QStringLiteral("Label brush"), legend->labelBrush(), this,
        &SetLegendParametersTreeWidgetItem::setLabelBrush);

    d_penItem = addPenItem(this, QStringLiteral("Pen"), legend->pen(), this,
        &SetLegendParametersTreeWidgetItem::setPen);

    d_reverseMarkersCheckBox = addCheckBoxRow(this, QStringLiteral("Reverse markers"),
        legend->reverseMarkers(), this, &SetLegendParametersTreeWidgetItem::setReverseMarkers);
    d_showToolTipsCheckBox = addCheckBoxRow(this, QStringLiteral("Show tool tips"),
        legend->showToolTips(), this, &SetLegendParametersTreeWidgetItem::setShowToolTips);
    d_visibleCheckBox = addCheckBoxRow(this, QStringLiteral("Visible"), legend->isVisible(), this,
        &SetLegendParametersTreeWidgetItem::setVisible);
}
