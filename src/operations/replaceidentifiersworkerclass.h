#ifndef REPLACEIDENTIFIERSWORKERCLASS_H
#define REPLACEIDENTIFIERSWORKERCLASS_H

#include "baseidentifiersworkerclass.h"

// Gives each chosen identifier the text of its own value under one annotation label.
class ReplaceIdentifiersWorkerClass : public BaseIdentifiersWorkerClass
{
    Q_OBJECT

public:
    struct Parameters
    {
        QSharedPointer<BaseDataset> baseDataset;
        QString annotationLabelDefiningNewIdentifiers;
        BaseMatrix::Orientation orientation = BaseMatrix::row;
        QPair<QStringList, QList<int>> identifiersAndIndexes;
    };

    ReplaceIdentifiersWorkerClass(QObject *parent, void *parameters);
    ~ReplaceIdentifiersWorkerClass() override;

public slots:
    void doWork() override;

private:
    Parameters d_parameters;
};

#endif // REPLACEIDENTIFIERSWORKERCLASS_H
