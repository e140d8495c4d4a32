/*
 * Pairs a path edit with a Browse button and reports whether the path names an existing directory.
 * Typing, an accepted Browse and the restore of a stored path all end in evaluateDirectory(),
 * which marks the edit and emits one of two signals. With remember set, the text is read from
 * QSettings on construction and written on destruction; the file dialog's own settings are
 * restored and saved around Browse whatever that flag says.
 */
#include "selectdirectorybuildingblockwidget.h"

#include "basedialog.h"
#include "buildingblockparts.h"
#include "filedialogsettings.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

class Ui_SelectDirectoryBuildingBlockWidget
{
public:
    QGridLayout *gridLayout;
    QLabel *label;
    QFrame *line;
    QLineEdit *lineEdit;
    QPushButton *pushButton;

    void setupUi(QWidget *form)
    {
        form->setObjectName(QStringLiteral("SelectDirectoryBuildingBlockWidget"));
        form->setWindowTitle(QStringLiteral("Form"));
        gridLayout = new QGridLayout(form);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setVerticalSpacing(0);
        gridLayout->setContentsMargins(0, 0, 0, 0);
        label = BuildingBlockParts::createLabel(
            form, QStringLiteral("label"), QStringLiteral("TextLabel"));
        gridLayout->addWidget(label, 0, 0, 1, 1);
        line = BuildingBlockParts::createLine(form);
        gridLayout->addWidget(line, 1, 0, 1, 2);
        lineEdit = new QLineEdit(form);
        lineEdit->setObjectName(QStringLiteral("lineEdit"));
        gridLayout->addWidget(lineEdit, 2, 0, 1, 1);
        pushButton = new QPushButton(form);
        pushButton->setObjectName(QStringLiteral("pushButton"));
        pushButton->setText(QStringLiteral("Browse"));
        gridLayout->addWidget(pushButton, 2, 1, 1, 1);
    }
};

namespace {
const QString groupSuffix = QStringLiteral("/selectDirectoryBuildingBlockWidget");
}

SelectDirectoryBuildingBlockWidget::SelectDirectoryBuildingBlockWidget(
    BaseDialog *dialog, const QString &identifier, const QString &label, bool remember)
    : QWidget(dialog)
    , ui(new Ui_SelectDirectoryBuildingBlockWidget)
    , d_rememberSettings(remember)
{
    ui->setupUi(this);
    ui->label->setText(label);
    d_identifierForSettings = dialog->identifierForSettings() + QStringLiteral("_") + identifier;

    // Without remember the edit starts empty and unevaluated, so it carries no mark until the
    // first edit or accepted Browse. A stored path is tested again because the directory may have
    // gone since. The creator cannot have connected to the signals yet; to receive the result it
    // can call evaluateDirectory() afterwards.
    if (d_rememberSettings) {
        QSettings settings;
        settings.beginGroup(d_identifierForSettings + groupSuffix);
        if (settings.contains(QStringLiteral("currentDirectory")))
            ui->lineEdit->setText(settings.value(QStringLiteral("currentDirectory")).toString());
        settings.endGroup();
        evaluateDirectory();
    }

    connect(ui->pushButton, &QPushButton::clicked, this,
        &SelectDirectoryBuildingBlockWidget::pushButton_clicked);
    // textEdited reports typing but not setText, so code that sets the path must call
    // evaluateDirectory() itself, as pushButton_clicked() does.
    connect(ui->lineEdit, &QLineEdit::textEdited, this,
        &SelectDirectoryBuildingBlockWidget::lineEdit_edited);
}

// The text is stored as it stands, valid or not. It has to be read before ui is deleted, since the
// edit is reached through it.
SelectDirectoryBuildingBlockWidget::~SelectDirectoryBuildingBlockWidget()
{
    if (d_rememberSettings) {
        QSettings settings;
        settings.beginGroup(d_identifierForSettings + groupSuffix);
        settings.setValue(QStringLiteral("currentDirectory"), ui->lineEdit->text());
        settings.endGroup();
    }
    delete ui;
}

void SelectDirectoryBuildingBlockWidget::evaluateDirectory()
{
    // An empty text names the working directory and so counts as valid: no output directory.
    const QString path = ui->lineEdit->text();
    // A relative path is tested against the working directory. The style is set before the signal
    // goes out, so a receiver finds the edit already marked.
    if (QDir(path).exists()) {
        ui->lineEdit->setStyleSheet(QString());
        emit directoryChanged(path);
    } else {
        ui->lineEdit->setStyleSheet(BuildingBlockParts::invalidPathStyleSheet());
        emit invalidDirectory();
    }
}

QLabel *SelectDirectoryBuildingBlockWidget::pointerToInternalLabel()
{
    return ui->label;
}

QLineEdit *SelectDirectoryBuildingBlockWidget::pointerToInternalLineEdit()
{
    return ui->lineEdit;
}

QPushButton *SelectDirectoryBuildingBlockWidget::pointerToInternalPushButton()
{
    return ui->pushButton;
}

void SelectDirectoryBuildingBlockWidget::lineEdit_edited(QString text)
{
    Q_UNUSED(text)
    evaluateDirectory();
}

void SelectDirectoryBuildingBlockWidget::pushButton_clicked()
{
    QFileDialog fileDialog(nullptr, FileDialogSettings::caption(), QString(), QString());
    fileDialog.setFileMode(QFileDialog::Directory);
    FileDialogSettings::restore(fileDialog, d_identifierForSettings);
    // The folder already chosen is where the user looks again, not the one above it that the
    // last acceptance left behind.
    const QString current = ui->lineEdit->text();
    // Comes after restore() so that the edit's directory wins over a restored one. The isEmpty()
    // test is needed because an empty path would pass exists() as the working directory.
    if (!current.isEmpty() && QDir(current).exists())
        fileDialog.setDirectory(QDir(current).absolutePath());

    // A cancelled choice keeps the directory the edit held.
    if (fileDialog.exec()) {
        // An absolute path keeps the choice valid if the working directory changes later.
        ui->lineEdit->setText(fileDialog.directory().absolutePath());
        evaluateDirectory();
        FileDialogSettings::save(fileDialog, d_identifierForSettings);
    }
}
