#ifndef DEDUPLICATEIDENTIFIERSWORKERCLASS_H
#define DEDUPLICATEIDENTIFIERSWORKERCLASS_H

#include "baseidentifiersworkerclass.h"

#include <cstdint>

// Keeps one index of each text that occurs more than once among the chosen identifiers and
// removes the others with their rows or columns; logs each group in a table.
class DeduplicateIdentifiersWorkerClass : public BaseIdentifiersWorkerClass
{
    Q_OBJECT

public:
    enum Mode { KeepRandom = 0, KeepFirst = 1, KeepLast = 2 };

    struct Parameters
    {
        QSharedPointer<BaseDataset> baseDataset;
        BaseMatrix::Orientation orientation = BaseMatrix::row;
        QPair<QStringList, QList<int>> identifiersAndIndexes;
        int mode = KeepFirst;
    };

    DeduplicateIdentifiersWorkerClass(QObject *parent, void *parameters);
    ~DeduplicateIdentifiersWorkerClass() override;

    // The position kept in a group of m indexes, drawn uniformly from a generator with the seed.
    static int randomPosition(std::uint32_t seed, int m);

public slots:
    void doWork() override;

private:
    Parameters d_parameters;
};

#endif // DEDUPLICATEIDENTIFIERSWORKERCLASS_H
