#ifndef SETPENPARAMETERSTREEWIDGETITEM_H
#define SETPENPARAMETERSTREEWIDGETITEM_H

#include "appearanceeditoritem.h"

#include <QColor>
#include <QPen>

class QSpinBox;
class SelectColorWidget;
class SelectPenCapStyleWidget;
class SelectPenJoinStyleWidget;
class SelectPenStyleWidget;

// Edits a copy of a pen: cap style, colour, join style, style and integer width. After every
// edit it reports the whole pen; it never touches a chart object itself.
class SetPenParametersTreeWidgetItem : public AppearanceEditorItem
{
    Q_OBJECT

public:
    SetPenParametersTreeWidgetItem(QTreeWidget *parent, const QString &label, const QPen &pen);
    SetPenParametersTreeWidgetItem(QTreeWidgetItem *parent, const QString &label, const QPen &pen);

    QPen currentPen() const;

public slots:
    void setCurrentPen(QPen pen);

signals:
    void currentPenChanged(QPen pen);

private slots:
    void setCapStyle(Qt::PenCapStyle capStyle);
    void setColor(QColor color);
    void setJoinStyle(Qt::PenJoinStyle joinStyle);
    void setStyle(Qt::PenStyle style);
    void setWidth(int width);

private:
    void initialize(const QString &label, const QPen &pen);

    QPen d_currentPen;
    SelectColorWidget *d_colorWidget;
    SelectPenCapStyleWidget *d_capStyleWidget;
    SelectPenJoinStyleWidget *d_joinStyleWidget;
    SelectPenStyleWidget *d_penStyleWidget;
    QSpinBox *d_widthSpinBox;
};

#endif // SETPENPARAMETERSTREEWIDGETITEM_H
