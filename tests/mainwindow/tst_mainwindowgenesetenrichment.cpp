/*
 * Tests the gene set enrichment command of the main window, from the menu action to the files it
 * writes. A modal handler is set up before each trigger and answers the dialog while the trigger
 * is blocked in it; its count of dialogs shown is checked afterwards. One test expects only a
 * status text, one rejects the dialog, and one fills it in and waits for the process to finish
 * before reading its output. Each test starts from cleared settings and builds its own window.
 */
#include "../dialogs/modalhandler.h"
#include "dataset.h"
#include "genesetenrichmentanalysisdialog.h"
#include "hangguard.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "mainwindow.h"
#include "mainwindowmetatypes.h"
#include "processstartwatch.h"
#include "progresswidget.h"
#include "projectsandresultsoverviewwidget.h"
#include "selectdirectorybuildingblockwidget.h"
#include "selectmultiplefilesbuildingblockwidget.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Moves the items over to the selected side together with their numbers, as a user would by
// selecting them all.
void selectAll(ItemsSelectorBuildingBlockWidget *selector)
{
    // Held as a copy, because the next call empties the model it was read from.
    const QPair<QStringList, QList<int>> all
        = selector->notSelectedModel()->itemsIdentifierAndNumber();
    selector->notSelectedModel()->setItemsIdentifierAndNumber({}, {});
    selector->selectedModel()->setItemsIdentifierAndNumber(all.first, all.second);
}

// The process reports its end with a line that starts this way. The text is the second argument of
// the recorded signal, hence index 1.
bool processStopped(const QSignalSpy &spy)
{
    for (const QList<QVariant> &arguments : spy)
        if (arguments.at(1).toString().startsWith(QLatin1String("stopping process")))
            return true;
    return false;
}

// Two ranked lists over the probes A..F, named by their "symbol" annotation.
Dataset<double> *makeDataset()
{
    // l2 is l1 reversed, so probes at the top of one list are at the bottom of the other.
    auto *dataset = new Dataset<double>();
    const QStringList probes { "A", "B", "C", "D", "E", "F" };
    dataset->header(BaseMatrix::column).append(probes);
    dataset->appendVector<double>("l1", QVector<double> { 1, 2, 3, 4, 5, 6 }, BaseMatrix::row);
    dataset->appendVector<double>("l2", QVector<double> { 6, 5, 4, 3, 2, 1 }, BaseMatrix::row);
    // The symbol equals the probe name, so genes named D, E or F in a gene set file can be found
    // among the probes.
    for (const QString &probe : probes)
        dataset->annotations(BaseMatrix::column)
            .appendValue(probe, QString("symbol"), QVariant(probe));
    return dataset;
}

// Looks the action up by its object name, so the tests trigger the same action that the window's
// own interface offers.
QAction *enrichmentAction(MainWindow &window)
{
    return window.findChild<QAction *>(QStringLiteral("actionGene_set_enrichment_analysis"));
}

} // namespace

class TestMainWindowGeneSetEnrichment : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
        QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
        registerMainWindowMetaTypes();
    }

    void init()
    {
        QSettings().clear();
    }

    // The action stays enabled without a dataset, so the reason has to reach the user as a status
    // text.
    void withoutDatasetOnlyTheStatusText()
    {
        MainWindow window; // the new project is current
        // Not expected to run. Should a dialog appear after all, it is closed and counted, so the
        // test fails instead of hanging.
        ModalHandler handler([](QDialog *dialog) { dialog->reject(); });
        const ProcessStartWatch watch(window);
        QVERIFY(enrichmentAction(window)->isEnabled());
        enrichmentAction(window)->trigger();
        QCOMPARE(window.statusBar()->currentMessage(),
            QStringLiteral("could not perform gene set enrichment analysis, no dataset selected"));
        QVERIFY(watch.nothingStarted());
        // The handler counts dialogs, so this demands a count of zero.
        QVERIFY(!handler.shown());
    }

    // Opening and rejecting the dialog must leave no process behind. The title confirms that the
    // one dialog shown was the intended one.
    void rejectedDialogStartsNothing()
    {
        MainWindow window;
        window.findChild<ProjectsAndResultsOverviewWidget *>()->addDataset(makeDataset());
        QString title;
        ModalHandler handler([&title](QDialog *dialog) {
            title = dialog->windowTitle();
            dialog->reject();
        });
        // Set up after the dataset is added, so that only what the action starts is watched.
        const ProcessStartWatch watch(window);
        enrichmentAction(window)->trigger();
        QCOMPARE(handler.shown(), 1);
        QCOMPARE(title, QStringLiteral("Corvala 5 - Perform gene set enrichment analysis"));
        QVERIFY(watch.nothingStarted());
    }

    void acceptedDialogWritesTheFiles()
    {
        QTemporaryDir directory;
        QVERIFY(directory.isValid());
        const QString file = directory.filePath("c2.cp.gmt");
        {
            QFile sets(file);
            QVERIFY(sets.open(QIODevice::WriteOnly));
            // One set with three genes, which is above the minimum size of 2 stored below.
            sets.write("S1\td1\tD\tE\tF\n");
        }
        MainWindow window;
        window.findChild<ProjectsAndResultsOverviewWidget *>()->addDataset(makeDataset());
        // Stored ahead of the trigger, because the dialog picks up these values when it is
        // created. A larger minimum could drop the only set and leave nothing to write.
        QSettings().setValue(
            "geneSetEnrichmentAnalysisDialog_spinBoxBuildingBlockWidget_minimumSizeOfGeneSet/"
            "spinBoxBuildingBlockWidget/value",
            2);
        QSettings().setValue(
            "geneSetEnrichmentAnalysisDialog_comboBoxBuildingBlockWidget_performPermutations/"
            "comboBoxBuildingBlockWidget/currentIndex",
            1);
        QSignalSpy progressLines(
            window.findChild<ProgressWidget *>(), &ProgressWidget::appendLogItem);
        // Captures the locals by reference, which holds because the dialog is opened and closed
        // within the trigger call below.
        ModalHandler handler([&](QDialog *dialog) {
            auto *enrichment = qobject_cast<GeneSetEnrichmentAnalysisDialog *>(dialog);
            // A different dialog is rejected, so the trigger returns; the wait for the process
            // then runs into its time limit and fails the test.
            if (!enrichment) {
                dialog->reject();
                return;
            }
            // All three selections are filled explicitly, so the result does not depend on what
            // the dialog preselects.
            selectAll(enrichment->rankedListsSelector());
            selectAll(enrichment->probesSelector());
            selectAll(enrichment->searchableKeysSelector());
            enrichment->geneSetFilesBlock()->pointerToInternalPlainTextEdit()->setPlainText(file);
            enrichment->outputDirectoryBlock()->pointerToInternalLineEdit()->setText(
                directory.path());
            enrichment->accept();
        });
        enrichmentAction(window)->trigger();
        QCOMPARE(handler.shown(), 1);
        // Accepting the dialog only starts the work. The time limit matters only if the closing
        // line does not come.
        QVERIFY(QTest::qWaitFor([&] { return processStopped(progressLines); }, HangGuard::ms));
        QFile index(directory.filePath("dataBaseToIndex.txt"));
        QVERIFY(index.open(QIODevice::ReadOnly));
        // The expected name c2 is the part of c2.cp.gmt before its first dot, and 1 is the number
        // that also appears in the dataBase_1 folder.
        QCOMPARE(index.readAll(), QByteArray("c2\t1\n"));
        // The dataset has two ranked lists, l1 and l2, and this file bears the number of the
        // second, so the process got past the first.
        QVERIFY(QFile::exists(directory.filePath("dataBase_1/enrichmentRankedGenesList_2.txt")));
        QVERIFY(QFile::exists(directory.filePath("1_zTransformedPValues.txt")));
    }
};

QTEST_MAIN(TestMainWindowGeneSetEnrichment)
#include "tst_mainwindowgenesetenrichment.moc"
