#ifndef VALUEEDITORFORMS_H
#define VALUEEDITORFORMS_H

// What the forms of the six value editor widgets have in common.

#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QMetaObject>
#include <QPixmap>
#include <QPolygonF>
#include <QString>
#include <QWidget>

namespace ValueEditorForms {

// Names and sizes the form as designed and gives it a layout without margins.
template <typename Layout>
Layout *beginForm(
    QWidget *form, const char *className, int width, int height, const char *layoutName)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QString::fromLatin1(className));
    form->resize(width, height);
    auto *layout = new Layout(form);
    layout->setObjectName(QString::fromLatin1(layoutName));
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

inline void retranslateForm(QWidget *form, const char *className)
{
    form->setWindowTitle(QCoreApplication::translate(className, "Form"));
}

inline void endForm(QWidget *form)
{
    QMetaObject::connectSlotsByName(form);
}

struct StyleEntry
{
    int value;
    const char *description;
};

// One entry per table row, in table order: the icon of the value, its description, and the
// value as int under Qt::UserRole.
template <typename Style, int N>
void addStyleEntries(QComboBox *comboBox, const StyleEntry (&entries)[N], QPixmap (*icon)(Style))
{
    for (const StyleEntry &entry : entries)
        comboBox->addItem(
            QIcon(icon(Style(entry.value))), QString::fromLatin1(entry.description), entry.value);
}

// The open polyline that the cap and join style icons draw.
inline QPolygonF styleIconPolyline()
{
    return QPolygonF(
        { QPointF(10, 90), QPointF(10, 10), QPointF(90, 10), QPointF(90, 50), QPointF(30, 50) });
}

} // namespace ValueEditorForms

#endif // VALUEEDITORFORMS_H
