#ifndef BARCHART_H
#define BARCHART_H

#include "basechart.h"

#include <QStringList>
#include <QVector>
#include <QtCharts/QAbstractSeries>

// Bar sets over category labels; the series class follows the series type.
class BarChart : public BaseChart
{
    Q_OBJECT

    // Queued arguments are found by the spelling of the signal: "QAbstractSeries::SeriesType".
    using QAbstractSeries = QtCharts::QAbstractSeries;

public:
    BarChart(QObject *parent, const QString &title, const QStringList &barCategoryLabels,
        const QStringList &barSetLabels, const QVector<QVector<double>> &values,
        QAbstractSeries::SeriesType seriesType);
    BarChart(QObject *parent, const QString &title, const QStringList &barCategoryLabels,
        const QString &barSetLabel, const QVector<double> &values,
        QAbstractSeries::SeriesType seriesType);

signals:
    void initializeChart(QString title, QStringList barCategoryLabels, QStringList barSetLabels,
        QVector<QVector<double>> values, QAbstractSeries::SeriesType seriesType);

private slots:
    void _initializeChart(QString title, QStringList barCategoryLabels, QStringList barSetLabels,
        QVector<QVector<double>> values, QAbstractSeries::SeriesType seriesType);
};

#endif // BARCHART_H
