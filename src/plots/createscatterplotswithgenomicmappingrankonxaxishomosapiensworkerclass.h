#ifndef CREATESCATTERPLOTSWITHGENOMICMAPPINGRANKONXAXISHOMOSAPIENSWORKERCLASS_H
#define CREATESCATTERPLOTSWITHGENOMICMAPPINGRANKONXAXISHOMOSAPIENSWORKERCLASS_H

#include "basedataset.h"
#include "basematrix.h"
#include "baseworkerclass.h"
#include "plotcommandframe.h"

#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

// The variables' values at the chosen items in genome order: items ordered by chromosome (1 .. 24,
// 23 for X and 24 for Y), then base pair, and drawn at their rank in that order over the
// chromosome categories; one series per subset, one chart per variable or one for all.
class CreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensWorkerClass : public BaseWorkerClass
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
        QString typeOfPlot;
        int heightOfPlot = -1;
        BaseMatrix::Orientation orientation = BaseMatrix::row;
        QString templatePlot;
        QString plotMode;
        QPair<QStringList, QList<int>> itemIdentifiersAndIndexes;
        QPair<QStringList, QList<int>> variableIdentifiersAndIndexes;
        QStringList subsetIdentifiers;
        int widthOfPlot = -1;
    };

    CreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensWorkerClass(
        QObject *parent, void *parameters);
    ~CreateScatterPlotsWithGenomicMappingRankOnXAxisHomoSapiensWorkerClass() override;

    static const PlotCommandTexts &texts();

public slots:
    void doWork() override;

private:
    Parameters d_parameters;
    PlotCommandFrame d_frame;
};

#endif // CREATESCATTERPLOTSWITHGENOMICMAPPINGRANKONXAXISHOMOSAPIENSWORKERCLASS_H
