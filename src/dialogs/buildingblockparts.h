/*
 * Supplies the label, line, style sheets and settings access that block widgets have in common. A
 * block derives its form from LabelledEditorForm or assembles one from createLabel() and
 * createLine(), then reads its last value with rememberedValue() and stores it with
 * rememberValue(). Both settings helpers open and close the group themselves, so callers pass the
 * full group path each time.
 */
#ifndef BUILDINGBLOCKPARTS_H
#define BUILDINGBLOCKPARTS_H

// Pieces shared by the hand-written forms of the building blocks.

#include <QFrame>
#include <QLabel>
#include <QSettings>
#include <QString>
#include <QVBoxLayout>

namespace BuildingBlockParts {

inline QString greyStyleSheet()
{
    return QStringLiteral("color: rgb(128, 128, 128);");
}

inline QString invalidPathStyleSheet()
{
    return QStringLiteral("color: rgb(255, 0, 0);");
}

// The parent owns the label, so callers keep the pointer without deleting it.
inline QLabel *createLabel(QWidget *parent, const QString &objectName, const QString &text,
    const QString &styleSheet = QString())
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setText(text);
    label->setStyleSheet(styleSheet);
    return label;
}

inline QFrame *createLine(QWidget *parent, const QString &objectName = QStringLiteral("line"),
    QFrame::Shape shape = QFrame::HLine)
{
    auto *line = new QFrame(parent);
    line->setObjectName(objectName);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The form of a value block: a label over a line over one editor, without gaps.
template <typename Editor> struct LabelledEditorForm
{
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *label = nullptr;
    QFrame *line = nullptr;
    Editor *editor = nullptr;

    // Every widget and the layout are made with form as parent, which deletes them; the struct
    // only points at them and may be deleted on its own. The pointers stay null until this has
    // run.
    void setupUi(QWidget *form, const QString &formName, const QString &editorName)
    {
        form->setObjectName(formName);
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        label = createLabel(form, QStringLiteral("label"), QStringLiteral("TextLabel"));
        verticalLayout->addWidget(label);
        line = createLine(form);
        verticalLayout->addWidget(line);
        editor = new Editor(form);
        editor->setObjectName(editorName);
        verticalLayout->addWidget(editor);
    }
};

// The value a block remembered under key in its settings group, when there is one.
inline bool rememberedValue(const QString &group, const QString &key, QVariant &value)
{
    // When the key is absent, value is left as the caller passed it and false is returned, so a
    // default can stand.
    QSettings settings;
    settings.beginGroup(group);
    const bool found = settings.contains(key);
    if (found)
        value = settings.value(key);
    settings.endGroup();
    return found;
}

inline void rememberValue(const QString &group, const QString &key, const QVariant &value)
{
    QSettings settings;
    settings.beginGroup(group);
    settings.setValue(key, value);
    settings.endGroup();
}

} // namespace BuildingBlockParts

#endif // BUILDINGBLOCKPARTS_H
