/*
 * Shows a colour as a filled line edit and as hex text, and lets the user change it through one
 * QColorDialog that lives as long as the widget. d_currentColor holds the colour that counts, and
 * setColorInfo only repaints the two fields. The dialog's colorSelected and currentColorChanged
 * signals are forwarded as the widget's own.
 */
#include "selectcolorwidget.h"

#include "valueeditorforms.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPalette>
#include <QToolButton>

class Ui_SelectColorWidget
{
public:
    QHBoxLayout *horizontalLayout;
    QLineEdit *lineEdit1;
    QLineEdit *lineEdit2;
    QToolButton *toolButton;

    void setupUi(QWidget *form)
    {
        horizontalLayout = ValueEditorForms::beginForm<QHBoxLayout>(
            form, "SelectColorWidget", 475, 22, "horizontalLayout");
        lineEdit1 = new QLineEdit(form);
        lineEdit1->setObjectName(QStringLiteral("lineEdit1"));
        lineEdit1->setStyleSheet(QString());
        lineEdit1->setDragEnabled(true);
        lineEdit1->setReadOnly(true);
        lineEdit1->setClearButtonEnabled(false);
        horizontalLayout->addWidget(lineEdit1);
        lineEdit2 = new QLineEdit(form);
        lineEdit2->setObjectName(QStringLiteral("lineEdit2"));
        horizontalLayout->addWidget(lineEdit2);
        toolButton = new QToolButton(form);
        toolButton->setObjectName(QStringLiteral("toolButton"));
        horizontalLayout->addWidget(toolButton);
        retranslateUi(form);
        ValueEditorForms::endForm(form);
    }

    void retranslateUi(QWidget *form)
    {
        ValueEditorForms::retranslateForm(form, "SelectColorWidget");
        toolButton->setText(QCoreApplication::translate("SelectColorWidget", "Select"));
    }
};

SelectColorWidget::SelectColorWidget(QWidget *parent, const QColor &color)
    : QWidget(parent)
    , ui(new Ui_SelectColorWidget)
    , d_colorDialog(new QColorDialog(this))
{
    ui->setupUi(this);
    d_currentColor = color;
    setColorInfo(color);
    d_colorDialog->setOption(QColorDialog::ShowAlphaChannel);
    connect(d_colorDialog, &QColorDialog::colorSelected, this, &SelectColorWidget::colorSelected);
    connect(d_colorDialog, &QColorDialog::currentColorChanged, this,
        &SelectColorWidget::currentColorChanged);
    connect(ui->toolButton, &QToolButton::clicked, this, &SelectColorWidget::toolButton_triggered);
}

SelectColorWidget::~SelectColorWidget()
{
    // Frees only the struct of pointers: the controls and the dialog are children of this widget,
    // and Qt deletes them with it.
    delete ui;
}

QColor SelectColorWidget::currentColor() const
{
    return d_currentColor;
}

void SelectColorWidget::setCurrentColor(QColor color)
{
    setColorInfo(color);
    // Stored before the dialog is moved: the dialog's currentColorChanged is forwarded, and a
    // receiver that then asks for currentColor() must get the new colour.
    d_currentColor = color;
    d_colorDialog->setCurrentColor(color);
}

void SelectColorWidget::toolButton_triggered()
{
    // The constructor does not pass its colour to the dialog, so the dialog is set to the kept
    // colour each time before it opens.
    d_colorDialog->setCurrentColor(d_currentColor);
    if (d_colorDialog->exec() == QDialog::Accepted) {
        const QColor chosen = d_colorDialog->currentColor();
        setColorInfo(chosen);
        d_currentColor = chosen;
    } else {
        setColorInfo(d_currentColor);
        // The user may have tried other colours before cancelling. Moving the dialog back makes it
        // report the kept colour, so that a receiver following currentColorChanged returns to it
        // too.
        d_colorDialog->setCurrentColor(d_currentColor);
    }
}

void SelectColorWidget::setColorInfo(const QColor &color)
{
    // A fresh palette, so that the swatch shows the colour alone and not the style's tint.
    QPalette palette;
    palette.setBrush(QPalette::Base, QBrush(color));
    ui->lineEdit1->setPalette(palette);
    // HexArgb puts alpha first: opaque red reads "#AARRGGBB: #ffff0000".
    ui->lineEdit2->setText(QStringLiteral("#AARRGGBB: ") + color.name(QColor::HexArgb));
}
