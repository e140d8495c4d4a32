#ifndef TEXTRESULTITEMWIDGET_H
#define TEXTRESULTITEMWIDGET_H

#include "textresultitem.h"

#include <QSharedPointer>
#include <QWidget>

class Ui_TextResultItemWidget;

// The page of a text result item; edits stay in the page and never reach the item.
class TextResultItemWidget : public QWidget
{
    Q_OBJECT

public:
    TextResultItemWidget(QWidget *parent, QSharedPointer<TextResultItem> textResultItem);
    ~TextResultItemWidget() override;

private:
    Ui_TextResultItemWidget *ui;
    QSharedPointer<TextResultItem> d_textResultItem;
};

#endif // TEXTRESULTITEMWIDGET_H
