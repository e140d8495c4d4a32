// Text import of a 20000 x 200 double matrix with an identifier and an annotation column, and of
// that annotation column into the imported dataset, each against a plain std::ifstream +
// std::from_chars parse of the same warm file in the same run. Peak memory is measured in child
// runs of this program (--peak=import|annotations|reference <file>).
#include "basedataset.h"
#include "baseworkerclass.h"
#include "benchprocessstatus.h"
#include "importannotationsworkerclass.h"
#include "importdatasetfromsinglefileworkerclass.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int numberOfLines = 20000;
constexpr int numberOfValues = 200;
// 20,000 x 200 x 8 bytes = 32 MB, the bare size of the values, against which the import's peak is
// set.
constexpr double matrixBytes = double(numberOfLines) * numberOfValues * sizeof(double);

// Filled in by main before the benchmarks run. A child run leaves both globals unset and gets the
// path as its argument.
QString g_path;
qint64 g_fileBytes = 0;

// Writes the same text on each run of a given build, thanks to the fixed seed. An empty return
// value means that the file could not be opened, and main then exits with 1.
QString writeWorkload(const QString &path)
{
    std::mt19937_64 engine(20261215);
    std::uniform_int_distribution<int> digits(3, 10);
    std::uniform_int_distribution<int> exponent(-6, 6);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> letter(0, 25);
    std::uniform_int_distribution<int> number(1, 99);

    // The column positions matter to the imports below: ID is 0, Symbol is 1, and S1 to S200 are 2
    // to 201.
    std::string text = "ID\tSymbol";
    for (int c = 1; c <= numberOfValues; ++c)
        text += "\tS" + std::to_string(c);
    text += '\n';
    std::FILE *file = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!file)
        return QString();
    std::fwrite(text.data(), 1, text.size(), file);
    char buffer[64];
    for (int r = 0; r < numberOfLines; ++r) {
        text.clear();
        // Running numbers make the row identifiers unique, from 100000_at to 119999_at. The import
        // check counts on one row per line.
        text += std::to_string(100000 + r) + "_at";
        text += '\t';
        // One draw sets the length once, to 3, 4 or 5 letters; the draws in the body choose the
        // letters. Symbols may repeat between rows.
        for (int i = 0, n = 3 + letter(engine) % 3; i < n; ++i)
            text += char('A' + letter(engine));
        text += std::to_string(number(engine));
        for (int c = 0; c < numberOfValues; ++c) {
            // %g writes an exponent for small and large magnitudes, so some tokens carry one.
            const double value = mantissa(engine) * std::pow(10.0, exponent(engine));
            // The precision varies from 3 to 10 significant digits, so tokens differ in length.
            // Tab, sign, digits, point and exponent together stay far below the 64 bytes of the
            // buffer.
            const int length
                = std::snprintf(buffer, sizeof buffer, "\t%.*g", digits(engine), value);
            text.append(buffer, size_t(length));
        }
        text += '\n';
        std::fwrite(text.data(), 1, text.size(), file);
    }
    std::fclose(file);
    return path;
}

// The plain single-threaded parse the imports are measured against.
size_t referenceParse(const QString &path, std::vector<double> &values)
{
    std::ifstream in(path.toLocal8Bit().constData());
    values.clear();
    // Room for all 4,000,000 values is taken at once. Growing step by step would hold an old and a
    // new buffer together and raise both the time and the peak of the reference.
    values.reserve(size_t(numberOfLines) * numberOfValues);
    std::string line;
    // Drops the header line, which holds labels and no values.
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::string_view rest(line);
        // Skips the identifier and the symbol. If no tab is left the view is emptied explicitly,
        // since npos + 1 wraps round to 0 and would remove nothing.
        for (int skipped = 0; skipped < 2; ++skipped) {
            const size_t tab = rest.find('\t');
            rest.remove_prefix(tab == std::string_view::npos ? rest.size() : tab + 1);
        }
        // For "1.5, tab, -2" the first token is 1.5 and the rest becomes -2. The second search
        // finds no tab, so substr takes the whole rest and the view ends up empty, which stops the
        // loop.
        while (!rest.empty()) {
            const size_t tab = rest.find('\t');
            const std::string_view token = rest.substr(0, tab);
            double value = 0.0;
            // A token that cannot be parsed leaves the value at 0.0. It is still appended, so
            // later values keep their positions.
            std::from_chars(token.data(), token.data() + token.size(), value);
            values.push_back(value);
            rest.remove_prefix(tab == std::string_view::npos ? rest.size() : tab + 1);
        }
    }
    return values.size();
}

size_t referenceParse(const QString &path)
{
    // The vector is local, so its allocation and release are part of what a timed or measured
    // reference run costs.
    std::vector<double> values;
    return referenceParse(path, values);
}

// The imported matrix holds, bit for bit, what the reference read.
bool sameAsReference(BaseDataset *dataset)
{
    std::vector<double> expected;
    referenceParse(g_path, expected);
    // The size must be right before the loop, which reads row r at offset r x 200, for instance
    // row 3 from 600 on.
    if (expected.size() != size_t(numberOfLines) * numberOfValues)
        return false;
    for (int r = 0; r < numberOfLines; ++r) {
        const QVector<double> row = dataset->baseMatrix()->vectorOfDouble(r, BaseMatrix::row);
        // The length is tested first, so that memcmp does not read past a shorter row. Comparing
        // bytes also tells 0.0 from -0.0, which == would not.
        if (row.size() != numberOfValues
            || std::memcmp(row.constData(), expected.data() + size_t(r) * numberOfValues,
                   sizeof(double) * numberOfValues)
                != 0)
            return false;
    }
    return true;
}

// As the process controller runs a worker: in its own thread, started -> doWork.
BaseDataset *runWorker(BaseWorkerClass *worker)
{
    // Stays null when the worker announces no dataset, which callers take as a failed import. A
    // dataset that is returned belongs to the caller.
    BaseDataset *dataset = nullptr;
    QThread thread;
    // The direct connection stores the pointer in the worker's thread while doWork runs. A queued
    // call would need that thread's event loop to deliver it. The wait below orders the write
    // before the read.
    QObject::connect(
        worker, &BaseWorkerClass::datasetAvailable, worker,
        [&dataset](BaseDataset *announced) { dataset = announced; }, Qt::DirectConnection);
    worker->moveToThread(&thread);
    // The worker was moved beforehand, so doWork runs in the new thread and not in the calling
    // one.
    QObject::connect(&thread, &QThread::started, worker, &BaseWorkerClass::doWork);
    thread.start();
    // QThread's default run enters an event loop, and nothing here calls quit. The worker has to
    // end that loop when its work is done, or this wait does not return.
    thread.wait();
    // Deleting from this thread is allowed only because the worker's thread has finished.
    delete worker;
    return dataset;
}

BaseDataset *importDataMatrix(const QString &path)
{
    ImportDatasetFromSingleFileWorkerClass::Parameters p;
    p.datasetDataType = QStringLiteral("double");
    p.pathToFile = path;
    p.natureOfFirstLabelInHeader = 0;
    p.lineNumberOfHeader = 1;
    p.lineNumberOfFirstDataLine = 2;
    p.lineNumberOfLastDataLine = numberOfLines + 1;
    p.delimiterType = SelectDelimiterBuildingBlockWidget::Tab;
    // The escaped form, a backslash followed by t, not a tab character.
    p.delimiter = QStringLiteral("\\t");
    p.indexAndLabelOfColumnDefiningRowIdentifiers = { 0, QStringLiteral("ID") };
    p.indexAndLabelOfColumnDefiningFirstDataColumn = { 2, QStringLiteral("S1") };
    p.indexAndLabelOfColumnDefiningSecondDataColumn = { 3, QStringLiteral("S2") };
    return runWorker(new ImportDatasetFromSingleFileWorkerClass(nullptr, &p));
}

void importRowAnnotations(const QString &path, const QSharedPointer<BaseDataset> &dataset)
{
    ImportAnnotationsWorkerClass::Parameters p;
    p.dataset = dataset;
    p.orientation = BaseMatrix::row;
    p.pathToFile = path;
    p.lineNumberOfHeader = 1;
    p.lineNumberOfFirstDataLine = 2;
    p.lineNumberOfLastDataLine = numberOfLines + 1;
    p.delimiterType = SelectDelimiterBuildingBlockWidget::Tab;
    p.delimiter = QStringLiteral("\\t");
    p.indexAndLabelOfColumnDefiningRowIdentifiers = { 0, QStringLiteral("ID") };
    p.indexAndLabelOfColumnDefiningFirstDataColumn = { 1, QStringLiteral("Symbol") };
    // Index -1 with no label stands for the absence of a second column, as the file has a single
    // annotation column.
    p.indexAndLabelOfColumnDefiningSecondDataColumn = { -1, QString() };
    // The return value is not used: the annotations go into the dataset passed in the parameters.
    runWorker(new ImportAnnotationsWorkerClass(nullptr, &p));
}

template <typename F> double seconds(const F &f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The child side: peak resident growth of one run, printed on stdout.
int peakRun(const QString &what, const QString &path)
{
    QSharedPointer<BaseDataset> dataset;
    // The dataset the annotations go into is imported before the mark is reset, so that its own
    // import does not count as their peak.
    if (what == QLatin1String("annotations"))
        dataset.reset(importDataMatrix(path));
    {
        // Start the high-water mark afresh, so that only this run counts.
        QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
        // Writing 5 to clear_refs resets the peak resident size of the process on Linux. QFile
        // buffers the write, so the block has to close the file before the start value is read.
        if (clearRefs.open(QIODevice::WriteOnly))
            clearRefs.write("5");
    }
    const double start = statusBytes("VmRSS");
    BaseDataset *imported = nullptr;
    size_t count = 0;
    if (what == QLatin1String("import"))
        imported = importDataMatrix(path);
    else if (what == QLatin1String("annotations"))
        importRowAnnotations(path, dataset);
    else
        count = referenceParse(path);
    const double peak = statusBytes("VmHWM");
    // The parent converts the whole standard output to a number, so a child run must print nothing
    // else there.
    std::printf("%.0f\n", peak - start);
    delete imported;
    // The exit code tells the parent whether the run produced something: parsed values, an
    // imported matrix or the annotated dataset.
    return count > 0 || imported || dataset ? 0 : 1;
}

// Starts this same program on the workload file and waits up to ten minutes. A timeout or a
// nonzero exit code gives -1.0, which shows in the counters as -0.000001 MB.
double childPeakRun(const char *what)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--peak=") + QLatin1String(what), g_path });
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return -1.0;
    return child.readAllStandardOutput().trimmed().toDouble();
}

// Once per kind and program run: repetitions do not change the peak.
double childPeak(const char *what)
{
    // The key is a std::string, so equal names match by their text and not by their pointer. The
    // reference peak, asked for by both benchmarks, is thus measured once.
    static std::map<std::string, double> peaks;
    const auto found = peaks.find(what);
    if (found != peaks.end())
        return found->second;
    return peaks[what] = childPeakRun(what);
}

void setRatesAndPeak(benchmark::State &state, double oursTotal, double referenceTotal,
    const char *what, bool againstMatrix)
{
    // Both totals are seconds summed over the iterations, so the bytes are multiplied by the
    // iterations too. A ratio_to_reference of 2 means that the import took twice as long as the
    // plain parse.
    const double megabytes = double(g_fileBytes) * double(state.iterations()) / 1e6;
    state.counters["MB_per_s"] = megabytes / oursTotal;
    state.counters["reference_MB_per_s"] = megabytes / referenceTotal;
    state.counters["ratio_to_reference"] = oursTotal / referenceTotal;
    // The child runs start after the timed loop has ended, so they do not disturb the times.
    const double peak = childPeak(what);
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["reference_peak_MB"] = childPeak("reference") / 1e6;
    if (againstMatrix)
        state.counters["peak_ratio_to_matrix"] = peak / matrixBytes;
}

void BM_ImportDataMatrix(benchmark::State &state)
{
    {
        // The full comparison is made once and untimed, and its dataset is freed before the loop
        // begins.
        std::unique_ptr<BaseDataset> dataset(importDataMatrix(g_path));
        if (!dataset || !sameAsReference(dataset.get())) {
            state.SkipWithError("imported values differ from the reference");
            return;
        }
    }
    double oursTotal = 0.0;
    double referenceTotal = 0.0;
    for (auto _ : state) {
        BaseDataset *dataset = nullptr;
        const double t = seconds([&] { dataset = importDataMatrix(g_path); });
        // Inside the loop the row count serves as a cheap check that the import went through.
        if (!dataset || dataset->header(BaseMatrix::row).count(false) != numberOfLines) {
            state.SkipWithError("import failed");
            delete dataset;
            return;
        }
        delete dataset;
        // The reference runs right after each import, so both totals are gathered under like
        // conditions. Its time goes into the counters only; the reported time is t alone.
        referenceTotal += seconds([] { benchmark::DoNotOptimize(referenceParse(g_path)); });
        oursTotal += t;
        state.SetIterationTime(t);
    }
    setRatesAndPeak(state, oursTotal, referenceTotal, "import", true);
}

void BM_ImportRowAnnotations(benchmark::State &state)
{
    const QSharedPointer<BaseDataset> dataset(importDataMatrix(g_path));
    if (!dataset) {
        state.SkipWithError("import failed");
        return;
    }
    const QString label = QStringLiteral("Symbol");
    double oursTotal = 0.0;
    double referenceTotal = 0.0;
    for (auto _ : state) {
        // Removing the label makes each iteration add it anew. Otherwise the check below would
        // pass on the annotations left by the iteration before.
        dataset->annotations(BaseMatrix::row).removeLabel(label);
        const double t = seconds([&] { importRowAnnotations(g_path, dataset); });
        if (!dataset->annotations(BaseMatrix::row).containsLabel(label)) {
            state.SkipWithError("annotation import failed");
            return;
        }
        referenceTotal += seconds([] { benchmark::DoNotOptimize(referenceParse(g_path)); });
        oursTotal += t;
        state.SetIterationTime(t);
    }
    setRatesAndPeak(state, oursTotal, referenceTotal, "annotations", false);
}

// Manual time makes the library report what SetIterationTime received, leaving out the reference
// parse and the deletion in the same loop.
BENCHMARK(BM_ImportDataMatrix)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportRowAnnotations)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // Child runs branch off first: they need no workload of their own, and the benchmark library
    // would reject --peak as an unknown argument. The 7 is the length of "--peak=".
    if (argc == 3 && std::strncmp(argv[1], "--peak=", 7) == 0)
        return peakRun(QString::fromLocal8Bit(argv[1] + 7), QString::fromLocal8Bit(argv[2]));

    // The directory and the workload go when main returns. The child runs read the file before
    // that, because childPeakRun waits for them.
    QTemporaryDir directory;
    g_path = writeWorkload(directory.filePath(QStringLiteral("workload.txt")));
    if (g_path.isEmpty())
        return 1;
    g_fileBytes = QFile(g_path).size();
    // Warm the page cache before anything is measured.
    referenceParse(g_path);
    benchmark::AddCustomContext("workload_MB", std::to_string(double(g_fileBytes) / 1e6));

    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv, so what is left is a mistyped or
    // foreign argument.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
