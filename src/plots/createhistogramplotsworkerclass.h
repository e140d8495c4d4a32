#ifndef CREATEHISTOGRAMPLOTSWORKERCLASS_H
#define CREATEHISTOGRAMPLOTSWORKERCLASS_H

#include "basedataset.h"
#include "basematrix.h"
#include "baseworkerclass.h"
#include "plotcommandframe.h"

#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

// Histograms of chosen variables over chosen items, the item subsets overlapping on shared bin
// edges: one chart per variable or one for all, as plot items of the result "Histogram plots" or
// as files in an export directory.
class CreateHistogramPlotsWorkerClass : public BaseWorkerClass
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
        // Below 1: the automatic number, computed by the worker into its copy.
        int numberOfBins = 25;
        BaseMatrix::Orientation orientation = BaseMatrix::row;
        QString templatePlot;
        QString plotMode;
        bool scaleToFrequencies = true;
        QPair<QStringList, QList<int>> itemIdentifiersAndIndexes;
        QPair<QStringList, QList<int>> variableIdentifiersAndIndexes;
        QStringList subsetIdentifiers;
        int widthOfPlot = -1;
    };

    CreateHistogramPlotsWorkerClass(QObject *parent, void *parameters);
    ~CreateHistogramPlotsWorkerClass() override;

    static const PlotCommandTexts &texts();
    static const QStringList &plotModes();
    // The smallest whole number not below the square root of the number of items.
    static int automaticNumberOfBins(int numberOfItems);

public slots:
    void doWork() override;

private:
    Parameters d_parameters;
    PlotCommandFrame d_frame;
};

#endif // CREATEHISTOGRAMPLOTSWORKERCLASS_H
