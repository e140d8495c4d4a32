/*
 * Pairs a path edit with a Browse button and reports whether the path exists. Typing, an accepted
 * Browse and the restore of a stored path lead to evaluatePath(), which marks the edit and emits
 * pathChanged or invalidPath. The accept mode given at construction goes to the file dialog and
 * plays no part in the check. The remember flag covers the path text in QSettings, not the
 * settings kept for the file dialog.
 */
#include "selectfilebuildingblockwidget.h"

#include "basedialog.h"
#include "buildingblockparts.h"
#include "filedialogsettings.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

class Ui_SelectFileBuildingBlockWidget
{
public:
    QGridLayout *gridLayout;
    QLabel *label;
    QFrame *line;
    QLineEdit *lineEdit;
    QPushButton *pushButton;

    void setupUi(QWidget *form)
    {
        form->setObjectName(QStringLiteral("SelectFileBuildingBlockWidget"));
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
const QString groupSuffix = QStringLiteral("/selectFileBuildingBlockWidget");
}

// dialog must not be null, as its identifier starts the settings key. The identifier must be
// unique among the file blocks of one dialog, or they share one stored path.
SelectFileBuildingBlockWidget::SelectFileBuildingBlockWidget(BaseDialog *dialog,
    const QString &identifier, const QString &label, QFileDialog::AcceptMode acceptMode,
    bool remember)
    : QWidget(dialog)
    , ui(new Ui_SelectFileBuildingBlockWidget)
    , d_acceptMode(acceptMode)
    , d_rememberSettings(remember)
{
    ui->setupUi(this);
    ui->label->setText(label);
    d_identifierForSettings = dialog->identifierForSettings() + QStringLiteral("_") + identifier;

    // With remember set but nothing stored yet, the edit is empty and is marked invalid at once;
    // without remember it stays unmarked until it is first evaluated. Signals sent here come
    // before the creator can connect, so an owner that needs the result can call evaluatePath()
    // again.
    if (d_rememberSettings) {
        QSettings settings;
        settings.beginGroup(d_identifierForSettings + groupSuffix);
        if (settings.contains(QStringLiteral("currentPath")))
            ui->lineEdit->setText(settings.value(QStringLiteral("currentPath")).toString());
        settings.endGroup();
        evaluatePath();
    }

    connect(ui->pushButton, &QPushButton::clicked, this,
        &SelectFileBuildingBlockWidget::pushButton_clicked);
    connect(ui->lineEdit, &QLineEdit::textEdited, this,
        &SelectFileBuildingBlockWidget::lineEdit_edited);
}

// Saves the text even if it names no existing path; the next construction evaluates it afresh. The
// child controls are still alive here, because QWidget destroys them only after this body.
SelectFileBuildingBlockWidget::~SelectFileBuildingBlockWidget()
{
    if (d_rememberSettings) {
        QSettings settings;
        settings.beginGroup(d_identifierForSettings + groupSuffix);
        settings.setValue(QStringLiteral("currentPath"), ui->lineEdit->text());
        settings.endGroup();
    }
    delete ui;
}

void SelectFileBuildingBlockWidget::evaluatePath()
{
    // Existence is the test in both modes; an existing directory counts as valid too.
    const QString path = ui->lineEdit->text();
    // exists() follows symbolic links, so a link whose target is gone counts as invalid.
    if (!path.isEmpty() && QFile::exists(path)) {
        ui->lineEdit->setStyleSheet(QString());
        emit pathChanged(path);
    } else {
        ui->lineEdit->setStyleSheet(BuildingBlockParts::invalidPathStyleSheet());
        emit invalidPath();
    }
}

QLabel *SelectFileBuildingBlockWidget::pointerToInternalLabel()
{
    return ui->label;
}

QLineEdit *SelectFileBuildingBlockWidget::pointerToInternalLineEdit()
{
    return ui->lineEdit;
}

QPushButton *SelectFileBuildingBlockWidget::pointerToInternalPushButton()
{
    return ui->pushButton;
}

void SelectFileBuildingBlockWidget::lineEdit_edited(QString text)
{
    // The argument is not needed: evaluatePath() reads the edit itself, so it works the same for
    // callers that have no text to pass.
    Q_UNUSED(text)
    evaluatePath();
}

void SelectFileBuildingBlockWidget::pushButton_clicked()
{
    QFileDialog fileDialog(nullptr, FileDialogSettings::caption(), QString(), QString());
    // No file mode is set, so Qt's default AnyFile applies: a single name, which need not exist.
    // An accepted name can therefore still turn out invalid in evaluatePath().
    fileDialog.setAcceptMode(d_acceptMode);
    FileDialogSettings::restore(fileDialog, d_identifierForSettings);

    if (fileDialog.exec()) {
        // value(0) gives an empty string for an empty list, where an indexed access would be out
        // of range. setText emits no textEdited, hence the direct call that follows.
        ui->lineEdit->setText(fileDialog.selectedFiles().value(0));
        evaluatePath();
        FileDialogSettings::save(fileDialog, d_identifierForSettings);
    } else {
        ui->lineEdit->setText(QString());
    }
}
