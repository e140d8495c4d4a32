#ifndef CREATEPIEPLOTSWORKERCLASS_H
#define CREATEPIEPLOTSWORKERCLASS_H

#include "basedataset.h"
#include "basematrix.h"
#include "baseworkerclass.h"
#include "plotcommandframe.h"

#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

// One pie per chosen variable with one slice per chosen item, nested around an inner pie of the
// item subsets when a subsets label is given; plot items of the result "Pie plots" or files.
class CreatePiePlotsWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

public:
    struct Parameters
    {
        bool addValueToLabel = true;
        QString annotationLabelDefiningAlternativeVariableIdentifier;
        QString annotationLabelDefiningAlternativeItemIdentifier;
        QString annotationLabelDefiningSubsets;
        QSharedPointer<BaseDataset> baseDataset;
        int dpiOfPlot = 1200;
        QString exportDirectory;
        QString typeOfPlot;
        int heightOfPlot = -1;
        BaseMatrix::Orientation orientation = BaseMatrix::row;
        QString templatePlot;
        QPair<QStringList, QList<int>> itemIdentifiersAndIndexes;
        QPair<QStringList, QList<int>> variableIdentifiersAndIndexes;
        int widthOfPlot = -1;
    };

    CreatePiePlotsWorkerClass(QObject *parent, void *parameters);
    ~CreatePiePlotsWorkerClass() override;

    static const PlotCommandTexts &texts();

public slots:
    void doWork() override;

private:
    Parameters d_parameters;
    PlotCommandFrame d_frame;
};

#endif // CREATEPIEPLOTSWORKERCLASS_H
