/*
 * A combo box for choosing a Qt brush style, with a painted sample beside each name. The table
 * below supplies the entries, and its order links a style to its row: setting a style uses the
 * enum value as the index, while reading one back uses the data stored with the entry. A change of
 * selection is passed on as currentBrushStyleChanged unless the selection was cleared.
 */
#include "selectbrushstylewidget.h"

#include "valueeditorforms.h"

#include <QComboBox>
#include <QPainter>

// Holds plain pointers to the layout and the combo box. The form owns the widgets, so deleting
// this object does not delete them.
class Ui_SelectBrushStyleWidget
{
public:
    QHBoxLayout *horizontalLayout;
    QComboBox *comboBox;

    void setupUi(QWidget *form)
    {
        horizontalLayout = ValueEditorForms::beginForm<QHBoxLayout>(
            form, "SelectBrushStyleWidget", 442, 28, "horizontalLayout");
        horizontalLayout->setSpacing(0);
        comboBox = new QComboBox(form);
        comboBox->setObjectName(QStringLiteral("comboBox"));
        // The same size as the pixmaps of createPixmap, so the samples are shown unscaled.
        comboBox->setIconSize(QSize(150, 16));
        comboBox->setFrame(false);
        horizontalLayout->addWidget(comboBox);
        retranslateUi(form);
        ValueEditorForms::endForm(form);
    }

    void retranslateUi(QWidget *form)
    {
        ValueEditorForms::retranslateForm(form, "SelectBrushStyleWidget");
    }
};

namespace {
// Must follow the enum values from Qt::NoBrush (0) to Qt::DiagCrossPattern (14) without gaps,
// because setCurrentBrushStyle takes the value as the row. A moved or inserted entry would select
// the wrong style.
const ValueEditorForms::StyleEntry entries[] = {
    { Qt::NoBrush, "No brush pattern" },
    { Qt::SolidPattern, "Uniform color" },
    { Qt::Dense1Pattern, "Extremely dense brush pattern" },
    { Qt::Dense2Pattern, "Very dense brush pattern" },
    { Qt::Dense3Pattern, "Somewhat dense brush pattern" },
    { Qt::Dense4Pattern, "Half dense brush pattern" },
    { Qt::Dense5Pattern, "Somewhat sparse brush pattern" },
    { Qt::Dense6Pattern, "Very sparse brush pattern" },
    { Qt::Dense7Pattern, "Extremely sparse brush pattern" },
    { Qt::HorPattern, "Horizontal lines" },
    { Qt::VerPattern, "Vertical lines" },
    { Qt::CrossPattern, "Crossing horizontal and vertical lines" },
    { Qt::BDiagPattern, "Backward diagonal lines" },
    { Qt::FDiagPattern, "Forward diagonal lines" },
    { Qt::DiagCrossPattern, "Crossing diagonal lines" },
};
} // namespace

SelectBrushStyleWidget::SelectBrushStyleWidget(QWidget *parent, Qt::BrushStyle brushStyle)
    : QWidget(parent)
    , ui(new Ui_SelectBrushStyleWidget)
{
    ui->setupUi(this);
    ValueEditorForms::addStyleEntries(ui->comboBox, entries, &SelectBrushStyleWidget::createPixmap);
    // Connected after filling, since the first entry added to an empty combo box changes the
    // current index and would be reported as a choice.
    connect(ui->comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &SelectBrushStyleWidget::currentIndexOfComboBoxChanged);
    setCurrentBrushStyle(brushStyle);
}

SelectBrushStyleWidget::~SelectBrushStyleWidget()
{
    delete ui;
}

Qt::BrushStyle SelectBrushStyleWidget::currentBrushStyle() const
{
    // Without a selection the data is invalid and toInt gives 0, the same as Qt::NoBrush; the
    // change handler therefore tests the index first.
    return Qt::BrushStyle(ui->comboBox->currentData(Qt::UserRole).toInt());
}

// Qt::CrossPattern, 11, selects row 11. Gradients and textures have values above 14 and give -1,
// which clears the selection.
void SelectBrushStyleWidget::setCurrentBrushStyle(Qt::BrushStyle brushStyle)
{
    const int index
        = (brushStyle >= Qt::NoBrush && brushStyle <= Qt::DiagCrossPattern) ? int(brushStyle) : -1;
    ui->comboBox->setCurrentIndex(index);
}

void SelectBrushStyleWidget::currentIndexOfComboBoxChanged(int)
{
    // A cleared selection has no value; reporting 0 would overwrite a gradient or custom style.
    if (ui->comboBox->currentIndex() < 0)
        return;
    emit currentBrushStyleChanged(currentBrushStyle());
}

QPixmap SelectBrushStyleWidget::createPixmap(Qt::BrushStyle brushStyle)
{
    QPixmap pixmap(150, 16);
    // A new pixmap has undefined content, and the gaps of a pattern are not painted.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setBrush(QBrush(Qt::black, brushStyle));
    // From corner to corner, one pixel beyond the pixmap each way, so that no outline shows.
    painter.drawRect(QRect(QPoint(0, 0), QPoint(150, 16)));
    // Painting has to end before the pixmap is handed out.
    painter.end();
    return pixmap;
}
