// The gene-set enrichment worker's permutation nulls ("Student T" and "Mann-Whitney U") on the
// pool at one and at more threads, against a plain single-threaded loop of the same arithmetic
// over the same shuffled labels; and its members and gene rank files against std::ofstream
// writing the same bytes.
//
// The writers commit through their save file, whose commit() syncs every file to disk (fdatasync)
// before the rename; std::ofstream does not. So each writer runs twice: in a RAM-backed directory
// (/dev/shm, where the sync costs nothing), which shows the writer's own cost, temporary file and
// rename included; and in the temporary directory, against both the plain std::ofstream and one
// that also syncs and renames, the same durability.
#include "benchenrichmentnull.h"
#include "benchratioreporter.h"
#include "genesetenrichmentanalysisworkerclass.h"
#include "matrixoperations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

using Worker = GeneSetEnrichmentAnalysisWorkerClass;

const int probes = 20000;
const int lists = 10;
const int rounds = 100;
// Each size becomes the number of labels 0 among the 20,000 probes. The rest carry label 1, so
// both groups stay far above the two values that a variance needs.
const QVector<int> sizes { 10, 25, 50, 100, 150, 200, 300, 500 };

// Built on the first call and kept for the whole process, so the pool and the plain loop work on
// identical values and neither times their generation.
const QVector<QVector<double>> &listData()
{
    static const QVector<QVector<double>> rows = normalRows(lists, probes, 1.0, 4711);
    return rows;
}

// Holds only a pointer, so the context must outlive the task and stay unchanged while blocks are
// being computed. BM_Null keeps both in one scope and sets the context's prepared field before the
// fan-out.
struct NullTask
{
    using result_type = QVector<QVector<double>>;
    const Worker::NullContext *context;
    result_type operator()(const Worker::NullBlock &block) const
    {
        return Worker::nullDistribution(*context, block);
    }
};

// The worker's own fan-out: its blocks on the pool, then joined per size.
// range(0): 0 "Student T", 1 "Mann-Whitney U"; range(1): pool threads.
void BM_Null(benchmark::State &state)
{
    const int threads = int(state.range(1));
    // The global pool keeps this limit after the benchmark ends, so each case sets its own count
    // before any work starts.
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    EnrichmentNull null(listData(),
        Worker::rankingMetric(state.range(0) == 0 ? QStringLiteral("Student T")
                                                  : QStringLiteral("Mann-Whitney U"),
            true),
        probes, rounds, sizes, threads);
    Worker::NullContext &context = null.context;
    const QVector<Worker::NullBlock> &blocks = null.blocks;
    for (auto _ : state) {
        // The shared tests are part of the null step, as in the worker.
        context.prepared = Worker::prepareNull(listData(), context.metric);
        // One slot per block is allocated up front. Each call writes only to its own index, so the
        // threads need no lock, and the vector must not be resized or copied while they run.
        QVector<QVector<QVector<double>>> rows(blocks.count());
        const NullTask task { &context };
        MatrixOperations::Detail::parallelFor(
            blocks.count(), [&](int i) { rows[i] = task(blocks.at(i)); });
        // The conversion keeps the order, so the result at position i still belongs to the block
        // at position i, whichever thread finished first.
        const QHash<int, QVector<QVector<double>>> nulls
            = Worker::joinNullBlocks(blocks, QList<QVector<QVector<double>>>::fromVector(rows));
        benchmark::DoNotOptimize(nulls);
    }
    state.counters["blocks"] = blocks.count();
}

// The values that are not NaN with their labels, as the metric sees them.
void keepNumbers(const QVector<double> &values, const QVector<unsigned int> &labels,
    std::vector<double> &kept, std::vector<unsigned int> &keptLabels)
{
    // Both outputs are emptied and then filled in step, so index i of one always belongs to index
    // i of the other. Reserving the full length is enough, because dropping NaN can only shorten
    // them.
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

// Student's t with pooled variance, label 0 minus label 1, from one pass that gathers sums, sums
// of squares and counts per label. Each label needs at least two values that are not NaN, since n
// - 1 is a divisor.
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
        // The sample variance comes from the running sums, with no second pass over the values.
        // For 1 and 3 the sum is 4 and the squares add to 10, so it is (10 - 16 / 2) / 1 = 2.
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
        // Positions i to j - 1 hold one run of equal values, which share the mean of their
        // one-based ranks i + 1 to j. With i = 2 and j = 5 the ranks 3, 4 and 5 give 0.5 x (2 + 1
        // + 5) = 4.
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
    // Subtracting the smallest rank sum that n0 values can have leaves U for label 0, and the two
    // U values add up to n0 x n1. With n0 = 2, n1 = 3 and ranks 1 and 4, u0 is 5 - 3 = 2, the
    // other is 4, and the result is 2.
    const double u0 = rankSum0 - n0 * (n0 + 1.0) / 2.0;
    return std::min(u0, n0 * n1 - u0);
}

// The single-threaded counterpart of BM_Null: for each size it draws 100 label orders, applies the
// metric to all ten lists and sorts each list's absolute statistics from high to low.
void BM_NullReference(benchmark::State &state)
{
    const auto metric = state.range(0) == 0 ? pooledT : mannWhitneyU;
    const QVector<QVector<double>> &data = listData();
    std::mt19937 generator(1);
    for (auto _ : state) {
        for (const int size : sizes) {
            // Exactly size labels are 0, and shuffling only moves them, so the group sizes hold in
            // every round even though each round shuffles the previous order again.
            QVector<unsigned int> labels(probes, 1);
            for (int i = 0; i < size; ++i)
                labels[i] = 0;
            QVector<QVector<double>> rows(lists);
            for (int round = 0; round < rounds; ++round) {
                // One shuffle serves all ten lists of a round, so the lists are compared under the
                // same labels. Shuffling inside the inner loop would add work and break that
                // pairing.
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

// The count is used for both kinds of file: 2,000 gene sets for the members files and 2,000 genes
// for the rank files. The latter is unrelated to the 1,000 genes of the sorted list.
const int files = 2000;
const int listLength = 1000;
const int membersPerSet = 50;

// One sorted list of listLength probes/genes, 2000 sets of 50 of them with their places in the
// list, and per gene the values and ranks in ten lists.
struct WriterFixture
{
    // The worker is constructed with the address of this member, so the fixture must not be moved.
    // The destructor body deletes the worker before the members are destroyed, which keeps the
    // parameters alive for as long as the worker is.
    Worker::Parameters parameters;
    Worker *worker = nullptr;
    Worker::RankedGenesList list;
    QVector<QVector<int>> places;
    QVector<QVector<double>> perGene;
    QVector<QVector<int>> geneRanks;
    // The same as plain strings for the reference.
    std::vector<std::string> keys;
    std::vector<std::string> listIdentifiers;

    WriterFixture()
    {
        for (int j = 0; j < lists; ++j) {
            parameters.d_selectedVariableIdentifiersAndIndexes.first.append(
                QStringLiteral("list%1").arg(j + 1));
            parameters.d_selectedVariableIdentifiersAndIndexes.second.append(j);
            listIdentifiers.push_back("list" + std::to_string(j + 1));
        }
        // Created only after the list identifiers have been filled in, so its constructor already
        // sees complete parameters.
        worker = new Worker(nullptr, &parameters);
        std::mt19937 engine(7);
        std::normal_distribution<double> normal(0.0, 1.0);
        // Gene g has index g in the worker's identifiers, in its searchable keys and in the plain
        // keys, so the first half of a list entry can index each of them. The values fall steadily
        // from 3.0 at g = 0 through 0 at g = 500 to -2.994 at g = 999.
        for (int g = 0; g < listLength; ++g) {
            const QString identifier = QStringLiteral("GENE%1").arg(g);
            worker->d_identifiers.append(identifier);
            worker->d_searchableKeys.append(
                identifier + QStringLiteral(" \\\\\\\\\\\\ gene ") + QString::number(g));
            keys.push_back(worker->d_searchableKeys.last().toStdString());
            // Gene g is at place g of the list.
            list.append({ g, 3.0 - 6.0 * g / listLength });
        }
        std::vector<int> pick(listLength);
        for (int g = 0; g < listLength; ++g)
            pick[g] = g;
        for (int s = 0; s < files; ++s) {
            std::shuffle(pick.begin(), pick.end(), engine);
            QVector<int> set(pick.begin(), pick.begin() + membersPerSet);
            // The first 50 entries of the shuffled order are distinct places; sorting them makes
            // the rows of a file run from the top of the list to the bottom.
            std::sort(set.begin(), set.end());
            places.append(set);
        }
        perGene = QVector<QVector<double>>(files, QVector<double>(lists));
        geneRanks = QVector<QVector<int>>(files, QVector<int>(lists));
        for (int g = 0; g < files; ++g)
            for (int j = 0; j < lists; ++j) {
                perGene[g][j] = normal(engine);
                // Ranks from 1 to 2,000, drawn independently of the values and possibly repeated.
                // That is enough here, because the reference prints them as they are and does not
                // order by them.
                geneRanks[g][j] = 1 + int(engine() % files);
            }
    }
    ~WriterFixture()
    {
        delete worker;
    }
};

// One instance serves all writer cases. It is built on the first call, which main makes through
// sameBytes before the benchmarks start.
WriterFixture &writerFixture()
{
    static WriterFixture fixture;
    return fixture;
}

// range(0) of the writer cases: 0 the temporary directory (disk here), 1 RAM-backed.
const char *const ramDirectory = "/dev/shm";

QString directoryTemplate(const benchmark::State &state)
{
    // QTemporaryDir replaces the six X characters with random ones, so every benchmark case gets a
    // fresh directory of its own.
    return (state.range(0) == 1 ? QString::fromLatin1(ramDirectory) : QDir::tempPath())
        + QStringLiteral("/bench_genesetenrichment-XXXXXX");
}

std::string fileSystemName(const QString &path)
{
    struct statfs info;
    if (statfs(QFile::encodeName(path).constData(), &info) != 0)
        return "unknown";
    // The type of this field differs between platforms; the cast gives it the type of the
    // constants below.
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x01021994UL:
        return "tmpfs";
    case 0xEF53UL:
        return "ext2/3/4";
    case 0x58465342UL:
        return "xfs";
    case 0x9123683EUL:
        return "btrfs";
    case 0x794C7630UL:
        return "overlayfs";
    default:
        return "other";
    }
}

// What the reference does after writing when it keeps the durability of the save file: the bytes
// synced to disk, then renamed over the final name.
void syncAndRename(const std::string &written, const std::string &path)
{
    // std::ofstream offers no portable access to its descriptor, so the file is opened again. The
    // sync covers the file's data whichever descriptor wrote it, provided the stream has been
    // closed and its buffer handed to the system, as it has when the reference functions return.
    const int descriptor = ::open(written.c_str(), O_WRONLY);
    if (descriptor >= 0) {
        ::fdatasync(descriptor);
        ::close(descriptor);
    }
    // The rename must follow the sync. The other way round, a crash could leave the final name on
    // a file whose data never reached the disk.
    std::rename(written.c_str(), path.c_str());
}

// The five column titles that both kinds of file share; each reference writer puts its own first
// column title in front.
const char rankHeaderTail[]
    = "Metric\tRank from top\tPercentile from top\tRank from bottom\tPercentile from bottom\n";

void BM_MembersFiles(benchmark::State &state)
{
    WriterFixture &f = writerFixture();
    // The directory is created before the timed loop and removed after it, so neither is measured.
    // The file names repeat in each pass, so the second and third passes replace files that
    // already exist.
    QTemporaryDir directory(directoryTemplate(state));
    if (!directory.isValid()) {
        state.SkipWithError("no directory");
        // SkipWithError only marks the case as failed and does not leave the function, so the
        // return is needed.
        return;
    }
    for (auto _ : state)
        for (int s = 0; s < files; ++s)
            f.worker->writeGeneSetMembersToFile_tabDelimited(
                s, 0, f.places.at(s), f.list, directory.path());
}

void writeMembersReference(const WriterFixture &f, int s, const std::string &path)
{
    std::ofstream out(path);
    out << "Gene identifiers\t" << rankHeaderTail;
    // A double, so that the divisions below are not integer divisions. For n = 1000, place 0 gives
    // rank 1, 0 from the top, rank 1000 from the bottom and 1; place 999 gives 1000, 0.999, 1 and
    // 0.001.
    const double n = f.list.count();
    for (const int p : f.places.at(s))
        out << f.keys[f.list.at(p).first] << '\t' << f.list.at(p).second << '\t' << p + 1 << '\t'
            << p / n << '\t' << n - p << '\t' << (n - p) / n << '\n';
}

// Index s counts from zero and the name from one. The list number is fixed at 1 because the
// callers pass list index 0 to the worker, and sameBytes opens the worker's files under these
// names, so they must agree with the worker's naming.
std::string membersPath(const std::string &base, int s)
{
    return base + "/geneSet_" + std::to_string(s + 1)
        + "_rankedGenesList_1_geneSetMembersAndValues.txt";
}

// range(1): 1 syncs and renames as the save file does.
void BM_MembersFilesReference(benchmark::State &state)
{
    WriterFixture &f = writerFixture();
    QTemporaryDir directory(directoryTemplate(state));
    if (!directory.isValid()) {
        state.SkipWithError("no directory");
        return;
    }
    const bool durable = state.range(1) == 1;
    const std::string base = directory.path().toStdString();
    for (auto _ : state)
        for (int s = 0; s < files; ++s) {
            const std::string path = membersPath(base, s);
            // The temporary name is in the same directory as the final one, so the rename stays
            // within one file system and copies no data.
            const std::string written = durable ? path + ".new" : path;
            writeMembersReference(f, s, written);
            if (durable)
                syncAndRename(written, path);
        }
}

void BM_GeneRankFiles(benchmark::State &state)
{
    WriterFixture &f = writerFixture();
    QTemporaryDir directory(directoryTemplate(state));
    if (!directory.isValid()) {
        state.SkipWithError("no directory");
        return;
    }
    // The worker receives the full tables and a gene index on each call, as opposed to the members
    // case, where it gets the places of one set.
    for (auto _ : state)
        for (int g = 0; g < files; ++g)
            f.worker->writeGeneRankInfoToFile_tabDelimited(
                g, f.perGene, f.geneRanks, directory.path());
}

void writeGeneRankReference(const WriterFixture &f, int g, const std::string &path)
{
    std::ofstream out(path);
    out << "Ranked genes list identifier\t" << rankHeaderTail;
    const QVector<double> &values = f.perGene.at(g);
    std::vector<int> order(lists);
    for (int j = 0; j < lists; ++j)
        order[j] = j;
    // The rows are ordered by value, highest first, and the stored ranks play no part in it.
    // Sorting indices keeps each value together with its list identifier and its rank.
    std::sort(order.begin(), order.end(),
        [&values](int a, int b) { return values.at(a) > values.at(b); });
    const double n = f.perGene.count();
    for (const int j : order) {
        // Stored as a double for the divisions. Ranks count from one: with n = 2000, rank 1 gives
        // 0.0005 from the top, then 2000 from the bottom and 1.
        const double r = f.geneRanks.at(g).at(j);
        out << f.listIdentifiers[j] << '\t' << values.at(j) << '\t' << r << '\t' << r / n << '\t'
            << n - r + 1 << '\t' << (n - r + 1) / n << '\n';
    }
}

std::string geneRankPath(const std::string &base, int g)
{
    return base + "/geneRankInfo_" + std::to_string(g + 1) + ".txt";
}

void BM_GeneRankFilesReference(benchmark::State &state)
{
    WriterFixture &f = writerFixture();
    QTemporaryDir directory(directoryTemplate(state));
    if (!directory.isValid()) {
        state.SkipWithError("no directory");
        return;
    }
    // As in the members reference, the second argument chooses between writing straight to the
    // final name and writing, syncing and renaming.
    const bool durable = state.range(1) == 1;
    const std::string base = directory.path().toStdString();
    for (auto _ : state)
        for (int g = 0; g < files; ++g) {
            const std::string path = geneRankPath(base, g);
            const std::string written = durable ? path + ".new" : path;
            writeGeneRankReference(f, g, written);
            if (durable)
                syncAndRename(written, path);
        }
}

QByteArray contents(const std::string &path)
{
    QFile file(QString::fromStdString(path));
    // A file that cannot be opened yields a marker instead of empty contents, so a file that only
    // one side wrote compares as different.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Whether the writers and the references write the same bytes, for a few of the files.
bool sameBytes()
{
    WriterFixture &f = writerFixture();
    QTemporaryDir ours;
    QTemporaryDir theirs;
    const std::string oursBase = ours.path().toStdString();
    const std::string theirsBase = theirs.path().toStdString();
    bool same = ours.isValid() && theirs.isValid();
    // Checks ten files of each kind and stops at the first pair that differs, or before the first
    // if a directory could not be made.
    for (int i = 0; same && i < 10; ++i) {
        f.worker->writeGeneSetMembersToFile_tabDelimited(i, 0, f.places.at(i), f.list, ours.path());
        writeMembersReference(f, i, membersPath(theirsBase, i));
        f.worker->writeGeneRankInfoToFile_tabDelimited(i, f.perGene, f.geneRanks, ours.path());
        writeGeneRankReference(f, i, geneRankPath(theirsBase, i));
        same = contents(membersPath(oursBase, i)) == contents(membersPath(theirsBase, i))
            && contents(geneRankPath(oursBase, i)) == contents(geneRankPath(theirsBase, i));
    }
    return same;
}

// 1, 2, 4, ... up to the ideal thread count, and that count itself.
std::vector<int> threadCounts()
{
    std::vector<int> counts;
    const int ideal = QThread::idealThreadCount();
    // The strict comparison keeps the ideal count from being added twice: 8 gives 1, 2, 4, 8 and 6
    // gives 1, 2, 4, 6. With an ideal count of 1 the loop adds nothing and the list is just 1.
    for (int k = 1; k < ideal; k *= 2)
        counts.push_back(k);
    counts.push_back(ideal);
    return counts;
}

// Uses the same threadCounts as main, so every thread count that main builds a ratio for has been
// registered.
void nullArguments(benchmark::internal::Benchmark *b)
{
    for (const int metric : { 0, 1 })
        for (const int threads : threadCounts())
            b->Args({ metric, threads });
}

void writerArguments(benchmark::internal::Benchmark *b)
{
    b->Arg(0);
    // The RAM-backed case is registered only where that directory can be written, so elsewhere it
    // is absent instead of failing.
    if (access(ramDirectory, W_OK) == 0)
        b->Arg(1);
}

void referenceArguments(benchmark::internal::Benchmark *b)
{
    b->Args({ 0, 0 });
    b->Args({ 0, 1 });
    // Only the plain variant runs in RAM, since no ratio in main asks for a synced one there.
    if (access(ramDirectory, W_OK) == 0)
        b->Args({ 1, 0 });
}

std::string loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "unknown";
    return file.readLine().trimmed().toStdString();
}

} // namespace

// Process CPU time counts the pool threads too, so that the one-thread pool compares with the
// plain loop on CPU time, and more threads show what work they add.
BENCHMARK(BM_NullReference)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
// Five passes each: one pass of the pool takes a tenth of a second, short enough for one
// stray wake-up to move a ratio by a tenth.
BENCHMARK(BM_Null)
    ->Apply(nullArguments)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
// The iteration count and the real-time setting become part of the benchmark's name, here
// /iterations:3/real_time, and main spells these names out. Changing either setting means changing
// the strings there too.
BENCHMARK(BM_MembersFilesReference)
    ->Apply(referenceArguments)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MembersFiles)
    ->Apply(writerArguments)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_GeneRankFilesReference)
    ->Apply(referenceArguments)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_GeneRankFiles)
    ->Apply(writerArguments)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    std::printf("load average at start: %s\n", loadAverage().c_str());
    std::printf("temporary directory %s: %s; RAM directory %s: %s\n",
        QDir::tempPath().toLocal8Bit().constData(), fileSystemName(QDir::tempPath()).c_str(),
        ramDirectory, fileSystemName(QString::fromLatin1(ramDirectory)).c_str());

    std::vector<BenchRatioReporter::Ratio> ratios;
    const char *const tests[] = { "Student T", "Mann-Whitney U" };
    for (const int metric : { 0, 1 }) {
        // Rebuilds the name under which the library reports a case, such as
        // BM_Null/0/4/iterations:5/process_time/real_time for Student T at 4 threads. A ratio can
        // find its two results only if the text matches exactly.
        const auto null = [metric](int threads) {
            return "BM_Null/" + std::to_string(metric) + "/" + std::to_string(threads)
                + "/iterations:5/process_time/real_time";
        };
        const std::string test = std::string("null, ") + tests[metric] + ": ";
        ratios.push_back({ test + "pool at 1 thread / plain loop", null(1),
            "BM_NullReference/" + std::to_string(metric) + "/iterations:1/process_time/real_time",
            false, "target <= 2.5" });
        for (const int k : threadCounts()) {
            // At one thread both ratios would divide a result by itself.
            if (k == 1)
                continue;
            char target[32];
            // The target grows with the thread count up to 8 and then stays level: 2.8 for 4
            // threads, 5.6 for 8 and still 5.6 for 16.
            std::snprintf(target, sizeof target, "target >= %.1f", 0.7 * std::min(k, 8));
            ratios.push_back({ test + "pool at 1 thread / at " + std::to_string(k), null(1),
                null(k), true, target });
            ratios.push_back({ test + "CPU at " + std::to_string(k) + " threads / at 1", null(k),
                null(1), false, "near 1 when the threads add no work" });
        }
    }
    // Both kinds of file get the same ratios, so one table of names drives the loop below.
    const struct
    {
        const char *name;
        const char *writer;
        const char *reference;
    } writers[] = { { "members files", "BM_MembersFiles", "BM_MembersFilesReference" },
        { "gene rank files", "BM_GeneRankFiles", "BM_GeneRankFilesReference" } };
    for (const auto &w : writers) {
        const auto writer = [&w](int directory) {
            return std::string(w.writer) + "/" + std::to_string(directory)
                + "/iterations:3/real_time";
        };
        const auto reference = [&w](int directory, int durable) {
            return std::string(w.reference) + "/" + std::to_string(directory) + "/"
                + std::to_string(durable) + "/iterations:3/real_time";
        };
        const std::string name = w.name;
        ratios.push_back({ name + ", RAM: writer / std::ofstream", writer(1), reference(1, 0),
            false, "target <= 2.5, temporary file and rename included" });
        // The same pair of results as the entry before, with only the flag changed; the plain disk
        // comparison is listed twice in the same way.
        ratios.push_back({ name + ", RAM: writer / std::ofstream", writer(1), reference(1, 0), true,
            "target <= 2.5, temporary file and rename included" });
        ratios.push_back({ name + ", disk: writer / std::ofstream", writer(0), reference(0, 0),
            false, "a sync per file against none" });
        ratios.push_back({ name + ", disk: writer / std::ofstream", writer(0), reference(0, 0),
            true, "a sync per file against none" });
        ratios.push_back({ name + ", disk: writer / std::ofstream, synced, renamed", writer(0),
            reference(0, 1), true, "target <= 2.5 at the same durability" });
        ratios.push_back({ name + ", disk: std::ofstream synced, renamed / plain", reference(0, 1),
            reference(0, 0), true, "what the sync costs" });
    }
    // Runs before the timings, so the answer stands above the ratios that depend on it, and the
    // shared fixture is already built when the first writer case starts.
    std::printf("writers and references write the same bytes: %s\n", sameBytes() ? "yes" : "NO");
    BenchRatioReporter reporter(ratios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("load average at end: %s\n", loadAverage().c_str());
    return 0;
}
