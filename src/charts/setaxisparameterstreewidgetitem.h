#ifndef SETAXISPARAMETERSTREEWIDGETITEM_H
#define SETAXISPARAMETERSTREEWIDGETITEM_H

#include "appearanceeditoritem.h"

#include <QBrush>
#include <QDateTime>
#include <QFont>
#include <QPen>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;
class QWidget;
class SelectFontWidget;
class SetBrushParametersTreeWidgetItem;
class SetPenParametersTreeWidgetItem;

namespace QtCharts {
class QAbstractAxis;
}

// Edits one axis of a chart in place. The rows depend on the axis's kind; the setters that only
// some kinds have test the kind and do nothing for the others.
class SetAxisParametersTreeWidgetItem : public ObjectTreeWidgetItem<QtCharts::QAbstractAxis *>
{
    Q_OBJECT

public:
    SetAxisParametersTreeWidgetItem(
        QTreeWidget *parent, const QString &label, QtCharts::QAbstractAxis *axis);
    SetAxisParametersTreeWidgetItem(
        QTreeWidgetItem *parent, const QString &label, QtCharts::QAbstractAxis *axis);

public slots:
    // A null axis leaves the item empty.
    void setAxis(QString label, QtCharts::QAbstractAxis *axis);

private slots:
    void SetGridLinePen(QPen pen);
    void setGridLineVisible(bool visible);
    void setMinorGridLinePen(QPen pen);
    void setMinorGridLineVisible(bool visible);
    void setLabelsAngle(int angle);
    void setLabelsBrush(QBrush brush);
    void setLabelsFont(QFont font);
    void setLabelsVisible(bool visible);
    void setLinePen(QPen pen);
    void setLineVisible(bool visible);
    void setShadesBrush(QBrush brush);
    void setShadesPen(QPen pen);
    void setShadesVisible(bool visible);
    void setTitleBrush(QBrush brush);
    void setTitleFont(QFont font);
    void setTitleText(QString text);
    void setLabelFormat(QString format);
    void setMax(double max);
    void setMin(double min);
    void setMinorTickCount(int count);
    void setTickCount(int count);
    void setLabelsPosition(int index);
    void setMax(QDateTime max);
    void setMin(QDateTime min);
    void setBase(int base);

private:
    void initialize(const QString &label) override;
    // Whether a log axis of that base and range has no more ticks than a plot file may hold;
    // the editor's tool tip says why when not.
    bool logTicksFit(double base, double min, double max, QWidget *editor);

    SetPenParametersTreeWidgetItem *d_gridLinePenItem = nullptr;
    QCheckBox *d_gridLineVisibleCheckBox = nullptr;
    SetPenParametersTreeWidgetItem *d_minorGridLinePenItem = nullptr;
    QCheckBox *d_minorGridLineVisibleCheckBox = nullptr;
    QSpinBox *d_labelsAngleSpinBox = nullptr;
    SetBrushParametersTreeWidgetItem *d_labelsBrushItem = nullptr;
    SelectFontWidget *d_labelsFontWidget = nullptr;
    QCheckBox *d_labelsVisibleCheckBox = nullptr;
    SetPenParametersTreeWidgetItem *d_linePenItem = nullptr;
    QCheckBox *d_lineVisibleCheckBox = nullptr;
    SetBrushParametersTreeWidgetItem *d_shadesBrushItem = nullptr;
    SetPenParametersTreeWidgetItem *d_shadesPenItem = nullptr;
    QCheckBox *d_shadesVisibleCheckBox = nullptr;
    QLineEdit *d_titleTextLineEdit = nullptr;
    SetBrushParametersTreeWidgetItem *d_titleBrushItem = nullptr;
    SelectFontWidget *d_titleFontWidget = nullptr;
    QLineEdit *d_labelFormatLineEdit = nullptr;
    QDoubleSpinBox *d_maxSpinBox = nullptr;
    QDoubleSpinBox *d_minSpinBox = nullptr;
    QSpinBox *d_minorTickCountSpinBox = nullptr;
    QSpinBox *d_tickCountSpinBox = nullptr;
    QComboBox *d_labelsPositionComboBox = nullptr;
    QDateTimeEdit *d_maxDateTimeEdit = nullptr;
    QDateTimeEdit *d_minDateTimeEdit = nullptr;
    QSpinBox *d_baseSpinBox = nullptr;
};

#endif // SETAXISPARAMETERSTREEWIDGETITEM_H
