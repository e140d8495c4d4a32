#ifndef SETBRUSHPARAMETERSTREEWIDGETITEM_H
#define SETBRUSHPARAMETERSTREEWIDGETITEM_H

#include "appearanceeditoritem.h"

#include <QBrush>
#include <QColor>

class SelectBrushStyleWidget;
class SelectColorWidget;

// Edits a copy of a brush: its colour and its style. After every edit it reports the whole
// brush; it never touches a chart object itself.
class SetBrushParametersTreeWidgetItem : public AppearanceEditorItem
{
    Q_OBJECT

public:
    SetBrushParametersTreeWidgetItem(
        QTreeWidget *parent, const QString &label, const QBrush &brush);
    SetBrushParametersTreeWidgetItem(
        QTreeWidgetItem *parent, const QString &label, const QBrush &brush);

    QBrush currentBrush() const;

public slots:
    void setCurrentBrush(QBrush brush);

signals:
    void currentBrushChanged(QBrush brush);

private slots:
    void setColor(QColor color);
    void setStyle(Qt::BrushStyle style);

private:
    void initialize(const QString &label, const QBrush &brush);

    QBrush d_currentBrush;
    SelectColorWidget *d_colorWidget;
    SelectBrushStyleWidget *d_brushStyleWidget;
};

#endif // SETBRUSHPARAMETERSTREEWIDGETITEM_H
