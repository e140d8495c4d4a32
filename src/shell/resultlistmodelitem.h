#ifndef RESULTLISTMODELITEM_H
#define RESULTLISTMODELITEM_H

#include "treemodelitem.h"

#include <QVariant>

// One node of the result tree: the result list at the root, then results, then result items.
class ResultListModelItem : public TreeModelItem<ResultListModelItem>
{
public:
    ResultListModelItem(ResultListModelItem *parentItem, QObject *internalObject);

    QVariant data(int column) const;
};

#endif // RESULTLISTMODELITEM_H
