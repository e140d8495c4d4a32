/*
 * Declares a tree item for one chart series, with one slot per editable property and pointers to
 * the matching editors. Each private slot takes a single new value, such as a text, number, flag,
 * font or pen, so properties change one at a time. setSeries is the public way to give the item
 * another series, and the two overrides plug the class into ObjectTreeWidgetItem.
 */
#ifndef SETSERIESPARAMETERSTREEWIDGETITEM_H
#define SETSERIESPARAMETERSTREEWIDGETITEM_H

#include "appearanceeditoritem.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>

// Pointers are all that is held of these widgets, so declaring them is enough. QBrush, QColor,
// QFont and QPen are slot arguments passed by value, and the code moc generates needs their full
// types.
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;
class SelectColorWidget;
class SelectFontWidget;
class SetBrushParametersTreeWidgetItem;
class SetPenParametersTreeWidgetItem;

namespace QtCharts {
class QAbstractSeries;
}

// Edits one series of a chart in place, with its name in the item's own value column and one
// child item per bar set, box set or pie slice. The rows depend on the series's kind.
class SetSeriesParametersTreeWidgetItem : public ObjectTreeWidgetItem<QtCharts::QAbstractSeries *>
{
    Q_OBJECT

public:
    SetSeriesParametersTreeWidgetItem(
        QTreeWidget *parent, const QString &label, QtCharts::QAbstractSeries *series);
    SetSeriesParametersTreeWidgetItem(
        QTreeWidgetItem *parent, const QString &label, QtCharts::QAbstractSeries *series);

public slots:
    // A null series leaves the item empty.
    void setSeries(QString label, QtCharts::QAbstractSeries *series);

private slots:
    void setName(QString name);
    // moc treats const double & like double when it normalizes signatures, so these slots match
    // signals that carry a double.
    void setOpacity(const double &opacity);
    void setBrush(QBrush brush);
    void setPen(QPen pen);
    void setBarWidth(const double &width);
    void setLabelsAngle(int angle);
    void setLabelsFormat(QString format);
    void setLabelsPosition(int index);
    void setLabelsVisible(bool visible);
    void setMarkerShape(int index);
    void setMarkerSize(const double &size);
    void setBoxOutlineVisible(bool visible);
    void setBoxWidth(const double &width);
    void setPieEndAngle(const double &angle);
    void setPieStartAngle(const double &angle);
    void setHoleSize(const double &size);
    void setHorizontalPosition(const double &position);
    void setVerticalPosition(const double &position);
    // QPieSeries keeps the hole no larger than the pie, so setting either size can also change the
    // other.
    void setPieSize(const double &size);
    void setPointLabelsClipping(bool clipping);
    void setPointLabelsColor(QColor color);
    void setPointLabelsFont(QFont font);
    void setPointLabelsFormat(QString format);
    void setPointLabelsVisible(bool visible);

private:
    // A virtual call made in the base constructor would not reach this override, so it can take
    // effect only after that constructor is done.
    void initialize(const QString &label) override;
    void placeOwnEditor() override;

    // The editors start as null. Which rows exist depends on the series, so check a pointer before
    // using it.
    QDoubleSpinBox *d_opacitySpinBox = nullptr;
    QDoubleSpinBox *d_barWidthSpinBox = nullptr;
    QSpinBox *d_labelsAngleSpinBox = nullptr;
    QLineEdit *d_labelsFormatLineEdit = nullptr;
    QComboBox *d_labelsPositionComboBox = nullptr;
    QCheckBox *d_labelsVisibleCheckBox = nullptr;
    QLineEdit *d_nameLineEdit = nullptr;
    SetBrushParametersTreeWidgetItem *d_brushItem = nullptr;
    SetPenParametersTreeWidgetItem *d_penItem = nullptr;
    QCheckBox *d_pointLabelsClippingCheckBox = nullptr;
    SelectColorWidget *d_pointLabelsColorWidget = nullptr;
    SelectFontWidget *d_pointLabelsFontWidget = nullptr;
    QLineEdit *d_pointLabelsFormatLineEdit = nullptr;
    QCheckBox *d_pointLabelsVisibleCheckBox = nullptr;
    QComboBox *d_markerShapeComboBox = nullptr;
    QDoubleSpinBox *d_markerSizeSpinBox = nullptr;
    QCheckBox *d_boxOutlineVisibleCheckBox = nullptr;
    QDoubleSpinBox *d_boxWidthSpinBox = nullptr;
    QDoubleSpinBox *d_holeSizeSpinBox = nullptr;
    QDoubleSpinBox *d_horizontalPositionSpinBox = nullptr;
    QDoubleSpinBox *d_pieEndAngleSpinBox = nullptr;
    QDoubleSpinBox *d_pieSizeSpinBox = nullptr;
    QDoubleSpinBox *d_pieStartAngleSpinBox = nullptr;
    QDoubleSpinBox *d_verticalPositionSpinBox = nullptr;
};

#endif // SETSERIESPARAMETERSTREEWIDGETITEM_H
