#ifndef BUILDINGBLOCKPARTS_H
#define BUILDINGBLOCKPARTS_H

// Pieces shared by the hand-written forms of the building blocks.

#include <QFrame>
#include <QLabel>
#include <QString>

namespace BuildingBlockParts {

inline QString greyStyleSheet()
{
    return QStringLiteral("color: rgb(128, 128, 128);");
}

inline QString invalidPathStyleSheet()
{
    return QStringLiteral("color: rgb(255, 0, 0);");
}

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

} // namespace BuildingBlockParts

#endif // BUILDINGBLOCKPARTS_H
