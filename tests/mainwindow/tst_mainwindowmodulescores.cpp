/*
 * Calculates module scores through a real MainWindow and checks the refusal without a dataset as
 * well as the finished table with one. The ModalHandler must exist before the command is given,
 * because the dialog blocks the caller until it is answered. With a dataset, the dialog is given
 * one variable, two items and a module file, and the test then waits for a result item to become
 * current.
 */
#include "../dialogs/modalhandler.h"
#include "calculatemodulescoresdialog.h"
#include "dataset.h"
#include "hangguard.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "mainwindow.h"
#include "mainwindowmetatypes.h"
#include "processstartwatch.h"
#include "projectsandresultsoverviewwidget.h"
#include "selectfilebuildingblockwidget.h"
#include "tableresultitem.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

class TestMainWindowModuleScores : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void withoutDatasetOnlyTheStatusText();
    void withDatasetTheDialogRunsTheWorker();

private:
    // Holds the settings files for the whole run, so it belongs to the test object and not to a
    // single test.
    QTemporaryDir d_settingsDir;
};

void TestMainWindowModuleScores::initTestCase()
{
    QVERIFY(d_settingsDir.isValid());
    // Format and path affect only QSettings objects made later, so they are set before the first
    // window. The tests then leave the user's own settings alone.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, d_settingsDir.path());
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
    registerMainWindowMetaTypes();
}

void TestMainWindowModuleScores::withoutDatasetOnlyTheStatusText()
{
    MainWindow window; // the new project is current
    // A dialog opened here by mistake would block the call below for good. The handler rejects it
    // and counts it for the last check.
    ModalHandler handler([](QDialog *dialog) { dialog->reject(); });
    const ProcessStartWatch watch(window);
    // Called by name, which fails if the window has no such invokable method. Within one thread
    // the call is direct, so the status text is there when it returns.
    QVERIFY(QMetaObject::invokeMethod(&window, "calculateModuleScores"));
    QCOMPARE(window.statusBar()->currentMessage(),
        QStringLiteral("could not calculate module scores, no dataset selected"));
    QVERIFY(watch.nothingStarted());
    QVERIFY(!handler.shown());
}

void TestMainWindowModuleScores::withDatasetTheDialogRunsTheWorker()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("modules.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One tab-separated line: M, followed by A and B, which are also the column identifiers of the
    // dataset below.
    file.write("M\tA\tB\n");
    // Closing writes out the buffered bytes. The file object lives to the end of the test, so
    // without this the dialog could find an empty file.
    file.close();

    MainWindow window;
    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    auto *dataset = new Dataset<double>();
    dataset->header(BaseMatrix::column).append(QStringList { "A", "B" });
    dataset->appendVector<double>("v", QVector<double> { 2, 5 }, BaseMatrix::row);
    // The type in Q_ARG is matched by name against the method's signature, so it has to be the
    // base type although the pointer is to a Dataset<double>.
    QVERIFY(QMetaObject::invokeMethod(overview, "addDataset", Q_ARG(BaseDataset *, dataset)));

    QString title;
    // Captures by reference, so title and path are declared before the handler and outlive it.
    ModalHandler handler([&](QDialog *dialog) {
        auto *scores = qobject_cast<CalculateModuleScoresDialog *>(dialog);
        if (!scores) {
            dialog->reject();
            return;
        }
        title = scores->windowTitle();
        scores->variablesSelector()->selectedModel()->setItemsIdentifierAndNumber(
            QStringList { "v" }, QList<int> { 0 });
        scores->itemsSelector()->selectedModel()->setItemsIdentifierAndNumber(
            QStringList { "A", "B" }, QList<int> { 0, 1 });
        scores->fileBlock()->pointerToInternalLineEdit()->setText(path);
        scores->accept();
    });
    QAction *action = window.findChild<QAction *>(QStringLiteral("actionModule_scores"));
    QVERIFY(action->isEnabled());
    action->trigger();
    QCOMPARE(title, QStringLiteral("Corvala 5 - Calculate module scores"));

    // The result arrives after trigger() has returned, so the event loop has to run until then. A
    // new window has no current result item, so the first one seen comes from this command.
    QTRY_VERIFY_WITH_TIMEOUT(overview->currentResultItem(), HangGuard::ms);
    // The cast gives null for another kind of item, which the next check turns into a plain
    // failure.
    const auto table = overview->currentResultItem().dynamicCast<TableResultItem>();
    QVERIFY(table);
    QCOMPARE(table->name(), QStringLiteral("Module scores"));
    // The mean of 2 and 5.
    QCOMPARE(table->data(), QVector<QVector<QVariant>>({ { QVariant(3.5) } }));
}

QTEST_MAIN(TestMainWindowModuleScores)
#include "tst_mainwindowmodulescores.moc"
