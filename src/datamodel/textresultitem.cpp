/*
 * Stores one string for a result item of type 2 and returns it unchanged, empty until set.
 */
#include "textresultitem.h"

TextResultItem::TextResultItem(QObject *parent, const QString &name)
    : BaseResultItem(parent, name)
{
    setType(2);
}

TextResultItem::~TextResultItem() = default;

void TextResultItem::setText(const QString &text)
{
    d_text = text;
}

const QString &TextResultItem::text() const
{
    return d_text;
}
