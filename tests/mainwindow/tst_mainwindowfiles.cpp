/*
 * Drives a real main window through opening and saving files and checks what the user would
 * notice: log lines, projects, the recent files menu and the file written. Helpers build file
 * contents in memory, write them to a temporary directory and answer the modal file dialog while
 * it runs. Loading and saving go on after the triggering call returns, so a test takes its log
 * snapshot first, acts, checks the immediate effects and then polls for the later ones. The tests
 * share one temporary settings directory, which is cleared before each of them.
 */
#include "../dialogs/modalhandler.h"
#include "basedataset.h"
#include "chartrecords.h"
#include "dataset.h"
#include "guithreadhandoff.h"
#include "hangguard.h"
#include "logwidget.h"
#include "mainwindow.h"
#include "mainwindowmetatypes.h"
#include "plotresultitem.h"
#include "processstartwatch.h"
#include "project.h"
#include "projectsandresultsoverviewwidget.h"
#include "result.h"
#include "tableresultitem.h"
#include "textresultitem.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtCharts/QChart>
#include <QtTest>

#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

using Overview = ProjectsAndResultsOverviewWidget;

Overview *overviewOf(MainWindow &window)
{
    return window.findChild<Overview *>();
}

// Sums over all projects, because a loaded dataset may land in the project the window starts with
// or arrive inside a new one.
int numberOfDatasets(Overview *overview)
{
    int count = 0;
    const ProjectList &projects = overview->projectList();
    for (int i = 0; i < projects.numberOfProjects(); ++i)
        count += projects.projectAt(i)->numberOfDatasets();
    return count;
}

// The messages of the log, without their time stamps.
QStringList logLines(MainWindow &window)
{
    LogListModel *model = window.findChild<LogWidget *>()->logListModel();
    QStringList lines;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString text = model->data(model->index(row)).toString();
        // Keeps everything after the first tab, so a message that holds tabs itself stays whole.
        lines << text.section(QLatin1Char('\t'), 1);
    }
    return lines;
}

// Runs the writer against a stream over a memory buffer, so test files get exactly the encoding
// QDataStream gives on disk. A QString, for example, becomes a four-byte length in bytes followed
// by two bytes for each UTF-16 unit.
QByteArray bytesOf(const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    write(out);
    return bytes;
}

// Builds the smallest useful table: one row r0 with the values 1 and 2 under the columns c0 and
// c1. The number of values has to match the column names. The caller receives a raw pointer and
// decides who owns it.
BaseDataset *makeDataset(const QString &name)
{
    auto *dataset = new Dataset<double>();
    dataset->header(BaseMatrix::column).append(QStringList { "c0", "c1" });
    dataset->appendVector<double>("r0", QVector<double> { 1, 2 }, BaseMatrix::row);
    dataset->setName(name);
    return dataset;
}

QByteArray datasetFile(const QString &name)
{
    // Only the serialized bytes are needed, so the dataset is freed on return.
    std::unique_ptr<BaseDataset> dataset(makeDataset(name));
    return bytesOf([&dataset](QDataStream &out) { out << *dataset; });
}

// Returns the full path, or an empty string if opening or writing failed, which callers can test
// with isEmpty. The file is closed when the function returns, so all its bytes are on disk before
// a window opens it.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// What the file dialog showed, answered once it runs modally: accepted with the path, or rejected
// for an empty path.
struct DialogAnswer
{
    // Stays false if no file dialog came up, which is how a test tells that case from a dialog
    // with empty fields.
    bool shown = false;
    QString proposedName;
    QStringList nameFilters;
    QString defaultSuffix;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
};

// The callback keeps the bare answer pointer, so the answer has to outlive the handler; callers
// declare it first. The handler must exist before the action is triggered, because the trigger
// does not return until the dialog is closed.
std::unique_ptr<ModalHandler> answerFileDialog(DialogAnswer *answer, const QString &path)
{
    return std::make_unique<ModalHandler>([answer, path](QDialog *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        // Some other dialog is closed too, as it would otherwise block the test. The answer stays
        // unshown, so the test fails on its own check.
        if (!dialog) {
            modal->reject();
            return;
        }
        // What it showed before the first answer typed into it.
        if (!answer->shown) {
            answer->shown = true;
            // This is the object name of the line edit in Qt's own dialog. A native dialog has no
            // such child, which is why initTestCase turns native dialogs off.
            if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                answer->proposedName = edit->text();
            answer->nameFilters = dialog->nameFilters();
            answer->defaultSuffix = dialog->defaultSuffix();
            answer->acceptMode = dialog->acceptMode();
        }
        if (path.isEmpty()) {
            dialog->reject();
        } else {
            chooseFile(dialog, path);
            // accept is protected in QFileDialog, so it is reached by name through the meta-object
            // system.
            QMetaObject::invokeMethod(dialog, "accept");
        }
    });
}

} // namespace

namespace {

// The bytes this process has read through read() and the like, from /proc; -1 where unknown.
qint64 bytesReadByThisProcess()
{
    // The rchar counter includes reads served from the page cache or from holes in a sparse file,
    // so reading a huge empty file would show up here although no disk access takes place.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

} // namespace

class TestMainWindowFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void openDispatch_data();
    void openDispatch();
    void openMissingPath();
    void openReadsNoMoreThanAMarker_data();
    void openReadsNoMoreThanAMarker();
    void openThroughDialog();
    void openPlotFile_data();
    void openPlotFile();
    void save_data();
    void save();
    void cancelledSaveStartsNothing();
    void recentEntryReopens();

private:
    // A member, not a local of initTestCase, because the directory is deleted with its object and
    // has to last until the final test has run.
    QTemporaryDir d_settingsDir;
};

void TestMainWindowFiles::initTestCase()
{
    // Without a valid directory the settings path below would not point at a private place, so the
    // whole run stops here.
    QVERIFY(d_settingsDir.isValid());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    // Has to come before the first QSettings object is made, since a path set later does not
    // affect existing ones. Default-constructed settings then end up as an INI file in the
    // temporary directory.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, d_settingsDir.path());
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    registerMainWindowMetaTypes();
}

void TestMainWindowFiles::init()
{
    // Runs before each test function and each data row, so recent files and the last dialog
    // directory from one row cannot show up in the next. The default constructor relies on the
    // names set in initTestCase.
    QSettings().clear();
}

// Counts include the empty project a new window starts with. A project file adds a second project
// with its one dataset, giving 2 and 1; a dataset file joins the existing project, giving 1 and 1.
// Rows that load nothing stay at 1 and 0, and openDispatch uses that pair to choose its checks.
void TestMainWindowFiles::openDispatch_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("projects"); // afterwards; the window starts with one
    QTest::addColumn<int>("datasets"); // in all projects afterwards
    QTest::addColumn<bool>("refused"); // with one error line

    Project project;
    project.setName(QStringLiteral("P"));
    project.appendDataset(makeDataset(QStringLiteral("A")));
    QTest::newRow("project file") << bytesOf([&project](QDataStream &out) { out << project; }) << 2
                                  << 1 << false;
    QTest::newRow("dataset file") << datasetFile(QStringLiteral("D")) << 1 << 1 << false;
    auto marker = [](const char *text) {
        return bytesOf([text](QDataStream &out) { out << QString::fromLatin1(text); });
    };
    // Result files are known; no command reads them.
    QTest::newRow("result marker") << marker("_Result_begin#") << 1 << 0 << false;
    // There is not even a length to read here, so no marker can be found.
    QTest::newRow("empty file") << QByteArray() << 1 << 0 << true;
    // Taken as a stored string, the first four bytes, "id", a tab and "s", would be a length of
    // 0x69640973, about 1.7 billion, in a file of 11 bytes.
    QTest::newRow("text file") << QByteArray("id\ts1\ng1\t1\n") << 1 << 0 << true;
    // A well-formed string that is simply not one of the accepted markers.
    QTest::newRow("other marker") << marker("_Header_begin#") << 1 << 0 << true;
}

// Opens one file and compares the log twice: right after the call, where only a refusal may have
// been added, and later according to whether something was expected to load.
void TestMainWindowFiles::openDispatch()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, projects);
    QFETCH(int, datasets);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("file"), bytes);
    QVERIFY(!path.isEmpty());

    MainWindow window;
    Overview *overview = overviewOf(window);
    const QStringList before = logLines(window);
    // Created before open, so that a process started by the call itself is seen as well.
    const ProcessStartWatch watch(window);
    window.open(path);
    const QStringList refusal { "could not open file \"" + path
        + "\" -> not a project, dataset, plot or result file" };
    // No event has been processed yet, so this shows that a refusal is written by open itself and
    // that an accepted file adds no line at this point.
    QCOMPARE(logLines(window), refused ? before + refusal : before);
    // This pair covers the refused rows and also the result marker, which is accepted silently and
    // loads nothing.
    if (projects == 1 && datasets == 0) {
        // Nothing started: no worker logs its path, no process starts.
        QVERIFY(watch.nothingStarted());
        QCOMPARE(logLines(window), refused ? before + refusal : before);
    } else {
        // The file is read after open has returned. The timeout is an upper limit, not a delay,
        // because polling ends as soon as the value matches.
        QTRY_COMPARE_WITH_TIMEOUT(
            overview->projectList().numberOfProjects(), projects, HangGuard::childMs);
        QTRY_COMPARE_WITH_TIMEOUT(numberOfDatasets(overview), datasets, HangGuard::childMs);
        QTRY_VERIFY_WITH_TIMEOUT(
            logLines(window).contains("path to file: \"" + path + '"'), HangGuard::childMs);
    }
    // Repeated after loading, since for a dataset file the count was already 1 at the start: the
    // dataset must not have brought a project of its own.
    QCOMPARE(overview->projectList().numberOfProjects(), projects);
}

// The directory exists but the file in it was not created. The message ends after the path here,
// without the reason that other refusals append.
void TestMainWindowFiles::openMissingPath()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone.pfile"));
    MainWindow window;
    const QStringList before = logLines(window);
    window.open(path);
    // Written straight to the log, before any event is processed.
    QCOMPARE(logLines(window), before + QStringList("could not open file \"" + path + '"'));
}

// The long marker row builds its string by hand. mid(4) drops the original length, and the new one
// is hex 22, or 34: the 15 characters of the marker take 30 bytes and the two added X characters
// take 4. A check for the marker's characters alone would accept it; a comparison of the whole
// string does not.
void TestMainWindowFiles::openReadsNoMoreThanAMarker_data()
{
    QTest::addColumn<QString>("kind"); // "sparse" (3 GB after the head), "directory" or "pipe"
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("reason");
    const QString notOurs = QStringLiteral("not a project, dataset, plot or result file");
    // 4294967294 bytes, more than the 3221225472 bytes the file holds.
    QTest::newRow("stored length FF FF FF FE")
        << "sparse" << QByteArray::fromHex("FFFFFFFE") << notOurs;
    // 2147483646 bytes, which the file could really supply. Comparing the stored length with the
    // file size would not stop a reader here.
    QTest::newRow("stored length 7F FF FF FE")
        << "sparse" << QByteArray::fromHex("7FFFFFFE") << notOurs;
    // A dataset marker followed by more characters of the same string is no marker.
    QTest::newRow("marker inside a longer string")
        << "sparse"
        << QByteArray::fromHex("00000022")
            + bytesOf([](QDataStream &out) { out << QStringLiteral("_Dataset_begin#"); }).mid(4)
            + QByteArray::fromHex("00580058")
        << notOurs;
    // Directories and pipes are turned down for their type, so they have no head and a different
    // reason.
    QTest::newRow("directory") << "directory" << QByteArray() << "not a regular file";
    QTest::newRow("named pipe") << "pipe" << QByteArray() << "not a regular file";
}

// Creates the awkward path, opens it and checks four things: few bytes read, one refusal in the
// log, no new project, and no recent entry.
void TestMainWindowFiles::openReadsNoMoreThanAMarker()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, head);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.dfile"));
    if (kind == "sparse") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(head), qint64(head.size()));
        // Growing the file writes no data, so on a file system with holes the 3 GiB take almost no
        // space. The cast matters because 3 shifted by 30 does not fit an int.
        QVERIFY(file.resize(qint64(3) << 30));
    } else if (kind == "directory") {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("x.dfile")));
    } else {
        // Nobody writes to this pipe. Opening it for reading in the usual blocking way would wait
        // for a writer and hang the test, so the type has to be checked before the file is opened.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }

    MainWindow window;
    const QStringList before = logLines(window);
    // Taken after the window is built, so that what its construction loads is not counted.
    const qint64 readBefore = bytesReadByThisProcess();
    window.open(path);
    // Only the first string is read, never the stored length: what the process read meanwhile
    // (the file's head, and whatever Qt loads) stays far below the 3 GiB the record claims.
    const qint64 read = bytesReadByThisProcess() - readBefore;
    // The limit is 64 MiB, or 67108864 bytes: generous for incidental reads, yet far below either
    // stored length. An unknown counter gives -1 and fails the test instead of passing it
    // unmeasured.
    QVERIFY2(readBefore >= 0 && read < (qint64(64) << 20), qPrintable(QString::number(read)));
    QCOMPARE(logLines(window),
        before + QStringList("could not open file \"" + path + "\" -> " + reason));
    QCOMPARE(overviewOf(window)->projectList().numberOfProjects(), 1);
    // The first action is present in the menu even without a recent file, so visibility is what
    // tells whether an entry was added.
    QMenu *recent = window.findChild<QMenu *>(QStringLiteral("menuRecently_opened"));
    QVERIFY(!recent->actions().first()->isVisible());
}

void TestMainWindowFiles::openThroughDialog()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("d.dfile"), datasetFile("D"));
    MainWindow window;
    DialogAnswer answer;
    const auto handler = answerFileDialog(&answer, path);
    // Returns only after the handler has closed the dialog, so the answer is filled in by the next
    // line. The dataset itself arrives later and is polled for.
    window.findChild<QAction *>(QStringLiteral("actionOpen"))->trigger();
    QVERIFY(answer.shown);
    QCOMPARE(answer.acceptMode, QFileDialog::AcceptOpen);
    QCOMPARE(answer.nameFilters, QStringList("Corvala files (*.pfile *.dfile *.rfile *.plot)"));
    QCOMPARE(answer.defaultSuffix, QString());
    QTRY_COMPARE_WITH_TIMEOUT(numberOfDatasets(overviewOf(window)), 1, HangGuard::childMs);
}

void TestMainWindowFiles::openPlotFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("title"); // of the item and the recent entry; empty when refused
    QtCharts::QChart chart;
    chart.setTitle(QStringLiteral("Expression"));
    const QByteArray plot = PlotFile::bytes(chart);
    QTest::newRow("plot file") << plot << "Expression";
    // The marker gets the file past open, so the damage is noticed only when the record is read.
    // That gives "could not read" where a refusal says "could not open".
    QTest::newRow("marker only")
        << bytesOf([](QDataStream &out) { out << QStringLiteral("_Plot_begin#"); }) << "";
    QTest::newRow("truncated") << plot.left(plot.size() / 2) << "";
}

// An empty title selects the failure path. Otherwise the title must turn up in three places: the
// item's name, its chart and the recent entry.
void TestMainWindowFiles::openPlotFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, title);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("p.plot"), bytes);
    QVERIFY(!path.isEmpty());
    MainWindow window;
    Overview *overview = overviewOf(window);
    // Connected before open, so that the signal cannot be missed.
    QSignalSpy itemsAdded(overview, &Overview::resultItemAdded);
    QMenu *recent = window.findChild<QMenu *>(QStringLiteral("menuRecently_opened"));
    window.open(path);
    if (title.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(logLines(window).contains("could not read file \"" + path
                                     + "\" -> damaged or incomplete record"),
            HangGuard::childMs);
        // Waits for the process to end before checking that nothing was added; checked earlier,
        // the spy could be empty merely because the work was still going on.
        QTRY_VERIFY_WITH_TIMEOUT(
            logLines(window).last().startsWith(QStringLiteral("stopping process")),
            HangGuard::childMs);
        QVERIFY(itemsAdded.isEmpty());
        QVERIFY(!recent->actions().first()->isVisible());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(itemsAdded.size(), 1, HangGuard::childMs);
    const QSharedPointer<PlotResultItem> item = overview->currentPlotResultItem();
    QVERIFY(item);
    QCOMPARE(item->name(), title);
    QCOMPARE(item->chart()->title(), title);
    // The test added no result itself, so this one came with the plot.
    QCOMPARE(overview->currentResult()->name(), QStringLiteral("Result item"));
    // Polled separately because the recent entry may be updated later than the item appears. The
    // expected text has the form "Expression" - "path", quotes included.
    QTRY_COMPARE_WITH_TIMEOUT(recent->actions().first()->text(),
        '"' + title + "\" - \"" + path + '"', HangGuard::childMs);
}

// The dialog column splits the rows. With a dialog, marker is the first string of the saved file;
// without one, it is the expected log line, and an empty marker means no line at all. The names P,
// counts, R, T and X are those save() gives its items.
void TestMainWindowFiles::save_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<int>("itemType");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QString>("proposedName");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("suffix");
    // The first string of the file written, or the log line of a Save that writes none.
    QTest::addColumn<QString>("marker");

    QTest::newRow("project") << "project" << int(Overview::Project_) << true << "P"
                             << "project file (*.pfile)"
                             << "pfile"
                             << "_Project_begin#";
    QTest::newRow("dataset") << "dataset" << int(Overview::Dataset_) << true << "counts"
                             << "dataset file (*.dfile)"
                             << "dfile"
                             << "_Dataset_begin#";
    // No name is proposed for a plot, although both the item and its chart have one.
    QTest::newRow("plot item") << "plot" << int(Overview::PlotItem_) << true << ""
                               << "plot file (*.plot)"
                               << "plot"
                               << "_Plot_begin#";
    // These are not saved; the user is told so, and how to keep them.
    QTest::newRow("result") << "result" << int(Overview::Result_) << false << ""
                            << ""
                            << ""
                            << "result \"R\" is not saved with the project; to keep a table, "
                               "select it and use File > Export > Tab-delimited text file; a "
                               "plot, select it and use File > Save (plot file)";
    QTest::newRow("table item") << "table" << int(Overview::TableItem_) << false << ""
                                << ""
                                << ""
                                << "table \"T\" is not saved with the project; to keep it, use "
                                   "File > Export > Tab-delimited text file";
    QTest::newRow("text item") << "text" << int(Overview::TextItem_) << false << ""
                               << ""
                               << ""
                               << "text \"X\" is not saved with the project; to keep it, copy "
                                  "its text from the page";
    QTest::newRow("nothing") << "none" << int(Overview::None_) << false << ""
                             << ""
                             << ""
                             << "";
}

// Brings the window to the wanted selection, triggers Save and then follows one of two paths: a
// warning and no file, or a dialog and a file that starts with the right marker.
void TestMainWindowFiles::save()
{
    QFETCH(QString, selection);
    QFETCH(int, itemType);
    QFETCH(bool, dialog);
    QFETCH(QString, proposedName);
    QFETCH(QString, filter);
    QFETCH(QString, suffix);
    QFETCH(QString, marker);

    MainWindow window;
    Overview *overview = overviewOf(window);
    overview->currentProject()->setName(QStringLiteral("P"));
    if (selection == "dataset") {
        // The call runs directly, as both sides live in one thread, so the dataset is in place
        // when it returns. QVERIFY catches a slot name or argument type that no longer matches.
        QVERIFY(QMetaObject::invokeMethod(
            overview, "addDataset", Q_ARG(BaseDataset *, makeDataset(QStringLiteral("counts")))));
    } else if (selection != "project") {
        // The remaining selections all begin with a result. "result" stops there, the item rows
        // add one item to it, and "none" removes everything again.
        QVERIFY(QMetaObject::invokeMethod(
            overview, "addResult", Q_ARG(Result *, new Result(nullptr, QStringLiteral("R")))));
        if (selection == "table")
            QVERIFY(QMetaObject::invokeMethod(overview, "addResultItem",
                Q_ARG(BaseResultItem *, new TableResultItem(nullptr, QStringLiteral("T")))));
        if (selection == "plot") {
            QSharedPointer<QtCharts::QChart> chart = makeSharedChart(new QtCharts::QChart);
            // Differs from the item name "Pl", so the log line checked at the end shows that the
            // chart's title is the one reported.
            chart->setTitle(QStringLiteral("shown plot"));
            QVERIFY(QMetaObject::invokeMethod(overview, "addResultItem",
                Q_ARG(BaseResultItem *, new PlotResultItem(nullptr, QStringLiteral("Pl"), chart))));
        }
        if (selection == "text")
            QVERIFY(QMetaObject::invokeMethod(overview, "addResultItem",
                Q_ARG(BaseResultItem *, new TextResultItem(nullptr, QStringLiteral("X")))));
        if (selection == "none")
            QVERIFY(QMetaObject::invokeMethod(overview, "removeAll"));
    }
    // The rest relies on the last thing added being selected. If that changes, the test fails here
    // and not in a misleading place further down.
    QCOMPARE(overview->currentSelectedItemType(), itemType);

    QTemporaryDir dir;
    // Typed without a suffix: the dialog adds the default one.
    const QString typed = dir.filePath(QStringLiteral("chosen"));
    // Taken after the setup, so that lines logged while adding items do not count.
    const QStringList before = logLines(window);
    DialogAnswer answer;
    // Installed for the rows without a dialog too: should one appear, it is answered and reported
    // through shown, and the test does not hang.
    const auto handler = answerFileDialog(&answer, typed);
    const ProcessStartWatch watch(window);
    window.findChild<QAction *>(QStringLiteral("actionSave"))->trigger();
    if (!dialog) {
        QVERIFY(watch.nothingStarted());
        QVERIFY(!answer.shown);
        const QStringList after = logLines(window);
        if (marker.isEmpty()) {
            QCOMPARE(after, before);
        } else {
            QCOMPARE(after, before + QStringList { marker });
            LogListModel *model = window.findChild<LogWidget *>()->logListModel();
            // Shown as a warning: on orange.
            QCOMPARE(model->index(model->rowCount() - 1).data(Qt::BackgroundRole).value<QColor>(),
                QColor(255, 153, 0));
        }
        // No file may be left behind, under the typed name or another.
        QVERIFY(QDir(dir.path()).isEmpty());
        return;
    }
    QVERIFY(answer.shown);
    QCOMPARE(answer.acceptMode, QFileDialog::AcceptSave);
    QCOMPARE(answer.proposedName, proposedName);
    QCOMPARE(answer.nameFilters, QStringList(filter));
    QCOMPARE(answer.defaultSuffix, suffix);

    // For the project row, "chosen" becomes "chosen.pfile".
    const QString path = typed + '.' + suffix;
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), HangGuard::childMs);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QDataStream in(&file);
    QString first;
    in >> first;
    QCOMPARE(first, marker);
    if (selection == "plot") {
        QTRY_VERIFY_WITH_TIMEOUT(
            logLines(window).contains(QStringLiteral("plot to save: \"shown plot\"")),
            HangGuard::childMs);
        // The last line of the log shows that the process has ended, so the comparison below reads
        // a finished file.
        QTRY_VERIFY_WITH_TIMEOUT(
            logLines(window).last().startsWith(QStringLiteral("stopping process")),
            HangGuard::childMs);
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The saved file must match, byte for byte, what serializing the shown chart gives now.
        QCOMPARE(saved.readAll(), PlotFile::bytes(*overview->currentPlotResultItem()->chart()));
    }
}

// A new window has its project selected, so Save does show a dialog; the empty path makes the
// handler reject it.
void TestMainWindowFiles::cancelledSaveStartsNothing()
{
    MainWindow window;
    const QStringList before = logLines(window);
    DialogAnswer answer;
    const auto handler = answerFileDialog(&answer, QString());
    const ProcessStartWatch watch(window);
    window.findChild<QAction *>(QStringLiteral("actionSave"))->trigger();
    QVERIFY(answer.shown);
    QVERIFY(watch.nothingStarted());
    QCOMPARE(logLines(window), before);
    // A cancelled dialog must not change the remembered directory. The check means something only
    // because init has cleared the settings.
    QVERIFY(!QSettings().contains(QStringLiteral("MainWindow/fileDialog/lastDirectory")));
}

void TestMainWindowFiles::recentEntryReopens()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("d.dfile"), datasetFile("D"));
    MainWindow window;
    // The entry gets a name that differs from the one stored in the file, so the later change of
    // text proves that the file was really read.
    QVERIFY(QMetaObject::invokeMethod(&window, "addToRecentlyOpenedFiles",
        Q_ARG(QString, QStringLiteral("old name")), Q_ARG(QString, path)));
    QMenu *menu = window.findChild<QMenu *>(QStringLiteral("menuRecently_opened"));
    // The same action is read again after reopening, so the test relies on the menu changing the
    // text of its actions and not replacing them.
    QAction *entry = menu->actions().first();
    QCOMPARE(entry->property("path").toString(), path);

    entry->trigger();
    Overview *overview = overviewOf(window);
    QTRY_COMPARE_WITH_TIMEOUT(numberOfDatasets(overview), 1, HangGuard::childMs);
    // The reopened file heads the list once, under the name stored in it.
    QTRY_COMPARE_WITH_TIMEOUT(entry->text(), "\"D\" - \"" + path + '"', HangGuard::childMs);
    // A hidden second action shows that the old entry was updated and not joined by another for
    // the same path.
    QVERIFY(!menu->actions().at(1)->isVisible());
}

QTEST_MAIN(TestMainWindowFiles)
#include "tst_mainwindowfiles.moc"
