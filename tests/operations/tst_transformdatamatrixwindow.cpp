/*
 * Drives the matrix transformation through a real main window. One test triggers the action with
 * no dataset and expects only a status bar message; the other transforms part of a small matrix
 * and reads the new values back from its page. A modal dialog blocks the trigger call, so each
 * test first queues a zero timer, which runs inside the dialog's event loop and closes or answers
 * it. The transformation may end later than the dialog, so the second test waits for a log line
 * before it checks the model.
 */
#include "dataset.h"
#include "datasetwidget.h"
#include "hangguard.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "mainwindow.h"
#include "mainwindowmetatypes.h"
#include "matrixmodel.h"
#include "progresswidget.h"
#include "projectsandresultsoverviewwidget.h"
#include "stackedwidget.h"
#include "transformdatamatrixdialog.h"
#include "transformsequencebuildingblockwidget.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// Scans the recorded log emissions, whose second argument is the text, for one that begins with
// the stop message; what follows the prefix can vary.
bool processStopped(const QSignalSpy &spy)
{
    for (const QList<QVariant> &arguments : spy)
        if (arguments.at(1).toString().startsWith(QLatin1String("stopping process")))
            return true;
    return false;
}

} // namespace

class TestTransformDataMatrixWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void withoutDatasetTheStatusBarSaysWhy();
    void thePageShowsTheNewValues();
};

void TestTransformDataMatrixWindow::initTestCase()
{
    // QSettings() finds its store by these two names, so they must be set before clear(), which
    // would otherwise act on a different store.
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
    registerMainWindowMetaTypes();
    QSettings().clear();
}

void TestTransformDataMatrixWindow::withoutDatasetTheStatusBarSaysWhy()
{
    MainWindow window;
    bool dialogShown = false;
    // Bound to the window, so that it cannot outlive this test when no dialog comes.
    QTimer::singleShot(0, &window, [&dialogShown] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            dialogShown = true;
            modal->close();
        }
    });
    // trigger() runs the slot directly, so an unwanted dialog would block here until the timer
    // above closes it.
    window.findChild<QAction *>(QStringLiteral("actionTransformDataMatrix"))->trigger();
    QCOMPARE(window.statusBar()->currentMessage(),
        QStringLiteral("could not transform data matrix, no dataset selected"));
    QVERIFY(!dialogShown);
}

void TestTransformDataMatrixWindow::thePageShowsTheNewValues()
{
    MainWindow window;
    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    auto *dataset = new Dataset<int>();
    // Two column names for rows of two values: r0 = 1, 2 and r1 = 3, 4.
    dataset->header(BaseMatrix::column).append(QStringList { "c0", "c1" });
    dataset->appendVector<int>("r0", QVector<int> { 1, 2 }, BaseMatrix::row);
    dataset->appendVector<int>("r1", QVector<int> { 3, 4 }, BaseMatrix::row);
    overview->addDataset(dataset);
    QCOMPARE(overview->currentDataset().data(), dataset);

    auto *viewer = window.findChild<StackedWidget *>(QStringLiteral("stackedWidget_viewer"));
    auto *page
        = qobject_cast<DatasetWidget *>(viewer->widget(dataset->universallyUniqueIdentifier()));
    QVERIFY(page);
    // Both spies must exist before the action is triggered, since a QSignalSpy records only what
    // is emitted after its construction.
    QSignalSpy resets(page->matrixModel(), &QAbstractItemModel::modelReset);
    QSignalSpy progressLines(window.findChild<ProgressWidget *>(), &ProgressWidget::appendLogItem);

    // Row r1 at both columns, times -2.
    bool answered = false;
    QTimer::singleShot(0, [&answered] {
        auto *dialog = qobject_cast<TransformDataMatrixDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->variablesBlock()->selectedModel()->setItemsIdentifierAndNumber({ "r1" }, { 1 });
        dialog->itemsBlock()->selectedModel()->setItemsIdentifierAndNumber(
            { "c0", "c1" }, { 0, 1 });
        TransformSequenceBuildingBlockWidget *block = dialog->transformSequenceBlock();
        // Index 3 is X = #a * X. It is chosen before typing, since a change of function leaves the
        // parameter editor empty.
        block->findChild<QComboBox *>(QStringLiteral("comboBox_transformFunctions"))
            ->setCurrentIndex(3);
        QTest::keyClicks(block->findChild<QTableWidget *>(QStringLiteral("tableWidget_parameters"))
                             ->cellWidget(0, 1),
            QStringLiteral("-2"));
        // The click puts the multiplication into the sequence, so it has to come before accept().
        QTest::mouseClick(
            block->findChild<QToolButton *>(QStringLiteral("toolButton_add")), Qt::LeftButton);
        answered = true;
        dialog->accept();
    });
    window.findChild<QAction *>(QStringLiteral("actionTransformDataMatrix"))->trigger();
    QVERIFY(answered);
    QVERIFY(QTest::qWaitFor([&] { return processStopped(progressLines); }, HangGuard::ms));

    QVERIFY(resets.count() >= 1);
    const MatrixModel *model = page->matrixModel();
    // Cell (0, 1) lies outside the selection and keeps its 2; row 1 becomes 3 * -2 = -6 and 4 * -2
    // = -8.
    QCOMPARE(model->data(model->index(0, 1)).toString(), QStringLiteral("2"));
    QCOMPARE(model->data(model->index(1, 0)).toString(), QStringLiteral("-6"));
    QCOMPARE(model->data(model->index(1, 1)).toString(), QStringLiteral("-8"));
}

QTEST_MAIN(TestTransformDataMatrixWindow)
#include "tst_transformdatamatrixwindow.moc"
