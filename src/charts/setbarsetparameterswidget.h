#ifndef SETBARSETPARAMETERSWIDGET_H
#define SETBARSETPARAMETERSWIDGET_H

#include "appearanceeditoritem.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>

class QLineEdit;
class SelectColorWidget;
class SelectFontWidget;
class SetBrushParametersTreeWidgetItem;
class SetPenParametersTreeWidgetItem;

namespace QtCharts {
class QBarSet;
}

// A tree item, despite its name: edits one bar set in place, its label in the item's own value
// column.
class SetBarSetParametersWidget : public ObjectTreeWidgetItem<QtCharts::QBarSet *>
{
    Q_OBJECT

public:
    SetBarSetParametersWidget(QTreeWidget *parent, const QString &label, QtCharts::QBarSet *barSet);
    SetBarSetParametersWidget(
        QTreeWidgetItem *parent, const QString &label, QtCharts::QBarSet *barSet);

public slots:
    // Rebuilds the rows and sets every editor once more, which writes the bar set's own brush,
    // label font and pen back into it. A null bar set leaves the item empty.
    void setBarSet(QString label, QtCharts::QBarSet *barSet);

private slots:
    void setBrush(QBrush brush);
    void setLabel(QString label);
    void setLabelColor(QColor color);
    void setLabelFont(QFont font);
    void setPen(QPen pen);

private:
    void initialize(const QString &label) override;
    void placeOwnEditor() override;

    SetBrushParametersTreeWidgetItem *d_brushItem;
    QLineEdit *d_labelLineEdit;
    SelectColorWidget *d_labelColorWidget;
    SelectFontWidget *d_labelFontWidget;
    SetPenParametersTreeWidgetItem *d_penItem;
};

#endif // SETBARSETPARAMETERSWIDGET_H
