/*
 * Drives the import dialogs and the import commands in a widget application, up to the point where
 * a worker would start. The dialog tests build a dialog, mostly give it a file through choose(),
 * and read back the combo box entries and the parameters() struct. The command tests call
 * ImportCommands with one function that supplies the dataset and another that receives the worker;
 * where a modal dialog opens, a handler set up beforehand answers it. Choices can outlive a dialog
 * through QSettings, so the settings are cleared before each test.
 */
#include "comboboxbuildingblockwidget.h"
#include "hangguard.h"
#include "importannotationsdialog.h"
#include "importannotationsworkerclass.h"
#include "importcommands.h"
#include "importdatasetfromsinglefiledialog.h"
#include "importdatasetfromsinglefileworkerclass.h"
#include "pairofqstringlistandintlist.h"
#include "selectfilebuildingblockwidget.h"
#include "selectheaderlabelsbuildingblockwidget.h"
#include "selectnumberoflinestoreadfromheadandtailoffilebuildingblockwidget.h"

#include "../dialogs/modalhandler.h"
#include "dataset.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using DatasetParameters = ImportDatasetFromSingleFileWorkerClass::Parameters;
using AnnotationParameters = ImportAnnotationsWorkerClass::Parameters;

namespace {

QStringList itemsOf(QComboBox *comboBox)
{
    QStringList items;
    for (int i = 0; i < comboBox->count(); ++i)
        items.append(comboBox->itemText(i));
    return items;
}

// Sets the path as text and then calls evaluatePath() by hand, because QLineEdit::setText() does
// not emit editingFinished() as a finished edit by the user does.
void choose(BaseImportDialog &dialog, const QString &path)
{
    dialog.fileBlock()->pointerToInternalLineEdit()->setText(path);
    dialog.fileBlock()->evaluatePath();
}

// Closes the next modal dialog with OK or Cancel once its event loop runs.
std::unique_ptr<ModalHandler> answerNextDialog(bool accept)
{
    // The handler has to exist before the import command is called, since that call blocks until
    // the dialog closes. The callers keep the returned pointer in a local variable until the
    // command is back.
    return std::make_unique<ModalHandler>(
        [accept](QDialog *dialog) {
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        },
        ModalHandler::NextDialog);
}

} // namespace

class TestImportDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void shortFileIsPreselected();
    void dataTypeStartsAtDoubleUntilOneIsRemembered_data();
    void dataTypeStartsAtDoubleUntilOneIsRemembered();
    void lastLineChoicesFollowTheTail_data();
    void lastLineChoicesFollowTheTail();
    void natureSwitchPrependsDummy();
    void longLineIsShortenedButSplitWhole();
    void secondFileReplacesTheFirst();
    void awkwardFiles_data();
    void awkwardFiles();
    void annotationDialogLeavesDatasetAndOrientation();
    void noDatasetMessage_data();
    void noDatasetMessage();
    void annotationCommandWritesOrientationAndDataset();
    void datasetGoneAtAcceptanceStartsNothing();
    void cancelStartsNothing();
    void enterAfterThePathKeepsTheDialog();

private:
    QString write(const QString &name, const QByteArray &bytes);
    QTemporaryDir d_dir;
};

void TestImportDialogs::initTestCase()
{
    // A QSettings built without arguments finds its storage by these two names, so they must be
    // set before init() clears it and before a dialog is built. The application name also begins
    // the window title checked in annotationDialogLeavesDatasetAndOrientation().
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
    registerPairOfQStringListAndIntList();
}

// Qt Test calls this before every test function and every data row, so a choice stored by one
// dialog cannot become the start value of the next test.
void TestImportDialogs::init()
{
    QSettings().clear();
}

// Replaces a file of the same name. The QFile closes when the function returns, so the bytes are
// written out before a dialog reads them. The path is returned even when the file could not be
// opened.
QString TestImportDialogs::write(const QString &name, const QByteArray &bytes)
{
    const QString path = d_dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

void TestImportDialogs::shortFileIsPreselected()
{
    ImportDatasetFromSingleFileDialog dialog(nullptr,
        QStringLiteral("Import dataset from single file"),
        QStringLiteral("importDatasetFromSingleFileDialog"));
    dialog.delimiterBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
    choose(dialog,
        write(QStringLiteral("five.txt"), "id\ts1\ts2\ng1\t1\t2\ng2\t3\t4\ng3\t5\t6\ng4\t7\t8\n"));
    QCOMPARE(dialog.lineNumberOfFirstTailLine(), 1);
    QCOMPARE(dialog.headLines().size(), 5);
    QCOMPARE(dialog.tailLines(), dialog.headLines());

    dialog.dataTypeBlock()->pointerToInternalComboBox()->setCurrentText(QStringLiteral("int"));
    const auto *p = static_cast<DatasetParameters *>(dialog.parameters());
    QCOMPARE(p->datasetDataType, QStringLiteral("int"));
    QCOMPARE(p->lineNumberOfHeader, 1);
    QCOMPARE(p->lineNumberOfFirstDataLine, 2);
    QCOMPARE(p->lineNumberOfLastDataLine, 5);
    QCOMPARE(int(p->delimiterType), 1);
    QCOMPARE(p->delimiter, QStringLiteral("\\t"));
    QCOMPARE(p->natureOfFirstLabelInHeader, 0);
    QCOMPARE(p->indexAndLabelOfColumnDefiningRowIdentifiers, qMakePair(0, QStringLiteral("id")));
    QCOMPARE(p->indexAndLabelOfColumnDefiningFirstDataColumn, qMakePair(1, QStringLiteral("s1")));
    QCOMPARE(p->indexAndLabelOfColumnDefiningSecondDataColumn, qMakePair(2, QStringLiteral("s2")));
}

void TestImportDialogs::dataTypeStartsAtDoubleUntilOneIsRemembered_data()
{
    QTest::addColumn<QString>("remembered"); // chosen in an earlier dialog; empty: none
    QTest::addColumn<QString>("shown");

    QTest::newRow("fresh settings") << QString() << QStringLiteral("double");
    // The first entry, whose index is also the block's own start.
    QTest::newRow("short remembered") << QStringLiteral("short") << QStringLiteral("short");
    QTest::newRow("int remembered") << QStringLiteral("int") << QStringLiteral("int");
    QTest::newRow("double remembered") << QStringLiteral("double") << QStringLiteral("double");
}

void TestImportDialogs::dataTypeStartsAtDoubleUntilOneIsRemembered()
{
    QFETCH(QString, remembered);
    QFETCH(QString, shown);
    const QString title = QStringLiteral("Import dataset from single file");
    const QString identifier = QStringLiteral("importDatasetFromSingleFileDialog");
    // The earlier dialog lives in this block only and is destroyed before the second one is built,
    // so the choice has to be stored outside the dialog to reach it.
    if (!remembered.isEmpty()) {
        ImportDatasetFromSingleFileDialog earlier(nullptr, title, identifier);
        QComboBox *comboBox = earlier.dataTypeBlock()->pointerToInternalComboBox();
        comboBox->setCurrentText(remembered);
        // setCurrentText() changes nothing in a non-editable box when no entry matches, so this
        // makes sure that the name was really chosen.
        QCOMPARE(comboBox->currentText(), remembered);
    }

    ImportDatasetFromSingleFileDialog dialog(nullptr, title, identifier);
    QComboBox *comboBox = dialog.dataTypeBlock()->pointerToInternalComboBox();
    QCOMPARE(comboBox->currentText(), shown);
    // The choices and their order stay as they were.
    QCOMPARE(itemsOf(comboBox),
        (QStringList { "short", "unsigned short", "int", "unsigned int", "long long",
            "unsigned long long", "float", "double", "unsigned char", "string", "bool" }));
    choose(dialog, write(QStringLiteral("decimals.txt"), "id\ts1\ng1\t1.5\n"));
    QCOMPARE(static_cast<DatasetParameters *>(dialog.parameters())->datasetDataType, shown);
}

void TestImportDialogs::lastLineChoicesFollowTheTail_data()
{
    QTest::addColumn<int>("firstDataLine");
    QTest::addColumn<int>("firstOffered");
    QTest::addColumn<int>("lastOffered");
    // 300 lines, tail count 100: the tail starts at line 201.
    QTest::newRow("before the tail") << 150 << 201 << 300;
    QTest::newRow("first tail line") << 201 << 201 << 300;
    QTest::newRow("inside the tail") << 250 << 251 << 300;
    QTest::newRow("last line") << 300 << 300 << 300;
}

void TestImportDialogs::lastLineChoicesFollowTheTail()
{
    QFETCH(int, firstDataLine);
    QFETCH(int, firstOffered);
    QFETCH(int, lastOffered);

    QByteArray file;
    for (int line = 1; line <= 300; ++line)
        file += "line" + QByteArray::number(line) + '\n';
    ImportDatasetFromSingleFileDialog dialog(
        nullptr, QStringLiteral("Import"), QStringLiteral("importDatasetFromSingleFileDialog"));
    // A head of 300 lines lets the first-data box offer lines up to 300, which the last row of the
    // table needs. Both counts are set before the file is chosen. The tail then starts at 300 -
    // 100 + 1 = 201.
    dialog.linesBlock()->pointerToInternalSpinBoxNumberOfLinesFromHeadOfFile()->setValue(300);
    dialog.linesBlock()->pointerToInternalSpinBoxNumberOfLinesFromTailOfFile()->setValue(100);
    choose(dialog, write(QStringLiteral("long.txt"), file));
    QCOMPARE(dialog.lineNumberOfFirstTailLine(), 201);
    QCOMPARE(dialog.tailLines().size(), 100);

    // The first-data choices start at line 2, the one after the header.
    dialog.firstDataLineBlock()->pointerToInternalComboBox()->setCurrentIndex(firstDataLine - 2);
    QComboBox *last = dialog.lastDataLineBlock()->pointerToInternalComboBox();
    QCOMPARE(last->count(), lastOffered - firstOffered + 1);
    QCOMPARE(last->itemText(0), QStringLiteral("line%1").arg(firstOffered));
    // The last line of the file is preselected, which is why the parameters give 300 until entry 0
    // is picked below.
    QCOMPARE(last->currentIndex(), last->count() - 1);
    auto *p = static_cast<DatasetParameters *>(dialog.parameters());
    QCOMPARE(p->lineNumberOfFirstDataLine, firstDataLine);
    QCOMPARE(p->lineNumberOfLastDataLine, 300);
    last->setCurrentIndex(0);
    p = static_cast<DatasetParameters *>(dialog.parameters());
    QCOMPARE(p->lineNumberOfLastDataLine, firstOffered);
}

void TestImportDialogs::natureSwitchPrependsDummy()
{
    ImportDatasetFromSingleFileDialog dialog(
        nullptr, QStringLiteral("Import"), QStringLiteral("importDatasetFromSingleFileDialog"));
    dialog.delimiterBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
    choose(dialog, write(QStringLiteral("r.txt"), "s1\ts2\ng1\t1\t2\n"));
    QComboBox *rowCombo
        = dialog.headerLabelsBlock()->pointerToInternalComboBoxLabelDefiningRowIdentifiers();
    QCOMPARE(itemsOf(rowCombo), (QStringList { QStringLiteral("s1"), QStringLiteral("s2") }));
    // Switching after the file was read must rebuild the label lists. The dummy entry takes index
    // 0 and moves s2 from 1 to 2, so the indexes fit the data line g1, 1, 2, which has one token
    // more than the header.
    dialog.natureBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
    QCOMPARE(itemsOf(rowCombo),
        (QStringList { QStringLiteral("[DUMMY]"), QStringLiteral("s1"), QStringLiteral("s2") }));
    const auto *p = static_cast<DatasetParameters *>(dialog.parameters());
    QCOMPARE(p->natureOfFirstLabelInHeader, 1);
    QCOMPARE(p->indexAndLabelOfColumnDefiningSecondDataColumn, qMakePair(2, QStringLiteral("s2")));
}

void TestImportDialogs::longLineIsShortenedButSplitWhole()
{
    // 200 characters: "a" then tabs and letters; the label list comes from the whole line.
    QByteArray line;
    // A hundred letters and 99 tabs make 199 characters; the x added below brings 200 without
    // adding a token, since it joins the last letter.
    for (int i = 0; i < 100; ++i)
        line += (i == 0 ? "" : "\t") + QByteArray(1, char('a' + i % 26));
    line += 'x';
    QCOMPARE(line.size(), 200);
    ImportDatasetFromSingleFileDialog dialog(
        nullptr, QStringLiteral("Import"), QStringLiteral("importDatasetFromSingleFileDialog"));
    dialog.delimiterBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
    choose(dialog, write(QStringLiteral("wide.txt"), line + '\n'));
    const QString text = QString::fromLatin1(line);
    // The entry shows the first and last 75 characters with the tabs turned into spaces, while the
    // label count of 100 below shows that the split works on the whole line.
    QCOMPARE(dialog.headerLineBlock()->pointerToInternalComboBox()->itemText(0),
        text.left(75).simplified() + QStringLiteral(" ...]----[... ")
            + text.right(75).simplified());
    QCOMPARE(
        dialog.headerLabelsBlock()->pointerToInternalComboBoxLabelDefiningRowIdentifiers()->count(),
        100);
    QCOMPARE(BaseImportDialog::displayForm(QStringLiteral("  a\t b  ")), QStringLiteral("a b"));
}

void TestImportDialogs::secondFileReplacesTheFirst()
{
    ImportDatasetFromSingleFileDialog dialog(
        nullptr, QStringLiteral("Import"), QStringLiteral("importDatasetFromSingleFileDialog"));
    // The first file is the longer one, so leftovers would show: a third entry in the box, or a
    // last data line of 3 where 2 is expected.
    choose(dialog, write(QStringLiteral("one.txt"), "a\nb\nc\n"));
    choose(dialog, write(QStringLiteral("two.txt"), "x\ny\n"));
    QCOMPARE(itemsOf(dialog.headerLineBlock()->pointerToInternalComboBox()),
        (QStringList { QStringLiteral("x"), QStringLiteral("y") }));
    QCOMPARE(dialog.tailLines(), (QStringList { QStringLiteral("x"), QStringLiteral("y") }));
    const auto *p = static_cast<DatasetParameters *>(dialog.parameters());
    QCOMPARE(p->lineNumberOfLastDataLine, 2);
    QCOMPARE(p->pathToFile, d_dir.filePath(QStringLiteral("two.txt")));
}

void TestImportDialogs::awkwardFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("header");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("firstLabel");
    // Here -1 stands for no line to choose. An empty file has neither header nor data, while the
    // file with carriage returns only is one line, which serves as the header and leaves both data
    // lines at -1.
    QTest::newRow("empty file") << QByteArray() << -1 << -1 << -1 << QString();
    QTest::newRow("ends in an empty line")
        << QByteArray("id\ts1\ng1\t1\n\n") << 1 << 2 << 3 << "id";
    QTest::newRow("carriage returns only")
        << QByteArray("id\ts1\rg1\t1\r") << 1 << -1 << -1 << "id";
    // A mark left in the text would make the first label differ from id. The i after \xBF ends the
    // hexadecimal escape, as it is no hexadecimal digit.
    QTest::newRow("byte-order mark")
        << QByteArray("\xEF\xBB\xBFid\ts1\ng1\t1\n") << 1 << 2 << 2 << "id";
    QTest::newRow("CRLF") << QByteArray("id\ts1\r\ng1\t1\r\n") << 1 << 2 << 2 << "id";
}

void TestImportDialogs::awkwardFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(int, header);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, firstLabel);
    ImportAnnotationsDialog dialog(nullptr, QStringLiteral("Import row annotations"),
        QStringLiteral("importRowAnnotationsDialog"));
    dialog.delimiterBlock()->pointerToInternalComboBox()->setCurrentIndex(1);
    choose(dialog, write(QStringLiteral("awkward.txt"), file));
    const auto *p = static_cast<AnnotationParameters *>(dialog.parameters());
    QCOMPARE(p->lineNumberOfHeader, header);
    QCOMPARE(p->lineNumberOfFirstDataLine, first);
    QCOMPARE(p->lineNumberOfLastDataLine, last);
    QCOMPARE(p->indexAndLabelOfColumnDefiningRowIdentifiers.second, firstLabel);
    for (const QString &line : dialog.headLines())
        QVERIFY(!line.contains(QLatin1Char('\r')));
}

void TestImportDialogs::annotationDialogLeavesDatasetAndOrientation()
{
    ImportAnnotationsDialog dialog(nullptr, QStringLiteral("Import column annotations"),
        QStringLiteral("importColumnAnnotationsDialog"));
    // The annotation dialog offers no data type and no nature, so these accessors return null and
    // a caller has to check them before use.
    QVERIFY(!dialog.dataTypeBlock());
    QVERIFY(!dialog.natureBlock());
    auto *p = static_cast<AnnotationParameters *>(dialog.parameters());
    QVERIFY(!p->dataset);
    QSharedPointer<BaseDataset> dataset(new Dataset<double>(nullptr));
    // Dataset and orientation are written into the struct from outside, and the next call of
    // parameters() must leave them as they are while it returns the dialog's own choices.
    p->dataset = dataset;
    p->orientation = BaseMatrix::column;
    p = static_cast<AnnotationParameters *>(dialog.parameters());
    QCOMPARE(p->dataset, dataset);
    QCOMPARE(p->orientation, BaseMatrix::column);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Corvala 5 - Import column annotations"));
}

void TestImportDialogs::noDatasetMessage_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QString>("message");
    QTest::newRow("row") << 0 << "could not import row annotations, no dataset selected";
    QTest::newRow("column") << 1 << "could not import column annotations, no dataset selected";
}

void TestImportDialogs::noDatasetMessage()
{
    QFETCH(int, orientation);
    QFETCH(QString, message);
    QStatusBar statusBar;
    int started = 0;
    // No handler is set up for a dialog here, so the missing dataset has to be noticed before one
    // opens, or the call would wait for an answer. The table's 0 and 1 stand for row and column.
    QVERIFY(!ImportCommands::importAnnotations(
        nullptr, &statusBar, BaseMatrix::Orientation(orientation),
        [] { return QSharedPointer<BaseDataset>(); },
        [&started](BaseWorkerClass *worker) {
            ++started;
            delete worker;
        }));
    QCOMPARE(statusBar.currentMessage(), message);
    QCOMPARE(started, 0);
}

void TestImportDialogs::annotationCommandWritesOrientationAndDataset()
{
    QSharedPointer<BaseDataset> dataset(new Dataset<double>(nullptr));
    QStatusBar statusBar;
    ImportAnnotationsWorkerClass *started = nullptr;
    auto answer = answerNextDialog(true);
    QVERIFY(ImportCommands::importAnnotations(
        nullptr, &statusBar, BaseMatrix::column, [&dataset] { return dataset; },
        [&started](BaseWorkerClass *worker) {
            // qobject_cast gives null for a worker of another class, so the QVERIFY below checks
            // the type along with the start. The receiver of the worker owns it, hence the delete
            // further down.
            started = qobject_cast<ImportAnnotationsWorkerClass *>(worker);
        }));
    QVERIFY(started);
    QCOMPARE(started->parameters().dataset, dataset);
    QCOMPARE(started->parameters().orientation, BaseMatrix::column);
    QVERIFY(statusBar.currentMessage().isEmpty());
    delete started;

    BaseWorkerClass *matrixWorker = nullptr;
    answer = answerNextDialog(true);
    QVERIFY(ImportCommands::importDataMatrixFromSingleFile(
        nullptr, [&matrixWorker](BaseWorkerClass *worker) { matrixWorker = worker; }));
    QVERIFY(qobject_cast<ImportDatasetFromSingleFileWorkerClass *>(matrixWorker));
    delete matrixWorker;
}

void TestImportDialogs::datasetGoneAtAcceptanceStartsNothing()
{
    QSharedPointer<BaseDataset> dataset(new Dataset<double>(nullptr));
    int asked = 0;
    int started = 0;
    QStatusBar statusBar;
    auto answer = answerNextDialog(true);
    // The dataset is asked for twice, before the dialog opens and after it is accepted. The first
    // call gets the dataset and the second an empty pointer, as if it had gone meanwhile; the
    // command must then start no worker and show the message for a missing dataset.
    QVERIFY(!ImportCommands::importAnnotations(
        nullptr, &statusBar, BaseMatrix::row,
        [&] { return ++asked == 1 ? dataset : QSharedPointer<BaseDataset>(); },
        [&started](BaseWorkerClass *worker) {
            ++started;
            delete worker;
        }));
    QCOMPARE(asked, 2);
    QCOMPARE(started, 0);
    QCOMPARE(statusBar.currentMessage(),
        QStringLiteral("could not import row annotations, no dataset selected"));
}

void TestImportDialogs::cancelStartsNothing()
{
    QSharedPointer<BaseDataset> dataset(new Dataset<double>(nullptr));
    int started = 0;
    const auto start = [&started](BaseWorkerClass *worker) {
        ++started;
        delete worker;
    };
    auto answer = answerNextDialog(false);
    QVERIFY(!ImportCommands::importAnnotations(
        nullptr, nullptr, BaseMatrix::row, [&dataset] { return dataset; }, start));
    answer = answerNextDialog(false);
    QVERIFY(!ImportCommands::importDataMatrixFromSingleFile(nullptr, start));
    QCOMPARE(started, 0);
}

void TestImportDialogs::enterAfterThePathKeepsTheDialog()
{
    const QString path = write(QStringLiteral("enter.txt"), "id\ts1\ng1\t1\ng2\t2\n");
    ImportDatasetFromSingleFileDialog dialog(nullptr,
        QStringLiteral("Import dataset from single file"),
        QStringLiteral("importDatasetFromSingleFileDialog"));
    dialog.show();
    // Focus and key events need a window that is on screen; the wait ends after HangGuard::ms at
    // the latest.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, HangGuard::ms));
    QLineEdit *pathEdit = dialog.fileBlock()->pointerToInternalLineEdit();
    pathEdit->clear();
    pathEdit->setFocus();
    QTest::keyClicks(pathEdit, path);
    // In a QDialog, Return in a line edit normally presses the default button, which would close
    // the dialog as soon as the path is typed.
    QTest::keyClick(pathEdit, Qt::Key_Return);
    QCoreApplication::processEvents();

    // Visibility is checked as well as the result, because 0 is also the result of a rejected
    // dialog.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(pathEdit->text(), path);

    QPushButton *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    ok->setFocus();
    QTest::keyClick(ok, Qt::Key_Enter);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestImportDialogs)
#include "tst_importdialogs.moc"
