#ifndef EXPORTTOJSONFILEWORKERCLASS_H
#define EXPORTTOJSONFILEWORKERCLASS_H

#include "basematrix.h"
#include "baseworkerclass.h"

#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class BaseDataset;

// Writes chosen variables and items of a dataset as JSON for two web front-ends: a
// distribution chart (one file per variable and a key file) and a data grid (one file).
class ExportToJSONFileWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

public:
    struct Parameters
    {
        QStringList annotationLabelsForItem;
        QStringList annotationLabelsForVariable;
        QStringList annotationIdentifiersForItem;
        QSharedPointer<BaseDataset> dataset;
        QString exportDirectory;
        QString exportFormat;
        BaseMatrix::Orientation orientation = BaseMatrix::row;
        QPair<QStringList, QList<int>> items;
        QPair<QStringList, QList<int>> variables;
    };

    // The texts that label the entity at index of the dimension: its identifier when no
    // annotation label is given, else its values of the labels (absent ones empty); double
    // quotes removed. The dialog's valid item labels are built by the same function.
    static QStringList labelTexts(const BaseDataset &dataset, int index,
        const QStringList &annotationLabels, BaseMatrix::Orientation orientation);
    // The label as the user sees and picks it: the texts joined by a space, six backslashes
    // and a space.
    static QString matchingLabel(const QStringList &texts);

    ExportToJSONFileWorkerClass(QObject *parent, void *parameters);
    ~ExportToJSONFileWorkerClass() override;

public slots:
    void doWork() override;

private:
    bool checkInputParameters();
    bool exportSearchableKeysForVariables();
    void processExportFormat_forDistroChart();
    void processExportFormat_forJEasyUIDataGrid();

    Parameters d_parameters;
};

#endif // EXPORTTOJSONFILEWORKERCLASS_H
