/*
 * Offers the pen line styles in a combo box, each with a sample line and a description. The
 * selected item holds the style, and currentPenStyle reads it from the item's data. Setting a
 * style uses its numeric value directly as the index, so the entry table has to follow Qt's
 * numbering. Every index change, by user or code, passes through one slot that reports it unless
 * the selection was cleared.
 */
#include "selectpenstylewidget.h"

#include "valueeditorforms.h"

#include <QComboBox>
#include <QPainter>

class Ui_SelectPenStyleWidget
{
public:
    QVBoxLayout *verticalLayout;
    QComboBox *comboBox;

    void setupUi(QWidget *form)
    {
        verticalLayout = ValueEditorForms::beginForm<QVBoxLayout>(
            form, "SelectPenStyleWidget", 365, 26, "verticalLayout");
        comboBox = new QComboBox(form);
        comboBox->setObjectName(QStringLiteral("comboBox"));
        comboBox->setIconSize(QSize(150, 15));
        comboBox->setFrame(true);
        verticalLayout->addWidget(comboBox);
        retranslateUi(form);
        ValueEditorForms::endForm(form);
    }

    void retranslateUi(QWidget *form)
    {
        ValueEditorForms::retranslateForm(form, "SelectPenStyleWidget");
    }
};

namespace {
// The order is part of the lookup: each entry must stand at the position equal to its Qt value,
// from NoPen at 0 to DashDotDotLine at 5. A new entry in between would make setCurrentPenStyle
// select the wrong item.
const ValueEditorForms::StyleEntry entries[] = {
    { Qt::NoPen, "No line at all" },
    { Qt::SolidLine, "A plain line" },
    { Qt::DashLine, "Dashes separated by a few pixels" },
    { Qt::DotLine, "Dots separated by a few pixels" },
    { Qt::DashDotLine, "Alternate dots and dashes" },
    { Qt::DashDotDotLine, "One dash, two dots, one dash, two dots" },
};
} // namespace

SelectPenStyleWidget::SelectPenStyleWidget(QWidget *parent, Qt::PenStyle penStyle)
    : QWidget(parent)
    , ui(new Ui_SelectPenStyleWidget)
{
    ui->setupUi(this);
    ValueEditorForms::addStyleEntries(ui->comboBox, entries, &SelectPenStyleWidget::createPixmap);
    connect(ui->comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &SelectPenStyleWidget::currentIndexOfComboBoxChanged);
    setCurrentPenStyle(penStyle);
}

SelectPenStyleWidget::~SelectPenStyleWidget()
{
    delete ui;
}

Qt::PenStyle SelectPenStyleWidget::currentPenStyle() const
{
    // Nothing selected gives 0 here, which is Qt::NoPen.
    return Qt::PenStyle(ui->comboBox->currentData(Qt::UserRole).toInt());
}

void SelectPenStyleWidget::setCurrentPenStyle(Qt::PenStyle penStyle)
{
    // Qt::DotLine is 3 and selects the fourth entry; Qt::CustomDashLine is 6, lies outside the
    // table and becomes -1, which clears the selection.
    const int index
        = (penStyle >= Qt::NoPen && penStyle <= Qt::DashDotDotLine) ? int(penStyle) : -1;
    ui->comboBox->setCurrentIndex(index);
}

void SelectPenStyleWidget::currentIndexOfComboBoxChanged(int)
{
    // A cleared selection has no value; reporting 0 would overwrite a gradient or custom style.
    if (ui->comboBox->currentIndex() < 0)
        return;
    emit currentPenStyleChanged(currentPenStyle());
}

QPixmap SelectPenStyleWidget::createPixmap(Qt::PenStyle penStyle)
{
    // Matches the icon size set in setupUi, long and flat to give a dash pattern room to repeat.
    QPixmap pixmap(150, 15);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QPen pen;
    pen.setWidth(1);
    pen.setStyle(penStyle);
    painter.setPen(pen);
    // Row 7 is the middle of the 15 rows, 0 to 14.
    painter.drawLine(0, 7, 150, 7);
    painter.end();
    return pixmap;
}
