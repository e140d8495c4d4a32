#ifndef COMPARESAMPLESNAMES_H
#define COMPARESAMPLESNAMES_H

#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

class BaseMetaAnalysisTest;
class BaseStatisticalTest;

// The names under which the compare-samples command offers its tests and meta-analysis methods,
// each with its class. A name is matched exactly and case-sensitively; two of them differ from
// the display name of the class they make ("Bartlett chi-squared", "Generic inverse method with
// fixed random model").
namespace CompareSamplesNames {

struct StatisticalTestEntry
{
    QString name;
    // Listed in the dialog's drop-down; the others are reached by typing.
    bool offeredInList;
    // A test that holds no values and carries the class's descriptors.
    BaseStatisticalTest *(*createPrototype)();
    // Keeps a reference to sampleCodes, which the caller keeps alive and in place.
    BaseStatisticalTest *(*create)(
        const QVector<double> &values, QVector<unsigned int> &sampleCodes);
};

struct MetaAnalysisEntry
{
    QString name;
    // Keeps a reference to the tests vector, which the caller keeps alive and in place.
    BaseMetaAnalysisTest *(*create)(const QVector<QSharedPointer<BaseStatisticalTest>> &tests);
};

// The ten tests, in the order of the dialog's completer.
const QVector<StatisticalTestEntry> &statisticalTests();
// The ten methods, in the order of the dialog's box.
const QVector<MetaAnalysisEntry> &metaAnalysisApproaches();

QStringList statisticalTestNames();
QStringList statisticalTestNamesOfList();
QStringList metaAnalysisApproachNames();

// Null when the name is none of the ten.
const StatisticalTestEntry *findStatisticalTest(const QString &name);
const MetaAnalysisEntry *findMetaAnalysisApproach(const QString &name);

// Null when the name is none of the ten.
QSharedPointer<BaseStatisticalTest> createStatisticalTestPrototype(const QString &name);
QSharedPointer<BaseStatisticalTest> createStatisticalTest(
    const QString &name, const QVector<double> &values, QVector<unsigned int> &sampleCodes);
QSharedPointer<BaseMetaAnalysisTest> createMetaAnalysisTest(
    const QString &name, const QVector<QSharedPointer<BaseStatisticalTest>> &tests);

} // namespace CompareSamplesNames

#endif // COMPARESAMPLESNAMES_H
