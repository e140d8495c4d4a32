/*
 * Edits a QFont with a family box, a size box and two toggle buttons. d_currentFont is the value;
 * each control's slot writes its own attribute into it and emits currentFontChanged.
 * setCurrentFont goes the other way and sets the controls, whose change signals run the same
 * slots, so one call can emit several times before its own closing signal.
 */
#include "selectfontwidget.h"

#include "valueeditorforms.h"

#include <QFontComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>

class Ui_SelectFontWidget
{
public:
    QHBoxLayout *horizontalLayout;
    QFontComboBox *fontComboBox;
    QSpinBox *spinBox;
    QToolButton *toolButton_bold;
    QToolButton *toolButton_italic;

    void setupUi(QWidget *form)
    {
        horizontalLayout = ValueEditorForms::beginForm<QHBoxLayout>(
            form, "SelectFontWidget", 682, 30, "horizontalLayout");
        fontComboBox = new QFontComboBox(form);
        fontComboBox->setObjectName(QStringLiteral("fontComboBox"));
        horizontalLayout->addWidget(fontComboBox);
        spinBox = new QSpinBox(form);
        spinBox->setObjectName(QStringLiteral("spinBox"));
        // The limits 1 and 256 appear again in the clamps of setLargestPointSize and
        // setCurrentFont; change them together.
        spinBox->setMinimum(1);
        spinBox->setMaximum(256);
        spinBox->setValue(12);
        horizontalLayout->addWidget(spinBox);
        toolButton_bold = new QToolButton(form);
        toolButton_bold->setObjectName(QStringLiteral("toolButton_bold"));
        toolButton_bold->setCheckable(true);
        horizontalLayout->addWidget(toolButton_bold);
        toolButton_italic = new QToolButton(form);
        toolButton_italic->setObjectName(QStringLiteral("toolButton_italic"));
        toolButton_italic->setCheckable(true);
        horizontalLayout->addWidget(toolButton_italic);
        retranslateUi(form);
        ValueEditorForms::endForm(form);
    }

    void retranslateUi(QWidget *form)
    {
        ValueEditorForms::retranslateForm(form, "SelectFontWidget");
        toolButton_bold->setText(QCoreApplication::translate("SelectFontWidget", "bold"));
        toolButton_italic->setText(QCoreApplication::translate("SelectFontWidget", "italic"));
    }
};

SelectFontWidget::SelectFontWidget(QWidget *parent, const QFont &font)
    : QWidget(parent)
    , ui(new Ui_SelectFontWidget)
    , d_currentFont(font)
{
    ui->setupUi(this);
    connect(ui->toolButton_bold, &QToolButton::toggled, this,
        &SelectFontWidget::toolButton_bold_toggeled);
    connect(ui->toolButton_italic, &QToolButton::toggled, this,
        &SelectFontWidget::toolButton_italic_toggeled);
    connect(ui->fontComboBox, &QFontComboBox::currentTextChanged, this,
        &SelectFontWidget::setFontFamily);
    connect(ui->spinBox, qOverload<int>(&QSpinBox::valueChanged), this,
        &SelectFontWidget::setFontPointSize);
    // Runs the connected slots, but no outside receiver can be connected yet, so code that needs
    // the initial font has to ask currentFont().
    setCurrentFont(font);
}

SelectFontWidget::~SelectFontWidget()
{
    delete ui;
}

QFont SelectFontWidget::currentFont() const
{
    return d_currentFont;
}

void SelectFontWidget::setLargestPointSize(int size)
{
    // Without a signal: a font that the box can no longer show keeps its size until an edit.
    const QSignalBlocker blocker(ui->spinBox);
    // Lowering the maximum below the value changes the value. With 100 shown and a size of 72 the
    // box drops to 72 while d_currentFont keeps 100. A size of 0 is taken as 1, and 500 as 256.
    ui->spinBox->setMaximum(std::clamp(size, 1, 256));
}

void SelectFontWidget::setCurrentFont(QFont font)
{
    // Stored first, because the setters below can run slots that write into d_currentFont; they
    // must find the new font there, not the old one.
    d_currentFont = font;
    ui->fontComboBox->setCurrentText(font.family());
    // pointSize() is -1 for a font whose size was set in pixels.
    if (font.pointSize() > 0) {
        ui->spinBox->setValue(font.pointSize());
    } else {
        // A font sized in pixels keeps its pixel size: the box shows it without writing it back
        // as a point size; only an edit of the box sets a point size.
        const QSignalBlocker blocker(ui->spinBox);
        // A font of 300 pixels shows as 256 here and still keeps its 300.
        ui->spinBox->setValue(std::clamp(font.pixelSize(), 1, 256));
    }
    // The button has two states for many weights: anything heavier than Medium, such as DemiBold,
    // shows as bold.
    ui->toolButton_bold->setChecked(font.weight() > QFont::Medium);
    // An oblique font counts as italic here.
    ui->toolButton_italic->setChecked(font.style() != QFont::StyleNormal);
    // Sent even when no control changed, for instance when the new font differs only in its
    // underline.
    emit currentFontChanged(d_currentFont);
}

void SelectFontWidget::toolButton_bold_toggeled(bool value)
{
    d_currentFont.setWeight(value ? QFont::Bold : QFont::Normal);
    emit currentFontChanged(d_currentFont);
}

void SelectFontWidget::toolButton_italic_toggeled(bool value)
{
    d_currentFont.setStyle(value ? QFont::StyleItalic : QFont::StyleNormal);
    emit currentFontChanged(d_currentFont);
}

void SelectFontWidget::setFontFamily(QString)
{
    d_currentFont.setFamily(ui->fontComboBox->currentText());
    emit currentFontChanged(d_currentFont);
}

void SelectFontWidget::setFontPointSize(int)
{
    // setPointSize also ends a pixel size, which is why setCurrentFont blocks the box's signal for
    // fonts sized in pixels.
    d_currentFont.setPointSize(ui->spinBox->value());
    emit currentFontChanged(d_currentFont);
}
