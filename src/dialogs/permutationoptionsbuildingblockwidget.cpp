/*
 * Collects the options for a permutation run: an Enable box, a false discovery rate, a confidence
 * level and a number of permutations. The constructor builds the form with defaults, overlays what
 * the settings hold and then brings the spin boxes in line with the Enable box; from then on a
 * change of that box enables or disables them. The destructor stores all four values. Callers
 * reach the options through pointers to the inner widgets, which this block keeps owning. The
 * dialog must not be null.
 */
#include "permutationoptionsbuildingblockwidget.h"

#include "basedialog.h"
#include "buildingblockparts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QSettings>
#include <QSpinBox>

class Ui_PermutationOptionsBuildingBlockWidget
{
public:
    QGridLayout *gridLayout;
    QLabel *label;
    QFrame *line;
    QCheckBox *checkBox_Enable;
    QFrame *line_vertical;
    QLabel *label_FDR;
    QSpinBox *spinBox_FDR;
    QLabel *label_CL;
    QSpinBox *spinBox_CL;
    QLabel *label_Permutations;
    QSpinBox *spinBox_Permutations;

    static QSpinBox *createSpinBox(
        QWidget *form, const QString &name, int maximum, int value, const QString &suffix)
    {
        auto *spinBox = new QSpinBox(form);
        spinBox->setObjectName(name);
        // The range must come before the value: a new spin box ends at 99, so setting 1000 first
        // would leave 99.
        spinBox->setRange(0, maximum);
        spinBox->setValue(value);
        spinBox->setSuffix(suffix);
        return spinBox;
    }

    void setupUi(QWidget *form)
    {
        using namespace BuildingBlockParts;
        form->setObjectName(QStringLiteral("PermutationOptionsBuildingBlockWidget"));
        gridLayout = new QGridLayout(form);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setVerticalSpacing(0);
        gridLayout->setContentsMargins(0, 0, 0, 0);

        label = createLabel(
            form, QStringLiteral("label"), QStringLiteral("Select options for permutations"));
        gridLayout->addWidget(label, 0, 0, 1, 5);
        line = createLine(form);
        // Spans all 8 columns of the option row below, from the Enable box in 0 to the last spin
        // box in 7.
        gridLayout->addWidget(line, 1, 0, 1, 8);

        checkBox_Enable = new QCheckBox(form);
        checkBox_Enable->setObjectName(QStringLiteral("checkBox_Enable"));
        checkBox_Enable->setText(QStringLiteral("Enable"));
        checkBox_Enable->setStyleSheet(greyStyleSheet());
        checkBox_Enable->setChecked(false);
        gridLayout->addWidget(checkBox_Enable, 2, 0);
        line_vertical = createLine(form, QStringLiteral("line_vertical"), QFrame::VLine);
        gridLayout->addWidget(line_vertical, 2, 1);

        label_FDR = createLabel(form, QStringLiteral("label_FDR"),
            QStringLiteral("False discovery rate"), greyStyleSheet());
        gridLayout->addWidget(label_FDR, 2, 2);
        spinBox_FDR
            = createSpinBox(form, QStringLiteral("spinBox_FDR"), 100, 5, QStringLiteral("%"));
        gridLayout->addWidget(spinBox_FDR, 2, 3);
        label_CL = createLabel(
            form, QStringLiteral("label_CL"), QStringLiteral("Confidence level"), greyStyleSheet());
        gridLayout->addWidget(label_CL, 2, 4);
        spinBox_CL
            = createSpinBox(form, QStringLiteral("spinBox_CL"), 100, 80, QStringLiteral("%"));
        gridLayout->addWidget(spinBox_CL, 2, 5);
        label_Permutations = createLabel(form, QStringLiteral("label_Permutations"),
            QStringLiteral("Permutations"), greyStyleSheet());
        gridLayout->addWidget(label_Permutations, 2, 6);
        // The maximum of 1000000000 still fits a 32-bit int, whose limit is 2147483647.
        spinBox_Permutations = createSpinBox(
            form, QStringLiteral("spinBox_Permutations"), 1000000000, 1000, QString());
        gridLayout->addWidget(spinBox_Permutations, 2, 7);

        // Columns 3, 5 and 7 hold the spin boxes; they share the spare width while the labels keep
        // theirs.
        gridLayout->setColumnStretch(3, 1);
        gridLayout->setColumnStretch(5, 1);
        gridLayout->setColumnStretch(7, 1);
    }
};

namespace {
const QString groupSuffix = QStringLiteral("/permutationOptionsBuildingBlockWidget");
}

PermutationOptionsBuildingBlockWidget::PermutationOptionsBuildingBlockWidget(
    BaseDialog *dialog, const QString &identifier)
    : QWidget(dialog)
    , ui(new Ui_PermutationOptionsBuildingBlockWidget)
{
    ui->setupUi(this);
    d_identifierForSettings = dialog->identifierForSettings() + QStringLiteral("_") + identifier;

    QSettings settings;
    settings.beginGroup(d_identifierForSettings + groupSuffix);
    // Each key is looked up on its own; a missing one leaves the default from setupUi():
    // unchecked, 5%, 80% or 1000.
    if (settings.contains(QStringLiteral("checkBox_Enable/state")))
        ui->checkBox_Enable->setCheckState(static_cast<Qt::CheckState>(
            settings.value(QStringLiteral("checkBox_Enable/state")).toInt()));
    // setValue() clamps to the range, so a stored 250 would show as 100, and text that is no
    // number becomes 0.
    if (settings.contains(QStringLiteral("spinBox_FDR/value")))
        ui->spinBox_FDR->setValue(settings.value(QStringLiteral("spinBox_FDR/value")).toInt());
    if (settings.contains(QStringLiteral("spinBox_CL/value")))
        ui->spinBox_CL->setValue(settings.value(QStringLiteral("spinBox_CL/value")).toInt());
    if (settings.contains(QStringLiteral("spinBox_Permutations/value")))
        ui->spinBox_Permutations->setValue(
            settings.value(QStringLiteral("spinBox_Permutations/value")).toInt());
    settings.endGroup();

    connect(ui->checkBox_Enable, &QCheckBox::stateChanged, this,
        &PermutationOptionsBuildingBlockWidget::checkBox_Enable_stateChanged);
    // stateChanged fires only on a change, and a box that stays unchecked sends none. The direct
    // call disables the spin boxes in that case too.
    checkBox_Enable_stateChanged(ui->checkBox_Enable->checkState());
}

// The spin box values are stored even while disabled, so turning the options off loses no numbers.
PermutationOptionsBuildingBlockWidget::~PermutationOptionsBuildingBlockWidget()
{
    QSettings settings;
    settings.beginGroup(d_identifierForSettings + groupSuffix);
    settings.setValue(
        QStringLiteral("checkBox_Enable/state"), int(ui->checkBox_Enable->checkState()));
    settings.setValue(QStringLiteral("spinBox_FDR/value"), ui->spinBox_FDR->value());
    settings.setValue(QStringLiteral("spinBox_CL/value"), ui->spinBox_CL->value());
    settings.setValue(
        QStringLiteral("spinBox_Permutations/value"), ui->spinBox_Permutations->value());
    settings.endGroup();
    delete ui;
}

QCheckBox *PermutationOptionsBuildingBlockWidget::pointerToInternalCheckBox_enable()
{
    return ui->checkBox_Enable;
}

QSpinBox *PermutationOptionsBuildingBlockWidget::pointerToInternalSpinBox_FDR()
{
    return ui->spinBox_FDR;
}

QSpinBox *PermutationOptionsBuildingBlockWidget::pointerToInternalSpinBox_CL()
{
    return ui->spinBox_CL;
}

QSpinBox *PermutationOptionsBuildingBlockWidget::pointerToInternalSpinBox_Permutations()
{
    return ui->spinBox_Permutations;
}

void PermutationOptionsBuildingBlockWidget::checkBox_Enable_stateChanged(int state)
{
    // Only a full check counts; a stored state of 1, partially checked, keeps the spin boxes
    // disabled.
    const bool enabled = state == Qt::Checked;
    ui->spinBox_FDR->setEnabled(enabled);
    ui->spinBox_CL->setEnabled(enabled);
    ui->spinBox_Permutations->setEnabled(enabled);
}
