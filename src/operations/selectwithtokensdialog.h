/*
 * Declares the form for selecting identifiers by tokens, on top of a base that handles orientation
 * and candidate identifiers. The widgets come into being in initializeWidgets, are refreshed by
 * the orientation hook and are read by initializeParameters, so those steps have to run in that
 * order.
 */
#ifndef SELECTWITHTOKENSDIALOG_H
#define SELECTWITHTOKENSDIALOG_H

#include "selectidentifiersdialog.h"

class ComboBoxBuildingBlockWidget;
class ItemsSelectorBuildingBlockWidget;
class SelectDelimiterBuildingBlockWidget;
class TextEditBuildingBlockWidget;

// The orientation, the candidate identifiers, how tokens match, where they are searched and the
// pasted tokens with their delimiter, of one selection with tokens.
class SelectWithTokensDialog : public SelectIdentifiersDialog
{
    Q_OBJECT

public:
    SelectWithTokensDialog(QWidget *parent, const QString &title,
        const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
        bool showSelectedOnly);
    ~SelectWithTokensDialog() override;

    void initializeWidgets() override;
    void initializeParameters() override;

    // These accessors hand out the dialog's own widgets, not copies; the pointers are null until
    // initializeWidgets has run.
    ComboBoxBuildingBlockWidget *modeBlock() const;
    ComboBoxBuildingBlockWidget *caseSensitivityBlock() const;
    ComboBoxBuildingBlockWidget *applyToIdentifiersBlock() const;
    ItemsSelectorBuildingBlockWidget *annotationLabelsBlock() const;
    TextEditBuildingBlockWidget *tokensBlock() const;
    SelectDelimiterBuildingBlockWidget *delimiterBlock() const;

protected:
    void orientationChangedHook(BaseMatrix::Orientation orientation) override;

private:
    // Set in initializeWidgets, with this dialog passed as parent; the destructor deletes the
    // parameters but none of these.
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_mode = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_caseSensitivity = nullptr;
    ComboBoxBuildingBlockWidget *d_comboBoxBuildingBlockWidget_applyToIdentifiers = nullptr;
    ItemsSelectorBuildingBlockWidget *d_itemsSelectorBuildingBlockWidget_annotationLabels = nullptr;
    TextEditBuildingBlockWidget *d_textEditBuildingBlockWidget_tokensToMatch = nullptr;
    SelectDelimiterBuildingBlockWidget *d_selectDelimiterBuildingBlockWidget = nullptr;
};

#endif // SELECTWITHTOKENSDIALOG_H
