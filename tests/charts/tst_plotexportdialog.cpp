/*
 * Checks exporting the shown plot to a file, from the dialog that asks for path, size and
 * resolution to the image written. Some tests call ChartCommands::exportPlotToImageFile() with one
 * callback that supplies the view and another that receives the worker, while a ModalHandler
 * prepared beforehand answers the dialog. Others build SelectFileAndPlotParametersDialog directly
 * and send keys and clicks to its widgets. The resolution and the file dialog's state live in the
 * settings store, which is cleared before each test function, so 1200 dpi is the starting value
 * unless a test stores another.
 */
#include "../io/recordedworkerrun.h"
#include "dialogs/filedialoganswer.h"
#include "dialogs/modalhandler.h"
#include "dialogs/testdialog.h"
#include "hangguard.h"

#include "chartcommands.h"
#include "exportplotworkerclass.h"
#include "mainwindowmetatypes.h"
#include "selectfileandplotparametersdialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtTest>

#include <memory>

QT_CHARTS_USE_NAMESPACE

namespace {

// The resolution is kept under the key "dpi" in this group; the file dialog has a subgroup of its
// own.
const QString dpiGroup = QStringLiteral("SelectFileAndPlotParametersDialog");
const QString fileDialogGroup = QStringLiteral("SelectFileAndPlotParametersDialog/fileDialog");

// The returned view is the one object to free: it owns the chart, the chart owns the series and
// the series owns the set. The size given is in pixels, and the export dialog derives its
// millimetres from it.
std::unique_ptr<QChartView> chartView(int width, int height)
{
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("Shown plot"));
    auto *set = new QBarSet(QStringLiteral("s"));
    *set << 1 << 4 << 2;
    auto *bars = new QBarSeries;
    bars->append(set);
    chart->addSeries(bars);
    // Has to follow addSeries(), because the axes are made to fit the series the chart already
    // holds.
    chart->createDefaultAxes();
    auto view = std::make_unique<QChartView>(chart);
    view->resize(width, height);
    return view;
}

// What the export dialog showed, and how it was answered.
struct DialogSeen
{
    // The -1 values lie outside the ranges of the boxes, so they remain recognisable as "the
    // dialog was never read".
    int width = -1;
    int height = -1;
    int dpi = -1;
    QString title;
};

// Answers the export dialog: notes its values, types the path and the resolution (when given),
// then presses OK or Cancel.
std::unique_ptr<ModalHandler> answerExportDialog(
    DialogSeen *seen, const QString &path, bool accept, int newDpi = -1)
{
    // The lambda copies the path and the flags but holds seen as a pointer, so the caller's
    // DialogSeen must outlive the dialog. The caller also keeps the returned handler, to ask
    // shown() how many dialogs came up.
    return std::make_unique<ModalHandler>(
        [=](QDialog *dialog) {
            auto *exportDialog = qobject_cast<SelectFileAndPlotParametersDialog *>(dialog);
            // A dialog of another type is rejected so that it cannot block the run; seen then
            // keeps its -1 values and the test's comparisons fail.
            if (!exportDialog) {
                dialog->reject();
                return;
            }
            // Read before anything is typed or set, so these are the values the dialog was
            // pre-filled with.
            seen->width = exportDialog->widthOfPlot();
            seen->height = exportDialog->heigthOfPlot();
            seen->dpi = exportDialog->dpiOfPlot();
            seen->title = exportDialog->windowTitle();
            QLineEdit *edit = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_path"));
            edit->clear();
            QTest::keyClicks(edit, path);
            // -1 leaves the resolution alone; 0 is a real value and is set.
            if (newDpi >= 0)
                exportDialog->setDPIOfPlot(newDpi);
            auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            QTest::mouseClick(
                buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                Qt::LeftButton);
        },
        ModalHandler::NextDialog);
}

} // namespace

class TestPlotExportDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSettings::setUpApplication();
        registerMainWindowMetaTypes();
        QVERIFY(d_dir.isValid());
    }
    void init()
    {
        // A resolution remembered by one test would otherwise change the millimetres pre-filled in
        // the next.
        TestSettings::clear();
    }

    void sizeIsPrefilledFromTheView_data()
    {
        QTest::addColumn<int>("viewWidth");
        // An invalid QVariant stands for "nothing stored", which an int column could not tell
        // apart from a stored 0.
        QTest::addColumn<QVariant>("rememberedDpi");
        // The expected millimetres are cut, not rounded: 21.67 becomes 21 and 101.6 becomes 101.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("dpi");
        // 1024 / 1200 * 25.4 = 21.67; 400 / 100 * 25.4 = 101.6; 100 / 1200 * 25.4 = 2.1 -> 10.
        QTest::newRow("1024 px at 1200 dpi, none remembered") << 1024 << QVariant() << 21 << 1200;
        QTest::newRow("400 px at 100 dpi") << 400 << QVariant(100) << 101 << 100;
        QTest::newRow("100 px, below the box") << 100 << QVariant(1200) << 10 << 1200;
        // 0 dpi is taken as 1200 for the pre-fill.
        QTest::newRow("0 dpi remembered") << 1024 << QVariant(0) << 21 << 0;
    }
    void sizeIsPrefilledFromTheView()
    {
        QFETCH(int, viewWidth);
        QFETCH(QVariant, rememberedDpi);
        QFETCH(int, width);
        QFETCH(int, dpi);
        if (rememberedDpi.isValid())
            TestSettings::setValue(dpiGroup, QStringLiteral("dpi"), rememberedDpi);
        // 1000 px: 1000 / 1200 * 25.4 = 21.2; 1000 / 100 * 25.4 = 254.
        const auto view = chartView(viewWidth, 1000);
        DialogSeen seen;
        int started = 0;
        // Must exist before the command runs, since the command does not return until its dialog
        // is closed.
        const auto handler = answerExportDialog(&seen, QString(), false);
        QVERIFY(!ChartCommands::exportPlotToImageFile([&] { return view.get(); },
            [&](BaseWorkerClass *worker) {
                // The callback receives ownership of the worker. None is expected here, but one
                // that came would be counted and freed.
                ++started;
                delete worker;
            }));
        QCOMPARE(handler->shown(), 1);
        QCOMPARE(seen.title, QStringLiteral("Dialog"));
        QCOMPARE(seen.width, width);
        // The view is 1000 px high in every row, so the height depends on the resolution alone.
        // The row with 0 dpi is computed with 1200 and gives 21 too.
        QCOMPARE(seen.height, dpi == 100 ? 254 : 21);
        // The box still shows the remembered 0, although the size was worked out with 1200.
        QCOMPARE(seen.dpi, dpi);
        QCOMPARE(started, 0);
    }

    void acceptedExportWritesThePrefilledSize()
    {
        const auto view = chartView(1024, 768);
        const QString path = d_dir.filePath(QStringLiteral("shown.png"));
        DialogSeen seen;
        std::unique_ptr<BaseWorkerClass> worker;
        const auto handler = answerExportDialog(&seen, path, true);
        QVERIFY(ChartCommands::exportPlotToImageFile(
            [&] { return view.get(); }, [&](BaseWorkerClass *w) { worker.reset(w); }));
        QVERIFY(worker);
        // release() passes the worker on, so that the unique_ptr does not delete it a second time.
        const RecordedRun run = runRecorded(worker.release(), {}, true);
        QVERIFY(run.finished);
        // Comparing the list instead of its length prints the error lines when the test fails.
        QCOMPARE(run.linesOfType(LogListModel::Error), QStringList());
        // 768 / 1200 * 25.4 = 16.256 -> 16 mm.
        QCOMPARE(run.linesOfType(LogListModel::Parameter),
            QStringList({ QStringLiteral("path to file: \"") + path + QLatin1Char('"'),
                QStringLiteral("plot to export: \"Shown plot\""),
                QStringLiteral("height in millimeters: 16"),
                QStringLiteral("width in millimeters: 21"),
                QStringLiteral("resolution in dotch per inch: 1200") }));
        // 21 mm at 1200 dpi: 21 / 25.4 * 1200 = 992.1 -> 992 px; 16 mm: 755.9 -> 756 px.
        const QImage image(path);
        // Smaller than the 1024 x 768 view, because whole millimetres were cut from 21.67 to 21
        // and from 16.26 to 16 before being turned back into pixels.
        QCOMPARE(image.size(), QSize(992, 756));
        // The resolution is written into the file as well: 1200 / 25.4 * 1000 = 47244.1 dots per
        // metre, held as a whole number.
        QCOMPARE(image.dotsPerMeterX(), 47244);
    }

    void emptyPathStartsNothing()
    {
        const auto view = chartView(400, 300);
        DialogSeen seen;
        int started = 0;
        // The dialog is accepted here, so the empty path is what keeps the worker from being
        // started.
        const auto handler = answerExportDialog(&seen, QString(), true);
        QVERIFY(!ChartCommands::exportPlotToImageFile([&] { return view.get(); },
            [&](BaseWorkerClass *worker) {
                ++started;
                delete worker;
            }));
        QCOMPARE(handler->shown(), 1);
        QCOMPARE(started, 0);
    }

    void noPlotOnShowOpensNothing()
    {
        int started = 0;
        DialogSeen seen;
        // This handler would accept a dialog if one came up; shown() staying at 0 proves that the
        // command gave up before opening it.
        const auto handler = answerExportDialog(&seen, QString(), true);
        QVERIFY(!ChartCommands::exportPlotToImageFile([] { return nullptr; },
            [&](BaseWorkerClass *worker) {
                ++started;
                delete worker;
            }));
        QCOMPARE(handler->shown(), 0);
        QCOMPARE(started, 0);
    }

    void resolutionIsRememberedEvenWhenCancelled()
    {
        const auto view = chartView(400, 300);
        DialogSeen seen;
        {
            // Sets 300 dpi and then cancels. The inner scope ends the handler before the second
            // dialog is made.
            const auto handler = answerExportDialog(&seen, QString(), false, 300);
            ChartCommands::exportPlotToImageFile(
                [&] { return view.get(); }, [](BaseWorkerClass *worker) { delete worker; });
            QCOMPARE(handler->shown(), 1);
        }
        QCOMPARE(TestSettings::value(dpiGroup, QStringLiteral("dpi")).toInt(), 300);
        // Reads the remembered value while being constructed; no setter is called on it.
        SelectFileAndPlotParametersDialog again;
        QCOMPARE(again.dpiOfPlot(), 300);
    }

    // Enter in a field commits that field and leaves the dialog open; OK, clicked or with
    // Enter on it, accepts what was filled.
    void enterCommitsTheFieldOnly_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        // Return and the keypad's Enter are different key codes in Qt, so the rows cover both. The
        // code travels as an int and is cast back when the key is sent.
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("okByKey");
        QTest::newRow("width, Return, OK clicked") << "spinBox_width"
                                                   << "180" << int(Qt::Key_Return) << false;
        QTest::newRow("height, keypad Enter, Enter on OK") << "spinBox_height"
                                                           << "120" << int(Qt::Key_Enter) << true;
        QTest::newRow("resolution, Return, Enter on OK") << "spinBox_DPI"
                                                         << "300" << int(Qt::Key_Return) << true;
        // Nothing is written to this path: the dialog is used without the command, so no export
        // follows.
        QTest::newRow("path, Return, OK clicked")
            << "lineEdit_path"
            << "/tmp/plot.png" << int(Qt::Key_Return) << false;
    }
    void enterCommitsTheFieldOnly()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(bool, okByKey);
        SelectFileAndPlotParametersDialog dialog;
        // Known sizes let the checks further down notice a change in a field that was not typed
        // into.
        dialog.setWidthOfPlot(21);
        dialog.setHeightOfPlot(14);
        dialog.show();
        // Focus and key handling need a window that is really on screen; the wait is bounded, so a
        // window that never appears fails the test instead of hanging it.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, HangGuard::ms));
        // Set up before the first key, so a dialog closed too early by Enter would be counted.
        QSignalSpy finished(&dialog, &QDialog::finished);

        // Looked up as a plain QWidget because the field may be a spin box or a line edit; the
        // cast below tells them apart.
        auto *editor = dialog.findChild<QWidget *>(field);
        QVERIFY(editor);
        editor->setFocus();
        if (auto *spinBox = qobject_cast<QSpinBox *>(editor)) {
            // Selects the number but not the unit, so the typed digits replace the old value and
            // the suffix stays.
            spinBox->selectAll();
            // The spin box takes the keys in its line edit.
            editor = spinBox->findChild<QLineEdit *>();
            QVERIFY(editor);
        }
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key(key));
        // Lets events still in the queue run, so a close that was merely posted would be noticed
        // by the next check.
        QCoreApplication::processEvents();
        QVERIFY(dialog.isVisible());
        QCOMPARE(finished.count(), 0);

        // The field holds what was typed; the others are as they were.
        const auto value = [&](const QString &name) {
            auto *spinBox = dialog.findChild<QSpinBox *>(name);
            return QString::number(spinBox->value());
        };
        QCOMPARE(value(QStringLiteral("spinBox_width")),
            field == QLatin1String("spinBox_width") ? typed : QStringLiteral("21"));
        QCOMPARE(value(QStringLiteral("spinBox_height")),
            field == QLatin1String("spinBox_height") ? typed : QStringLiteral("14"));
        // 1200 is the default, as the store is empty in this test.
        QCOMPARE(value(QStringLiteral("spinBox_DPI")),
            field == QLatin1String("spinBox_DPI") ? typed : QStringLiteral("1200"));
        QCOMPARE(dialog.pathOfPlot(), field == QLatin1String("lineEdit_path") ? typed : QString());

        QPushButton *ok = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
                              ->button(QDialogButtonBox::Ok);
        if (okByKey) {
            // With the focus on the button, Return presses OK instead of committing a field.
            ok->setFocus();
            QTest::keyClick(ok, Qt::Key_Return);
        } else {
            QTest::mouseClick(ok, Qt::LeftButton);
        }
        QVERIFY(!dialog.isVisible());
        // Exactly one finish in total: the Enter in the field added none, and OK did not fire
        // twice.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void boxesShowTheirUnits()
    {
        SelectFileAndPlotParametersDialog dialog;
        dialog.setWidthOfPlot(21);
        const auto box
            = [&](const char *name) { return dialog.findChild<QSpinBox *>(QLatin1String(name)); };
        QCOMPARE(box("spinBox_width")->suffix(), QStringLiteral(" mm"));
        QCOMPARE(box("spinBox_height")->suffix(), QStringLiteral(" mm"));
        QCOMPARE(box("spinBox_DPI")->suffix(), QStringLiteral(" dpi"));
        // The text is the number followed by the suffix, whose leading space separates the two.
        QCOMPARE(box("spinBox_width")->text(), QStringLiteral("21 mm"));
        QCOMPARE(box("spinBox_DPI")->text(), QStringLiteral("1200 dpi"));
        // The labels keep their texts.
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_width"))->text(),
            QStringLiteral("Width"));
        QCOMPARE(
            dialog.findChild<QLabel *>(QStringLiteral("label_DPI"))->text(), QStringLiteral("DPI"));
    }

    void typedValueOutsideTheBoxKeepsTheDialogOpen_data()
    {
        // "typed" holds the keys sent, "shown" the full text of the box with its unit, and
        // "reason" the tooltip expected on the disabled OK button.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("reason");
        // Gives six rows, two sizes by three values, named like "width 0". 0 and -5 lie below the
        // minimum of 10, and 1000001 is one above the maximum.
        for (const QString &size : { QStringLiteral("width"), QStringLiteral("height") })
            for (const QString &typed :
                { QStringLiteral("0"), QStringLiteral("-5"), QStringLiteral("1000001") })
                QTest::addRow("%s %s", qPrintable(size), qPrintable(typed))
                    << QStringLiteral("spinBox_") + size << typed << typed + QStringLiteral(" mm")
                    << QStringLiteral("the %1 of %2 mm is not taken, it must be from 10 to "
                                      "1000000 mm")
                           .arg(size, typed);
        // A lone sign is no number to put into the range message, so another message quotes the
        // text itself.
        QTest::newRow("width, a sign only")
            << "spinBox_width"
            << "-"
            << "- mm"
            << QStringLiteral("the width \"-\" is not a whole number from 10 to 1000000 mm");
        // There is no row for 0 here, because the resolution accepts 0 while the sizes start at
        // 10.
        QTest::newRow("resolution -5")
            << "spinBox_DPI"
            << "-5"
            << "-5 dpi"
            << QStringLiteral(
                   "the resolution of -5 dpi is not taken, it must be from 0 to 24000 dpi");
        QTest::newRow("resolution 24001")
            << "spinBox_DPI"
            << "24001"
            << "24001 dpi"
            << QStringLiteral(
                   "the resolution of 24001 dpi is not taken, it must be from 0 to 24000 dpi");
    }

    void typedValueOutsideTheBoxKeepsTheDialogOpen()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, reason);
        SelectFileAndPlotParametersDialog dialog;
        dialog.setWidthOfPlot(21);
        dialog.setHeightOfPlot(14);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, HangGuard::ms));
        QSignalSpy finished(&dialog, &QDialog::finished);
        // With the path filled in and valid sizes set, the number typed later is the one possible
        // cause for OK being disabled.
        QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_path")),
            QStringLiteral("/tmp/plot.png"));
        QPushButton *ok = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
                              ->button(QDialogButtonBox::Ok);
        // The starting state, checked so that the disabled button below is known to result from
        // the typing.
        QVERIFY(ok->isEnabled());
        QCOMPARE(ok->toolTip(), QString());

        // As a user types: the number part selected, the keys into the box's line edit.
        auto *spinBox = dialog.findChild<QSpinBox *>(field);
        spinBox->setFocus();
        spinBox->selectAll();
        auto *editor = spinBox->findChild<QLineEdit *>();
        QTest::keyClicks(editor, typed);
        // The box keeps the refused text as typed and does not cut it to the nearest bound, so the
        // user can see what to correct.
        QCOMPARE(editor->text(), shown);
        QVERIFY(!ok->isEnabled());
        QCOMPARE(ok->toolTip(), reason);
        QTest::mouseClick(ok, Qt::LeftButton);
        // The click cannot reach a disabled button, so accept() is also called directly: the
        // dialog itself has to refuse, not just its button.
        dialog.accept();
        QCoreApplication::processEvents();
        QVERIFY(dialog.isVisible());
        QCOMPARE(finished.count(), 0);
        // The attempts to accept must not have replaced the text with a value inside the range.
        QCOMPARE(editor->text(), shown);

        // A value the box holds is taken again.
        spinBox->selectAll();
        // 30 lies inside the ranges of all three boxes, 10 to 1000000 mm and 0 to 24000 dpi, so
        // one value serves every row.
        QTest::keyClicks(editor, QStringLiteral("30"));
        QVERIFY(ok->isEnabled());
        QCOMPARE(ok->toolTip(), QString());
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(spinBox->value(), 30);
    }

    void boxesClampWhatIsSet()
    {
        SelectFileAndPlotParametersDialog dialog;
        // Values set from code are moved to the nearest bound, while typed ones are refused: 2
        // becomes 10, 2000000 becomes 1000000, and -5 dpi becomes 0.
        dialog.setWidthOfPlot(2);
        dialog.setHeightOfPlot(2000000);
        dialog.setDPIOfPlot(-5);
        QCOMPARE(dialog.widthOfPlot(), 10);
        QCOMPARE(dialog.heigthOfPlot(), 1000000);
        QCOMPARE(dialog.dpiOfPlot(), 0);
        dialog.setDPIOfPlot(30000);
        QCOMPARE(dialog.dpiOfPlot(), 24000);
    }

    void browse()
    {
        // A name without a suffix, so that a suffix added by the dialog would be seen.
        const QString chosen = d_dir.filePath(QStringLiteral("figure"));
        SelectFileAndPlotParametersDialog dialog;
        auto *browseButton = dialog.findChild<QPushButton *>(QStringLiteral("pushButton_browse"));
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_path"));

        FileDialogAnswer cancelled;
        // The cancelled round comes first, while the store is still empty, so anything it stored
        // would be seen.
        cancelled.accept = false;
        cancelled.arm();
        QTest::mouseClick(browseButton, Qt::LeftButton);
        QVERIFY(cancelled.answered());
        QCOMPARE(cancelled.caption, QStringLiteral("Corvala 5 - Select file"));
        QCOMPARE(cancelled.nameFilters,
            QStringList({ QStringLiteral("Project file (*.pdf)"),
                QStringLiteral("Portable Network Graphics (*.png)"),
                QStringLiteral("Windows Bitmap (*.bmp)"),
                QStringLiteral("Joint Photographic Experts Group (*.jpg)"),
                QStringLiteral("Portable Bitmap (*.pbm)"),
                QStringLiteral("Portable Graymap (*.pgm)"),
                QStringLiteral("Portable Pixmap (*.ppm)"), QStringLiteral("X11 Bitmap (*.xbm)"),
                QStringLiteral("X11 Pixmap (*.xpm)") }));
        QCOMPARE(edit->text(), QString());
        // A cancelled file dialog leaves nothing behind, not even its geometry.
        QCOMPARE(TestSettings::keys(fileDialogGroup), QStringList());

        FileDialogAnswer accepted;
        accepted.choose = [&](QFileDialog *fileDialog) {
            fileDialog->setDirectory(d_dir.path());
            // The full path is given; the directory set just before is the one the next file
            // dialog has to open in.
            chooseFile(fileDialog, chosen);
        };
        accepted.arm();
        QTest::mouseClick(browseButton, Qt::LeftButton);
        QVERIFY(accepted.answered());
        // As chosen: no suffix is added from the filter.
        QCOMPARE(edit->text(), chosen);
        QCOMPARE(TestSettings::keys(fileDialogGroup),
            QStringList({ QStringLiteral("geometry"), QStringLiteral("lastDirectory"),
                QStringLiteral("state") }));

        // The next file dialog opens where the file was chosen.
        FileDialogAnswer next;
        // Cancelled because this round is needed just for the directory it opens in.
        next.accept = false;
        next.arm();
        QTest::mouseClick(browseButton, Qt::LeftButton);
        QVERIFY(next.answered());
        // Compared as an absolute path, the form in which openedIn is expected.
        QCOMPARE(next.openedIn, QDir(d_dir.path()).absolutePath());
    }

private:
    // Holds the exported image and serves as the directory for browsing; it is deleted together
    // with the test object.
    QTemporaryDir d_dir;
};

// Supplies main() with the application object that widgets need. The .moc file is included because
// the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestPlotExportDialog)
#include "tst_plotexportdialog.moc"
