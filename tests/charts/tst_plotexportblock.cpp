/*
 * Checks the block that collects plot export parameters: its defaults and ranges, what it stores,
 * and its directory chooser. Tests build a TestDialog holding one block, drive the child widgets
 * by object name, then read the block's getters or the settings store. The store links one dialog
 * to the next: field values sit in a group that carries the dialog's identifier, while the state
 * of the directory dialog sits in a group that both dialogs use. The store is cleared before each
 * test function, so a test that needs stored values has to produce them before it builds the
 * dialog that reads them.
 */
#include "dialogs/filedialoganswer.h"
#include "dialogs/testdialog.h"

#include "plotexportparametersbuildingblockwidget.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString blockId = QStringLiteral("plotExportParametersBuildingBlockWidget");
const QString barDialog = QStringLiteral("createVerticalBarPlotsDialog");
const QString histogramDialog = QStringLiteral("createHistogramPlotsDialog");
// Carries no dialog identifier, unlike the result of blockGroup(), which is why a directory chosen
// from one plot dialog is found again from another.
const QString sharedFileDialogGroup
    = QStringLiteral("plotExportParametersBuildingBlockWidget/fileDialog");

// The dialog's identifier leads the group name, so equal blocks in different dialogs do not
// overwrite each other: "createHistogramPlotsDialog" gives
// "createHistogramPlotsDialog_plotExportParametersBuildingBlockWidget/plotExportParametersBuildingBlockWidget".
QString blockGroup(const QString &dialog)
{
    return dialog + QStringLiteral("_plotExportParametersBuildingBlockWidget/")
        + QStringLiteral("plotExportParametersBuildingBlockWidget");
}

// The caller owns the returned dialog. With an empty label the block shows its default text, as
// newBlockOffersTheDefaults() checks. The lambda copies the label, so it does not depend on the
// caller's string staying alive.
TestDialog *newDialog(const QString &identifier, const QString &label = QString())
{
    return new TestDialog(identifier, [label](TestDialog *d) {
        d->addBlock(new PlotExportParametersBuildingBlockWidget(d, blockId, label));
    });
}

// Gives null when no child has both this type and this object name. Callers use the result
// unchecked, so a widget renamed in the form crashes the test instead of failing a comparison.
template <typename T> T *child(QWidget *dialog, const char *name)
{
    return dialog->findChild<T *>(QLatin1String(name));
}

// Presses the block's Browse button and answers the directory dialog.
void browse(TestDialog *dialog, FileDialogAnswer &answer)
{
    // Arm first: the click is what opens the directory dialog, and the answer has to be waiting by
    // then.
    answer.arm();
    QTest::mouseClick(child<QPushButton>(dialog, "pushButton_browse"), Qt::LeftButton);
}
} // namespace

class TestPlotExportBlock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSettings::setUpApplication();
        QVERIFY(d_dir.isValid());
        // mkpath() also creates the parent "one". Tests choose "one" itself and its child "sub",
        // so both must exist on disk.
        QVERIFY(QDir(d_dir.path()).mkpath(QStringLiteral("one/sub")));
        QVERIFY(QDir(d_dir.path()).mkpath(QStringLiteral("two")));
    }
    // Qt Test runs this before each test function, so values stored by one test cannot pass for
    // defaults in the next.
    void init()
    {
        TestSettings::clear();
    }

    void newBlockOffersTheDefaults()
    {
        std::unique_ptr<TestDialog> dialog(newDialog(barDialog));
        auto *block = dialog->findChild<PlotExportParametersBuildingBlockWidget *>();
        QCOMPARE(block->typeOfPlot(), QStringLiteral("Project file (*.pdf)"));
        QCOMPARE(block->widthOfPlot(), -1);
        QCOMPARE(block->heightOfPlot(), -1);
        QCOMPARE(block->dpiOfPlot(), 1200);
        QCOMPARE(block->exportDirectory(), QString());
        QCOMPARE(child<QLabel>(dialog.get(), "label")->text(),
            QStringLiteral("Plot export to file parameters (optional) "));

        // The order matters as well as the texts: the choice is stored as an index, so a moved
        // entry would change what stored settings mean.
        auto *types = child<QComboBox>(dialog.get(), "comboBox_type");
        QStringList texts;
        for (int i = 0; i < types->count(); ++i)
            texts << types->itemText(i);
        QCOMPARE(texts,
            QStringList({ QStringLiteral("Project file (*.pdf)"),
                QStringLiteral("Portable Network Graphics (*.png)"),
                QStringLiteral("Windows Bitmap (*.bmp)"),
                QStringLiteral("Joint Photographic Experts Group (*.jpg)"),
                QStringLiteral("Portable Bitmap (*.pbm)"),
                QStringLiteral("Portable Graymap (*.pgm)"),
                QStringLiteral("Portable Pixmap (*.ppm)"), QStringLiteral("X11 Bitmap (*.xbm)"),
                QStringLiteral("X11 Pixmap (*.xpm)") }));

        // The ranges a user can reach: -1 is the chart's own size, 0 dpi is allowed.
        auto *width = child<QSpinBox>(dialog.get(), "spinBox_width");
        auto *height = child<QSpinBox>(dialog.get(), "spinBox_height");
        auto *dpi = child<QSpinBox>(dialog.get(), "spinBox_DPI");
        using Range = QPair<int, int>;
        QCOMPARE(Range(width->minimum(), width->maximum()), Range(-1, 1000000));
        QCOMPARE(Range(height->minimum(), height->maximum()), Range(-1, 1000000));
        QCOMPARE(Range(dpi->minimum(), dpi->maximum()), Range(0, 24000));
        // The plain number is shown, with no special text for the value -1.
        QCOMPARE(width->text(), QStringLiteral("-1"));
    }

    void labelIsShownWhenGiven()
    {
        std::unique_ptr<TestDialog> dialog(newDialog(barDialog, QStringLiteral("Export")));
        QCOMPARE(child<QLabel>(dialog.get(), "label")->text(), QStringLiteral("Export"));
    }

    void valuesAreKeptPerDialog()
    {
        // None of these directories is created by initTestCase(), so the path is known to be
        // missing.
        const QString typed = d_dir.filePath(QStringLiteral("not/there/yet"));
        {
            std::unique_ptr<TestDialog> dialog(newDialog(barDialog));
            child<QComboBox>(dialog.get(), "comboBox_type")->setCurrentIndex(3);
            QSpinBox *width = child<QSpinBox>(dialog.get(), "spinBox_width");
            // Selecting first makes the typed digits replace the "-1" instead of being added to
            // it.
            width->selectAll();
            QTest::keyClicks(width, QStringLiteral("120"));
            child<QSpinBox>(dialog.get(), "spinBox_height")->setValue(90);
            // 0 is the lower bound and differs from the default of 1200, so a stored 0 that was
            // mistaken for "nothing stored" would show up below.
            child<QSpinBox>(dialog.get(), "spinBox_DPI")->setValue(0);
            QTest::keyClicks(child<QLineEdit>(dialog.get(), "lineEdit_path"), typed);
            // The values are expected in the store although the dialog is finished with false.
            dialog->finish(false);
        }
        QCOMPARE(TestSettings::keys(blockGroup(barDialog)),
            QStringList({ QStringLiteral("comboBox_type/currentIndex"),
                QStringLiteral("lineEdit_path/text"), QStringLiteral("spinBox_DPI/value"),
                QStringLiteral("spinBox_height/value"), QStringLiteral("spinBox_width/value") }));

        // Same identifier, hence the same group: this new dialog has to start with the values
        // entered above.
        std::unique_ptr<TestDialog> again(newDialog(barDialog));
        auto *block = again->findChild<PlotExportParametersBuildingBlockWidget *>();
        QCOMPARE(block->typeOfPlot(), QStringLiteral("Joint Photographic Experts Group (*.jpg)"));
        QCOMPARE(block->widthOfPlot(), 120);
        QCOMPARE(block->heightOfPlot(), 90);
        QCOMPARE(block->dpiOfPlot(), 0);
        // As typed, with no check that it exists.
        QCOMPARE(block->exportDirectory(), typed);

        // A different identifier leads to a group with nothing in it, so the defaults appear
        // although the bar dialog has stored values.
        std::unique_ptr<TestDialog> other(newDialog(histogramDialog));
        auto *otherBlock = other->findChild<PlotExportParametersBuildingBlockWidget *>();
        QCOMPARE(otherBlock->typeOfPlot(), QStringLiteral("Project file (*.pdf)"));
        QCOMPARE(otherBlock->widthOfPlot(), -1);
        QCOMPARE(otherBlock->heightOfPlot(), -1);
        QCOMPARE(otherBlock->dpiOfPlot(), 1200);
        QCOMPARE(otherBlock->exportDirectory(), QString());
    }

    void storedValuesOutsideTheRangesAreClamped()
    {
        // Written before the dialog is built, because the block picks up stored values as it is
        // created.
        TestSettings::setValue(blockGroup(barDialog), QStringLiteral("spinBox_DPI/value"), 99999);
        TestSettings::setValue(
            blockGroup(barDialog), QStringLiteral("comboBox_type/currentIndex"), 42);
        std::unique_ptr<TestDialog> dialog(newDialog(barDialog));
        auto *block = dialog->findChild<PlotExportParametersBuildingBlockWidget *>();
        QCOMPARE(block->dpiOfPlot(), 24000);
        // An index past the end falls back to the first entry, not the last: 42 with nine entries
        // gives entry 0.
        QCOMPARE(block->typeOfPlot(), QStringLiteral("Project file (*.pdf)"));
    }

    void browseSharesTheDirectoryDialog()
    {
        const QString one = QDir(d_dir.filePath(QStringLiteral("one"))).absolutePath();
        {
            std::unique_ptr<TestDialog> dialog(newDialog(barDialog));
            FileDialogAnswer answer;
            // Moves into the directory without picking an entry, so accepting returns the
            // directory shown.
            answer.choose = [&](QFileDialog *fileDialog) { fileDialog->setDirectory(one); };
            browse(dialog.get(), answer);
            QVERIFY(answer.answered());
            QCOMPARE(answer.caption, QStringLiteral("Corvala 5 - Select output directory"));
            QCOMPARE(
                dialog->findChild<PlotExportParametersBuildingBlockWidget *>()->exportDirectory(),
                one);
        }
        QCOMPARE(TestSettings::keys(sharedFileDialogGroup),
            QStringList({ QStringLiteral("geometry"), QStringLiteral("lastDirectory"),
                QStringLiteral("state") }));

        // Another plot dialog opens its directory dialog there; a cancel changes nothing.
        std::unique_ptr<TestDialog> other(newDialog(histogramDialog));
        FileDialogAnswer cancelled;
        cancelled.accept = false;
        // Moving to "two" before cancelling makes the check strict: if a cancel stored the
        // directory, lastDirectory would become "two".
        cancelled.choose = [this](QFileDialog *fileDialog) {
            fileDialog->setDirectory(d_dir.filePath(QStringLiteral("two")));
        };
        browse(other.get(), cancelled);
        QVERIFY(cancelled.answered());
        // The histogram dialog has not browsed before, so "one" can only come from the group it
        // shares with the bar dialog.
        QCOMPARE(cancelled.openedIn, one);
        QCOMPARE(other->findChild<PlotExportParametersBuildingBlockWidget *>()->exportDirectory(),
            QString());
        QCOMPARE(
            TestSettings::value(sharedFileDialogGroup, QStringLiteral("lastDirectory")).toString(),
            one);
    }

    void directoryPickedInTheListIsTheOneChosen()
    {
        const QString one = QDir(d_dir.filePath(QStringLiteral("one"))).absolutePath();
        std::unique_ptr<TestDialog> dialog(newDialog(barDialog));
        FileDialogAnswer answer;
        answer.choose = [&](QFileDialog *fileDialog) {
            fileDialog->setDirectory(one);
            // With an entry picked, the result is that entry and not the directory being shown:
            // "one/sub" instead of "one".
            chooseFile(fileDialog, QStringLiteral("sub"));
        };
        browse(dialog.get(), answer);
        QVERIFY(answer.answered());
        QCOMPARE(dialog->findChild<PlotExportParametersBuildingBlockWidget *>()->exportDirectory(),
            one + QStringLiteral("/sub"));
    }

private:
    // Removes its directory tree when the test object is destroyed, so the directories last
    // through all the test functions.
    QTemporaryDir d_dir;
};

QTEST_MAIN(TestPlotExportBlock)
#include "tst_plotexportblock.moc"
