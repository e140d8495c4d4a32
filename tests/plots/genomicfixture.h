#ifndef GENOMICFIXTURE_H
#define GENOMICFIXTURE_H

#include "itemlabelsfixture.h"
#include "plotresultitem.h"
#include "plotworkerrun.h"

#include <QImage>
#include <QSize>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QScatterSeries>

// Items i0 .. i(n-1) as columns with the column labels "chr", "bp" and "group" (an invalid
// variant or an empty group: no value); the variables TP53, A and B as rows, where TP53 holds
// 10 + j at item j (so a point's value names its item), A 110 + j and B 210 + j. Row label "name":
// TP53 "tumour  protein" (two blanks), A "a".
struct GenomicItem
{
    GenomicItem(const QVariant &chromosome = QVariant(), const QVariant &basepair = QVariant(),
        const QString &group = QString())
        : chromosome(chromosome)
        , basepair(basepair)
        , group(group)
    {
    }

    QVariant chromosome;
    QVariant basepair;
    QString group;
};

inline QSharedPointer<BaseDataset> makeGenomicDataset(const QList<GenomicItem> &genomicItems)
{
    QStringList items;
    QVector<double> tp53;
    QVector<double> a;
    QVector<double> b;
    ItemLabel chr { QStringLiteral("chr"), {} };
    ItemLabel bp { QStringLiteral("bp"), {} };
    ItemLabel group { QStringLiteral("group"), {} };
    for (int j = 0; j < genomicItems.size(); ++j) {
        const GenomicItem &item = genomicItems.at(j);
        items.append(QStringLiteral("i%1").arg(j));
        tp53.append(10 + j);
        a.append(110 + j);
        b.append(210 + j);
        if (item.chromosome.isValid())
            chr.values.append({ items.last(), item.chromosome });
        if (item.basepair.isValid())
            bp.values.append({ items.last(), item.basepair });
        if (!item.group.isEmpty())
            group.values.append({ items.last(), item.group });
    }
    auto dataset
        = makeItemDataset(items, { { "TP53", tp53 }, { "A", a }, { "B", b } }, { chr, bp, group });
    Annotations &variables = dataset->annotations(BaseMatrix::row);
    variables.appendValue("TP53", QString("name"), QVariant("tumour  protein"));
    variables.appendValue("A", QString("name"), QVariant("a"));
    return dataset;
}

// Per series its name and "item:x" for each point, the item read back from the value.
inline QStringList pointsOf(QtCharts::QChart *chart)
{
    QStringList series;
    if (!chart)
        return { QStringLiteral("no chart") };
    for (QtCharts::QAbstractSeries *abstract : chart->series()) {
        auto *scatter = qobject_cast<QtCharts::QScatterSeries *>(abstract);
        QStringList points;
        for (const QPointF &point : scatter->points())
            points.append(
                QStringLiteral("%1:%2").arg(int(point.y()) % 100 - 10).arg(point.x(), 0, 'g', 12));
        series.append(scatter->name() + QLatin1Char('|') + points.join(QLatin1Char(' ')));
    }
    return series;
}

// A record of either genomic command over every item of the dataset, with the variable TP53, the
// labels "chr" and "bp" and one plot per variable, exported as PNG when a directory is set.
template <typename Parameters>
Parameters genomicParametersFor(const QSharedPointer<BaseDataset> &dataset)
{
    Parameters p;
    p.baseDataset = dataset;
    p.orientation = BaseMatrix::row;
    p.annotationLabelDefiningChromosomeMapping = QStringLiteral("chr");
    p.annotationLabelDefiningBasepairMapping = QStringLiteral("bp");
    p.chartType = 1;
    p.plotMode = QStringLiteral("Each variable in seperate plot");
    p.typeOfPlot = QStringLiteral("Portable Network Graphics (*.png)");
    p.variableIdentifiersAndIndexes = { { "TP53" }, { 0 } };
    const int items = dataset->header(BaseMatrix::column).count(false);
    for (int j = 0; j < items; ++j) {
        p.itemIdentifiersAndIndexes.first.append(QStringLiteral("i%1").arg(j));
        p.itemIdentifiersAndIndexes.second.append(j);
    }
    return p;
}

inline QtCharts::QChart *chartOf(const PlotRun &run, int item = 0)
{
    auto *plot = qobject_cast<PlotResultItem *>(run.resultItems.value(item).data());
    return plot ? plot->chart().data() : nullptr;
}

inline QtCharts::QCategoryAxis *genomeAxisOf(QtCharts::QChart *chart)
{
    return chart ? qobject_cast<QtCharts::QCategoryAxis *>(chart->axes(Qt::Horizontal).value(0))
                 : nullptr;
}

inline QStringList itemNames(const PlotRun &run)
{
    QStringList names;
    for (const auto &item : run.resultItems)
        names.append(item->name());
    return names;
}

// Exports of 127 mm by 76 mm at 100 dpi: 500 by 299.21 pixels, rounded.
template <typename Parameters> void exportTo(Parameters &p, const QString &directory)
{
    p.exportDirectory = directory;
    p.widthOfPlot = 127;
    p.heightOfPlot = 76;
    p.dpiOfPlot = 100;
}
const QSize exportedSize(500, 299);

#endif // GENOMICFIXTURE_H
