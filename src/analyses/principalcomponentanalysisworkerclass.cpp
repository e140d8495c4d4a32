#include "principalcomponentanalysisworkerclass.h"

#include "componentanalysisfunctions.h"
#include "functionsformultithreading.h"
#include "grameigenpairs.h"
#include "matrix.h"
#include "matrixoperations.h"
#include "result.h"
#include "vectoroperations.h"

#include <QFileInfo>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

void addToCounter(std::atomic<double> &counter, double amount)
{
    double seen = counter.load();
    while (!counter.compare_exchange_weak(seen, seen + amount)) { }
}

// Per mode: the association matrix's name in the log, the progress labels and the table title.
const char *const associationNames[]
    = { "covariance", "correlation", "distance covariance", "distance correlation" };

QString capitalized(const QString &text)
{
    return text.left(1).toUpper() + text.mid(1);
}

// The selected variables of a double matrix as rows over the selected items, each row made once
// at its full length. Column variables are gathered by blocks of items: the block's source rows
// stay in cache while every variable takes its elements from them, where a whole column at a
// time would miss the cache at every element. progress(done) follows the items done.
template <typename Progress>
QVector<QVector<double>> gatheredVariables(const QVector<QVector<double>> &elements,
    const QList<int> &variables, const QList<int> &items, BaseMatrix::Orientation orientation,
    const Progress &progress)
{
    const int n = variables.count();
    const int m = items.count();
    QVector<QVector<double>> rows(n);
    QVector<double *> targets(n);
    for (int v = 0; v < n; ++v) {
        rows[v].resize(m);
        targets[v] = rows[v].data();
    }
    if (orientation == BaseMatrix::row) {
        for (int v = 0; v < n; ++v) {
            const double *source = elements.at(variables.at(v)).constData();
            double *target = targets.at(v);
            for (int i = 0; i < m; ++i)
                target[i] = source[items.at(i)];
            progress(v + 1, n);
        }
        return rows;
    }
    const int blockItems = 256;
    const double *sources[blockItems];
    for (int first = 0; first < m; first += blockItems) {
        const int length = std::min(blockItems, m - first);
        for (int i = 0; i < length; ++i)
            sources[i] = elements.at(items.at(first + i)).constData();
        for (int v = 0; v < n; ++v) {
            const int column = variables.at(v);
            double *target = targets.at(v) + first;
            for (int i = 0; i < length; ++i)
                target[i] = sources[i][column];
        }
        progress(first + length, m);
    }
    return rows;
}

// The scores Zᵀ·E straight from the centred variable rows Z (n × m) and the eigenvectors E
// (n × k), without a transposed copy of Z: score (t, c) adds Z[v][t]·E[v][c] for v ascending
// from +0.0, each term fused with its product, the order of the row product for row t of Zᵀ.
// Tiles of 2·W items × C components keep their sums in vector registers over all variables.
namespace Scores {

typedef double v8d __attribute__((vector_size(64)));
typedef double v4d __attribute__((vector_size(32)));

// The vector helpers are always inlined: the vector calling convention that GCC warns about
// never applies.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
// a·b + c with one rounding, lane by lane: one vector instruction where the function is compiled
// for FMA, std::fma with the same bits elsewhere.
template <typename V> [[gnu::always_inline]] inline V fusedMultiplyAdd(V a, V b, V c)
{
    V r;
    for (unsigned l = 0; l < sizeof(V) / sizeof(double); ++l)
        r[l] = std::fma(a[l], b[l], c[l]);
    return r;
}

// 2·W items × the C components of a tile of E (n rows of C, the components from c0), from the
// items' values packed as n rows of 2·W, into out rows 0 .. count - 1. With resume the sums go
// on from what out holds, which is the double the sums held: a stretch of variables at a time
// gives the same bits as one pass.
template <typename V, int C>
[[gnu::always_inline]] inline void tile(
    const double *z, const double *e, int n, int c0, double *const *out, int count, bool resume)
{
    constexpr int W = int(sizeof(V) / sizeof(double));
    V sums[2][C];
#pragma GCC unroll 16
    for (int c = 0; c < C; ++c) {
        sums[0][c] = V {};
        sums[1][c] = V {};
    }
    if (resume)
        for (int i = 0; i < 2 * W && i < count; ++i)
            for (int c = 0; c < C; ++c)
                sums[i / W][c][i % W] = out[i][c0 + c];
    for (int v = 0; v < n; ++v) {
        V z0, z1;
        std::memcpy(&z0, z + size_t(v) * 2 * W, sizeof z0);
        std::memcpy(&z1, z + size_t(v) * 2 * W + W, sizeof z1);
        const double *ev = e + size_t(v) * C;
#pragma GCC unroll 16
        for (int c = 0; c < C; ++c) {
            V b;
            for (int l = 0; l < W; ++l)
                b[l] = ev[c];
            sums[0][c] = fusedMultiplyAdd(z0, b, sums[0][c]);
            sums[1][c] = fusedMultiplyAdd(z1, b, sums[1][c]);
        }
    }
    for (int i = 0; i < 2 * W && i < count; ++i)
        for (int c = 0; c < C; ++c)
            out[i][c0 + c] = sums[i / W][c][i % W];
}

// The items of one tile of C components over variables [v0, v1), tile of items by tile of
// items; z holds the items' tiles of n rows each, e the tile's n rows of C.
template <typename V, int C>
[[gnu::always_inline]] inline void tileOfComponents(
    const double *z, const double *e, int n, int v0, int v1, int c0, int items, double *const *out)
{
    constexpr int Items = 2 * int(sizeof(V) / sizeof(double));
    for (int t0 = 0; t0 < items; t0 += Items)
        tile<V, C>(z + size_t(t0) * n + size_t(v0) * Items, e + size_t(v0) * C, v1 - v0, c0,
            out + t0, std::min(Items, items - t0), v0 > 0);
}

// Variables a stretch takes: the block's values of that many variables stay in the second-level
// cache while every tile of components passes over them, where many variables would stream
// them from memory once a tile.
constexpr int StretchVariables = 256;

// The values of items [first, last) packed for the tiles of Items items: each tile n rows of
// Items, zero-padded, so that every tile reads memory in order.
void packItems(const double *const *z, int n, int first, int last, int Items, double *values)
{
    const int tiles = (last - first + Items - 1) / Items;
    for (int j = 0; j < tiles; ++j) {
        const int t0 = first + j * Items;
        const int count = std::min(Items, last - t0);
        double *tileValues = values + size_t(j) * Items * n;
        for (int v = 0; v < n; ++v) {
            std::copy(z[v] + t0, z[v] + t0 + count, tileValues + size_t(v) * Items);
            std::fill(
                tileValues + size_t(v) * Items + count, tileValues + size_t(v + 1) * Items, 0.0);
        }
    }
}

// Scores of `items` items (values packed by packItems) for k components, from E packed in tiles
// of C components (the last one narrower), each tile n rows of its width, into out[i][0 .. k).
template <typename V, int C>
[[gnu::always_inline]] inline void itemRange(
    const double *values, const double *packed, int n, int k, int items, double *const *out)
{
    for (int v0 = 0; v0 < std::max(n, 1); v0 += StretchVariables) {
        const int v1 = std::min(n, v0 + StretchVariables);
        int c0 = 0;
        for (; c0 + C <= k; c0 += C)
            tileOfComponents<V, C>(values, packed + size_t(c0) * n, n, v0, v1, c0, items, out);
        const double *rest = packed + size_t(c0) * n;
        switch (k - c0) {
#define CORVALA_SCORE_REST(r)                                                                      \
    case r:                                                                                        \
        if constexpr (r < C)                                                                       \
            tileOfComponents<V, (r < C ? r : 1)>(values, rest, n, v0, v1, c0, items, out);         \
        break;
            CORVALA_SCORE_REST(1)
            CORVALA_SCORE_REST(2)
            CORVALA_SCORE_REST(3)
            CORVALA_SCORE_REST(4)
            CORVALA_SCORE_REST(5)
            CORVALA_SCORE_REST(6)
            CORVALA_SCORE_REST(7)
            CORVALA_SCORE_REST(8)
            CORVALA_SCORE_REST(9)
            CORVALA_SCORE_REST(10)
            CORVALA_SCORE_REST(11)
#undef CORVALA_SCORE_REST
        default:
            break;
        }
    }
}

#pragma GCC diagnostic pop

typedef void (*Kernel)(const double *, const double *, int, int, int, double *const *);

__attribute__((target("avx512f"))) void avx512(
    const double *values, const double *packed, int n, int k, int items, double *const *out)
{
    itemRange<v8d, 12>(values, packed, n, k, items, out);
}

__attribute__((target("avx2,fma"))) void avx2(
    const double *values, const double *packed, int n, int k, int items, double *const *out)
{
    itemRange<v4d, 6>(values, packed, n, k, items, out);
}

void portable(
    const double *values, const double *packed, int n, int k, int items, double *const *out)
{
    itemRange<v4d, 6>(values, packed, n, k, items, out);
}

// The kernel of the library's width in use (the widest of the processor unless a test chose
// another), the width of its tiles of components and the items of its tiles.
struct Choice
{
    Kernel kernel;
    int tileWidth;
    int tileItems;
};

Choice choice()
{
    switch (MatrixOperations::Detail::kernelWidth()) {
    case MatrixOperations::Detail::KernelWidth::Avx512:
        return { avx512, 12, 16 };
    case MatrixOperations::Detail::KernelWidth::Avx2:
        return { avx2, 6, 8 };
    default:
        return { portable, 6, 8 };
    }
}

// m × k scores of Z's m items on the pool, E packed for at most `block` components at a time,
// since with all components of a wide matrix one copy would be as large as E. With many items a
// task takes a block of them and all components; with few (a wide matrix) the blocks go one by
// one and their tasks share out the tiles of components, so that every thread has work. Each
// score is the same sum whatever the blocks and tasks.
QVector<QVector<double>> of(const QVector<QVector<double>> &Z, const QVector<QVector<double>> &E,
    int block = std::numeric_limits<int>::max())
{
    const int n = Z.size();
    const int m = n ? Z.at(0).size() : 0;
    const int k = E.isEmpty() ? 0 : E.at(0).size();
    const Choice chosen = choice();
    const int C = chosen.tileWidth;
    const int Items = chosen.tileItems;
    std::vector<const double *> z(static_cast<size_t>(n));
    for (int v = 0; v < n; ++v)
        z[size_t(v)] = Z.at(v).constData();
    QVector<QVector<double>> scores(m);
    QVector<double> *rows = scores.data();
    MatrixOperations::Detail::parallelFor(m, [rows, k](int t) { rows[t].resize(k); });
    if (k == 0)
        return scores;

    constexpr int BlockItems = 256;
    const int blocks = (m + BlockItems - 1) / BlockItems;
    const int threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    const auto valuesSize = [n, Items](int items) {
        return size_t((items + Items - 1) / Items) * size_t(Items) * size_t(n);
    };
    // The kernel over tiles [j0, j1) of the packed components, from component cb.
    const auto run = [&](const double *values, const double *packed, int width, int first, int last,
                         int j0, int j1, int cb) {
        const int c0 = j0 * C;
        const int c1 = std::min(width, j1 * C);
        std::vector<double *> out(static_cast<size_t>(last - first));
        for (int t = first; t < last; ++t)
            out[size_t(t - first)] = rows[t].data() + cb + c0;
        chosen.kernel(values, packed + size_t(c0) * n, n, c1 - c0, last - first, out.data());
    };

    // Blocks of whole tiles, so that only the last block ends in a narrow one.
    block = std::max(C, block / C * C);
    std::vector<double> packed;
    std::vector<double> shared;
    for (int cb = 0; cb < k; cb += std::min(block, k - cb)) {
        const int width = std::min(block, k - cb);
        const int tiles = (width + C - 1) / C;
        packed.resize(size_t(n) * size_t(width));
        MatrixOperations::Detail::parallelFor(tiles, [&](int j) {
            const int c0 = j * C;
            const int w = std::min(C, width - c0);
            double *tile = packed.data() + size_t(c0) * n;
            for (int v = 0; v < n; ++v) {
                const double *row = E.at(v).constData() + cb + c0;
                for (int c = 0; c < w; ++c)
                    tile[size_t(v) * w + c] = row[c];
            }
        });
        if (blocks >= threads || tiles == 1) {
            MatrixOperations::Detail::parallelFor(blocks, [&](int b) {
                const int first = b * BlockItems;
                const int last = std::min(m, first + BlockItems);
                std::vector<double> values(valuesSize(last - first));
                packItems(z.data(), n, first, last, Items, values.data());
                run(values.data(), packed.data(), width, first, last, 0, tiles, cb);
            });
            continue;
        }
        // A few groups of tiles a thread even out their lengths.
        const int groups = std::min(tiles, 4 * threads);
        for (int b = 0; b < blocks; ++b) {
            const int first = b * BlockItems;
            const int last = std::min(m, first + BlockItems);
            shared.resize(valuesSize(last - first));
            packItems(z.data(), n, first, last, Items, shared.data());
            MatrixOperations::Detail::parallelFor(groups, [&](int g) {
                run(shared.data(), packed.data(), width, first, last,
                    int(qint64(g) * tiles / groups), int(qint64(g + 1) * tiles / groups), cb);
            });
        }
    }
    return scores;
}

} // namespace Scores

} // namespace

PrincipalComponentAnalysisWorkerClass::PrincipalComponentAnalysisWorkerClass(
    QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_tridiagonalEigenSolver(&MatrixOperations::eigenvaluesAndEigenVectorsOfRealTridiagonalMatrix)
{
    const Parameters &given = *static_cast<Parameters *>(parameters);
    d_parameters.d_dataset = given.d_dataset;
    d_parameters.d_mode = given.d_mode;
    d_parameters.d_numberOfComponentsToExtract = given.d_numberOfComponentsToExtract;
    d_parameters.d_orientation = given.d_orientation;
    d_parameters.d_exportDirectory = given.d_exportDirectory;
    d_parameters.d_selectedItemIdentifiersAndIndexes = given.d_selectedItemIdentifiersAndIndexes;
    d_parameters.d_selectedVariableIdentifiersAndIndexes
        = given.d_selectedVariableIdentifiersAndIndexes;
}

PrincipalComponentAnalysisWorkerClass::~PrincipalComponentAnalysisWorkerClass() = default;

bool PrincipalComponentAnalysisWorkerClass::checkInputParameters()
{
    const Parameters &p = d_parameters;
    QString error;
    const QFileInfo directory(p.d_exportDirectory);
    if (!p.d_exportDirectory.isEmpty() && !(directory.exists() && directory.isDir()))
        error = QStringLiteral("no valid export directory : ") + quoted(p.d_exportDirectory);
    else if (p.d_selectedVariableIdentifiersAndIndexes.first.isEmpty())
        error = QStringLiteral("no variables selected");
    else if (p.d_selectedItemIdentifiersAndIndexes.first.isEmpty())
        error = QStringLiteral("no items selected");
    // One item leaves no degree of freedom: the covariance and the scaling would divide by 0.
    else if (p.d_selectedItemIdentifiersAndIndexes.first.count() < 2)
        error = QStringLiteral("at least 2 items need to be selected");
    // The eigen-solver takes only 1 <= k <= n.
    else if (p.d_numberOfComponentsToExtract < 1
        || p.d_numberOfComponentsToExtract
            > p.d_selectedVariableIdentifiersAndIndexes.first.count())
        error = QStringLiteral(
            "number of components to extract must be between 1 and the number of selected "
            "variables");
    if (error.isEmpty())
        return true;
    emit appendLogItem(LogListModel::Error, error);
    return false;
}

QVector<QVector<QVariant>> PrincipalComponentAnalysisWorkerClass::eigenvalueSummary(
    const QVector<double> &eigenvalues, double totalVariance)
{
    QVector<QVector<QVariant>> rows;
    rows.reserve(eigenvalues.size());
    double cumulative = 0.0;
    for (const double eigenvalue : eigenvalues) {
        cumulative += std::abs(eigenvalue);
        rows.append(QVector<QVariant> { eigenvalue, std::abs(eigenvalue) / totalVariance * 100.0,
            cumulative / totalVariance * 100.0 });
    }
    return rows;
}

QVector<QVector<double>> PrincipalComponentAnalysisWorkerClass::fetchData()
{
    const Parameters &p = d_parameters;
    const QList<int> &variables = p.d_selectedVariableIdentifiersAndIndexes.second;
    const QList<int> &items = p.d_selectedItemIdentifiersAndIndexes.second;
    const BaseMatrix *matrix = static_cast<const BaseDataset &>(*p.d_dataset).baseMatrix();

    emit startProgress(0, QStringLiteral("Fetching data"), 0.0, double(variables.count()));
    if (matrix->metaTypeIdentifier() == QMetaType::Double) {
        const double n = variables.count();
        QVector<QVector<double>> rows = gatheredVariables(
            static_cast<const Matrix<double> *>(matrix)->elements(), variables, items,
            p.d_orientation, [this, n](int done, int total) {
                emit updateProgress(0, n * done / total);
            });
        emit stopProgress(0);
        return rows;
    }
    QVector<QVector<double>> rows;
    rows.reserve(variables.count());
    for (const int variable : variables) {
        rows.append(matrix->vectorOfDouble(variable, items, p.d_orientation));
        emit updateProgress(0, double(rows.count()));
    }
    emit stopProgress(0);
    return rows;
}

bool PrincipalComponentAnalysisWorkerClass::transformRows(QVector<QVector<double>> &rows,
    const QString &label, const std::function<void(QVector<double> &)> &rowFunction)
{
    FunctionsForMultiThreading::detachMatrix(rows);
    QVector<double> *data = rows.data();
    const int count = rows.count();
    std::atomic<double> counter { 0.0 };
    FunctionsForMultiThreading::TaskHandOff handOff;
    const QFuture<void> future = handOff.run([data, count, &rowFunction, &counter] {
        MatrixOperations::Detail::parallelFor(count, [data, &rowFunction, &counter](int i) {
            rowFunction(data[i]);
            addToCounter(counter, 1.0);
        });
    });
    monitorFutureAndWaitForFinish(future, 0, label, counter, 0.0, double(count));
    handOff.collect();
    if (QThread::currentThread()->isInterruptionRequested()) {
        QThread::currentThread()->quit();
        return false;
    }
    return true;
}

void PrincipalComponentAnalysisWorkerClass::doWork()
{
    const Parameters &p = d_parameters;
    emit processStarted(QStringLiteral("principal component analysis"));
    if (!checkInputParameters()) {
        QThread::currentThread()->quit();
        return;
    }
    if (p.d_exportDirectory.isEmpty())
        announceResult(new Result(nullptr, QStringLiteral("Principal component analysis")));

    const int mode = qBound(0, p.d_mode, 3);
    const QString association = QString::fromLatin1(associationNames[mode]);
    const QStringList &variableIdentifiers = p.d_selectedVariableIdentifiersAndIndexes.first;
    const QStringList &itemIdentifiers = p.d_selectedItemIdentifiersAndIndexes.first;
    const int n = variableIdentifiers.count();
    const int k = p.d_numberOfComponentsToExtract;
    const bool correlationMode = mode == 1 || mode == 3;

    emit appendLogItem(
        LogListModel::Parameter, QStringLiteral("dataset: ") + quoted(p.d_dataset->name()));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("orientation: ") + BaseMatrix::orientationToString(p.d_orientation));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("number of variables selected: ") + QString::number(n));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("number of items selected: ") + QString::number(itemIdentifiers.count()));
    emit appendLogItem(LogListModel::Parameter, QStringLiteral("mode: ") + association);
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("number of components to extract: ") + QString::number(k));
    if (!p.d_exportDirectory.isEmpty())
        emit appendLogItem(LogListModel::Parameter,
            QStringLiteral("export directory: ") + quoted(p.d_exportDirectory));

    const int m = itemIdentifiers.count();
    // With fewer items than variables the eigenpairs of the covariance and of the correlation
    // come from the m × m Gram matrix of the items (O(n·m² + m³), not O(n³)); the association
    // matrix is still built and shown.
    const bool throughItems = (mode == 0 || mode == 1) && m < n;

    QVector<QVector<double>> X = fetchData();
    if (mode == 0 || mode == 1) {
        if (!transformRows(X, QStringLiteral("Centering data"),
                [](QVector<double> &row) { VectorOperations::centerToMeanOfZero_inplace(row); }))
            return;
    }
    if (mode == 1) {
        if (!transformRows(X, QStringLiteral("Scaling data with l2norm"),
                [](QVector<double> &row) { VectorOperations::normalizeVector_inplace(row); }))
            return;
    }
    // The builder detaches X, so this copy keeps the preprocessed rows.
    QVector<QVector<double>> preprocessed;
    if (throughItems)
        preprocessed = X;

    // The association matrix S replaces X.
    std::atomic<double> counter { 0.0 };
    FunctionsForMultiThreading::TaskHandOff handOff;
    QFuture<void> future;
    switch (mode) {
    case 0:
        future = handOff.run([&X, &counter] {
            MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(
                X, ComponentAnalysisFunctions::covarianceFunction, counter);
        });
        break;
    case 1:
        future = handOff.run([&X, &counter] {
            MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(
                X, VectorOperations::dotProduct, counter);
        });
        break;
    case 2:
        future = handOff.run([&X, &counter] {
            MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(
                X, ComponentAnalysisFunctions::distanceCovarianceFunction, counter);
        });
        break;
    default:
        future = handOff.run([&X, &counter] {
            MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(
                X, ComponentAnalysisFunctions::componentDistanceCorrelation, counter);
        });
        break;
    }
    monitorFutureAndWaitForFinish(future, 0,
        QStringLiteral("Calculating ") + association + QStringLiteral(" matrix"), counter, 0.0,
        (double(n) * n - n) * 0.5);
    handOff.collect();

    double totalVariance = n;
    if (!correlationMode) {
        long double trace = 0.0L;
        for (int i = 0; i < n; ++i)
            trace += X.at(i).at(i);
        totalVariance = double(trace);
    }

    // Found before the export, which may take S over, and logged after it.
    const QStringList errors = ComponentAnalysisFunctions::undefinedAssociationErrorsOfSelection(
        X, variableIdentifiers, association, p);

    emit startProgress(
        0, QStringLiteral("Exporting ") + association + QStringLiteral(" matrix"), 0.0, 0.0);
    const QString associationTitle = capitalized(association) + QStringLiteral(" matrix");
    // The route through the items needs S no more: its rows are freed as the table's cells are
    // made, so that S is not held twice.
    if (throughItems) {
        if (!processTableResult(associationTitle, variableIdentifiers, variableIdentifiers,
                std::move(X), p.d_exportDirectory))
            return;
    } else if (!processTableResult<double>(associationTitle, variableIdentifiers,
                   variableIdentifiers, X, p.d_exportDirectory)) {
        return;
    }
    emit stopProgress(0);

    if (!errors.isEmpty()) {
        for (const QString &error : errors)
            emit appendLogItem(LogListModel::Error, error);
        QThread::currentThread()->quit();
        return;
    }

    QVector<double> d;
    QVector<double> e;
    // The Householder row counts the reduction of the matrix that is reduced: S, or G.
    const double reduced = throughItems ? m : n;
    // S = X·Xᵀ / divisor on the preprocessed rows: the covariance divides by m − 1.
    const double divisor = mode == 0 ? m - 1.0 : 1.0;
    if (throughItems)
        future = handOff.run([&X, &preprocessed, divisor, &d, &e, &counter] {
            X = MatrixOperations::gramMatrixOfColumns_multiThreaded(preprocessed, divisor);
            MatrixOperations::tred2_multiThreaded(X, d, e, counter);
        });
    else
        future = handOff.run(
            [&X, &d, &e, &counter] { MatrixOperations::tred2_multiThreaded(X, d, e, counter); });
    monitorFutureAndWaitForFinish(future, 0,
        QStringLiteral("Performing Householder transformation"), counter, 0.0,
        (7.0 * reduced * reduced * reduced - 918.0 * reduced * reduced + 93605.0 * reduced
            - 182388.0)
            / 6.0);
    handOff.collect();

    emit startProgress(0,
        QStringLiteral("Calculating eigenvalues and eigenvectors of real tridiagonal matrix"), 0.0,
        0.0);
    QVector<double> eigenvalues;
    const int info = d_tridiagonalEigenSolver(d, e, throughItems ? std::min(k, m) : k,
        eigenvalues, X);
    if (throughItems && info == 0) {
        X = MatrixOperations::eigenvectorsThroughGramMatrix(
            preprocessed, divisor, X, eigenvalues, k);
        preprocessed = QVector<QVector<double>>();
    }
    const QPair<LogListModel::Type, QString> outcome
        = ComponentAnalysisFunctions::eigenSolverOutcome(info);
    emit appendLogItem(outcome.first, outcome.second);
    emit stopProgress(0);
    // Undefined eigenpairs would make every later table meaningless.
    if (info != 0) {
        QThread::currentThread()->quit();
        return;
    }

    QStringList componentLabels;
    for (int c = 0; c < eigenvalues.count(); ++c)
        componentLabels.append(QStringLiteral("Component ") + QString::number(c + 1));

    emit startProgress(0, QStringLiteral("Exporting eigenvalue summary"), 0.0, 0.0);
    if (!processTableResult<QVariant>(QStringLiteral("Eigenvalue summary"),
            { QStringLiteral("Eigenvalue"), QStringLiteral("Explained variance"),
                QStringLiteral("Cumulative explained variance") },
            componentLabels, eigenvalueSummary(eigenvalues, totalVariance), p.d_exportDirectory))
        return;
    emit stopProgress(0);

    emit startProgress(0, QStringLiteral("Exporting eigenvectors"), 0.0, 0.0);
    if (!processTableResult<double>(QStringLiteral("Eigenvectors"), componentLabels,
            variableIdentifiers, X, p.d_exportDirectory))
        return;
    emit stopProgress(0);

    QVector<QVector<double>> Z = fetchData();
    if (!transformRows(Z, QStringLiteral("Centering data"),
            [](QVector<double> &row) { VectorOperations::centerToMeanOfZero_inplace(row); }))
        return;
    if (correlationMode) {
        if (!transformRows(Z, QStringLiteral("Scaling data"), [](QVector<double> &row) {
                VectorOperations::scaleVectorToStandardDeviation_inplace(row);
            }))
            return;
    }

    emit startProgress(0, QStringLiteral("Calculating principal component scores"), 0.0, 0.0);
    Z = Scores::of(Z, X, 1024);
    emit stopProgress(0);

    emit startProgress(0, QStringLiteral("Exporting principal component scores"), 0.0, 0.0);
    if (!processTableResult<double>(QStringLiteral("principal component scores"), componentLabels,
            itemIdentifiers, Z, p.d_exportDirectory))
        return;
    emit stopProgress(0);

    if (!correlationMode) {
        QThread::currentThread()->quit();
        return;
    }

    emit startProgress(0, QStringLiteral("Calculating factorloadings"), 0.0, 0.0);
    QVector<double> roots(eigenvalues.count());
    for (int c = 0; c < eigenvalues.count(); ++c)
        roots[c] = std::sqrt(eigenvalues.at(c));
    MatrixOperations::applyFunctor_elementWise_inplace_multiThreaded_horizontal(
        X, roots, ComponentAnalysisFunctions::productFunction);
    emit stopProgress(0);

    emit startProgress(0, QStringLiteral("Exporting factorloadings"), 0.0, 0.0);
    if (processTableResult<double>(QStringLiteral("Factorloadings"), componentLabels,
            variableIdentifiers, X, p.d_exportDirectory)) {
        emit stopProgress(0);
        QThread::currentThread()->quit();
    }
}
