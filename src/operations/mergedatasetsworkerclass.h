#ifndef MERGEDATASETSWORKERCLASS_H
#define MERGEDATASETSWORKERCLASS_H

#include "basematrix.h"
#include "baseworkerclass.h"
#include "integerconversiontally.h"

#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class Annotations;
class BaseDataset;

// Builds one new dataset from several: the identifiers of the merge orientation that every
// dataset holds, once, and beside them every vector of the other dimension of every dataset,
// converted to one element type; optionally with the annotations of either dimension.
class MergeDatasetsWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

public:
    struct Parameters
    {
        bool createUniqueIdentifiers = false;
        bool createUniqueAnnotationLabels = false;
        QList<QSharedPointer<BaseDataset>> baseDatasets;
        bool mergeColumnAnnotations = false;
        QString mergedDatasetDataType = QStringLiteral("double");
        bool mergeRowAnnotations = false;
        BaseMatrix::Orientation orientation = BaseMatrix::row;
        QList<bool> selectedOnly;
    };

    MergeDatasetsWorkerClass(QObject *parent, void *parameters);
    ~MergeDatasetsWorkerClass() override;

    // The element type texts that the dialog offers, in its order.
    static QStringList dataTypes();

    // The new dataset while the worker still owns it; null once handed over.
    BaseDataset *mergedDataset() const;

public slots:
    void doWork() override;

private:
    template <typename T>
    bool mergeVectors(int datasetNumber, const QList<int> &matchedIndexes,
        QMap<QString, QString> &newIdentifiers);
    void mergeAnnotations(int datasetNumber, BaseMatrix::Orientation orientation,
        const QList<QPair<QString, QString>> &identifiers);
    // Adds the value, logging the discordance warning when another value is stored already.
    void appendValue(Annotations &target, const QString &identifier, const QString &label,
        const QVariant &value);

    Parameters d_parameters;
    BaseDataset *d_mergedDataset = nullptr;
    QStringList d_displayNames;
    // Identifiers of the other dimension that earlier datasets brought in, as in their source.
    QSet<QString> d_seen;
    // What the conversion into an integer element type rounded and could not store.
    IntegerConversionTally d_conversions;
};

#endif // MERGEDATASETSWORKERCLASS_H
