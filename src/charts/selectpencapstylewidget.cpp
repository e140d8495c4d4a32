/*
 * Offers the pen cap styles in a combo box, each with a drawn sample and a description. The
 * selected item is the only state: currentPenCapStyle reads the style from its item data, and
 * setCurrentPenCapStyle searches that data and selects the match. Changes by the user and by code
 * both arrive at currentIndexOfComboBoxChanged, which reports them unless the selection was
 * cleared.
 */
#include "selectpencapstylewidget.h"

#include "valueeditorforms.h"

#include <QComboBox>
#include <QPainter>

class Ui_SelectPenCapStyleWidget
{
public:
    QHBoxLayout *horizontalLayout;
    QComboBox *comboBox;

    void setupUi(QWidget *form)
    {
        horizontalLayout = ValueEditorForms::beginForm<QHBoxLayout>(
            form, "SelectPenCapStyleWidget", 345, 26, "horizontalLayout");
        comboBox = new QComboBox(form);
        comboBox->setObjectName(QStringLiteral("comboBox"));
        comboBox->setIconSize(QSize(100, 100));
        horizontalLayout->addWidget(comboBox);
        retranslateUi(form);
        ValueEditorForms::endForm(form);
    }

    void retranslateUi(QWidget *form)
    {
        ValueEditorForms::retranslateForm(form, "SelectPenCapStyleWidget");
    }
};

namespace {
// Items are found by their stored style and not by position, so the order here matters only for
// display.
const ValueEditorForms::StyleEntry entries[] = {
    { Qt::FlatCap, "A square line end that does not cover the end point of the line" },
    { Qt::SquareCap,
        "A square line end that covers the end point and extends beyond it by half the line "
        "width" },
    { Qt::RoundCap, "a rounded line end" },
};
} // namespace

SelectPenCapStyleWidget::SelectPenCapStyleWidget(QWidget *parent, Qt::PenCapStyle penCapStyle)
    : QWidget(parent)
    , ui(new Ui_SelectPenCapStyleWidget)
{
    ui->setupUi(this);
    ValueEditorForms::addStyleEntries(
        ui->comboBox, entries, &SelectPenCapStyleWidget::createPixmap);
    // Connected after the entries are added: the first item put into an empty combo box becomes
    // current, and the slot would run for it.
    connect(ui->comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &SelectPenCapStyleWidget::currentIndexOfComboBoxChanged);
    setCurrentPenCapStyle(penCapStyle);
}

SelectPenCapStyleWidget::~SelectPenCapStyleWidget()
{
    delete ui;
}

Qt::PenCapStyle SelectPenCapStyleWidget::currentPenCapStyle() const
{
    // Without a selection the data is invalid and toInt() gives 0, which is Qt::FlatCap.
    return Qt::PenCapStyle(ui->comboBox->currentData(Qt::UserRole).toInt());
}

void SelectPenCapStyleWidget::setCurrentPenCapStyle(Qt::PenCapStyle penCapStyle)
{
    // findData gives -1 for a style without an entry, and setting index -1 clears the selection.
    const int index = ui->comboBox->findData(int(penCapStyle), Qt::UserRole);
    ui->comboBox->setCurrentIndex(index);
}

void SelectPenCapStyleWidget::currentIndexOfComboBoxChanged(int)
{
    // A cleared selection has no value; reporting 0 would overwrite a gradient or custom style.
    if (ui->comboBox->currentIndex() < 0)
        return;
    emit currentPenCapStyleChanged(currentPenCapStyle());
}

QPixmap SelectPenCapStyleWidget::createPixmap(Qt::PenCapStyle penCapStyle)
{
    QPixmap pixmap(100, 100);
    // A new pixmap has undefined content until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QPen pen;
    // Wide enough to tell the caps apart: square and round ends reach half the width, 5 pixels,
    // beyond the end point.
    pen.setWidth(10);
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(penCapStyle);
    painter.setPen(pen);
    painter.drawPolyline(ValueEditorForms::styleIconPolyline());
    painter.end();
    return pixmap;
}
