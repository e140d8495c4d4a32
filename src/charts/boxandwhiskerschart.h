#ifndef BOXANDWHISKERSCHART_H
#define BOXANDWHISKERSCHART_H

#include "basechart.h"

#include <QStringList>
#include <QVector>

// One box series per variable, one box per subset (a category), and the points beyond the
// fences in the "outliers" and "suspected outliers" series.
class BoxAndWhiskersChart : public BaseChart
{
    Q_OBJECT

public:
    // data[i][j]: the values of variable i in subset j.
    BoxAndWhiskersChart(QObject *parent, const QString &title,
        const QStringList &variableIdentifiers, const QStringList &subsetIdentifiers,
        const QVector<QVector<QVector<double>>> &data);
    BoxAndWhiskersChart(QObject *parent, const QString &title, const QVector<double> &values);

    // Of the outliers' and suspected outliers' markers.
    static constexpr double markerSize = 5.0;
    // How many of the values the box of them draws as points beyond its fences. Any thread.
    static qint64 pointsBeyondFences(const QVector<double> &values);

signals:
    void initializeChart(QString title, QStringList variableIdentifiers,
        QStringList subsetIdentifiers, QVector<QVector<QVector<double>>> data);

private slots:
    void _initializeChart(QString title, QStringList variableIdentifiers,
        QStringList subsetIdentifiers, QVector<QVector<QVector<double>>> data);
};

#endif // BOXANDWHISKERSCHART_H
