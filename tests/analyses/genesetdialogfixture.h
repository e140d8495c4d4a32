#ifndef GENESETDIALOGFIXTURE_H
#define GENESETDIALOGFIXTURE_H

#include "dataset.h"

#include <QComboBox>
#include <QSharedPointer>
#include <QStringList>

// The dataset of the gene-set dialogs' tests: variables r0..r2 by probes c0..c3, r1 and c2
// deselected; column annotations "symbol" and "name", row annotation "kind".
inline QSharedPointer<BaseDataset> makeGeneSetDialogDataset()
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset->header(BaseMatrix::column).append(QStringList { "c0", "c1", "c2", "c3" });
    for (int r = 0; r < 3; ++r)
        dataset->appendVector<double>(
            QStringLiteral("r%1").arg(r), QVector<double> { 1, 2, 3, 4 }, BaseMatrix::row);
    dataset->header(BaseMatrix::row).setSelectionStatus(1, false);
    dataset->header(BaseMatrix::column).setSelectionStatus(2, false);
    dataset->annotations(BaseMatrix::column).appendValue("c0", QString("symbol"), QVariant("A"));
    dataset->annotations(BaseMatrix::column).appendValue("c0", QString("name"), QVariant("a"));
    dataset->annotations(BaseMatrix::row).appendValue("r0", QString("kind"), QVariant("k"));
    return dataset;
}

// A dataset of one variable and one probe without annotations.
inline QSharedPointer<BaseDataset> makeDatasetWithoutAnnotations()
{
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    dataset->header(BaseMatrix::column).append(QStringList { "c0" });
    dataset->appendVector<double>("r0", QVector<double> { 1 }, BaseMatrix::row);
    return dataset;
}

inline QStringList itemsOf(QComboBox *comboBox)
{
    QStringList items;
    for (int i = 0; i < comboBox->count(); ++i)
        items.append(comboBox->itemText(i));
    return items;
}

#endif // GENESETDIALOGFIXTURE_H
