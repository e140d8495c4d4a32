#include "matrixoperations.h"

#include "fusedmultiplyadd.h"
#include "memoryrelease.h"
#include "vectoroperations.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace MatrixOperations {

namespace {

// Output rows processed together against one pass over B, and the column panel they share.
// Blocking only reorders independent elements: each r[j] still receives its terms for i
// ascending, each term one fused multiply-add.
constexpr int RowGroup = 4;
constexpr int ColumnPanel = 512;
constexpr int RowPanel = 128;

// out_c[j] = b[j]·a_c + out_c[j] for the RowGroup output rows c, j in [0, width).
template <int Count>
[[gnu::always_inline]] inline void axpyGroup(
    const double *b, const double *a, double *const *out, int offset, int width)
{
    double *o[Count];
    for (int c = 0; c < Count; ++c)
        o[c] = out[c] + offset;
    for (int j = 0; j < width; ++j) {
        const double bj = b[j];
        for (int c = 0; c < Count; ++c)
            o[c][j] = std::fma(bj, a[c], o[c][j]);
    }
}

template <int Count>
[[gnu::always_inline]] inline void groupTimesMatrix(
    const double *const *aRows, const int *aLengths, const Matrix &B, double *const *out, int q)
{
    const QVector<double> *bRows = B.constData();
    int longest = 0;
    for (int c = 0; c < Count; ++c)
        longest = std::max(longest, aLengths[c]);
    for (int j0 = 0; j0 < q; j0 += ColumnPanel) {
        const int width = std::min(ColumnPanel, q - j0);
        for (int i0 = 0; i0 < longest; i0 += RowPanel) {
            const int i1 = std::min(i0 + RowPanel, longest);
            for (int i = i0; i < i1; ++i) {
                const QVector<double> &bRow = bRows[i];
                const int rowWidth = std::min(width, bRow.size() - j0);
                if (rowWidth <= 0)
                    continue;
                double a[Count];
                bool all = true;
                for (int c = 0; c < Count; ++c) {
                    a[c] = i < aLengths[c] ? aRows[c][i] : 0.0;
                    all = all && i < aLengths[c];
                }
                if (all) {
                    axpyGroup<Count>(bRow.constData() + j0, a, out, j0, rowWidth);
                } else {
                    // Rows of A shorter than others take no term from this row of B.
                    for (int c = 0; c < Count; ++c)
                        if (i < aLengths[c])
                            axpyGroup<1>(bRow.constData() + j0, a + c, out + c, j0, rowWidth);
                }
            }
        }
    }
}

// Any shapes, rows of A of different lengths included.
[[gnu::always_inline]] inline void generalBody(
    const QVector<double> *A, int first, int last, const Matrix &B, QVector<double> *out, int q)
{
    int r = first;
    for (; r + RowGroup <= last; r += RowGroup) {
        const double *aRows[RowGroup];
        int aLengths[RowGroup];
        double *outRows[RowGroup];
        for (int c = 0; c < RowGroup; ++c) {
            aRows[c] = A[r + c].constData();
            aLengths[c] = A[r + c].size();
            out[r + c] = QVector<double>(q, 0.0);
            outRows[c] = out[r + c].data();
        }
        groupTimesMatrix<RowGroup>(aRows, aLengths, B, outRows, q);
    }
    for (; r < last; ++r) {
        const double *aRow = A[r].constData();
        const int aLength = A[r].size();
        QVector<double> result(q, 0.0);
        double *outRow = result.data();
        groupTimesMatrix<1>(&aRow, &aLength, B, &outRow, q);
        out[r] = result;
    }
}

// Built for FMA, std::fma is the instruction; elsewhere it is the library's, with the same bits.
__attribute__((target("avx2,fma"))) void generalFma(
    const QVector<double> *A, int first, int last, const Matrix &B, QVector<double> *out, int q)
{
    generalBody(A, first, last, B, out, q);
}

void generalGeneric(
    const QVector<double> *A, int first, int last, const Matrix &B, QVector<double> *out, int q)
{
    generalBody(A, first, last, B, out, q);
}

// Fast path for the usual shapes (all rows of the A block of one length K, all used rows of B
// of length q): tiles of 4 output rows × 8 columns stay in registers over the whole sum. Each
// element is still r[j] = fma(b[i][j], a[i], r[j]) for i ascending, starting from +0.0, so it is
// bitwise the row kernel.
typedef double v4d __attribute__((vector_size(32)));

template <int R, bool Fused>
[[gnu::always_inline]] inline void tile8(
    const double *const *b, int K, const double *const *a, double *const *o, int j)
{
    v4d lo[R];
    v4d hi[R];
    for (int r = 0; r < R; ++r) {
        lo[r] = v4d { 0.0, 0.0, 0.0, 0.0 };
        hi[r] = lo[r];
    }
    for (int i = 0; i < K; ++i) {
        v4d b0;
        v4d b1;
        std::memcpy(&b0, b[i] + j, sizeof b0);
        std::memcpy(&b1, b[i] + j + 4, sizeof b1);
        for (int r = 0; r < R; ++r) {
            v4d s;
            FusedMultiplyAdd::splat(s, a[r][i]);
            FusedMultiplyAdd::fma<Fused>(lo[r], b0, s, lo[r]);
            FusedMultiplyAdd::fma<Fused>(hi[r], b1, s, hi[r]);
        }
    }
    for (int r = 0; r < R; ++r) {
        std::memcpy(o[r] + j, &lo[r], sizeof lo[r]);
        std::memcpy(o[r] + j + 4, &hi[r], sizeof hi[r]);
    }
}

template <bool Fused>
[[gnu::always_inline]] inline void uniformBody(
    const double *const *a, int rows, int K, const double *const *b, int q, double *const *o)
{
    const int q8 = q / 8 * 8;
    for (int j = 0; j < q8; j += 8) {
        int r = 0;
        for (; r + 4 <= rows; r += 4)
            tile8<4, Fused>(b, K, a + r, o + r, j);
        for (; r < rows; ++r)
            tile8<1, Fused>(b, K, a + r, o + r, j);
    }
    for (int r = 0; r < rows; ++r) {
        for (int j = q8; j < q; ++j) {
            double acc = 0.0;
            for (int i = 0; i < K; ++i)
                acc = std::fma(b[i][j], a[r][i], acc);
            o[r][j] = acc;
        }
    }
}

__attribute__((target("avx2,fma"))) void uniformAvx2(
    const double *const *a, int rows, int K, const double *const *b, int q, double *const *o)
{
    uniformBody<true>(a, rows, K, b, q, o);
}

void uniformGeneric(const double *const *a, int rows, int K, const double *const *b, int q,
                    double *const *o)
{
    uniformBody<false>(a, rows, K, b, q, o);
}

// Returns false when the shapes need the general kernel.
bool uniformRowsTimesMatrix(const QVector<double> *A, int first, int last, const Matrix &B,
                            QVector<double> *out, int q)
{
    const int rows = last - first;
    if (rows <= 0)
        return true;
    const int K = A[first].size();
    for (int r = first; r < last; ++r)
        if (A[r].size() != K)
            return false;
    if (K > B.size())
        return false;
    std::vector<const double *> b(static_cast<size_t>(K));
    for (int i = 0; i < K; ++i) {
        if (B.at(i).size() != q)
            return false;
        b[static_cast<size_t>(i)] = B.at(i).constData();
    }
    std::vector<const double *> a(static_cast<size_t>(rows));
    std::vector<double *> o(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        a[static_cast<size_t>(r)] = A[first + r].constData();
        out[first + r] = QVector<double>(q);
        o[static_cast<size_t>(r)] = out[first + r].data();
    }
    const bool avx2 = Detail::kernelWidth() != Detail::KernelWidth::Portable;
    // Column panels of 8 against at most 64 rows, so the B panel and the A rows stay in cache.
    constexpr int Rows = 64;
    for (int r = 0; r < rows; r += Rows) {
        const int count = std::min(Rows, rows - r);
        if (avx2)
            uniformAvx2(a.data() + r, count, K, b.data(), q, o.data() + r);
        else
            uniformGeneric(a.data() + r, count, K, b.data(), q, o.data() + r);
    }
    return true;
}

// --- Packed product for the usual shapes and sizes (every row of A of length K, rows 0..K-1 of
// B of length q). B is packed once into strips of NR columns, K rows each; blocks of MC rows of A
// are packed per KC-slice of the sum into groups of MR rows. A micro-kernel keeps an MR × NR tile
// of the result in registers for one slice and adds the slice's terms i ascending; the tile is
// stored and reloaded between slices, which changes no bit (doubles round-trip exactly). So each
// r[j] is still fma(B[i][j], a[i], r[j]) for i ascending from +0.0, bitwise the row kernel.
typedef double v8d __attribute__((vector_size(64)));
typedef double v2d __attribute__((vector_size(16)));

constexpr int SliceDepth = 256; // KC: one slice of the sum
constexpr int BlockRows = 128; // MC: rows of A packed together, a multiple of every MR

template <int MR_, int NV_, typename V_, bool Fused_> struct Tiling
{
    typedef V_ V;
    static constexpr bool Fused = Fused_;
    static constexpr int MR = MR_;
    static constexpr int NV = NV_;
    static constexpr int W = int(sizeof(V) / sizeof(double));
    static constexpr int NR = NV * W;
};

typedef Tiling<8, 3, v8d, true> Avx512Tiling; // 24 accumulators of the 32 zmm registers
typedef Tiling<4, 3, v4d, true> Avx2Tiling; // 12 of the 16 ymm registers, 3 for B, 1 for A
typedef Tiling<4, 2, v2d, false> GenericTiling;

// c[r][x] = fma(b[k][x], a[k][r], c[r][x]) over the slice, k ascending.
template <typename Tl>
[[gnu::always_inline]] inline void microKernel(
    int kc, const double *a, const double *b, double *const *c)
{
    typedef typename Tl::V V;
    constexpr int MR = Tl::MR;
    constexpr int NV = Tl::NV;
    constexpr int W = Tl::W;
    V acc[MR][NV];
#pragma GCC unroll 8
    for (int r = 0; r < MR; ++r)
#pragma GCC unroll 4
        for (int v = 0; v < NV; ++v)
            std::memcpy(&acc[r][v], c[r] + v * W, sizeof(V));
    for (int k = 0; k < kc; ++k) {
        V bv[NV];
#pragma GCC unroll 4
        for (int v = 0; v < NV; ++v)
            std::memcpy(&bv[v], b + v * W, sizeof(V));
#pragma GCC unroll 8
        for (int r = 0; r < MR; ++r) {
            V s;
            FusedMultiplyAdd::splatFrom<Tl::Fused>(s, a + r);
#pragma GCC unroll 4
            for (int v = 0; v < NV; ++v)
                FusedMultiplyAdd::fma<Tl::Fused>(acc[r][v], bv[v], s, acc[r][v]);
        }
        a += MR;
        b += Tl::NR;
    }
#pragma GCC unroll 8
    for (int r = 0; r < MR; ++r)
#pragma GCC unroll 4
        for (int v = 0; v < NV; ++v)
            std::memcpy(c[r] + v * W, &acc[r][v], sizeof(V));
}

// One slice of B, its rows b[0 .. K): strip s holds, for k = 0..K-1, the NR values
// b[k][s·NR ..], zero past q.
template <typename Tl>
[[gnu::always_inline]] inline void packStrips(
    const double *const *b, int K, int q, int strips, double *packed)
{
    constexpr int NR = Tl::NR;
    for (int s = 0; s < strips; ++s) {
        const int j0 = s * NR;
        const int width = std::min(NR, q - j0);
        double *out = packed + static_cast<size_t>(s) * K * NR;
        for (int k = 0; k < K; ++k, out += NR) {
            const double *row = b[k] + j0;
            for (int x = 0; x < width; ++x)
                out[x] = row[x];
            for (int x = width; x < NR; ++x)
                out[x] = 0.0;
        }
    }
}

// The packing buffers of the products, kept for the next product once one ends and freed by
// MemoryRelease at the end of a command: a buffer per thread inside a product at once.
class PackingBuffers
{
public:
    static PackingBuffers &instance()
    {
        // Never destroyed: a pool thread may still give one back as the program ends.
        static auto *buffers = new PackingBuffers;
        return *buffers;
    }

    std::vector<double> take(size_t needed)
    {
        std::vector<double> buffer;
        {
            const std::lock_guard<std::mutex> locker(d_mutex);
            if (!d_kept.empty()) {
                buffer = std::move(d_kept.back());
                d_kept.pop_back();
            }
        }
        if (buffer.size() < needed)
            buffer.resize(needed);
        return buffer;
    }

    void giveBack(std::vector<double> &&buffer)
    {
        const std::lock_guard<std::mutex> locker(d_mutex);
        d_kept.push_back(std::move(buffer));
    }

    void release()
    {
        std::vector<std::vector<double>> freed;
        const std::lock_guard<std::mutex> locker(d_mutex);
        freed.swap(d_kept);
    }

    int kept()
    {
        const std::lock_guard<std::mutex> locker(d_mutex);
        return int(d_kept.size());
    }

private:
    std::mutex d_mutex;
    std::vector<std::vector<double>> d_kept;
};

class PackingBuffer
{
public:
    explicit PackingBuffer(size_t needed)
        : d_storage(PackingBuffers::instance().take(needed))
    {
    }
    ~PackingBuffer()
    {
        PackingBuffers::instance().giveBack(std::move(d_storage));
    }
    PackingBuffer(const PackingBuffer &) = delete;
    PackingBuffer &operator=(const PackingBuffer &) = delete;

    std::vector<double> &storage() const
    {
        return d_storage;
    }

private:
    mutable std::vector<double> d_storage;
};

template <typename Tl>
[[gnu::always_inline]] inline void packedRows(
    const double *const *a, int rows, int K, const double *const *bRows, int q, double *const *out)
{
    constexpr int MR = Tl::MR;
    constexpr int NR = Tl::NR;
    const int strips = (q + NR - 1) / NR;
    // Each call packs the slices of B it needs itself: a slice is read once per block of
    // BlockRows rows, against BlockRows times as many multiply-adds, and no copy of the whole of
    // B is ever held.
    // A slice is no deeper than the sum: a product of a few columns of A keeps a buffer that
    // much smaller in every thread it reaches, which counts under an address-space limit.
    const int depth = std::min(SliceDepth, K);
    const size_t sliceSize = static_cast<size_t>(strips) * depth * NR;
    // Kept between calls: a fresh buffer of megabytes per call is mapped anew, and its page
    // faults cost more than the packing itself when a caller splits a product into blocks.
    const size_t needed = static_cast<size_t>(BlockRows) * depth + sliceSize + 16;
    const PackingBuffer held(needed);
    std::vector<double> &storage = held.storage();
    double *packedA = reinterpret_cast<double *>(
        (reinterpret_cast<uintptr_t>(storage.data()) + 63) & ~uintptr_t(63));
    double *packedB = packedA + static_cast<size_t>(BlockRows) * depth;
    double edge[MR * NR];
    for (int i0 = 0; i0 < rows; i0 += BlockRows) {
        const int mc = std::min(BlockRows, rows - i0);
        const int groups = (mc + MR - 1) / MR;
        for (int k0 = 0; k0 < K; k0 += SliceDepth) {
            const int kc = std::min(SliceDepth, K - k0);
            // Group g, step k: the MR values a[i0 + g·MR + r][k0 + k], zero past the last row.
            for (int g = 0; g < groups; ++g) {
                double *dst = packedA + static_cast<size_t>(g) * kc * MR;
                for (int r = 0; r < MR; ++r) {
                    const int row = i0 + g * MR + r;
                    if (row < rows) {
                        const double *src = a[row] + k0;
                        for (int k = 0; k < kc; ++k)
                            dst[k * MR + r] = src[k];
                    } else {
                        for (int k = 0; k < kc; ++k)
                            dst[k * MR + r] = 0.0;
                    }
                }
            }
            packStrips<Tl>(bRows + k0, kc, q, strips, packedB);
            for (int s = 0; s < strips; ++s) {
                const int j0 = s * NR;
                const int width = std::min(NR, q - j0);
                const double *b = packedB + static_cast<size_t>(s) * kc * NR;
                for (int g = 0; g < groups; ++g) {
                    const double *ag = packedA + static_cast<size_t>(g) * kc * MR;
                    const int first = i0 + g * MR;
                    const int count = std::min(MR, rows - first);
                    double *c[MR];
                    if (count == MR && width == NR) {
                        for (int r = 0; r < MR; ++r)
                            c[r] = out[first + r] + j0;
                        microKernel<Tl>(kc, ag, b, c);
                    } else {
                        // A part tile: its valid corner goes through a buffer.
                        for (int r = 0; r < MR; ++r) {
                            c[r] = edge + r * NR;
                            for (int x = 0; x < NR; ++x)
                                c[r][x] = r < count && x < width ? out[first + r][j0 + x] : 0.0;
                        }
                        microKernel<Tl>(kc, ag, b, c);
                        for (int r = 0; r < count; ++r)
                            for (int x = 0; x < width; ++x)
                                out[first + r][j0 + x] = c[r][x];
                    }
                }
            }
        }
    }
}

typedef void (*PackedKernel)(
    const double *const *a, int rows, int K, const double *const *b, int q, double *const *out);

__attribute__((target("avx512f,fma"))) void avx512Rows(
    const double *const *a, int rows, int K, const double *const *b, int q, double *const *out)
{
    packedRows<Avx512Tiling>(a, rows, K, b, q, out);
}

__attribute__((target("avx2,fma"))) void avx2Rows(
    const double *const *a, int rows, int K, const double *const *b, int q, double *const *out)
{
    packedRows<Avx2Tiling>(a, rows, K, b, q, out);
}

void genericRows(
    const double *const *a, int rows, int K, const double *const *b, int q, double *const *out)
{
    packedRows<GenericTiling>(a, rows, K, b, q, out);
}

PackedKernel packedKernel()
{
    switch (Detail::kernelWidth()) {
    case Detail::KernelWidth::Avx512:
        return avx512Rows;
    case Detail::KernelWidth::Avx2:
        return avx2Rows;
    default:
        return genericRows;
    }
}

// Below this many rows packing B costs more than it saves.
constexpr int PackedMinimumRows = 8;

// The row pointers of a product that the packed kernel can take, or false.
bool packable(const QVector<double> *A, int first, int last, const Matrix &B, int q,
    std::vector<const double *> &a, std::vector<const double *> &b, int &K)
{
    if (last - first < PackedMinimumRows || q == 0)
        return false;
    K = A[first].size();
    for (int r = first; r < last; ++r)
        if (A[r].size() != K)
            return false;
    if (K == 0 || K > B.size())
        return false;
    b.resize(static_cast<size_t>(K));
    for (int i = 0; i < K; ++i) {
        if (B.at(i).size() != q)
            return false;
        b[static_cast<size_t>(i)] = B.at(i).constData();
    }
    a.resize(static_cast<size_t>(last - first));
    for (int r = first; r < last; ++r)
        a[static_cast<size_t>(r - first)] = A[r].constData();
    return true;
}

// Zero rows of the result for [first, last), and their addresses.
std::vector<double *> zeroRows(QVector<double> *out, int first, int last, int q)
{
    std::vector<double *> o(static_cast<size_t>(last - first));
    for (int r = first; r < last; ++r) {
        out[r] = QVector<double>(q, 0.0);
        o[static_cast<size_t>(r - first)] = out[r].data();
    }
    return o;
}

bool packedRowsTimesMatrix(const QVector<double> *A, int first, int last, const Matrix &B, int q,
    QVector<double> *out)
{
    std::vector<const double *> a;
    std::vector<const double *> b;
    int K = 0;
    if (!packable(A, first, last, B, q, a, b, K))
        return false;
    const std::vector<double *> o = zeroRows(out, first, last, q);
    packedKernel()(a.data(), last - first, K, b.data(), q, o.data());
    return true;
}

} // namespace

namespace Detail {

namespace {

struct Widths
{
    KernelWidth widths[3];
    int count = 0;

    Widths()
    {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512f"))
            widths[count++] = KernelWidth::Avx512;
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
            widths[count++] = KernelWidth::Avx2;
        widths[count++] = KernelWidth::Portable;
    }
};

const Widths &widths()
{
    static const Widths instance;
    return instance;
}

// Set by the tests between runs, read by the kernels' tasks, which the pool starts later.
std::atomic<int> chosenWidth { 0 };

} // namespace

KernelWidth kernelWidth()
{
    return widths().widths[chosenWidth.load(std::memory_order_relaxed)];
}

int kernelCount()
{
    return widths().count;
}

const char *kernelName(int index)
{
    switch (widths().widths[index]) {
    case KernelWidth::Avx512:
        return "avx512";
    case KernelWidth::Avx2:
        return "avx2";
    default:
        return "portable";
    }
}

int useKernel(int index)
{
    Q_ASSERT(index >= 0 && index < kernelCount());
    return chosenWidth.exchange(index);
}

} // namespace Detail

void rowsTimesMatrix(const QVector<double> *A, int first, int last, const Matrix &B,
                     QVector<double> *out)
{
    const int q = B.isEmpty() ? 0 : B.at(0).size();
    if (packedRowsTimesMatrix(A, first, last, B, q, out))
        return;
    if (uniformRowsTimesMatrix(A, first, last, B, out, q))
        return;
    if (Detail::kernelWidth() != Detail::KernelWidth::Portable)
        generalFma(A, first, last, B, out, q);
    else
        generalGeneric(A, first, last, B, out, q);
}

QVector<double> rowVector_x_matrix(const QVector<double> &v, const Matrix &M)
{
    QVector<double> result;
    rowsTimesMatrix(&v, 0, 1, M, &result);
    return result;
}

QVector<double> &rowVector_x_matrix_inplace(QVector<double> &v, const Matrix &M)
{
    v = rowVector_x_matrix(v, M);
    return v;
}

QVector<double> rowVector_x_matrix_multiThreaded(const QVector<double> &v, const Matrix &M)
{
    // Scaled rows are added to the sum one at a time, in the order their jobs finish.
    QVector<double> sum(M.isEmpty() ? 0 : M.at(0).size(), 0.0);
    // A lock the thread sanitizer sees, unlike QMutex.
    std::mutex mutex;
    Detail::parallelFor(v.size(), [&](int i) {
        const QVector<double> scaled = VectorOperations::vsMul(M.at(i), v.at(i));
        const std::lock_guard<std::mutex> locker(mutex);
        VectorOperations::vsMul_vsMul_vvAdd_inplace(sum, 1.0, scaled, 1.0);
    });
    return sum;
}

QVector<double> &rowVector_x_matrix_inplace_multiThreaded(QVector<double> &v, const Matrix &M)
{
    v = rowVector_x_matrix_multiThreaded(v, M);
    return v;
}

QVector<double> matrix_x_columnVector(const Matrix &M, const QVector<double> &v)
{
    QVector<double> result;
    result.reserve(M.size());
    for (const QVector<double> &row : M)
        result.append(static_cast<double>(VectorOperations::dotProduct(row, v)));
    return result;
}

QVector<double> matrix_x_columnVector_multiThreaded(const Matrix &M, const QVector<double> &v)
{
    QVector<double> result(M.size());
    double *out = result.data();
    Detail::parallelFor(M.size(), [out, &M, &v](int i) {
        out[i] = static_cast<double>(VectorOperations::dotProduct(M.at(i), v));
    });
    return result;
}

QVector<double> &matrix_x_columnVector_inplace(const Matrix &M, QVector<double> &v)
{
    v = matrix_x_columnVector(M, v);
    return v;
}

QVector<double> &matrix_x_columnVector_inplace_multiThreaded(const Matrix &M, QVector<double> &v)
{
    v = matrix_x_columnVector_multiThreaded(M, v);
    return v;
}

Matrix matrix1_x_matrix2(const Matrix &A, const Matrix &B)
{
    Matrix result(A.size());
    rowsTimesMatrix(A.constData(), 0, A.size(), B, result.data());
    return result;
}

namespace {
// Row blocks of A over the global pool, each block through the blocked kernel.
void blocksTimesMatrix(const QVector<double> *A, int rows, const Matrix &B, QVector<double> *out)
{
    const int k = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    const int q = B.isEmpty() ? 0 : B.at(0).size();
    std::vector<const double *> a;
    std::vector<const double *> b;
    int K = 0;
    if (packable(A, 0, rows, B, q, a, b, K)) {
        const PackedKernel kernel = packedKernel();
        const std::vector<double *> o = zeroRows(out, 0, rows, q);
        // Blocks of at most BlockRows rows, a whole number of row groups, about k or more.
        int blockRows = (rows + k - 1) / k;
        blockRows = std::min(BlockRows, std::max(8, (blockRows + 7) / 8 * 8));
        const int blocks = (rows + blockRows - 1) / blockRows;
        Detail::parallelFor(blocks, [&](int block) {
            const int first = block * blockRows;
            const int count = std::min(rows, first + blockRows) - first;
            kernel(a.data() + first, count, K, b.data(), q, o.data() + first);
        });
        return;
    }
    // Several blocks per thread balance the load; each block is a whole number of row groups.
    int blockRows = (rows + 4 * k - 1) / (4 * k);
    blockRows = std::max(RowGroup, (blockRows + RowGroup - 1) / RowGroup * RowGroup);
    const int blocks = (rows + blockRows - 1) / blockRows;
    Detail::parallelFor(blocks, [A, rows, blockRows, &B, out](int block) {
        const int first = block * blockRows;
        rowsTimesMatrix(A, first, std::min(rows, first + blockRows), B, out);
    });
}
} // namespace

Matrix matrix1_x_matrix2_multiThreaded(const Matrix &A, const Matrix &B)
{
    Matrix result(A.size());
    blocksTimesMatrix(A.constData(), A.size(), B, result.data());
    return result;
}

Matrix &matrix1_x_matrix2_inplace(Matrix &A, const Matrix &B)
{
    // B may share storage with A: the products are built aside, then assigned.
    const Matrix source = A;
    Matrix result(A.size());
    rowsTimesMatrix(source.constData(), 0, source.size(), B, result.data());
    A = result;
    return A;
}

quint64 productBufferBytes(int columns)
{
    // The widest tiling's strips with their slice, and a block of A's rows (packedRows).
    constexpr quint64 NR = Avx512Tiling::NR;
    const quint64 strips = (quint64(std::max(columns, 0)) + NR - 1) / NR;
    return (strips * SliceDepth * NR + quint64(BlockRows) * SliceDepth + 16) * sizeof(double);
}

Matrix &matrix1_x_matrix2_inplace_multiThreaded(Matrix &A, const Matrix &B)
{
    const Matrix source = A;
    Matrix result(A.size());
    blocksTimesMatrix(source.constData(), source.size(), B, result.data());
    A = result;
    return A;
}

// --- M·diag(s)·Mᵀ

namespace {

QVector<double> weightedRow(const QVector<double> &row, const QVector<double> &s)
{
    return VectorOperations::vsMul_vsMul_vvMul(row, 1.0, s, 1.0);
}

// Row i of the upper triangle: zeros below the diagonal.
QVector<double> upperRow(const Matrix &M, const QVector<double> &s, int i)
{
    const int n = M.size();
    QVector<double> row(n, 0.0);
    const QVector<double> w = weightedRow(M.at(i), s);
    for (int j = i; j < n; ++j)
        row[j] = static_cast<double>(VectorOperations::dotProduct(w, M.at(j)));
    return row;
}

void mirrorUpperTriangle(Matrix &S)
{
    QVector<double> *rows = S.data();
    Detail::parallelFor(S.size(), [rows](int i) {
        double *row = rows[i].data();
        for (int j = 0; j < i; ++j)
            row[j] = rows[j].at(i);
    });
}

} // namespace

Matrix matrix_x_diagonalizedScalars_x_matrixTranspose(const Matrix &M, const QVector<double> &s)
{
    const int n = M.size();
    Matrix S(n, QVector<double>(n, 0.0));
    for (int i = 0; i < n; ++i) {
        const QVector<double> w = weightedRow(M.at(i), s);
        S[i][i] = static_cast<double>(VectorOperations::dotProduct(w, M.at(i)));
        for (int j = i + 1; j < n; ++j) {
            const double x = static_cast<double>(VectorOperations::dotProduct(w, M.at(j)));
            S[i][j] = x;
            S[j][i] = x;
        }
    }
    return S;
}

Matrix matrix_x_diagonalizedScalars_x_matrixTranspose_multiThreaded(const Matrix &M,
                                                                    const QVector<double> &s)
{
    Matrix S = Detail::mapRowsOrdered(M.size(), [&M, &s](int i) { return upperRow(M, s, i); });
    mirrorUpperTriangle(S);
    return S;
}

Matrix &matrix_x_diagonalizedScalars_x_matrixTranspose_inplace(Matrix &M, const QVector<double> &s)
{
    const int n = M.size();
    for (int i = 0; i < n; ++i) {
        QVector<double> q(n, 0.0);
        const QVector<double> w = weightedRow(M.at(i), s);
        for (int j = 0; j < i; ++j)
            q[j] = M.at(j).at(i);
        for (int j = i; j < n; ++j)
            q[j] = static_cast<double>(VectorOperations::dotProduct(w, M.at(j)));
        M[i] = q;
    }
    return M;
}

Matrix &matrix_x_diagonalizedScalars_x_matrixTranspose_inplace_multiThreaded(
        Matrix &M, const QVector<double> &s)
{
    FunctionsForMultiThreading::detachMatrix(M);
    const int n = M.size();
    if (n == 0)
        return M;
    Detail::RowGate gate;
    // A lock the thread sanitizer sees, unlike QReadWriteLock.
    std::shared_mutex lock;
    // Rows are taken in index order by running workers, so the next row's gate is always
    // opened, whatever number of threads the pool could start.
    Detail::parallelFor(n, [&](int p) {
        Detail::gatedRow(gate, n, [&] {
            gate.waitUntilOpenFor(p);
            std::shared_lock<std::shared_mutex> reading(lock);
            QVector<double> q(n, 0.0);
            const QVector<double> w = weightedRow(M.at(p), s);
            q[p] = static_cast<double>(VectorOperations::dotProduct(w, M.at(p)));
            if (p + 1 < n) {
                q[p + 1] = static_cast<double>(VectorOperations::dotProduct(w, M.at(p + 1)));
                gate.openFor(p + 1);
            }
            for (int j = p + 2; j < n; ++j)
                q[j] = static_cast<double>(VectorOperations::dotProduct(w, M.at(j)));
            reading.unlock();
            const std::lock_guard<std::shared_mutex> writing(lock);
            M.data()[p] = std::move(q);
        });
    });
    mirrorUpperTriangle(M);
    return M;
}

} // namespace MatrixOperations

namespace MemoryRelease {

void releaseProductBuffers()
{
    MatrixOperations::PackingBuffers::instance().release();
}

int keptProductBuffers()
{
    return MatrixOperations::PackingBuffers::instance().kept();
}

} // namespace MemoryRelease
