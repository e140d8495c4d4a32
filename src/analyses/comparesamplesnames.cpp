/*
 * Maps the display names of statistical tests and meta-analysis methods to functions that create
 * them. Two constant tables hold the entries, and the name lists and lookups are derived from
 * them, so a table row is the one place where a name and its class meet. The creation functions
 * look up a name, call the function pointer of the matching entry and wrap the new object in a
 * shared pointer. An unknown name yields null, which callers must check for.
 */
#include "comparesamplesnames.h"

#include "barlettchisquared.h"
#include "brownforsythef.h"
#include "fishersmethod.h"
#include "fisherstrendmethod.h"
#include "ftestf.h"
#include "genericinversemethodwithfixedeffectmodel.h"
#include "genericinversemethodwithrandomeffectmodel.h"
#include "kolmogorovsmirnovz.h"
#include "kruskalwallischisquared.h"
#include "lancastersmethod.h"
#include "lancasterstrendmethod.h"
#include "levenef.h"
#include "liptaksmethod.h"
#include "liptakstrendmethod.h"
#include "mannwhitneyu.h"
#include "stouffersmethod.h"
#include "stoufferstrendmethod.h"
#include "studentt.h"
#include "vanderwaerdent.h"
#include "welcht.h"

namespace CompareSamplesNames {

namespace {

// Each test class gets its own instance with the same signature, so its address fits the function
// pointer of a table entry. The prototype is built without data.
template <template <typename> class Test> BaseStatisticalTest *prototypeOf()
{
    return new Test<double>();
}

// sampleCodes stays a non-const reference up to the test's constructor, so callers must supply a
// modifiable vector.
template <template <typename> class Test>
BaseStatisticalTest *testOf(const QVector<double> &values, QVector<unsigned int> &sampleCodes)
{
    return new Test<double>(values, sampleCodes);
}

template <class Method>
BaseMetaAnalysisTest *methodOf(const QVector<QSharedPointer<BaseStatisticalTest>> &tests)
{
    return new Method(tests);
}

// Takes a class template and leaves the choice of double to the two factories; the overload below
// takes an ordinary class instead.
template <template <typename> class Test>
StatisticalTestEntry entry(const char *name, bool offeredInList)
{
    return { QString::fromLatin1(name), offeredInList, &prototypeOf<Test>, &testOf<Test> };
}

template <class Method> MetaAnalysisEntry entry(const char *name)
{
    return { QString::fromLatin1(name), &methodOf<Method> };
}

} // namespace

// The table is built on the first call and lives until the program ends, so pointers to its
// entries stay valid. Row order is also the order of the name lists. Brown-Forsythe F alone is
// marked false: it can be found by name but is absent from statisticalTestNamesOfList().
const QVector<StatisticalTestEntry> &statisticalTests()
{
    static const QVector<StatisticalTestEntry> table {
        entry<StudentT>("Student T", true),
        entry<WelchT>("Welch T", true),
        entry<LeveneF>("Levene F", true),
        entry<MannWhitneyU>("Mann-Whitney U", true),
        entry<KolmogorovsmirnovZ>("Kolmogorov-Smirnov Z", true),
        entry<KruskalWallisChiSquared>("Kruskal-Wallis chi-squared", true),
        entry<BrownForsytheF>("Brown-Forsythe F", false),
        entry<BarlettChiSquared>("Bartlett chi-squared", true),
        entry<FTestF>("F-test F", true),
        entry<VanDerWaerdenT>("van der Waerden T", true),
    };
    return table;
}

const QVector<MetaAnalysisEntry> &metaAnalysisApproaches()
{
    static const QVector<MetaAnalysisEntry> table {
        entry<FishersMethod>("Fisher's method"),
        entry<FishersTrendMethod>("Fisher's trend method"),
        entry<StouffersMethod>("Stouffer's method"),
        entry<StouffersTrendMethod>("Stouffer's trend method"),
        entry<LiptaksMethod>("Liptak's method"),
        entry<LiptaksTrendMethod>("Liptak's trend method"),
        entry<LancastersMethod>("Lancaster's method"),
        entry<LancastersTrendMethod>("Lancaster's trend method"),
        entry<GenericInverseMethodWithFixedEffectModel>(
            "Generic inverse method with fixed effect model"),
        entry<GenericInverseMethodWithRandomEffectModel>(
            "Generic inverse method with fixed random model"),
    };
    return table;
}

namespace {

template <typename Entry, typename Keep> QStringList namesOf(const QVector<Entry> &table, Keep keep)
{
    QStringList names;
    for (const Entry &entry : table)
        if (keep(entry))
            names.append(entry.name);
    return names;
}

// Compares names exactly, so "student t" does not find "Student T". The loop must bind by
// reference, as the returned pointer has to refer to the table's own entry and not to a copy.
template <typename Entry> const Entry *entryNamed(const QVector<Entry> &table, const QString &name)
{
    for (const Entry &entry : table)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

} // namespace

QStringList statisticalTestNames()
{
    return namesOf(statisticalTests(), [](const StatisticalTestEntry &) { return true; });
}

// Gives nine of the ten test names, in table order.
QStringList statisticalTestNamesOfList()
{
    return namesOf(
        statisticalTests(), [](const StatisticalTestEntry &test) { return test.offeredInList; });
}

QStringList metaAnalysisApproachNames()
{
    return namesOf(metaAnalysisApproaches(), [](const MetaAnalysisEntry &) { return true; });
}

const StatisticalTestEntry *findStatisticalTest(const QString &name)
{
    return entryNamed(statisticalTests(), name);
}

const MetaAnalysisEntry *findMetaAnalysisApproach(const QString &name)
{
    return entryNamed(metaAnalysisApproaches(), name);
}

// The dialog relies on the null result for an unknown name to keep its previous prototype.
QSharedPointer<BaseStatisticalTest> createStatisticalTestPrototype(const QString &name)
{
    const StatisticalTestEntry *test = findStatisticalTest(name);
    return test ? QSharedPointer<BaseStatisticalTest>(test->createPrototype()) : nullptr;
}

QSharedPointer<BaseStatisticalTest> createStatisticalTest(
    const QString &name, const QVector<double> &values, QVector<unsigned int> &sampleCodes)
{
    const StatisticalTestEntry *test = findStatisticalTest(name);
    return test ? QSharedPointer<BaseStatisticalTest>(test->create(values, sampleCodes)) : nullptr;
}

// Searches only the meta-analysis table, so the name of a statistical test gives null here.
QSharedPointer<BaseMetaAnalysisTest> createMetaAnalysisTest(
    const QString &name, const QVector<QSharedPointer<BaseStatisticalTest>> &tests)
{
    const MetaAnalysisEntry *method = findMetaAnalysisApproach(name);
    return method ? QSharedPointer<BaseMetaAnalysisTest>(method->create(tests)) : nullptr;
}

} // namespace CompareSamplesNames
