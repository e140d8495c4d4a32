#ifndef APPEARANCEEDITORROWS_H
#define APPEARANCEEDITORROWS_H

// Rows of the object items whose editor is a colour or font widget, or which are a nested brush
// or pen item. Each editor is filled before it is connected to the receiver's slot, and a nested
// item is connected right after it is created, so building a row writes nothing.

#include "appearanceeditoritem.h"
#include "plotvaluebounds.h"
#include "selectcolorwidget.h"
#include "selectfontwidget.h"
#include "setbrushparameterstreewidgetitem.h"
#include "setpenparameterstreewidgetitem.h"

#include <QLineEdit>

// An editor of the item's own label in the item's own value column; only typing is reported.
template <typename Receiver>
QLineEdit *placeLineEdit(
    QTreeWidgetItem *row, const QString &text, Receiver *receiver, void (Receiver::*slot)(QString))
{
    auto *lineEdit = new QLineEdit(text);
    lineEdit->setMaxLength(PlotValueBounds::textLength);
    QObject::connect(lineEdit, &QLineEdit::textEdited, receiver, slot);
    placeEditor(row, lineEdit);
    return lineEdit;
}

// Only typing is reported, each keystroke with the whole text.
template <typename Receiver>
QLineEdit *addLineEditRow(QTreeWidgetItem *parent, const QString &label, const QString &text,
    Receiver *receiver, void (Receiver::*slot)(QString))
{
    auto *lineEdit = new QLineEdit(text);
    lineEdit->setMaxLength(PlotValueBounds::textLength);
    QObject::connect(lineEdit, &QLineEdit::textEdited, receiver, slot);
    addEditorRow(parent, label, lineEdit);
    return lineEdit;
}

template <typename Receiver>
SelectColorWidget *addColorRow(QTreeWidgetItem *parent, const QString &label, const QColor &color,
    Receiver *receiver, void (Receiver::*slot)(QColor))
{
    auto *widget = new SelectColorWidget(nullptr, color);
    QObject::connect(widget, &SelectColorWidget::colorSelected, receiver, slot);
    addEditorRow(parent, label, widget);
    return widget;
}

template <typename Receiver>
SelectFontWidget *addFontRow(QTreeWidgetItem *parent, const QString &label, const QFont &font,
    Receiver *receiver, void (Receiver::*slot)(QFont))
{
    auto *widget = new SelectFontWidget(nullptr, font);
    QObject::connect(widget, &SelectFontWidget::currentFontChanged, receiver, slot);
    addEditorRow(parent, label, widget);
    return widget;
}

// A title and its font: the longer the text, the smaller the largest font, and the other way
// round, within what a plot file may hold.
inline void boundTextByFont(QLineEdit *text, SelectFontWidget *font)
{
    const auto fitText = [text](const QFont &current) {
        const double size = qMax(1.0, PlotValueBounds::fontSize(current));
        text->setMaxLength(qMin(PlotValueBounds::textLength,
            qMax(1, int(PlotValueBounds::pointSizeTimesLength / size))));
    };
    const auto fitFont = [font](const QString &current) {
        font->setLargestPointSize(
            int(PlotValueBounds::pointSizeTimesLength / qMax(1, current.size())));
    };
    fitText(font->currentFont());
    fitFont(text->text());
    QObject::connect(font, &SelectFontWidget::currentFontChanged, text, fitText);
    QObject::connect(text, &QLineEdit::textChanged, font, fitFont);
}

template <typename Receiver>
SetBrushParametersTreeWidgetItem *addBrushItem(QTreeWidgetItem *parent, const QString &label,
    const QBrush &brush, Receiver *receiver, void (Receiver::*slot)(QBrush))
{
    auto *item = new SetBrushParametersTreeWidgetItem(parent, label, brush);
    QObject::connect(item, &SetBrushParametersTreeWidgetItem::currentBrushChanged, receiver, slot);
    return item;
}

template <typename Receiver>
SetPenParametersTreeWidgetItem *addPenItem(QTreeWidgetItem *parent, const QString &label,
    const QPen &pen, Receiver *receiver, void (Receiver::*slot)(QPen))
{
    auto *item = new SetPenParametersTreeWidgetItem(parent, label, pen);
    QObject::connect(item, &SetPenParametersTreeWidgetItem::currentPenChanged, receiver, slot);
    return item;
}

#endif // APPEARANCEEDITORROWS_H
