/*
 * Builds a block where file paths are gathered as plain text, by typing or with the Browse button,
 * which opens a QFileDialog and appends its selection. If remembering is on, the constructor loads
 * the text from QSettings and the destructor writes it back, so both must use the same group and
 * key. The file dialog's own state travels separately through FileDialogSettings, whatever the
 * remember flag says.
 */
#include "selectmultiplefilesbuildingblockwidget.h"

#include "basedialog.h"
#include "buildingblockparts.h"
#include "filedialogsettings.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTextDocument>

// The header forward-declares this name at global scope, so the class can't move into the
// anonymous namespace. It owns nothing: the controls are children of form.
class Ui_SelectMultipleFilesBuildingBlockWidget
{
public:
    QGridLayout *gridLayout;
    QLabel *label;
    QFrame *line;
    QPushButton *pushButton;
    QPlainTextEdit *plainTextEdit;

    void setupUi(QWidget *form)
    {
        form->setObjectName(QStringLiteral("SelectMultipleFilesBuildingBlockWidget"));
        form->setWindowTitle(QStringLiteral("Form"));
        gridLayout = new QGridLayout(form);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setSpacing(0);
        gridLayout->setContentsMargins(0, 0, 0, 0);
        // Placeholder text; the constructor replaces it with the caller's label.
        label = BuildingBlockParts::createLabel(
            form, QStringLiteral("label"), QStringLiteral("TextLabel"));
        gridLayout->addWidget(label, 0, 0, 1, 1);
        line = BuildingBlockParts::createLine(form);
        gridLayout->addWidget(line, 1, 0, 1, 2);
        pushButton = new QPushButton(form);
        pushButton->setObjectName(QStringLiteral("pushButton"));
        pushButton->setText(QStringLiteral("Browse"));
        gridLayout->addWidget(pushButton, 2, 0, 1, 2);
        plainTextEdit = new QPlainTextEdit(form);
        plainTextEdit->setObjectName(QStringLiteral("plainTextEdit"));
        gridLayout->addWidget(plainTextEdit, 3, 0, 1, 2);
    }
};

namespace {
// The single-file block's suffix: both path-list and path blocks keep their value under it.
const QString groupSuffix = QStringLiteral("/selectFileBuildingBlockWidget");
}

SelectMultipleFilesBuildingBlockWidget::SelectMultipleFilesBuildingBlockWidget(BaseDialog *dialog,
    const QString &identifier, const QString &label, QFileDialog::AcceptMode acceptMode,
    bool remember)
    : QWidget(dialog)
    , ui(new Ui_SelectMultipleFilesBuildingBlockWidget)
    , d_acceptMode(acceptMode)
    , d_rememberSettings(remember)
{
    ui->setupUi(this);
    ui->label->setText(label);
    // Dialog "import" with identifier "files" gives "import_files", and the text lands in group
    // "import_files/selectFileBuildingBlockWidget". Blocks of one dialog need different
    // identifiers to keep their values apart.
    d_identifierForSettings = dialog->identifierForSettings() + QStringLiteral("_") + identifier;

    if (d_rememberSettings) {
        QSettings settings;
        settings.beginGroup(d_identifierForSettings + groupSuffix);
        if (settings.contains(QStringLiteral("plainTextEdit")))
            ui->plainTextEdit->setPlainText(
                settings.value(QStringLiteral("plainTextEdit")).toString());
        settings.endGroup();
    }

    connect(ui->pushButton, &QPushButton::clicked, this,
        &SelectMultipleFilesBuildingBlockWidget::pushButton_clicked);
}

SelectMultipleFilesBuildingBlockWidget::~SelectMultipleFilesBuildingBlockWidget()
{
    if (d_rememberSettings) {
        QSettings settings;
        settings.beginGroup(d_identifierForSettings + groupSuffix);
        // Stored however the dialog was closed, so text left after a cancel is kept too.
        settings.setValue(
            QStringLiteral("plainTextEdit"), ui->plainTextEdit->document()->toPlainText());
        settings.endGroup();
    }
    // Frees only the struct of pointers. The controls are deleted afterwards by ~QWidget as
    // children, but the editor can't be reached through ui once this has run.
    delete ui;
}

QLabel *SelectMultipleFilesBuildingBlockWidget::pointerToInternalLabel()
{
    return ui->label;
}

QPushButton *SelectMultipleFilesBuildingBlockWidget::pointerToInternalPushButton()
{
    return ui->pushButton;
}

QPlainTextEdit *SelectMultipleFilesBuildingBlockWidget::pointerToInternalPlainTextEdit()
{
    return ui->plainTextEdit;
}

void SelectMultipleFilesBuildingBlockWidget::pushButton_clicked()
{
    QFileDialog fileDialog(nullptr, FileDialogSettings::caption(), QString(), QString());
    fileDialog.setAcceptMode(d_acceptMode);
    FileDialogSettings::restore(fileDialog, d_identifierForSettings);

    // Cancelling leaves both the text and the stored file dialog state untouched.
    if (!fileDialog.exec())
        return;
    const QStringList selectedFiles = fileDialog.selectedFiles();
    // Appending keeps what is there: two paths in the editor and one more selected give three
    // lines, and a path picked twice is listed twice.
    for (const QString &path : selectedFiles)
        ui->plainTextEdit->appendPlainText(path);
    FileDialogSettings::save(fileDialog, d_identifierForSettings);
}
