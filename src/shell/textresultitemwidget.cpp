/*
 * Shows the text of a result item in a text editor that fills the page. The text is copied into
 * the editor once, on construction.
 */
#include "textresultitemwidget.h"

#include <QTextEdit>
#include <QVBoxLayout>

class Ui_TextResultItemWidget
{
public:
    QVBoxLayout *verticalLayout;
    QTextEdit *textEdit;

    void setupUi(QWidget *TextResultItemWidget)
    {
        TextResultItemWidget->setObjectName(QStringLiteral("TextResultItemWidget"));
        TextResultItemWidget->resize(400, 300);
        TextResultItemWidget->setWindowTitle(QStringLiteral("Form"));
        verticalLayout = new QVBoxLayout(TextResultItemWidget);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        textEdit = new QTextEdit(TextResultItemWidget);
        textEdit->setObjectName(QStringLiteral("textEdit"));
        verticalLayout->addWidget(textEdit);
    }
};

TextResultItemWidget::TextResultItemWidget(
    QWidget *parent, QSharedPointer<TextResultItem> textResultItem)
    : QWidget(parent)
    , ui(new Ui_TextResultItemWidget)
    , d_textResultItem(textResultItem)
{
    ui->setupUi(this);
    // A null item leaves the editor empty. setText guesses the format, so text that looks like
    // HTML is shown as rich text.
    if (d_textResultItem)
        ui->textEdit->setText(d_textResultItem->text());
}

TextResultItemWidget::~TextResultItemWidget()
{
    // Only the struct of pointers; the editor and layout go with the page as its children.
    delete ui;
}
