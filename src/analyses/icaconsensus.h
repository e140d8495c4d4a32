#ifndef ICACONSENSUS_H
#define ICACONSENSUS_H

#include <QStringList>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <functional>

// The consensus of many ICA runs as pure functions: the connection matrix of the stacked
// components, the greedy clustering of it into consensus components, their dependency filter and
// the consensus mixing matrix.
namespace ICAConsensus {

using Matrix = QVector<QVector<double>>;

// The connection of two centred rows of unit length: the sign of their dot product d (rounded to
// double) when |d| reaches the threshold, else 0; a NaN d gives 0.
struct ComponentConnection
{
    double threshold = 0.0;
    double ofDotProduct(double d) const;
    double operator()(const QVector<double> &x, const QVector<double> &y) const;
};

// Called as each step of a computation starts, with its progress label and range.
using StepStarted = std::function<void(const QString &label, double maximum)>;

// The K × K connection matrix of the stacked rows: a copy is centred, then scaled to unit length,
// on the pool; its dot products are taken in batches on the pool (the same values as one
// dotProduct per pair) and kept as one byte per pair, then each scaled row is replaced by its
// row of connections, so one K-row matrix is held beside the input. The three steps are told to
// stepStarted in turn; the counter starts at 0 in each and counts its rows (K) or pairs
// ((K² − K) / 2).
Matrix connectionMatrix(const Matrix &stacked, double threshold, std::atomic<double> &counter,
                        const StepStarted &stepStarted = {});

struct Consensus
{
    Matrix components; // one row of item values per consensus component
    QStringList labels; // "Consensus IC 1", …
    QVector<QVector<QVariant>> credibility; // [cluster size, cluster size / N]
    bool stopped = false; // stopRequested answered true after a component was formed
};

// The greedy clustering: the component with the most connections among those left (the lowest
// number on ties) seeds a cluster of everything connected to it, averaged sign-aligned from the
// stacked rows, while the cluster's size / N reaches the credibility threshold. Ends as well when
// no component left is connected even to itself.
Consensus cluster(const Matrix &C, const Matrix &stacked, int numberOfRuns,
                  double credibilityIndexThreshold,
                  const std::function<bool()> &stopRequested = {});

struct DependencyFilter
{
    // Per consensus component: its label, the winner's label, the winner's credibility index and
    // the summary "[label; dCor; CI], [label; dCor; CI], …" of its group.
    QVector<QVector<QVariant>> rows;
    QStringList winners; // distinct, in ascending consensus number
};

// Groups each component i with the j ≠ i whose distance correlation D[i][j] reaches the
// threshold (NaN never does) and names the member of highest credibility index the winner; within
// 2^−52 the lower consensus number wins.
DependencyFilter dependencyFilter(const Matrix &D, const QStringList &labels,
                                  const QVector<QVector<QVariant>> &credibility, double threshold);

// S·Sᵀ of the consensus components S (q × m); the counter runs from 0 to (q² − q) / 2.
Matrix scalarProductMatrix(const Matrix &S, std::atomic<double> &counter);

// G := G^−1 for a symmetric G, through its full eigen decomposition; info receives its INFO.
void invert_inplace(Matrix &G, int *info);

// A = X·Sᵀ·G (n × q) for the data X (n × m), with G = (S·Sᵀ)^−1.
Matrix mixingMatrixOfInverse(Matrix G, const Matrix &S, const Matrix &X);

// A = X·Sᵀ·(S·Sᵀ)^−1 (n × q), the least-squares map from the consensus components S (q × m) to
// the data X (n × m): the three steps above in turn. info receives the INFO of the inverse.
Matrix mixingMatrix(const Matrix &S, const Matrix &X, std::atomic<double> &counter, int *info);

} // namespace ICAConsensus

#endif // ICACONSENSUS_H
