/*
 * Tests the gene network command of the main window from menu action to files on disk. A timer set
 * before the action is triggered answers the modal dialog, because the trigger blocks until the
 * dialog closes. The three cases are no dataset selected, a rejected dialog and an accepted one.
 * The accepted case waits for the process's final progress line before it reads any output.
 * Settings are cleared before each test, and the last test then stores the values its dialog
 * should start with.
 */
#include "creategenenetworkdialog.h"
#include "dataset.h"
#include "hangguard.h"
#include "itemsselectorbuildingblockwidget.h"
#include "mainwindow.h"
#include "mainwindowmetatypes.h"
#include "processstartwatch.h"
#include "progresswidget.h"
#include "projectsandresultsoverviewwidget.h"
#include "selectallitems.h"
#include "selectdirectorybuildingblockwidget.h"
#include "selectmultiplefilesbuildingblockwidget.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Once the next modal dialog runs: records its title, and accepts the gene network dialog with
// everything selected, the given file and directory, or rejects it when directory is empty.
void answerNextDialog(QString *title, const QString &file, const QString &directory)
{
    // The timer fires in the next event loop that runs, normally the dialog's own, so this has to
    // be called before the action is triggered. The title pointer must stay valid until then.
    QTimer::singleShot(0, [title, file, directory] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // Without a modal dialog the title stays untouched, which lets a test prove that none was
        // shown.
        if (!dialog)
            return;
        *title = dialog->windowTitle();
        auto *network = qobject_cast<CreateGeneNetworkDialog *>(dialog);
        // The title is recorded before this point, so a rejected or unexpected dialog can still be
        // identified by the caller.
        if (!network || directory.isEmpty()) {
            dialog->reject();
            return;
        }
        selectAllItems(network->componentsSelector());
        selectAllItems(network->probesSelector());
        selectAllItems(network->searchableKeysSelector());
        network->geneSetFilesBlock()->pointerToInternalPlainTextEdit()->setPlainText(file);
        network->outputDirectoryBlock()->pointerToInternalLineEdit()->setText(directory);
        dialog->accept();
    });
}

// Looks through the recorded signals for the closing line of a process; the text is the second
// argument of the signal.
bool processStopped(const QSignalSpy &spy)
{
    for (const QList<QVariant> &arguments : spy)
        if (arguments.at(1).toString().startsWith(QLatin1String("stopping process")))
            return true;
    return false;
}

// Three rows over six probes. c2 is c1 reversed and c3 rises in pairs, so the rows differ from one
// another.
Dataset<double> *makeDataset()
{
    auto *dataset = new Dataset<double>();
    const QStringList probes { "A", "B", "C", "D", "E", "F" };
    dataset->header(BaseMatrix::column).append(probes);
    dataset->appendVector<double>("c1", QVector<double> { 1, 2, 3, 4, 5, 6 }, BaseMatrix::row);
    dataset->appendVector<double>("c2", QVector<double> { 6, 5, 4, 3, 2, 1 }, BaseMatrix::row);
    dataset->appendVector<double>("c3", QVector<double> { 1, 1, 2, 2, 3, 3 }, BaseMatrix::row);
    // Each probe carries its own name as its symbol, so the genes A and B in the gene set file can
    // be matched to probes.
    for (const QString &probe : probes)
        dataset->annotations(BaseMatrix::column)
            .appendValue(probe, QString("symbol"), QVariant(probe));
    return dataset;
}

} // namespace

class TestMainWindowGeneNetwork : public QObject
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

    // A new window has a project but no dataset, so the command must stop with a status bar
    // message before any dialog.
    void withProjectSelectedOnlySaysWhy()
    {
        MainWindow window;
        auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
        QVERIFY(overview->currentProject());
        ProcessStartWatch watch(window);
        QString title;
        answerNextDialog(&title, QString(), QString());
        window.findChild<QAction *>(QStringLiteral("actionCreate_Gene_Network"))->trigger();
        QCOMPARE(window.statusBar()->currentMessage(),
            QStringLiteral("could not construct gene network, no dataset selected"));
        QVERIFY(watch.nothingStarted());
        // The timer is still waiting because no event loop has run. Processing events lets it fire
        // now, and the empty title shows that it found no modal dialog.
        QCoreApplication::processEvents();
        QCOMPARE(title, QString());
    }

    void rejectedDialogStartsNothing()
    {
        MainWindow window;
        // Adding the dataset also makes it the selection; otherwise the command would end with the
        // message tested above.
        window.findChild<ProjectsAndResultsOverviewWidget *>()->addDataset(makeDataset());
        ProcessStartWatch watch(window);
        QString title;
        answerNextDialog(&title, QString(), QString());
        window.findChild<QAction *>(QStringLiteral("actionCreate_Gene_Network"))->trigger();
        QCOMPARE(title, QStringLiteral("Corvala 5 - Create gene network"));
        QVERIFY(watch.nothingStarted());
    }

    void acceptedDialogWritesTheNetwork()
    {
        QTemporaryDir directory;
        const QString file = directory.filePath("sets.txt");
        {
            QFile sets(file);
            QVERIFY(sets.open(QIODevice::WriteOnly));
            // Tab-separated: the set name, its description and then the genes.
            sets.write("S1\td1\tA\tB\n");
        }
        MainWindow window;
        window.findChild<ProjectsAndResultsOverviewWidget *>()->addDataset(makeDataset());
        // Has to be stored before the action creates the dialog, which starts from these values.
        // The set S1 has just two genes, so a minimum size above 2 would leave it out.
        QSettings().setValue(
            "createGeneNetworkDialog_spinBoxBuildingBlockWidget_minimumSizeOfGeneSet/"
            "spinBoxBuildingBlockWidget/value",
            2);
        QSettings().setValue(
            "createGeneNetworkDialog_comboBoxBuildingBlockWidget_performPermutations/"
            "comboBoxBuildingBlockWidget/currentIndex",
            1);
        // Connected before the trigger, so that a process that ends quickly is still recorded.
        QSignalSpy progressLines(
            window.findChild<ProgressWidget *>(), &ProgressWidget::appendLogItem);
        QString title;
        answerNextDialog(&title, file, directory.path());
        window.findChild<QAction *>(QStringLiteral("actionCreate_Gene_Network"))->trigger();
        QCOMPARE(title, QStringLiteral("Corvala 5 - Create gene network"));
        // The output files are read only after the process has reported its end; until then they
        // could be missing or incomplete.
        QVERIFY(QTest::qWaitFor([&] { return processStopped(progressLines); }, HangGuard::ms));
        QFile index(directory.filePath("dataBase_1/geneSetToIndex.txt"));
        QVERIFY(index.open(QIODevice::ReadOnly));
        // The escapes stand for three backslashes between the set name and its description,
        // followed by a tab and the index 0 of the only set.
        QCOMPARE(index.readAll(), QByteArray("S1 \\\\\\ d1\t0\n"));
        // The 6 equals the number of probes in the dataset, A to F.
        QVERIFY(QFile::exists(directory.filePath("dataBase_1/predictionsGene_6.txt")));
    }
};

QTEST_MAIN(TestMainWindowGeneNetwork)
#include "tst_mainwindowgenenetwork.moc"
