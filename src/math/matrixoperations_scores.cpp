// Zᵀ·E from the rows Z, as the component analyses make their scores: tiles of 2·W items × C
// components keep their sums in vector registers over all variables.

#include "fusedmultiplyadd.h"
#include "matrixoperations.h"

#include <QThreadPool>

#include <algorithm>
#include <cstring>
#include <vector>

namespace MatrixOperations {

namespace {

typedef double v8d __attribute__((vector_size(64)));
typedef double v4d __attribute__((vector_size(32)));

// The vector helpers are always inlined: the vector calling convention that GCC warns about
// never applies.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// 2·W items × the C components of a tile of E (n rows of C, the components from c0), from the
// items' values packed as n rows of 2·W, into out rows 0 .. count - 1. With resume the sums go
// on from what out holds, which is the double the sums held: a stretch of variables at a time
// gives the same bits as one pass.
template <bool Fused, typename V, int C>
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
            FusedMultiplyAdd::splat(b, ev[c]);
            FusedMultiplyAdd::fma<Fused>(sums[0][c], z0, b, sums[0][c]);
            FusedMultiplyAdd::fma<Fused>(sums[1][c], z1, b, sums[1][c]);
        }
    }
    for (int i = 0; i < 2 * W && i < count; ++i)
        for (int c = 0; c < C; ++c)
            out[i][c0 + c] = sums[i / W][c][i % W];
}

// The items of one tile of C components over variables [v0, v1), tile of items by tile of
// items; z holds the items' tiles of n rows each, e the tile's n rows of C.
template <bool Fused, typename V, int C>
[[gnu::always_inline]] inline void tileOfComponents(
    const double *z, const double *e, int n, int v0, int v1, int c0, int items, double *const *out)
{
    constexpr int Items = 2 * int(sizeof(V) / sizeof(double));
    for (int t0 = 0; t0 < items; t0 += Items)
        tile<Fused, V, C>(z + size_t(t0) * n + size_t(v0) * Items, e + size_t(v0) * C, v1 - v0, c0,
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
template <bool Fused, typename V, int C>
[[gnu::always_inline]] inline void itemRange(
    const double *values, const double *packed, int n, int k, int items, double *const *out)
{
    for (int v0 = 0; v0 < std::max(n, 1); v0 += StretchVariables) {
        const int v1 = std::min(n, v0 + StretchVariables);
        int c0 = 0;
        for (; c0 + C <= k; c0 += C)
            tileOfComponents<Fused, V, C>(
                values, packed + size_t(c0) * n, n, v0, v1, c0, items, out);
        const double *rest = packed + size_t(c0) * n;
        switch (k - c0) {
#define CORVALA_SCORE_REST(r)                                                                      \
    case r:                                                                                        \
        if constexpr (r < C)                                                                       \
            tileOfComponents<Fused, V, (r < C ? r : 1)>(values, rest, n, v0, v1, c0, items, out);  \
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

typedef void (*ScoreKernel)(const double *, const double *, int, int, int, double *const *);

__attribute__((target("avx512f,fma"))) void scoresAvx512(
    const double *values, const double *packed, int n, int k, int items, double *const *out)
{
    itemRange<true, v8d, 12>(values, packed, n, k, items, out);
}

__attribute__((target("avx2,fma"))) void scoresAvx2(
    const double *values, const double *packed, int n, int k, int items, double *const *out)
{
    itemRange<true, v4d, 6>(values, packed, n, k, items, out);
}

void scoresPortable(
    const double *values, const double *packed, int n, int k, int items, double *const *out)
{
    itemRange<false, v4d, 6>(values, packed, n, k, items, out);
}

// The kernel of the library's width in use (the widest of the processor unless a test chose
// another), the width of its tiles of components and the items of its tiles.
struct ScoreChoice
{
    ScoreKernel kernel;
    int tileWidth;
    int tileItems;
};

ScoreChoice scoreChoice()
{
    switch (Detail::kernelWidth()) {
    case Detail::KernelWidth::Avx512:
        return { scoresAvx512, 12, 16 };
    case Detail::KernelWidth::Avx2:
        return { scoresAvx2, 6, 8 };
    default:
        return { scoresPortable, 6, 8 };
    }
}

} // namespace

// With many items a task takes a block of them and all components; with few (a wide matrix) the
// blocks go one by one and their tasks share out the tiles of components, so that every thread
// has work.
Matrix transposedRows_x_matrix_multiThreaded(
    const Matrix &Z, int k, const MatrixRowsOfColumns &eRows, int block)
{
    const int n = Z.size();
    const int m = n ? Z.at(0).size() : 0;
    const ScoreChoice chosen = scoreChoice();
    const int C = chosen.tileWidth;
    const int Items = chosen.tileItems;
    std::vector<const double *> z(static_cast<size_t>(n));
    for (int v = 0; v < n; ++v)
        z[size_t(v)] = Z.at(v).constData();
    Matrix scores(m);
    QVector<double> *rows = scores.data();
    Detail::parallelFor(m, [rows, k](int t) { rows[t].resize(k); });
    if (k <= 0)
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
    // E's rows come by stretches of this many variables, each packed while in cache.
    constexpr int StretchRows = 64;
    const int stretches = (n + StretchRows - 1) / StretchRows;
    std::vector<double> packed;
    std::vector<double> shared;
    for (int cb = 0; cb < k; cb += std::min(block, k - cb)) {
        const int width = std::min(block, k - cb);
        packed.resize(size_t(n) * size_t(width));
        Detail::parallelFor(stretches, [&](int s) {
            const int v0 = s * StretchRows;
            const int v1 = std::min(n, v0 + StretchRows);
            std::vector<double> part(size_t(v1 - v0) * size_t(width));
            eRows(v0, v1, cb, width, part.data());
            for (int c0 = 0; c0 < width; c0 += C) {
                const int w = std::min(C, width - c0);
                double *tile = packed.data() + size_t(c0) * n;
                for (int v = v0; v < v1; ++v) {
                    const double *row = part.data() + size_t(v - v0) * size_t(width) + c0;
                    for (int c = 0; c < w; ++c)
                        tile[size_t(v) * w + c] = row[c];
                }
            }
        });
        const int tiles = (width + C - 1) / C;
        if (blocks >= threads || tiles == 1) {
            Detail::parallelFor(blocks, [&](int b) {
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
            Detail::parallelFor(groups, [&](int g) {
                run(shared.data(), packed.data(), width, first, last,
                    int(qint64(g) * tiles / groups), int(qint64(g + 1) * tiles / groups), cb);
            });
        }
    }
    return scores;
}

Matrix transposedRows_x_matrix_multiThreaded(const Matrix &Z, const Matrix &E, int block)
{
    const int k = E.isEmpty() ? 0 : E.at(0).size();
    return transposedRows_x_matrix_multiThreaded(
        Z, k,
        [&E](int v0, int v1, int first, int count, double *out) {
            for (int v = v0; v < v1; ++v)
                out = std::copy(
                    E.at(v).constData() + first, E.at(v).constData() + first + count, out);
        },
        block);
}

} // namespace MatrixOperations
