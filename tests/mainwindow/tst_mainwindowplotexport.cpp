/*
 * Exports the chart on show in a MainWindow to an image file and checks the outcome from outside,
 * by the log, the image size and the files on disk. showPlot puts a bar chart into the overview,
 * the export action opens its dialog, and a ModalHandler made beforehand fills in the path and
 * presses OK. The writing goes on after the dialog has closed, so the tests wait until the last
 * log line is the stop line before they look at the file. Further cases cover a write that fails
 * midway and a window with no plot.
 */
#include "../dialogs/modalhandler.h"
#include "../io/filesizelimit.h"
#include "guithreadhandoff.h"
#include "hangguard.h"
#include "logwidget.h"
#include "mainwindow.h"
#include "mainwindowmetatypes.h"
#include "plotresultitem.h"
#include "processstartwatch.h"
#include "projectsandresultsoverviewwidget.h"
#include "result.h"
#include "selectfileandplotparametersdialog.h"
#include "stackedwidget.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtTest>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cmath>

namespace {

// Keeps the row order of the model, which the tests rely on when they take last() as the newest
// line. The text up to and including the first tab is dropped from each row.
QStringList logLines(MainWindow &window)
{
    LogListModel *model = window.findChild<LogWidget *>()->logListModel();
    QStringList lines;
    for (int row = 0; row < model->rowCount(); ++row)
        lines << model->data(model->index(row)).toString().section(QLatin1Char('\t'), 1);
    return lines;
}

// Leaves the window with a chart on show: a result "R" is added first, then the plot item. The
// title matters, as the export logs it.
void showPlot(MainWindow &window, const QString &title)
{
    auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
    QSharedPointer<QtCharts::QChart> chart = makeSharedChart(new QtCharts::QChart);
    chart->setTitle(title);
    auto *set = new QtCharts::QBarSet(QStringLiteral("s"));
    *set << 3 << 1 << 2;
    auto *bars = new QtCharts::QBarSeries;
    // Ownership passes upwards: the series takes the set and the chart takes the series, so
    // neither is deleted here.
    bars->append(set);
    chart->addSeries(bars);
    // Makes axes to fit the series already in the chart, so it has to follow addSeries.
    chart->createDefaultAxes();
    // The slots are called by name, so the compiler checks neither the names nor the argument
    // types. A mismatch shows only as a false return, which QVERIFY catches.
    QVERIFY(QMetaObject::invokeMethod(
        overview, "addResult", Q_ARG(Result *, new Result(nullptr, QStringLiteral("R")))));
    QVERIFY(QMetaObject::invokeMethod(overview, "addResultItem",
        Q_ARG(BaseResultItem *, new PlotResultItem(nullptr, QStringLiteral("plot"), chart))));
}

// Answers the export dialog with the path, at 300 dpi and 100 x 80 mm.
void answerExportDialog(QDialog *dialog, const QString &path)
{
    auto *exportDialog = qobject_cast<SelectFileAndPlotParametersDialog *>(dialog);
    // Any other dialog is rejected, so that the action can return and the test fails on its checks
    // instead of hanging.
    if (!exportDialog) {
        dialog->reject();
        return;
    }
    exportDialog->setDPIOfPlot(300);
    exportDialog->setWidthOfPlot(100);
    exportDialog->setHeightOfPlot(80);
    dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_path"))->setText(path);
    // Presses the real OK button rather than calling accept(), so that whatever the dialog ties to
    // that button runs as it does for a user.
    QTest::mouseClick(
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

} // namespace

class TestMainWindowPlotExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerMainWindowMetaTypes();
    }

    void exportsThePlotOnShow()
    {
        MainWindow window;
        showPlot(window, QStringLiteral("Shown plot"));
        QtCharts::QChartView *view = window.findChild<StackedWidget *>()->currentChartView();
        QVERIFY(view);
        QAction *action = window.findChild<QAction *>(QStringLiteral("actionPlot_to_image_file"));
        QVERIFY(action->isEnabled());

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plot.png"));
        // Stay at -1 when the handler never meets the export dialog. The expected sizes are at
        // least 10, so the comparisons then fail.
        int width = -1;
        int height = -1;
        ModalHandler handler(
            [&](QDialog *dialog) {
                auto *exportDialog = qobject_cast<SelectFileAndPlotParametersDialog *>(dialog);
                if (!exportDialog) {
                    dialog->reject();
                    return;
                }
                // Read before anything is changed, since the pre-filled size is what is tested.
                // Only the resolution is altered afterwards, so the same millimetres give the
                // expected pixels below.
                width = exportDialog->widthOfPlot();
                height = exportDialog->heigthOfPlot();
                exportDialog->setDPIOfPlot(100);
                dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_path"))->setText(path);
                QTest::mouseClick(
                    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                    Qt::LeftButton);
            },
            ModalHandler::NextDialog);
        action->trigger();
        QCOMPARE(handler.shown(), 1);
        // Pre-filled at the default 1200 dpi, never below the box's 10 mm.
        QCOMPARE(width, qMax(10, int(view->width() / 1200.0 * 25.4)));
        QCOMPARE(height, qMax(10, int(view->height() / 1200.0 * 25.4)));

        // The image may be incomplete until the command has ended, so the file is read only after
        // the stop line.
        QTRY_VERIFY_WITH_TIMEOUT(
            logLines(window).last().startsWith(QStringLiteral("stopping process")),
            HangGuard::childMs);
        const QStringList lines = logLines(window);
        QVERIFY(lines.contains(QStringLiteral("plot to export: \"Shown plot\"")));
        QVERIFY(lines.contains(QStringLiteral("resolution in dotch per inch: 100")));
        // The size of the dialog at 100 dpi: millimetres / 25.4 * 100, rounded.
        const QImage image(path);
        // A width of 12 mm gives 47.24, so 47 pixels, and a height of 10 mm gives 39.37, so 39.
        QCOMPARE(image.size(),
            QSize(int(std::lround(width / 25.4 * 100)), int(std::lround(height / 25.4 * 100))));
    }

    void fullDiskKeepsTheEarlierFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("png") << "plot.png";
        QTest::newRow("pdf") << "plot.pdf";
    }

    // Writes fail past a few hundred bytes: the earlier file stays as it was, nothing is left
    // beside it, and the error line names the file and the reason.
    void fullDiskKeepsTheEarlierFile()
    {
        QFETCH(QString, name);
        MainWindow window;
        showPlot(window, QStringLiteral("Shown plot"));
        QAction *action = window.findChild<QAction *>(QStringLiteral("actionPlot_to_image_file"));
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        const QByteArray old("an earlier export");
        {
            // The inner block closes the file, and so flushes it, before the export begins. It is
            // written ahead of the limit below, which is meant for the export alone.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(old), qint64(old.size()));
        }
        ModalHandler handler(
            [&](QDialog *dialog) { answerExportDialog(dialog, path); }, ModalHandler::NextDialog);
        {
            // The block spans the wait as well as the trigger, because the writing can go on after
            // trigger() has returned and has to meet the limit whenever it happens.
            FileSizeLimit limit(512);
#if defined(__SANITIZE_ADDRESS__)
            // Qt's PNG writer does not free its row buffer when the device fails mid-image.
            __lsan::ScopedDisabler qtLeakOnFailedWrite;
#endif
            // Without the limit in force the export would simply succeed, and the checks below
            // would fail for a misleading reason.
            QVERIFY(limit.isSet());
            action->trigger();
            QCOMPARE(handler.shown(), 1);
            QTRY_VERIFY_WITH_TIMEOUT(
                logLines(window).last().startsWith(QStringLiteral("stopping process")),
                HangGuard::childMs);
        }
        // EFBIG, as the file-size limit gives it.
        QVERIFY2(logLines(window).contains(
                     "could not export plot to file \"" + path + "\": File too large"),
            qPrintable(logLines(window).join(QLatin1Char('\n'))));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList(name));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
    }

    void withoutPlotNothingOpens()
    {
        MainWindow window;
        // States the precondition: a window that has just been made shows no chart.
        QVERIFY(!window.findChild<StackedWidget *>()->currentChartView());
        const ProcessStartWatch watch(window);
        // Rejects whatever opens, so an unexpected dialog shows up in the count and does not block
        // the test.
        ModalHandler handler([](QDialog *dialog) { dialog->reject(); });
        // Calls the slot directly, because a disabled QAction ignores trigger() and the slot's own
        // check would then not be reached.
        QVERIFY(QMetaObject::invokeMethod(&window, "exportPlotToImageFile"));
        QCOMPARE(handler.shown(), 0);
        QVERIFY(watch.nothingStarted());
    }
};

QTEST_MAIN(TestMainWindowPlotExport)
#include "tst_mainwindowplotexport.moc"
