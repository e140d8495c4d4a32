// How a program of the project starts under OpenBLAS, each figure from a child process of its own:
// - BM_addressSpaceAtStart/<threads asked>: the address space the process held at its peak as
//   main began (VmPeak), with OPENBLAS_NUM_THREADS at 1, 15 and 64, and again after the first
//   LAPACK call gave BLAS its threads; against the same at one thread asked (ratio).
// - BM_eigenSym1000 and BM_pca200x20000, at 8 threads: the work timed from its first LAPACK
//   call, which starts BLAS's threads now, against the same work where that call started one a
//   core, as the window program did after starting itself again with one thread (ratio), and
//   where they all started before the work, as OpenBLAS starts them when nothing holds it
//   ("ratio to threads at load").
#include "benchprocessstatus.h"
#include "benchreference.h"
#include "benchworkerrun.h"
#include "dataset.h"
#include "matrixoperations.h"
#include "principalcomponentanalysisworkerclass.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <cstring>

namespace {

const double mib = 1024.0 * 1024.0;

// One a core, as OpenBLAS chooses unheld.
void startEveryThread()
{
    openblas_set_num_threads(QThread::idealThreadCount());
}

double seconds(const char *work, bool startingEveryThread)
{
    if (std::strcmp(work, "eigen") == 0) {
        auto s = BenchReference::randomMatrix(1000, 1000, 3u);
        for (int i = 0; i < 1000; ++i)
            for (int j = 0; j < i; ++j)
                s[j][i] = s[i][j];
        QVector<double> lambda;
        return BenchReference::seconds([&] {
            if (startingEveryThread)
                startEveryThread();
            MatrixOperations::eigenSym_multiThreaded(s, lambda);
        });
    }
    // 20,000 variables (rows) over 200 items, covariance, every component the items allow.
    const auto values = BenchReference::randomMatrix(20000, 200, 5u);
    QSharedPointer<BaseDataset> dataset(new Dataset<double>());
    QStringList items;
    for (int c = 0; c < 200; ++c)
        items << QStringLiteral("item%1").arg(c);
    dataset->header(BaseMatrix::column).append(items);
    for (int r = 0; r < values.size(); ++r)
        dataset->appendVector<double>(
            QStringLiteral("variable%1").arg(r), values.at(r), BaseMatrix::row);
    PrincipalComponentAnalysisWorkerClass::Parameters p;
    p.d_dataset = dataset;
    p.d_mode = 0;
    p.d_numberOfComponentsToExtract = 200;
    p.d_orientation = BaseMatrix::row;
    p.d_selectedVariableIdentifiersAndIndexes
        = dataset->header(BaseMatrix::row).identifiersAndIndexes(false);
    p.d_selectedItemIdentifiersAndIndexes
        = dataset->header(BaseMatrix::column).identifiersAndIndexes(false);
    return BenchReference::seconds([&] {
        if (startingEveryThread)
            startEveryThread();
        runWorkerInThread(new PrincipalComponentAnalysisWorkerClass(nullptr, &p));
    });
}

// The child: "start" prints VmPeak as main began and after a first LAPACK call; "eigen" or
// "pca" with "first", "every" (one a core started by the first call) or "load" prints the
// seconds of the work.
int child(int argc, char **argv, double atStart)
{
    if (std::strcmp(argv[2], "start") == 0) {
        MatrixOperations::Matrix a { { 3.0, 1.0 }, { 1.0, 4.0 } };
        MatrixOperations::Matrix u;
        MatrixOperations::Matrix vt;
        QVector<double> s;
        MatrixOperations::singularValueDecomposition(a, u, s, vt);
        std::printf("%.0f %.0f\n", atStart, statusBytes("VmPeak"));
        return 0;
    }
    if (argc < 4)
        return 2;
    if (std::strcmp(argv[3], "load") == 0)
        startEveryThread();
    QThreadPool::globalInstance()->setMaxThreadCount(8);
    std::printf("%.9f\n", seconds(argv[2], std::strcmp(argv[3], "every") == 0));
    return 0;
}

QList<double> childSays(const QStringList &arguments, const QString &asked = QString())
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("OPENBLAS_NUM_THREADS"));
    if (!asked.isEmpty())
        environment.insert(QStringLiteral("OPENBLAS_NUM_THREADS"), asked);
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationFilePath(), QStringList { "child" } + arguments);
    process.waitForFinished(-1);
    QList<double> values;
    for (const QByteArray &word : process.readAllStandardOutput().simplified().split(' '))
        values.append(word.toDouble());
    return values;
}

void BM_addressSpaceAtStart(benchmark::State &state)
{
    const QString asked = QString::number(state.range(0));
    QList<double> said;
    QList<double> one;
    for (auto _ : state) {
        said = childSays({ "start" }, asked);
        one = childSays({ "start" }, QStringLiteral("1"));
    }
    state.counters["VmPeak at main, MiB"] = said.value(0) / mib;
    state.counters["VmPeak after first call, MiB"] = said.value(1) / mib;
    state.counters["ratio"] = said.value(0) / one.value(0);
}
BENCHMARK(BM_addressSpaceAtStart)->Arg(1)->Arg(15)->Arg(64)->Iterations(1);

void compareStarts(benchmark::State &state, const char *work)
{
    double now = 0.0;
    double every = 0.0;
    double atLoad = 0.0;
    for (auto _ : state) {
        const double t = childSays({ work, "first" }).value(0);
        every += childSays({ work, "every" }).value(0);
        atLoad += childSays({ work, "load" }).value(0);
        now += t;
        state.SetIterationTime(t);
    }
    state.counters["ratio"] = now / every;
    state.counters["ratio to threads at load"] = now / atLoad;
    state.counters["threads"] = 8;
}

void BM_eigenSym1000(benchmark::State &state)
{
    compareStarts(state, "eigen");
}
BENCHMARK(BM_eigenSym1000)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_pca200x20000(benchmark::State &state)
{
    compareStarts(state, "pca");
}
BENCHMARK(BM_pca200x20000)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    const double atStart = statusBytes("VmPeak");
    QCoreApplication application(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "child") == 0)
        return child(argc, argv, atStart);
    benchmark::Initialize(&argc, argv);
    BenchReference::addContext();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
