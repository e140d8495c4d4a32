#ifndef SELECTIDENTIFIERSWORKERCLASS_H
#define SELECTIDENTIFIERSWORKERCLASS_H

#include "basematrix.h"
#include "baseworkerclass.h"

#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QStringList>

class BaseDataset;
class Header;

// What the workers that set one dimension's selection in place share: their first parameter
// lines, the matrix and annotation brackets around the edit, and the edit itself.
class SelectIdentifiersWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

public:
    explicit SelectIdentifiersWorkerClass(QObject *parent = nullptr);
    ~SelectIdentifiersWorkerClass() override;

protected:
    // "dataset: ", "orientation: " and "number of identifiers selected: " lines.
    void logCommonParameters(const BaseDataset &dataset, BaseMatrix::Orientation orientation,
        const QPair<QStringList, QList<int>> &identifiersAndIndexes);
    // Matrix first, then annotations; the end closes them in the opposite order.
    void beginChange(const BaseDataset &dataset, BaseMatrix::Orientation orientation);
    void endChange(const BaseDataset &dataset, BaseMatrix::Orientation orientation);
    // Exactly the given indexes stay selected.
    static void applySelection(Header &header, const QList<int> &indexesToSelect);
};

#endif // SELECTIDENTIFIERSWORKERCLASS_H
