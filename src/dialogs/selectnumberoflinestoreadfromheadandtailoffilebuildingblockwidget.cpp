/*
 * Lets the user set how many lines a dialog reads from the start and from the end of a file, in
 * two spin boxes. Both values are loaded from QSettings on construction and stored on destruction,
 * without a switch to turn this off. The block sends no signal of its own; BaseImportDialog
 * fetches the numbers through the two pointer accessors when it reads a file.
 */
#include "selectnumberoflinestoreadfromheadandtailoffilebuildingblockwidget.h"

#include "basedialog.h"
#include "buildingblockparts.h"

#include <QGridLayout>
#include <QLabel>
#include <QSettings>
#include <QSpinBox>

// Rows 0 and 1 (text and rule) span four columns, and row 2 uses them one by one: label, spin box,
// label, spin box.
class Ui_SelectNumberOfLinesToReadFromHeadAndTailOfFileBuildingBlockWidget
{
public:
    QGridLayout *gridLayout;
    QLabel *label;
    QFrame *line;
    QLabel *label_1;
    QSpinBox *spinBox_numberOfLinesFromHeadOfFile;
    QLabel *label_2;
    QSpinBox *spinBox_numberOfLinesFromtailOfFile;

    static QSpinBox *createSpinBox(QWidget *form, const QString &name)
    {
        auto *spinBox = new QSpinBox(form);
        spinBox->setObjectName(name);
        // QSpinBox clamps to this range, in setValue() as well: a stored 50 becomes 100 and
        // 2000000 becomes 1000000. Readers thus get at least 100, unless a caller alters the range
        // through the accessors.
        spinBox->setRange(100, 1000000);
        spinBox->setValue(100);
        return spinBox;
    }

    void setupUi(QWidget *form)
    {
        using namespace BuildingBlockParts;
        form->setObjectName(
            QStringLiteral("SelectNumberOfLinesToReadFromHeadAndTailOfFileBuildingBlockWidget"));
        form->setWindowTitle(QStringLiteral("Form"));
        gridLayout = new QGridLayout(form);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        // Only the vertical gap goes; the horizontal one keeps the pairs of label and spin box
        // apart.
        gridLayout->setVerticalSpacing(0);
        gridLayout->setContentsMargins(0, 0, 0, 0);
        label = createLabel(form, QStringLiteral("label"),
            QStringLiteral("Select number of lines to read from head and tail of file to be "
                           "able to select header line, first data line and last data line"));
        gridLayout->addWidget(label, 0, 0, 1, 4);
        line = createLine(form);
        gridLayout->addWidget(line, 1, 0, 1, 4);
        label_1 = createLabel(form, QStringLiteral("label_1"),
            QStringLiteral("Number of lines from head"), greyStyleSheet());
        gridLayout->addWidget(label_1, 2, 0, 1, 1);
        spinBox_numberOfLinesFromHeadOfFile
            = createSpinBox(form, QStringLiteral("spinBox_numberOfLinesFromHeadOfFile"));
        gridLayout->addWidget(spinBox_numberOfLinesFromHeadOfFile, 2, 1, 1, 1);
        label_2 = createLabel(form, QStringLiteral("label_2"),
            QStringLiteral("Number of lines from tail"), greyStyleSheet());
        gridLayout->addWidget(label_2, 2, 2, 1, 1);
        spinBox_numberOfLinesFromtailOfFile
            = createSpinBox(form, QStringLiteral("spinBox_numberOfLinesFromtailOfFile"));
        gridLayout->addWidget(spinBox_numberOfLinesFromtailOfFile, 2, 3, 1, 1);
    }
};

namespace {
const QString groupSuffix
    = QStringLiteral("/selectNumberOfLinesToReadFromHeadAndTailOfFileBuildingBlockWidget");
// Shared by constructor and destructor. Changing a key or the suffix cuts users off from the
// values they have stored.
const QString headKey = QStringLiteral("numberOfLinesToReadFromHeadOfFile");
const QString tailKey = QStringLiteral("numberOfLinesToReadFromTailOfFile");
}

SelectNumberOfLinesToReadFromHeadAndTailOfFileBuildingBlockWidget::
    SelectNumberOfLinesToReadFromHeadAndTailOfFileBuildingBlockWidget(
        BaseDialog *dialog, const QString &identifier)
    : QWidget(dialog)
    , ui(new Ui_SelectNumberOfLinesToReadFromHeadAndTailOfFileBuildingBlockWidget)
{
    ui->setupUi(this);
    d_identifierForSettings = dialog->identifierForSettings() + QStringLiteral("_") + identifier;

    QSettings settings;
    settings.beginGroup(d_identifierForSettings + groupSuffix);
    // Each key is tested on its own, so a missing one leaves its spin box at 100. Stored text that
    // is no number converts to 0 and is clamped to 100 as well.
    if (settings.contains(headKey))
        ui->spinBox_numberOfLinesFromHeadOfFile->setValue(settings.value(headKey).toInt());
    if (settings.contains(tailKey))
        ui->spinBox_numberOfLinesFromtailOfFile->setValue(settings.value(tailKey).toInt());
    settings.endGroup();
}

SelectNumberOfLinesToReadFromHeadAndTailOfFileBuildingBlockWidget::
    ~SelectNumberOfLinesToReadFromHeadAndTailOfFileBuildingBlockWidget()
{
    // Runs whether the dialog was accepted or cancelled, and has to come before ui is deleted.
    QSettings settings;
    settings.beginGroup(d_identifierForSettings + groupSuffix);
    settings.setValue(headKey, ui->spinBox_numberOfLinesFromHeadOfFile->value());
    settings.setValue(tailKey, ui->spinBox_numberOfLinesFromtailOfFile->value());
    settings.endGroup();
    delete ui;
}

QSpinBox *SelectNumberOfLinesToReadFromHeadAndTailOfFileBuildingBlockWidget::
    pointerToInternalSpinBoxNumberOfLinesFromHeadOfFile()
{
    return ui->spinBox_numberOfLinesFromHeadOfFile;
}

QSpinBox *SelectNumberOfLinesToReadFromHeadAndTailOfFileBuildingBlockWidget::
    pointerToInternalSpinBoxNumberOfLinesFromTailOfFile()
{
    return ui->spinBox_numberOfLinesFromtailOfFile;
}
