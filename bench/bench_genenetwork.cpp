// The gene network's permutation nulls (random enrichment vectors by "Student T") on the pool at
// one and at all threads, against a plain single-threaded loop of the same arithmetic; and one
// kernel-density z against the same number of density evaluations in a plain loop.
#include "benchratioreporter.h"
#include "creategenenetworkworkerclass.h"
#include "distributions.h"
#include "statfunctions.h"

#include <mutex>
#include <QThread>
#include <QThreadPool>
#include <QVector>
#include "matrixoperations.h"

#include <atomic>
#include <cmath>
#include <random>

namespace {

const int probes = 5000;
const int components = 50;
const int rounds = 200;
const int numberOfSizes = 16;

// The fixed seed and row-by-row fill give the pool benchmark and its reference identical data.
QVector<QVector<double>> componentData()
{
    std::mt19937 engine(4711);
    std::normal_distribution<double> normal(0.0, 1.0);
    QVector<QVector<double>> rows(components, QVector<double>(probes));
    for (QVector<double> &row : rows)
        for (double &v : row)
            v = normal(engine);
    return rows;
}

// The sizes run 10, 40, 70 up to 460, all far below the 5000 probes, so neither the members nor
// the rest is ever empty.
QVector<int> sizes()
{
    QVector<int> s;
    for (int i = 0; i < numberOfSizes; ++i)
        s.append(10 + 30 * i);
    return s;
}

struct NullTask
{
    using result_type = QVector<QVector<double>>;
    // Borrowed, not owned: the context must outlive every call of the task.
    const CreateGeneNetworkWorkerClass::NullContext *context;
    result_type operator()(int size) const
    {
        return CreateGeneNetworkWorkerClass::randomEnrichmentVectors(*context, size);
    }
};

void BM_NullVectors(benchmark::State &state)
{
    QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(0)));
    const QVector<QVector<double>> data = componentData();
    const QVector<int> s = sizes();
    // The context below stores the addresses of the data, generator, mutex and counter, so these
    // locals must stay alive until the loop ends. The generator is seeded once, so a second
    // iteration would continue its sequence instead of repeating it.
    std::mt19937 generator(1);
    std::mutex mutex;
    std::atomic<double> counter { 0.0 };
    CreateGeneNetworkWorkerClass::NullContext context;
    context.componentData = &data;
    context.test = CreateGeneNetworkWorkerClass::enrichmentTest("Student T");
    context.numberOfProbes = probes;
    context.numberOfPermutations = rounds;
    context.generator = &generator;
    context.mutex = &mutex;
    context.counter = &counter;
    for (auto _ : state) {
        // The worker's own fan-out over the sizes.
        QVector<QVector<QVector<double>>> vectors(s.count());
        const NullTask task { &context };
        // Each index writes only its own element of a vector sized beforehand, so storing the
        // results needs no lock and their order follows the sizes, whichever task ends first.
        MatrixOperations::Detail::parallelFor(
            s.count(), [&](int i) { vectors[i] = task(s.at(i)); });
        benchmark::DoNotOptimize(vectors.first());
    }
}

// Pooled two-sample t of the members (label 0) against the rest, its two-sided p and the z.
double pooledTz(const QVector<double> &values, const QVector<unsigned int> &labels)
{
    // Labels index these arrays directly, so they must be 0 or 1, and each group needs at least
    // one value or its mean divides by zero.
    long double sum[2] = { 0.0L, 0.0L };
    int n[2] = { 0, 0 };
    for (int i = 0; i < values.size(); ++i) {
        sum[labels[i]] += values[i];
        ++n[labels[i]];
    }
    const double mean[2] = { double(sum[0] / n[0]), double(sum[1] / n[1]) };
    long double squares[2] = { 0.0L, 0.0L };
    // A second pass sums squared deviations from each group's own mean; both sums then share one
    // variance with n0 + n1 - 2 degrees of freedom.
    for (int i = 0; i < values.size(); ++i) {
        const double d = values[i] - mean[labels[i]];
        squares[labels[i]] += d * d;
    }
    const double df = n[0] + n[1] - 2.0;
    const double pooled = double((squares[0] + squares[1]) / df);
    const double t = (mean[0] - mean[1]) / std::sqrt(pooled * (1.0 / n[0] + 1.0 / n[1]));
    const double p = Distributions::studentTTwoSidedPValue(t, df);
    // A two-sided p equals erfc(|z| / sqrt(2)), so inverting it yields only the size of z: p =
    // 0.05 gives about 1.96. The sign lost in p is taken back from t.
    const double z = std::sqrt(2.0) * Distributions::erfcInverse(p);
    return std::signbit(t) ? -z : z;
}

// Runs 16 sizes x 200 rounds x 50 components, 160,000 t-tests over 5000 values each, on the
// calling thread. The data, sizes and round count must match those of the pool benchmark for the
// ratio to mean anything.
void BM_NullVectorsReference(benchmark::State &state)
{
    const QVector<QVector<double>> data = componentData();
    const QVector<int> s = sizes();
    std::mt19937 generator(1);
    for (auto _ : state) {
        for (const int size : s) {
            // Labels are set once per size. Swaps never change how many zeros there are, so each
            // round can shuffle the previous arrangement without a reset.
            QVector<unsigned int> labels(probes, 1);
            for (int i = 0; i < size; ++i)
                labels[i] = 0;
            QVector<QVector<double>> vectors;
            for (int round = 0; round < rounds; ++round) {
                // A Fisher-Yates shuffle: position i swaps with a draw from i to the end, itself
                // included. Drawing from the whole range at every step would make some
                // arrangements likelier than others. The last position has nothing left to swap
                // with.
                for (int i = 0; i < probes - 1; ++i) {
                    std::uniform_int_distribution<int> draw(i, probes - 1);
                    std::swap(labels[i], labels[draw(generator)]);
                }
                QVector<double> vector(components);
                // All components of a round use the same labels, so one vector describes one
                // random gene set.
                for (int c = 0; c < components; ++c)
                    vector[c] = pooledTz(data.at(c), labels);
                vectors.append(vector);
            }
            benchmark::DoNotOptimize(vectors);
        }
    }
}

// The fixed seed gives both kernel-density benchmarks the same 1000 values.
QVector<double> nullList()
{
    std::mt19937 engine(99);
    std::normal_distribution<double> normal(0.0, 0.1);
    QVector<double> values(1000);
    for (double &v : values)
        v = normal(engine);
    return values;
}

// This lies 1.5 standard deviations above the centre of the null list, so the density's mass above
// it is well under one half.
const double statistic = 0.15;

void BM_KernelDensityZ(benchmark::State &state)
{
    const QVector<double> values = nullList();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            CreateGeneNetworkWorkerClass::kernelDensityZ(statistic, values, false));
}

// As many density evaluations as the z's integrals make, counted once beforehand.
void BM_KernelDensityReference(benchmark::State &state)
{
    const QVector<double> values = nullList();
    long evaluations = 0;
    // The integrator chooses its own number of points, so the count is known only after running
    // it. The lambda captures the counter by reference to carry it out.
    const auto counting = [&values, &evaluations](const double &x) {
        ++evaluations;
        return StatFunctions::gaussianKernelDensityEstimator(x, values, 0.05);
    };
    const double upper = StatFunctions::qromb(counting, statistic, 1.0, 0.00001);
    // The lower integral is counted only if the upper one exceeds one half, which the statistic
    // chosen above does not reach.
    if (upper > 0.5)
        StatFunctions::qromb(counting, -1.0, statistic, 0.00001);
    for (auto _ : state) {
        double sum = 0.0;
        // The points are spread evenly from -1 towards 1 rather than placed where the integrator
        // puts them. Only their number matters for the cost, as each point takes one exponential
        // per list value.
        for (long i = 0; i < evaluations; ++i) {
            const double x = -1.0 + 2.0 * double(i) / double(evaluations);
            double density = 0.0;
            for (const double v : values) {
                const double u = (x - v) / 0.05;
                density += std::exp((-0.5 * u) * u) * 0.3989422804014327;
            }
            sum += density / (values.size() * 0.05);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["evaluations"] = double(evaluations);
}

} // namespace

// Iterations(1) and UseRealTime() add "/iterations:1/real_time" to the reported name, and main
// looks the results up by that full name.
BENCHMARK(BM_NullVectorsReference)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NullVectors)
    ->Arg(1)
    ->Arg(QThread::idealThreadCount())
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_KernelDensityReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KernelDensityZ)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    const std::string k = std::to_string(QThread::idealThreadCount());
    // These strings must match the registered names exactly, arguments and suffixes included, so a
    // changed registration needs the same change here. The thread count in k comes from the same
    // call as the registered argument. The kernel benchmarks set neither iterations nor real time,
    // so their names stay bare.
    BenchRatioReporter reporter({ { "BM_NullVectors/1/iterations:1/real_time",
                                      "BM_NullVectorsReference/iterations:1/real_time" },
                                    { "BM_NullVectors/1/iterations:1/real_time",
                                        "BM_NullVectors/" + k + "/iterations:1/real_time" },
                                    { "BM_KernelDensityZ", "BM_KernelDensityReference" } },
        true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
