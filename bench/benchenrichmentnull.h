#ifndef BENCHENRICHMENTNULL_H
#define BENCHENRICHMENTNULL_H

// What the gene-set enrichment benchmarks share: ranked lists of normal values, and the worker's
// permutation null set up as the worker sets it up.

#include "genesetenrichmentanalysisworkerclass.h"

#include <QVector>

#include <atomic>
#include <mutex>
#include <random>

// Rows of normal values of that standard deviation, all drawn from one seed.
inline QVector<QVector<double>> normalRows(int rows, int columns, double deviation, unsigned seed)
{
    std::mt19937 engine(seed);
    std::normal_distribution<double> normal(0.0, deviation);
    QVector<QVector<double>> r(rows, QVector<double>(columns));
    for (QVector<double> &row : r)
        for (double &v : row)
            v = normal(engine);
    return r;
}

// The null's context over the lists with its generator, lock and progress counter, and the
// worker's blocks of its rounds for that many pool threads. The context points into this object,
// so it stays where it was made.
struct EnrichmentNull
{
    using Worker = GeneSetEnrichmentAnalysisWorkerClass;

    EnrichmentNull(const QVector<QVector<double>> &data, Worker::RankingMetric metric,
        int numberOfProbes, int rounds, const QVector<int> &sizes, int threads)
    {
        context.data = &data;
        context.metric = metric;
        context.numberOfProbes = numberOfProbes;
        context.numberOfPermutations = rounds;
        context.generator = &generator;
        context.mutex = &mutex;
        context.counter = &counter;
        blocks = Worker::nullBlocks(
            sizes, rounds, threads, Worker::minimumRoundsPerNullBlock(context.metric));
    }
    EnrichmentNull(const EnrichmentNull &) = delete;
    EnrichmentNull &operator=(const EnrichmentNull &) = delete;

    std::mt19937 generator { 1 };
    std::mutex mutex;
    std::atomic<double> counter { 0.0 };
    Worker::NullContext context;
    QVector<Worker::NullBlock> blocks;
};

#endif // BENCHENRICHMENTNULL_H
