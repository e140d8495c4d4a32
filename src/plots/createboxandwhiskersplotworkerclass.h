#ifndef CREATEBOXANDWHISKERSPLOTWORKERCLASS_H
#define CREATEBOXANDWHISKERSPLOTWORKERCLASS_H

#include "basedataset.h"
#include "basematrix.h"
#include "baseworkerclass.h"
#include "plotcommandframe.h"

#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

// Box and whiskers of chosen variables over chosen items, one box per item subset: one chart per
// variable or one for all, as plot items of the result "Box and whiskers plots" or as files.
class CreateBoxAndWhiskersPlotWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

public:
    struct Parameters
    {
        QString annotationLabelDefiningAlternativeVariableIdentifier;
        QString annotationLabelDefiningSubsets;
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

    CreateBoxAndWhiskersPlotWorkerClass(QObject *parent, void *parameters);
    ~CreateBoxAndWhiskersPlotWorkerClass() override;

    static const PlotCommandTexts &texts();

public slots:
    void doWork() override;

private:
    Parameters d_parameters;
    PlotCommandFrame d_frame;
};

#endif // CREATEBOXANDWHISKERSPLOTWORKERCLASS_H
