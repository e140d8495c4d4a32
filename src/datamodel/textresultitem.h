/*
 * A result item carrying one string; text() hands out a reference, so it must not outlive the
 * item.
 */
#ifndef TEXTRESULTITEM_H
#define TEXTRESULTITEM_H

#include "baseresultitem.h"

class TextResultItem : public BaseResultItem
{
    Q_OBJECT

public:
    TextResultItem(QObject *parent, const QString &name);
    ~TextResultItem() override;

    void setText(const QString &text);
    const QString &text() const;

private:
    QString d_text;
};

#endif // TEXTRESULTITEM_H
