#ifndef DESCENDINGDISTINCT_H
#define DESCENDINGDISTINCT_H

#include <QList>

#include <algorithm>
#include <functional>

// Distinct positions, highest first, so that earlier removals do not move later ones.
inline QList<int> descendingDistinct(QList<int> indexes)
{
    std::sort(indexes.begin(), indexes.end(), std::greater<int>());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    return indexes;
}

#endif // DESCENDINGDISTINCT_H
