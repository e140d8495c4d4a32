/*
 * Drives the file, directory and multiple-file path blocks inside a TestDialog and checks their
 * text, red style, signals and stored settings. A case builds the dialog with a lambda that adds
 * blocks, fetches them with findChild and works on their inner widgets. Where saving is checked,
 * the dialog usually sits in its own scope, so it is destroyed before TestSettings is read. Browse
 * cases arm a FileDialogAnswer before the click and check afterwards that it answered. The files
 * in the temporary directory are made once and shared, while the settings are cleared before each
 * run of a test function.
 */
#include "filedialoganswer.h"
#include "modalhandler.h"
#include "testdialog.h"

#include "selectdirectorybuildingblockwidget.h"
#include "selectfilebuildingblockwidget.h"
#include "selectmultiplefilesbuildingblockwidget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
// Marks an invalid path. The tests compare the whole style sheet string, so it must match the
// blocks' own text exactly; a valid path has an empty style sheet.
const QString red = QStringLiteral("color: rgb(255, 0, 0);");
// A group is the dialog name, an underscore, the block id and then a part for the kind of block,
// so the names and ids passed in the tests must stay "tstDialog" and "b". The multiple-file block
// stores under this group too, with the key "plainTextEdit" instead of "currentPath".
const QString fileGroup = QStringLiteral("tstDialog_b/selectFileBuildingBlockWidget");
const QString directoryGroup = QStringLiteral("tstDialog_b/selectDirectoryBuildingBlockWidget");
// Both the file and the directory block with id "b" keep the state of their Browse dialog here,
// apart from their own remembered path.
const QString fileDialogGroup = QStringLiteral("tstDialog_b/fileDialog");

// The local QFile closes when the function returns, so the file is on disk before a test uses the
// path. The tests depend on its existence, not on its content.
QString createFile(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("x\n");
    return path;
}
} // namespace

// Qt Test finds the test functions by looking at the private slots, and pairs each one with the
// slot of the same name ending in _data. A helper placed among the slots would be run as a test.
class TestPathBlocks : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the data functions, which is why their rows can already use d_file. A
    // failed check here stops the remaining tests from running.
    void initTestCase()
    {
        TestSettings::setUpApplication();
        QVERIFY(d_dir.isValid());
        d_file = createFile(d_dir, QStringLiteral("data.txt"));
        d_otherFile = createFile(d_dir, QStringLiteral("other.txt"));
        // The rows rely on "sub" existing and on "missing.txt" and "nowhere" never being created
        // in this directory.
        QVERIFY(QDir(d_dir.path()).mkdir(QStringLiteral("sub")));
    }
    // Qt Test calls this before each data row as well as before each test function, so values
    // saved by one row cannot reach the next.
    void init()
    {
        TestSettings::clear();
    }

    void evaluatePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("missing") << d_dir.filePath(QStringLiteral("missing.txt")) << false;
        QTest::newRow("existing file") << d_file << true;
        // The file block takes an existing directory as valid too: what counts is that the path
        // exists, not what kind of entry it is.
        QTest::newRow("existing directory") << d_dir.filePath(QStringLiteral("sub")) << true;
    }
    void evaluatePath()
    {
        QFETCH(QString, path);
        QFETCH(bool, valid);
        // The same rows hold for both modes, so a path that does not exist yet is invalid even
        // when the block is meant for saving.
        for (auto mode : { QFileDialog::AcceptOpen, QFileDialog::AcceptSave }) {
            TestDialog dialog(QStringLiteral("tstDialog"), [&](TestDialog *d) {
                d->addBlock(new SelectFileBuildingBlockWidget(
                    d, QStringLiteral("b"), QStringLiteral("Select file"), mode, false));
            });
            auto *block = dialog.findChild<SelectFileBuildingBlockWidget *>();
            QCOMPARE(block->pointerToInternalLabel()->text(), QStringLiteral("Select file"));
            QCOMPARE(block->pointerToInternalPushButton()->text(), QStringLiteral("Browse"));
            QLineEdit *edit = block->pointerToInternalLineEdit();
            // The spies are connected after the block is built, so signals sent while building are
            // not counted.
            QSignalSpy changed(block, &SelectFileBuildingBlockWidget::pathChanged);
            QSignalSpy invalid(block, &SelectFileBuildingBlockWidget::invalidPath);

            // Text set from code is not evaluated.
            edit->setText(path + QStringLiteral("x"));
            QCOMPARE(changed.count() + invalid.count(), 0);

            // A user edit is: type the path afresh, the last keystroke decides.
            edit->clear();
            // Typing passes through prefixes of the path, such as the root folder, which may exist
            // themselves. The number of signals is therefore not fixed, and the checks below look
            // at the last one or only ask for at least one. The empty row needs a real edit that
            // ends in no text, hence "a" followed by Backspace.
            QTest::keyClicks(edit, path.isEmpty() ? QStringLiteral("a") : path);
            if (path.isEmpty())
                QTest::keyClick(edit, Qt::Key_Backspace);
            QCOMPARE(edit->styleSheet(), valid ? QString() : red);
            if (valid) {
                QVERIFY(!changed.isEmpty());
                QCOMPARE(changed.last().at(0).toString(), path);
            } else {
                QVERIFY(!invalid.isEmpty());
            }
        }
    }

    // Differs from the file block in two rows: an empty path is valid here, and an existing file
    // is not.
    void evaluateDirectory_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("missing") << d_dir.filePath(QStringLiteral("nowhere")) << false;
        QTest::newRow("existing file") << d_file << false;
        QTest::newRow("existing directory") << d_dir.filePath(QStringLiteral("sub")) << true;
    }
    void evaluateDirectory()
    {
        QFETCH(QString, path);
        QFETCH(bool, valid);
        TestDialog dialog(QStringLiteral("tstDialog"), [&](TestDialog *d) {
            d->addBlock(new SelectDirectoryBuildingBlockWidget(
                d, QStringLiteral("b"), QStringLiteral("Select output directory"), false));
        });
        auto *block = dialog.findChild<SelectDirectoryBuildingBlockWidget *>();
        QSignalSpy changed(block, &SelectDirectoryBuildingBlockWidget::directoryChanged);
        QSignalSpy invalid(block, &SelectDirectoryBuildingBlockWidget::invalidDirectory);
        QLineEdit *edit = block->pointerToInternalLineEdit();
        // Starts from the opposite of the expected style, so the check proves that the evaluation
        // changed it: a valid row goes from red to no style, an invalid one from no style to red.
        edit->setStyleSheet(valid ? red : QString());
        edit->setText(path);
        // Called directly because setting the text from code does not evaluate it. The counts of
        // exactly 1 and 0 below would be off if setText had sent a signal as well.
        block->evaluateDirectory();
        QCOMPARE(edit->styleSheet(), valid ? QString() : red);
        QCOMPARE(changed.count(), valid ? 1 : 0);
        QCOMPARE(invalid.count(), valid ? 0 : 1);
        // Reads the first argument of the first signal, which exists only in the valid rows.
        if (valid)
            QCOMPARE(changed.at(0).at(0).toString(), path);
    }

    void rememberedPaths_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::newRow("remember") << true;
        QTest::newRow("forget") << false;
    }
    void rememberedPaths()
    {
        QFETCH(bool, remember);
        const QString subdirectory = d_dir.filePath(QStringLiteral("sub"));
        // The values must be stored before the dialog is built, as the blocks have taken them over
        // by the time the constructor returns.
        TestSettings::setValue(fileGroup, QStringLiteral("currentPath"), d_file);
        TestSettings::setValue(directoryGroup, QStringLiteral("currentDirectory"), subdirectory);
        {
            TestDialog dialog(QStringLiteral("tstDialog"), [&](TestDialog *d) {
                d->addBlock(new SelectFileBuildingBlockWidget(d, QStringLiteral("b"),
                    QStringLiteral("File"), QFileDialog::AcceptOpen, remember));
                d->addBlock(new SelectDirectoryBuildingBlockWidget(
                    d, QStringLiteral("b"), QStringLiteral("Directory"), remember));
            });
            QLineEdit *file
                = dialog.findChild<SelectFileBuildingBlockWidget *>()->pointerToInternalLineEdit();
            QLineEdit *directory = dialog.findChild<SelectDirectoryBuildingBlockWidget *>()
                                       ->pointerToInternalLineEdit();
            QCOMPARE(file->text(), remember ? d_file : QString());
            QCOMPARE(directory->text(), remember ? subdirectory : QString());
            // Not red in either row: the remembered file exists, and a block that forgets its path
            // does not mark its empty edit at the start.
            QCOMPARE(file->styleSheet(), QString());
            file->setText(d_otherFile);
            directory->setText(QString());
            // Closes as with Cancel. The remembered paths are still expected to be saved, so
            // remembering does not depend on OK.
            dialog.finish(false);
        }
        // With remember, the new file replaces the old one and the emptied directory edit is saved
        // as empty. Without it, the stored values are neither shown nor overwritten, so d_file and
        // "sub" are still there.
        QCOMPARE(TestSettings::value(fileGroup, QStringLiteral("currentPath")).toString(),
            remember ? d_otherFile : d_file);
        QCOMPARE(TestSettings::value(directoryGroup, QStringLiteral("currentDirectory")).toString(),
            remember ? QString() : subdirectory);
    }

    // No path is stored after init(), so the remembering block starts with an empty edit and shows
    // it as invalid at once. With remember off, the same empty edit starts without the red style,
    // as rememberedPaths() checks.
    void rememberedEmptyPathStartsRed()
    {
        TestDialog dialog(QStringLiteral("tstDialog"), [](TestDialog *d) {
            d->addBlock(new SelectFileBuildingBlockWidget(
                d, QStringLiteral("b"), QStringLiteral("File"), QFileDialog::AcceptOpen, true));
        });
        QCOMPARE(dialog.findChild<SelectFileBuildingBlockWidget *>()
                     ->pointerToInternalLineEdit()
                     ->styleSheet(),
            red);
    }

    void acceptedBrowseStoresTheFileDialog()
    {
        // Accepts the file dialog unless accept is set to false, so this case only has to supply
        // the choice.
        FileDialogAnswer answer;
        answer.choose = [this](QFileDialog *fileDialog) {
            fileDialog->setDirectory(d_dir.path());
            chooseFile(fileDialog, d_file);
        };
        {
            TestDialog dialog(QStringLiteral("tstDialog"), [](TestDialog *d) {
                d->addBlock(new SelectFileBuildingBlockWidget(d, QStringLiteral("b"),
                    QStringLiteral("File"), QFileDialog::AcceptOpen, false));
            });
            auto *block = dialog.findChild<SelectFileBuildingBlockWidget *>();
            QSignalSpy changed(block, &SelectFileBuildingBlockWidget::pathChanged);
            // Arming has to come before the click, because the file dialog is opened and answered
            // by the time the click returns.
            answer.arm();
            QTest::mouseClick(block->pointerToInternalPushButton(), Qt::LeftButton);
            QVERIFY(answer.answered());
            QCOMPARE(answer.caption, QStringLiteral("Corvala 5 - Select file"));
            QCOMPARE(block->pointerToInternalLineEdit()->text(), d_file);
            // One choice gives one signal, although text set from code is not evaluated: Browse
            // reports the new path itself.
            QCOMPARE(changed.count(), 1);
            dialog.finish(true);
        }
        // The lists are compared in order, so the expected keys must stay sorted as they are here.
        QCOMPARE(TestSettings::keys(fileDialogGroup),
            QStringList({ QStringLiteral("geometry"), QStringLiteral("lastDirectory"),
                QStringLiteral("state") }));
        QCOMPARE(TestSettings::value(fileDialogGroup, QStringLiteral("lastDirectory")).toString(),
            QDir(d_dir.path()).path());
        // A block that forgets its path writes nothing to its own group, even though the file
        // dialog's state was stored just above.
        QCOMPARE(TestSettings::keys(fileGroup), QStringList());

        // The next Browse, even of a block that forgets its path, opens in the last directory.
        FileDialogAnswer next;
        // Only the folder the dialog opened in matters here, so it is cancelled without choosing a
        // file.
        next.accept = false;
        TestDialog dialog(QStringLiteral("tstDialog"), [](TestDialog *d) {
            d->addBlock(new SelectFileBuildingBlockWidget(
                d, QStringLiteral("b"), QStringLiteral("File"), QFileDialog::AcceptOpen, false));
        });
        next.arm();
        QTest::mouseClick(
            dialog.findChild<SelectFileBuildingBlockWidget *>()->pointerToInternalPushButton(),
            Qt::LeftButton);
        QVERIFY(next.answered());
        QCOMPARE(next.openedIn, QDir(d_dir.path()).absolutePath());
    }

    void cancelledBrowse()
    {
        TestDialog dialog(QStringLiteral("tstDialog"), [](TestDialog *d) {
            d->addBlock(new SelectFileBuildingBlockWidget(
                d, QStringLiteral("b"), QStringLiteral("File"), QFileDialog::AcceptOpen, false));
            d->addBlock(new SelectDirectoryBuildingBlockWidget(
                d, QStringLiteral("b"), QStringLiteral("Directory"), false));
        });
        auto *file = dialog.findChild<SelectFileBuildingBlockWidget *>();
        auto *directory = dialog.findChild<SelectDirectoryBuildingBlockWidget *>();
        file->pointerToInternalLineEdit()->setText(d_file);
        // Set by hand on a path that exists, so the check after Cancel shows whether the style was
        // left alone.
        file->pointerToInternalLineEdit()->setStyleSheet(red);
        directory->pointerToInternalLineEdit()->setText(d_dir.path());
        QSignalSpy fileChanged(file, &SelectFileBuildingBlockWidget::pathChanged);
        QSignalSpy fileInvalid(file, &SelectFileBuildingBlockWidget::invalidPath);
        QSignalSpy directoryChanged(
            directory, &SelectDirectoryBuildingBlockWidget::directoryChanged);
        QSignalSpy directoryInvalid(
            directory, &SelectDirectoryBuildingBlockWidget::invalidDirectory);

        for (QPushButton *button :
            { file->pointerToInternalPushButton(), directory->pointerToInternalPushButton() }) {
            // A new answer for each button, so answered() speaks of this click and not of the one
            // before.
            FileDialogAnswer answer;
            answer.accept = false;
            // Moves to a folder before cancelling, so the empty key list at the end proves that a
            // cancelled dialog does not store even a changed folder.
            answer.choose
                = [this](QFileDialog *fileDialog) { fileDialog->setDirectory(d_dir.path()); };
            answer.arm();
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(answer.answered());
        }
        // The file block empties its edit; the directory block keeps the directory it held.
        QVERIFY(file->pointerToInternalLineEdit()->text().isEmpty());
        QCOMPARE(directory->pointerToInternalLineEdit()->text(), d_dir.path());
        QCOMPARE(file->pointerToInternalLineEdit()->styleSheet(), red);
        // Counts cannot be negative, so a sum of 0 means that none of the four signals was sent,
        // not even for the emptied file edit.
        QCOMPARE(fileChanged.count() + fileInvalid.count() + directoryChanged.count()
                + directoryInvalid.count(),
            0);
        QCOMPARE(TestSettings::keys(fileDialogGroup), QStringList());
    }

    void directoryBrowse()
    {
        const QString subdirectory = QDir(d_dir.filePath(QStringLiteral("sub"))).absolutePath();
        FileDialogAnswer answer;
        // For a directory dialog, entering the folder is the whole choice; nothing inside it is
        // picked.
        answer.choose = [&](QFileDialog *fileDialog) { fileDialog->setDirectory(subdirectory); };
        {
            TestDialog dialog(QStringLiteral("tstDialog"), [](TestDialog *d) {
                d->addBlock(new SelectDirectoryBuildingBlockWidget(
                    d, QStringLiteral("b"), QStringLiteral("Directory"), true));
            });
            auto *block = dialog.findChild<SelectDirectoryBuildingBlockWidget *>();
            QSignalSpy changed(block, &SelectDirectoryBuildingBlockWidget::directoryChanged);
            answer.arm();
            QTest::mouseClick(block->pointerToInternalPushButton(), Qt::LeftButton);
            QVERIFY(answer.answered());
            QCOMPARE(block->pointerToInternalLineEdit()->text(), subdirectory);
            QCOMPARE(changed.count(), 1);
        }
        // finish() is not called in this case: leaving the scope is enough to save the remembered
        // directory.
        QCOMPARE(TestSettings::value(directoryGroup, QStringLiteral("currentDirectory")).toString(),
            subdirectory);
        // The last directory is the chosen folder itself, whereas for a chosen file it is the
        // folder holding that file.
        QCOMPARE(TestSettings::value(fileDialogGroup, QStringLiteral("lastDirectory")).toString(),
            subdirectory);
    }

    void directoryBrowseOpensOnTheEditsFolder_data()
    {
        QTest::addColumn<QString>("edit"); // relative to the temporary directory; "-" for empty
        QTest::addColumn<QString>("openedIn");

        // The last acceptance left the parent folder as the last directory.
        QTest::newRow("the folder in the edit") << "sub"
                                                << "sub";
        QTest::newRow("a missing folder: the last directory") << "nowhere"
                                                              << ".";
        // The "." stands for the temporary directory itself, since absolutePath() removes the
        // redundant dot.
        QTest::newRow("an empty edit: the last directory") << "-"
                                                           << ".";
    }

    void directoryBrowseOpensOnTheEditsFolder()
    {
        QFETCH(QString, edit);
        QFETCH(QString, openedIn);
        const QDir dir(d_dir.path());
        // Points at the parent, so the "sub" row can only pass if the folder in the edit wins over
        // the last directory.
        TestSettings::setValue(fileDialogGroup, QStringLiteral("lastDirectory"), dir.path());
        TestDialog dialog(QStringLiteral("tstDialog"), [](TestDialog *d) {
            d->addBlock(new SelectDirectoryBuildingBlockWidget(
                d, QStringLiteral("b"), QStringLiteral("Directory"), false));
        });
        QLineEdit *line
            = dialog.findChild<SelectDirectoryBuildingBlockWidget *>()->pointerToInternalLineEdit();
        const QString text = edit == QLatin1String("-") ? QString() : dir.filePath(edit);
        line->setText(text);

        FileDialogAnswer answer;
        answer.accept = false;
        answer.arm();
        QTest::mouseClick(
            dialog.findChild<SelectDirectoryBuildingBlockWidget *>()->pointerToInternalPushButton(),
            Qt::LeftButton);
        QVERIFY(answer.answered());
        QCOMPARE(answer.openedIn, QDir(dir.filePath(openedIn)).absolutePath());
        // Cancel leaves both the directory edit and the last directory as they were, even when the
        // edit names a missing folder.
        QCOMPARE(line->text(), text);
        QCOMPARE(TestSettings::value(fileDialogGroup, QStringLiteral("lastDirectory")).toString(),
            dir.path());

        // Accepting without a new choice keeps the folder, rather than moving to its parent.
        if (edit == QLatin1String("sub")) {
            FileDialogAnswer accepted;
            // Neither accept nor choose is set, so the dialog is accepted just as it opened, on
            // "sub".
            accepted.arm();
            QTest::mouseClick(dialog.findChild<SelectDirectoryBuildingBlockWidget *>()
                                  ->pointerToInternalPushButton(),
                Qt::LeftButton);
            QVERIFY(accepted.answered());
            QCOMPARE(line->text(), QDir(text).absolutePath());
        }
    }

    void multipleFilesAppend()
    {
        {
            TestDialog dialog(QStringLiteral("tstDialog"), [](TestDialog *d) {
                d->addBlock(new SelectMultipleFilesBuildingBlockWidget(d, QStringLiteral("b"),
                    QStringLiteral("Select files"), QFileDialog::AcceptOpen, true));
            });
            auto *block = dialog.findChild<SelectMultipleFilesBuildingBlockWidget *>();
            // The first file is chosen twice to show that the block keeps duplicates and the order
            // of the choices.
            for (const QString &path : { d_file, d_otherFile, d_file }) {
                FileDialogAnswer answer;
                answer.choose = [&](QFileDialog *fileDialog) {
                    fileDialog->setDirectory(d_dir.path());
                    chooseFile(fileDialog, path);
                };
                answer.arm();
                QTest::mouseClick(block->pointerToInternalPushButton(), Qt::LeftButton);
                QVERIFY(answer.answered());
            }
            // A cancelled Browse adds no line and, unlike in the single-file block, does not empty
            // the edit.
            FileDialogAnswer cancelled;
            cancelled.accept = false;
            cancelled.arm();
            QTest::mouseClick(block->pointerToInternalPushButton(), Qt::LeftButton);
            QVERIFY(cancelled.answered());
            QCOMPARE(block->pointerToInternalPlainTextEdit()->toPlainText(),
                QStringList({ d_file, d_otherFile, d_file }).join(QLatin1Char('\n')));
            dialog.finish(false);
        }
        QCOMPARE(TestSettings::keys(fileGroup), QStringList { QStringLiteral("plainTextEdit") });
        QCOMPARE(TestSettings::value(fileGroup, QStringLiteral("plainTextEdit")).toString(),
            QStringList({ d_file, d_otherFile, d_file }).join(QLatin1Char('\n')));

        // A second dialog reads the saved text back. Three paths joined by two line breaks split
        // into 3 parts, while an empty edit would give 1.
        TestDialog again(QStringLiteral("tstDialog"), [](TestDialog *d) {
            d->addBlock(new SelectMultipleFilesBuildingBlockWidget(d, QStringLiteral("b"),
                QStringLiteral("Select files"), QFileDialog::AcceptOpen, true));
        });
        QCOMPARE(again.findChild<SelectMultipleFilesBuildingBlockWidget *>()
                     ->pointerToInternalPlainTextEdit()
                     ->toPlainText()
                     .split(QLatin1Char('\n'))
                     .count(),
            3);
    }

    // With remember off, the stored "old" is not shown, and "new" does not replace it when the
    // dialog goes away.
    void multipleFilesForget()
    {
        TestSettings::setValue(fileGroup, QStringLiteral("plainTextEdit"), QStringLiteral("old"));
        {
            TestDialog dialog(QStringLiteral("tstDialog"), [](TestDialog *d) {
                d->addBlock(new SelectMultipleFilesBuildingBlockWidget(d, QStringLiteral("b"),
                    QStringLiteral("Files"), QFileDialog::AcceptOpen, false));
            });
            QPlainTextEdit *edit = dialog.findChild<SelectMultipleFilesBuildingBlockWidget *>()
                                       ->pointerToInternalPlainTextEdit();
            QVERIFY(edit->toPlainText().isEmpty());
            edit->setPlainText(QStringLiteral("new"));
        }
        QCOMPARE(TestSettings::value(fileGroup, QStringLiteral("plainTextEdit")).toString(),
            QStringLiteral("old"));
    }

private:
    // Deletes the directory and its files when the test object is destroyed, which is after the
    // last test.
    QTemporaryDir d_dir;
    QString d_file;
    QString d_otherFile;
};

// Creates the application before the test object and runs the slots. The .moc include below is
// needed because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestPathBlocks)
#include "tst_pathblocks.moc"
