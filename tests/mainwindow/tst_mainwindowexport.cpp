/*
 * Tests the window's file exports and its MD5 tool from menu action to finished output. Dialogs
 * are answered by a ModalHandler created beforehand, as each trigger blocks while its dialog is
 * open. Tab-delimited and JSON exports and the MD5 run finish later in a worker, so files, log
 * lines and result items are polled with a timeout instead of being read once. A
 * ProcessStartWatch, set up before the call it observes, tells whether any process started.
 * Settings are redirected to a temporary directory and cleared before each test.
 */
#include "../dialogs/modalhandler.h"
#include "../threadcputime.h"
#include "comboboxbuildingblockwidget.h"
#include "createmd5hashsumforfilesdialog.h"
#include "dataset.h"
#include "datasetwidget.h"
#include "exporttojsonfiledialog.h"
#include "hangguard.h"
#include "itemselectormodel.h"
#include "itemsselectorbuildingblockwidget.h"
#include "lineeditbuildingblockwidget.h"
#include "mainwindow.h"
#include "mainwindowmetatypes.h"
#include "processstartwatch.h"
#include "projectsandresultsoverviewwidget.h"
#include "result.h"
#include "selectdirectorybuildingblockwidget.h"
#include "stackedwidget.h"
#include "tableresultitem.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListView>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <ctime>
#include <functional>

class TestMainWindowExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void exportWritesTheTableOnShow_data();
    void exportWritesTheTableOnShow();
    void exportWithoutTableOnShowAsksNothing();
    void exportOfALargeMatrixStartsAtOnce();
    void md5ToolListsFilesAsTableItem();
    void jsonExportNeedsADataset();
    void jsonExportRefusesNoDirectoryAndWritesTheGrid();

private:
    QTemporaryDir d_settingsDir;
};

namespace {
// Returns the messages shown in the log list without what precedes the first tab, so they can be
// matched exactly.
QStringList logTexts(MainWindow &window)
{
    QStringList texts;
    const QAbstractItemModel *model
        = window.findChild<QListView *>(QStringLiteral("listView_log"))->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, 0).data().toString().section(QLatin1Char('\t'), 1);
    return texts;
}

// A file that cannot be opened gives an empty array, the same as an empty file. Polling callers
// rely on that: they can ask before the worker has created the file and simply try again.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// True only if the file opened and took every byte, so a fixture that was cut short fails its test
// at the start.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

void TestMainWindowExport::initTestCase()
{
    QVERIFY(d_settingsDir.isValid());
    // Format and path come before any QSettings object is made, since setPath() leaves existing
    // objects as they are. The names below then decide the file within that directory.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, d_settingsDir.path());
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
    registerMainWindowMetaTypes();
}

void TestMainWindowExport::init()
{
    QSettings().clear();
}

// Each row names a tab to show, whether only selected rows are shown, the description expected in
// the log, and the exact bytes of the file. The header line starts with a tab because the column
// of row labels has no title.
void TestMainWindowExport::exportWritesTheTableOnShow_data()
{
    QTest::addColumn<int>("tab"); // -1: the table item "T" of the result "R"
    QTest::addColumn<bool>("selectedOnly");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QByteArray>("expected");

    // Bytes by hand from the fixtures below.
    QTest::newRow("data matrix") << 0 << false << "data matrix of dataset 'A'"
                                 << QByteArray("\tc0\tc1\nr0\t1\t2.5\nr1\t-3\t4\n");
    // Row r1 is deselected in the fixture, so only the line of r0 remains below the header.
    QTest::newRow("data matrix, selected only")
        << 0 << true << "data matrix of dataset 'A'" << QByteArray("\tc0\tc1\nr0\t1\t2.5\n");
    // Only r0 has a value for g. The line of r1 still needs its tab, followed by an empty cell.
    QTest::newRow("row annotations")
        << 1 << false << "row annotations of dataset 'A'" << QByteArray("\tg\nr0\tx\nr1\t\n");
    // The axes turn here: the dataset's columns c0 and c1 become the lines, and their annotation
    // label L becomes the heading.
    QTest::newRow("column annotations")
        << 2 << false << "column annotations of dataset 'A'" << QByteArray("\tL\nc0\tu\nc1\tv\n");
    QTest::newRow("table item") << -1 << false << "table item 'T' of result 'R'"
                                << QByteArray("\tp\n1\tone\n");
}

// Shows one table, exports it through the file dialog, and compares both the file and the log. A
// tab of 0 or more builds a dataset and selects that page; -1 builds a result with a table item
// instead.
void TestMainWindowExport::exportWritesTheTableOnShow()
{
    QFETCH(int, tab);
    QFETCH(bool, selectedOnly);
    QFETCH(QString, description);
    QFETCH(QByteArray, expected);

    MainWindow window;
    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    auto *viewer = window.findChild<StackedWidget *>();
    QVERIFY(overview && viewer);

    if (tab >= 0) {
        auto *dataset = new Dataset<double>();
        dataset->setName(QStringLiteral("A"));
        dataset->header(BaseMatrix::column).append(QStringList { "c0", "c1" });
        dataset->appendVector<double>("r0", QVector<double> { 1, 2.5 }, BaseMatrix::row);
        dataset->appendVector<double>("r1", QVector<double> { -3, 4 }, BaseMatrix::row);
        // Deselects r1, at index 1. This matters only where the page shows selected rows only; the
        // other data rows expect r1 in the file.
        dataset->header(BaseMatrix::row).setSelectionStatus(1, false);
        dataset->annotations(BaseMatrix::row).appendValue("r0", QString("g"), QVariant("x"));
        dataset->annotations(BaseMatrix::column).appendValue("c0", QString("L"), QVariant("u"));
        dataset->annotations(BaseMatrix::column).appendValue("c1", QString("L"), QVariant("v"));
        QVERIFY(QMetaObject::invokeMethod(overview, "addDataset", Q_ARG(BaseDataset *, dataset)));
        // Adding the dataset also puts its page on show. The cast gives null if some other page is
        // current.
        auto *page = qobject_cast<DatasetWidget *>(viewer->currentWidget());
        QVERIFY(page);
        page->findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(tab);
        page->showSelectedOnly(selectedOnly);
    } else {
        QVERIFY(QMetaObject::invokeMethod(
            overview, "addResult", Q_ARG(Result *, new Result(nullptr, QStringLiteral("R")))));
        auto *item = new TableResultItem(nullptr, QStringLiteral("T"));
        // One column "p", one row "1" and one cell, which come out as "\tp\n1\tone\n".
        item->setTableData(QStringList { "p" }, QStringList { "1" },
            QVector<QVector<QVariant>> { { QStringLiteral("one") } });
        QVERIFY(
            QMetaObject::invokeMethod(overview, "addResultItem", Q_ARG(BaseResultItem *, item)));
    }

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    QStringList nameFilters;
    ModalHandler handler([&](QDialog *dialog) {
        auto *fileDialog = qobject_cast<QFileDialog *>(dialog);
        if (!fileDialog) {
            dialog->reject();
            return;
        }
        nameFilters = fileDialog->nameFilters();
        chooseFile(fileDialog, path);
        // accept() is a protected slot of QFileDialog, so it is reached by name through the
        // meta-object.
        QMetaObject::invokeMethod(fileDialog, "accept");
    });
    QAction *exportAction
        = window.findChild<QAction *>(QStringLiteral("actionTab_delimited_text_file"));
    QVERIFY(exportAction->isEnabled());
    exportAction->trigger();
    QVERIFY(handler.shown());
    // Read while the dialog was open, and safe to compare now because the trigger has returned.
    QCOMPARE(nameFilters, QStringList { QStringLiteral("Text file (*.txt)") });

    // The worker writes while this loop polls. A missing or half-written file just compares
    // unequal until the timeout.
    QTRY_COMPARE_WITH_TIMEOUT(readFile(path), expected, HangGuard::ms);
    // The worker's lines are queued to the window and may land after the file is whole.
    const QString exporting = QStringLiteral("exporting: \"%1\"").arg(description);
    QTRY_VERIFY_WITH_TIMEOUT(logTexts(window).contains(exporting), HangGuard::ms);
    const QStringList log = logTexts(window);
    QVERIFY(log.contains(QStringLiteral("path to file: \"%1\"").arg(path)));
}

// Calls the slot directly with no table on show: it must return without opening a file dialog or
// starting a process.
void TestMainWindowExport::exportWithoutTableOnShowAsksNothing()
{
    MainWindow window; // the new project is current: the splash page is on show
    ModalHandler handler([](QDialog *dialog) { dialog->reject(); });
    const ProcessStartWatch watch(window);
    // A dialog would be modal: the call returns only after the handler closed it.
    QVERIFY(QMetaObject::invokeMethod(&window, "exportToTabDelimitedTextFile"));
    QVERIFY(watch.nothingStarted());
    QVERIFY(!handler.shown());
}

// The slot shares the cells of the table on show instead of copying their texts: from the file
// dialog's answer to the worker's start the window spends milliseconds on 100,000 x 200 doubles,
// where copying every cell's text kept it busy for about two seconds.
void TestMainWindowExport::exportOfALargeMatrixStartsAtOnce()
{
    // Large enough, at 20 million cells, for a copy of the cells' texts to stand out clearly from
    // sharing them.
    const int rows = 100000;
    const int columns = 200;
    // Outlives the window, which stops the export as it closes; the stopped export keeps no file.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MainWindow window;
    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    auto *dataset = new Dataset<double>();
    QStringList columnLabels;
    for (int column = 0; column < columns; ++column)
        columnLabels << QStringLiteral("s%1").arg(column);
    dataset->header(BaseMatrix::column).append(columnLabels);
    // One buffer is refilled for every row. Cell values follow row + 0.001 * column, so row 2,
    // column 3 holds 2.003.
    QVector<double> values(columns);
    // Building the dataset doubles as the yardstick: the limit below scales with the speed of the
    // machine and is not a fixed number of seconds.
    const double madeFrom = threadSeconds();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            values[column] = row + 0.001 * column;
        dataset->appendVector<double>(QStringLiteral("p%1").arg(row), values, BaseMatrix::row);
    }
    // What making the cells cost this thread, on this machine under its present load.
    const double makingSeconds = threadSeconds() - madeFrom;
    QVERIFY(QMetaObject::invokeMethod(overview, "addDataset", Q_ARG(BaseDataset *, dataset)));

    const QString path = dir.filePath(QStringLiteral("large.txt"));
    double answeredAt = 0.0;
    QElapsedTimer wallClock;
    ModalHandler handler([&](QDialog *dialog) {
        auto *fileDialog = qobject_cast<QFileDialog *>(dialog);
        if (!fileDialog) {
            dialog->reject();
            return;
        }
        chooseFile(fileDialog, path);
        // Taken after the file name is entered, so that filling in the dialog does not count as
        // export time.
        answeredAt = threadSeconds();
        wallClock.start();
        QMetaObject::invokeMethod(fileDialog, "accept");
    });
    const ProcessStartWatch watch(window);
    window.findChild<QAction *>(QStringLiteral("actionTab_delimited_text_file"))->trigger();
    // Covers everything this thread did from the answer until the trigger returned. As an example,
    // if making the cells took 1 s, copying their texts would take about 2 s and fail, while
    // sharing at 1.5 % would take 0.015 s and pass. The clock time goes only into the failure
    // message, because other programs can stretch it.
    const double busySeconds = threadSeconds() - answeredAt;
    const qint64 wallMs = wallClock.elapsed();
    QVERIFY(handler.shown());
    // Without a started process the short time would mean nothing, since the slot might just have
    // returned early.
    QVERIFY(!watch.nothingStarted());
    // Copying every cell's text costs about twice what making the cells did; sharing them, a
    // small part of it (1.5 % with the test pinned to a core of a busy machine). Half the copy's
    // cost leaves room both ways.
    QVERIFY2(busySeconds < makingSeconds,
        qPrintable(QStringLiteral("window busy for %1 s of processor time (%2 ms on the clock), "
                                  "where making the cells took %3 s")
                       .arg(busySeconds)
                       .arg(wallMs)
                       .arg(makingSeconds)));
}

// Runs the tool on a directory with a name pattern and expects one table row per matching file,
// with path and hash.
void TestMainWindowExport::md5ToolListsFilesAsTableItem()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("a.txt")), "abc"));
    // Has the same content as a.txt but another extension. If the pattern were ignored, the table
    // would have a second row.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("b.dat")), "abc"));

    MainWindow window;
    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    QString title;
    ModalHandler handler([&](QDialog *dialog) {
        auto *md5Dialog = qobject_cast<CreateMD5HashSumForFilesDialog *>(dialog);
        if (!md5Dialog) {
            dialog->reject();
            return;
        }
        title = md5Dialog->windowTitle();
        // These are the inputs the run depends on: the directory to search, the name pattern, and
        // the combo box set to "Disabled". They are set before accept(), which ends the dialog.
        md5Dialog->findChildren<SelectDirectoryBuildingBlockWidget *>()
            .first()
            ->pointerToInternalLineEdit()
            ->setText(dir.path());
        md5Dialog->findChild<LineEditBuildingBlockWidget *>()->pointerToInternalLineEdit()->setText(
            QStringLiteral("*.txt"));
        md5Dialog->findChild<QComboBox *>()->setCurrentText(QStringLiteral("Disabled"));
        md5Dialog->accept();
    });
    window.findChild<QAction *>(QStringLiteral("actionCreate_MD5_hash_sum_for_files"))->trigger();
    QVERIFY(handler.shown());
    QCOMPARE(title, QStringLiteral("Corvala 5 - Create MD5 hash sum for files"));

    // Waits for the worker's result item to become the current one; a null pointer keeps the loop
    // polling.
    QTRY_VERIFY_WITH_TIMEOUT(overview->currentResultItem(), HangGuard::ms);
    const auto table = overview->currentResultItem().dynamicCast<TableResultItem>();
    QVERIFY(table);
    QCOMPARE(table->name(), QStringLiteral("File to MD5 hash sum table"));
    // Reference: md5("abc") from the RFC 1321 test suite.
    QCOMPARE(table->data(),
        QVector<QVector<QVariant>>({ { dir.filePath(QStringLiteral("a.txt")),
            QStringLiteral("900150983cd24fb0d6963f7d28e17f72") } }));
    // The dialog remembers its pattern for the next run.
    CreateMD5HashSumForFilesDialog again(
        nullptr, QStringLiteral("t"), QStringLiteral("createMD5HashSumForFilesDialog"));
    // The second dialog is never shown: its line edit must hold the pattern as soon as it is
    // constructed. The settings were cleared before this test, so the text can only come from the
    // run above.
    QCOMPARE(again.findChild<LineEditBuildingBlockWidget *>()->pointerToInternalLineEdit()->text(),
        QStringLiteral("*.txt"));
}

// Without a dataset the action must explain itself in the status bar, with no dialog and no
// process.
void TestMainWindowExport::jsonExportNeedsADataset()
{
    MainWindow window; // the new project is current
    ModalHandler handler([](QDialog *dialog) { dialog->reject(); });
    const ProcessStartWatch watch(window);
    window.findChild<QAction *>(QStringLiteral("actionJSON_file"))->trigger();
    // Checked without waiting, because the message is set before the trigger returns.
    QCOMPARE(window.statusBar()->currentMessage(),
        QStringLiteral("could not export to JSON file, no dataset selected"));
    QVERIFY(watch.nothingStarted());
    QVERIFY(!handler.shown());
}

// Runs the action twice with the same handler. The first run has no output directory and must be
// refused in the log; the second has one and must write the file.
void TestMainWindowExport::jsonExportRefusesNoDirectoryAndWritesTheGrid()
{
    MainWindow window;
    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    auto *dataset = new Dataset<double>();
    dataset->header(BaseMatrix::column).append(QStringList { "c0", "c1" });
    dataset->appendVector<double>("r0", QVector<double> { 1, 2.5 }, BaseMatrix::row);
    QVERIFY(QMetaObject::invokeMethod(overview, "addDataset", Q_ARG(BaseDataset *, dataset)));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString directory; // the first run leaves it empty
    QString title;
    // The lambda captures directory by reference, so the second run sees the path assigned between
    // the two triggers.
    ModalHandler handler([&](QDialog *dialog) {
        auto *jsonDialog = qobject_cast<ExportToJSONFileDialog *>(dialog);
        if (!jsonDialog) {
            dialog->reject();
            return;
        }
        title = jsonDialog->windowTitle();
        // Fills the selected sides directly, pairing identifiers with their positions in the
        // dataset: r0 is row 0, and c0 and c1 are columns 0 and 1.
        jsonDialog->variablesSelector()->selectedModel()->setItemsIdentifierAndNumber(
            QStringList { "r0" }, QList<int> { 0 });
        jsonDialog->itemsSelector()->selectedModel()->setItemsIdentifierAndNumber(
            QStringList { "c0", "c1" }, QList<int> { 0, 1 });
        jsonDialog->exportFormatBlock()->pointerToInternalComboBox()->setCurrentText(
            QStringLiteral("json for JEasyUI DataGrid"));
        jsonDialog->outputDirectoryBlock()->pointerToInternalLineEdit()->setText(directory);
        jsonDialog->accept();
    });
    QAction *action = window.findChild<QAction *>(QStringLiteral("actionJSON_file"));
    QVERIFY(action->isEnabled());
    action->trigger();
    QCOMPARE(title, QStringLiteral("Corvala 5 - Export to JSON file"));
    // The dialog itself accepts the empty directory; the refusal comes afterwards as a log line,
    // with nothing between the quotes.
    QTRY_VERIFY_WITH_TIMEOUT(
        logTexts(window).contains(QStringLiteral("no valid export directory : \"\"")),
        HangGuard::ms);

    directory = dir.path();
    action->trigger();
    // The dialog only asks for a directory, so the file name is set by the export. Variable r0
    // holds 1 for c0 and 2.5 for c1, which makes two grid rows with the key "r0".
    const QString path = dir.filePath(QStringLiteral("JEasyUIDataGrid.json"));
    // Rows are variables: each column is an item row of the grid.
    QTRY_COMPARE_WITH_TIMEOUT(readFile(path),
        QByteArray("{\"rows\": [\n\t{\"r0\":1},\n\t{\"r0\":2.5}\n]}"), HangGuard::ms);
    // Parsing confirms that the bytes compared above, line breaks and tabs included, are also
    // well-formed JSON.
    QJsonParseError error;
    QJsonDocument::fromJson(readFile(path), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
}

QTEST_MAIN(TestMainWindowExport)
#include "tst_mainwindowexport.moc"
