/*
 * Checks the gene set enrichment worker at two levels: its static functions on small vectors with
 * results worked out by hand, and whole runs whose log, progress and output files are compared
 * with expected text. A whole run goes through Run, which keeps the temporary export directory,
 * the parameters and the record of the run together; a test alters the parameters first, starts
 * the worker, then reads files and log lines back. Permutation tests set a seed and compare
 * fractions within several binomial standard deviations. The tests near the end interrupt a run or
 * cap the file size, and look at what is left on disk.
 */
#include "dataset.h"
#include "genesetenrichmentanalysisworkerclass.h"
#include "genesetoutputfile.h"
#include "genesetworkerfixture.h"
#include "hangguard.h"

#include "io/filesizelimit.h"
#include "io/recordedworkerrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <mutex>
#include <random>

using Worker = GeneSetEnrichmentAnalysisWorkerClass;
using Parameters = Worker::Parameters;
using Element = Worker::EnrichmentDataElement;
using Change = std::function<void(Parameters &)>;
// Qt Test keeps data columns in QVariants, so a std::function needs this declaration before
// addColumn<Change> and QFETCH accept it. The alias above it is needed too, since the macro takes
// a plain type name.
Q_DECLARE_METATYPE(Change)

namespace {

// Serves as a missing value in the input data and, in two data tables, as an expected value with a
// meaning of its own. It never equals itself, so the tests ask std::isnan instead of comparing.
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// Ranked gene lists as rows, probes p1.. as columns with a match key ("symbol") and a name.
QSharedPointer<BaseDataset> makeDataset(const QVector<QVector<double>> &lists,
    const QStringList &symbols = { "A", "B", "C", "D", "E", "F" })
{
    // The values go in as rows named l1, l2 and so on, the probes as columns p1, p2 and so on. A
    // list therefore needs as many values as there are symbols, six by default.
    auto dataset = QSharedPointer<BaseDataset>(new Dataset<double>());
    QStringList probes;
    for (int i = 0; i < symbols.count(); ++i)
        probes.append("p" + QString::number(i + 1));
    dataset->header(BaseMatrix::column).append(probes);
    for (int j = 0; j < lists.count(); ++j)
        dataset->appendVector<double>("l" + QString::number(j + 1), lists.at(j), BaseMatrix::row);
    Annotations &annotations = dataset->annotations(BaseMatrix::column);
    for (int i = 0; i < probes.count(); ++i) {
        // A null symbol leaves the probe without a "symbol" annotation at all, which is how a test
        // gets probes with no match value. The "name" annotation is still written, as a bare "n".
        if (!symbols.at(i).isNull())
            annotations.appendValue(probes.at(i), QString("symbol"), QVariant(symbols.at(i)));
        annotations.appendValue(probes.at(i), QString("name"), QVariant("n" + symbols.at(i)));
    }
    return dataset;
}

// The directory, the parameters and the record live as long as the test's local variable, so the
// worker can use the address of the parameters and the files stay readable after the run.
struct Run
{
    QTemporaryDir directory;
    Parameters parameters;
    RecordedRun recorded;

    // The default lists mirror each other: D, E and F hold the top three places of l1 and the
    // bottom three of l2, so S1 gets z values of equal size and opposite sign. The tests below
    // also count on the limits the fixture sets: a set of 2 or 3 members is accepted, one of 1 or
    // 5 is not, and a minimum of 4 exceeds the maximum.
    Run()
    {
        setUpGeneSetRun(parameters, makeDataset({ { 1, 2, 3, 4, 5, 6 }, { 6, 5, 4, 3, 2, 1 } }),
            directory, "c2.cp.gmt", "S1\td1\tD\tE\tF\n", { { "l1", "l2" }, { 0, 1 } });
        parameters.d_testToDefineEnrichment = "Student T";
    }

    // Parameters have to be changed before this call. The prepare function receives the finished
    // worker just before it runs, which is where the permutation tests set the random seed.
    void start(std::function<void(Worker *)> prepare = {})
    {
        auto *worker = new Worker(nullptr, &parameters);
        if (prepare)
            prepare(worker);
        recorded = runRecorded(worker);
    }

    // The name is relative to the temporary directory, which is also the export directory, so a
    // file of the first database is read as "dataBase_1/...".
    QByteArray file(const QString &name) const
    {
        return readFile(directory.filePath(name));
    }
    QStringList errors() const
    {
        return recorded.linesOfType(LogListModel::Error);
    }
};

} // namespace

// Qt Test calls initTestCase first and then the private slots in the order declared here. A slot
// with the suffix _data fills the table for the slot of the same name, which then runs once per
// row.
class TestGeneSetEnrichmentWorker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void filterOutNaNsKeepsLabelsAligned();
    void sortedListDropsNaN();
    void metricsWithoutPermutations_data();
    void metricsWithoutPermutations();
    void empiricalValue_data();
    void empiricalValue();
    void permutationsMakeLargeMeanStrong_data();
    void permutationsMakeLargeMeanStrong();
    void checksRunInOrder_data();
    void checksRunInOrder();
    void duplicateMatchKeysAreListed();
    void writesTabDelimitedFiles();
    void writesJsonFiles();
    void emptyDatabaseGetsLabelsAndHeaders();
    void notANumberValuesAreCountedInOneWarning();
    void fisherPermutationsCompareTheZ_data();
    void fisherPermutationsCompareTheZ();
    void nullJobsPerDistinctSize_data();
    void nullJobsPerDistinctSize();
    void nullJobStopsAfterAList();
    void nullRoundsGiveTheMetric_data();
    void nullRoundsGiveTheMetric();
    void nullBlocksShareTheRounds_data();
    void nullBlocksShareTheRounds();
    void joinedBlocksAreOneSortedNull();
    void fileTextReadsAsTheStream_data();
    void fileTextReadsAsTheStream();
    void failedRowFileKeepsTheEarlierFile();
    void stopEndsTheRunAtEachCheckPoint_data();
    void stopEndsTheRunAtEachCheckPoint();
    void failedIndexCommitKeepsTheEarlierFile_data();
    void failedIndexCommitKeepsTheEarlierFile();
};

void TestGeneSetEnrichmentWorker::initTestCase()
{
    // Qt needs the type under this name to carry a log type as a signal argument through a queued
    // connection. The registration has to come before the first run emits a log line.
    qRegisterMetaType<LogListModel::Type>("LogListModel::Type");
}

// The NaN at place 1 takes its label with it, so the value 3 still belongs to label 1. Without
// this pairing, values would move between members and non-members in every metric.
void TestGeneSetEnrichmentWorker::filterOutNaNsKeepsLabelsAligned()
{
    QVector<unsigned int> labels { 0, 1, 1 };
    const auto kept = Worker::filterOutNaNs({ 1, notANumber, 3 }, labels);
    QCOMPARE(kept.first, (QVector<double> { 1, 3 }));
    QCOMPARE(kept.second, (QVector<unsigned int> { 0, 1 }));
}

void TestGeneSetEnrichmentWorker::sortedListDropsNaN()
{
    // A ranked list is made of pairs of original index and value, highest value first: 2 at index
    // 2, 1 at index 3, 0.5 at index 0. The NaN at index 1 has no rank and gets no entry.
    const Worker::RankedGenesList list = Worker::sortedRankedGenesList({ 0.5, notANumber, 2, 1 });
    QCOMPARE(list, (Worker::RankedGenesList { { 2, 2.0 }, { 3, 1.0 }, { 0, 0.5 } }));

    QVector<double> values { 1, notANumber, 3, notANumber, 2 };
    // Here the NaNs stay in the vector but move behind the numbers. A plain descending comparison
    // would not do, since NaN compares false with everything and std::sort needs a consistent
    // order.
    Worker::sortDescending(values);
    QCOMPARE(values.mid(0, 3), (QVector<double> { 3, 2, 1 }));
    QVERIFY(std::isnan(values.at(3)) && std::isnan(values.at(4)));

    // The last value of an element is its z and the first its gene set index. Ordered by |z|, -2.5
    // comes before 1.5, and the NaN goes to the end, giving indexes 2, 0, 1.
    QVector<Element> elements { { 0, 0, 0, 1, 1.5 }, { 1, 0, 0, 1, notANumber },
        { 2, 0, 0, 1, -2.5 } };
    Worker::sortByDescendingAbsoluteZ(elements);
    QCOMPARE(elements.at(0).geneSetIndex, 2);
    QCOMPARE(elements.at(1).geneSetIndex, 0);
    QCOMPARE(elements.at(2).geneSetIndex, 1);
}

// Up and down rows put the three members at the high or the low end of the same values, so a
// signed metric must change its sign and nothing else.
void TestGeneSetEnrichmentWorker::metricsWithoutPermutations_data()
{
    QTest::addColumn<QString>("test");
    QTest::addColumn<QVector<double>>("values"); // the first three are the members
    QTest::addColumn<double>("expected"); // NaN: only checked to be at least 0

    // t = 3/sqrt(2/3), 4 df, p = 0.0213116 from F(t) = 1/2 + t(t^2+6)/(2(t^2+4)^(3/2));
    // z = inverse normal of 1 - p/2 (Python statistics.NormalDist).
    QTest::newRow("student up") << "Student T" << QVector<double> { 4, 5, 6, 1, 2, 3 } << 2.302417;
    QTest::newRow("student down") << "Student T" << QVector<double> { 1, 2, 3, 4, 5, 6 }
                                  << -2.302417;
    // Equal variances: Welch's t and df equal Student's.
    QTest::newRow("welch up") << "Welch T" << QVector<double> { 4, 5, 6, 1, 2, 3 } << 2.302417;
    // Split at 3: p = 1/35 by enumeration of the 35 member sets; z as above.
    QTest::newRow("fisher up") << "Fisher exact" << QVector<double> { 5, 4, 3.5, 0, 1, -1, 0.5 }
                               << 2.189350;
    // With all three members below -3, the split on the negative side counts. The table is as
    // extreme as in the row above, so p is again 1/35 and just the sign differs.
    QTest::newRow("fisher down") << "Fisher exact"
                                 << QVector<double> { -5, -4, -3.5, 0, 1, -1, 0.5 } << -2.189350;
    // The four rows from here on have no reference value. NaN as the expected value selects the
    // check that the metric is not negative, and the direction of the members does not show in it.
    QTest::newRow("mann-whitney up")
        << "Mann-Whitney U" << QVector<double> { 4, 5, 6, 1, 2, 3 } << notANumber;
    QTest::newRow("mann-whitney down")
        << "Mann-Whitney U" << QVector<double> { 1, 2, 3, 4, 5, 6 } << notANumber;
    QTest::newRow("kolmogorov-smirnov up")
        << "Kolmogorov-Smirnov Z" << QVector<double> { 4, 5, 6, 1, 2, 3 } << notANumber;
    QTest::newRow("kolmogorov-smirnov down")
        << "Kolmogorov-Smirnov Z" << QVector<double> { 1, 2, 3, 4, 5, 6 } << notANumber;
}

void TestGeneSetEnrichmentWorker::metricsWithoutPermutations()
{
    QFETCH(QString, test);
    QFETCH(QVector<double>, values);
    QFETCH(double, expected);
    // Label 0 marks a member of the gene set and label 1 any other gene. Only the first three
    // values are members, whatever the length of the row, so the Fisher rows have four
    // non-members.
    QVector<unsigned int> labels(values.count(), 1);
    labels[0] = labels[1] = labels[2] = 0;
    // The second argument tells whether the metric is meant for permutations; false asks for the
    // value that goes into the files directly. The tests of the null distribution pass true.
    const Worker::RankingMetric metric = Worker::rankingMetric(test, false);
    QVERIFY(metric);
    const double value = metric(values, labels);
    // The comparison with 0 also fails for a NaN result, so this branch still catches a metric
    // that could not be calculated.
    if (std::isnan(expected))
        QVERIFY2(value >= 0.0, qPrintable(QString::number(value)));
    else
        QVERIFY2(std::abs(value - expected) < 1e-5, qPrintable(QString::number(value, 'g', 10)));

    // A NaN value drops out of the test with its label.
    values.append(notANumber);
    // The added label is 0, so the NaN would land among the members and spoil their mean or rank
    // sum. The same result as before shows that value and label were left out together.
    labels.append(0);
    QCOMPARE(metric(values, labels), value);
}

// The result is the share of the rounds whose null value is strictly weaker than x. For x = 4 the
// values 2 and 1 are below, the two ties do not count, and 2 / 10 gives 0.2. With
// smallerIsStronger the values strictly above x count instead: just 5 is above 4, giving 0.1.
void TestGeneSetEnrichmentWorker::empiricalValue_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<bool>("smallerIsStronger");
    QTest::addColumn<double>("expected");

    // Null row 5, 4, 4, 2, 1, NaN over 10 rounds.
    QTest::newRow("below 4") << 4.0 << false << 0.2;
    // |x| = 4.5 has 4, 4, 2 and 1 below it, so the result is 0.4. The value comes back without a
    // sign; the Fisher permutation test below shows that the files have it.
    QTest::newRow("below -4.5 uses |x|") << -4.5 << false << 0.4;
    QTest::newRow("below everything") << 0.5 << false << 0.0;
    // All five numbers are below 9, yet the result is 0.5 and not 1: the NaN round never counts as
    // weaker but stays in the divisor.
    QTest::newRow("above everything") << 9.0 << false << 0.5;
    QTest::newRow("above 4") << 4.0 << true << 0.1;
    QTest::newRow("above 0") << 0.0 << true << 0.5;
    QTest::newRow("above 9") << 9.0 << true << 0.0;
    QTest::newRow("NaN") << notANumber << false << notANumber;
}

void TestGeneSetEnrichmentWorker::empiricalValue()
{
    QFETCH(double, x);
    QFETCH(bool, smallerIsStronger);
    QFETCH(double, expected);
    // The row is in descending order with the NaN last, the same form that nullDistribution and
    // joinNullBlocks give. The number of rounds is passed apart from it, so the divisor is 10
    // although the row holds 6 places.
    const QVector<double> nullRow { 5, 4, 4, 2, 1, notANumber };
    const double value = Worker::empiricalValue(x, nullRow, 10, smallerIsStronger);
    if (std::isnan(expected))
        QVERIFY(std::isnan(value));
    else
        QCOMPARE(value, expected);
}

// Fisher exact is not in this table; it has a permutation test of its own further down, with
// values that pass its thresholds.
void TestGeneSetEnrichmentWorker::permutationsMakeLargeMeanStrong_data()
{
    QTest::addColumn<QString>("test");
    QTest::newRow("student") << "Student T";
    QTest::newRow("mann-whitney") << "Mann-Whitney U";
    QTest::newRow("kolmogorov-smirnov") << "Kolmogorov-Smirnov Z";
}

void TestGeneSetEnrichmentWorker::permutationsMakeLargeMeanStrong()
{
    QFETCH(QString, test);
    // 2 of the 20 equally likely member sets of 1..6 are as extreme as {4, 5, 6}: 0.9, with a
    // binomial standard deviation of about 0.007 over 2000 rounds.
    Run run;
    // One list is enough here, and the selection has to shrink with the dataset, because the
    // default one also names l2.
    run.parameters.d_dataset = makeDataset({ { 1, 2, 3, 4, 5, 6 } });
    run.parameters.d_selectedVariableIdentifiersAndIndexes = { { "l1" }, { 0 } };
    run.parameters.d_testToDefineEnrichment = test;
    run.parameters.d_performPermutations = true;
    run.parameters.d_numberOfPermutations = 2000;
    // The limit far exceeds the six probes. The progress maximum of 2000 checked below shows that
    // null distributions are built for the sizes that occur and not for the whole allowed range.
    run.parameters.d_maximumSizeOfGeneSet = 500;
    run.start([](Worker *worker) { worker->setRandomSeed(7); });
    QVERIFY(run.errors().isEmpty());
    // One null job, for size 3 only.
    QVERIFY(
        run.recorded.progress.contains("start 0 Constructing empirical null distributions 0 2000"));
    const QList<QByteArray> lines = run.file("1_zTransformedPValues.txt").split('\n');
    QCOMPARE(lines.count(), 4);
    const double value = lines.at(2).split('\t').value(2).toDouble();
    // The accepted distance of 0.03 is more than four standard deviations, so another seed should
    // rarely break the test, while a result that also counts ties or divides wrongly would fall
    // outside.
    QVERIFY2(std::abs(value - 0.9) <= 0.03, qPrintable(QString::number(value)));
}

// Most rows break two rules at once and expect the message of just one. This fixes the order of
// the checks: a row fails as soon as the later check of its pair runs first.
void TestGeneSetEnrichmentWorker::checksRunInOrder_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("errors"); // "<E>" stands for the export directory

    QTest::newRow("no directory") << Change([](Parameters &p) {
        // Without a directory the missing lists must go unreported. The next rows chain on in the
        // same way: lists before probes, probes before files, files before the size limits.
        p.d_exportDirectory.clear();
        p.d_selectedVariableIdentifiersAndIndexes = {};
    }) << QStringList { "no valid export directory : \"\"" };
    QTest::newRow("no lists") << Change([](Parameters &p) {
        p.d_selectedVariableIdentifiersAndIndexes = {};
        p.d_selectedItemIdentifiersAndIndexes = {};
    }) << QStringList { "no ranked gene lists selected" };
    QTest::newRow("no probes") << Change([](Parameters &p) {
        p.d_selectedItemIdentifiersAndIndexes = {};
        p.d_geneSetFiles.clear();
    }) << QStringList { "no probes/genes selected" };
    QTest::newRow("no files") << Change([](Parameters &p) {
        p.d_geneSetFiles.clear();
        p.d_minimumSizeOfGeneSet = 9;
    }) << QStringList { "no gene set definitions files selected" };
    QTest::newRow("file missing") << Change([](Parameters &p) {
        // Both files are missing, but the first one ends the check, so other.txt must not appear
        // among the errors.
        p.d_geneSetFiles.append(p.d_exportDirectory + "/none.txt");
        p.d_geneSetFiles.append(p.d_exportDirectory + "/other.txt");
    }) << QStringList { "no valid gene set definition file : \"<E>/none.txt\"" };
    QTest::newRow("minimum above maximum")
        << Change([](Parameters &p) {
               p.d_minimumSizeOfGeneSet = 4;
               // The second probe becomes another p1, which would be reported as a duplicate if
               // that check came before the size limits.
               p.d_selectedItemIdentifiersAndIndexes.first[1] = "p1";
           })
        << QStringList { "minimum number of genes in a gene set can not be higher than the "
                         "maximum number of genes" };
    QTest::newRow("duplicate probe identifiers") << Change([](Parameters &p) {
        p.d_selectedItemIdentifiersAndIndexes.first[1] = "p1";
        // Five probes remain after the two removals below, fewer than twice the minimum of 3. The
        // duplicate must be reported before that.
        p.d_minimumSizeOfGeneSet = 3;
        p.d_selectedItemIdentifiersAndIndexes.first.removeLast();
        p.d_selectedItemIdentifiersAndIndexes.second.removeLast();
    }) << QStringList { "duplicate probe/gene identifiers are not allowed" };
    QTest::newRow("three probes with minimum 2")
        << Change([](Parameters &p) {
               // Three is less than 2 * 2, and also less than the general minimum of 4. The factor
               // is reported, so it is checked before the general minimum.
               p.d_selectedItemIdentifiersAndIndexes = { { "p1", "p2", "p3" }, { 0, 1, 2 } };
           })
        << QStringList { "number of probe/gene identifiers should be at least a factor 2 higher "
                         "than the minimum number of genes in a gene set" };
    QTest::newRow("two probes with minimum 1") << Change([](Parameters &p) {
        p.d_selectedItemIdentifiersAndIndexes = { { "p1", "p2" }, { 0, 1 } };
        // With a minimum of 1, two probes satisfy the factor of 2, and the run gets as far as the
        // check for at least 4 probes. The missing search key, which would be the next fault,
        // stays unreported.
        p.d_minimumSizeOfGeneSet = 1;
        p.d_annotationLabelsDefiningSearchableKeys.clear();
    }) << QStringList { "number of probe/gene identifiers should be at least 4" };
    // Two probes without a match value both have the empty key; it is checked before the keys.
    QTest::newRow("two probes without match value")
        << Change([](Parameters &p) {
               p.d_dataset = makeDataset(
                   { { 1, 2, 3, 4, 5, 6 } }, { "A", QString(), "C", QString(), "E", "F" });
               p.d_annotationLabelsDefiningSearchableKeys.clear();
           })
        << QStringList { "detected duplicate identifiers for annotation label used to match "
                         "between geneset members and components",
               " -> 2", " -> 2" };
    // The unknown test is a second fault here, so the search keys are checked before the name of
    // the test.
    QTest::newRow("no searchable key") << Change([](Parameters &p) {
        p.d_annotationLabelsDefiningSearchableKeys.clear();
        p.d_testToDefineEnrichment = "nothing";
    }) << QStringList { "At least one annotation label is required to create searchable keys" };
    // Test names are matched with their exact case: "Welch T" is known, "welch t" is not.
    QTest::newRow("typed test in lower case")
        << Change([](Parameters &p) { p.d_testToDefineEnrichment = "welch t"; })
        << QStringList { "unknown test to define enrichment : \"welch t\"" };
}

void TestGeneSetEnrichmentWorker::checksRunInOrder()
{
    QFETCH(Change, change);
    QFETCH(QStringList, errors);
    Run run;
    change(run.parameters);
    run.start();
    QVERIFY(run.recorded.finished);
    QCOMPARE(run.recorded.title, QString("gene set enrichment analysis"));
    // The temporary path is not known while the table is filled, so the placeholder is replaced
    // once Run has made its directory.
    for (QString &error : errors)
        error.replace("<E>", run.directory.path());
    QCOMPARE(run.errors(), errors);
    // A run that fails a check still reports its title and its end, but logs no parameters and
    // writes nothing: the gene set file that Run put there remains the one entry of the directory.
    QVERIFY(run.recorded.linesOfType(LogListModel::Parameter).isEmpty());
    QCOMPARE(QDir(run.directory.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
        QStringList { "c2.cp.gmt" });
}

// The list of duplicates has a line per probe and not per key: "a" belongs to p1, p3 and p5 and is
// listed three times with its count. The unique keys b, c and d do not appear.
void TestGeneSetEnrichmentWorker::duplicateMatchKeysAreListed()
{
    Run run;
    run.parameters.d_dataset
        = makeDataset({ { 1, 2, 3, 4, 5, 6 } }, { "a", "b", "a", "c", "a", "d" });
    run.parameters.d_selectedVariableIdentifiersAndIndexes = { { "l1" }, { 0 } };
    run.start();
    QCOMPARE(run.errors(),
        (QStringList { "detected duplicate identifiers for annotation label used to match between "
                       "geneset members and components",
            "a -> 3", "a -> 3", "a -> 3" }));
}

void TestGeneSetEnrichmentWorker::writesTabDelimitedFiles()
{
    Run run;
    // List l1 holds a NaN for p2; list l2 ranks D, E, F at the bottom.
    run.parameters.d_dataset = makeDataset({ { 1, notANumber, 3, 4, 5, 6 }, { 6, 5, 4, 3, 2, 1 } });
    run.start();
    QVERIFY2(run.errors().isEmpty(), qPrintable(run.errors().join('\n')));

    // In the file the two annotation values of a probe are joined by six backslashes between
    // spaces; the C++ literal doubles them. The key of a gene set, checked further down, has
    // three.
    const QByteArray keyA = "A \\\\\\\\\\\\ nA";
    // The label of a database is its file name up to the first dot, so c2.cp.gmt becomes c2. Its
    // number counts from 1 and names the folder dataBase_1 and the file 1_zTransformedPValues.txt.
    QCOMPARE(run.file("dataBaseToIndex.txt"), QByteArray("c2\t1\n"));
    QCOMPARE(run.file("rankedGenesListIdentifierToIndex.txt"), QByteArray("l1\t1\nl2\t2\n"));
    QVERIFY(run.file("geneToIndex.txt").startsWith(keyA + "\t1\n"));
    const QByteArray rankHeader
        = "Metric\tRank from top\tPercentile from top\tRank from bottom\tPercentile from bottom\n";
    // n = 5 in l1: p2 is missing.
    QCOMPARE(run.file("sortedRankedGeneList_1.txt"),
        "Gene identifiers\t" + rankHeader
            + "F \\\\\\\\\\\\ nF\t6\t1\t0\t5\t1\n"
              "E \\\\\\\\\\\\ nE\t5\t2\t0.2\t4\t0.8\n"
              "D \\\\\\\\\\\\ nD\t4\t3\t0.4\t3\t0.6\n"
              "C \\\\\\\\\\\\ nC\t3\t4\t0.6\t2\t0.4\n"
            + keyA + "\t1\t5\t0.8\t1\t0.2\n");
    // p5 is at place 2 of l1 and place 5 of l2; N = 6 counts every probe.
    QCOMPARE(run.file("geneRankInfo_5.txt"),
        "Ranked genes list identifier\t" + rankHeader
            + "l1\t5\t2\t0.333333\t5\t0.833333\n"
              "l2\t2\t5\t0.833333\t2\t0.333333\n");
    // Probe p2 has no value in l1, so its file holds the row of l2 alone.
    QCOMPARE(run.file("geneRankInfo_2.txt"),
        "Ranked genes list identifier\t" + rankHeader + "l2\t5\t2\t0.333333\t5\t0.833333\n");
    // The rank files read the data one row per probe; a step of its own turns them back, one row
    // per list, before the tests below read them.
    const QStringList &progress = run.recorded.progress;
    // The entries are compared as whole texts, with the title, the minimum and the maximum of the
    // step. Rank info has one tick per probe, six in all.
    const int rankInfo = progress.indexOf("start 0 Exporting gene rank info 0 6");
    const int transposing = progress.indexOf("start 0 Transposing 0 0");
    QVERIFY2(rankInfo >= 0 && transposing > rankInfo, qPrintable(progress.join('\n')));
    // Transposing must begin right after the step before it has ended and must end without an
    // update in between, hence the checks of the entries on both sides.
    QCOMPARE(progress.at(transposing - 1), QStringLiteral("stop 0"));
    QCOMPARE(progress.at(transposing + 1), QStringLiteral("stop 0"));

    // Reference: Student t of {4, 5, 6} against {1, 3} (the NaN left out) and of {3, 2, 1}
    // against {6, 5, 4}; z from the closed-form t distributions, Python statistics.NormalDist.
    const QList<QByteArray> matrix = run.file("1_zTransformedPValues.txt").split('\n');
    QCOMPARE(matrix.count(), 4);
    QCOMPARE(matrix.at(0), QByteArray("GeneSet identifier\tGeneSet description\tl1\tl2"));
    QCOMPARE(matrix.at(1), QByteArray("S1\td1"));
    const QList<QByteArray> cells = matrix.at(2).split('\t');
    QCOMPARE(cells.mid(0, 2), (QList<QByteArray> { "S1", "d1" }));
    // The file has six significant digits, -2.30242, so the distance to -2.302417 is about 3e-6
    // and lies within the limit. Adding the reference instead of subtracting it checks the
    // negative sign as well.
    QVERIFY2(std::abs(cells.at(3).toDouble() + 2.302417) < 1e-5, cells.at(3));
    const double z1 = cells.at(2).toDouble();
    QVERIFY2(std::abs(z1 - 1.843057) < 1e-5, cells.at(2));

    // The index of a gene set starts at 0 in the tab-delimited file. The JSON form of the same
    // file starts at 1, as writesJsonFiles checks.
    QCOMPARE(run.file("dataBase_1/geneSetToIndex.txt"), QByteArray("S1 \\\\\\ d1\t0\n"));
    // The rows are ordered by descending |z|: l2 with 2.30242 comes before l1 with 1.843057,
    // although its z is negative.
    QVERIFY(run.file("dataBase_1/enrichmentGeneSet_1.txt")
                .startsWith("Ranked genes list identifier\tZ-score\nl2\t-2.30242\n"));
    QCOMPARE(run.file("dataBase_1/enrichmentRankedGenesList_2.txt"),
        QByteArray("Gene set identifier\tGene set description\tNumber of genes in gene set\t"
                   "Z-score\nS1\td1\t3\t-2.30242\n"));
    // Members appear in the order of their ranks in l2. The percentiles follow the sorted list
    // files and not the rank info: D at place 4 of 6 has (4 - 1) / 6 = 0.5 from the top and 3 / 6
    // = 0.5 from the bottom.
    QCOMPARE(run.file("dataBase_1/geneSet_1_rankedGenesList_2_geneSetMembersAndValues.txt"),
        "Gene identifiers\t" + rankHeader
            + "D \\\\\\\\\\\\ nD\t3\t4\t0.5\t3\t0.5\n"
              "E \\\\\\\\\\\\ nE\t2\t5\t0.666667\t2\t0.333333\n"
              "F \\\\\\\\\\\\ nF\t1\t6\t0.833333\t1\t0.166667\n");
}

void TestGeneSetEnrichmentWorker::writesJsonFiles()
{
    Run run;
    run.parameters.d_outputFormat = "JSON";
    // The first symbol holds a double quote and a backslash, the two printable characters that
    // JSON requires to be escaped. It is also a member of S2 below, so it has to match the gene
    // set file in its raw form.
    run.parameters.d_dataset = makeDataset(
        { { 1, 2, 3, 4, 5, 6 }, { 6, 5, 4, 3, 2, 1 } }, { "a\"b\\c", "B", "C", "D", "E", "F" });
    run.parameters.d_geneSetFiles = QStringList { writeFile(
        run.directory.filePath("sets.txt"), "S1\td1\tD\tE\tF\nS2\td2\tB\tC\ta\"b\\c\n") };
    run.start();
    QVERIFY2(run.errors().isEmpty(), qPrintable(run.errors().join('\n')));

    const QStringList files { "geneToIndex.json", "dataBaseToIndex.json",
        "rankedGenesListIdentifierToIndex.json", "sortedRankedGeneList_1.json",
        "geneRankInfo_1.json", "1_zTransformedPValues.json", "dataBase_1/geneSetToIndex.json",
        "dataBase_1/enrichmentRankedGenesList_1.json", "dataBase_1/enrichmentGeneSet_2.json",
        "dataBase_1/geneSet_2_rankedGenesList_1_geneSetMembersAndValues.json" };
    // Parsing comes first for a file of each kind, so a broken escape or a stray comma is reported
    // with the file name before single values are compared.
    for (const QString &name : files) {
        QJsonParseError error;
        QJsonDocument::fromJson(run.file(name), &error);
        QVERIFY2(
            error.error == QJsonParseError::NoError, qPrintable(name + ": " + error.errorString()));
    }
    QCOMPARE(run.file("dataBaseToIndex.json"),
        QByteArray("[\n\t{\n\t\t\"value\":1,\n\t\t\"label\":\"sets\"\n\t}\n]"));
    // The first probe keeps its quote and backslash through the escaping.
    const QJsonDocument sorted = QJsonDocument::fromJson(run.file("sortedRankedGeneList_1.json"));
    // The first probe has the lowest value of l1, so it stands in the last of the six rows.
    const QJsonValue last = sorted["rows"][5];
    // The expected id has the backslash of the symbol but not its double quote, and the joining
    // text comes out of the parser as three backslashes.
    QCOMPARE(last["id"].toString(), QString("ab\\c \\\\\\ nab\\c"));
    // The same probe has the number 1 in the sorted list and 0 in the members file below. One
    // counts from 1, the other from 0, so the two cannot be matched without a shift.
    QCOMPARE(last["geneIndex"].toInt(), 1);
    const QJsonDocument members = QJsonDocument::fromJson(
        run.file("dataBase_1/geneSet_2_rankedGenesList_1_geneSetMembersAndValues.json"));
    QCOMPARE(members["rows"][2]["geneIndex"].toInt(), 0);
    // 5/6 in the six significant digits of the file.
    QCOMPARE(members["rows"][2]["percentileFromTop"].toDouble(), 0.833333);

    // Reference: the Student t z of +-2.302417 above, written to six digits.
    QCOMPARE(run.file("1_zTransformedPValues.json"),
        QByteArray(
            "{\n\t\"columnLabels\": [\n\t\t\"l1\", \"l2\"\n],\n\t\"rowLabels\": [\n\t\t\"S1\", "
            "\"S2\"\n],\n\t\"data\": [\n\t\t{\"row\":0,\"column\":0,\"value\":2.30242},\n\t\t"
            "{\"row\":0,\"column\":1,\"value\":-2.30242},\n\t\t{\"row\":1,\"column\":0,"
            "\"value\":-2.30242},\n\t\t{\"row\":1,\"column\":1,\"value\":2.30242}\n\t]\n}"));
    const QJsonDocument index = QJsonDocument::fromJson(run.file("dataBase_1/geneSetToIndex.json"));
    QCOMPARE(index[0]["value"].toInt(), 1);
    QCOMPARE(index[0]["label"].toString(), QString("S1 \\\\\\ d1"));
}

// A database without an accepted gene set is not an error: its files are still written, with a
// header and no rows, in both formats.
void TestGeneSetEnrichmentWorker::emptyDatabaseGetsLabelsAndHeaders()
{
    for (const bool json : { false, true }) {
        Run run;
        run.parameters.d_outputFormat = json ? "JSON" : "Tab-delimited";
        // One member only: below the minimum, so no gene set is accepted.
        run.parameters.d_geneSetFiles
            = QStringList { writeFile(run.directory.filePath("few.txt"), "S1\td1\tD\n") };
        run.start();
        QVERIFY2(run.errors().isEmpty(), qPrintable(run.errors().join('\n')));
        if (json) {
            // An empty list still has its brackets with two newlines between them, which keeps the
            // file valid JSON for a reader that expects an array.
            QCOMPARE(run.file("dataBase_1/geneSetToIndex.json"), QByteArray("[\n\n]"));
            QCOMPARE(run.file("dataBase_1/enrichmentRankedGenesList_2.json"),
                QByteArray("{\"rows\": [\n\n]}"));
            QVERIFY(!QJsonDocument::fromJson(run.file("1_zTransformedPValues.json")).isNull());
        } else {
            QCOMPARE(run.file("dataBase_1/geneSetToIndex.txt"), QByteArray());
            QCOMPARE(run.file("dataBase_1/enrichmentRankedGenesList_2.txt"),
                QByteArray("Gene set identifier\tGene set description\tNumber of genes in gene "
                           "set\tZ-score\n"));
            QCOMPARE(run.file("1_zTransformedPValues.txt"),
                QByteArray("GeneSet identifier\tGeneSet description\tl1\tl2\n"));
        }
    }
}

void TestGeneSetEnrichmentWorker::notANumberValuesAreCountedInOneWarning()
{
    const QString prefix = QStringLiteral("the enrichment value is not a number for ");
    // Other warnings of a run are left out here, so the test depends just on the lines about NaN
    // results.
    const auto notANumberLines = [](const Run &run) {
        QStringList lines;
        for (const QString &line : run.recorded.linesOfType(LogListModel::Warning))
            if (line.contains(QLatin1String("not a number")))
                lines.append(line);
        return lines;
    };
    {
        // The default lists give a number for each pair, and then no such line may appear, not
        // even one with a count of zero.
        Run run;
        run.start();
        QVERIFY2(run.errors().isEmpty(), qPrintable(run.errors().join('\n')));
        QCOMPARE(notANumberLines(run), QStringList());
    }

    // S1 = {D, E, F} against {A, B, C}, Student T: the log2 of a zero count among the members
    // (their mean -inf, their variance inf - inf); the members' values all missing (no value on
    // their side); every value the same (t = 0 / 0); and one list of plain values.
    const double minusInfinity = -std::numeric_limits<double>::infinity();
    Run run;
    run.parameters.d_dataset = makeDataset(
        { { 1, 2, 3, minusInfinity, 5, 6 }, { 1, 2, 3, notANumber, notANumber, notANumber },
            { 4, 4, 4, 4, 4, 4 }, { 1, 2, 3, 4, 5, 6 } });
    // Run selects two lists by default, so the two added ones have to be selected by name and
    // index to take part.
    run.parameters.d_selectedVariableIdentifiersAndIndexes
        = { { "l1", "l2", "l3", "l4" }, { 0, 1, 2, 3 } };
    run.start();
    QVERIFY2(run.errors().isEmpty(), qPrintable(run.errors().join('\n')));
    // One line sums up the whole run, whatever the number of pairs, and its three reasons add up
    // to the count in front: 1 + 1 + 1 = 3 of 4.
    QCOMPARE(notANumberLines(run),
        QStringList { prefix
            + "3 of 4 pairs of gene set and ranked gene list (values not finite: 1, too few "
              "values: 1, zero variance: 1)" });
    // The files keep their form: NaN is 0 in the matrix, the plain list has its value.
    const QList<QByteArray> matrix = run.file("1_zTransformedPValues.txt").split('\n');
    QCOMPARE(matrix.count(), 4);
    QVERIFY2(matrix.at(2).startsWith("S1\td1\t0\t0\t0\t"), matrix.at(2));
    QVERIFY2(matrix.at(2).split('\t').last().toDouble() != 0.0, matrix.at(2));
}

void TestGeneSetEnrichmentWorker::fisherPermutationsCompareTheZ_data()
{
    QTest::addColumn<double>("sign"); // of the members' values: past +3 or past -3
    QTest::newRow("members past +3") << 1.0;
    QTest::newRow("members past -3") << -1.0;
}

void TestGeneSetEnrichmentWorker::fisherPermutationsCompareTheZ()
{
    QFETCH(double, sign);
    // The 4 members A-D alone pass the threshold of their side among 12 probes/genes: p = 1/495
    // (1 of the binom(12, 4) member sets), z = 3.087246 (inverse normal of 1 - p/2, Python
    // statistics.NormalDist), negated for the split at -3. Of the random sets of 4 only the same
    // one reaches that |z| (3 of the 4 give p = 33/495, z = 1.83; the other side's split passes
    // none), so 494/495 of the null lies strictly below it; binomial sd 0.001 over 2000 rounds.
    const QVector<double> values { 5 * sign, 6 * sign, 4 * sign, 7 * sign, 0, 1, -1, 0.5, 2, -2, 0,
        1 };
    const QStringList symbols { "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L" };
    // Both runs share data, gene set and seed and differ in the permutation switch. Without it the
    // cell is the z itself, with it the share of random sets that are weaker.
    const auto valuesOf = [&](bool permutations) {
        Run run;
        run.parameters.d_dataset = makeDataset({ values }, symbols);
        run.parameters.d_selectedVariableIdentifiersAndIndexes = { { "l1" }, { 0 } };
        QStringList probes;
        QList<int> indexes;
        for (int i = 0; i < symbols.count(); ++i) {
            probes.append("p" + QString::number(i + 1));
            indexes.append(i);
        }
        // The default selection covers six probes, so all twelve have to be named; otherwise the
        // counts behind 1/495 would not hold.
        run.parameters.d_selectedItemIdentifiersAndIndexes = { probes, indexes };
        run.parameters.d_geneSetFiles
            = QStringList { writeFile(run.directory.filePath("sets.txt"), "S1\td1\tA\tB\tC\tD\n") };
        // The set has 4 members, one more than the default maximum lets through.
        run.parameters.d_maximumSizeOfGeneSet = 4;
        run.parameters.d_testToDefineEnrichment = "Fisher exact";
        run.parameters.d_performPermutations = permutations;
        run.parameters.d_numberOfPermutations = 2000;
        run.start([](Worker *worker) { worker->setRandomSeed(5); });
        const QList<QByteArray> lines = run.file("1_zTransformedPValues.txt").split('\n');
        return lines.value(2).split('\t').value(2).toDouble();
    };
    const double z = valuesOf(false);
    QVERIFY2(std::abs(z - sign * 3.087246) < 1e-5, qPrintable(QString::number(z, 'g', 10)));
    const double permuted = valuesOf(true);
    // The sign of the z is put back on the share, so the row for -3 expects about -0.998.
    QVERIFY2(std::abs(permuted - sign * 494.0 / 495.0) <= 0.01,
        qPrintable(QString::number(permuted, 'g', 10)));
}

void TestGeneSetEnrichmentWorker::nullJobsPerDistinctSize_data()
{
    QTest::addColumn<QList<QByteArray>>("databases");
    QTest::addColumn<int>("rounds");
    // 20 rounds per distinct size of the accepted sets of all databases.
    QTest::newRow("two databases, one size")
        << QList<QByteArray> { "S1\td1\tD\tE\tF\n", "S2\td2\tA\tB\tC\n" } << 20;
    QTest::newRow("two sizes") << QList<QByteArray> { "S1\td1\tD\tE\tF\n", "S2\td2\tA\tB\n" } << 40;
    QTest::newRow("excluded set builds nothing")
        << QList<QByteArray> { "S1\td1\tD\tE\tF\nS2\td2\tA\tB\tC\tD\tE\n" } << 20;
}

// The maximum of the progress step shows how much work was planned: rounds times distinct sizes.
// Two databases that both have a set of 3 share one null of 20 rounds, while sizes 3 and 2 need
// 40. A set of 5 is over the maximum and adds nothing.
void TestGeneSetEnrichmentWorker::nullJobsPerDistinctSize()
{
    QFETCH(QList<QByteArray>, databases);
    QFETCH(int, rounds);
    Run run;
    run.parameters.d_performPermutations = true;
    run.parameters.d_geneSetFiles.clear();
    for (int d = 0; d < databases.count(); ++d)
        run.parameters.d_geneSetFiles.append(
            writeFile(run.directory.filePath(QString("db%1.txt").arg(d)), databases.at(d)));
    run.start([](Worker *worker) { worker->setRandomSeed(3); });
    QVERIFY2(run.errors().isEmpty(), qPrintable(run.errors().join('\n')));
    QVERIFY2(run.recorded.progress.contains(
                 QString("start 0 Constructing empirical null distributions 0 %1").arg(rounds)),
        qPrintable(run.recorded.progress.join('\n')));
    // Output files are numbered in the order of the gene set files, starting at 1, even where the
    // databases share a null distribution.
    for (int d = 0; d < databases.count(); ++d)
        QVERIFY(QFile::exists(
            run.directory.filePath(QString("%1_zTransformedPValues.txt").arg(d + 1))));
}

void TestGeneSetEnrichmentWorker::nullJobStopsAfterAList()
{
    const QVector<QVector<double>> data { { 1, 2, 3, 4, 5, 6 }, { 6, 5, 4, 3, 2, 1 } };
    std::mt19937 generator(5);
    std::mutex mutex;
    std::atomic<double> counter { 0.0 };
    // The context holds plain pointers to the data, generator, mutex and counter above, so these
    // have to outlive the calls. Neither prepared tests nor a thread are set at first.
    Worker::NullContext context;
    context.data = &data;
    context.metric = Worker::rankingMetric("Student T", true);
    context.numberOfProbes = 6;
    context.numberOfPermutations = 30;
    context.generator = &generator;
    context.mutex = &mutex;
    context.counter = &counter;

    // Without a stop: every round for every list, descending, one tick per round.
    const QVector<QVector<double>> rows = Worker::nullDistribution(context, { 3, 30 });
    QCOMPARE(rows.count(), 2);
    for (const QVector<double> &row : rows) {
        QCOMPARE(row.count(), 30);
        QVERIFY(std::is_sorted(row.cbegin(), row.cend(), std::greater<double>()));
        QVERIFY(row.last() >= 0.0);
    }
    QCOMPARE(counter.load(), 30.0);

    // Only a running thread takes an interruption request.
    QThread thread;
    thread.start();
    thread.requestInterruption();
    // The job itself runs in the thread of the test; the context just names the thread whose
    // interruption flag it looks at.
    context.thread = &thread;
    counter.store(0.0);
    const QVector<QVector<double>> stopped = Worker::nullDistribution(context, { 3, 30 });
    // Destroying a QThread that still runs ends the program, so the thread is stopped before any
    // of the checks can leave the function. The wait is bounded to keep a failure from hanging.
    thread.quit();
    QVERIFY(thread.wait(HangGuard::ms));
    QCOMPARE(stopped.count(), 2);
    // The stop is noticed between lists: the first list has its value of round one and the second
    // none. The round is incomplete, so the counter has no tick, and a caller must not take such
    // rows for a full null.
    QCOMPARE(stopped.at(0).count(), 1);
    QCOMPARE(stopped.at(1).count(), 0);
    QCOMPARE(counter.load(), 0.0);
}

void TestGeneSetEnrichmentWorker::nullRoundsGiveTheMetric_data()
{
    QTest::addColumn<QString>("test");
    QTest::addColumn<bool>("sharedTests");
    // The rows come from the worker's own list of names, so a test added there is compared here
    // too, with and without shared preparation.
    for (const QString &test : Worker::testNames()) {
        QTest::newRow(qPrintable(test + " own tests")) << test << false;
        QTest::newRow(qPrintable(test + " shared tests")) << test << true;
    }
}

// A null job may reach its values by a faster way than calling the metric per round. This test
// does the slow calculation beside it and asks for identical numbers, so a shortcut may not change
// even the last digit.
void TestGeneSetEnrichmentWorker::nullRoundsGiveTheMetric()
{
    QFETCH(QString, test);
    QFETCH(bool, sharedTests);
    // Ties, a NaN in the second list, and values past the Fisher thresholds of +-3.
    const QVector<QVector<double>> data {
        { 1, 2, 2, 4, 5, 6, 7, 3.5, -4, 9, 0.5, -1 },
        { 6, notANumber, 4, 3, 3, 1, -3.5, 8, 2, 0, 5, 7 },
    };
    const Worker::RankingMetric metric = Worker::rankingMetric(test, true);
    QVERIFY(metric);
    const int size = 4;
    const int rounds = 25;
    std::mt19937 generator(11);
    std::mutex mutex;
    Worker::NullContext context;
    context.data = &data;
    context.metric = metric;
    context.numberOfProbes = 12;
    context.numberOfPermutations = rounds;
    context.generator = &generator;
    context.mutex = &mutex;
    if (sharedTests) {
        // The preparation depends on data and metric but on no shuffle, which is why it can be
        // made once and handed to several jobs. It must exist for each test name in the table.
        context.prepared = Worker::prepareNull(data, metric);
        QVERIFY(context.prepared);
    }
    const QVector<QVector<double>> rows = Worker::nullDistribution(context, { size, rounds });

    // The same shuffles, each round's labels handed to the metric itself.
    std::mt19937 shared(11);
    // A job takes two numbers from the shared generator to seed an engine of its own. Braces
    // evaluate from left to right, so the draws come in the same order here. Any change to the
    // seeding in the job has to be repeated in these lines.
    std::seed_seq seed { shared(), shared() };
    std::mt19937 engine(seed);
    QVector<unsigned int> labels(12, 1);
    // The labels start with the members in front and are not reset between rounds: each shuffle
    // works on the result of the one before. Another starting order would give other member sets
    // from the same engine.
    std::fill(labels.begin(), labels.begin() + size, 0u);
    QVector<QVector<double>> expected(data.count());
    for (int round = 0; round < rounds; ++round) {
        // One shuffle serves all lists of a round, so it stands outside the inner loop. Shuffling
        // per list would use up the engine faster and part from the job after the first list.
        std::shuffle(labels.begin(), labels.end(), engine);
        for (int j = 0; j < data.count(); ++j)
            expected[j].append(std::abs(metric(data.at(j), labels)));
    }
    QCOMPARE(rows.count(), expected.count());
    for (int j = 0; j < expected.count(); ++j) {
        Worker::sortDescending(expected[j]);
        QCOMPARE(rows.at(j).count(), rounds);
        for (int r = 0; r < rounds; ++r) {
            const double a = rows.at(j).at(r);
            const double b = expected.at(j).at(r);
            // Two NaNs at the same place count as equal, which == would deny. Numbers are compared
            // exactly, not with the tolerance of QCOMPARE.
            QVERIFY2((std::isnan(a) && std::isnan(b)) || a == b,
                qPrintable(QString("list %1 place %2: %3 against %4").arg(j).arg(r).arg(a).arg(b)));
        }
    }
}

void TestGeneSetEnrichmentWorker::nullBlocksShareTheRounds_data()
{
    QTest::addColumn<QVector<int>>("sizes");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("blocksPerSize");
    QTest::addColumn<int>("minimumRounds");
    // 8 blocks per thread are wanted, 64 at 8 threads: 2 sizes of 2000 rounds allow at most
    // ceil(4000 / 64) = 63 rounds a block, but a block keeps 100: 20 blocks a size.
    QTest::newRow("few sizes split") << QVector<int> { 10, 20 } << 2000 << 8 << 20 << 100;
    // 3 sizes of 10000 rounds: ceil(30000 / 64) = 469 rounds a block or more, 21 blocks a size.
    QTest::newRow("rounds past the minimum") << QVector<int> { 10, 20, 30 } << 10000 << 8 << 21 << 100;
    // 100 sizes fill 64 blocks by themselves.
    QVector<int> many;
    for (int size = 1; size <= 100; ++size)
        many.append(size);
    QTest::newRow("many sizes stay whole") << many << 1000 << 8 << 1 << 100;
    // One thread wants 8 blocks: ceil(2000 / 8) = 250 rounds a block, which cuts 1000 rounds into
    // 4.
    QTest::newRow("one thread") << QVector<int> { 5, 6 } << 1000 << 1 << 4 << 100;
    // Two blocks of 199 rounds would fall below the minimum of 100, so the size stays in one
    // piece; the next row has just enough rounds for two.
    QTest::newRow("under twice the minimum stays whole") << QVector<int> { 3 } << 199 << 8 << 1 << 100;
    QTest::newRow("twice the minimum splits") << QVector<int> { 3 } << 200 << 8 << 2 << 100;
    // Zero rounds still give one block per size, so each size keeps a place in the joined result.
    QTest::newRow("no rounds") << QVector<int> { 3 } << 0 << 8 << 1 << 100;
    // ceil(200 / 64) = 4 rounds a block, raised to 25.
    QTest::newRow("smaller blocks of the rank test")
        << QVector<int> { 3, 4 } << 100 << 8 << 4 << 25;
}

// The blocks of a size stand next to each other in the order of the sizes, and block b of size k
// is found at k * blocksPerSize + b.
void TestGeneSetEnrichmentWorker::nullBlocksShareTheRounds()
{
    QFETCH(QVector<int>, sizes);
    QFETCH(int, rounds);
    QFETCH(int, threads);
    QFETCH(int, blocksPerSize);
    QFETCH(int, minimumRounds);
    const QVector<Worker::NullBlock> blocks
        = Worker::nullBlocks(sizes, rounds, threads, minimumRounds);
    QCOMPARE(blocks.count(), sizes.count() * blocksPerSize);
    int least = rounds;
    int most = 0;
    for (int k = 0; k < sizes.count(); ++k) {
        int sum = 0;
        for (int b = 0; b < blocksPerSize; ++b) {
            const Worker::NullBlock &block = blocks.at(k * blocksPerSize + b);
            QCOMPARE(block.size, sizes.at(k));
            sum += block.rounds;
            least = std::min(least, block.rounds);
            most = std::max(most, block.rounds);
        }
        QCOMPARE(sum, rounds);
    }
    // A size with fewer rounds than the minimum stays whole, so the smaller of the two is the
    // bound. The remainder is spread evenly: 10000 rounds in 21 blocks are 17 of 476 and 4 of 477.
    QVERIFY(least >= std::min(rounds, minimumRounds));
    QVERIFY(most - least <= 1);
}

void TestGeneSetEnrichmentWorker::joinedBlocksAreOneSortedNull()
{
    const QVector<Worker::NullBlock> blocks { { 3, 2 }, { 3, 2 }, { 4, 3 } };
    // The results run parallel to the blocks, and inside one there is a row per list. For size 3
    // the first list joins { 5, 1 } and { 4, NaN } to 5, 4, 1, NaN, and the second { 2, 0 } and {
    // 3, 1 } to 3, 2, 1, 0.
    const QList<QVector<QVector<double>>> results { { { 5, 1 }, { 2, 0 } },
        { { 4, notANumber }, { 3, 1 } }, { { 9, 8, 7 }, { 6, 5, 4 } } };
    const QHash<int, QVector<QVector<double>>> joined = Worker::joinNullBlocks(blocks, results);
    QCOMPARE(joined.count(), 2);
    const QVector<QVector<double>> three = joined.value(3);
    QCOMPARE(three.count(), 2);
    QCOMPARE(three.at(0).mid(0, 3), (QVector<double> { 5, 4, 1 }));
    QVERIFY(std::isnan(three.at(0).at(3)));
    QCOMPARE(three.at(1), (QVector<double> { 3, 2, 1, 0 }));
    // Size 4 has a single block, whose rows come through unchanged.
    QCOMPARE(joined.value(4), results.at(2));
}

void TestGeneSetEnrichmentWorker::fileTextReadsAsTheStream_data()
{
    QTest::addColumn<double>("value");
    QTest::newRow("third") << 1.0 / 3.0;
    QTest::newRow("percentile") << 0.75;
    QTest::newRow("rank") << 20000.0;
    // Six significant digits cannot hold this number, so the text changes to an exponent:
    // 1.23457e+06. In the next row the rounding itself causes the change, since 999999.5 becomes
    // 1e+06.
    QTest::newRow("seven digits") << 1234567.0;
    QTest::newRow("rounds up to an exponent") << 999999.5;
    QTest::newRow("small") << 1e-5;
    QTest::newRow("negative small") << -0.000123456789;
    QTest::newRow("subnormal") << 4.9e-324;
    QTest::newRow("large") << 1e300;
    QTest::newRow("negative zero") << -0.0;
    QTest::newRow("NaN") << notANumber;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
}

void TestGeneSetEnrichmentWorker::fileTextReadsAsTheStream()
{
    QFETCH(double, value);
    // The other gene-set files go through a UTF-8 text stream; these must read the same.
    const QString text = QString::fromUtf8("k\xC3\xA4\xE2\x82\xAC\xF0\x9D\x84\x9E\\x");
    QByteArray expected;
    {
        // The stream buffers its output and writes it to the byte array at the latest when it is
        // destroyed, so it has a block of its own that ends before the comparison.
        QTextStream out(&expected);
        out.setCodec("UTF-8");
        out.setRealNumberNotation(QTextStream::SmartNotation);
        out.setRealNumberPrecision(6);
        out << "id\t" << text << '\t' << value << '\t' << -42 << '\n';
    }
    GeneSetFileText out;
    out << "id\t" << text << '\t' << value << '\t' << -42 << '\n';
    QCOMPARE(out.bytes(), expected);
}

void TestGeneSetEnrichmentWorker::failedRowFileKeepsTheEarlierFile()
{
    Run run;
    // The earlier content is longer than the limit and has to be written before the limit is set.
    // It differs from any real output, so a partial overwrite would show.
    const QByteArray earlier(200, 'x');
    const QString path = run.directory.filePath("geneRankInfo_1.txt");
    QCOMPARE(writeFile(path, earlier), path);
    {
        // The header alone is longer.
        FileSizeLimit limit(64);
        QVERIFY(limit.isSet());
        run.start();
    }
    QVERIFY(run.recorded.finished);
    // Exactly one error may name this path. The filter leaves room for other lines, which are
    // printed if the check fails.
    QVERIFY2(run.errors().filter("could not write file \"" + path + "\" : ").count() == 1,
        qPrintable(run.errors().join('\n')));
    QCOMPARE(run.file("geneRankInfo_1.txt"), earlier);
    QVERIFY(!QFileInfo::exists(run.directory.filePath("geneRankInfo_2.txt")));
}

// Each row names a moment in the progress record, the files that must exist by then and those that
// must not. Together they show how far a run still gets after the request before it looks at it.
void TestGeneSetEnrichmentWorker::stopEndsTheRunAtEachCheckPoint_data()
{
    QTest::addColumn<QString>("step"); // the last progress start when the stop comes
    QTest::addColumn<QString>("at"); // the progress entry it comes at
    QTest::addColumn<bool>("permutations");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<bool>("indexCommitted"); // dataBaseToIndex replaced the earlier file

    QTest::newRow("key mapping") << "start 0 Constructing probe/gene identifier to index mapping"
                                 << "start" << false << QStringList()
                                 << QStringList { "geneToIndex.txt" } << false;
    // The reader fails, and the index of the files read so far is not committed.
    QTest::newRow("reader") << "start 1 Importing gene set file"
                            << "start" << false << QStringList { "geneToIndex.txt" }
                            << QStringList { "rankedGenesListIdentifierToIndex.txt" } << false;
    QTest::newRow("fetching data")
        << "start 0 Fetching data"
        << "start" << false << QStringList { "rankedGenesListIdentifierToIndex.txt" }
        << QStringList { "sortedRankedGeneList_1.txt" } << true;
    // The first update of this step comes after one list, so the stop falls between the files of
    // list 1 and list 2. The next row stops at the start, and one rank file is still written
    // before the request is seen.
    QTest::newRow("sorting") << "start 0 Sorting ranked genes lists"
                             << "update 0 1" << false
                             << QStringList { "sortedRankedGeneList_1.txt" }
                             << QStringList { "sortedRankedGeneList_2.txt" } << true;
    QTest::newRow("rank info") << "start 0 Exporting gene rank info"
                               << "start" << false << QStringList { "geneRankInfo_1.txt" }
                               << QStringList { "geneRankInfo_2.txt" } << true;
    // This step exists only with permutations. All six rank files are complete by then, and the
    // folder of the database has not been made.
    QTest::newRow("null step") << "start 0 Constructing empirical null distributions"
                               << "start" << true << QStringList { "geneRankInfo_6.txt" }
                               << QStringList { "dataBase_1" } << true;
    // The jobs write their members files, then skip the perspective file; no database files
    // follow.
    QTest::newRow("gene-set jobs")
        << "start 0 Processing gene set databases"
        << "start" << false
        << QStringList { "dataBase_1/geneSet_1_rankedGenesList_2_geneSetMembersAndValues.txt" }
        << QStringList { "dataBase_1/enrichmentGeneSet_1.txt", "1_zTransformedPValues.txt",
               "dataBase_1/geneSetToIndex.txt", "dataBase_1/enrichmentRankedGenesList_1.txt" }
        << true;
}

void TestGeneSetEnrichmentWorker::stopEndsTheRunAtEachCheckPoint()
{
    QFETCH(QString, step);
    QFETCH(QString, at);
    QFETCH(bool, permutations);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QFETCH(bool, indexCommitted);
    Run run;
    const QByteArray earlier = "earlier\n";
    // A file with known content stands in the place of the index. Whether it is still there at the
    // end tells if the run had committed its own index before the stop.
    writeFile(run.directory.filePath("dataBaseToIndex.txt"), earlier);
    run.parameters.d_performPermutations = permutations;
    auto *worker = new Worker(nullptr, &run.parameters);
    bool stopped = false;
    // The worker is made by hand because the observer has to be passed to runRecorded; it sees the
    // record so far. Searching backwards finds the latest start even when updates have followed
    // it.
    run.recorded = runRecorded(worker, [&](const RecordedRun &recorded) {
        QString lastStart;
        for (auto entry = recorded.progress.crbegin(); entry != recorded.progress.crend(); ++entry)
            if (entry->startsWith("start ")) {
                lastStart = *entry;
                break;
            }
        // With an empty record lastStart is empty and cannot match a step, so last() is not called
        // on an empty list. The flag keeps the request to a single one.
        if (!stopped && lastStart.startsWith(step) && recorded.progress.last().startsWith(at)) {
            stopped = true;
            // The request goes to the thread that runs this callback, so it has an effect only if
            // that is the thread whose flag the worker looks at.
            QThread::currentThread()->requestInterruption();
        }
    });
    QVERIFY(run.recorded.finished);
    // Fails if the step never came, for instance after its title was changed. Otherwise the run
    // would finish normally and the file checks would mislead.
    QVERIFY(stopped);
    // A stop on request is not an error and must not be logged as one.
    QCOMPARE(run.errors(), QStringList());
    for (const QString &name : present)
        QVERIFY2(QFileInfo::exists(run.directory.filePath(name)), qPrintable(name));
    for (const QString &name : absent)
        QVERIFY2(!QFileInfo::exists(run.directory.filePath(name)), qPrintable(name));
    QCOMPARE(run.file("dataBaseToIndex.txt"), indexCommitted ? QByteArray("c2\t1\n") : earlier);
}

void TestGeneSetEnrichmentWorker::failedIndexCommitKeepsTheEarlierFile_data()
{
    QTest::addColumn<QString>("setFile");
    QTest::addColumn<QByteArray>("sets");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("absent");
    // Under a limit of 64 bytes only the index named grows past it, by a long label.
    QTest::newRow("run index") << QString(70, 'x') + ".gmt" << QByteArray("S1\td1\tD\tE\tF\n")
                               << "dataBaseToIndex.txt"
                               << "rankedGenesListIdentifierToIndex.txt";
    // Here the run index is short, and the description of 80 characters pushes the one line of the
    // gene set index past the limit.
    QTest::newRow("database index") << "c2.gmt"
                                    << "S1\t" + QByteArray(80, 'd') + "\tD\tE\tF\n"
                                    << "dataBase_1/geneSetToIndex.txt"
                                    << "dataBase_1/enrichmentRankedGenesList_1.txt";
}

void TestGeneSetEnrichmentWorker::failedIndexCommitKeepsTheEarlierFile()
{
    QFETCH(QString, setFile);
    QFETCH(QByteArray, sets);
    QFETCH(QString, failing);
    QFETCH(QString, absent);
    Run run;
    // The gene set file can be longer than 64 bytes itself, so it is written before the limit
    // applies.
    run.parameters.d_geneSetFiles
        = QStringList { writeFile(run.directory.filePath(setFile), sets) };
    // The earlier file of the second row lies in the database folder, which the run would make
    // later than it is needed here.
    QVERIFY(QDir(run.directory.path()).mkpath("dataBase_1"));
    const QByteArray earlier(200, 'x');
    const QString path = run.directory.filePath(failing);
    QCOMPARE(writeFile(path, earlier), path);
    {
        FileSizeLimit limit(64);
        QVERIFY(limit.isSet());
        run.start();
    }
    QVERIFY(run.recorded.finished);
    const QStringList errors = run.errors();
    QVERIFY(!errors.isEmpty());
    // The failed index has to be the last error, and the file that would follow it is absent: the
    // run does not go on after an index that could not be written.
    QVERIFY2(errors.last().startsWith("could not write file \"" + path + "\" : "),
        qPrintable(errors.join('\n')));
    QCOMPARE(run.file(failing), earlier);
    QVERIFY(!QFileInfo::exists(run.directory.filePath(absent)));
}

// The tests need an event loop for the workers but no display, so a QCoreApplication is enough.
// The moc output is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestGeneSetEnrichmentWorker)
#include "tst_genesetenrichmentworker.moc"
