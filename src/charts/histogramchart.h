#ifndef HISTOGRAMCHART_H
#define HISTOGRAMCHART_H

#include "basechart.h"

#include <QStringList>
#include <QVector>

// One bar series per subset over common bins; several subsets overlap half transparent.
class HistogramChart : public BaseChart
{
    Q_OBJECT

public:
    HistogramChart(QObject *parent, const QString &title, const QStringList &subsetIdentifiers,
        const QVector<QVector<double>> &valueVectors, int numberOfBins, const double &lowerBound,
        const double &upperBound, bool scaleToFrequencies);
    HistogramChart(QObject *parent, const QString &title, const QVector<double> &values,
        int numberOfBins, const double &lowerBound, const double &upperBound,
        bool scaleToFrequencies);

    // Per bin, the count of lower edge <= v < upper edge, the last bin also taking the values up
    // to and including upperBound; or, with frequencies, these counts over their total.
    static QVector<double> binHeights(const QVector<double> &values, int numberOfBins,
        double lowerBound, double upperBound, bool scaleToFrequencies);

signals:
    void initializeChart(QString title, QStringList subsetIdentifiers,
        QVector<QVector<double>> valueVectors, int numberOfBins, double lowerBound,
        double upperBound, bool scaleToFrequencies);

private slots:
    void _initializeChart(QString title, QStringList subsetIdentifiers,
        QVector<QVector<double>> valueVectors, int numberOfBins, double lowerBound,
        double upperBound, bool scaleToFrequencies);
};

#endif // HISTOGRAMCHART_H
