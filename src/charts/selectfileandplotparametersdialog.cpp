/*
 * Builds the dialog that asks for a plot's path, size and resolution, and decides when its input
 * may be accepted. Each number box keeps out-of-range text visible and can say why it is not a
 * value; refusal() collects the first such reason. Every edit of a box's text passes that reason
 * on to the OK button, and accept() checks it again. The resolution is read from QSettings on
 * construction and written back on destruction, in the group that the browse dialog's state also
 * uses.
 */
#include "selectfileandplotparametersdialog.h"

#include "basedialog.h"
#include "filedialogsettings.h"
#include "okbuttonrefusal.h"
#include "plotexportparametersbuildingblockwidget.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>

namespace {

// Shows any whole number as typed, also one outside the range, so that the dialog can say why it
// is not taken instead of the box keeping its last value without a word.
class TypedValueSpinBox : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;

    // The base class calls a number above the maximum Invalid, and the box would then drop the
    // keystroke. Any text that parses as an int is raised to Intermediate, so it stays in the
    // field without becoming the value. With a maximum of 24000, "30000 dpi" is Invalid to the
    // base class, is cut to "30000", parses, and comes back as Intermediate. Letters, or a number
    // too large for an int, stay Invalid.
    QValidator::State validate(QString &text, int &pos) const override
    {
        const QValidator::State state = QSpinBox::validate(text, pos);
        if (state != QValidator::Invalid)
            return state;
        // A sign alone is the start of a number.
        const QString typed = typedNumber(text);
        if (typed == locale().negativeSign() || typed == locale().positiveSign())
            return QValidator::Intermediate;
        bool ok = false;
        locale().toInt(typed, &ok);
        return ok ? QValidator::Intermediate : QValidator::Invalid;
    }

    // Cuts the unit and the blanks around the number, so "300 dpi" with the suffix " dpi" gives
    // "300". Text from which the user has deleted the unit works as well.
    QString typedNumber(QString text) const
    {
        if (!suffix().isEmpty() && text.endsWith(suffix()))
            text.chop(suffix().size());
        return text.trimmed();
    }

    // Empty when the text is a value of the box; otherwise why not, named by what it holds.
    QString refusal(const QString &what, const QString &unit) const
    {
        // Read from the line edit and not from value(), which still holds the last number taken
        // while the field shows one that is out of range.
        const QString typed = typedNumber(lineEdit()->displayText());
        bool ok = false;
        const int number = locale().toInt(typed, &ok);
        if (ok && number >= minimum() && number <= maximum())
            return QString();
        const QString range
            = QStringLiteral("from %1 to %2 %3").arg(minimum()).arg(maximum()).arg(unit);
        // An empty field, a sign alone and a number too large for an int end here; there is no
        // number to report, so the text is quoted as typed.
        if (!ok)
            return QStringLiteral("the %1 \"%2\" is not a whole number %3").arg(what, typed, range);
        // A width of 5 gives "the width of 5 mm is not taken, it must be from 10 to 1000000 mm".
        return QStringLiteral("the %1 of %2 %3 is not taken, it must be %4")
            .arg(what)
            .arg(number)
            .arg(unit, range);
    }

    // lineEdit() is protected in the Qt base class; the dialog needs it from outside to connect to
    // textChanged.
    QLineEdit *editor() const
    {
        return lineEdit();
    }
};

} // namespace

class Ui_SelectFileAndPlotParametersDialog
{
public:
    QGridLayout *gridLayout;
    QLabel *label_width;
    TypedValueSpinBox *spinBox_width;
    QLabel *label_height;
    TypedValueSpinBox *spinBox_height;
    QLabel *label_DPI;
    TypedValueSpinBox *spinBox_DPI;
    QLineEdit *lineEdit_path;
    QPushButton *pushButton_browse;
    QDialogButtonBox *buttonBox;

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("SelectFileAndPlotParametersDialog"));
        dialog->setWindowTitle(QStringLiteral("Dialog"));
        dialog->resize(488, 117);
        gridLayout = new QGridLayout(dialog);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));

        label_width = createLabel(dialog, QStringLiteral("label_width"), QStringLiteral("Width"));
        gridLayout->addWidget(label_width, 0, 0, 1, 1);
        spinBox_width
            = createSpinBox(dialog, QStringLiteral("spinBox_width"), 10, 1000000, millimetres);
        gridLayout->addWidget(spinBox_width, 0, 1, 1, 1);
        label_height
            = createLabel(dialog, QStringLiteral("label_height"), QStringLiteral("Height"));
        gridLayout->addWidget(label_height, 0, 2, 1, 1);
        spinBox_height
            = createSpinBox(dialog, QStringLiteral("spinBox_height"), 10, 1000000, millimetres);
        gridLayout->addWidget(spinBox_height, 0, 3, 1, 1);
        label_DPI = createLabel(dialog, QStringLiteral("label_DPI"), QStringLiteral("DPI"));
        gridLayout->addWidget(label_DPI, 0, 4, 1, 1);
        spinBox_DPI = createSpinBox(dialog, QStringLiteral("spinBox_DPI"), 0, 24000, dotsPerInch);
        // Holds until the dialog's constructor finds a stored resolution.
        spinBox_DPI->setValue(1200);
        gridLayout->addWidget(spinBox_DPI, 0, 5, 1, 1);

        lineEdit_path = new QLineEdit(dialog);
        lineEdit_path->setObjectName(QStringLiteral("lineEdit_path"));
        gridLayout->addWidget(lineEdit_path, 1, 0, 1, 6);
        pushButton_browse = new QPushButton(dialog);
        pushButton_browse->setObjectName(QStringLiteral("pushButton_browse"));
        pushButton_browse->setText(QStringLiteral("Browse"));
        gridLayout->addWidget(pushButton_browse, 1, 6, 1, 1);

        buttonBox = new QDialogButtonBox(dialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        buttonBox->setOrientation(Qt::Horizontal);
        buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        gridLayout->addWidget(buttonBox, 2, 2, 1, 5);

        // The columns with the number boxes share any extra width; the labels and the Browse
        // button keep theirs.
        for (int column : { 1, 3, 5 })
            gridLayout->setColumnStretch(column, 1);

        // accept() is virtual, so the OK button reaches the dialog's own override with its check.
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    }

private:
    static QLabel *createLabel(QWidget *form, const QString &objectName, const QString &text)
    {
        auto *label = new QLabel(form);
        label->setObjectName(objectName);
        label->setText(text);
        return label;
    }

    static TypedValueSpinBox *createSpinBox(
        QWidget *form, const QString &objectName, int minimum, int maximum, const QString &unit)
    {
        auto *spinBox = new TypedValueSpinBox(form);
        spinBox->setObjectName(objectName);
        // The range also pulls the value in: a new box holds 0, so width and height start at 10,
        // while the resolution, whose range begins at 0, is set separately.
        spinBox->setRange(minimum, maximum);
        // The blank belongs to the suffix; typedNumber() removes both again.
        spinBox->setSuffix(QLatin1Char(' ') + unit);
        return spinBox;
    }

public:
    // Used both as the suffix of the boxes and in the text of refusal(), so that the two name the
    // same unit.
    static inline const QString millimetres = QStringLiteral("mm");
    static inline const QString dotsPerInch = QStringLiteral("dpi");
};

namespace {
// Also handed to FileDialogSettings, so the resolution and the browse dialog's state are kept
// under one group.
const QString group = QStringLiteral("SelectFileAndPlotParametersDialog");
const QString dpiKey = QStringLiteral("dpi");
} // namespace

SelectFileAndPlotParametersDialog::SelectFileAndPlotParametersDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_SelectFileAndPlotParametersDialog)
{
    ui->setupUi(this);
    QSettings settings;
    settings.beginGroup(group);
    // Without a stored value the default from setupUi stays. A stored number outside the box's
    // range is clamped by setValue.
    if (settings.contains(dpiKey))
        ui->spinBox_DPI->setValue(settings.value(dpiKey).toInt());
    settings.endGroup();
    connect(ui->pushButton_browse, &QPushButton::clicked, this,
        &SelectFileAndPlotParametersDialog::pushButton_browseClicked);
    // The typed text, not the box's last value: a value outside the box is never taken silently.
    for (TypedValueSpinBox *box : { ui->spinBox_width, ui->spinBox_height, ui->spinBox_DPI })
        connect(box->editor(), &QLineEdit::textChanged, this,
            &SelectFileAndPlotParametersDialog::updateOkButton);
    // textChanged reports later edits only, so the button's first state is set here.
    updateOkButton();
}

SelectFileAndPlotParametersDialog::~SelectFileAndPlotParametersDialog()
{
    QSettings settings;
    settings.beginGroup(group);
    // Must come before ui is deleted. value() is the last number the box took, so out-of-range
    // text left in the field is not what gets stored.
    settings.setValue(dpiKey, ui->spinBox_DPI->value());
    settings.endGroup();
    delete ui;
}

QString SelectFileAndPlotParametersDialog::pathOfPlot() const
{
    return ui->lineEdit_path->text();
}

int SelectFileAndPlotParametersDialog::widthOfPlot() const
{
    // After an accepted dialog this equals the number shown, because accept() lets no text through
    // that the box does not hold as its value.
    return ui->spinBox_width->value();
}

int SelectFileAndPlotParametersDialog::heigthOfPlot() const
{
    return ui->spinBox_height->value();
}

int SelectFileAndPlotParametersDialog::dpiOfPlot() const
{
    return ui->spinBox_DPI->value();
}

void SelectFileAndPlotParametersDialog::setWidthOfPlot(int width)
{
    ui->spinBox_width->setValue(width);
}

void SelectFileAndPlotParametersDialog::setHeightOfPlot(int height)
{
    ui->spinBox_height->setValue(height);
}

void SelectFileAndPlotParametersDialog::setDPIOfPlot(int dpi)
{
    ui->spinBox_DPI->setValue(dpi);
}

// Asks width, height and resolution in that order and stops at the first reason, so with several
// wrong fields the user sees one at a time. The next one shows as soon as the first is corrected.
QString SelectFileAndPlotParametersDialog::refusal() const
{
    using Ui = Ui_SelectFileAndPlotParametersDialog;
    QString reason = ui->spinBox_width->refusal(QStringLiteral("width"), Ui::millimetres);
    if (reason.isEmpty())
        reason = ui->spinBox_height->refusal(QStringLiteral("height"), Ui::millimetres);
    if (reason.isEmpty())
        reason = ui->spinBox_DPI->refusal(QStringLiteral("resolution"), Ui::dotsPerInch);
    return reason;
}

// Checks again, although OK is disabled while there is a reason: accept() is a public slot and can
// be called without the button. When refused, the dialog just stays open.
void SelectFileAndPlotParametersDialog::accept()
{
    if (refusal().isEmpty())
        QDialog::accept();
}

void SelectFileAndPlotParametersDialog::updateOkButton()
{
    // Called for every change of text, also with an empty reason, so that a button refused earlier
    // is released once the input is right.
    OkButtonRefusal::refuse(ui->buttonBox, refusal());
}

// As in the command dialogs: Enter in a field commits that field, only OK accepts.
void SelectFileAndPlotParametersDialog::keyPressEvent(QKeyEvent *event)
{
    // QDialog answers Enter by pressing its default button, so the key is passed on only when the
    // helper has not taken it for an editor.
    if (!BaseDialog::takeEnterFromEditor(event))
        QDialog::keyPressEvent(event);
}

void SelectFileAndPlotParametersDialog::pushButton_browseClicked()
{
    QFileDialog fileDialog(nullptr, FileDialogSettings::caption(), QString(), QString());
    fileDialog.setAcceptMode(QFileDialog::AcceptSave);
    FileDialogSettings::restore(fileDialog, group);
    fileDialog.setNameFilters(PlotExportParametersBuildingBlockWidget::typesOfPlot());
    // Cancelling leaves both the stored file dialog state and the path field as they were.
    if (!fileDialog.exec())
        return;
    FileDialogSettings::save(fileDialog, group);
    // As chosen: the export goes by the suffix typed, not by the filter.
    const QStringList selected = fileDialog.selectedFiles();
    if (!selected.isEmpty())
        ui->lineEdit_path->setText(selected.first());
}
