#ifndef CALCULATEDESCRIPTIVESWORKERCLASS_H
#define CALCULATEDESCRIPTIVESWORKERCLASS_H

#include "basedataset.h"
#include "basematrix.h"
#include "baseworkerclass.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

// The Descriptives command: the chosen descriptive functions of every selected variable over
// the selected items, or over each item subset an item annotation defines, as tables.
class CalculateDescriptivesWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

public:
    struct Parameters
    {
        QString annotationLabelDefiningItemSubsets;
        QStringList annotationLabelsDefiningAnnotationValuesForVariables;
        QSharedPointer<BaseDataset> baseDataset;
        QStringList selectedValues;
        QString exportDirectory;
        QStringList selectedDescriptives;
        QStringList itemSubsetIdentifiers;
        BaseMatrix::Orientation orientation = BaseMatrix::row;
        QPair<QStringList, QList<int>> selectedItemIdentifiersAndIndexes;
        QPair<QStringList, QList<int>> selectedVariableIdentifiersAndIndexes;
    };

    CalculateDescriptivesWorkerClass(QObject *parent, void *parameters);
    ~CalculateDescriptivesWorkerClass() override;

    bool checkInputParameters();

public slots:
    void doWork() override;

private:
    // The engine for the matrix's element type T; one explicit instance per element type.
    template <typename T> void _doWork();

    Parameters d_parameters;
    QHash<QString, QList<int>> d_itemSubsetIdentifierToItemIndexes;
};

#endif // CALCULATEDESCRIPTIVESWORKERCLASS_H
