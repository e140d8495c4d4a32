/*
 * Reads the lists of a plot dialog's selectors and combo boxes as plain identifiers and texts, in
 * model order, so that a test can compare them with string lists. The numbers paired with the
 * identifiers are dropped.
 */
#ifndef PLOTDIALOGPROBES_H
#define PLOTDIALOGPROBES_H

// What a user sees in the blocks of a plot dialog, and the orientation click.

#include "comboboxbuildingblockwidget.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QStringList>

inline QStringList offered(ItemsSelectorBuildingBlockWidget *selector)
{
    return selector->notSelectedModel()->itemsIdentifierAndNumber().first;
}

inline QStringList chosen(ItemsSelectorBuildingBlockWidget *selector)
{
    return selector->selectedModel()->itemsIdentifierAndNumber().first;
}

inline QStringList entries(ComboBoxBuildingBlockWidget *block)
{
    QStringList texts;
    QComboBox *box = block->pointerToInternalComboBox();
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

// Uses click() because it emits clicked as a user's click does; setChecked would emit only
// toggled.
inline void clickColumn(OrientationBuildingBlockWidget *block)
{
    block->findChild<QCheckBox *>(QStringLiteral("checkBox_column"))->click();
}

#endif // PLOTDIALOGPROBES_H
