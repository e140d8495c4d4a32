/*
 * Declares the dialog that gathers a pattern and its replacement for modifying identifiers. It
 * adds its own widgets to those of the base dialog and writes their contents into the worker's
 * parameter struct when initializeParameters() is called.
 */
#ifndef MODIFYIDENTIFIERSBASEDONREGEXPDIALOG_H
#define MODIFYIDENTIFIERSBASEDONREGEXPDIALOG_H

#include "baseidentifiersdialog.h"

class ComboBoxBuildingBlockWidget;
class LineEditBuildingBlockWidget;

// The identifiers to modify, the pattern with its syntax and case sensitivity, and the text that
// replaces each match.
class ModifyIdentifiersBasedOnRegExpDialog : public BaseIdentifiersDialog
{
    Q_OBJECT

public:
    ModifyIdentifiersBasedOnRegExpDialog(QWidget *parent, const QString &title,
        const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
        bool selectedOnly);
    ~ModifyIdentifiersBasedOnRegExpDialog() override;

    // Reads the widgets as they are at the time of the call, so later edits reach the struct only
    // through another call.
    void initializeParameters() override;

    LineEditBuildingBlockWidget *patternBlock() const;
    ComboBoxBuildingBlockWidget *patternSyntaxBlock() const;
    ComboBoxBuildingBlockWidget *caseSensitivityBlock() const;
    LineEditBuildingBlockWidget *stringToReplaceWithBlock() const;

protected:
    void initializeCommandWidgets() override;

private slots:
    void lineEditBuildingBlockWidget_pattern_textChanged(const QString &text);

private:
    // The four blocks are null until initializeCommandWidgets() has run; the accessors return them
    // without a check.
    LineEditBuildingBlockWidget *d_lineEditBuildingBlockWidget_pattern = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_patternSyntax = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_caseSensitivity = nullptr;
    LineEditBuildingBlockWidget *d_lineEditBuildingBlockWidget_stringToReplaceWith = nullptr;
};

#endif // MODIFYIDENTIFIERSBASEDONREGEXPDIALOG_H
