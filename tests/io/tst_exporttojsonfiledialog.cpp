/*
 * Checks a Qt dialog that gathers the choices for a JSON export, without running the export
 * itself. Each test opens the dialog on a small dataset, makes choices through its models and
 * widgets, and compares the lists offered, the parameter record or the stored settings with what
 * is expected. Entries move between lists by the models' own drag-and-drop calls, so the reactions
 * to a real drop are exercised too. Stored choices are cleared before each test, which keeps the
 * tests independent of their order.
 */
#include "comboboxbuildingblockwidget.h"
#include "dataset.h"
#include "exporttojsonfiledialog.h"
#include "exporttojsonfileworkerclass.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "pairofqstringlistandintlist.h"
#include "selectdirectorybuildingblockwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Pair = QPair<QStringList, QList<int>>;
using Parameters = ExportToJSONFileWorkerClass::Parameters;

namespace {

const QString identifier = QStringLiteral("exportToJSONFileDialog");

// Rows r0..r2 by columns c0..c3; c1 deselected. Column annotations "a" and "b": c0 = A/B,
// c1 = x"y, c2 and c3 have none. Row annotation "g".
QSharedPointer<BaseDataset> makeDataset()
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset->header(BaseMatrix::column).append(QStringList { "c0", "c1", "c2", "c3" });
    for (int r = 0; r < 3; ++r)
        dataset->appendVector<double>(
            QStringLiteral("r%1").arg(r), QVector<double> { 1, 2, 3, 4 }, BaseMatrix::row);
    // With c1 off, a dialog limited to selected entries offers c0, c2, c3 while their header
    // indexes stay 0, 2, 3, so list position and header index differ from c2 on.
    dataset->header(BaseMatrix::column).setSelectionStatus(1, false);
    Annotations &columns = dataset->annotations(BaseMatrix::column);
    columns.appendValue("c0", QStringLiteral("a"), QVariant("A"));
    columns.appendValue("c0", QStringLiteral("b"), QVariant("B"));
    // The embedded quote has to be stripped from label candidates. As c1 has no "b", it also
    // covers an item with just one of the two labels.
    columns.appendValue("c1", QStringLiteral("a"), QVariant("x\"y"));
    dataset->annotations(BaseMatrix::row).appendValue("r0", QStringLiteral("g"), QVariant("G"));
    return dataset;
}

std::unique_ptr<ExportToJSONFileDialog> openDialog(
    const QSharedPointer<BaseDataset> &dataset, bool selectedOnly = false)
{
    // The identifier is the same for all dialogs and starts their settings keys, which lets a
    // second dialog find what the first one stored. With a null parent the unique_ptr is the sole
    // owner.
    return std::make_unique<ExportToJSONFileDialog>(
        nullptr, QStringLiteral("Export to JSON file"), identifier, dataset, selectedOnly);
}

// Moves entries of the not-selected list to the end of the selected one, as a drop does: the
// payload arrives first, then the dragged rows leave.
void select(ItemsSelectorBuildingBlockWidget *selector, QList<int> rows)
{
    // Rows count within the list as it stands now, not within the dataset header: once row 2 (c2)
    // has left c0..c3, row 1 is c1 and row 2 is c3.
    ItemSelectorModel *from = selector->notSelectedModel();
    QModelIndexList indexes;
    for (int row : rows)
        indexes.append(from->index(row));
    // The caller owns the object that mimeData() returns, hence the unique_ptr. Row -1 with an
    // invalid parent below means a drop on the list itself, not between two entries.
    std::unique_ptr<QMimeData> data(from->mimeData(indexes));
    QVERIFY(selector->selectedModel()->dropMimeData(data.get(), Qt::MoveAction, -1, 0, {}));
    // Highest row first, because each removal shifts the rows after it: removing 0 and then 1
    // would take the entries that were at 0 and 2. The payload is built before this sort, so it
    // keeps the caller's order.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        QVERIFY(from->removeRows(row, 1));
}

QStringList offered(ItemsSelectorBuildingBlockWidget *selector)
{
    return selector->notSelectedModel()->itemsIdentifierAndNumber().first;
}

Parameters &recordOf(ExportToJSONFileDialog &dialog)
{
    // The cast is unchecked and relies on this dialog's record being of the JSON worker's
    // parameter type. The tests fetch the record after making their choices.
    return *static_cast<Parameters *>(dialog.parameters());
}

} // namespace

class TestExportToJSONFileDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void opensOverRows();
    void validLabelsFollowItemsAndLabels();
    void emptyCandidatesAndRepeats();
    void selectedOnlyKeepsFullHeaderIndexes();
    void orientationChangeLeavesValidLabels();
    void recordTakesTheBlocks();
    void choicesAreRemembered();

private:
    // A member, so the directory lasts as long as the test object and is removed with it.
    QTemporaryDir d_settingsDir;
};

void TestExportToJSONFileDialog::initTestCase()
{
    // Both names decide where a default-constructed QSettings stores its data, and the application
    // name also starts the window title checked in opensOverRows().
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
    QVERIFY(d_settingsDir.isValid());
    // The path below is set for the INI format, so the default format must be INI as well;
    // otherwise QSettings() would go to the user's real settings. This has to come before the
    // first QSettings object, since existing ones keep their path.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, d_settingsDir.path());
    registerPairOfQStringListAndIntList();
}

void TestExportToJSONFileDialog::init()
{
    // Without this, the column orientation chosen in orientationChangeLeavesValidLabels() would be
    // restored in recordTakesTheBlocks(), which expects to start over rows.
    QSettings().clear();
}

void TestExportToJSONFileDialog::opensOverRows()
{
    const auto dialog = openDialog(makeDataset());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Corvala 5 - Export to JSON file"));
    QCOMPARE(dialog->variablesSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
        Pair({ "r0", "r1", "r2" }, { 0, 1, 2 }));
    QCOMPARE(dialog->itemsSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
        Pair({ "c0", "c1", "c2", "c3" }, { 0, 1, 2, 3 }));
    QCOMPARE(offered(dialog->annotationLabelsForVariableSelector()), QStringList("g"));
    QCOMPARE(offered(dialog->annotationLabelsForItemSelector()), QStringList({ "a", "b" }));
    // Nothing is selected yet, so there are no items to derive labels from.
    QVERIFY(offered(dialog->validItemLabelsSelector()).isEmpty());

    QComboBox *format = dialog->exportFormatBlock()->pointerToInternalComboBox();
    QCOMPARE(format->count(), 2);
    QCOMPARE(format->itemText(0), QStringLiteral("json for distroChart"));
    QCOMPARE(format->itemText(1), QStringLiteral("json for JEasyUI DataGrid"));
    QVERIFY(format->isEditable());
    // Completion finds the typed text anywhere in an entry and ignores case, so "easyui" finds the
    // DataGrid format.
    QCOMPARE(format->completer()->caseSensitivity(), Qt::CaseInsensitive);
    QCOMPARE(format->completer()->filterMode(), Qt::MatchContains);
}

void TestExportToJSONFileDialog::validLabelsFollowItemsAndLabels()
{
    const auto dialog = openDialog(makeDataset());
    // No label chosen: the selected items' identifiers, in selected order.
    select(dialog->itemsSelector(), { 2 });
    // Row 0 is c0, but it was picked second, so it must follow c2 instead of returning to header
    // order.
    select(dialog->itemsSelector(), { 0 });
    QCOMPARE(offered(dialog->validItemLabelsSelector()), QStringList({ "c2", "c0" }));

    // Both labels: a space, six backslashes and a space between the values; absent values
    // are empty texts, so c2 gives the bare separator, which is not empty.
    const QString separator = QLatin1Char(' ') + QString(6, QLatin1Char('\\')) + QLatin1Char(' ');
    QCOMPARE(separator.size(), 8);
    select(dialog->annotationLabelsForItemSelector(), { 0, 1 });
    // c0 has A and B around the separator. Each selected item gives one text, joined from its
    // values in the order of the labels.
    QCOMPARE(offered(dialog->validItemLabelsSelector()),
        QStringList({ separator, "A" + separator + "B" }));

    // A double quote never reaches a candidate.
    select(dialog->itemsSelector(), { 0 }); // c1
    // c1 has x"y for "a" and nothing for "b": the quote goes, and the separator stays at the end.
    QCOMPARE(offered(dialog->validItemLabelsSelector()),
        QStringList({ separator, "A" + separator + "B", "xy" + separator }));
    QCOMPARE(recordOf(*dialog).annotationLabelsForItem, QStringList({ "a", "b" }));
}

void TestExportToJSONFileDialog::emptyCandidatesAndRepeats()
{
    const auto dialog = openDialog(makeDataset());
    // Label "a" over c2, c1, c3, c0: "", "xy", "", "A" -> "xy", "", "A".
    select(dialog->itemsSelector(), { 2 });
    select(dialog->itemsSelector(), { 1 });
    select(dialog->itemsSelector(), { 1 });
    select(dialog->itemsSelector(), { 0 });
    // Confirms the order in which the items were picked, since the labels expected below depend on
    // it.
    QCOMPARE(dialog->itemsSelector()->selectedItemsIdentifierAndNumber(),
        Pair({ "c2", "c1", "c3", "c0" }, { 2, 1, 3, 0 }));
    select(dialog->annotationLabelsForItemSelector(), { 0 });
    // The empty text of c2 and c3 is offered once, in the later of its two places, after "xy" and
    // not before it.
    QCOMPARE(offered(dialog->validItemLabelsSelector()), QStringList({ "xy", "", "A" }));
}

void TestExportToJSONFileDialog::selectedOnlyKeepsFullHeaderIndexes()
{
    const auto dialog = openDialog(makeDataset(), true);
    QCOMPARE(dialog->itemsSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
        Pair({ "c0", "c2", "c3" }, { 0, 2, 3 }));
    // Row 1 of the shortened list is c2. The record must carry its full header index 2, not its
    // list position 1.
    select(dialog->itemsSelector(), { 1 });
    QCOMPARE(recordOf(*dialog).items, Pair({ "c2" }, { 2 }));
}

void TestExportToJSONFileDialog::orientationChangeLeavesValidLabels()
{
    const auto dialog = openDialog(makeDataset());
    select(dialog->variablesSelector(), { 0 });
    select(dialog->itemsSelector(), { 0 });
    select(dialog->annotationLabelsForVariableSelector(), { 0 });
    QCOMPARE(offered(dialog->validItemLabelsSelector()), QStringList("c0"));

    // click() emits clicked() as a user's press does, which setChecked() would not. The check box
    // is found by its object name, so renaming it breaks the lookup.
    dialog->orientationBlock()->findChild<QCheckBox *>(QStringLiteral("checkBox_column"))->click();
    QCOMPARE(dialog->orientationBlock()->selectedOrientation(), BaseMatrix::column);
    QCOMPARE(offered(dialog->variablesSelector()), QStringList({ "c0", "c1", "c2", "c3" }));
    QCOMPARE(offered(dialog->itemsSelector()), QStringList({ "r0", "r1", "r2" }));
    QCOMPARE(offered(dialog->annotationLabelsForVariableSelector()), QStringList({ "a", "b" }));
    QCOMPARE(offered(dialog->annotationLabelsForItemSelector()), QStringList("g"));
    for (auto *selector : { dialog->variablesSelector(), dialog->itemsSelector(),
             dialog->annotationLabelsForVariableSelector(),
             dialog->annotationLabelsForItemSelector() })
        QVERIFY(selector->selectedItemsIdentifierAndNumber().first.isEmpty());
    // The four other lists were refilled and their selections dropped, yet this one still offers
    // c0, which is no longer among the items.
    QCOMPARE(offered(dialog->validItemLabelsSelector()), QStringList("c0"));

    // Rebuilt at the next item change, now over rows.
    select(dialog->itemsSelector(), { 1 });
    // The label selection was emptied by the change of orientation, so the candidate is again the
    // plain identifier.
    QCOMPARE(offered(dialog->validItemLabelsSelector()), QStringList("r1"));
}

void TestExportToJSONFileDialog::recordTakesTheBlocks()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto dataset = makeDataset();
    const auto dialog = openDialog(dataset);
    select(dialog->variablesSelector(), { 2 });
    select(dialog->itemsSelector(), { 3 });
    select(dialog->itemsSelector(), { 0 });
    select(dialog->annotationLabelsForVariableSelector(), { 0 });
    // Comes after the item choices because they fill this list: it holds c3, c0, and row 1 is c0.
    select(dialog->validItemLabelsSelector(), { 1 });
    dialog->outputDirectoryBlock()->pointerToInternalLineEdit()->setText(dir.path());
    // A text outside the two listed formats, to show that the record takes what was typed and not
    // a list entry.
    dialog->exportFormatBlock()->pointerToInternalComboBox()->setEditText(QStringLiteral("xyz"));

    const Parameters &record = recordOf(*dialog);
    // Compares shared pointers, so the record must refer to the same dataset object and not to an
    // equal one.
    QCOMPARE(record.dataset, dataset);
    QCOMPARE(record.orientation, BaseMatrix::row);
    QCOMPARE(record.variables, Pair({ "r2" }, { 2 }));
    QCOMPARE(record.items, Pair({ "c3", "c0" }, { 3, 0 }));
    QCOMPARE(record.annotationLabelsForVariable, QStringList("g"));
    // No item label was chosen, so this stays empty although a valid item label was; the two
    // selections are recorded separately.
    QCOMPARE(record.annotationLabelsForItem, QStringList());
    QCOMPARE(record.annotationIdentifiersForItem, QStringList("c0"));
    QCOMPARE(record.exportDirectory, dir.path());
    QCOMPARE(record.exportFormat, QStringLiteral("xyz"));
}

void TestExportToJSONFileDialog::choicesAreRemembered()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    {
        // The inner scope destroys the dialog before the settings are read. The temporary
        // directory is declared outside it, so the remembered path still exists when the second
        // dialog opens.
        const auto dialog = openDialog(makeDataset());
        dialog->orientationBlock()
            ->findChild<QCheckBox *>(QStringLiteral("checkBox_column"))
            ->click();
        dialog->exportFormatBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
        dialog->outputDirectoryBlock()->pointerToInternalLineEdit()->setText(dir.path());
    }
    QSettings settings;
    QVERIFY(settings.contains(identifier + "/geometry"));
    // The keys are spelled out in full, so a renamed key fails here even if writing and reading
    // were changed together.
    QCOMPARE(settings.value(identifier + "_/orientationBuildingBlockWidget/checkId").toInt(),
        int(BaseMatrix::column));
    QCOMPARE(settings
                 .value(identifier
                     + "_comboBoxBuildingBlockWidget_exportFormat/comboBoxBuildingBlockWidget/"
                       "currentIndex")
                 .toInt(),
        1);
    QCOMPARE(
        settings
            .value(identifier
                + "_d_selectOutputDirectory/selectDirectoryBuildingBlockWidget/currentDirectory")
            .toString(),
        dir.path());

    const auto again = openDialog(makeDataset());
    QCOMPARE(again->orientationBlock()->selectedOrientation(), BaseMatrix::column);
    // The format is stored as index 1 but checked by its text, which ties the index to the order
    // of the entries.
    QCOMPARE(again->exportFormatBlock()->pointerToInternalComboBox()->currentText(),
        QStringLiteral("json for JEasyUI DataGrid"));
    QCOMPARE(again->outputDirectoryBlock()->pointerToInternalLineEdit()->text(), dir.path());
}

// Widgets need the QApplication that QTEST_MAIN creates. The test class is declared in this
// source, so its moc output is included after it.
QTEST_MAIN(TestExportToJSONFileDialog)
#include "tst_exporttojsonfiledialog.moc"
