/*
 * Offers the pen join styles in a combo box, each with a drawn sample and a description. No
 * separate member keeps the style: it is read from the data of the selected item, and setting a
 * style means finding the item that carries it. The combo box's index signal covers changes by the
 * user and by code, and the slot behind it passes them on unless nothing is selected.
 */
#include "selectpenjoinstylewidget.h"

#include "valueeditorforms.h"

#include <QComboBox>
#include <QPainter>

class Ui_SelectPenJoinStyleWidget
{
public:
    QHBoxLayout *horizontalLayout;
    QComboBox *comboBox;

    void setupUi(QWidget *form)
    {
        horizontalLayout = ValueEditorForms::beginForm<QHBoxLayout>(
            form, "SelectPenJoinStyleWidget", 370, 26, "horizontalLayout");
        comboBox = new QComboBox(form);
        comboBox->setObjectName(QStringLiteral("comboBox"));
        comboBox->setIconSize(QSize(100, 100));
        horizontalLayout->addWidget(comboBox);
        retranslateUi(form);
        ValueEditorForms::endForm(form);
    }

    void retranslateUi(QWidget *form)
    {
        ValueEditorForms::retranslateForm(form, "SelectPenJoinStyleWidget");
    }
};

namespace {
// The stored value identifies an entry, so entries can be reordered without touching the lookup.
const ValueEditorForms::StyleEntry entries[] = {
    { Qt::MiterJoin,
        "The outer edges of the lines are extended to meet at an angle, and this area is filled" },
    { Qt::BevelJoin, "The triangular notch between the two lines is filled" },
    { Qt::RoundJoin, "A circular arc between the two lines is filled" },
};
} // namespace

SelectPenJoinStyleWidget::SelectPenJoinStyleWidget(QWidget *parent, Qt::PenJoinStyle PenJoinStyle)
    : QWidget(parent)
    , ui(new Ui_SelectPenJoinStyleWidget)
{
    ui->setupUi(this);
    ValueEditorForms::addStyleEntries(
        ui->comboBox, entries, &SelectPenJoinStyleWidget::createPixmap);
    // Comes after filling the box, since adding the first item already changes the current index,
    // and before the initial style is set.
    connect(ui->comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &SelectPenJoinStyleWidget::currentIndexOfComboBoxChanged);
    setCurrentPenJoinStyle(PenJoinStyle);
}

SelectPenJoinStyleWidget::~SelectPenJoinStyleWidget()
{
    delete ui;
}

Qt::PenJoinStyle SelectPenJoinStyleWidget::currentPenJoinStyle() const
{
    // With nothing selected the invalid data turns into 0, which is Qt::MiterJoin.
    return Qt::PenJoinStyle(ui->comboBox->currentData(Qt::UserRole).toInt());
}

void SelectPenJoinStyleWidget::setCurrentPenJoinStyle(Qt::PenJoinStyle PenJoinStyle)
{
    const int index = ui->comboBox->findData(int(PenJoinStyle), Qt::UserRole);
    // An unknown style gives index -1, which clears the box. Choosing the index already set emits
    // nothing.
    ui->comboBox->setCurrentIndex(index);
}

void SelectPenJoinStyleWidget::currentIndexOfComboBoxChanged(int)
{
    // A cleared selection has no value; reporting 0 would overwrite a gradient or custom style.
    if (ui->comboBox->currentIndex() < 0)
        return;
    emit currentPenJoinStyleChanged(currentPenJoinStyle());
}

QPixmap SelectPenJoinStyleWidget::createPixmap(Qt::PenJoinStyle PenJoinStyle)
{
    // The same size as the icon size given in setupUi, so the sample is shown unscaled.
    QPixmap pixmap(100, 100);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QPen pen;
    // A thin line would hide the corner's shape; at 10 pixels miter, bevel and round differ
    // visibly.
    pen.setWidth(10);
    pen.setStyle(Qt::SolidLine);
    pen.setJoinStyle(PenJoinStyle);
    painter.setPen(pen);
    painter.drawPolyline(ValueEditorForms::styleIconPolyline());
    painter.end();
    return pixmap;
}
