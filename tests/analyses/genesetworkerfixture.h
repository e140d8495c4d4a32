#ifndef GENESETWORKERFIXTURE_H
#define GENESETWORKERFIXTURE_H

#include "genesetworkerbase.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// The path, or an empty one when the file cannot be made.
inline QString writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(content);
    return path;
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// The common record of a small run over probes p1..p6 (match key "symbol", searchable keys
// "symbol" and "name"): one gene-set file in the directory, sizes 2 to 3, 20 rounds if enabled
// (disabled), tab-delimited output into the directory.
inline void setUpGeneSetRun(GeneSetWorkerBase::GeneSetParameters &parameters,
    const QSharedPointer<BaseDataset> &dataset, const QTemporaryDir &directory,
    const QString &geneSetFileName, const QByteArray &geneSetFileContent,
    const QPair<QStringList, QList<int>> &variables)
{
    parameters.d_dataset = dataset;
    parameters.d_annotationLabelsDefiningSearchableKeys = QStringList { "symbol", "name" };
    parameters.d_annotationLabelUsedToMatch = "symbol";
    parameters.d_exportDirectory = directory.path();
    parameters.d_geneSetFiles
        = QStringList { writeFile(directory.filePath(geneSetFileName), geneSetFileContent) };
    parameters.d_minimumSizeOfGeneSet = 2;
    parameters.d_maximumSizeOfGeneSet = 3;
    parameters.d_numberOfPermutations = 20;
    parameters.d_orientation = BaseMatrix::row;
    parameters.d_outputFormat = "Tab-delimited";
    parameters.d_performPermutations = false;
    parameters.d_selectedItemIdentifiersAndIndexes
        = { { "p1", "p2", "p3", "p4", "p5", "p6" }, { 0, 1, 2, 3, 4, 5 } };
    parameters.d_selectedVariableIdentifiersAndIndexes = variables;
}

#endif // GENESETWORKERFIXTURE_H
