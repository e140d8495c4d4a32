#ifndef CREATEBARPLOTSWORKERCLASS_H
#define CREATEBARPLOTSWORKERCLASS_H

#include "basedataset.h"
#include "basematrix.h"
#include "baseworkerclass.h"
#include "plotcommandframe.h"

#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QtCharts/QAbstractSeries>

// Bar charts of chosen bar sets over chosen bar categories: one chart for all bar sets or one
// per bar set, as plot items of the result "Bar plots" or as files in an export directory.
class CreateBarPlotsWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

public:
    struct Parameters
    {
        QString annotationLabelDefiningAlternativeBarSetLabels;
        QString annotationLabelDefiningAlternativeBarCategoryLabels;
        QPair<QStringList, QList<int>> barCategoryIdentifiersAndIndexes;
        QPair<QStringList, QList<int>> barSetIdentifiersAndIndexes;
        QSharedPointer<BaseDataset> baseDataset;
        QString exportDirectory;
        QString typeOfPlot;
        int dpiOfPlot = 1200;
        int heightOfPlot = -1;
        BaseMatrix::Orientation orientation = BaseMatrix::row;
        QString templatePlot;
        QString plotMode;
        QtCharts::QAbstractSeries::SeriesType seriesType = QtCharts::QAbstractSeries::SeriesTypeBar;
        int widthOfPlot = -1;
    };

    CreateBarPlotsWorkerClass(QObject *parent, void *parameters);
    ~CreateBarPlotsWorkerClass() override;

    // The command's fixed texts.
    static const PlotCommandTexts &texts();
    static const QStringList &plotModes();
    // The parameter line of a bar series type; empty for a type that is no bar series.
    static QString seriesTypeLine(QtCharts::QAbstractSeries::SeriesType seriesType);

public slots:
    void doWork() override;

private:
    Parameters d_parameters;
    PlotCommandFrame d_frame;
};

#endif // CREATEBARPLOTSWORKERCLASS_H
