#ifndef PIECHART_H
#define PIECHART_H

#include "basechart.h"

#include <QColor>
#include <QStringList>
#include <QVector>
#include <QtCharts/QPieSlice>

namespace QtCharts {
class QPieSeries;
}

// The inner slice of one subset of a nested pie; its ring is the breakdown series.
class MainSlice : public QtCharts::QPieSlice
{
    Q_OBJECT

public:
    explicit MainSlice(QtCharts::QPieSeries *breakdownSeries, QObject *parent = nullptr);

    QtCharts::QPieSeries *breakdownSeries() const;

private:
    QtCharts::QPieSeries *d_breakdownSeries; // owned by the chart
};

// A plain pie of labelled slices, or, with subsets, an inner pie of the subsets' totals inside
// a ring of each subset's own slices in a lighter tone of the subset's colour.
class PieChart : public BaseChart
{
    Q_OBJECT

public:
    PieChart(QObject *parent, const QString &title, const QStringList &pieSliceSubsetIdentifiers,
        const QStringList &pieSliceLabels, const QVector<double> &pieSliceValues);

signals:
    void initializeChart(QString title, QStringList pieSliceSubsetIdentifiers,
        QStringList pieSliceLabels, QVector<double> pieSliceValues);

private slots:
    void _initializeChart(QString title, QStringList subsetIdentifiers, QStringList pieSliceLabels,
        QVector<double> pieSliceValues);

private:
    QVector<QColor> d_colors;
};

#endif // PIECHART_H
