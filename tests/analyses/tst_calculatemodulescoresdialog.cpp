#include "calculatemodulescoresdialog.h"
#include "calculatemodulescoresworkerclass.h"
#include "comboboxbuildingblockwidget.h"
#include "dataset.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "pairofqstringlistandintlist.h"
#include "selectdirectorybuildingblockwidget.h"
#include "selectfilebuildingblockwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Pair = QPair<QStringList, QList<int>>;
using Parameters = CalculateModuleScoresWorkerClass::Parameters;

namespace {

const QString identifier = QStringLiteral("calculateModuleScoresDialog");

// Rows r0, r1 (annotated "symbol") by columns c0..c2 (no annotations); c1 deselected.
QSharedPointer<BaseDataset> makeDataset()
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset->header(BaseMatrix::column).append(QStringList { "c0", "c1", "c2" });
    dataset->appendVector<double>("r0", QVector<double> { 1, 2, 3 }, BaseMatrix::row);
    dataset->appendVector<double>("r1", QVector<double> { 4, 5, 6 }, BaseMatrix::row);
    dataset->header(BaseMatrix::column).setSelectionStatus(1, false);
    dataset->annotations(BaseMatrix::row)
        .appendValue("r0", QStringLiteral("symbol"), QVariant("S"));
    return dataset;
}

std::unique_ptr<CalculateModuleScoresDialog> openDialog(bool selectedOnly = false)
{
    return std::make_unique<CalculateModuleScoresDialog>(nullptr,
        QStringLiteral("Calculate module scores"), identifier, makeDataset(), selectedOnly);
}

QStringList offered(ItemsSelectorBuildingBlockWidget *selector)
{
    return selector->notSelectedModel()->itemsIdentifierAndNumber().first;
}

void select(ItemsSelectorBuildingBlockWidget *selector, const QStringList &identifiers,
    const QList<int> &numbers)
{
    selector->selectedModel()->setItemsIdentifierAndNumber(identifiers, numbers);
}

Parameters &recordOf(CalculateModuleScoresDialog &dialog)
{
    return *static_cast<Parameters *>(dialog.parameters());
}

} // namespace

class TestCalculateModuleScoresDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void opensOverRows();
    void columnOrientationSwapsAndClears();
    void selectedOnlyKeepsFullHeaderIndexes();
    void recordTakesTheBlocks();
    void settingsAfterOk();
    void storedFormatBeyondTheItemsOpensOnTheFirst();

private:
    QTemporaryDir d_settingsDir;
};

void TestCalculateModuleScoresDialog::initTestCase()
{
    QVERIFY(d_settingsDir.isValid());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, d_settingsDir.path());
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
    registerPairOfQStringListAndIntList();
}

void TestCalculateModuleScoresDialog::init()
{
    QSettings().clear();
}

void TestCalculateModuleScoresDialog::opensOverRows()
{
    const auto dialog = openDialog();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Corvala 5 - Calculate module scores"));
    QCOMPARE(offered(dialog->variablesSelector()), QStringList({ "r0", "r1" }));
    QCOMPARE(offered(dialog->itemsSelector()), QStringList({ "c0", "c1", "c2" }));
    QCOMPARE(offered(dialog->annotationLabelsSelector()), QStringList("symbol"));
    QComboBox *format = dialog->formatBlock()->pointerToInternalComboBox();
    QStringList formats;
    for (int i = 0; i < format->count(); ++i)
        formats.append(format->itemText(i));
    QCOMPARE(formats,
        QStringList({ "module defined by gene membership only",
            "module defined by gene membership and weight",
            "module defined by weight and gene membership" }));
    QCOMPARE(format->currentIndex(), 0);
}

void TestCalculateModuleScoresDialog::columnOrientationSwapsAndClears()
{
    const auto dialog = openDialog();
    select(dialog->variablesSelector(), { "r0" }, { 0 });
    select(dialog->itemsSelector(), { "c0" }, { 0 });
    select(dialog->annotationLabelsSelector(), { "symbol" }, { 0 });

    dialog->orientationBlock()->findChild<QCheckBox *>(QStringLiteral("checkBox_column"))->click();
    QCOMPARE(offered(dialog->variablesSelector()), QStringList({ "c0", "c1", "c2" }));
    QCOMPARE(offered(dialog->itemsSelector()), QStringList({ "r0", "r1" }));
    // The columns carry no annotations: no label to offer, an empty list in the record.
    QVERIFY(offered(dialog->annotationLabelsSelector()).isEmpty());
    const Parameters &record = recordOf(*dialog);
    QCOMPARE(record.d_orientation, BaseMatrix::column);
    QVERIFY(record.d_selectedVariableIdentifiersAndIndexes.first.isEmpty());
    QVERIFY(record.d_selectedItemIdentifiersAndIndexes.first.isEmpty());
    QVERIFY(record.d_annotationLabels.isEmpty());
}

void TestCalculateModuleScoresDialog::selectedOnlyKeepsFullHeaderIndexes()
{
    const auto dialog = openDialog(true);
    QCOMPARE(dialog->itemsSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
        Pair({ "c0", "c2" }, { 0, 2 }));
}

void TestCalculateModuleScoresDialog::recordTakesTheBlocks()
{
    const auto dialog = openDialog();
    select(dialog->variablesSelector(), { "r1", "r0" }, { 1, 0 });
    select(dialog->itemsSelector(), { "c2" }, { 2 });
    select(dialog->annotationLabelsSelector(), { "symbol" }, { 0 });
    dialog->fileBlock()->pointerToInternalLineEdit()->setText(QStringLiteral("/data/modules.txt"));
    dialog->formatBlock()->pointerToInternalComboBox()->setCurrentIndex(2);

    const Parameters &record = recordOf(*dialog);
    QCOMPARE(record.d_selectedVariableIdentifiersAndIndexes, Pair({ "r1", "r0" }, { 1, 0 }));
    QCOMPARE(record.d_selectedItemIdentifiersAndIndexes, Pair({ "c2" }, { 2 }));
    QCOMPARE(record.d_annotationLabels, QStringList("symbol"));
    QCOMPARE(record.d_fileDefiningModules, QStringLiteral("/data/modules.txt"));
    QCOMPARE(record.d_formatOfFileDefiningModules,
        QStringLiteral("module defined by weight and gene membership"));
    QCOMPARE(record.d_orientation, BaseMatrix::row);
    QVERIFY(record.d_exportDirectory.isEmpty());
    QVERIFY(record.d_dataset);
}

void TestCalculateModuleScoresDialog::settingsAfterOk()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    {
        const auto dialog = openDialog();
        dialog->fileBlock()->pointerToInternalLineEdit()->setText(QStringLiteral("/m.txt"));
        dialog->formatBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
        dialog->outputDirectoryBlock()->pointerToInternalLineEdit()->setText(dir.path());
        dialog->accept();
    }
    QSettings settings;
    QVERIFY(settings.contains(identifier + "/geometry"));
    QVERIFY(settings.contains(identifier + "_/orientationBuildingBlockWidget/checkId"));
    QCOMPARE(settings
                 .value(identifier
                     + "_selectFileBuildingBlockWidget/selectFileBuildingBlockWidget/currentPath")
                 .toString(),
        QStringLiteral("/m.txt"));
    QCOMPARE(settings
                 .value(identifier
                     + "_comboBoxBuildingBlockWidget_formatFileDefiningModules/"
                       "comboBoxBuildingBlockWidget/currentIndex")
                 .toInt(),
        1);
    QCOMPARE(
        settings
            .value(identifier
                + "_d_selectOutputDirectory/selectDirectoryBuildingBlockWidget/currentDirectory")
            .toString(),
        dir.path());
    QVERIFY(settings.contains(identifier
        + "_itemsSelectorBuildingBlockWidget_variables/itemsSelectorBuildingBlockWidget/"
          "splitter/state"));
}

void TestCalculateModuleScoresDialog::storedFormatBeyondTheItemsOpensOnTheFirst()
{
    QSettings().setValue(identifier
            + "_comboBoxBuildingBlockWidget_formatFileDefiningModules/"
              "comboBoxBuildingBlockWidget/currentIndex",
        7);
    const auto dialog = openDialog();
    QCOMPARE(recordOf(*dialog).d_formatOfFileDefiningModules,
        QStringLiteral("module defined by gene membership only"));
}

QTEST_MAIN(TestCalculateModuleScoresDialog)
#include "tst_calculatemodulescoresdialog.moc"
