#ifndef PAIROFQSTRINGLISTANDINTLIST_H
#define PAIROFQSTRINGLISTANDINTLIST_H

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QStringList>

// Identifiers with their numbers, position by position. Its QDataStream form is Qt's own
// for a pair: the string list, then the int list.
typedef QPair<QStringList, QList<int>> PairOfQStringListAndIntList;

// Registers the pair as the metatype "pairOfQStringListAndIntList" with its stream operators,
// so that QSettings can store it as a variant. Call once, before any dialog is built.
void registerPairOfQStringListAndIntList();

#endif // PAIROFQSTRINGLISTANDINTLIST_H
