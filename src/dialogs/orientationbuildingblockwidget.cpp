/*
 * Offers a choice between row and column orientation as two check boxes that a button group makes
 * mutually exclusive. The button ids are the BaseMatrix values themselves, so the checked id can
 * be stored and restored without translation. The constructor needs a non-null dialog for its
 * settings prefix; when remember is set it restores the last choice, and the destructor stores the
 * current one. A switch by the user travels from the Row box through checkBox_row_toggled() to
 * orientationChanged.
 */
#include "orientationbuildingblockwidget.h"

#include "basedialog.h"
#include "buildingblockparts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSettings>

class Ui_OrientationBuildingBlockWidget
{
public:
    QGridLayout *gridLayout;
    QLabel *label;
    QFrame *line;
    QCheckBox *checkBox_row;
    QCheckBox *checkBox_column;

    void setupUi(QWidget *form)
    {
        form->setObjectName(QStringLiteral("OrientationBuildingBlockWidget"));
        form->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        gridLayout = new QGridLayout(form);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setSpacing(0);
        gridLayout->setContentsMargins(0, 0, 0, 0);
        label = BuildingBlockParts::createLabel(
            form, QStringLiteral("label"), QStringLiteral("Select orientation"));
        gridLayout->addWidget(label, 0, 0, 1, 2);
        line = BuildingBlockParts::createLine(form);
        gridLayout->addWidget(line, 1, 0, 1, 2);
        checkBox_row = new QCheckBox(form);
        checkBox_row->setObjectName(QStringLiteral("checkBox_row"));
        checkBox_row->setText(QStringLiteral("Row"));
        checkBox_row->setStyleSheet(BuildingBlockParts::greyStyleSheet());
        // The default, and needed from the start: an exclusive group keeps one button checked only
        // once one has been.
        checkBox_row->setChecked(true);
        gridLayout->addWidget(checkBox_row, 2, 0);
        checkBox_column = new QCheckBox(form);
        checkBox_column->setObjectName(QStringLiteral("checkBox_column"));
        checkBox_column->setText(QStringLiteral("Column"));
        checkBox_column->setStyleSheet(BuildingBlockParts::greyStyleSheet());
        gridLayout->addWidget(checkBox_column, 2, 1);
    }
};

namespace {
// The button ids are the orientation values.
const int rowId = BaseMatrix::row;
const int columnId = BaseMatrix::column;
}

OrientationBuildingBlockWidget::OrientationBuildingBlockWidget(
    BaseDialog *dialog, const QString &identifier, const QString &label, bool remember)
    : QWidget(dialog)
    , ui(new Ui_OrientationBuildingBlockWidget)
    , d_rememberSettings(remember)
{
    ui->setupUi(this);
    ui->label->setText(label);
    d_identifierForSettings = dialog->identifierForSettings() + QStringLiteral("_") + identifier;

    d_buttonGroup.addButton(ui->checkBox_row, rowId);
    d_buttonGroup.addButton(ui->checkBox_column, columnId);
    d_buttonGroup.setExclusive(true);

    if (d_rememberSettings) {
        QSettings settings;
        settings.beginGroup(
            d_identifierForSettings + QStringLiteral("/orientationBuildingBlockWidget"));
        if (settings.contains(QStringLiteral("checkId"))) {
            bool ok = false;
            const int id = settings.value(QStringLiteral("checkId")).toInt(&ok);
            // button(id) returns null for an unknown id, so only the two known ones pass. The ok
            // flag is needed because toInt() gives 0 for text that is no number, and 0 might be a
            // valid id.
            if (ok && (id == rowId || id == columnId))
                d_buttonGroup.button(id)->setChecked(true);
        }
        settings.endGroup();
    }

    // Connected after the restore, so restoring emits nothing; only Row is connected because
    // the exclusive group toggles it exactly once per switch.
    connect(ui->checkBox_row, &QCheckBox::toggled, this,
        &OrientationBuildingBlockWidget::checkBox_row_toggled);
}

OrientationBuildingBlockWidget::~OrientationBuildingBlockWidget()
{
    if (d_rememberSettings) {
        QSettings settings;
        settings.beginGroup(
            d_identifierForSettings + QStringLiteral("/orientationBuildingBlockWidget"));
        // One box is checked at all times, so this is rowId or columnId, never the -1 of an empty
        // choice.
        settings.setValue(QStringLiteral("checkId"), d_buttonGroup.checkedId());
        settings.endGroup();
    }
    delete ui;
}

BaseMatrix::Orientation OrientationBuildingBlockWidget::selectedOrientation() const
{
    // Not Row means Column, since the group never leaves both unchecked.
    return ui->checkBox_row->isChecked() ? BaseMatrix::row : BaseMatrix::column;
}

// Row switching off is the same event as Column switching on, so false reports column.
void OrientationBuildingBlockWidget::checkBox_row_toggled(bool toggled)
{
    emit orientationChanged(toggled ? BaseMatrix::row : BaseMatrix::column);
}
