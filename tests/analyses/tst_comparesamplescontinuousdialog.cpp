#include "../dialogs/testdialog.h"
#include "comparesamplescontinuousdialog.h"
#include "comparesamplesfixture.h"
#include "hangguard.h"

#include "basestatisticaltest.h"
#include "comboboxbuildingblockwidget.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "permutationoptionsbuildingblockwidget.h"
#include "selectdirectorybuildingblockwidget.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

#include <memory>

using Dialog = CompareSamplesContinuousDialog;
using Record = CompareSamplesWorkerClass::Parameters;

namespace {

const QString settingsGroup = QStringLiteral("compareSamplesContinuousDialog");

std::unique_ptr<Dialog> makeDialog(
    const QSharedPointer<BaseDataset> &dataset, bool showSelectedOnly = false)
{
    return std::make_unique<Dialog>(nullptr, QStringLiteral("Compare samples (continuous)"),
        settingsGroup, dataset, showSelectedOnly);
}

QStringList offered(ItemsSelectorBuildingBlockWidget *selector)
{
    return selector->notSelectedModel()->itemsIdentifierAndNumber().first;
}

QList<int> offeredNumbers(ItemsSelectorBuildingBlockWidget *selector)
{
    return selector->notSelectedModel()->itemsIdentifierAndNumber().second;
}

QStringList itemsOf(ComboBoxBuildingBlockWidget *block)
{
    QStringList items;
    const QComboBox *box = block->pointerToInternalComboBox();
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

// What a user's drag of these entries to the selected side leaves.
void select(ItemsSelectorBuildingBlockWidget *selector, const QStringList &identifiers,
    const QList<int> &numbers)
{
    selector->selectedModel()->setItemsIdentifierAndNumber(identifiers, numbers);
}

Record &recordOf(Dialog &dialog)
{
    return *static_cast<Record *>(dialog.parameters());
}

void chooseColumnOrientation(Dialog &dialog)
{
    dialog.orientationBlock()->findChild<QCheckBox *>(QStringLiteral("checkBox_column"))->click();
}

} // namespace

class TestCompareSamplesContinuousDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void blocksSitInTheirGridCells();
    void builtOverRows();
    void sampleIdentifiersAreDistinctSortedAndShown_data();
    void sampleIdentifiersAreDistinctSortedAndShown();
    void emptySubsetLabelEmptiesItsSelector();
    void columnOrientationSwapsSelectorsAndRefillsLabels();
    void typedTestNameIsCompleted();
    void prototypeFollowsTheName_data();
    void prototypeFollowsTheName();
    void secondFillKeepsTheTitleAndMakesANewPrototype();
    void destroyedDialogRemembersItsBlocks();
};

void TestCompareSamplesContinuousDialog::initTestCase()
{
    TestSettings::setUpApplication();
}

void TestCompareSamplesContinuousDialog::init()
{
    TestSettings::clear();
}

void TestCompareSamplesContinuousDialog::blocksSitInTheirGridCells()
{
    const auto dialog = makeDialog(makeCompareSamplesDataset());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Corvala 5 - Compare samples (continuous)"));

    const struct
    {
        QWidget *block;
        int row;
        int column;
        const char *label;
    } cells[] = {
        { dialog->orientationBlock(), 0, 0, "Select orientation" },
        { dialog->variablesBlock(), 1, 0, "Select variables" },
        { dialog->itemsBlock(), 1, 1, "Select items" },
        { dialog->sampleLabelBlock(), 3, 0, "Select annotation label defining samples" },
        { dialog->sampleIdentifiersBlock(), 4, 0, "Select sample identifiers" },
        { dialog->statisticalTestBlock(), 5, 0, "Select statistical test" },
        { dialog->subsetLabelBlock(), 3, 1,
            "Select annotation label defining item subsets (optional)" },
        { dialog->subsetIdentifiersBlock(), 4, 1, "Select item subset identifiers (optional)" },
        { dialog->metaAnalysisBlock(), 8, 0, "Select meta-analysis approach" },
        { dialog->permutationOptionsBlock(), 9, 0, "Select options for permutations" },
        { dialog->annotationLabelsBlock(), 10, 0, "Select annotation labels (optional)" },
        { dialog->outputDirectoryBlock(), 11, 0, "Select output directory (optional)" },
    };
    QGridLayout *grid = dialog->d_gridLayout;
    for (const auto &cell : cells) {
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(cell.block), &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(qMakePair(row, column), qMakePair(cell.row, cell.column));
        QCOMPARE(cell.block->findChild<QLabel *>(QStringLiteral("label"))->text(),
            QString::fromLatin1(cell.label));
    }
    for (int row : { 2, 6, 7 })
        for (int column : { 0, 1 })
            QVERIFY(!grid->itemAtPosition(row, column));
    QCOMPARE(grid->columnStretch(0), 1);
    QCOMPARE(grid->columnStretch(1), 1);

    QCOMPARE(itemsOf(dialog->statisticalTestBlock()),
        QStringList({ "Student T", "Welch T", "Levene F", "Mann-Whitney U", "Kolmogorov-Smirnov Z",
            "Kruskal-Wallis chi-squared", "Bartlett chi-squared", "F-test F",
            "van der Waerden T" }));
    QCOMPARE(itemsOf(dialog->metaAnalysisBlock()),
        QStringList({ "Fisher's method", "Fisher's trend method", "Stouffer's method",
            "Stouffer's trend method", "Liptak's method", "Liptak's trend method",
            "Lancaster's method", "Lancaster's trend method",
            "Generic inverse method with fixed effect model",
            "Generic inverse method with fixed random model" }));
}

void TestCompareSamplesContinuousDialog::builtOverRows()
{
    const auto dialog = makeDialog(makeCompareSamplesDataset());
    QCOMPARE(offered(dialog->variablesBlock()), numbered("v", 3));
    QCOMPARE(offeredNumbers(dialog->variablesBlock()), QList<int>({ 0, 1, 2 }));
    QCOMPARE(offered(dialog->itemsBlock()), numbered("i", 8));
    QCOMPARE(offeredNumbers(dialog->itemsBlock()), QList<int>({ 0, 1, 2, 3, 4, 5, 6, 7 }));
    QCOMPARE(itemsOf(dialog->sampleLabelBlock()), QStringList({ "group", "batch" }));
    QCOMPARE(dialog->sampleLabelBlock()->pointerToInternalComboBox()->currentText(), "group");
    QCOMPARE(offered(dialog->sampleIdentifiersBlock()), QStringList({ "A", "B", "C" }));
    QCOMPARE(itemsOf(dialog->subsetLabelBlock()), QStringList({ "", "group", "batch" }));
    QCOMPARE(dialog->subsetLabelBlock()->pointerToInternalComboBox()->currentIndex(), 0);
    QVERIFY(offered(dialog->subsetIdentifiersBlock()).isEmpty());
    QCOMPARE(offered(dialog->annotationLabelsBlock()), QStringList { "Symbol" });
}

void TestCompareSamplesContinuousDialog::sampleIdentifiersAreDistinctSortedAndShown_data()
{
    QTest::addColumn<bool>("showSelectedOnly");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("identifiers");

    QTest::newRow("all items") << false << "group" << numbered("i", 8)
                               << QStringList { "A", "B", "C", "a" };
    QTest::newRow("items i0 to i2 shown")
        << true << "group" << numbered("i", 3) << QStringList { "A", "B" };
    QTest::newRow("other label") << false << "batch" << numbered("i", 8)
                                 << QStringList { "x", "y" };
}

void TestCompareSamplesContinuousDialog::sampleIdentifiersAreDistinctSortedAndShown()
{
    QFETCH(bool, showSelectedOnly);
    QFETCH(QString, label);
    QFETCH(QStringList, items);
    QFETCH(QStringList, identifiers);

    const QSharedPointer<BaseDataset> dataset = makeCompareSamplesDataset();
    // Sorted by code units, the lower-case "a" comes after every upper-case letter.
    dataset->annotations(BaseMatrix::column)
        .setValue(QStringLiteral("i5"), QStringLiteral("group"), QVariant(QStringLiteral("a")));
    for (int i = 3; i < 8; ++i)
        dataset->header(BaseMatrix::column).setSelectionStatus(i, false);
    const auto dialog = makeDialog(dataset, showSelectedOnly);

    QCOMPARE(offered(dialog->itemsBlock()), items);
    dialog->sampleLabelBlock()->pointerToInternalComboBox()->setCurrentText(label);
    QCOMPARE(offered(dialog->sampleIdentifiersBlock()), identifiers);
    dialog->subsetLabelBlock()->pointerToInternalComboBox()->setCurrentText(label);
    QCOMPARE(offered(dialog->subsetIdentifiersBlock()), identifiers);
}

void TestCompareSamplesContinuousDialog::emptySubsetLabelEmptiesItsSelector()
{
    const auto dialog = makeDialog(makeCompareSamplesDataset());
    QComboBox *box = dialog->subsetLabelBlock()->pointerToInternalComboBox();
    box->setCurrentText(QStringLiteral("batch"));
    QCOMPARE(offered(dialog->subsetIdentifiersBlock()), QStringList({ "x", "y" }));
    select(dialog->subsetIdentifiersBlock(), { "y" }, { 1 });
    QCOMPARE(recordOf(*dialog).itemSubsetIdentifiers, QStringList { "y" });

    box->setCurrentIndex(0);
    QVERIFY(offered(dialog->subsetIdentifiersBlock()).isEmpty());
    const Record &record = recordOf(*dialog);
    QVERIFY(record.annotationLabelDefiningItemSubsets.isEmpty());
    QVERIFY(record.itemSubsetIdentifiers.isEmpty());
}

void TestCompareSamplesContinuousDialog::columnOrientationSwapsSelectorsAndRefillsLabels()
{
    const auto dialog = makeDialog(makeCompareSamplesDataset());
    select(dialog->sampleIdentifiersBlock(), { "A" }, { 0 });
    chooseColumnOrientation(*dialog);

    QCOMPARE(dialog->orientationBlock()->selectedOrientation(), BaseMatrix::column);
    QCOMPARE(offered(dialog->variablesBlock()), numbered("i", 8));
    QCOMPARE(offered(dialog->itemsBlock()), numbered("v", 3));
    QCOMPARE(itemsOf(dialog->sampleLabelBlock()), QStringList { "Symbol" });
    QCOMPARE(itemsOf(dialog->subsetLabelBlock()), QStringList({ "", "Symbol" }));
    QCOMPARE(offered(dialog->sampleIdentifiersBlock()), QStringList({ "s0", "s1", "s2" }));
    QVERIFY(dialog->sampleIdentifiersBlock()
                ->selectedModel()
                ->itemsIdentifierAndNumber()
                .first.isEmpty());
    QCOMPARE(offered(dialog->annotationLabelsBlock()), QStringList({ "group", "batch" }));
    QCOMPARE(recordOf(*dialog).orientation, BaseMatrix::column);
}

void TestCompareSamplesContinuousDialog::typedTestNameIsCompleted()
{
    const auto dialog = makeDialog(makeCompareSamplesDataset());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get(), HangGuard::ms));
    QComboBox *box = dialog->statisticalTestBlock()->pointerToInternalComboBox();
    QVERIFY(box->isEditable());
    QCOMPARE(box->completer()->parent(), dialog.get());

    QLineEdit *edit = box->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("brown"));
    QAbstractItemView *popup = box->completer()->popup();
    QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), HangGuard::ms);
    QCOMPARE(box->completer()->completionCount(), 1);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);

    QCOMPARE(box->currentText(), QStringLiteral("Brown-Forsythe F"));
    QCOMPARE(box->count(), 9);
    const Record &record = recordOf(*dialog);
    QCOMPARE(record.nameOfStatisticalTest, QStringLiteral("Brown-Forsythe F"));
    QVERIFY(record.baseStatisticalTest);
    QCOMPARE(
        record.baseStatisticalTest->nameOfStatisticalTest(), QStringLiteral("Brown-Forsythe F"));
}

void TestCompareSamplesContinuousDialog::prototypeFollowsTheName_data()
{
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("prototypeName");

    QTest::newRow("picked Bartlett")
        << "Bartlett chi-squared" << QString() << "Barlett chi-squared";
    QTest::newRow("picked van der Waerden")
        << "van der Waerden T" << QString() << "van der Waerden T";
    QTest::newRow("typed in the wrong case") << QString() << "student t" << QString();
    QTest::newRow("typed after a pick") << "Welch T"
                                        << "welch"
                                        << "Welch T";
}

void TestCompareSamplesContinuousDialog::prototypeFollowsTheName()
{
    QFETCH(QString, picked);
    QFETCH(QString, typed);
    QFETCH(QString, prototypeName);

    const auto dialog = makeDialog(makeCompareSamplesDataset());
    QComboBox *box = dialog->statisticalTestBlock()->pointerToInternalComboBox();
    if (!picked.isEmpty()) {
        box->setCurrentIndex(box->findText(picked));
        recordOf(*dialog);
    }
    if (!typed.isEmpty())
        box->setEditText(typed);

    const Record &record = recordOf(*dialog);
    QCOMPARE(record.nameOfStatisticalTest, typed.isEmpty() ? picked : typed);
    if (prototypeName.isEmpty())
        QVERIFY(!record.baseStatisticalTest);
    else
        QCOMPARE(record.baseStatisticalTest->nameOfStatisticalTest(), prototypeName);
}

void TestCompareSamplesContinuousDialog::secondFillKeepsTheTitleAndMakesANewPrototype()
{
    const QSharedPointer<BaseDataset> dataset = makeCompareSamplesDataset();
    const auto dialog = makeDialog(dataset);
    select(dialog->variablesBlock(), { "v2", "v0" }, { 2, 0 });
    select(dialog->itemsBlock(), { "i1", "i4" }, { 1, 4 });
    select(dialog->sampleIdentifiersBlock(), { "B", "A" }, { 1, 0 });
    dialog->subsetLabelBlock()->pointerToInternalComboBox()->setCurrentText(
        QStringLiteral("batch"));
    select(dialog->subsetIdentifiersBlock(), { "y", "x" }, { 1, 0 });
    select(dialog->annotationLabelsBlock(), { "Symbol" }, { 0 });
    dialog->metaAnalysisBlock()->pointerToInternalComboBox()->setCurrentIndex(9);
    PermutationOptionsBuildingBlockWidget *permutations = dialog->permutationOptionsBlock();
    permutations->pointerToInternalCheckBox_enable()->setChecked(true);
    permutations->pointerToInternalSpinBox_FDR()->setValue(10);
    permutations->pointerToInternalSpinBox_CL()->setValue(90);
    permutations->pointerToInternalSpinBox_Permutations()->setValue(250);
    dialog->outputDirectoryBlock()->pointerToInternalLineEdit()->setText(QStringLiteral("/tmp"));

    Record &first = recordOf(*dialog);
    const BaseStatisticalTest *firstPrototype = first.baseStatisticalTest.data();
    QVERIFY(firstPrototype);
    first.nameOfProcess = QStringLiteral("Samples comparison (continuous)");
    const Record &record = recordOf(*dialog);

    QCOMPARE(&record, &first);
    QCOMPARE(record.nameOfProcess, QStringLiteral("Samples comparison (continuous)"));
    QVERIFY(record.baseStatisticalTest);
    QVERIFY(record.baseStatisticalTest.data() != firstPrototype);
    QCOMPARE(record.baseDataset, dataset);
    QCOMPARE(record.orientation, BaseMatrix::row);
    QCOMPARE(record.selectedVariableIdentifiersAndIndexes,
        qMakePair(QStringList({ "v2", "v0" }), QList<int>({ 2, 0 })));
    QCOMPARE(record.selectedItemIdentifiersAndIndexes,
        qMakePair(QStringList({ "i1", "i4" }), QList<int>({ 1, 4 })));
    QCOMPARE(record.annotationLabelDefiningItemSamples, QStringLiteral("group"));
    QCOMPARE(record.itemSampleIdentifiers, QStringList({ "B", "A" }));
    QCOMPARE(record.annotationLabelDefiningItemSubsets, QStringLiteral("batch"));
    QCOMPARE(record.itemSubsetIdentifiers, QStringList({ "y", "x" }));
    QCOMPARE(record.annotationLabelsDefiningAnnotationValuesForVariables, QStringList { "Symbol" });
    QCOMPARE(record.nameOfMetaAnalysisApproach,
        QStringLiteral("Generic inverse method with fixed random model"));
    QVERIFY(record.performMultivariatePermutationTest);
    QCOMPARE(record.falseDiscoveryRate, 10);
    QCOMPARE(record.confidenceLevel, 90);
    QCOMPARE(record.numberOfPermutations, 250);
    QCOMPARE(record.exportDirectory, QStringLiteral("/tmp"));
    QVERIFY(record.annotationLabelDefiningPairedItems.isEmpty());
    QVERIFY(record.annotationLabelDefiningStrataIdentifiers.isEmpty());
    QVERIFY(record.strataIdentifiers.isEmpty());
    QVERIFY(record.selectedCategoryIdentifiers.isEmpty());
}

void TestCompareSamplesContinuousDialog::destroyedDialogRemembersItsBlocks()
{
    {
        const auto dialog = makeDialog(makeCompareSamplesDataset());
        chooseColumnOrientation(*dialog);
        dialog->metaAnalysisBlock()->pointerToInternalComboBox()->setCurrentIndex(3);
        dialog->statisticalTestBlock()->pointerToInternalComboBox()->setCurrentIndex(2);
        dialog->permutationOptionsBlock()->pointerToInternalSpinBox_FDR()->setValue(7);
        dialog->outputDirectoryBlock()->pointerToInternalLineEdit()->setText(
            QStringLiteral("/tmp"));
    }
    QVERIFY(TestSettings::value(settingsGroup, QStringLiteral("geometry")).isValid());
    QCOMPARE(TestSettings::keys(settingsGroup + QStringLiteral("_/orientationBuildingBlockWidget")),
        QStringList { "checkId" });
    QCOMPARE(TestSettings::keys(settingsGroup
                 + QStringLiteral("_permutationOptionsBuildingBlockWidget/"
                                  "permutationOptionsBuildingBlockWidget")),
        QStringList({ "checkBox_Enable/state", "spinBox_CL/value", "spinBox_FDR/value",
            "spinBox_Permutations/value" }));

    const auto dialog = makeDialog(makeCompareSamplesDataset());
    QCOMPARE(dialog->orientationBlock()->selectedOrientation(), BaseMatrix::column);
    QCOMPARE(offered(dialog->variablesBlock()), numbered("i", 8));
    QCOMPARE(dialog->metaAnalysisBlock()->pointerToInternalComboBox()->currentText(),
        QStringLiteral("Stouffer's trend method"));
    QCOMPARE(dialog->statisticalTestBlock()->pointerToInternalComboBox()->currentText(),
        QStringLiteral("Levene F"));
    QCOMPARE(dialog->permutationOptionsBlock()->pointerToInternalSpinBox_FDR()->value(), 7);
    QCOMPARE(dialog->outputDirectoryBlock()->pointerToInternalLineEdit()->text(),
        QStringLiteral("/tmp"));
}

QTEST_MAIN(TestCompareSamplesContinuousDialog)
#include "tst_comparesamplescontinuousdialog.moc"
