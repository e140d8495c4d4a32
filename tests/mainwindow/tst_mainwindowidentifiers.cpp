/*
 * Drives the identifier commands and the transpose command of a real MainWindow through its menu
 * actions. The table-driven test triggers each command twice, first with no dataset, where a
 * status text must appear, then with a 2 x 3 dataset, where a dialog must open or, for transpose,
 * the work must start. The other test fills in the regular expression dialog and checks the
 * renamed rows. A modal dialog holds trigger() until it closes, so the answer is queued as a zero
 * timer beforehand and runs in the dialog's own event loop. Work that goes on after trigger() is
 * awaited through the log lines of the progress panel.
 */
#include "hangguard.h"
#include "processstartwatch.h"

#include "dataset.h"
#include "header.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "lineeditbuildingblockwidget.h"
#include "mainwindow.h"
#include "mainwindowmetatypes.h"
#include "modifyidentifiersbasedonregexpdialog.h"
#include "progresswidget.h"
#include "projectsandresultsoverviewwidget.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

namespace {

// The spy keeps the arguments of each appendLogItem emission, and the one at index 1 is the text.
// Only emissions since the spy was built are seen, so build it before the action is triggered, or
// a quick end line is missed and the wait runs to its limit.
bool processStopped(const QSignalSpy &spy)
{
    for (const QList<QVariant> &arguments : spy)
        if (arguments.at(1).toString().startsWith(QLatin1String("stopping process")))
            return true;
    return false;
}

// Rows r0, r1 by columns c0, c1, c2.
BaseDataset *twoByThree()
{
    // The value type is int, so the cells can be compared exactly. The 6 sits at row 1, column 2,
    // which the transpose check relies on.
    auto *dataset = new Dataset<int>();
    dataset->header(BaseMatrix::column).append(QStringList { "c0", "c1", "c2" });
    dataset->appendVector<int>("r0", QVector<int> { 1, 2, 3 }, BaseMatrix::row);
    dataset->appendVector<int>("r1", QVector<int> { 4, 5, 6 }, BaseMatrix::row);
    return dataset;
}

} // namespace

// The private slots are what QTest runs. A slot ending in _data feeds the slot of the same name
// without that ending, which then runs once per row.
class TestMainWindowIdentifiers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void commands_data();
    void commands();
    void modifyRunsOnTheDataset();
};

void TestMainWindowIdentifiers::initTestCase()
{
    // A default-constructed QSettings finds its store by these two names, so they are set before
    // init() makes one. The application name also appears at the front of the dialog titles
    // checked below.
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
    registerMainWindowMetaTypes();
}

void TestMainWindowIdentifiers::init()
{
    // Runs before each test function and each data row, so a setting kept by one window cannot
    // change what the next one offers.
    QSettings().clear();
}

void TestMainWindowIdentifiers::commands_data()
{
    // The action column holds the object name that findChild looks up, so renaming an action in
    // the window has to be followed here.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title"); // empty: no dialog

    QTest::newRow("split") << "actionSplitIdentifiers"
                           << "could not split identifiers, no dataset selected"
                           << "Split identifiers";
    QTest::newRow("modify") << "actionModify_with_regular_expression"
                            << "could not modify identifiers with regular expression, no dataset "
                               "selected"
                            << "Modify identifiers based on regular expression";
    QTest::newRow("replace") << "actionReplace_with_annotation_value"
                             << "could not replace identifier with annotation value, no dataset "
                                "selected"
                             << "Replace identifier with annotation value";
    QTest::newRow("deduplicate") << "actionDeduplicateIdentifiers"
                                 << "could not deduplicate identifiers , no dataset selected"
                                 << "Deduplicate identifiers ";
    // The empty title sends this row past the early return in commands(), on to the checks of the
    // transposed values.
    QTest::newRow("transpose") << "actionTranspose"
                               << "could not transpose, no dataset selected"
                               << "";
}

void TestMainWindowIdentifiers::commands()
{
    QFETCH(QString, action);
    QFETCH(QString, message);
    QFETCH(QString, title);

    MainWindow window;
    QAction *menuAction = window.findChild<QAction *>(action);
    QVERIFY(menuAction);
    {
        ProcessStartWatch watch(window);
        bool dialogShown = false;
        // Bound to this block, so that it cannot answer the dialog of the next step.
        QObject context;
        // Queued before trigger() because a dialog would block there. With no dialog, trigger()
        // returns without an event loop having run, and the timer dies unfired with context at the
        // end of the block.
        QTimer::singleShot(0, &context, [&dialogShown] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                dialogShown = true;
                modal->close();
            }
        });
        menuAction->trigger();
        QCOMPARE(window.statusBar()->currentMessage(), message);
        QVERIFY(!dialogShown);
        QVERIFY(watch.nothingStarted());
    }

    // The same window is used again, so this also shows that the refused command did not stop a
    // later one.
    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    BaseDataset *dataset = twoByThree();
    overview->addDataset(dataset);
    // The overview must hand out the very object it was given, as the later checks read the result
    // through this raw pointer.
    QCOMPARE(overview->currentDataset().data(), dataset);
    // The refusal of the first step is still displayed. Without this the check for an empty status
    // bar would fail although the second trigger says nothing.
    window.statusBar()->clearMessage();
    QSignalSpy progressLines(window.findChild<ProgressWidget *>(), &ProgressWidget::appendLogItem);
    ProcessStartWatch watch(window);

    QString seenTitle;
    QTimer::singleShot(0, &window, [&seenTitle] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            seenTitle = dialog->windowTitle();
            // Rejecting ends the dialog's event loop and so lets trigger() return. It also stands
            // for a user who cancels, after which no process may start.
            dialog->reject();
        }
    });
    menuAction->trigger();
    QVERIFY(window.statusBar()->currentMessage().isEmpty());
    if (!title.isEmpty()) {
        QCOMPARE(seenTitle, QStringLiteral("Corvala 5 - ") + title);
        QVERIFY(watch.nothingStarted());
        return;
    }
    // Transpose asks nothing and starts at once.
    QVERIFY(seenTitle.isEmpty());
    QVERIFY(QTest::qWaitFor([&] { return processStopped(progressLines); }, HangGuard::ms));
    // The three columns have become the rows. The old cell at row 1, column 2 holds 6 and is now
    // at row 2, column 1.
    QCOMPARE(
        dataset->header(BaseMatrix::row).identifiers(false), (QStringList { "c0", "c1", "c2" }));
    QCOMPARE(dataset->baseMatrix()->valueAsVariant(2, 1).toInt(), 6);
}

void TestMainWindowIdentifiers::modifyRunsOnTheDataset()
{
    MainWindow window;
    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    BaseDataset *dataset = twoByThree();
    overview->addDataset(dataset);
    QSignalSpy progressLines(window.findChild<ProgressWidget *>(), &ProgressWidget::appendLogItem);

    // Set only when the expected dialog type was found, so another dialog, or none at all, fails
    // the test at once and not as a timeout.
    bool answered = false;
    QTimer::singleShot(0, &window, [&answered] {
        auto *dialog = qobject_cast<ModifyIdentifiersBasedOnRegExpDialog *>(
            QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The identifiers are paired with their positions in the dataset: r0 is number 0 and r1 is
        // number 1.
        dialog->identifiersBlock()->selectedModel()->setItemsIdentifierAndNumber(
            { "r0", "r1" }, { 0, 1 });
        // The anchor limits the match to the leading r, so r0 becomes row0 and r1 becomes row1.
        dialog->patternBlock()->pointerToInternalLineEdit()->setText(QStringLiteral("^r"));
        dialog->stringToReplaceWithBlock()->pointerToInternalLineEdit()->setText(
            QStringLiteral("row"));
        answered = true;
        dialog->accept();
    });
    window.findChild<QAction *>(QStringLiteral("actionModify_with_regular_expression"))->trigger();
    QVERIFY(answered);
    QVERIFY(QTest::qWaitFor([&] { return processStopped(progressLines); }, HangGuard::ms));
    QCOMPARE(dataset->header(BaseMatrix::row).identifiers(false), (QStringList { "row0", "row1" }));
}

QTEST_MAIN(TestMainWindowIdentifiers)
#include "tst_mainwindowidentifiers.moc"
