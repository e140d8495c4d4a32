#include "icaconsensus.h"

#include "functionsformultithreading.h"
#include "matrixoperations.h"
#include "symmetricdotproducts.h"
#include "vectoroperations.h"

#include <QList>

#include <cmath>
#include <vector>

namespace ICAConsensus {

namespace {

// 2^−52: an entry within it of +1 or −1 is a connection.
constexpr double tolerance = 2.220446049250313e-16;

bool connected(double c)
{
    return std::abs(c - 1.0) <= tolerance || std::abs(c + 1.0) <= tolerance;
}

} // namespace

double ComponentConnection::ofDotProduct(double d) const
{
    // A NaN d fails the comparison and gives 0.
    return std::abs(d) >= threshold ? std::abs(d) / d : 0.0;
}

double ComponentConnection::operator()(const QVector<double> &x, const QVector<double> &y) const
{
    return ofDotProduct(static_cast<double>(VectorOperations::dotProduct(x, y)));
}

Matrix connectionMatrix(const Matrix &stacked, double threshold, std::atomic<double> &counter,
                        const StepStarted &stepStarted)
{
    const auto started = [&](const QString &label, double maximum) {
        counter.store(0.0);
        if (stepStarted)
            stepStarted(label, maximum);
    };
    const auto rowDone = [&counter] {
        double seen = counter.load();
        while (!counter.compare_exchange_weak(seen, seen + 1.0)) { }
    };

    // Each row is copied where it is centred, on the pool: the copy's page faults are then
    // spread over the threads too.
    Matrix C = stacked;
    C.detach();
    QVector<double> *rows = C.data();
    started(QStringLiteral("Centering independent components"), double(C.size()));
    MatrixOperations::Detail::parallelFor(C.size(), [rows, &rowDone](int i) {
        rows[i].detach();
        VectorOperations::centerToMeanOfZero_inplace(rows[i]);
        rowDone();
    });
    started(QStringLiteral("Scaling independent components with l2norm"), double(C.size()));
    MatrixOperations::Detail::parallelFor(C.size(), [rows, &rowDone](int i) {
        VectorOperations::normalizeVector_inplace(rows[i]);
        rowDone();
    });
    const double pairs = (double(C.size()) * C.size() - C.size()) * 0.5;
    started(QStringLiteral("Calculating independent components connection matrix"), pairs);

    // The dot products in batches (each the same as dotProduct's), their connections kept as one
    // byte per pair j >= i while the scaled rows are still read; row i of the upper triangle
    // starts at i·K − i·(i − 1)/2.
    const ComponentConnection connection { threshold };
    const qsizetype K = C.size();
    const auto start = [K](qsizetype i) { return i * K - i * (i - 1) / 2; };
    std::vector<signed char> upper(static_cast<size_t>(K * (K + 1) / 2));
    signed char *signs = upper.data();
    // A threshold of 0 or less connects a dot product of 0 as 0 / 0: a NaN, which no byte holds,
    // so such thresholds take the general form.
    const auto keepRow = [&](int i, const long double *sums) {
        signed char *out = signs + start(i);
        for (qsizetype j = 0; j < K - i; ++j)
            out[j] = static_cast<signed char>(
                connection.ofDotProduct(static_cast<double>(sums[j])));
    };
    const bool batched = threshold > 0.0
        && MatrixOperations::Detail::symmetricDotProductRows(C, true, &counter, keepRow);
    if (!batched)
        return MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(C, connection, counter);

    // The scaled rows are read no more: each becomes its row of C in its own storage, here in
    // this thread, so that no second K-row matrix is held. A shrunk QVector keeps its storage,
    // so a row longer than K gives the rest back.
    for (qsizetype i = 0; i < K; ++i) {
        QVector<double> &row = rows[i];
        row.resize(static_cast<int>(K));
        row.squeeze();
        double *r = row.data();
        for (qsizetype j = 0; j < i; ++j)
            r[j] = signs[start(j) + (i - j)];
        for (qsizetype j = i; j < K; ++j)
            r[j] = signs[start(i) + (j - i)];
    }
    return C;
}

Consensus cluster(const Matrix &C, const Matrix &stacked, int numberOfRuns,
                  double credibilityIndexThreshold, const std::function<bool()> &stopRequested)
{
    Consensus result;
    const int m = stacked.isEmpty() ? 0 : stacked.at(0).size();
    QList<int> remaining;
    for (int i = 0; i < C.size(); ++i)
        remaining.append(i);
    while (!remaining.isEmpty()) {
        int seed = -1;
        int largest = 0;
        for (const int i : qAsConst(remaining)) {
            const QVector<double> &row = C.at(i);
            int count = 0;
            for (const int j : qAsConst(remaining))
                if (connected(row.at(j)))
                    ++count;
            if (count > largest) {
                largest = count;
                seed = i;
            }
        }
        // Nothing left is connected even to itself (only constant components remain).
        if (seed < 0)
            break;
        const double credibility = static_cast<double>(largest) / numberOfRuns;
        if (credibilityIndexThreshold > credibility)
            break;
        QVector<double> consensus(m, 0.0);
        const QVector<double> &seedRow = C.at(seed);
        for (int position = remaining.size() - 1; position >= 0; --position) {
            const int j = remaining.at(position);
            const double sign = seedRow.at(j);
            if (!connected(sign))
                continue;
            const double *values = stacked.at(j).constData();
            for (int t = 0; t < m; ++t)
                consensus[t] += sign * values[t];
            remaining.removeAt(position);
        }
        for (double &value : consensus)
            value /= largest;
        result.components.append(consensus);
        result.labels.append(QStringLiteral("Consensus IC ")
                             + QString::number(result.labels.size() + 1));
        result.credibility.append({ static_cast<double>(largest), credibility });
        if (stopRequested && stopRequested()) {
            result.stopped = true;
            break;
        }
    }
    return result;
}

DependencyFilter dependencyFilter(const Matrix &D, const QStringList &labels,
                                  const QVector<QVector<QVariant>> &credibility, double threshold)
{
    DependencyFilter result;
    const int q = D.size();
    const auto ci = [&credibility](int k) { return credibility.at(k).at(1).toDouble(); };
    const auto entry = [&](int i, int j) {
        return QStringLiteral("[") + labels.at(j) + QStringLiteral("; ")
                + QString::number(D.at(i).at(j), 'g', 6) + QStringLiteral("; ")
                + credibility.at(j).at(1).toString() + QStringLiteral("]");
    };
    QVector<bool> isWinner(q, false);
    for (int i = 0; i < q; ++i) {
        int winner = i;
        QString summary = entry(i, i);
        for (int j = 0; j < q; ++j) {
            // A NaN distance correlation fails the comparison: never dependent.
            if (j == i || !(D.at(i).at(j) >= threshold))
                continue;
            summary += QStringLiteral(", ") + entry(i, j);
            if (ci(j) > ci(winner) || (std::abs(ci(j) - ci(winner)) <= tolerance && j < winner))
                winner = j;
        }
        result.rows.append(QVector<QVariant> { labels.at(i), labels.at(winner),
                                               ci(winner), summary });
        isWinner[winner] = true;
    }
    for (int k = 0; k < q; ++k)
        if (isWinner.at(k))
            result.winners.append(labels.at(k));
    return result;
}

Matrix scalarProductMatrix(const Matrix &S, std::atomic<double> &counter)
{
    Matrix G = S;
    MatrixOperations::createSymmetricMatrix_inplace_multiThreaded(
        G, VectorOperations::dotProduct, counter);
    return G;
}

void invert_inplace(Matrix &G, int *info)
{
    int status = 0;
    MatrixOperations::mPower_inplace(G, -1.0, &status);
    if (info)
        *info = status;
}

Matrix mixingMatrixOfInverse(Matrix G, const Matrix &S, const Matrix &X)
{
    using namespace MatrixOperations;
    matrix1_x_matrix2_inplace_multiThreaded(G, S);
    Matrix XT = X;
    transpose_inplace_multiThreaded(XT);
    matrix1_x_matrix2_inplace_multiThreaded(G, XT);
    return transpose_inplace_multiThreaded(G);
}

Matrix mixingMatrix(const Matrix &S, const Matrix &X, std::atomic<double> &counter, int *info)
{
    Matrix G = scalarProductMatrix(S, counter);
    invert_inplace(G, info);
    return mixingMatrixOfInverse(std::move(G), S, X);
}

} // namespace ICAConsensus
