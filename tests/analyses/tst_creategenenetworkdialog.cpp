#include "comboboxbuildingblockwidget.h"
#include "creategenenetworkdialog.h"
#include "creategenenetworkworkerclass.h"
#include "dataset.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "orientationbuildingblockwidget.h"
#include "pairofqstringlistandintlist.h"
#include "selectdirectorybuildingblockwidget.h"
#include "selectmultiplefilesbuildingblockwidget.h"
#include "spinboxbuildingblockwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSpinBox>
#include <QtTest>

#include <memory>

using Pair = QPair<QStringList, QList<int>>;
using Parameters = CreateGeneNetworkWorkerClass::Parameters;

namespace {

const QString identifier = QStringLiteral("createGeneNetworkDialog");

// Components r0..r2 by probes c0..c3; r1 and c2 deselected. Column annotations "symbol" and
// "name", row annotation "kind".
QSharedPointer<BaseDataset> makeDataset()
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset->header(BaseMatrix::column).append(QStringList { "c0", "c1", "c2", "c3" });
    for (int r = 0; r < 3; ++r)
        dataset->appendVector<double>(
            QStringLiteral("r%1").arg(r), QVector<double> { 1, 2, 3, 4 }, BaseMatrix::row);
    dataset->header(BaseMatrix::row).setSelectionStatus(1, false);
    dataset->header(BaseMatrix::column).setSelectionStatus(2, false);
    dataset->annotations(BaseMatrix::column).appendValue("c0", QString("symbol"), QVariant("A"));
    dataset->annotations(BaseMatrix::column).appendValue("c0", QString("name"), QVariant("a"));
    dataset->annotations(BaseMatrix::row).appendValue("r0", QString("kind"), QVariant("k"));
    return dataset;
}

std::unique_ptr<CreateGeneNetworkDialog> openDialog(
    const QSharedPointer<BaseDataset> &dataset, bool selectedOnly = false)
{
    return std::make_unique<CreateGeneNetworkDialog>(
        nullptr, QStringLiteral("Create gene network"), identifier, dataset, selectedOnly);
}

// Moves rows of the not-selected list to the end of the selected one, as a drop does.
void select(ItemsSelectorBuildingBlockWidget *selector, QList<int> rows)
{
    ItemSelectorModel *from = selector->notSelectedModel();
    QModelIndexList indexes;
    for (int row : rows)
        indexes.append(from->index(row));
    std::unique_ptr<QMimeData> data(from->mimeData(indexes));
    QVERIFY(
        selector->selectedModel()->dropMimeData(data.get(), Qt::MoveAction, -1, 0, QModelIndex()));
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        QVERIFY(from->removeRows(row, 1));
}

QStringList itemsOf(QComboBox *comboBox)
{
    QStringList items;
    for (int i = 0; i < comboBox->count(); ++i)
        items.append(comboBox->itemText(i));
    return items;
}

const Parameters &record(CreateGeneNetworkDialog &dialog)
{
    return *static_cast<const Parameters *>(dialog.parameters());
}

} // namespace

class TestCreateGeneNetworkDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
        QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
        registerPairOfQStringListAndIntList();
    }

    void init()
    {
        QSettings().clear();
    }

    void opensWithDefaults()
    {
        const auto dialog = openDialog(makeDataset());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Corvala 5 - Create gene network"));
        QCOMPARE(dialog->componentsSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
            Pair({ "r0", "r1", "r2" }, { 0, 1, 2 }));
        QCOMPARE(dialog->probesSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
            Pair({ "c0", "c1", "c2", "c3" }, { 0, 1, 2, 3 }));
        QCOMPARE(
            dialog->searchableKeysSelector()->notSelectedModel()->itemsIdentifierAndNumber().first,
            QStringList({ "symbol", "name" }));
        QCOMPARE(itemsOf(dialog->matchLabelBlock()->pointerToInternalComboBox()),
            QStringList({ "symbol", "name" }));
        QCOMPARE(itemsOf(dialog->testBlock()->pointerToInternalComboBox()),
            CreateGeneNetworkWorkerClass::enrichmentTestNames());
        QCOMPARE(itemsOf(dialog->measurementBlock()->pointerToInternalComboBox()),
            QStringList({ "Pearson", "Spearman", "Distance R" }));
        QCOMPARE(itemsOf(dialog->performPermutationsBlock()->pointerToInternalComboBox()),
            QStringList({ "Enabled", "Disabled" }));
        QCOMPARE(itemsOf(dialog->outputFormatBlock()->pointerToInternalComboBox()),
            QStringList({ "Tab-delimited", "JSON" }));
        QCOMPARE(dialog->minimumSizeBlock()->pointerToInternalSpinBox()->value(), 10);
        QCOMPARE(dialog->maximumSizeBlock()->pointerToInternalSpinBox()->value(), 500);
        QCOMPARE(dialog->numberOfPermutationsBlock()->pointerToInternalSpinBox()->value(), 1000);
        QCOMPARE(dialog->minimumSizeBlock()->pointerToInternalSpinBox()->minimum(), 2);
        QCOMPARE(dialog->maximumSizeBlock()->pointerToInternalSpinBox()->maximum(), 100000);
        QCOMPARE(
            dialog->numberOfPermutationsBlock()->pointerToInternalSpinBox()->maximum(), 100000000);
        QCOMPARE(record(*dialog).d_performPermutations, true);
        QCOMPARE(record(*dialog).d_outputFormat, QStringLiteral("Tab-delimited"));
        for (ComboBoxBuildingBlockWidget *block :
            { dialog->testBlock(), dialog->measurementBlock() }) {
            QComboBox *comboBox = block->pointerToInternalComboBox();
            QVERIFY(comboBox->isEditable());
            QCOMPARE(comboBox->completer()->caseSensitivity(), Qt::CaseInsensitive);
            QCOMPARE(comboBox->completer()->filterMode(), Qt::MatchContains);
        }
    }

    void orientationRefillsAndEmptiesSelections()
    {
        const auto dialog = openDialog(makeDataset());
        select(dialog->componentsSelector(), { 0 });
        select(dialog->probesSelector(), { 1, 0 });
        select(dialog->searchableKeysSelector(), { 0 });

        dialog->orientationBlock()
            ->findChild<QCheckBox *>(QStringLiteral("checkBox_column"))
            ->click();
        QCOMPARE(dialog->orientationBlock()->selectedOrientation(), BaseMatrix::column);
        QCOMPARE(dialog->componentsSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
            Pair({ "c0", "c1", "c2", "c3" }, { 0, 1, 2, 3 }));
        QCOMPARE(dialog->probesSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
            Pair({ "r0", "r1", "r2" }, { 0, 1, 2 }));
        QCOMPARE(
            dialog->searchableKeysSelector()->notSelectedModel()->itemsIdentifierAndNumber().first,
            QStringList({ "kind" }));
        QCOMPARE(itemsOf(dialog->matchLabelBlock()->pointerToInternalComboBox()),
            QStringList({ "kind" }));
        const Parameters &p = record(*dialog);
        QVERIFY(p.d_selectedVariableIdentifiersAndIndexes.first.isEmpty());
        QVERIFY(p.d_selectedItemIdentifiersAndIndexes.first.isEmpty());
        QVERIFY(p.d_annotationLabelsDefiningSearchableKeys.isEmpty());
        QCOMPARE(p.d_orientation, BaseMatrix::column);
    }

    void selectedOnlyOffersSelectedIdentifiers()
    {
        const auto dialog = openDialog(makeDataset(), true);
        QCOMPARE(dialog->componentsSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
            Pair({ "r0", "r2" }, { 0, 2 }));
        QCOMPARE(dialog->probesSelector()->notSelectedModel()->itemsIdentifierAndNumber(),
            Pair({ "c0", "c1", "c3" }, { 0, 1, 3 }));
    }

    void recordTakesTheWidgets()
    {
        const QSharedPointer<BaseDataset> dataset = makeDataset();
        const auto dialog = openDialog(dataset);
        select(dialog->componentsSelector(), { 2, 0 });
        select(dialog->probesSelector(), { 3, 1 });
        select(dialog->searchableKeysSelector(), { 1, 0 });
        dialog->matchLabelBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
        dialog->geneSetFilesBlock()->pointerToInternalPlainTextEdit()->setPlainText(
            "/a/one.txt\n\n/b/two files.txt\r\n\n");
        QComboBox *test = dialog->testBlock()->pointerToInternalComboBox();
        test->setEditText("my own test");
        dialog->measurementBlock()->pointerToInternalComboBox()->setCurrentText("Distance R");
        dialog->performPermutationsBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
        dialog->outputFormatBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
        dialog->minimumSizeBlock()->pointerToInternalSpinBox()->setValue(600);
        dialog->maximumSizeBlock()->pointerToInternalSpinBox()->setValue(20);
        dialog->numberOfPermutationsBlock()->pointerToInternalSpinBox()->setValue(7);
        dialog->outputDirectoryBlock()->pointerToInternalLineEdit()->setText("/out dir");

        const Parameters &p = record(*dialog);
        QCOMPARE(p.d_dataset, dataset);
        QCOMPARE(p.d_orientation, BaseMatrix::row);
        QCOMPARE(p.d_selectedVariableIdentifiersAndIndexes, Pair({ "r2", "r0" }, { 2, 0 }));
        QCOMPARE(p.d_selectedItemIdentifiersAndIndexes, Pair({ "c3", "c1" }, { 3, 1 }));
        QCOMPARE(p.d_annotationLabelsDefiningSearchableKeys, QStringList({ "name", "symbol" }));
        QCOMPARE(p.d_annotationLabelUsedToMatch, QStringLiteral("name"));
        QCOMPARE(p.d_geneSetFiles, QStringList({ "/a/one.txt", "/b/two files.txt" }));
        QCOMPARE(p.d_testToDefineEnrichmentVector, QStringLiteral("my own test"));
        QCOMPARE(p.d_distanceMeasurementForGuiltByAssociation, QStringLiteral("Distance R"));
        QCOMPARE(p.d_performPermutations, false);
        QCOMPARE(p.d_outputFormat, QStringLiteral("JSON"));
        // The dialog passes a minimum above the maximum on; the worker refuses it.
        QCOMPARE(p.d_minimumSizeOfGeneSet, 600);
        QCOMPARE(p.d_maximumSizeOfGeneSet, 20);
        QCOMPARE(p.d_numberOfPermutations, 7);
        QCOMPARE(p.d_exportDirectory, QStringLiteral("/out dir"));
    }

    void choicesSurviveAReopen()
    {
        const QSharedPointer<BaseDataset> dataset = makeDataset();
        {
            const auto dialog = openDialog(dataset);
            dialog->geneSetFilesBlock()->pointerToInternalPlainTextEdit()->setPlainText("/f.txt");
            dialog->minimumSizeBlock()->pointerToInternalSpinBox()->setValue(15);
            dialog->numberOfPermutationsBlock()->pointerToInternalSpinBox()->setValue(50);
            dialog->outputFormatBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
            dialog->outputDirectoryBlock()->pointerToInternalLineEdit()->setText("/out");
        }
        QCOMPARE(QSettings()
                     .value(identifier
                         + "_selectMultipleFilesBuildingBlockWidget/selectFileBuildingBlockWidget/"
                           "plainTextEdit")
                     .toString(),
            QStringLiteral("/f.txt"));
        const auto dialog = openDialog(dataset);
        QCOMPARE(dialog->geneSetFilesBlock()->pointerToInternalPlainTextEdit()->toPlainText(),
            QStringLiteral("/f.txt"));
        QCOMPARE(dialog->minimumSizeBlock()->pointerToInternalSpinBox()->value(), 15);
        QCOMPARE(dialog->numberOfPermutationsBlock()->pointerToInternalSpinBox()->value(), 50);
        QCOMPARE(record(*dialog).d_outputFormat, QStringLiteral("JSON"));
        QCOMPARE(record(*dialog).d_exportDirectory, QStringLiteral("/out"));
    }

    void datasetWithoutAnnotationsLeavesKeysEmpty()
    {
        auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
        dataset->header(BaseMatrix::column).append(QStringList { "c0" });
        dataset->appendVector<double>("r0", QVector<double> { 1 }, BaseMatrix::row);
        const auto dialog = openDialog(dataset);
        QCOMPARE(dialog->matchLabelBlock()->pointerToInternalComboBox()->count(), 0);
        QCOMPARE(dialog->searchableKeysSelector()->notSelectedModel()->rowCount(), 0);
        QCOMPARE(record(*dialog).d_annotationLabelUsedToMatch, QString());
    }
};

QTEST_MAIN(TestCreateGeneNetworkDialog)
#include "tst_creategenenetworkdialog.moc"
