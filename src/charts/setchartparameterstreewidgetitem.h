#ifndef SETCHARTPARAMETERSTREEWIDGETITEM_H
#define SETCHARTPARAMETERSTREEWIDGETITEM_H

#include "appearanceeditoritem.h"

#include <QBrush>
#include <QFont>
#include <QMargins>
#include <QPen>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QPolarChart>

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class SelectFontWidget;
class SetBrushParametersTreeWidgetItem;
class SetLegendParametersTreeWidgetItem;
class SetMarginsParametersTreeWidgetItem;
class SetPenParametersTreeWidgetItem;

namespace QtCharts {
class QChart;
}

// The names of the editor's axis rows: " value axis", " log value axis", ... by kind; an
// unknown kind gives an empty text.
QString axisKindText(QtCharts::QAbstractAxis::AxisType kind);
// "Left vertical value axis"; an alignment other than one side gives no alignment text.
QString cartesianAxisName(
    Qt::Alignment alignment, Qt::Orientation orientation, QtCharts::QAbstractAxis::AxisType kind);
// "Radial value axis"; an orientation other than radial or angular gives no orientation text.
QString polarAxisName(
    QtCharts::QPolarChart::PolarOrientations orientation, QtCharts::QAbstractAxis::AxisType kind);

// The root item of the plot appearance editor: edits the chart itself and holds the legend,
// axis and series items.
class SetChartParametersTreeWidgetItem : public ObjectTreeWidgetItem<QtCharts::QChart *>
{
    Q_OBJECT

public:
    SetChartParametersTreeWidgetItem(
        QTreeWidget *parent, const QString &label, QtCharts::QChart *chart);
    SetChartParametersTreeWidgetItem(
        QTreeWidgetItem *parent, const QString &label, QtCharts::QChart *chart);

public slots:
    // A null chart leaves the item empty.
    void setChart(QString label, QtCharts::QChart *chart);

private slots:
    void setBackgroundBrush(QBrush brush);
    void setBackgroundPen(QPen pen);
    void setBackgroundRoundness(double diameter);
    void setBackgroundVisible(bool visible);
    void setDropShadowEnabled(bool enabled);
    void setMargins(QMargins margins);
    void setPlotAreaBackgroundBrush(QBrush brush);
    void setPlotAreaBackgroundPen(QPen pen);
    void setPlotAreaBackgroundVisible(bool visible);
    void setTitle(QString title);
    void setTitleBrush(QBrush brush);
    void setTitleFont(QFont font);

private:
    void initialize(const QString &label) override;

    SetBrushParametersTreeWidgetItem *d_backgroundBrushItem = nullptr;
    SetPenParametersTreeWidgetItem *d_backgroundPenItem = nullptr;
    QDoubleSpinBox *d_backgroundRoundnessSpinBox = nullptr;
    QCheckBox *d_backgroundVisibleCheckBox = nullptr;
    QCheckBox *d_dropShadowCheckBox = nullptr;
    SetLegendParametersTreeWidgetItem *d_legendItem = nullptr;
    SetMarginsParametersTreeWidgetItem *d_marginsItem = nullptr;
    SetBrushParametersTreeWidgetItem *d_plotAreaBackgroundBrushItem = nullptr;
    SetPenParametersTreeWidgetItem *d_plotAreaBackgroundPenItem = nullptr;
    QCheckBox *d_plotAreaBackgroundVisibleCheckBox = nullptr;
    QLineEdit *d_titleLineEdit = nullptr;
    SetBrushParametersTreeWidgetItem *d_titleBrushItem = nullptr;
    SelectFontWidget *d_titleFontWidget = nullptr;
};

#endif // SETCHARTPARAMETERSTREEWIDGETITEM_H
