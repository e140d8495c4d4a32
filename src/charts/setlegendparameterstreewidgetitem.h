/*
 * Declares a tree item that gives a chart legend one row or sub-item per property. Callers
 * construct it or call setLegend; the private slots are the targets of the editors' change
 * signals, and initialize connects them.
 */
#ifndef SETLEGENDPARAMETERSTREEWIDGETITEM_H
#define SETLEGENDPARAMETERSTREEWIDGETITEM_H

#include "appearanceeditoritem.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>

// Declarations are enough for these, as the class only holds pointers to them.
class QCheckBox;
class QComboBox;
class SelectColorWidget;
class SelectFontWidget;
class SetBrushParametersTreeWidgetItem;
class SetPenParametersTreeWidgetItem;

namespace QtCharts {
class QLegend;
}

// Edits a chart's legend in place: every edit is one call of the legend's setter.
class SetLegendParametersTreeWidgetItem : public ObjectTreeWidgetItem<QtCharts::QLegend *>
{
    Q_OBJECT

public:
    SetLegendParametersTreeWidgetItem(
        QTreeWidget *parent, const QString &label, QtCharts::QLegend *legend);
    SetLegendParametersTreeWidgetItem(
        QTreeWidgetItem *parent, const QString &label, QtCharts::QLegend *legend);

public slots:
    // A null legend leaves the item empty.
    void setLegend(QString label, QtCharts::QLegend *legend);

private slots:
    // Takes an index into the alignment table of the .cpp, not a Qt::Alignment value; an index
    // outside it is ignored.
    void setAlignment(int index);
    void setBackgroundVisible(bool visible);
    void setBorderColor(QColor color);
    void setBrush(QBrush brush);
    void setFont(QFont font);
    void setLabelBrush(QBrush brush);
    void setPen(QPen pen);
    void setReverseMarkers(bool reverse);
    void setShowToolTips(bool show);
    void setVisible(bool visible);

private:
    void initialize(const QString &label) override;

    // The constructors give these pointers no start value; initialize fills all ten. They are
    // usable only while the item has a legend and its rows.
    QComboBox *d_alignmentComboBox;
    QCheckBox *d_backgroundVisibleCheckBox;
    SelectColorWidget *d_borderColorWidget;
    SetBrushParametersTreeWidgetItem *d_brushItem;
    SelectFontWidget *d_fontWidget;
    SetBrushParametersTreeWidgetItem *d_labelBrushItem;
    SetPenParametersTreeWidgetItem *d_penItem;
    QCheckBox *d_reverseMarkersCheckBox;
    QCheckBox *d_showToolTipsCheckBox;
    QCheckBox *d_visibleCheckBox;
};

#endif // SETLEGENDPARAMETERSTREEWIDGETITEM_H
