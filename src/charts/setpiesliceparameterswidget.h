#ifndef SETPIESLICEPARAMETERSWIDGET_H
#define SETPIESLICEPARAMETERSWIDGET_H

#include "appearanceeditoritem.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPen>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class SelectColorWidget;
class SelectFontWidget;
class SetBrushParametersTreeWidgetItem;
class SetPenParametersTreeWidgetItem;

namespace QtCharts {
class QPieSlice;
}

// A tree item, despite its name: edits a list of pie slices together. Its editors show the
// first slice and every edit is written into each slice of the list; only a list of one slice
// gets an editor of its label.
class SetPieSliceParametersWidget : public ObjectTreeWidgetItem<QList<QtCharts::QPieSlice *>>
{
    Q_OBJECT

public:
    SetPieSliceParametersWidget(
        QTreeWidget *parent, const QString &label, QList<QtCharts::QPieSlice *> pieSlices);
    SetPieSliceParametersWidget(
        QTreeWidgetItem *parent, const QString &label, QList<QtCharts::QPieSlice *> pieSlices);

public slots:
    // Puts the slice in place of the first one and rebuilds the rows from it; then, as
    // updateSettings, writes its brush, pen and label font into every slice of the list. A null
    // slice, or an item without slices, leaves the item empty.
    void setPieSlice(QString label, QtCharts::QPieSlice *pieSlice);
    // Sets every editor once more to the first slice's values.
    void updateSettings();

private slots:
    void setBrush(QBrush brush);
    void setExplodeDistanceFactor(double factor);
    void setExploded(bool exploded);
    void setLabel(QString label);
    void setLabelArmLengthFactor(double factor);
    void setLabelColor(QColor color);
    void setLabelFont(QFont font);
    void setLabelPosition(int position);
    void setLabelVisible(bool visible);
    void setPen(QPen pen);

private:
    void initialize(const QString &label) override;
    void placeOwnEditor() override;

    QDoubleSpinBox *d_explodeDistanceFactorSpinBox;
    SetBrushParametersTreeWidgetItem *d_brushItem;
    QCheckBox *d_explodedCheckBox;
    QLineEdit *d_labelLineEdit;
    QDoubleSpinBox *d_labelArmLengthFactorSpinBox;
    SelectColorWidget *d_labelColorWidget;
    SelectFontWidget *d_labelFontWidget;
    QComboBox *d_labelPositionComboBox;
    QCheckBox *d_labelVisibleCheckBox;
    SetPenParametersTreeWidgetItem *d_penItem;
};

#endif // SETPIESLICEPARAMETERSWIDGET_H
