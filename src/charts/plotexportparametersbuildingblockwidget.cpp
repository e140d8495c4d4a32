/*
 * Lays out a small form for exporting plots and keeps its values between sessions. The form class
 * creates the child widgets with their defaults; the constructor then fills the type list and puts
 * saved values over those defaults, so it depends on that order. The getters hold no copies and
 * read the widgets directly, which means they return whatever the user has entered at that moment.
 * The destructor writes the same values back under the same settings group, and the browse slot
 * changes the path field alone.
 */
#include "plotexportparametersbuildingblockwidget.h"

#include "basedialog.h"
#include "buildingblockparts.h"
#include "filedialogsettings.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>

// Holds pointers only: the widgets are children of the form, which deletes them, so deleting this
// object frees none of them. The pointers are unset until setupUi has run.
class Ui_PlotExportParametersBuildingBlockWidget
{
public:
    QGridLayout *gridLayout;
    QLabel *label;
    QFrame *line;
    QLabel *label_outputDirectory_type;
    QComboBox *comboBox_type;
    QLabel *label_width;
    QSpinBox *spinBox_width;
    QLabel *label_height;
    QSpinBox *spinBox_height;
    QLabel *label_DPI;
    QSpinBox *spinBox_DPI;
    QLabel *label_outputDirectory;
    QLineEdit *lineEdit_path;
    QPushButton *pushButton_browse;

    void setupUi(QWidget *form)
    {
        using BuildingBlockParts::createLabel;
        const QString grey = BuildingBlockParts::greyStyleSheet();
        form->setObjectName(QStringLiteral("PlotExportParametersBuildingBlockWidget"));
        form->setWindowTitle(QStringLiteral("Form"));
        form->resize(734, 77);
        form->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        gridLayout = new QGridLayout(form);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setVerticalSpacing(0);
        gridLayout->setContentsMargins(0, 0, 0, 0);

        // A default heading, which the constructor replaces when it is given a text that is not
        // empty.
        label = createLabel(form, QStringLiteral("label"),
            QStringLiteral("Plot export to file parameters (optional) "));
        label->setScaledContents(false);
        gridLayout->addWidget(label, 0, 0, 1, 2);
        line = BuildingBlockParts::createLine(form);
        gridLayout->addWidget(line, 1, 0, 1, 9);

        label_outputDirectory_type = createLabel(
            form, QStringLiteral("label_outputDirectory_type"), QStringLiteral("Type"), grey);
        gridLayout->addWidget(label_outputDirectory_type, 2, 0, 1, 1);
        comboBox_type = new QComboBox(form);
        comboBox_type->setObjectName(QStringLiteral("comboBox_type"));
        gridLayout->addWidget(comboBox_type, 2, 1, 1, 1);
        label_width
            = createLabel(form, QStringLiteral("label_width"), QStringLiteral("Width"), grey);
        gridLayout->addWidget(label_width, 2, 2, 1, 1);
        // The starting value of -1 is also the minimum, so it stays within reach of the user; 0 is
        // accepted as well.
        spinBox_width = createSpinBox(form, QStringLiteral("spinBox_width"), -1, 1000000, -1);
        gridLayout->addWidget(spinBox_width, 2, 3, 1, 1);
        label_height
            = createLabel(form, QStringLiteral("label_height"), QStringLiteral("Height"), grey);
        gridLayout->addWidget(label_height, 2, 4, 1, 1);
        spinBox_height = createSpinBox(form, QStringLiteral("spinBox_height"), -1, 1000000, -1);
        gridLayout->addWidget(spinBox_height, 2, 5, 1, 1);
        label_DPI = createLabel(form, QStringLiteral("label_DPI"), QStringLiteral("DPI"), grey);
        gridLayout->addWidget(label_DPI, 2, 6, 1, 1);
        spinBox_DPI = createSpinBox(form, QStringLiteral("spinBox_DPI"), 0, 24000, 1200);
        gridLayout->addWidget(spinBox_DPI, 2, 7, 1, 1);

        label_outputDirectory = createLabel(form, QStringLiteral("label_outputDirectory"),
            QStringLiteral("Output directory"), grey);
        gridLayout->addWidget(label_outputDirectory, 3, 0, 1, 1);
        lineEdit_path = new QLineEdit(form);
        lineEdit_path->setObjectName(QStringLiteral("lineEdit_path"));
        // Spans columns 1 to 7, which leaves column 8 for the button; the separator above covers
        // all nine columns, 0 to 8.
        gridLayout->addWidget(lineEdit_path, 3, 1, 1, 7);
        pushButton_browse = new QPushButton(form);
        pushButton_browse->setObjectName(QStringLiteral("pushButton_browse"));
        pushButton_browse->setText(QStringLiteral("Browse"));
        gridLayout->addWidget(pushButton_browse, 3, 8, 1, 1);

        // These are the spin box columns of the row above, so extra width goes to them and not to
        // the labels.
        for (int column : { 3, 5, 7 })
            gridLayout->setColumnStretch(column, 1);
    }

private:
    static QSpinBox *createSpinBox(
        QWidget *form, const QString &objectName, int minimum, int maximum, int value)
    {
        auto *spinBox = new QSpinBox(form);
        spinBox->setObjectName(objectName);
        // The range has to come before the value, because a spin box clamps to the range it has.
        // With Qt's default of 0 to 99, a resolution of 1200 would end as 99 and a size of -1 as
        // 0.
        spinBox->setRange(minimum, maximum);
        spinBox->setSingleStep(1);
        spinBox->setValue(value);
        return spinBox;
    }
};

namespace {
const QString groupSuffix = QStringLiteral("/plotExportParametersBuildingBlockWidget");
// Not derived from the owning dialog: every plot dialog opens where the last one chose.
const QString fileDialogIdentifier = QStringLiteral("plotExportParametersBuildingBlockWidget");
// The type is saved as a position in the list, not as text. Changing any of these keys makes the
// values already saved under the old one unreachable.
const QString typeKey = QStringLiteral("comboBox_type/currentIndex");
const QString widthKey = QStringLiteral("spinBox_width/value");
const QString heightKey = QStringLiteral("spinBox_height/value");
const QString dpiKey = QStringLiteral("spinBox_DPI/value");
const QString pathKey = QStringLiteral("lineEdit_path/text");
} // namespace

// The dialog must not be null, as its identifier is read here. A dialog identifier "a" and an
// identifier "b" give the group "a_b" plus the suffix; two widgets with the same pair share one
// group, and the last one destroyed decides what is kept.
PlotExportParametersBuildingBlockWidget::PlotExportParametersBuildingBlockWidget(
    BaseDialog *dialog, const QString &identifier, const QString &label)
    : QWidget(dialog)
    , ui(new Ui_PlotExportParametersBuildingBlockWidget)
{
    ui->setupUi(this);
    // Must precede the restored index: with an empty list the count is 0 and every saved index
    // would be rejected.
    ui->comboBox_type->addItems(typesOfPlot());
    if (!label.isEmpty())
        ui->label->setText(label);
    d_identifierForSettings = dialog->identifierForSettings() + QStringLiteral("_") + identifier;

    QSettings settings;
    settings.beginGroup(d_identifierForSettings + groupSuffix);
    // An index outside the list would leave no type at all, and so no suffix to export with.
    const int typeIndex = settings.value(typeKey, 0).toInt();
    // With nine types, 0 to 8 are taken; for -1 or 9 the box stays on its first entry, which it
    // selected when the list was filled.
    if (typeIndex >= 0 && typeIndex < ui->comboBox_type->count())
        ui->comboBox_type->setCurrentIndex(typeIndex);
    // Without the check, a missing key would read as 0 and replace the default of -1. A saved
    // number outside the range is clamped by the spin box.
    if (settings.contains(widthKey))
        ui->spinBox_width->setValue(settings.value(widthKey).toInt());
    if (settings.contains(heightKey))
        ui->spinBox_height->setValue(settings.value(heightKey).toInt());
    if (settings.contains(dpiKey))
        ui->spinBox_DPI->setValue(settings.value(dpiKey).toInt());
    if (settings.contains(pathKey))
        ui->lineEdit_path->setText(settings.value(pathKey).toString());
    settings.endGroup();

    connect(ui->pushButton_browse, &QPushButton::clicked, this,
        &PlotExportParametersBuildingBlockWidget::pushButton_browseClicked);
}

// Saves on every destruction, whether or not an export took place. The child widgets can still be
// read, since the base class deletes them after this body. The group name comes from the member,
// not from the dialog, whose derived part is already gone if it is deleting its children.
PlotExportParametersBuildingBlockWidget::~PlotExportParametersBuildingBlockWidget()
{
    QSettings settings;
    settings.beginGroup(d_identifierForSettings + groupSuffix);
    settings.setValue(typeKey, ui->comboBox_type->currentIndex());
    settings.setValue(widthKey, ui->spinBox_width->value());
    settings.setValue(heightKey, ui->spinBox_height->value());
    settings.setValue(dpiKey, ui->spinBox_DPI->value());
    settings.setValue(pathKey, ui->lineEdit_path->text());
    settings.endGroup();
    delete ui;
}

// Returns the whole entry, such as "Portable Network Graphics (*.png)", so a caller that needs the
// suffix has to extract it.
QString PlotExportParametersBuildingBlockWidget::typeOfPlot() const
{
    return ui->comboBox_type->currentText();
}

int PlotExportParametersBuildingBlockWidget::widthOfPlot() const
{
    return ui->spinBox_width->value();
}

int PlotExportParametersBuildingBlockWidget::heightOfPlot() const
{
    return ui->spinBox_height->value();
}

int PlotExportParametersBuildingBlockWidget::dpiOfPlot() const
{
    return ui->spinBox_DPI->value();
}

// The text as typed, neither trimmed nor checked for existence; it may be relative, since only the
// browse slot makes it absolute.
QString PlotExportParametersBuildingBlockWidget::exportDirectory() const
{
    return ui->lineEdit_path->text();
}

// Saved settings refer to these entries by position: 1 means PNG, so inserting or moving an entry
// changes what an existing setting selects.
QStringList PlotExportParametersBuildingBlockWidget::typesOfPlot()
{
    return { QStringLiteral("Project file (*.pdf)"),
        QStringLiteral("Portable Network Graphics (*.png)"),
        QStringLiteral("Windows Bitmap (*.bmp)"),
        QStringLiteral("Joint Photographic Experts Group (*.jpg)"),
        QStringLiteral("Portable Bitmap (*.pbm)"), QStringLiteral("Portable Graymap (*.pgm)"),
        QStringLiteral("Portable Pixmap (*.ppm)"), QStringLiteral("X11 Bitmap (*.xbm)"),
        QStringLiteral("X11 Pixmap (*.xpm)") };
}

void PlotExportParametersBuildingBlockWidget::pushButton_browseClicked()
{
    QFileDialog fileDialog(nullptr,
        QCoreApplication::applicationName() + QStringLiteral(" - Select output directory"),
        QString(), QString());
    fileDialog.setFileMode(QFileDialog::Directory);
    fileDialog.setOption(QFileDialog::ShowDirsOnly, true);
    FileDialogSettings::restore(fileDialog, fileDialogIdentifier);
    // Cancelling leaves both the path field and the remembered dialog state as they were.
    if (!fileDialog.exec())
        return;
    FileDialogSettings::save(fileDialog, fileDialogIdentifier);
    // A directory picked in the list is the one chosen; the dialog's own directory is then its
    // parent. With nothing picked, the selection is the directory the dialog shows.
    const QStringList selected = fileDialog.selectedFiles();
    ui->lineEdit_path->setText(
        QDir(selected.isEmpty() ? fileDialog.directory().path() : selected.first()).absolutePath());
}
