#ifndef CREATESCATTERPLOTSWITHGENOMICMAPPINGONXAXISHOMOSAPIENSWORKERCLASS_H
#define CREATESCATTERPLOTSWITHGENOMICMAPPINGONXAXISHOMOSAPIENSWORKERCLASS_H

#include "basedataset.h"
#include "basematrix.h"
#include "baseworkerclass.h"
#include "plotcommandframe.h"

#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

// The variables' values at the chosen items against the items' position on the human genome
// (GRCh37): the base pair plus the start of the chromosome, chromosomes 1 .. 22, X (23) and Y (24)
// laid end to end. One series per subset, each optionally with a y axis of its own.
class CreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

public:
    struct Parameters
    {
        QString annotationLabelDefiningAlternativeVariableIdentifier;
        QString annotationLabelDefiningBasepairMapping;
        QString annotationLabelDefiningChromosomeMapping;
        QString annotationLabelDefiningSubsets;
        int chartType = 1;
        QSharedPointer<BaseDataset> baseDataset;
        int dpiOfPlot = 1200;
        QString exportDirectory;
        QString prefixStringToUseInPlotName;
        QString typeOfPlot;
        int heightOfPlot = -1;
        BaseMatrix::Orientation orientation = BaseMatrix::row;
        QString templatePlot;
        QString plotMode;
        QPair<QStringList, QList<int>> itemIdentifiersAndIndexes;
        QPair<QStringList, QList<int>> variableIdentifiersAndIndexes;
        bool seperateYAxisForEachSubset = false;
        QStringList subsetIdentifiers;
        int widthOfPlot = -1;
    };

    CreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass(
        QObject *parent, void *parameters);
    ~CreateScatterPlotsWithGenomicMappingOnXAxisHomoSapiensWorkerClass() override;

    // The texts with the name part of the per-variable plots: the prefix, or the fixed phrase
    // when the prefix is empty.
    static PlotCommandTexts texts(const QString &prefixStringToUseInPlotName = QString());

    // GRCh37 (hg19) lengths of chromosomes 1 .. 22, X and Y, and their running sums from 0:
    // element c - 1 of the second is where chromosome c starts. The total exceeds the int range.
    static const quint32 d_numberOfBasepairsPerAutosomalChromosome[24];
    static const quint32 d_numberOfBasepairsPerAutosomalChromosome_cumulative[25];

public slots:
    void doWork() override;

private:
    Parameters d_parameters;
    PlotCommandFrame d_frame;
};

#endif // CREATESCATTERPLOTSWITHGENOMICMAPPINGONXAXISHOMOSAPIENSWORKERCLASS_H
