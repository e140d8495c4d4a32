/*
 * Checks the distance matrix action from the menu entry to the finished table. A ModalHandler
 * created before the trigger answers the dialog while the trigger is still blocked, and hands what
 * it saw back through captured locals. Without a dataset the dialog still opens but its OK button
 * must be disabled; with one, the answer selects data and accepts, and a worker delivers the
 * result later through the event loop. Settings go to a temporary directory that lives as long as
 * the test object.
 */
#include "../dialogs/modalhandler.h"
#include "calculatedistancematrixdialog.h"
#include "comboboxbuildingblockwidget.h"
#include "dataset.h"
#include "hangguard.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "mainwindow.h"
#include "mainwindowmetatypes.h"
#include "processstartwatch.h"
#include "projectsandresultsoverviewwidget.h"
#include "tableresultitem.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestMainWindowDistanceMatrix : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void withoutDatasetOkIsDisabled();
    void theDialogRunsTheWorker();

private:
    QTemporaryDir d_settingsDir;
};

// The format and path must be set before any QSettings object is made, because setPath() does not
// affect existing ones. From then on, default-constructed settings are INI files under the
// temporary directory.
void TestMainWindowDistanceMatrix::initTestCase()
{
    QVERIFY(d_settingsDir.isValid());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, d_settingsDir.path());
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
    registerMainWindowMetaTypes();
}

void TestMainWindowDistanceMatrix::withoutDatasetOkIsDisabled()
{
    MainWindow window; // one empty project, no dataset
    // Starts as true so that the final check fails if the handler never gets to read the button.
    bool okEnabled = true;
    QString title;
    ModalHandler handler([&](QDialog *dialog) {
        title = dialog->windowTitle();
        okEnabled = dialog->findChild<QDialogButtonBox *>()
                        ->button(QDialogButtonBox::Ok)
                        ->isEnabled();
        dialog->reject();
    });
    // Created before the trigger, so that a process started by the action would be noticed.
    const ProcessStartWatch watch(window);
    QAction *action = window.findChild<QAction *>(QStringLiteral("actionCalculate_distance_matrix"));
    QVERIFY(action->isEnabled());
    action->trigger();
    QVERIFY(handler.shown());
    QCOMPARE(title, QStringLiteral("Corvala 5 - Calculate distance matrix"));
    QVERIFY(!okEnabled);
    QVERIFY(watch.nothingStarted());
}

void TestMainWindowDistanceMatrix::theDialogRunsTheWorker()
{
    MainWindow window;
    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    auto *dataset = new Dataset<double>();
    dataset->setName(QStringLiteral("D"));
    dataset->header(BaseMatrix::column).append(QStringList { "A", "B", "C" });
    // The rows are picked for a result that is easy to work out. Around their common mean 2 they
    // deviate by (-1, 0, 1) and (1, -1, 0); the products sum to -1 and the squares to 2 for each
    // row, which gives -1 / sqrt(2 * 2) = -0.5.
    dataset->appendVector<double>("v0", QVector<double> { 1, 2, 3 }, BaseMatrix::row);
    dataset->appendVector<double>("v1", QVector<double> { 3, 1, 2 }, BaseMatrix::row);
    // The slot is invoked by name, so the type written in Q_ARG has to match the slot's signature;
    // a mismatch returns false and fails here.
    QVERIFY(QMetaObject::invokeMethod(overview, "addDataset", Q_ARG(BaseDataset *, dataset)));

    QStringList names;
    ModalHandler handler([&](QDialog *dialog) {
        auto *distances = qobject_cast<CalculateDistanceMatrixDialog *>(dialog);
        if (!distances) {
            dialog->reject();
            return;
        }
        QComboBox *combo = distances->datasetBlock(1)->pointerToInternalComboBox();
        for (int i = 0; i < combo->count(); ++i)
            names.append(combo->itemText(i));
        // Fills the selected sides directly. Each identifier is paired with its position in the
        // dataset, so v0 goes with 0 and v1 with 1, and the two lists must have equal length.
        distances->variablesSelector(1)->selectedModel()->setItemsIdentifierAndNumber(
            QStringList { "v0" }, QList<int> { 0 });
        distances->variablesSelector(2)->selectedModel()->setItemsIdentifierAndNumber(
            QStringList { "v1" }, QList<int> { 1 });
        // Both sides get the same three items, so the two variables are compared over equally long
        // vectors.
        for (int number = 1; number <= 2; ++number)
            distances->itemsSelector(number)->selectedModel()->setItemsIdentifierAndNumber(
                QStringList { "A", "B", "C" }, QList<int> { 0, 1, 2 });
        distances->calculatePValuesBlock()->pointerToInternalComboBox()->setCurrentText(
            QStringLiteral("Disabled"));
        distances->accept();
    });
    window.findChild<QAction *>(QStringLiteral("actionCalculate_distance_matrix"))->trigger();
    // The handler ran inside the trigger, so the names are complete here. One dataset was added,
    // hence one entry in the combo box.
    QCOMPARE(names.count(), 1);
    QVERIFY2(names.first().endsWith(QStringLiteral(" - D")), qPrintable(names.first()));

    // The result item arrives from the worker, and this wait keeps the event loop turning so that
    // it can be delivered.
    QTRY_VERIFY_WITH_TIMEOUT(overview->currentResultItem(), HangGuard::ms);
    const auto table = overview->currentResultItem().dynamicCast<TableResultItem>();
    QVERIFY(table);
    QCOMPARE(table->name(), QStringLiteral("Distance - statistics - Pearson"));
    // By hand: r((1, 2, 3), (3, 1, 2)) = -1 / 2.
    QCOMPARE(table->data(), QVector<QVector<QVariant>>({ { QVariant(-0.5) } }));
}

QTEST_MAIN(TestMainWindowDistanceMatrix)
#include "tst_mainwindowdistancematrix.moc"
