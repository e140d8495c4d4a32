// The gene-set enrichment worker's permutation nulls ("Student T" and "Mann-Whitney U") on the
// pool at one and at all threads, against a plain single-threaded loop of the same arithmetic
// over the same shuffled labels; and its members and gene rank files against std::ofstream
// writing the same bytes.
#include "benchratioreporter.h"
#include "genesetenrichmentanalysisworkerclass.h"

#include <QDir>
#include <QMutex>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QVector>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using Worker = GeneSetEnrichmentAnalysisWorkerClass;

const int probes = 20000;
const int lists = 10;
const int rounds = 100;
const QVector<int> sizes { 10, 25, 50, 100, 150, 200, 300, 500 };

const QVector<QVector<double>> &listData()
{
    static const QVector<QVector<double>> rows = [] {
        std::mt19937 engine(4711);
        std::normal_distribution<double> normal(0.0, 1.0);
        QVector<QVector<double>> r(lists, QVector<double>(probes));
        for (QVector<double> &row : r)
            for (double &v : row)
                v = normal(engine);
        return r;
    }();
    return rows;
}

struct NullTask
{
    using result_type = QVector<QVector<double>>;
    const Worker::NullContext *context;
    result_type operator()(int size) const
    {
        return Worker::nullDistribution(*context, size);
    }
};

// range(0): 0 "Student T", 1 "Mann-Whitney U"; range(1): pool threads.
void BM_Null(benchmark::State &state)
{
    QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(1)));
    std::mt19937 generator(1);
    QMutex mutex;
    std::atomic<double> counter { 0.0 };
    Worker::NullContext context;
    context.data = &listData();
    context.metric = Worker::rankingMetric(
        state.range(0) == 0 ? QStringLiteral("Student T") : QStringLiteral("Mann-Whitney U"), true);
    context.numberOfProbes = probes;
    context.numberOfPermutations = rounds;
    context.generator = &generator;
    context.mutex = &mutex;
    context.counter = &counter;
    for (auto _ : state) {
        QFuture<QVector<QVector<double>>> future
            = QtConcurrent::mapped(sizes, NullTask { &context });
        future.waitForFinished();
        benchmark::DoNotOptimize(future.resultAt(0));
    }
}

// The values that are not NaN with their labels, as the metric sees them.
void keepNumbers(const QVector<double> &values, const QVector<unsigned int> &labels,
    std::vector<double> &kept, std::vector<unsigned int> &keptLabels)
{
    kept.clear();
    keptLabels.clear();
    kept.reserve(values.size());
    keptLabels.reserve(values.size());
    for (int i = 0; i < values.size(); ++i)
        if (!std::isnan(values[i])) {
            kept.push_back(values[i]);
            keptLabels.push_back(labels[i]);
        }
}

double pooledT(const QVector<double> &values, const QVector<unsigned int> &labels)
{
    std::vector<double> kept;
    std::vector<unsigned int> keptLabels;
    keepNumbers(values, labels, kept, keptLabels);
    double sum[2] = { 0.0, 0.0 };
    double squares[2] = { 0.0, 0.0 };
    double n[2] = { 0.0, 0.0 };
    for (size_t i = 0; i < kept.size(); ++i) {
        sum[keptLabels[i]] += kept[i];
        squares[keptLabels[i]] += kept[i] * kept[i];
        ++n[keptLabels[i]];
    }
    double mean[2];
    double variance[2];
    for (int g = 0; g < 2; ++g) {
        mean[g] = sum[g] / n[g];
        variance[g] = (squares[g] - sum[g] * sum[g] / n[g]) / (n[g] - 1.0);
    }
    const double pooled
        = ((n[1] - 1.0) * variance[1] + (n[0] - 1.0) * variance[0]) / (n[0] + n[1] - 2.0);
    return (mean[0] - mean[1]) / std::sqrt((1.0 / n[1] + 1.0 / n[0]) * pooled);
}

// min(U_A, U_B) from average ranks, ranked on every call.
double mannWhitneyU(const QVector<double> &values, const QVector<unsigned int> &labels)
{
    std::vector<double> kept;
    std::vector<unsigned int> keptLabels;
    keepNumbers(values, labels, kept, keptLabels);
    const int count = int(kept.size());
    std::vector<int> order(count);
    for (int i = 0; i < count; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&kept](int a, int b) { return kept[a] < kept[b]; });
    double rankSum0 = 0.0;
    double n0 = 0.0;
    for (int i = 0; i < count;) {
        int j = i + 1;
        while (j < count && kept[order[j]] == kept[order[i]])
            ++j;
        const double rank = 0.5 * (i + 1 + j);
        for (int k = i; k < j; ++k)
            if (keptLabels[order[k]] == 0) {
                rankSum0 += rank;
                ++n0;
            }
        i = j;
    }
    const double n1 = count - n0;
    const double u0 = rankSum0 - n0 * (n0 + 1.0) / 2.0;
    return std::min(u0, n0 * n1 - u0);
}

void BM_NullReference(benchmark::State &state)
{
    const auto metric = state.range(0) == 0 ? pooledT : mannWhitneyU;
    const QVector<QVector<double>> &data = listData();
    std::mt19937 generator(1);
    for (auto _ : state) {
        for (const int size : sizes) {
            QVector<unsigned int> labels(probes, 1);
            for (int i = 0; i < size; ++i)
                labels[i] = 0;
            QVector<QVector<double>> rows(lists);
            for (int round = 0; round < rounds; ++round) {
                std::shuffle(labels.begin(), labels.end(), generator);
                for (int j = 0; j < lists; ++j)
                    rows[j].append(std::abs(metric(data.at(j), labels)));
            }
            for (QVector<double> &row : rows)
                std::sort(row.begin(), row.end(), std::greater<double>());
            benchmark::DoNotOptimize(rows);
        }
    }
}

const int files = 2000;
const int listLength = 1000;
const int membersPerSet = 50;

// One sorted list of listLength probes/genes, 2000 sets of 50 of them, and per gene the values
// and ranks in ten lists.
struct WriterFixture
{
    Worker::Parameters parameters;
    Worker *worker = nullptr;
    Worker::RankedGenesList list;
    QVector<QSet<QString>> memberSets;
    QVector<QVector<double>> perGene;
    QVector<QVector<int>> geneRanks;
    // The same as plain strings for the reference.
    std::vector<std::string> keys;
    std::vector<std::unordered_set<std::string>> memberKeys;
    std::vector<std::string> listIdentifiers;

    WriterFixture()
    {
        for (int j = 0; j < lists; ++j) {
            parameters.d_selectedVariableIdentifiersAndIndexes.first.append(
                QStringLiteral("list%1").arg(j + 1));
            parameters.d_selectedVariableIdentifiersAndIndexes.second.append(j);
            listIdentifiers.push_back("list" + std::to_string(j + 1));
        }
        worker = new Worker(nullptr, &parameters);
        std::mt19937 engine(7);
        std::normal_distribution<double> normal(0.0, 1.0);
        for (int g = 0; g < listLength; ++g) {
            const QString identifier = QStringLiteral("GENE%1").arg(g);
            worker->d_identifiers.append(identifier);
            worker->d_searchableKeys.append(
                identifier + QStringLiteral(" \\\\\\\\\\\\ gene ") + QString::number(g));
            keys.push_back(worker->d_searchableKeys.last().toStdString());
            list.append({ g, 3.0 - 6.0 * g / listLength });
        }
        std::vector<int> pick(listLength);
        for (int g = 0; g < listLength; ++g)
            pick[g] = g;
        for (int s = 0; s < files; ++s) {
            std::shuffle(pick.begin(), pick.end(), engine);
            QSet<QString> members;
            std::unordered_set<std::string> plain;
            for (int m = 0; m < membersPerSet; ++m) {
                members.insert(worker->d_identifiers.at(pick[m]));
                plain.insert(worker->d_identifiers.at(pick[m]).toStdString());
            }
            memberSets.append(members);
            memberKeys.push_back(plain);
        }
        perGene = QVector<QVector<double>>(files, QVector<double>(lists));
        geneRanks = QVector<QVector<int>>(files, QVector<int>(lists));
        for (int g = 0; g < files; ++g)
            for (int j = 0; j < lists; ++j) {
                perGene[g][j] = normal(engine);
                geneRanks[g][j] = 1 + int(engine() % files);
            }
    }
    ~WriterFixture()
    {
        delete worker;
    }
};

WriterFixture &writerFixture()
{
    static WriterFixture fixture;
    return fixture;
}

const char rankHeaderTail[]
    = "Metric\tRank from top\tPercentile from top\tRank from bottom\tPercentile from bottom\n";

void BM_MembersFiles(benchmark::State &state)
{
    WriterFixture &f = writerFixture();
    QTemporaryDir directory;
    for (auto _ : state)
        for (int s = 0; s < files; ++s)
            f.worker->writeGeneSetMembersToFile_tabDelimited(
                s, 0, f.memberSets.at(s), f.list, directory.path());
}

void BM_MembersFilesReference(benchmark::State &state)
{
    WriterFixture &f = writerFixture();
    QTemporaryDir directory;
    const std::string base = directory.path().toStdString();
    for (auto _ : state)
        for (int s = 0; s < files; ++s) {
            std::ofstream out(base + "/geneSet_" + std::to_string(s + 1)
                + "_rankedGenesList_1_geneSetMembersAndValues.txt");
            out << "Gene identifiers\t" << rankHeaderTail;
            const double n = f.list.count();
            for (int p = 0; p < f.list.count(); ++p) {
                const int g = f.list.at(p).first;
                if (!f.memberKeys[s].count(f.worker->d_identifiers.at(g).toStdString()))
                    continue;
                out << f.keys[g] << '\t' << f.list.at(p).second << '\t' << p + 1 << '\t' << p / n
                    << '\t' << n - p << '\t' << (n - p) / n << '\n';
            }
        }
}

void BM_GeneRankFiles(benchmark::State &state)
{
    WriterFixture &f = writerFixture();
    QTemporaryDir directory;
    for (auto _ : state)
        for (int g = 0; g < files; ++g)
            f.worker->writeGeneRankInfoToFile_tabDelimited(
                g, f.perGene, f.geneRanks, directory.path());
}

void BM_GeneRankFilesReference(benchmark::State &state)
{
    WriterFixture &f = writerFixture();
    QTemporaryDir directory;
    const std::string base = directory.path().toStdString();
    for (auto _ : state)
        for (int g = 0; g < files; ++g) {
            std::ofstream out(base + "/geneRankInfo_" + std::to_string(g + 1) + ".txt");
            out << "Ranked genes list identifier\t" << rankHeaderTail;
            const QVector<double> &values = f.perGene.at(g);
            std::vector<int> order(lists);
            for (int j = 0; j < lists; ++j)
                order[j] = j;
            std::sort(order.begin(), order.end(),
                [&values](int a, int b) { return values.at(a) > values.at(b); });
            const double n = f.perGene.count();
            for (const int j : order) {
                const double r = f.geneRanks.at(g).at(j);
                out << f.listIdentifiers[j] << '\t' << values.at(j) << '\t' << r << '\t' << r / n
                    << '\t' << n - r + 1 << '\t' << (n - r + 1) / n << '\n';
            }
        }
}

void threadCounts(benchmark::internal::Benchmark *b)
{
    for (const int metric : { 0, 1 })
        for (const int threads : { 1, QThread::idealThreadCount() })
            b->Args({ metric, threads });
}

} // namespace

BENCHMARK(BM_NullReference)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Null)
    ->Apply(threadCounts)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MembersFilesReference)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MembersFiles)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeneRankFilesReference)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeneRankFiles)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    const std::string k = std::to_string(QThread::idealThreadCount());
    const auto null = [](int metric, const std::string &threads) {
        return "BM_Null/" + std::to_string(metric) + "/" + threads + "/iterations:1/real_time";
    };
    const auto reference = [](int metric) {
        return "BM_NullReference/" + std::to_string(metric) + "/iterations:1/real_time";
    };
    BenchRatioReporter reporter({ { null(0, "1"), reference(0) }, { null(0, "1"), null(0, k) },
                                    { null(1, "1"), reference(1) }, { null(1, "1"), null(1, k) },
                                    { "BM_MembersFiles/iterations:3/real_time",
                                        "BM_MembersFilesReference/iterations:3/real_time" },
                                    { "BM_GeneRankFiles/iterations:3/real_time",
                                        "BM_GeneRankFilesReference/iterations:3/real_time" } },
        true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
