/*
 * Gives dialogs a common frame: an OK/Cancel row, a title led by the application name, and a
 * window geometry kept in QSettings under the dialog's identifier. The constructor makes only the
 * buttons. setupWidgets() has to follow once the subclass is constructed, because it calls the
 * pure virtual initializeWidgets() to fill the grid. parameters() runs initializeParameters() at
 * each call before it returns d_parameters.
 */
#include "basedialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QSettings>

class Ui_BaseDialog
{
public:
    QDialogButtonBox *buttonBox;

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("BaseDialog"));
        dialog->resize(400, 300);
        dialog->setWindowTitle(QStringLiteral("Dialog"));
        buttonBox = new QDialogButtonBox(dialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        buttonBox->setOrientation(Qt::Horizontal);
        buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
        buttonBox->setCenterButtons(false);
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    }
};

BaseDialog::BaseDialog(QWidget *parent, const QString &title, const QString &identifierForSettings)
    : QDialog(parent)
    , ui(new Ui_BaseDialog)
    , d_title(title)
    , d_identifierForSettings(identifierForSettings)
    , d_gridLayout(nullptr)
    , d_parameters(nullptr)
{
    ui->setupUi(this);
    setWindowTitle(QCoreApplication::applicationName() + QStringLiteral(" - ") + title);

    QSettings settings;
    settings.beginGroup(d_identifierForSettings);
    if (settings.contains(QStringLiteral("geometry")))
        restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    settings.endGroup();
}

BaseDialog::~BaseDialog()
{
    // Runs however the dialog was closed, so a cancelled dialog keeps its geometry too.
    QSettings settings;
    settings.beginGroup(d_identifierForSettings);
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.endGroup();
    delete ui;
}

const QString &BaseDialog::identifierForSettings() const
{
    return d_identifierForSettings;
}

void BaseDialog::setupWidgets()
{
    // The grid must exist before initializeWidgets(), which is where subclasses add to it.
    d_gridLayout = new QGridLayout;
    initializeWidgets();
    // Placed last, so that rowCount() already covers the subclass's rows: with rows 0 to 2 filled
    // the buttons go to row 3. The spans of -1 stretch them to the grid's edges.
    d_gridLayout->addWidget(ui->buttonBox, d_gridLayout->rowCount(), 0, -1, -1);
    setLayout(d_gridLayout);
}

void *BaseDialog::parameters()
{
    initializeParameters();
    return d_parameters;
}

bool BaseDialog::takeEnterFromEditor(QKeyEvent *event)
{
    // Enter that a line edit, spin box or item editor passed on has ended that edit only: a
    // half-filled dialog must not start its command. A focused button handles Enter itself.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    event->accept();
    return true;
}

void BaseDialog::keyPressEvent(QKeyEvent *event)
{
    if (!takeEnterFromEditor(event))
        QDialog::keyPressEvent(event);
}
