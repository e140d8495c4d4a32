// The independent component analysis of a wide matrix at the dialog's defaults with all
// components, as the probes of an array study over its samples: by default 22,283 variables
// (probes, rows) over 57 items (samples), covariance, 25 runs performed simultaneously, through
// the worker in a thread of its own. One configuration per process, so that the peak resident size
// is that configuration's:
//   bench_ica_wide <runs> <threads> [<probes> <samples>]
// It prints the count of kept components, the form of the large tables, the peak resident memory
// above the dataset, and beside it what the result must hold: the dense cells of its tables (each
// run's mixing and separating matrix, n × c each), and the ratio of the two.
#include "benchprocessstatus.h"
#include "benchworkerrun.h"
#include "dataset.h"
#include "independentcomponentanalysisworkerclass.h"
#include "result.h"
#include "tableresultitem.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>

namespace {

using Matrix = QVector<QVector<double>>;

// Log expression: each probe its own level and spread, plus five sample factors.
Matrix expression(int rows, int columns)
{
    // The seed is fixed, so processes started with the same dimensions build the same matrix,
    // whatever their runs and threads. The order of the draws is part of the data: the factors
    // come first, then for each probe its level, spread, five loadings and noise. Moving one draw
    // shifts the values that follow it.
    std::mt19937 engine(22283u);
    std::normal_distribution<double> normal(0.0, 1.0);
    Matrix factors(5, QVector<double>(columns));
    for (auto &row : factors)
        for (double &v : row)
            v = normal(engine);
    Matrix m(rows, QVector<double>(columns));
    for (int r = 0; r < rows; ++r) {
        // The absolute values keep the level at 6.0 or more and the spread at 0.2 or more, so no
        // probe loses its own noise.
        const double level = 6.0 + 2.0 * std::abs(normal(engine));
        const double spread = 0.2 + 0.3 * std::abs(normal(engine));
        double loadings[5];
        for (double &l : loadings)
            l = 0.4 * normal(engine);
        for (int c = 0; c < columns; ++c) {
            double v = level + spread * normal(engine);
            // The factors are shared by the probes, while the loadings belong to one probe. This
            // makes probes correlate across the samples; without it a row would be independent
            // noise around its level.
            for (int f = 0; f < 5; ++f)
                v += loadings[f] * factors[f][c];
            m[r][c] = v;
        }
    }
    return m;
}

const char *storageName(TableResultItem::Storage storage)
{
    switch (storage) {
    case TableResultItem::Storage::Variants:
        return "rows of QVariant";
    case TableResultItem::Storage::Doubles:
        return "doubles";
    default:
        return "computed when read";
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // Arguments go by position, so probes can be given only after runs and threads. std::atoi
    // turns text that is no number into 0 instead of reporting it.
    const int runs = argc > 1 ? std::atoi(argv[1]) : 25;
    const int threads = argc > 2 ? std::atoi(argv[2]) : 8;
    const int probes = argc > 3 ? std::atoi(argv[3]) : 22283;
    const int samples = argc > 4 ? std::atoi(argv[4]) : 57;
    // Set before the worker starts, so that the limit holds for its whole run. It counts threads
    // of the global pool, not the worker's own thread.
    QThreadPool::globalInstance()->setMaxThreadCount(threads);

    QSharedPointer<BaseDataset> dataset(new Dataset<double>());
    {
        // The block ends the life of this matrix and of the names before the baseline is read
        // below. At the defaults the matrix has 22,283 x 57 = 1,270,131 values, about 10.2 MB.
        const Matrix values = expression(probes, samples);
        QStringList names;
        for (int c = 0; c < samples; ++c)
            names << QStringLiteral("sample%1").arg(c);
        // The columns are named first, so that a row of samples values meets one column identifier
        // per value.
        dataset->header(BaseMatrix::column).append(names);
        for (int r = 0; r < probes; ++r)
            dataset->appendVector<double>(
                QStringLiteral("probe%1").arg(r), values.at(r), BaseMatrix::row);
    }
    IndependentComponentAnalysisWorkerClass::Parameters p;
    p.d_dataset = dataset;
    p.d_clusteringCorrelationThreshold = 0.9;
    p.d_contrastFunction = QStringLiteral("Hyperbolic tangent");
    p.d_credibilityIndexThreshold = 0.5;
    p.d_epsilon = 0.00001;
    p.d_finetuneMode = true;
    p.d_maximumIterations = 1000;
    p.d_multiThreadMode
        = QStringLiteral("Perform runs simultaneously, each within a single thread");
    p.d_mu = 0.75;
    p.d_numberOfRunsToPerform = runs;
    // The orientation has to agree with the two selections below: variables are taken from the row
    // header, items from the column header.
    p.d_orientation = BaseMatrix::row;
    p.d_proportionOfSamplesToUseInAnIteration = 1.0;
    p.d_searchTimeConstant = -1;
    p.d_selectedVariableIdentifiersAndIndexes
        = dataset->header(BaseMatrix::row).identifiersAndIndexes(false);
    p.d_selectedItemIdentifiersAndIndexes
        = dataset->header(BaseMatrix::column).identifiersAndIndexes(false);
    p.d_stabilizationMode = true;
    p.d_thresholdCumulativeExplainedVariance = 100.0L;
    // With 100 percent of the variance asked for, this cap must not bind either. A covariance over
    // probes variables has at most that many components, so none is cut off here.
    p.d_thresholdMaximumNumberOfComponents = probes;
    p.d_whiteningMode = 0;
    p.d_distanceCorrelationThreshold = 0.5;

    // Read after the dataset is complete and before the worker is created, so that the dataset
    // belongs to the baseline and the worker's own memory does not.
    const double before = statusBytes("VmRSS");
    std::mutex mutex;
    // Holds both the results and the result items as plain QObject pointers. They are kept until
    // the report is printed and deleted at the end of main.
    QList<QObject *> announced;
    QStringList lines;
    std::printf("ICA worker, covariance, %d variables x %d items, all components, %d runs, %d "
                "threads\n",
        probes, samples, runs, threads);
    const auto start = std::chrono::steady_clock::now();
    runWorkerInThread(
        new IndependentComponentAnalysisWorkerClass(nullptr, &p), [&](BaseWorkerClass *worker) {
            // A direct connection runs the lambda in the thread that emits, with no need for an
            // event loop on the receiving side. That thread is not the main one, hence the mutex
            // around the shared lists.
            QObject::connect(
                worker, &BaseWorkerClass::resultAvailable, worker,
                [&](Result *result) {
                    const std::lock_guard<std::mutex> locker(mutex);
                    announced.append(result);
                },
                Qt::DirectConnection);
            QObject::connect(
                worker, &BaseWorkerClass::resultItemAvailable, worker,
                [&](BaseResultItem *item) {
                    const std::lock_guard<std::mutex> locker(mutex);
                    announced.append(item);
                },
                Qt::DirectConnection);
            QObject::connect(
                worker, &BaseWorkerClass::appendLogItem, worker,
                [&](LogListModel::Type, const QString &line) {
                    const std::lock_guard<std::mutex> locker(mutex);
                    lines.append(line);
                },
                Qt::DirectConnection);
        });
    // From here on the lists are read without the mutex. That relies on runWorkerInThread
    // returning only when the worker has finished.
    const double wall
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Taken before the report is put together, so that the strings and lines made below do not
    // count.
    const double peak = statusBytes("VmHWM");

    double denseCells = 0.0;
    int runTables = 0;
    for (QObject *object : qAsConst(announced))
        if (auto *item = qobject_cast<TableResultItem *>(object)) {
            runTables += item->name().startsWith("ICA run ") ? 1 : 0;
            // The product is formed in double because it can exceed an int: 50,000 x 50,000 is 2.5
            // billion cells.
            const double cells = double(item->rowCount()) * item->columnCount();
            // Tables stored in another form are left out of the sum, so what they occupy raises
            // the peak but not the held size.
            if (item->storage() == TableResultItem::Storage::Doubles)
                denseCells += cells;
            // Large means at least half the dataset's cells, 635,065.5 at the defaults. The tables
            // of the runs are only counted, since printing them would add lines with each run.
            if (cells >= double(probes) * samples / 2 && !item->name().startsWith("ICA run "))
                std::printf("  table \"%s\": %d x %d, %s\n", qPrintable(item->name()),
                    item->rowCount(), item->columnCount(), storageName(item->storage()));
        }
    for (const QString &line : qAsConst(lines))
        if (!line.startsWith(QStringLiteral("stroke"))
            && !line.startsWith(QStringLiteral("convergence")))
            std::printf("  log: %s\n", qPrintable(line));
    // Eight bytes per cell: a table of 22,283 x 57 doubles holds about 10.2 MB.
    const double held = denseCells * sizeof(double);
    std::printf("whole: %.3f s wall, %d tables of the runs\n", wall, runTables);
    std::printf("memory: peak resident %.0f MB, %.0f MB above the %.0f MB before the run; the "
                "result's dense tables hold %.0f MB; peak above the dataset / held = %.2f\n",
        peak / 1e6, (peak - before) / 1e6, before / 1e6, held / 1e6, (peak - before) / held);
    qDeleteAll(announced);
    // Lets tasks still in the global pool end before the application object is destroyed.
    QThreadPool::globalInstance()->waitForDone();
    return 0;
}
