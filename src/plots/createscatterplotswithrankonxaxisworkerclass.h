#ifndef CREATESCATTERPLOTSWITHRANKONXAXISWORKERCLASS_H
#define CREATESCATTERPLOTSWITHRANKONXAXISWORKERCLASS_H

#include "basedataset.h"
#include "basematrix.h"
#include "baseworkerclass.h"
#include "plotcommandframe.h"

#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

// The variables' values at the chosen items drawn against the items' rank by a numeric item
// annotation, one series per subset; one chart per variable or one for all, Cartesian or polar.
class CreateScatterPlotsWithRankOnXAxisWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

public:
    struct Parameters
    {
        QString annotationLabelDefiningAlternativeVariableIdentifier;
        QString annotationLabelDefiningRank;
        QString annotationLabelDefiningSubsets;
        QSharedPointer<BaseDataset> baseDataset;
        int chartType = 1;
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

    CreateScatterPlotsWithRankOnXAxisWorkerClass(QObject *parent, void *parameters);
    ~CreateScatterPlotsWithRankOnXAxisWorkerClass() override;

    static const PlotCommandTexts &texts();
    static const QStringList &plotModes();
    static const QStringList &chartTypes();

public slots:
    void doWork() override;

private:
    Parameters d_parameters;
    PlotCommandFrame d_frame;
};

#endif // CREATESCATTERPLOTSWITHRANKONXAXISWORKERCLASS_H
