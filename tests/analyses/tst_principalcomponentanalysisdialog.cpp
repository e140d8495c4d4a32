/*
 * Drives the principal component analysis dialog through its own widgets and models and checks
 * what it shows, what it remembers and what it hands to the worker. A test builds a small dataset,
 * opens a dialog on it, moves identifiers between the selector lists as a drag and drop would, and
 * then reads the widgets or the parameter record. The tests share the application's settings
 * store, which is emptied before each of them, so a choice carries over only between dialogs
 * opened within one test.
 */
#include "comboboxbuildingblockwidget.h"
#include "dataset.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "pairofqstringlistandintlist.h"
#include "principalcomponentanalysisdialog.h"
#include "principalcomponentanalysisworkerclass.h"
#include "selectdirectorybuildingblockwidget.h"
#include "spinboxbuildingblockwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QtTest>

#include <memory>

using Pair = QPair<QStringList, QList<int>>;
using Parameters = PrincipalComponentAnalysisWorkerClass::Parameters;

namespace {

// Start of the settings keys that two tests below read or write by hand, so those keys match only
// while the dialog is opened with this same string.
const QString identifier = QStringLiteral("principalComponentAnalysisDialog");

// Rows r0..r3 by columns c0..c2; r1 and c2 deselected.
QSharedPointer<BaseDataset> makeDataset()
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    // The three column names match the three values of each row appended below.
    dataset->header(BaseMatrix::column).append(QStringList { "c0", "c1", "c2" });
    for (int r = 0; r < 4; ++r)
        dataset->appendVector<double>(
            QStringLiteral("r%1").arg(r), QVector<double> { 1, 2, 3 }, BaseMatrix::row);
    // These two flags matter only to a dialog opened with selectedOnly; the others list r1 and c2
    // like the rest.
    dataset->header(BaseMatrix::row).setSelectionStatus(1, false);
    dataset->header(BaseMatrix::column).setSelectionStatus(2, false);
    return dataset;
}

std::unique_ptr<PrincipalComponentAnalysisDialog> openDialog(
    const QSharedPointer<BaseDataset> &dataset, bool selectedOnly = false)
{
    return std::make_unique<PrincipalComponentAnalysisDialog>(
        nullptr, QStringLiteral("Principal component analysis"), identifier, dataset, selectedOnly);
}

// Moves rows of the not-selected list to the end of the selected one (or back), as a drop does:
// the payload arrives first, then the dragged rows leave.
void move(ItemSelectorModel *from, QList<int> rows, ItemSelectorModel *to)
{
    // Rows are positions in the list as it stands now, not dataset indexes: once r0, r1 and r2
    // have left, r3 is row 0.
    QModelIndexList indexes;
    for (int row : rows)
        indexes.append(from->index(row));
    // mimeData() hands over a new object that the caller must delete, hence the unique_ptr.
    std::unique_ptr<QMimeData> data(from->mimeData(indexes));
    QVERIFY(to->dropMimeData(data.get(), Qt::MoveAction, -1, 0, QModelIndex()));
    // Removal goes from the highest row down, because taking out a row shifts those below it. With
    // { 0, 1, 2 } in rising order, removing row 0 would make the old row 2 the new row 1. The
    // payload was built before the sort, so the drop keeps the order the caller gave.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // A failing QVERIFY here returns from this helper only; the calling test runs on with the
    // failure recorded.
    for (int row : rows)
        QVERIFY(from->removeRows(row, 1));
}

void select(ItemsSelectorBuildingBlockWidget *selector, const QList<int> &rows)
{
    move(selector->notSelectedModel(), rows, selector->selectedModel());
}

QSpinBox *spinBox(PrincipalComponentAnalysisDialog &dialog)
{
    return dialog.numberOfComponentsBlock()->pointerToInternalSpinBox();
}

} // namespace

class TestPrincipalComponentAnalysisDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void opensWithNothingSelected();
    void componentsFollowTheVariableSelection();
    void orientationSwapsTheLists();
    void selectedOnlyOffersSelectedIdentifiers();
    void recordTakesTheWidgets_data();
    void recordTakesTheWidgets();
    void choicesSurviveAReopen();
    void staleModeIndexGivesCovariance();
};

// Runs once, before the first init(). The two names decide where a default-constructed QSettings
// stores its values, so they must be set before any is used; the application name also begins the
// window title checked below.
void TestPrincipalComponentAnalysisDialog::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
    registerPairOfQStringListAndIntList();
}

// Qt Test calls this before each test function and each data row, so an orientation or mode saved
// by one cannot change the starting state of the next.
void TestPrincipalComponentAnalysisDialog::init()
{
    QSettings().clear();
}

void TestPrincipalComponentAnalysisDialog::opensWithNothingSelected()
{
    const auto dialog = openDialog(makeDataset());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Corvala 5 - Principal component analysis"));
    QCOMPARE(dialog->variablesSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
        Pair({ "r0", "r1", "r2", "r3" }, { 0, 1, 2, 3 }));
    QCOMPARE(dialog->itemsSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
        Pair({ "c0", "c1", "c2" }, { 0, 1, 2 }));
    QVERIFY(dialog->variablesSelector()->selectedItemsIdentifierAndNumber().first.isEmpty());
    QVERIFY(dialog->itemsSelector()->selectedItemsIdentifierAndNumber().first.isEmpty());
    // The upper limit follows the number of selected variables, so with none selected both limit
    // and value are 0.
    QCOMPARE(spinBox(*dialog)->maximum(), 0);
    QCOMPARE(spinBox(*dialog)->value(), 0);
    QCOMPARE(dialog->modeBlock()->pointerToInternalComboBox()->currentText(),
        QStringLiteral("Covariance"));
}

void TestPrincipalComponentAnalysisDialog::componentsFollowTheVariableSelection()
{
    const auto dialog = openDialog(makeDataset());
    // Three variables raise the limit to 3, and the value goes up with it.
    select(dialog->variablesSelector(), { 0, 1, 2 });
    QCOMPARE(spinBox(*dialog)->maximum(), 3);
    QCOMPARE(spinBox(*dialog)->value(), 3);

    spinBox(*dialog)->setValue(2);
    // Items are not variables: their selection leaves the count alone.
    select(dialog->itemsSelector(), { 0 });
    QCOMPARE(spinBox(*dialog)->value(), 2);

    // Row 0 is now r3, the only one left. The fourth variable sets the value to the new limit of
    // 4, replacing the 2 typed above.
    select(dialog->variablesSelector(), { 0 });
    QCOMPARE(spinBox(*dialog)->maximum(), 4);
    QCOMPARE(spinBox(*dialog)->value(), 4);
}

void TestPrincipalComponentAnalysisDialog::orientationSwapsTheLists()
{
    const auto dialog = openDialog(makeDataset());
    select(dialog->variablesSelector(), { 0, 1 });
    select(dialog->itemsSelector(), { 0 });
    spinBox(*dialog)->setValue(1);

    // click() toggles the box as a user would; it starts unchecked because cleared settings give
    // the row orientation.
    dialog->orientationBlock()->findChild<QCheckBox *>(QStringLiteral("checkBox_column"))->click();
    QCOMPARE(dialog->orientationBlock()->selectedOrientation(), BaseMatrix::column);
    QCOMPARE(dialog->variablesSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
        Pair({ "c0", "c1", "c2" }, { 0, 1, 2 }));
    QCOMPARE(dialog->itemsSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
        Pair({ "r0", "r1", "r2", "r3" }, { 0, 1, 2, 3 }));
    QVERIFY(dialog->variablesSelector()->selectedItemsIdentifierAndNumber().first.isEmpty());
    QVERIFY(dialog->itemsSelector()->selectedItemsIdentifierAndNumber().first.isEmpty());
    // Swapping the lists empties the selection but leaves the spin box as it was: limit 2 from the
    // two rows chosen before, value 1 as typed.
    QCOMPARE(spinBox(*dialog)->maximum(), 2);
    QCOMPARE(spinBox(*dialog)->value(), 1);
}

void TestPrincipalComponentAnalysisDialog::selectedOnlyOffersSelectedIdentifiers()
{
    const auto dialog = openDialog(makeDataset(), true);
    // The numbers stay positions in the whole dimension, so r2 keeps 2 although it is second in
    // this list.
    QCOMPARE(dialog->variablesSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
        Pair({ "r0", "r2", "r3" }, { 0, 2, 3 }));
    QCOMPARE(dialog->itemsSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
        Pair({ "c0", "c1" }, { 0, 1 }));
}

void TestPrincipalComponentAnalysisDialog::recordTakesTheWidgets_data()
{
    // The numbers are the codes expected in d_mode, the same ones the engine's tests pass to
    // choose a matrix.
    QTest::addColumn<QString>("modeText");
    QTest::addColumn<int>("mode");
    QTest::newRow("covariance") << "Covariance" << 0;
    QTest::newRow("correlation") << "Correlation" << 1;
    QTest::newRow("distance covariance") << "Distance covariance" << 2;
    QTest::newRow("distance correlation") << "Distance correlation" << 3;
}

void TestPrincipalComponentAnalysisDialog::recordTakesTheWidgets()
{
    QFETCH(QString, modeText);
    QFETCH(int, mode);

    const QSharedPointer<BaseDataset> dataset = makeDataset();
    const auto dialog = openDialog(dataset);
    // Given out of order on purpose, so the check below can tell selection order from dataset
    // order.
    select(dialog->variablesSelector(), { 3, 0 });
    // Row 2 is c2, which is deselected in the dataset but still on offer, since selectedOnly is
    // false.
    select(dialog->itemsSelector(), { 2, 1 });
    spinBox(*dialog)->setValue(1);
    dialog->modeBlock()->pointerToInternalComboBox()->setCurrentText(modeText);
    dialog->outputDirectoryBlock()->pointerToInternalLineEdit()->setText("/typed/as is");

    const auto *p = static_cast<const Parameters *>(dialog->parameters());
    // Shared pointers compare by address, so the record must refer to this very dataset and not to
    // an equal one.
    QCOMPARE(p->d_dataset, dataset);
    QCOMPARE(p->d_mode, mode);
    QCOMPARE(p->d_numberOfComponentsToExtract, 1);
    QCOMPARE(p->d_orientation, BaseMatrix::row);
    QCOMPARE(p->d_exportDirectory, QStringLiteral("/typed/as is"));
    // In selection order, with the indexes of the whole dimension.
    QCOMPARE(p->d_selectedVariableIdentifiersAndIndexes, Pair({ "r3", "r0" }, { 3, 0 }));
    QCOMPARE(p->d_selectedItemIdentifiersAndIndexes, Pair({ "c2", "c1" }, { 2, 1 }));
}

void TestPrincipalComponentAnalysisDialog::choicesSurviveAReopen()
{
    const QSharedPointer<BaseDataset> dataset = makeDataset();
    // Declared outside the block so that the state outlives the first dialog, which is destroyed
    // at the closing brace before the settings are read and the second one opens.
    QByteArray splitterState;
    {
        const auto dialog = openDialog(dataset);
        dialog->orientationBlock()
            ->findChild<QCheckBox *>(QStringLiteral("checkBox_column"))
            ->click();
        dialog->modeBlock()->pointerToInternalComboBox()->setCurrentIndex(2);
        dialog->outputDirectoryBlock()->pointerToInternalLineEdit()->setText("/out");
        auto *splitter = dialog->variablesSelector()->findChild<QSplitter *>();
        QVERIFY(splitter);
        // The splitter may share out these sizes to fit its real width, so the test compares its
        // saved state rather than 30 and 170.
        splitter->setSizes({ 30, 170 });
        splitterState = splitter->saveState();
    }
    QCOMPARE(QSettings().value(identifier + "_/orientationBuildingBlockWidget/checkId").toInt(),
        int(BaseMatrix::column));

    const auto dialog = openDialog(dataset);
    QCOMPARE(dialog->orientationBlock()->selectedOrientation(), BaseMatrix::column);
    QCOMPARE(dialog->variablesSelector()->notSelectedModel()->itemsIdentifierAndNumber().first,
        QStringList({ "c0", "c1", "c2" }));
    QCOMPARE(dialog->modeBlock()->pointerToInternalComboBox()->currentIndex(), 2);
    QCOMPARE(dialog->outputDirectoryBlock()->pointerToInternalLineEdit()->text(),
        QStringLiteral("/out"));
    QCOMPARE(dialog->variablesSelector()->findChild<QSplitter *>()->saveState(), splitterState);
    // The chosen variables are not among the remembered choices, so the count starts at 0 again.
    QCOMPARE(spinBox(*dialog)->value(), 0);
}

void TestPrincipalComponentAnalysisDialog::staleModeIndexGivesCovariance()
{
    // Must be stored before the dialog opens. The modes run from 0 to 3, so 9 matches no entry,
    // and both the record and the box are expected to fall back to the first.
    QSettings().setValue(
        identifier + "_comboBoxBuildingBlockWidget_mode/comboBoxBuildingBlockWidget/currentIndex",
        9);
    const auto dialog = openDialog(makeDataset());
    QCOMPARE(static_cast<const Parameters *>(dialog->parameters())->d_mode, 0);
    QCOMPARE(dialog->modeBlock()->pointerToInternalComboBox()->currentText(),
        QStringLiteral("Covariance"));
}

// Creates the QApplication that widgets need before any test runs; the moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPrincipalComponentAnalysisDialog)
#include "tst_principalcomponentanalysisdialog.moc"
