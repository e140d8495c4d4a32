#include "transformdatamatrixworkerclass.h"

#include "basedataset.h"
#include "convertfunctions.h"
#include "elementtraits.h"
#include "elementtypedispatch.h"
#include "functionsformultithreading.h"
#include "integerconversiontally.h"
#include "logtext.h"
#include "matrix.h"

#include <QLocale>
#include <QMetaType>
#include <QThread>
#include <QVariant>
#include <QThreadPool>
#include <QtConcurrent>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <cstring>
#include <type_traits>

namespace {

const QString progressLabel = QStringLiteral("Transforming data");

// The element read as a double; false when it does not read as a number.
template <typename T> bool readElement(const T &element, double &value)
{
    if constexpr (std::is_same<T, double>::value) {
        value = element;
        return true;
    } else {
        return ConvertFunctions::convertElement(element, value);
    }
}

// Integer types store the result rounded, or 0 when it does not fit (no wrap, no undefined cast
// of NaN or an infinity), and count both in tally; the others take what QVariant makes of the
// double.
template <typename T> void writeElement(double value, T &element, IntegerConversionTally &tally)
{
    if constexpr (std::is_same<T, double>::value)
        element = value;
    else if constexpr (std::is_same<T, float>::value)
        element = float(value);
    else if constexpr (ConvertFunctions::isIntegerTarget<T>())
        tally.convert(value, element);
    else
        element = qvariant_cast<T>(QVariant(value));
}

// Double and float test finiteness inline; the other types ask the data model.
template <typename T> bool isValidNumber(const T &element)
{
    if constexpr (std::is_floating_point<T>::value)
        return std::isfinite(element);
    else
        return ConvertFunctions::isValidNumber(element);
}

// Each row of the matrix is a block of memory of its own: a walk down a column pays a cache miss
// per row, so the eight columns of a cache line share one walk.
const int columnBlockWidth = 8;
// Double columns side by side go in wider blocks: a walk down the rows costs about as much per
// row for 8 columns as for 32, so wider blocks need fewer walks. 16, 32 and 64 measured alike.
const int doubleColumnBlockWidth = 32;
const int tileItems = 32;
// Rows one job transforms, so that taking a job and counting progress stay rare.
const int rowsPerJob = 16;
const int prefetchDistance = 16;

// The copies below work in groups of a fixed size, which the compiler vectorises at -O2 where
// it leaves a loop of unknown length scalar.
const int lanes = 4;
const quint64 exponentBits = 0x7ff0000000000000ULL;
const quint64 exponentUnit = 0x0010000000000000ULL;
const quint64 signBit = 0x8000000000000000ULL;

// Sets the sign bit when x is an infinity or NaN: only an all-ones exponent carries into it.
inline quint64 nonFiniteBit(double x)
{
    quint64 bits;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits & exponentBits) + exponentUnit;
}

// Copies n doubles; the result has its sign bit set when one of them is not finite.
quint64 copyValues(const double *__restrict from, double *__restrict to, int n)
{
    quint64 any[lanes] = {};
    int i = 0;
    for (; i + lanes <= n; i += lanes)
        for (int j = 0; j < lanes; ++j) {
            to[i + j] = from[i + j];
            any[j] |= nonFiniteBit(from[i + j]);
        }
    quint64 all = 0;
    for (; i < n; ++i) {
        to[i] = from[i];
        all |= nonFiniteBit(from[i]);
    }
    for (int j = 0; j < lanes; ++j)
        all |= any[j];
    return all;
}

// Plain copies of a few thousand bytes: memcpy takes rep movsb for them, which costs several
// times this loop here.
void copyValuesBack(const double *__restrict from, double *__restrict to, int n)
{
    int i = 0;
    for (; i + lanes <= n; i += lanes)
        for (int j = 0; j < lanes; ++j)
            to[i + j] = from[i + j];
    for (; i < n; ++i)
        to[i] = from[i];
}

quint64 gatherValues(const double *from, const int *indexes, double *__restrict to, int n)
{
    quint64 any[lanes] = {};
    int i = 0;
    for (; i + lanes <= n; i += lanes)
        for (int j = 0; j < lanes; ++j) {
            to[i + j] = from[indexes[i + j]];
            any[j] |= nonFiniteBit(to[i + j]);
        }
    quint64 all = 0;
    for (; i < n; ++i) {
        to[i] = from[indexes[i]];
        all |= nonFiniteBit(to[i]);
    }
    for (int j = 0; j < lanes; ++j)
        all |= any[j];
    return all;
}

template <int Rw, typename T> void prefetchValues(const T *values, int n)
{
    const char *bytes = reinterpret_cast<const char *>(values);
    for (int offset = 0; offset < n * int(sizeof(T)); offset += 64)
        __builtin_prefetch(bytes + offset, Rw);
    __builtin_prefetch(bytes + n * int(sizeof(T)) - 1, Rw);
}

// The first index of a run of consecutive indexes, or -1.
int firstOfRun(const int *indexes, int n)
{
    for (int i = 1; i < n; ++i)
        if (indexes[i] != indexes[0] + i)
            return -1;
    return n > 0 ? indexes[0] : -1;
}

// The values of the vectors of one block. Each thread keeps its own from pass to pass, so the
// pages are touched once rather than for every pass (a pool thread gives them back when it
// expires, after 30 s of idleness); the pass itself allocates nothing per vector.
struct VectorBuffers
{
    void prepare(int width, int size_)
    {
        size = size_;
        if (values.size() < width) {
            values.resize(width);
            positions.resize(width);
        }
    }

    static VectorBuffers &ofThisThread()
    {
        thread_local VectorBuffers buffers;
        return buffers;
    }

    int size = 0;
    QVector<QVector<double>> values;
    // Sized on a vector's first skipped element.
    QVector<QVector<int>> positions;
};

void addToCounter(std::atomic<double> &counter, double amount)
{
    double seen = counter.load();
    while (!counter.compare_exchange_weak(seen, seen + amount)) { }
}

inline bool isNonFinite(double x)
{
    quint64 bits;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits & exponentBits) == exponentBits;
}

// Values are finite as a rule: one pass of ORs in groups of lanes, which the compiler
// vectorises as it does the copies above, settles that; only a vector that holds a NaN or an
// infinity is counted one value at a time.
int countNonFinitePortable(const double *values, int n)
{
    quint64 any[lanes] = {};
    int i = 0;
    for (; i + lanes <= n; i += lanes)
        for (int j = 0; j < lanes; ++j)
            any[j] |= nonFiniteBit(values[i + j]);
    quint64 all = 0;
    for (; i < n; ++i)
        all |= nonFiniteBit(values[i]);
    for (int j = 0; j < lanes; ++j)
        all |= any[j];
    if (!(all & signBit))
        return 0;
    int count = 0;
    for (i = 0; i < n; ++i)
        count += isNonFinite(values[i]);
    return count;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The same with eight values per instruction: the test runs twice per vector and step, and two
// values at a time it cost about half as much as a logarithm of the vector.
__attribute__((target("avx512f,avx512dq"))) int countNonFiniteAvx512(const double *values, int n)
{
    // Classes quiet NaN, +infinity, -infinity and signalling NaN.
    const int nonFinite = 0x01 | 0x08 | 0x10 | 0x80;
    __mmask8 any = 0;
    int i = 0;
    for (; i + 8 <= n; i += 8)
        any |= _mm512_fpclass_pd_mask(_mm512_loadu_pd(values + i), nonFinite);
    const __mmask8 tail = __mmask8((1u << (n - i)) - 1);
    if (tail)
        any |= _mm512_fpclass_pd_mask(_mm512_maskz_loadu_pd(tail, values + i), nonFinite);
    return any ? countNonFinitePortable(values, n) : 0;
}
#endif

using CountNonFinite = int (*)(const double *values, int n);

CountNonFinite chooseCountNonFinite()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq"))
        return countNonFiniteAvx512;
#endif
    return countNonFinitePortable;
}

int countNonFinite(const double *values, int n)
{
    static const CountNonFinite count = chooseCountNonFinite();
    return count(values, n);
}

// Runs the steps on one vector and tells the tally, per step, how many values that step turned
// from finite into NaN or an infinity: a step that wipes a vector (a mean over a NaN, say) would
// otherwise do so silently.
void runSteps(const TransformDataMatrixWorkerClass::Parameters &p, QVector<double> &vector,
    TransformDataMatrixWorkerClass::StepTally &tally, int nonFinite)
{
    thread_local QVector<char> wasNonFinite;
    for (int step = 0; step < p.transformFunctions.size(); ++step) {
        const int sizeBefore = vector.size();
        if (nonFinite > 0) {
            wasNonFinite.resize(sizeBefore);
            const double *values = vector.constData();
            for (int i = 0; i < sizeBefore; ++i)
                wasNonFinite[i] = isNonFinite(values[i]);
        }
        p.transformFunctions.at(step)(vector);
        const double *values = vector.constData();
        const int size = vector.size();
        const int after = countNonFinite(values, size);
        qint64 turned = after;
        if (nonFinite > 0 && after > 0) {
            turned = 0;
            const char *was = wasNonFinite.constData();
            for (int i = 0; i < size; ++i)
                turned += isNonFinite(values[i]) && !(i < sizeBefore && was[i]);
        }
        if (turned > 0)
            tally.add(step, turned);
        nonFinite = after;
    }
}

void runSteps(const TransformDataMatrixWorkerClass::Parameters &p, QVector<double> &vector,
    TransformDataMatrixWorkerClass::StepTally &tally)
{
    runSteps(p, vector, tally, countNonFinite(vector.constData(), vector.size()));
}

// A double row whose items are all its elements in order, transformed where it lies: the steps
// take the row itself, so nothing is copied out and back. False, with the row untouched, when an
// element must be skipped.
bool processWholeDoubleRow(const TransformDataMatrixWorkerClass::Parameters &p,
    TransformDataMatrixWorkerClass::StepTally &tally, QVector<double> &row)
{
    const int size = row.size();
    const int nonFinite = countNonFinite(row.constData(), size);
    if (p.processOnlyValidNumbers && nonFinite > 0)
        return false;
    runSteps(p, row, tally, nonFinite);
    // The steps keep a vector's length; should one not, the matrix keeps its shape.
    if (row.size() != size)
        row.resize(size);
    return true;
}

// A double row that holds no element to skip: read in one copy, transformed, written back.
// False, with the row untouched, when an element must be skipped.
bool processDoubleRow(const TransformDataMatrixWorkerClass::Parameters &p,
    TransformDataMatrixWorkerClass::StepTally &tally, VectorBuffers &buffers, double *row,
    const int *items, int firstItem)
{
    const int size = buffers.size;
    QVector<double> &vector = buffers.values[0];
    vector.resize(size);
    const quint64 any = firstItem >= 0 ? copyValues(row + firstItem, vector.data(), size)
                                       : gatherValues(row, items, vector.data(), size);
    if (p.processOnlyValidNumbers && (any & signBit))
        return false;
    runSteps(p, vector, tally);
    const int n = std::min(vector.size(), size);
    const double *results = vector.constData();
    if (firstItem >= 0) {
        copyValuesBack(results, row + firstItem, n);
    } else {
        for (int k = 0; k < n; ++k)
            row[items[k]] = results[k];
    }
    return true;
}

// One row: its elements lie together, so they are read and written in a plain loop.
template <typename T>
IntegerConversionTally processRow(const TransformDataMatrixWorkerClass::Parameters &p,
    TransformDataMatrixWorkerClass::StepTally &tally, VectorBuffers &buffers, QVector<T> &wholeRow,
    const int *items, int firstItem)
{
    T *row = wholeRow.data();
    if constexpr (std::is_same<T, double>::value) {
        if (firstItem == 0 && buffers.size == wholeRow.size()) {
            if (processWholeDoubleRow(p, tally, wholeRow))
                return {};
        } else if (processDoubleRow(p, tally, buffers, row, items, firstItem)) {
            return {};
        }
    }
    const int size = buffers.size;
    const bool onlyValidNumbers = p.processOnlyValidNumbers;
    QVector<double> &vector = buffers.values[0];
    vector.resize(size);
    double *values = vector.data();
    int *positions = nullptr;
    int n = 0;
    for (int i = 0; i < size; ++i) {
        const T &element = row[items[i]];
        double value = 0.0;
        if (onlyValidNumbers) {
            if (!isValidNumber(element)) {
                if (!positions) {
                    // Until the first skip a value's position is its index.
                    QVector<int> &list = buffers.positions[0];
                    if (list.size() < size)
                        list.resize(size);
                    positions = list.data();
                    for (int k = 0; k < n; ++k)
                        positions[k] = k;
                }
                continue;
            }
            readElement(element, value);
        } else if (!readElement(element, value)) {
            value = 0.0;
        }
        if (positions)
            positions[n] = i;
        values[n++] = value;
    }

    vector.resize(n);
    runSteps(p, vector, tally);
    const double *results = vector.constData();
    n = std::min(vector.size(), n);
    IntegerConversionTally conversions;
    if (positions) {
        for (int k = 0; k < n; ++k)
            writeElement(results[k], row[items[positions[k]]], conversions);
    } else {
        for (int k = 0; k < n; ++k)
            writeElement(results[k], row[items[k]], conversions);
    }
    return conversions;
}

// Reads vectors 0..width-1 (at most columnBlockWidth) of a block over every item through
// at(vector, item), runs the steps on each and writes the results back where they came from.
// Items go through a small tile in groups: the matrix is walked a row at a time, and each
// vector's buffer is written in runs; the buffers start at the same offset within a page, so
// writing all of them element by element would keep evicting each other from the cache.
template <typename T, typename At>
IntegerConversionTally processVectors(const TransformDataMatrixWorkerClass::Parameters &p,
    TransformDataMatrixWorkerClass::StepTally &tally, VectorBuffers &buffers, int width, At at)
{
    const int size = buffers.size;
    const bool onlyValidNumbers = p.processOnlyValidNumbers;
    // Raw pointers: QVector's non-const accessors test for sharing on every call.
    double *values[columnBlockWidth];
    int *positions[columnBlockWidth];
    int counts[columnBlockWidth];
    bool skipped[columnBlockWidth];
    for (int v = 0; v < width; ++v) {
        buffers.values[v].resize(size);
        values[v] = buffers.values[v].data();
        positions[v] = nullptr;
        counts[v] = 0;
        skipped[v] = false;
    }

    double tile[tileItems][columnBlockWidth];
    bool taken[tileItems][columnBlockWidth];
    // While no element of the block has been skipped, a tile goes to the buffers as a plain
    // transposing copy: the tests and stores per element below cost more than the copy.
    bool anySkipped = false;
    for (int first = 0; first < size; first += tileItems) {
        const int length = std::min(tileItems, size - first);
        bool allTaken = true;
        for (int i = 0; i < length; ++i) {
            // Rows are separate blocks of memory that the hardware does not prefetch across;
            // the columns of a block may straddle two cache lines.
            if (first + i + prefetchDistance < size) {
                __builtin_prefetch(at(0, first + i + prefetchDistance));
                __builtin_prefetch(at(width - 1, first + i + prefetchDistance));
            }
            for (int v = 0; v < width; ++v) {
                const T &element = *at(v, first + i);
                double value = 0.0;
                bool ok = true;
                if (onlyValidNumbers) {
                    ok = isValidNumber(element);
                    if (ok)
                        readElement(element, value);
                } else if (!readElement(element, value)) {
                    value = 0.0;
                }
                tile[i][v] = value;
                taken[i][v] = ok;
                allTaken &= ok;
            }
        }
        if (allTaken && !anySkipped) {
            // Every count is still first.
            for (int v = 0; v < width; ++v) {
                double *out = values[v] + first;
                for (int i = 0; i < length; ++i)
                    out[i] = tile[i][v];
                counts[v] = first + length;
            }
            continue;
        }
        anySkipped = true;
        for (int v = 0; v < width; ++v) {
            int n = counts[v];
            for (int i = 0; i < length; ++i) {
                if (taken[i][v]) {
                    if (skipped[v])
                        positions[v][n] = first + i;
                    values[v][n++] = tile[i][v];
                } else if (!skipped[v]) {
                    // Until the first skip a value's position is its index.
                    skipped[v] = true;
                    QVector<int> &list = buffers.positions[v];
                    if (list.size() < size)
                        list.resize(size);
                    positions[v] = list.data();
                    for (int k = 0; k < n; ++k)
                        positions[v][k] = k;
                }
            }
            counts[v] = n;
        }
    }

    const double *results[columnBlockWidth];
    bool allFull = !anySkipped;
    for (int v = 0; v < width; ++v) {
        QVector<double> &vector = buffers.values[v];
        vector.resize(counts[v]);
        runSteps(p, vector, tally);
        results[v] = vector.constData();
        counts[v] = std::min(vector.size(), counts[v]);
        allFull &= counts[v] == size;
    }

    IntegerConversionTally conversions;
    if (allFull) {
        for (int first = 0; first < size; first += tileItems) {
            const int length = std::min(tileItems, size - first);
            for (int v = 0; v < width; ++v) {
                const double *in = results[v] + first;
                for (int i = 0; i < length; ++i)
                    tile[i][v] = in[i];
            }
            for (int i = 0; i < length; ++i) {
                if (first + i + prefetchDistance < size) {
                    __builtin_prefetch(at(0, first + i + prefetchDistance), 1);
                    __builtin_prefetch(at(width - 1, first + i + prefetchDistance), 1);
                }
                for (int v = 0; v < width; ++v)
                    writeElement(tile[i][v], *at(v, first + i), conversions);
            }
        }
        return conversions;
    }
    int next[columnBlockWidth] = {};
    for (int first = 0; first < size; first += tileItems) {
        const int length = std::min(tileItems, size - first);
        for (int v = 0; v < width; ++v) {
            int j = next[v];
            for (int i = 0; i < length; ++i) {
                const bool ok = j < counts[v] && (!skipped[v] || positions[v][j] == first + i);
                taken[i][v] = ok;
                if (ok)
                    tile[i][v] = results[v][j++];
            }
            next[v] = j;
        }
        for (int i = 0; i < length; ++i) {
            if (first + i + prefetchDistance < size) {
                __builtin_prefetch(at(0, first + i + prefetchDistance), 1);
                __builtin_prefetch(at(width - 1, first + i + prefetchDistance), 1);
            }
            for (int v = 0; v < width; ++v)
                if (taken[i][v])
                    writeElement(tile[i][v], *at(v, first + i), conversions);
        }
    }
    return conversions;
}

// Double columns side by side (firstColumn, firstColumn + 1, ...) that hold no element to skip:
// each item's values of the block are one copy from its row into a tile, and the tile goes to the
// buffers in runs, and back the same way. False, with the matrix untouched, when an element must
// be skipped.
bool processDoubleColumns(const TransformDataMatrixWorkerClass::Parameters &p,
    TransformDataMatrixWorkerClass::StepTally &tally, VectorBuffers &buffers, int width,
    int firstColumn, double *const *rowPointers, const int *items)
{
    const int size = buffers.size;
    double *values[doubleColumnBlockWidth] = {};
    for (int v = 0; v < width; ++v) {
        buffers.values[v].resize(size);
        values[v] = buffers.values[v].data();
    }
    const auto at = [rowPointers, items, firstColumn](int item) {
        return rowPointers[items[item]] + firstColumn;
    };
    // The buffers lie at the same offset within a cache line, as a rule; a short first tile lets
    // every later run write whole lines.
    const int head = int(((64 - (quintptr(values[0]) & 63)) & 63) / sizeof(double));
    alignas(64) double tile[tileItems][doubleColumnBlockWidth];

    quint64 any = 0;
    for (int first = 0; first < size;) {
        const int length = std::min(first == 0 && head > 0 ? head : tileItems, size - first);
        for (int i = 0; i < length; ++i) {
            if (first + i + prefetchDistance < size)
                prefetchValues<0>(at(first + i + prefetchDistance), width);
            any |= copyValues(at(first + i), tile[i], width);
        }
        for (int v = 0; v < width; ++v) {
            double *out = values[v] + first;
            for (int i = 0; i < length; ++i)
                out[i] = tile[i][v];
        }
        first += length;
    }
    if (p.processOnlyValidNumbers && (any & signBit))
        return false;

    bool allFull = true;
    const double *results[doubleColumnBlockWidth];
    for (int v = 0; v < width; ++v) {
        QVector<double> &vector = buffers.values[v];
        runSteps(p, vector, tally);
        results[v] = vector.constData();
        allFull &= vector.size() == size;
    }
    if (!allFull) {
        // A step shortened a vector: write back what it left.
        for (int v = 0; v < width; ++v) {
            const int n = std::min(size, buffers.values[v].size());
            for (int k = 0; k < n; ++k)
                at(k)[v] = results[v][k];
        }
        return true;
    }
    for (int first = 0; first < size;) {
        const int length = std::min(first == 0 && head > 0 ? head : tileItems, size - first);
        for (int v = 0; v < width; ++v) {
            const double *in = results[v] + first;
            for (int i = 0; i < length; ++i)
                tile[i][v] = in[i];
        }
        for (int i = 0; i < length; ++i) {
            if (first + i + prefetchDistance < size)
                prefetchValues<1>(at(first + i + prefetchDistance), width);
            copyValuesBack(tile[i], at(first + i), width);
        }
        first += length;
    }
    return true;
}

} // namespace

TransformDataMatrixWorkerClass::TransformDataMatrixWorkerClass(QObject *parent, void *parameters)
    : BaseWorkerClass(parent)
    , d_parameters(*static_cast<Parameters *>(parameters))
{
}

TransformDataMatrixWorkerClass::~TransformDataMatrixWorkerClass() = default;

void TransformDataMatrixWorkerClass::StepTally::reset(int steps)
{
    const std::lock_guard<std::mutex> locker(d_mutex);
    d_values.fill(0, steps);
    d_vectors.fill(0, steps);
}

void TransformDataMatrixWorkerClass::StepTally::add(int step, qint64 values)
{
    const std::lock_guard<std::mutex> locker(d_mutex);
    d_values[step] += values;
    ++d_vectors[step];
}

qint64 TransformDataMatrixWorkerClass::StepTally::values(int step) const
{
    const std::lock_guard<std::mutex> locker(d_mutex);
    return d_values.value(step);
}

qint64 TransformDataMatrixWorkerClass::StepTally::vectors(int step) const
{
    const std::lock_guard<std::mutex> locker(d_mutex);
    return d_vectors.value(step);
}

void TransformDataMatrixWorkerClass::doWork()
{
    const Parameters &p = d_parameters;
    emit processStarted(QStringLiteral("Transform data matrix"));
    if (p.transformFunctions.isEmpty()) {
        emit appendLogItem(LogListModel::Error, QStringLiteral("no transform functions defined"));
        QThread::currentThread()->quit();
        return;
    }

    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("dataset: ") + LogText::quoted(p.baseDataset->name()));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("orientation: ") + BaseMatrix::orientationToString(p.orientation));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("number of variables selected: ")
            + QString::number(p.variablesIdentifiersAndIndexes.second.size()));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("number of items selected: ")
            + QString::number(p.itemsIdentifiersAndIndexes.second.size()));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("transform sequence: ")
            + ConvertFunctions::toString(p.transformFunctionDescriptions));
    emit appendLogItem(LogListModel::Parameter,
        QStringLiteral("transform number: ") + QString::number(p.transformFunctions.size()));

    const QUuid uuid = p.baseDataset->universallyUniqueIdentifier();
    const int metaTypeIdentifier = p.baseDataset->baseMatrix()->metaTypeIdentifier();
    d_stepTally.reset(p.transformFunctions.size());
    emit matrixDataBeginChange(uuid);
    dispatchOnElementType(metaTypeIdentifier,
        [this](auto tag) { _doWork<typename decltype(tag)::type>(); });
    emit matrixDataEndChange(uuid);

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const bool byRow = p.orientation == BaseMatrix::row;
    for (int step = 0; step < p.transformFunctions.size(); ++step) {
        const qint64 values = d_stepTally.values(step);
        if (values == 0)
            continue;
        const qint64 vectors = d_stepTally.vectors(step);
        const QString noun = byRow ? (vectors == 1 ? QStringLiteral("row") : QStringLiteral("rows"))
                                   : (vectors == 1 ? QStringLiteral("column")
                                                   : QStringLiteral("columns"));
        emit appendLogItem(LogListModel::Warning,
            QStringLiteral("step %1 %2: %3 %4 NaN or infinite (%5 %6)")
                .arg(step + 1)
                .arg(LogText::quoted(p.transformFunctionDescriptions.value(step)))
                .arg(english.toString(values))
                .arg(values == 1 ? QStringLiteral("value became") : QStringLiteral("values became"))
                .arg(english.toString(vectors))
                .arg(noun));
    }

    // Counts rather than the values, which could run into millions.
    IntegerConversionTally conversions;
    conversions.rounded = d_roundedConversions.load();
    conversions.unrepresentable = d_failedConversions.load();
    const QString warning = conversions.warning(metaTypeIdentifier, QStringLiteral("transformed"),
        QStringLiteral("to keep them, transform a dataset of type \"double\""));
    if (!warning.isNull())
        emit appendLogItem(LogListModel::Warning, warning);

    QThread::currentThread()->quit();
}

void TransformDataMatrixWorkerClass::addConversions(const IntegerConversionTally &conversions)
{
    if (conversions.rounded)
        d_roundedConversions += conversions.rounded;
    if (conversions.unrepresentable)
        d_failedConversions += conversions.unrepresentable;
}

template <typename T> void TransformDataMatrixWorkerClass::_doWork()
{
    const Parameters &p = d_parameters;
    auto *matrix = static_cast<Matrix<T> *>(p.baseDataset->baseMatrix());
    const bool byRow = p.orientation == BaseMatrix::row;
    // Unshared here, the pool threads write into storage that no copy taken earlier shares;
    // writing through the rows' constData() below is then safe and copies nothing. A job of
    // rows unshares each of its own rows as it takes it, when the row is read anyway.
    if (byRow)
        matrix->rowsToDetachOneByOne();
    else
        matrix->detach();

    const QVector<QVector<T>> &elements = matrix->elements();
    // Every job of the columns walks every row; a job of rows finds its own, in the pool.
    QVector<T *> rows(byRow ? 0 : elements.size());
    for (int r = 0; r < rows.size(); ++r)
        rows[r] = const_cast<T *>(elements.at(r).constData());
    // The rows themselves, for the steps to take a whole row where it lies.
    QVector<T> *rowVectors = const_cast<QVector<T> *>(elements.constData());
    const QVector<int> variables = p.variablesIdentifiersAndIndexes.second.toVector();
    const QVector<int> items = p.itemsIdentifiersAndIndexes.second.toVector();
    T *const *rowPointers = rows.constData();
    const int *itemIndexes = items.constData();
    // A job takes a few rows, or as many columns as share one walk over the rows (see
    // processVectors and processDoubleColumns).
    constexpr bool isDouble = std::is_same<T, double>::value;
    const int count = variables.size();
    const int k = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    // Wider double blocks need fewer walks, but a narrow matrix still gets a block per thread.
    const int doubleWidth = std::clamp(count / k / columnBlockWidth * columnBlockWidth,
        columnBlockWidth, doubleColumnBlockWidth);
    const int width = byRow ? rowsPerJob : (isDouble ? doubleWidth : columnBlockWidth);
    const int blocks = (count + width - 1) / width;
    // The rows' elements read in one copy when the items are consecutive.
    const int firstItem = byRow ? firstOfRun(itemIndexes, items.size()) : -1;

    std::atomic<double> done { 0.0 };
    // Started on the pool by hand rather than through QtConcurrent::run: the worker thread, new
    // for every command, would run such a future itself when no pool thread had taken it yet,
    // and set up the buffers afresh. Pool threads keep theirs from pass to pass. Only when no
    // pool thread is free does the worker thread run the pass, as it would wait for one.
    FunctionsForMultiThreading::TaskGroup pass;
    pass.tryRun([&] {
        std::atomic<int> next { 0 };
        FunctionsForMultiThreading::TaskGroup group;
        const auto task = [&] {
            VectorBuffers &buffers = VectorBuffers::ofThisThread();
            buffers.prepare(byRow ? 1 : width, items.size());
            for (int block = next.fetch_add(1); block < blocks && !group.failed();
                 block = next.fetch_add(1)) {
                const int first = block * width;
                const int last = std::min(count, first + width);
                IntegerConversionTally conversions;
                if (byRow) {
                    for (int v = first; v < last; ++v) {
                        QVector<T> &row = rowVectors[variables.at(v)];
                        row.detach();
                        // The rows are separate blocks, which the hardware does not fetch
                        // ahead: the next one comes in while this one is transformed.
                        if (v + 1 < last) {
                            const QVector<T> &next = rowVectors[variables.at(v + 1)];
                            prefetchValues<0>(next.constData(), next.size());
                        }
                        conversions
                            += processRow<T>(p, d_stepTally, buffers, row, itemIndexes, firstItem);
                    }
                    addConversions(conversions);
                    addToCounter(done, double(last - first));
                    continue;
                }
                if constexpr (isDouble) {
                    const int firstColumn
                        = firstOfRun(variables.constData() + first, last - first);
                    if (firstColumn >= 0
                        && processDoubleColumns(p, d_stepTally, buffers, last - first,
                            firstColumn, rowPointers, itemIndexes)) {
                        addToCounter(done, double(last - first));
                        continue;
                    }
                }
                // Narrower blocks, one element at a time, for the other types, scattered
                // columns and skipped elements.
                for (int part = first; part < last; part += columnBlockWidth) {
                    const int *columns = variables.constData() + part;
                    conversions += processVectors<T>(p, d_stepTally, buffers,
                        std::min(columnBlockWidth, last - part),
                        [columns, rowPointers, itemIndexes](int vector, int item) {
                            return rowPointers[itemIndexes[item]] + columns[vector];
                        });
                }
                addConversions(conversions);
                addToCounter(done, double(last - first));
            }
        };
        // Tasks no pool thread has begun when the group waits run in this thread, so the pass
        // also finishes with a pool of one thread or one that cannot start a thread.
        group.runWorkers(std::min(k, blocks), [&task](int) { task(); });
    });
    // Most passes end within the progress timer's first interval, and then start no thread.
    monitorAndWait(pass, 0, progressLabel, done, 0.0, double(count));
}

