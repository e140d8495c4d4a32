/*
 * Imports small text files through the menu of a real MainWindow and checks what reaches the
 * project, the dataset and the viewer. importMatrix() is the shared path: it writes a file, has a
 * ModalHandler answer the dialog, waits for the end line in the progress log and returns the
 * current dataset. The annotation test builds on that dataset and imports a second file into it,
 * while another test triggers the same actions with no dataset and expects a status text alone.
 * Handler and spy have to exist before an action is triggered, since the dialog runs inside
 * trigger() and the log lines follow from it.
 */
#include "../dialogs/modalhandler.h"
#include "basedataset.h"
#include "baseimportdialog.h"
#include "hangguard.h"
#include "mainwindow.h"
#include "mainwindowmetatypes.h"
#include "processstartwatch.h"
#include "progresswidget.h"
#include "projectsandresultsoverviewwidget.h"
#include "selectdelimiterbuildingblockwidget.h"
#include "selectfilebuildingblockwidget.h"
#include "stackedwidget.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// While the handler lives, each modal dialog is answered: an import dialog chooses a tab-delimited
// file and presses OK, leaving the data type as the dialog offers it; any other dialog is rejected.
std::unique_ptr<ModalHandler> answerImportDialogs(const QString &path)
{
    // The path is captured by value because the handler outlives this call and its caller's
    // temporary string.
    return std::make_unique<ModalHandler>([path](QDialog *dialog) {
        auto *importDialog = qobject_cast<BaseImportDialog *>(dialog);
        if (!importDialog) {
            dialog->reject();
            return;
        }
        // The enumerator serves as the index in the combo box, so the two have to stay in the same
        // order.
        importDialog->delimiterBlock()->pointerToInternalComboBox()->setCurrentIndex(
            SelectDelimiterBuildingBlockWidget::Tab);
        importDialog->fileBlock()->pointerToInternalLineEdit()->setText(path);
        // Setting the text from code emits neither textEdited nor editingFinished, so whatever a
        // user's typing would set off through them does not happen. The path is therefore
        // evaluated by hand before the dialog is accepted.
        importDialog->fileBlock()->evaluatePath();
        dialog->accept();
    });
}

// The lookup is by object name and searches the window's children at any depth. The result is null
// for an unknown name, and the callers use it directly.
QAction *actionOf(MainWindow &window, const char *name)
{
    return window.findChild<QAction *>(QLatin1String(name));
}

// True once the progress panel has written the end line of a process.
bool processStopped(const QSignalSpy &spy)
{
    for (const QList<QVariant> &arguments : spy)
        if (arguments.at(1).toString().startsWith(QLatin1String("stopping process")))
            return true;
    return false;
}

} // namespace

// Each test makes its own MainWindow, so no project or dataset carries over. The temporary
// directory is the one thing they share.
class TestMainWindowImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void dataMatrixLandsInCurrentProjectWithItsPage();
    void annotationsEditTheCurrentDataset_data();
    void annotationsEditTheCurrentDataset();
    void annotationsWithoutDatasetOnlySayWhy_data();
    void annotationsWithoutDatasetOnlySayWhy();

private:
    QString write(const QString &name, const QByteArray &bytes);
    // Imports the 2 x 2 matrix g1 = (1.5, -2), g2 = (3e2, 0) over the window's menu, at the type
    // the dialog starts with.
    QSharedPointer<BaseDataset> importMatrix(MainWindow &window);

    // Lives as long as the test object, so a file stays readable while a process may still be
    // importing it. The directory is removed with the object.
    QTemporaryDir d_dir;
};

void TestMainWindowImport::initTestCase()
{
    // Comes first because each test writes its input here. A failure in initTestCase() keeps the
    // tests from running.
    QVERIFY(d_dir.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
    registerMainWindowMetaTypes();
}

void TestMainWindowImport::init()
{
    // A data type or delimiter remembered from an earlier import would change what the dialog
    // starts with, and importMatrix() leaves the type as it is offered.
    QSettings().clear();
}

QString TestMainWindowImport::write(const QString &name, const QByteArray &bytes)
{
    // A name used again yields the same path, and Truncate drops the old content, so each data row
    // imports only its own bytes. The file is closed when this function returns, before a dialog
    // gets to read it.
    const QString path = d_dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

// Gives a null pointer when the dialog count is not one or the process does not end in time.
// QVERIFY cannot be used here, as it returns without a value, so the callers have to check the
// pointer themselves.
QSharedPointer<BaseDataset> TestMainWindowImport::importMatrix(MainWindow &window)
{
    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    // Made before the trigger so that the end line cannot slip by unseen.
    QSignalSpy progressLines(window.findChild<ProgressWidget *>(), &ProgressWidget::appendLogItem);
    const auto answer = answerImportDialogs(
        write(QStringLiteral("matrix.txt"), "id\ts1\ts2\ng1\t1.5\t-2\ng2\t3e2\t0\n"));
    actionOf(window, "actionData_matrix_from_a_single_file")->trigger();
    // The dialog is modal and has been answered by the time trigger() returns, so the count is
    // final here. Leaving now avoids waiting the full limit for a process that was never started.
    if (answer->shown() != 1)
        return {};
    if (!QTest::qWaitFor([&] { return processStopped(progressLines); }, HangGuard::ms))
        return {};
    return overview->currentDataset();
}

void TestMainWindowImport::dataMatrixLandsInCurrentProjectWithItsPage()
{
    MainWindow window;
    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    // Taken before the import, so the count going from 0 to 1 below proves that the dataset went
    // into this project and not into a new one.
    const QSharedPointer<Project> project = overview->currentProject();
    QVERIFY(project);
    QCOMPARE(project->numberOfDatasets(), 0);

    const QSharedPointer<BaseDataset> dataset = importMatrix(window);
    QVERIFY(dataset);
    QCOMPARE(project->numberOfDatasets(), 1);
    QCOMPARE(overview->currentSelectedItemType(), int(ProjectsAndResultsOverviewWidget::Dataset_));
    // With fresh settings the dialog starts at "double": decimals keep their values.
    QCOMPARE(dataset->baseMatrix()->metaTypeIdentifier(), int(QMetaType::Double));
    QCOMPARE(dataset->header(BaseMatrix::row).identifiers(false),
        QStringList({ QStringLiteral("g1"), QStringLiteral("g2") }));
    QCOMPARE(dataset->header(BaseMatrix::column).identifiers(false),
        QStringList({ QStringLiteral("s1"), QStringLiteral("s2") }));
    // The values as written in the file.
    QCOMPARE(
        dataset->baseMatrix()->vectorOfDouble(0, BaseMatrix::row), QVector<double>({ 1.5, -2.0 }));
    // The file writes this value as 3e2, so the check also covers exponent notation: 3e2 is read
    // as 300.
    QCOMPARE(
        dataset->baseMatrix()->vectorOfDouble(1, BaseMatrix::row), QVector<double>({ 300.0, 0.0 }));

    // Pages are looked up by the dataset's unique identifier. The page must exist and also be the
    // one in front, without the test selecting it.
    auto *viewer = window.findChild<StackedWidget *>(QStringLiteral("stackedWidget_viewer"));
    QWidget *page = viewer->widget(dataset->universallyUniqueIdentifier());
    QVERIFY(page);
    QCOMPARE(viewer->currentWidget(), page);
}

void TestMainWindowImport::annotationsEditTheCurrentDataset_data()
{
    QTest::addColumn<QString>("action");
    // Passed as int, a type QTest can store in a column without a metatype declaration, and cast
    // back to the enum in the test.
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");

    // The file's identifier g9 is not in the dataset and is passed over.
    QTest::newRow("row") << "actionRow_annotations" << int(BaseMatrix::row)
                         << QByteArray("id\tgroup\ng9\tZ\ng2\tB\n") << "g2"
                         << "group"
                         << "B";
    // Both identifiers of this file are columns of the matrix, so nothing is passed over here. The
    // expected value is that of s1, which is f.
    QTest::newRow("column") << "actionColumn_annotations" << int(BaseMatrix::column)
                            << QByteArray("id\tsex\ns1\tf\ns2\tm\n") << "s1"
                            << "sex"
                            << "f";
}

void TestMainWindowImport::annotationsEditTheCurrentDataset()
{
    QFETCH(QString, action);
    QFETCH(int, orientation);
    QFETCH(QByteArray, file);
    QFETCH(QString, identifier);
    QFETCH(QString, label);
    QFETCH(QString, value);

    MainWindow window;
    const QSharedPointer<BaseDataset> dataset = importMatrix(window);
    QVERIFY(dataset);

    // A new spy starts empty. The matrix import has already logged its end line, and a spy from
    // before it would end the wait below at once.
    QSignalSpy progressLines(window.findChild<ProgressWidget *>(), &ProgressWidget::appendLogItem);
    const auto answer = answerImportDialogs(write(QStringLiteral("annotations.txt"), file));
    // The converted bytes are a temporary that lasts until the end of this statement, which is
    // long enough for the lookup.
    actionOf(window, action.toLatin1().constData())->trigger();
    QCOMPARE(answer->shown(), 1);
    QVERIFY(QTest::qWaitFor([&] { return processStopped(progressLines); }, HangGuard::ms));

    const auto o = BaseMatrix::Orientation(orientation);
    // The opposite orientation, used to show that row annotations leave the columns untouched and
    // the other way round.
    const auto other = o == BaseMatrix::row ? BaseMatrix::column : BaseMatrix::row;
    // Exactly one label is expected: the heading of the identifier column, id, must not become an
    // annotation itself.
    QCOMPARE(dataset->annotations(o).labels(), QStringList(label));
    QCOMPARE(dataset->annotations(o).value(identifier, label).toString(), value);
    QVERIFY(dataset->annotations(other).labels().isEmpty());
    // An invalid QVariant means that no value is stored. In the row case this shows that g9 was
    // dropped and not added with its Z.
    QVERIFY(!dataset->annotations(o).value(QStringLiteral("g9"), label).isValid());
}

void TestMainWindowImport::annotationsWithoutDatasetOnlySayWhy_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");
    QTest::newRow("row") << "actionRow_annotations"
                         << "could not import row annotations, no dataset selected";
    QTest::newRow("column") << "actionColumn_annotations"
                            << "could not import column annotations, no dataset selected";
}

void TestMainWindowImport::annotationsWithoutDatasetOnlySayWhy()
{
    QFETCH(QString, action);
    QFETCH(QString, message);

    MainWindow window;
    // The first project is current, not a dataset; the actions are triggered regardless.
    QVERIFY(window.findChild<ProjectsAndResultsOverviewWidget *>()->currentProject());
    QSignalSpy progressLines(window.findChild<ProgressWidget *>(), &ProgressWidget::appendLogItem);
    // The file is well formed, so a wrongly opened dialog would be accepted and start an import,
    // which the checks below would catch.
    const auto answer = answerImportDialogs(write(QStringLiteral("unused.txt"), "id\tgroup\ng1\tA\n"));
    const ProcessStartWatch watch(window);
    actionOf(window, action.toLatin1().constData())->trigger();
    QVERIFY(watch.nothingStarted());
    QCOMPARE(answer->shown(), 0);
    QCOMPARE(window.statusBar()->currentMessage(), message);

    // The status bar clears the message with its own timer.
    bool clearedAfter5000ms = false;
    // QStatusBar keeps the timer for a timed message as a child object. Finding it active with an
    // interval of 5000 proves the timeout without waiting five seconds.
    for (QTimer *timer : window.statusBar()->findChildren<QTimer *>())
        clearedAfter5000ms |= timer->isActive() && timer->interval() == 5000;
    QVERIFY(clearedAfter5000ms);
    QVERIFY(progressLines.isEmpty());
}

QTEST_MAIN(TestMainWindowImport)
#include "tst_mainwindowimport.moc"
