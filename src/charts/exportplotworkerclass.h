#ifndef EXPORTPLOTWORKERCLASS_H
#define EXPORTPLOTWORKERCLASS_H

#include "baseworkerclass.h"

#include <QPointer>
#include <QString>

namespace QtCharts {
class QChartView;
}

// Exports the plot on show to an image or PDF file. The view may close while the export waits
// for the GUI thread; that ends in an error line.
class ExportPlotWorkerClass : public BaseWorkerClass
{
    Q_OBJECT

public:
    struct Parameters
    {
        QString path;
        QPointer<QtCharts::QChartView> chartView;
        int heightInMillimeters = -1;
        int widthInMillimeters = -1;
        int dpi = 1200;
        // Read in the GUI thread, for the parameter line.
        QString chartTitle;
    };

    ExportPlotWorkerClass(QObject *parent, void *parameters);
    ~ExportPlotWorkerClass() override;

public slots:
    void doWork() override;

private:
    Parameters d_parameters;
};

#endif // EXPORTPLOTWORKERCLASS_H
