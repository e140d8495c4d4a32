// The principal component analysis of a wide matrix, as the patients in the space of all probes:
// by default 12,625 variables (probes, rows) over 128 items (patients), covariance, through the
// worker in a thread of its own. One configuration per process, so that the peak resident size
// is that configuration's:
//   bench_pca_wide worker <k or "all"> <threads> [<probes> <patients>]
//                                                  the worker's stages, wall and processor time,
//                                                  peak resident memory above the dataset, the
//                                                  form of each table, the time the announcing
//                                                  thread spends freeing the result, and the
//                                                  ratio to NumPy's SVD of the centred data
//                                                  (python3-numpy, when installed) on the same
//                                                  data in the same run
//   bench_pca_wide close <n>                       closing a dense n × n table of doubles (a square
//                                                  covariance, a distance matrix) shown and sorted
//                                                  on its page: the time the window's thread is
//                                                  held, beside freeing the same cells there
//   bench_pca_wide reference <threads>             what R's prcomp does, plus the covariance
//                                                  matrix the worker must show: centring, OpenBLAS
//                                                  dsyrk for S and LAPACK dgesdd of the centred
//                                                  data
//   bench_pca_wide reduction <threads>             the route of the other modes at 4,000 × 128:
//                                                  reduction and dstegr for 10 eigenpairs beside
//                                                  LAPACK dsyevr for the same 10, same matrix
#include "benchnumpy.h"
#include "benchprocessstatus.h"
#include "benchreference.h"
#include "benchworkerrun.h"
#include "dataset.h"
#include "lapack.h"
#include "matrixoperations.h"
#include "principalcomponentanalysisworkerclass.h"
#include "result.h"
#include "tableresultitem.h"
#include "tableresultitemwidget.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

using Matrix = QVector<QVector<double>>;

// Defaults, not constants: main overwrites both in worker mode when both sizes are given.
// Reference mode runs with them as they stand, reduction takes only patients from here, and close
// uses probes as its default n.
int probes = 12625;
int patients = 128;

// Log expression: each probe its own level and spread, plus five patient factors that give the
// spectrum a few leading components above the noise.
Matrix expression(int rows, int columns)
{
    // The fixed seed gives the same values at every call of the same size, so separate processes
    // measure the same data. The draws run in a fixed order: factors, then row after row. With the
    // columns unchanged, fewer rows therefore yield the leading rows of the larger matrix: the
    // 4,000 rows of runReduction are the first 4,000 of the default 12,625. Reordering the draws
    // changes the data of every mode.
    std::mt19937 engine(12625u);
    std::normal_distribution<double> normal(0.0, 1.0);
    Matrix factors(5, QVector<double>(columns));
    for (auto &row : factors)
        for (double &v : row)
            v = normal(engine);
    Matrix m(rows, QVector<double>(columns));
    for (int r = 0; r < rows; ++r) {
        // The absolute values keep the level at 6 or above and the spread at 0.2 or above, so no
        // probe is constant.
        const double level = 6.0 + 2.0 * std::abs(normal(engine));
        const double spread = 0.2 + 0.3 * std::abs(normal(engine));
        // One weight per factor, with variance 0.4² = 0.16. The five factors have unit variance
        // and so add about 5 × 0.16 = 0.8 to a probe's variance on average, against roughly 0.23
        // from the noise, which lifts the leading components.
        double loadings[5];
        for (double &l : loadings)
            l = 0.4 * normal(engine);
        for (int c = 0; c < columns; ++c) {
            double v = level + spread * normal(engine);
            for (int f = 0; f < 5; ++f)
                v += loadings[f] * factors[f][c];
            m[r][c] = v;
        }
    }
    return m;
}

// Reads the first field of /proc/loadavg, the one-minute average, and gives -1 when the file
// cannot be opened or parsed. It is printed beside the timings, so that a run on a busy machine
// can be told apart.
double load()
{
    double one = -1.0;
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &one) != 1)
            one = -1.0;
        std::fclose(f);
    }
    return one;
}

// NumPy's time for what prcomp does (centring, then the thin SVD of the patients × probes data),
// on the same values, with the same threads; negative when NumPy is not there.
double numpySeconds(const Matrix &values, int threads)
{
    // %1 and %2 become probes and patients, the row-by-row shape of the raw doubles. The mean over
    // axis 1 is therefore each probe's own, and the transpose puts the patients in the rows. The
    // script prints the fastest of three runs, while the worker it is compared with runs once.
    const QString script = QStringLiteral(
        "import sys, time\n"
        "import numpy as np\n"
        "x = np.fromfile(sys.argv[1], dtype=np.float64).reshape(%1, %2)\n"
        "best = None\n"
        "for _ in range(3):\n"
        "    start = time.perf_counter()\n"
        "    c = (x - x.mean(axis=1, keepdims=True)).T\n"
        "    u, s, vt = np.linalg.svd(c, full_matrices=False)\n"
        "    t = time.perf_counter() - start\n"
        "    best = t if best is None else min(best, t)\n"
        "print(best)\n")
                               .arg(values.size())
                               .arg(values.isEmpty() ? 0 : values.at(0).size());
    // The leading :: names the helper at global scope, which takes the script, a list of matrices
    // and the thread count, and not the two-argument function being defined here.
    return ::numpySeconds(script, { &values }, threads);
}

// Any storage other than the two named cases is reported as computed when read, so a new
// enumerator would also land there until it gets a case of its own.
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

// Builds the dataset and times NumPy first, then takes the memory and time baselines, runs the
// worker, and prints what its signals collected. A k of 0 or less asks for all components. The
// baselines must stay after the preparation, or its cost would count as the worker's.
int runWorker(int k, int threads)
{
    QSharedPointer<BaseDataset> dataset(new Dataset<double>());
    double numpy = -1.0;
    {
        // The matrix is scoped to this block: NumPy and the dataset both get their values from it,
        // and this handle is gone before the resident size is read as the baseline.
        const Matrix values = expression(probes, patients);
        numpy = numpySeconds(values, threads);
        QStringList samples;
        for (int c = 0; c < patients; ++c)
            samples << QStringLiteral("patient%1").arg(c);
        dataset->header(BaseMatrix::column).append(samples);
        for (int r = 0; r < probes; ++r)
            dataset->appendVector<double>(QStringLiteral("probe%1").arg(r), values.at(r),
                BaseMatrix::row);
    }
    // main passes 0 for "all". Text that is not a number also ends here, because QString::toInt
    // returns 0 for it.
    if (k <= 0)
        k = probes;
    BenchReference::setThreads(threads);
    PrincipalComponentAnalysisWorkerClass::Parameters p;
    p.d_dataset = dataset;
    p.d_mode = 0;
    p.d_numberOfComponentsToExtract = k;
    // The variables are the rows here, so the selected variables come from the row header and the
    // items from the column header. Orientation and the two selections have to be changed
    // together.
    p.d_orientation = BaseMatrix::row;
    p.d_selectedVariableIdentifiersAndIndexes
        = dataset->header(BaseMatrix::row).identifiersAndIndexes(false);
    p.d_selectedItemIdentifiersAndIndexes
        = dataset->header(BaseMatrix::column).identifiersAndIndexes(false);

    const double before = statusBytes("VmRSS");
    // Holds results and tables alike through their common base. The pointers are owned here from
    // the moment they are announced, until qDeleteAll frees them below.
    QList<QObject *> announced;
    QStringList lines;
    auto last = std::chrono::steady_clock::now();
    double lastProcessor = processCpuSeconds();
    QString current = QStringLiteral("start");
    // A label announces a stage that begins, so each call prints the time since the previous call
    // under the previous label. With A announced at 1 s and B at 3 s, the lines read 1 s for
    // "start" and then 2 s for A; B is printed at the call after it.
    const auto report = [&](const QString &next) {
        const auto now = std::chrono::steady_clock::now();
        const double processor = processCpuSeconds();
        std::printf("  %9.3f s wall %9.3f s processor  %s\n",
            std::chrono::duration<double>(now - last).count(), processor - lastProcessor,
            qPrintable(current));
        last = now;
        lastProcessor = processor;
        current = next;
    };
    const auto start = std::chrono::steady_clock::now();
    const double startProcessor = processCpuSeconds();
    std::printf("PCA worker, covariance, %d variables x %d items, k = %d, %d threads, load %.2f\n",
        probes, patients, k, threads, load());
    // The lambdas write to locals of this function without a lock, and the code after the call
    // reads them at once. This relies on runWorkerInThread returning only when the worker has
    // finished.
    runWorkerInThread(new PrincipalComponentAnalysisWorkerClass(nullptr, &p),
        [&](BaseWorkerClass *worker) {
            // A direct connection runs the lambda in the emitting thread, inside the emit. The
            // pointer is thus in the list before the worker goes on, and no event loop is needed
            // to deliver it.
            QObject::connect(
                worker, &BaseWorkerClass::resultAvailable, worker,
                [&announced](Result *result) { announced.append(result); }, Qt::DirectConnection);
            QObject::connect(
                worker, &BaseWorkerClass::resultItemAvailable, worker,
                [&announced](BaseResultItem *item) { announced.append(item); },
                Qt::DirectConnection);
            // The log is collected during the run and filtered afterwards, so that printing it
            // does not fall between the stage lines.
            QObject::connect(
                worker, &BaseWorkerClass::appendLogItem, worker,
                [&lines](LogListModel::Type, const QString &line) { lines.append(line); },
                Qt::DirectConnection);
            // Being direct, this takes the time at the moment the stage begins; a queued call
            // would measure its delivery instead.
            QObject::connect(
                worker, &BaseWorkerClass::startProgress, worker,
                [&report](int, const QString &label) { report(label); }, Qt::DirectConnection);
        });
    // Closes the last stage, which has no following label to print it. Its time runs up to the
    // return of runWorkerInThread, so it includes the end of the thread.
    report(QString());
    const double wall
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double processor = processCpuSeconds() - startProcessor;
    // VmHWM is the high-water mark of the resident size, so one reading after the run still shows
    // a peak that has already passed.
    const double peak = statusBytes("VmHWM");

    // The cast gives null for announced objects that are not tables, and these are skipped. The
    // loop has to come before qDeleteAll, as it reads the items.
    for (QObject *object : qAsConst(announced))
        if (auto *item = qobject_cast<TableResultItem *>(object))
            std::printf("  table \"%s\": %d x %d, %s\n", qPrintable(item->name()),
                item->rowCount(), item->columnCount(), storageName(item->storage()));
    for (const QString &line : qAsConst(lines))
        if (line.startsWith(QStringLiteral("DSTEGR")) || line.contains(QStringLiteral("error")))
            std::printf("  log: %s\n", qPrintable(line));
    std::printf("whole: %.3f s wall, %.3f s processor, load now %.2f\n", wall, processor, load());
    std::printf("memory: peak resident %.0f MB, %.0f MB above the %.0f MB before the run\n",
        peak / 1e6, (peak - before) / 1e6, before / 1e6);
    // A negative time means NumPy did not run, so this test also keeps the ratio from being formed
    // with it.
    if (numpy > 0.0)
        std::printf("NumPy, centring and thin SVD of the same data, %d threads: %.3f s; worker / "
                    "NumPy = %.2f\n",
            threads, numpy, wall / numpy);
    else
        std::printf("NumPy not found: no ratio\n");
    // Closing the result: what the thread that holds the items spends on freeing them.
    const auto closing = std::chrono::steady_clock::now();
    qDeleteAll(announced);
    const double closed
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - closing).count();
    std::printf("closing the result holds its thread %.4f s\n", closed);
    // Lets work left in the global pool end before the function returns. It stands after the
    // measurement, so it does not count as time the closing thread is held.
    QThreadPool::globalInstance()->waitForDone();
    return 0;
}

// Times the covariance and the SVD separately and the whole from centring onwards; generating the
// data comes before the clock starts. It has no k, because the thin SVD yields all min(n, m)
// components.
int runReference(int threads)
{
    BenchReference::setThreads(threads);
    const Matrix values = expression(probes, patients);
    const int n = probes;
    const int m = patients;
    const auto start = std::chrono::steady_clock::now();
    const double startProcessor = processCpuSeconds();
    // Row-major n × m: column-major m × n, the patients by the probes, as prcomp sees them.
    std::vector<double> x(size_t(n) * m);
    // Each probe is centred on its own mean while it is copied. Patient c of probe r lands at r ×
    // m + c: with m = 128, patient 3 of probe 2 is element 259, which LAPACK reads as row 3,
    // column 2.
    for (int r = 0; r < n; ++r) {
        double mean = 0.0;
        for (double v : values.at(r))
            mean += v;
        mean /= m;
        for (int c = 0; c < m; ++c)
            x[size_t(r) * m + c] = values.at(r).at(c) - mean;
    }
    // The size is computed in size_t. At the default 12,625 probes it is 159,390,625 doubles,
    // about 1.28 GB.
    std::vector<double> s(size_t(n) * n, 0.0);
    // The variables are the rows of x, so NoTrans forms x xᵀ / (m - 1), of size n × n. Only the
    // upper triangle is written; the lower one keeps its zeros.
    const double covarianceStart = BenchReference::seconds([&] {
        cblas_dsyrk(BenchReference::RowMajor, BenchReference::Upper, BenchReference::NoTrans, n, m,
            1.0 / (m - 1), x.data(), m, 0.0, s.data(), n);
    });
    const char jobz = 'S';
    int info = 0, lwork = -1;
    double query = 0.0;
    const int k = std::min(n, m);
    std::vector<double> sigma(static_cast<size_t>(k)), u(size_t(m) * k), vt(size_t(k) * n);
    // dgesdd requires 8 × min(m, n) integers of workspace, which is 1,024 for 128 patients.
    std::vector<int> iwork(size_t(8) * k);
    // dgesdd destroys its input, so it gets a copy. The copy is made outside the SVD's time but
    // inside the whole.
    std::vector<double> a = x;
    double svd = BenchReference::seconds([&] {
        // With lwork = -1 this is a workspace query: it stores the best size in query and leaves
        // the matrix alone. The second call does the decomposition, and its info replaces the
        // query's.
        dgesdd_(&jobz, &m, &n, a.data(), &m, sigma.data(), u.data(), &m, vt.data(), &k, &query,
            &lwork, iwork.data(), &info, 1);
        lwork = int(query);
        std::vector<double> work(static_cast<size_t>(lwork));
        dgesdd_(&jobz, &m, &n, a.data(), &m, sigma.data(), u.data(), &m, vt.data(), &k,
            work.data(), &lwork, iwork.data(), &info, 1);
    });
    const double wall
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The singular values come in descending order, so sigma[0] belongs to the first component.
    // For centred data the eigenvalue of the covariance is sigma² / (m - 1).
    std::printf("reference (centring, dsyrk for S, dgesdd of the centred data), %d threads, load "
                "%.2f: dsyrk %.3f s, dgesdd %.3f s, whole %.3f s wall, %.3f s processor "
                "(info %d, first eigenvalue %.6g)\n",
        threads, load(), covarianceStart, svd, wall, processCpuSeconds() - startProcessor, info,
        sigma[0] * sigma[0] / (m - 1));
    return 0;
}

// Solves one covariance matrix by two routes and compares time and eigenvalues. S first holds the
// 4,000 × 128 data, then the 4,000 × 4,000 covariance, and then passes through the reduction and
// the solver in turn.
int runReduction(int threads)
{
    BenchReference::setThreads(threads);
    const int n = 4000;
    const int m = patients;
    const int k = 10;
    Matrix S = expression(n, m);
    // Centring has to happen now: the next call replaces the 128 values of each row with its 4,000
    // covariances.
    for (QVector<double> &row : S)
        VectorOperations::centerToMeanOfZero_inplace(row);
    std::atomic<double> counter { 0.0 };
    MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(
        S, MatrixOperations::CovariancePairFunction {}, counter);
    // The flat copy for LAPACK is taken before S goes into the reduction, so both routes start
    // from the same numbers. The matrix is symmetric, so row-major and column-major order agree.
    std::vector<double> a(size_t(n) * n);
    for (int r = 0; r < n; ++r)
        std::memcpy(a.data() + size_t(r) * n, S.at(r).constData(), sizeof(double) * size_t(n));

    // The text spells out 4,000, 128 and 10, so it must follow any change of n, k or the default
    // number of patients.
    std::printf("symmetric 4,000 x 4,000 covariance of 128 items, 10 largest eigenpairs, %d "
                "threads, load %.2f\n",
        threads, load());
    // d and e carry the tridiagonal matrix from the reduction to the solver, which also needs S as
    // the reduction left it. The two timed steps cannot be swapped or run alone.
    QVector<double> d, e, ours;
    double processor = processCpuSeconds();
    const double reduction
        = BenchReference::seconds([&] { MatrixOperations::tred2_multiThreaded(S, d, e); });
    const double reductionProcessor = processCpuSeconds() - processor;
    processor = processCpuSeconds();
    int info = 0;
    const double solver = BenchReference::seconds([&] {
        info = MatrixOperations::eigenvaluesAndEigenVectorsOfRealTridiagonalMatrix(d, e, k, ours, S);
    });
    const double solverProcessor = processCpuSeconds() - processor;

    const char jobz = 'V', range = 'I', uplo = 'L';
    const double vl = 0.0, vu = 0.0, abstol = 0.0;
    // LAPACK counts eigenvalues from 1 in ascending order, so the 10 largest of 4,000 are numbers
    // 3,991 to 4,000. With range 'I' the bounds vl and vu are not read.
    const int il = n - k + 1, iu = n;
    int found = 0, lapackInfo = 0, lwork = -1, liwork = -1, iworkQuery = 0;
    double workQuery = 0.0;
    std::vector<double> w(static_cast<size_t>(n)), z(size_t(n) * k);
    std::vector<int> isuppz(size_t(2) * k);
    processor = processCpuSeconds();
    const double lapack = BenchReference::seconds([&] {
        // A workspace query as in runReference, here for both the double and the integer array.
        // The query and the allocations count towards the LAPACK time.
        dsyevr_(&jobz, &range, &uplo, &n, a.data(), &n, &vl, &vu, &il, &iu, &abstol, &found,
            w.data(), z.data(), &n, isuppz.data(), &workQuery, &lwork, &iworkQuery, &liwork,
            &lapackInfo, 1, 1, 1);
        lwork = int(workQuery);
        liwork = iworkQuery;
        std::vector<double> work(static_cast<size_t>(lwork));
        std::vector<int> iwork(static_cast<size_t>(liwork));
        dsyevr_(&jobz, &range, &uplo, &n, a.data(), &n, &vl, &vu, &il, &iu, &abstol, &found,
            w.data(), z.data(), &n, isuppz.data(), work.data(), &lwork, iwork.data(), &liwork,
            &lapackInfo, 1, 1, 1);
    });
    const double lapackProcessor = processCpuSeconds() - processor;
    double worst = 0.0;
    // The worker's routine gives the largest eigenvalue first, dsyevr the smallest first. So c = 0
    // is held against w[9] and c = 9 against w[0].
    for (int c = 0; c < k; ++c)
        worst = std::max(worst, std::abs(ours.at(c) - w[size_t(k - 1 - c)]));
    std::printf("  reduction (tred2_multiThreaded) %.3f s wall %.3f s processor, dstegr and the "
                "product %.3f s wall %.3f s processor (info %d)\n",
        reduction, reductionProcessor, solver, solverProcessor, info);
    std::printf("  LAPACK dsyevr, 10 largest: %.3f s wall %.3f s processor (info %d)\n", lapack,
        lapackProcessor, lapackInfo);
    std::printf("  ours / dsyevr = %.2f (wall); largest eigenvalue difference %.3g of %.6g; load "
                "now %.2f\n",
        (reduction + solver) / lapack, worst, ours.value(0), load());
    return 0;
}

// Measures two separate tables of the same size: the first is shown, sorted and closed with its
// page, the second gives the time for freeing bare cells.
int runClose(int n)
{
    const auto denseTable = [n] {
        // The n rows begin as implicitly shared copies of one vector. Writing to each row detaches
        // it, so the table ends up with n allocations of its own, whose release is part of what is
        // measured.
        QVector<QVector<double>> rows(n, QVector<double>(n));
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                rows[r][c] = r * 0.5 + c;
        auto item = QSharedPointer<TableResultItem>::create(nullptr, QStringLiteral("T"));
        QStringList labels;
        for (int i = 0; i < n; ++i)
            labels << QString::number(i);
        item->setTableData(labels, labels, std::move(rows));
        return item;
    };
    QSharedPointer<TableResultItem> item = denseTable();
    // 8e-6 makes the product a double from the start, so a large n cannot overflow int. The
    // default n of 12,625 gives 1,275 MB.
    std::printf("closing a %d x %d table of doubles (%.0f MB, %s) shown on its page\n", n, n,
        8e-6 * n * n, storageName(item->storage()));
    // The page as the window shows it, sorted by a column, then closed as the overview closes a
    // result: the page goes, then the last owner of the item.
    auto *page = new TableResultItemWidget(nullptr, item);
    page->resize(800, 600);
    page->show();
    // Sorting before the events are processed lets the page handle showing and the new order
    // together. No event loop runs in this mode, so processEvents is what delivers the pending
    // events.
    page->currentTableModel()->sort(1, Qt::DescendingOrder);
    QCoreApplication::processEvents();
    const double closing = BenchReference::seconds([&page, &item] {
        delete page;
        item.reset();
    });
    // Work that closing may have left in the pool ends here, so it cannot compete with the second
    // measurement.
    QThreadPool::globalInstance()->waitForDone();
    item = denseTable();
    // The shared pointer keeps the cells alive when the item goes. The item's own destruction thus
    // stays outside the time, and resetting cells then measures the cells alone.
    std::shared_ptr<const TableCellSource> cells = item->cells().sharedDoubles();
    item.reset();
    const double freeing = BenchReference::seconds([&cells] { cells.reset(); });
    std::printf("  closing holds the window's thread %.4f s; freeing the cells there would take "
                "%.4f s\n",
        closing, freeing);
    return 0;
}

} // namespace

// Picks the mode from the first argument, with worker as the default. Close is handled first
// because it needs a QApplication for its widgets, and a process may hold only one application
// object at a time. An unknown mode prints the usage and returns 2.
int main(int argc, char **argv)
{
    const QString what = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("worker");
    // The platform variable has to be set before the QApplication is constructed, as the platform
    // plugin is chosen there. A value already in the environment is kept.
    if (what == QLatin1String("close")) {
        // A page of the window, drawn nowhere.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication application(argc, argv);
        return runClose(argc > 2 ? std::atoi(argv[2]) : probes);
    }
    // The worker hands its result and tables to the application's thread.
    QCoreApplication application(argc, argv);
    if (what == QLatin1String("worker")) {
        const QString k = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("10");
        const int threads = argc > 3 ? std::atoi(argv[3]) : QThread::idealThreadCount();
        // Both sizes are needed to replace the defaults; a probe count without a patient count is
        // ignored.
        if (argc > 5) {
            probes = std::atoi(argv[4]);
            patients = std::atoi(argv[5]);
        }
        return runWorker(k == QLatin1String("all") ? 0 : k.toInt(), threads);
    }
    const int threads = argc > 2 ? std::atoi(argv[2]) : QThread::idealThreadCount();
    if (what == QLatin1String("reference"))
        return runReference(threads);
    if (what == QLatin1String("reduction"))
        return runReduction(threads);
    std::fprintf(stderr, "usage: %s worker <k|all> <threads> [<probes> <patients>] | reference "
                         "<threads> | reduction <threads> | close <n>\n",
        argv[0]);
    return 2;
}
