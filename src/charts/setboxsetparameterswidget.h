#ifndef SETBOXSETPARAMETERSWIDGET_H
#define SETBOXSETPARAMETERSWIDGET_H

#include "appearanceeditoritem.h"

#include <QBrush>
#include <QPen>

class QLineEdit;
class SetBrushParametersTreeWidgetItem;
class SetPenParametersTreeWidgetItem;

namespace QtCharts {
class QBoxSet;
}

// A tree item, despite its name: edits one box set in place, its label in the item's own value
// column.
class SetBoxSetParametersWidget : public ObjectTreeWidgetItem<QtCharts::QBoxSet *>
{
    Q_OBJECT

public:
    SetBoxSetParametersWidget(QTreeWidget *parent, const QString &label, QtCharts::QBoxSet *boxSet);
    SetBoxSetParametersWidget(
        QTreeWidgetItem *parent, const QString &label, QtCharts::QBoxSet *boxSet);

public slots:
    // Rebuilds the rows and sets every editor once more, which writes the box set's own brush
    // and pen back into it. A null box set leaves the item empty.
    void setBoxSet(QString label, QtCharts::QBoxSet *boxSet);

private slots:
    void setBrush(QBrush brush);
    void setLabel(QString label);
    void setPen(QPen pen);

private:
    void initialize(const QString &label) override;
    void placeOwnEditor() override;

    SetBrushParametersTreeWidgetItem *d_brushItem;
    QLineEdit *d_labelLineEdit;
    SetPenParametersTreeWidgetItem *d_penItem;
};

#endif // SETBOXSETPARAMETERSWIDGET_H
