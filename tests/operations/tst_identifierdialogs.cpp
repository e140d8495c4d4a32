/*
 * Operates the four identifier dialogs through their embedded widgets and checks the parameter
 * record that each prepares for its worker. A test builds a dialog on the small dataset below,
 * sets combo boxes, line edits and check boxes as a user would, calls parameters() and casts the
 * result to the worker's own record type. The dialogs also keep values in the application
 * settings, through which one dialog reaches the next. The settings are therefore cleared before
 * each test, and tests about restored values create two dialogs in turn.
 */
#include "../dialogs/testdialog.h"
#include "identifiertesthelpers.h"

#include "comboboxbuildingblockwidget.h"
#include "deduplicateidentifiersdialog.h"
#include "deduplicateidentifiersworkerclass.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "lineeditbuildingblockwidget.h"
#include "modifyidentifiersbasedonregexpdialog.h"
#include "modifyidentifiersbasedonregexpworkerclass.h"
#include "orientationbuildingblockwidget.h"
#include "replaceidentifiersdialog.h"
#include "replaceidentifiersworkerclass.h"
#include "selectdelimiterbuildingblockwidget.h"
#include "spinboxbuildingblockwidget.h"
#include "splitidentifiersdialog.h"
#include "splitidentifiersworkerclass.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

#include <memory>

using namespace IdentifierTests;

namespace {

// Goes through the data table as an int. The switches below name the first three kinds and leave
// Deduplicate to their default branch.
enum Kind { Split, Modify, Replace, Deduplicate };

// Rows A, B, C with B deselected; columns c0; "sym" on the rows, "group" and "batch" on the
// column.
QSharedPointer<BaseDataset> dataset()
{
    QSharedPointer<BaseDataset> dataset = rowDataset({ "A", "B", "C" });
    // Index 1 is "B", so a dialog limited to the selection offers "A" and "C" with the indexes 0
    // and 2.
    dataset->header(BaseMatrix::row).setSelectionStatus(1, false);
    dataset->annotations(BaseMatrix::row).appendValue("A", QStringLiteral("sym"), "a");
    // "group" is added before "batch", the order in which replaceLabelsFollowTheOrientation
    // expects the labels.
    dataset->annotations(BaseMatrix::column).appendValue("c0", QStringLiteral("group"), 1);
    dataset->annotations(BaseMatrix::column).appendValue("c0", QStringLiteral("batch"), 2);
    return dataset;
}

// Returns the common base so that frame can treat the four dialogs alike; the caller owns the
// dialog, which has no parent widget. The third argument is the name for the settings, and frame
// compares it with its data row.
std::unique_ptr<BaseIdentifiersDialog> makeDialog(
    int kind, const QSharedPointer<BaseDataset> &dataset, bool selectedOnly)
{
    switch (kind) {
    case Split:
        return std::make_unique<SplitIdentifiersDialog>(
            nullptr, "Split identifiers", "splitIdentifiersDialog", dataset, selectedOnly);
    case Modify:
        return std::make_unique<ModifyIdentifiersBasedOnRegExpDialog>(
            nullptr, "Modify", "modifyIdentifiersBasedOnRegExpDialog", dataset, selectedOnly);
    case Replace:
        return std::make_unique<ReplaceIdentifiersDialog>(
            nullptr, "Replace", "replaceIdentifiersDialog", dataset, selectedOnly);
    default:
        return std::make_unique<DeduplicateIdentifiersDialog>(
            nullptr, "Deduplicate", "deduplicateIdentifiersDialog", dataset, selectedOnly);
    }
}

// Looks the check box up by its object name. The result is null if the block has no such child,
// and the callers click it without a check, so the name must match the widget's.
QCheckBox *box(QWidget *block, const char *name)
{
    return block->findChild<QCheckBox *>(QLatin1String(name));
}

QStringList labelsOf(QComboBox *comboBox)
{
    QStringList items;
    for (int i = 0; i < comboBox->count(); ++i)
        items.append(comboBox->itemText(i));
    return items;
}

} // namespace

class TestIdentifierDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, whereas init runs before each test function and before each
    // data row of frame.
    void initTestCase();
    void init();
    void frame_data();
    void frame();
    void splitParameters();
    void modifyParameters();
    void modifyLiveCheck();
    void replaceLabelsFollowTheOrientation();
    void deduplicateParameters();
};

void TestIdentifierDialogs::initTestCase()
{
    TestSettings::setUpApplication();
}

void TestIdentifierDialogs::init()
{
    // Values stored by one test must not turn up as defaults in the next. Within a test nothing is
    // cleared, so a second dialog there does see what the first one stored.
    TestSettings::clear();
}

void TestIdentifierDialogs::frame_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("settings");
    QTest::newRow("split") << int(Split) << "splitIdentifiersDialog";
    QTest::newRow("modify") << int(Modify) << "modifyIdentifiersBasedOnRegExpDialog";
    QTest::newRow("replace") << int(Replace) << "replaceIdentifiersDialog";
    QTest::newRow("deduplicate") << int(Deduplicate) << "deduplicateIdentifiersDialog";
}

// Checks what the four dialogs have in common: settings name, list of identifiers, reaction to the
// orientation and the common parameter fields.
void TestIdentifierDialogs::frame()
{
    QFETCH(int, kind);
    QFETCH(QString, settings);
    // A choice stored by an earlier dialog is not restored: the list starts with nothing chosen.
    {
        // The inner block destroys this dialog before the next one is created, so anything it
        // stores on closing is already in the settings by then.
        const std::unique_ptr<BaseIdentifiersDialog> earlier = makeDialog(kind, dataset(), false);
        earlier->identifiersBlock()->selectedModel()->setItemsIdentifierAndNumber({ "A" }, { 0 });
    }

    const QSharedPointer<BaseDataset> data = dataset();
    const std::unique_ptr<BaseIdentifiersDialog> dialog = makeDialog(kind, data, true);
    QCOMPARE(dialog->identifierForSettings(), settings);
    ItemsSelectorBuildingBlockWidget *identifiers = dialog->identifiersBlock();
    // The numbers are positions in the dataset, not in the list: "C" keeps index 2 although the
    // deselected "B" is left out.
    QCOMPARE(identifiers->notSelectedModel()->itemsIdentifierAndNumber(),
        (PairOfQStringListAndIntList { { "A", "C" }, { 0, 2 } }));
    QVERIFY(identifiers->selectedModel()->itemsIdentifierAndNumber().first.isEmpty());

    dialog->show();
    // Choosing the column orientation replaces the offered rows with the single column "c0".
    box(dialog->orientationBlock(), "checkBox_column")->click();
    QCOMPARE(identifiers->notSelectedModel()->itemsIdentifierAndNumber(),
        (PairOfQStringListAndIntList { { "c0" }, { 0 } }));

    identifiers->selectedModel()->setItemsIdentifierAndNumber({ "c0" }, { 0 });
    // Called for its effect of filling d_parameters; the returned pointer is not needed, as the
    // record is read through the member below.
    dialog->parameters();
    // Every record carries the three common fields under the same names.
    BaseIdentifiersWorkerClass::CommonParameters common;
    // A static_cast is not checked at run time, so the kind has to pick exactly the record type
    // that belongs to the dialog. The template then copes with four unrelated types because they
    // use the same field names.
    switch (kind) {
    case Split:
        common = BaseIdentifiersWorkerClass::commonParameters(
            *static_cast<SplitIdentifiersWorkerClass::Parameters *>(dialog->d_parameters));
        break;
    case Modify:
        common = BaseIdentifiersWorkerClass::commonParameters(
            *static_cast<ModifyIdentifiersBasedOnRegExpWorkerClass::Parameters *>(
                dialog->d_parameters));
        break;
    case Replace:
        common = BaseIdentifiersWorkerClass::commonParameters(
            *static_cast<ReplaceIdentifiersWorkerClass::Parameters *>(dialog->d_parameters));
        break;
    default:
        common = BaseIdentifiersWorkerClass::commonParameters(
            *static_cast<DeduplicateIdentifiersWorkerClass::Parameters *>(dialog->d_parameters));
    }
    QCOMPARE(common.baseDataset, data);
    QCOMPARE(common.orientation, BaseMatrix::column);
    QCOMPARE(common.identifiersAndIndexes, (PairOfQStringListAndIntList { { "c0" }, { 0 } }));
}

void TestIdentifierDialogs::splitParameters()
{
    SplitIdentifiersDialog dialog(nullptr, "Split", "splitIdentifiersDialog", dataset(), false);
    SelectDelimiterBuildingBlockWidget *delimiter = dialog.delimiterBlock();
    // Index 0 is the custom delimiter, the kind for which the text and the check box matter. An
    // unchecked box means case insensitive.
    delimiter->pointerToInternalComboBox()->setCurrentIndex(0);
    delimiter->pointerToInternalLineEdit()->setText(QStringLiteral("|"));
    delimiter->pointerToInternalCheckBox()->setChecked(false);
    QSpinBox *spinBox = dialog.numberOfTokenToKeepBlock()->pointerToInternalSpinBox();
    // Parts count from 1, so the spin box must not offer 0.
    QCOMPARE(spinBox->minimum(), 1);
    QCOMPARE(spinBox->maximum(), 100);
    spinBox->setValue(3);

    auto *p = static_cast<SplitIdentifiersWorkerClass::Parameters *>(dialog.parameters());
    QCOMPARE(p->delimiterType, SelectDelimiterBuildingBlockWidget::Custum);
    QCOMPARE(p->delimiter, QStringLiteral("|"));
    QCOMPARE(p->caseSensitivity, Qt::CaseInsensitive);
    QCOMPARE(p->numberOfTokenToKeep, 3);

    // Index 5 is white space. The record must now hold the pattern for it and not the "|" typed
    // earlier.
    delimiter->pointerToInternalComboBox()->setCurrentIndex(5);
    // The record reflects the widgets at the time of the call, so it is requested again after the
    // change.
    p = static_cast<SplitIdentifiersWorkerClass::Parameters *>(dialog.parameters());
    QCOMPARE(p->delimiterType, SelectDelimiterBuildingBlockWidget::Whitespace);
    QCOMPARE(p->delimiter, QStringLiteral("\\s+"));
}

void TestIdentifierDialogs::modifyParameters()
{
    {
        // The first dialog lives in a block of its own so that it is gone, with its values stored,
        // before the second one reads them.
        ModifyIdentifiersBasedOnRegExpDialog dialog(
            nullptr, "Modify", "modifyIdentifiersBasedOnRegExpDialog", dataset(), false);
        QCOMPARE(labelsOf(dialog.patternSyntaxBlock()->pointerToInternalComboBox()),
            (QStringList { "Regular expression", "Wildcard", "Fixed string" }));
        QCOMPARE(labelsOf(dialog.caseSensitivityBlock()->pointerToInternalComboBox()),
            (QStringList { "Case insensitive", "Case sensitive" }));
        // A text chosen to tell the syntaxes apart: "*abc" is a valid wildcard, but as a regular
        // expression its star has nothing to repeat.
        dialog.patternBlock()->pointerToInternalLineEdit()->setText(QStringLiteral("*abc"));
        dialog.patternSyntaxBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
        dialog.caseSensitivityBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
        dialog.stringToReplaceWithBlock()->pointerToInternalLineEdit()->setText("\\1");

        auto *p = static_cast<ModifyIdentifiersBasedOnRegExpWorkerClass::Parameters *>(
            dialog.parameters());
        QCOMPARE(p->regExp.pattern(), QStringLiteral("*abc"));
        QCOMPARE(p->regExp.patternSyntax(), QRegExp::Wildcard);
        QCOMPARE(p->regExp.caseSensitivity(), Qt::CaseSensitive);
        QCOMPARE(p->stringToReplaceWith, QStringLiteral("\\1"));
        // The wildcard pattern is valid for the command, whatever the live check shows.
        QVERIFY(p->regExp.isValid());
        dialog.patternSyntaxBlock()->pointerToInternalComboBox()->setCurrentIndex(2);
        p = static_cast<ModifyIdentifiersBasedOnRegExpWorkerClass::Parameters *>(
            dialog.parameters());
        QCOMPARE(p->regExp.patternSyntax(), QRegExp::FixedString);
    }
    // All four values come back in the next dialog.
    ModifyIdentifiersBasedOnRegExpDialog dialog(
        nullptr, "Modify", "modifyIdentifiersBasedOnRegExpDialog", dataset(), false);
    QCOMPARE(dialog.patternBlock()->pointerToInternalLineEdit()->text(), QStringLiteral("*abc"));
    // The last choice counts: the syntax was moved from 1 (wildcard) to 2 (fixed string) before
    // the first dialog closed.
    QCOMPARE(dialog.patternSyntaxBlock()->pointerToInternalComboBox()->currentIndex(), 2);
    QCOMPARE(dialog.caseSensitivityBlock()->pointerToInternalComboBox()->currentIndex(), 1);
    QCOMPARE(dialog.stringToReplaceWithBlock()->pointerToInternalLineEdit()->text(),
        QStringLiteral("\\1"));
}

void TestIdentifierDialogs::modifyLiveCheck()
{
    // The exact style sheet the dialog sets for an invalid pattern. A valid one is expected to
    // reset it to an empty string, not to another colour.
    const QString red = QStringLiteral("color: rgb(255, 0, 0);");
    {
        ModifyIdentifiersBasedOnRegExpDialog dialog(
            nullptr, "Modify", "modifyIdentifiersBasedOnRegExpDialog", dataset(), false);
        QLineEdit *edit = dialog.patternBlock()->pointerToInternalLineEdit();
        // The keys are sent one by one because the check reacts to typing; the end of this test
        // shows that text filled in by the dialog itself is not marked.
        QTest::keyClicks(edit, QStringLiteral("("));
        QCOMPARE(edit->styleSheet(), red);
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("abc"));
        QCOMPARE(edit->styleSheet(), QString());
        // The check always reads the text as a regular expression.
        dialog.patternSyntaxBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("*abc"));
        QCOMPARE(edit->styleSheet(), red);
    }
    ModifyIdentifiersBasedOnRegExpDialog dialog(
        nullptr, "Modify", "modifyIdentifiersBasedOnRegExpDialog", dataset(), false);
    QLineEdit *edit = dialog.patternBlock()->pointerToInternalLineEdit();
    QCOMPARE(edit->text(), QStringLiteral("*abc"));
    // The restored "*abc" is the text that turned red when typed, yet it shows no mark here
    // because nobody has edited it in this dialog.
    QCOMPARE(edit->styleSheet(), QString());
}

// The labels on offer must match the chosen dimension, since a label known only to the rows would
// define no identifiers for the columns.
void TestIdentifierDialogs::replaceLabelsFollowTheOrientation()
{
    ReplaceIdentifiersDialog dialog(
        nullptr, "Replace", "replaceIdentifiersDialog", dataset(), false);
    QComboBox *labels = dialog.annotationLabelBlock()->pointerToInternalComboBox();
    QCOMPARE(labelsOf(labels), QStringList { "sym" });
    dialog.show();
    box(dialog.orientationBlock(), "checkBox_column")->click();
    // The labels keep the order in which they were added; sorted, "batch" would come first. After
    // the change the first one becomes the current choice.
    QCOMPARE(labelsOf(labels), (QStringList { "group", "batch" }));
    QCOMPARE(labels->currentText(), QStringLiteral("group"));
    auto *p = static_cast<ReplaceIdentifiersWorkerClass::Parameters *>(dialog.parameters());
    QCOMPARE(p->annotationLabelDefiningNewIdentifiers, QStringLiteral("group"));
    QCOMPARE(p->orientation, BaseMatrix::column);

    // A dimension without labels leaves the list empty and the label empty.
    const QSharedPointer<BaseDataset> bare = rowDataset({ "A" });
    ReplaceIdentifiersDialog bareDialog(
        nullptr, "Replace", "replaceIdentifiersDialog", bare, false);
    QCOMPARE(bareDialog.annotationLabelBlock()->pointerToInternalComboBox()->count(), 0);
    p = static_cast<ReplaceIdentifiersWorkerClass::Parameters *>(bareDialog.parameters());
    // With no label to choose, the record carries an empty text and parameters() still returns a
    // usable record.
    QVERIFY(p->annotationLabelDefiningNewIdentifiers.isEmpty());
}

void TestIdentifierDialogs::deduplicateParameters()
{
    DeduplicateIdentifiersDialog dialog(
        nullptr, "Deduplicate", "deduplicateIdentifiersDialog", dataset(), false);
    QComboBox *mode = dialog.modeBlock()->pointerToInternalComboBox();
    QCOMPARE(labelsOf(mode),
        (QStringList { "Keep random duplicate identifier", "Keep first of duplicate identifiers",
            "Keep last of duplicate identifiers" }));
    // The index in the list is passed on unchanged as the mode: 0 random, 1 first, 2 last.
    // Reordering the entries without adapting the worker's numbers would make it keep the wrong
    // duplicates.
    for (int i = 0; i < 3; ++i) {
        mode->setCurrentIndex(i);
        QCOMPARE(
            static_cast<DeduplicateIdentifiersWorkerClass::Parameters *>(dialog.parameters())->mode,
            i);
    }
}

// Widgets need a full QApplication, so this test uses the GUI main, unlike the command tests.
QTEST_MAIN(TestIdentifierDialogs)
#include "tst_identifierdialogs.moc"
