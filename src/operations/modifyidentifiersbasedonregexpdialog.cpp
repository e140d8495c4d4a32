/*
 * Collects the settings for replacing pattern matches in identifiers and starts that operation.
 * The constructor allocates the parameter struct that the worker class defines and builds the
 * widgets; rows 2 to 5 of the grid take the pattern, its syntax, its case sensitivity and the
 * replacement. While the pattern is edited, its text turns red if it does not parse.
 * initializeParameters() turns the contents of the widgets into one QRegExp and one string in the
 * struct, which lives until the dialog is destroyed. The command function at the end pairs the
 * dialog with its worker.
 */
#include "modifyidentifiersbasedonregexpdialog.h"

#include "comboboxbuildingblockwidget.h"
#include "datasetcommand.h"
#include "lineeditbuildingblockwidget.h"
#include "modifyidentifiersbasedonregexpworkerclass.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QRegExp>

using Parameters = ModifyIdentifiersBasedOnRegExpWorkerClass::Parameters;

namespace {

// Any non-empty text makes a line edit block remember its text; the field starts empty.
const QString rememberText = QStringLiteral("remember");

} // namespace

ModifyIdentifiersBasedOnRegExpDialog::ModifyIdentifiersBasedOnRegExpDialog(QWidget *parent,
    const QString &title, const QString &identifierForSettings, QSharedPointer<BaseDataset> dataset,
    bool selectedOnly)
    : BaseIdentifiersDialog(parent, title, identifierForSettings, std::move(dataset), selectedOnly)
{
    // The pointer is untyped, so initializeParameters() and the destructor must cast it back to
    // exactly this struct.
    d_parameters = new Parameters;
    // Called from this constructor because virtual calls made while the base class is still being
    // constructed would not reach initializeCommandWidgets() of this class.
    setupWidgets();
}

ModifyIdentifiersBasedOnRegExpDialog::~ModifyIdentifiersBasedOnRegExpDialog()
{
    // The cast is needed: deleting through an untyped pointer would not run the destructors of the
    // strings, the QRegExp and the shared dataset pointer.
    delete static_cast<Parameters *>(d_parameters);
}

void ModifyIdentifiersBasedOnRegExpDialog::initializeCommandWidgets()
{
    d_lineEditBuildingBlockWidget_pattern = new LineEditBuildingBlockWidget(this,
        QStringLiteral("lineEditBuildingBlockWidget_pattern"),
        QStringLiteral("Regular expression pattern"), rememberText);
    d_gridLayout->addWidget(d_lineEditBuildingBlockWidget_pattern, 2, 0);
    // Texts and values are parallel lists, so a new syntax needs an entry in both at the same
    // position. initializeParameters() reads the value of the chosen row, and the worker needs a
    // matching case to log its name.
    d_comboBoxBuildingBlockWidget_patternSyntax = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_patternSyntax"),
        QStringLiteral("Select pattern syntax"),
        { QStringLiteral("Regular expression"), QStringLiteral("Wildcard"),
            QStringLiteral("Fixed string") },
        { int(QRegExp::RegExp2), int(QRegExp::Wildcard), int(QRegExp::FixedString) });
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_patternSyntax, 3, 0);
    d_comboBoxBuildingBlockWidget_caseSensitivity = new ComboBoxBuildingBlockWidget(this,
        QStringLiteral("comboBoxBuildingBlockWidget_caseSensitivity"),
        QStringLiteral("Select case sensitivity"),
        { QStringLiteral("Case insensitive"), QStringLiteral("Case sensitive") },
        { int(Qt::CaseInsensitive), int(Qt::CaseSensitive) });
    d_gridLayout->addWidget(d_comboBoxBuildingBlockWidget_caseSensitivity, 4, 0);
    // An empty text is a valid choice and removes the matches.
    d_lineEditBuildingBlockWidget_stringToReplaceWith = new LineEditBuildingBlockWidget(this,
        QStringLiteral("lineEditBuildingBlockWidget_stringToReplaceWith"),
        QStringLiteral("String to replace with"), rememberText);
    d_gridLayout->addWidget(d_lineEditBuildingBlockWidget_stringToReplaceWith, 5, 0);

    // textChanged is also emitted when code sets the text, unlike textEdited, so the colour
    // follows those changes too.
    connect(d_lineEditBuildingBlockWidget_pattern->pointerToInternalLineEdit(),
        &QLineEdit::textChanged, this,
        &ModifyIdentifiersBasedOnRegExpDialog::lineEditBuildingBlockWidget_pattern_textChanged);
}

void ModifyIdentifiersBasedOnRegExpDialog::lineEditBuildingBlockWidget_pattern_textChanged(
    const QString &text)
{
    // Always the regular-expression syntax, whatever row 3 says.
    const QRegExp regExp(text, Qt::CaseSensitive, QRegExp::RegExp);
    // The empty style sheet takes the red away again once the pattern parses. The colour is only a
    // cue: the text is kept as typed, and doWork() tests the final QRegExp itself.
    d_lineEditBuildingBlockWidget_pattern->pointerToInternalLineEdit()->setStyleSheet(
        regExp.isValid() ? QString() : QStringLiteral("color: rgb(255, 0, 0);"));
}

void ModifyIdentifiersBasedOnRegExpDialog::initializeParameters()
{
    auto *parameters = static_cast<Parameters *>(d_parameters);
    fillCommonParameters(*parameters);
    // The item data are the enum values as integers, hence the casts back. With "Wildcard" and
    // "Case sensitive" chosen, the pattern "a*" becomes QRegExp("a*", Qt::CaseSensitive,
    // QRegExp::Wildcard).
    parameters->regExp
        = QRegExp(d_lineEditBuildingBlockWidget_pattern->pointerToInternalLineEdit()->text(),
            Qt::CaseSensitivity(
                d_comboBoxBuildingBlockWidget_caseSensitivity->pointerToInternalComboBox()
                    ->currentData()
                    .toInt()),
            QRegExp::PatternSyntax(
                d_comboBoxBuildingBlockWidget_patternSyntax->pointerToInternalComboBox()
                    ->currentData()
                    .toInt()));
    parameters->stringToReplaceWith
        = d_lineEditBuildingBlockWidget_stringToReplaceWith->pointerToInternalLineEdit()->text();
}

LineEditBuildingBlockWidget *ModifyIdentifiersBasedOnRegExpDialog::patternBlock() const
{
    return d_lineEditBuildingBlockWidget_pattern;
}

ComboBoxBuildingBlockWidget *ModifyIdentifiersBasedOnRegExpDialog::patternSyntaxBlock() const
{
    return d_comboBoxBuildingBlockWidget_patternSyntax;
}

ComboBoxBuildingBlockWidget *ModifyIdentifiersBasedOnRegExpDialog::caseSensitivityBlock() const
{
    return d_comboBoxBuildingBlockWidget_caseSensitivity;
}

LineEditBuildingBlockWidget *ModifyIdentifiersBasedOnRegExpDialog::stringToReplaceWithBlock() const
{
    return d_lineEditBuildingBlockWidget_stringToReplaceWith;
}

namespace OperationCommands {

// Dialog and worker must be changed as a pair: the worker's constructor casts a void pointer to
// its own Parameters, so the compiler would not notice a dialog that fills another struct.
bool modifyIdentifiersBasedOnRegExp(QWidget *parent, QStatusBar *statusBar,
    const CurrentDataset &currentDataset, bool showSelectedOnly, const StartProcess &startProcess)
{
    return runDatasetCommand<ModifyIdentifiersBasedOnRegExpDialog,
        ModifyIdentifiersBasedOnRegExpWorkerClass>(parent, statusBar,
        QStringLiteral("could not modify identifiers with regular expression, no dataset selected"),
        QStringLiteral("Modify identifiers based on regular expression"),
        QStringLiteral("modifyIdentifiersBasedOnRegExpDialog"), currentDataset, showSelectedOnly,
        startProcess);
}

} // namespace OperationCommands
