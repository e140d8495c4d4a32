/*
 * Binds the pair and its stream operators to one type name, which stored variants carry, so
 * changing it orphans them.
 */
#include "pairofqstringlistandintlist.h"

#include <QDataStream>

void registerPairOfQStringListAndIntList()
{
    qRegisterMetaType<PairOfQStringListAndIntList>("pairOfQStringListAndIntList");
    qRegisterMetaTypeStreamOperators<PairOfQStringListAndIntList>("pairOfQStringListAndIntList");
}
