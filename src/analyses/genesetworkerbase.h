#ifndef GENESETWORKERBASE_H
#define GENESETWORKERBASE_H

#include "basematrix.h"
#include "baseworkerclass.h"
#include "importlinereader.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class BaseDataset;

// What the gene-set commands share: the reader of gene-set definition files with the
// collections it fills, the match and searchable keys of the selected probes/genes, and the
// gene-set sizes that need a permutation null. The size limits come from the subclass's record.
class GeneSetWorkerBase : public BaseWorkerClass
{
    Q_OBJECT

public:
    explicit GeneSetWorkerBase(QObject *parent = nullptr);
    ~GeneSetWorkerBase() override;

    // Reads one gene-set definition file and appends its accepted gene sets as one database
    // entry. False, with nothing appended, when the file cannot be opened, a line is malformed,
    // an accepted identifier repeats or the worker thread was asked to stop.
    bool readGeneSetFile(const QString &fileName);

    // The text of a probe/gene's annotation value under label: what gene-set members name.
    static QString matchKey(
        const BaseDataset &dataset, int index, const QString &label, BaseMatrix::Orientation);
    // The texts of its values under the labels, each with every double quote removed.
    static QStringList searchableKeyValues(const BaseDataset &dataset, int index,
        const QStringList &labels, BaseMatrix::Orientation orientation);
    // The values joined by a blank, six backslashes and a blank, as tab-delimited files show it.
    static QString searchableKey(const QStringList &values);
    // The JSON string of a label of several texts: joined by a blank, three backslashes and a
    // blank, then escaped, so that each separator carries six backslashes in the file.
    static QString jsonLabel(const QStringList &texts);

    // The distinct member counts of the accepted gene sets of every database, in increasing
    // order, none above the number of probes/genes: the sizes a permutation null is built for.
    static QVector<int> nullDistributionSizes(
        const QVector<QVector<QSet<QString>>> &geneSetMembers, int numberOfProbes);

    // The physical memory, the default budget of a run's estimate.
    static qint64 physicalMemoryInBytes();

    QFile d_geneSetFile;
    QHash<QString, int> d_identifierToIndex;
    QVector<QStringList> d_geneSetIdentifiers;
    QVector<QStringList> d_geneSetDescriptions;
    QVector<QVector<QSet<QString>>> d_geneSetMembers;

public slots:
    void updateFileProgress();

protected:
    virtual int minimumSizeOfGeneSet() const = 0;
    virtual int maximumSizeOfGeneSet() const = 0;

    // The file's read position for the progress thread, which must not touch d_geneSetFile.
    ImportLineReader d_geneSetLineReader;
};

#endif // GENESETWORKERBASE_H
