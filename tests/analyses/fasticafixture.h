/*
 * Makes repeatable random signals, does small matrix arithmetic on them and records what a worker
 * emits. sources() draws one row per kind, product() with a matrix such as rotation() mixes the
 * rows, and correlation() and maxDifference() measure how near two results are. fixedSources()
 * puts fixed choices in the place of an estimation's randomness. A Record is attached before the
 * worker runs and must outlive its signals, since the connected lambdas hold its address. Its
 * reading methods take no lock, so they are for use once the emitting threads are done.
 */
#ifndef FASTICAFIXTURE_H
#define FASTICAFIXTURE_H

// Sources, mixtures, records and matrix helpers of the FastICA estimation tests.

#include "fasticaestimation.h"
#include "independentcomponentanalysisworkerclass.h"

#include <QThread>
#include <QtTest>

#include <cmath>
#include <mutex>
#include <random>

namespace FastICAFixture {

using Rows = QVector<QVector<double>>;
using Worker = IndependentComponentAnalysisWorkerClass;

// The distributions source() draws from; gaussian is the one without the non-normality that ICA
// separates signals by.
enum class Kind { uniform, laplace, sign, exponential, gamma2, bernoulli, gaussian };

// m values of the kind, centred and scaled to unit variance over the sample.
inline QVector<double> source(Kind kind, int m, std::mt19937 &engine)
{
    // The distributions are made afresh on each call, so only the engine carries state from one
    // source to the next.
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::exponential_distribution<double> exponential(1.0);
    std::gamma_distribution<double> gamma(2.0, 1.0);
    std::bernoulli_distribution bernoulli(0.2);
    std::normal_distribution<double> normal;
    QVector<double> x(m);
    for (double &v : x) {
        switch (kind) {
        case Kind::uniform: v = uniform(engine); break;
        // An exponential draw with a random sign, either one equally likely, follows a Laplace
        // distribution.
        case Kind::laplace: v = exponential(engine) * (uniform(engine) < 0 ? -1.0 : 1.0); break;
        case Kind::sign: v = uniform(engine) < 0 ? -1.0 : 1.0; break;
        case Kind::exponential: v = exponential(engine); break;
        case Kind::gamma2: v = gamma(engine); break;
        case Kind::bernoulli: v = bernoulli(engine) ? 1.0 : 0.0; break;
        case Kind::gaussian: v = normal(engine); break;
        }
    }
    double mean = 0;
    for (double v : x)
        mean += v;
    mean /= m;
    double ss = 0;
    for (double &v : x) {
        v -= mean;
        ss += v * v;
    }
    // The divisor m - 1 makes the sample variance 1: draws 1 and 3 have mean 2, ss = 2 and sd =
    // 1.414, and become -0.707 and 0.707. This needs m of at least 2 and draws that are not all
    // equal, or the division is by zero.
    const double sd = std::sqrt(ss / (m - 1));
    for (double &v : x)
        v /= sd;
    return x;
}

// One engine runs through the kinds in list order, so adding a kind at the front changes the rows
// after it even with the same seed.
inline Rows sources(const QList<Kind> &kinds, int m, unsigned seed)
{
    std::mt19937 engine(seed);
    Rows result;
    for (Kind kind : kinds)
        result.append(source(kind, m, engine));
    return result;
}

// Each row of a needs an entry for every row of b. If b is empty, value(0) yields an empty row and
// the result has a's rows without columns.
inline Rows product(const Rows &a, const Rows &b)
{
    Rows result(a.size(), QVector<double>(b.value(0).size(), 0.0));
    for (int i = 0; i < a.size(); ++i)
        for (int l = 0; l < b.size(); ++l)
            for (int j = 0; j < b.value(0).size(); ++j)
                result[i][j] += a.at(i).at(l) * b.at(l).at(j);
    return result;
}

// The first row sets the number of result rows, so a must be rectangular.
inline Rows transposed(const Rows &a)
{
    Rows result(a.value(0).size(), QVector<double>(a.size()));
    for (int i = 0; i < a.size(); ++i)
        for (int j = 0; j < a.at(i).size(); ++j)
            result[j][i] = a.at(i).at(j);
    return result;
}

inline Rows identity(int n)
{
    Rows result(n, QVector<double>(n, 0.0));
    for (int i = 0; i < n; ++i)
        result[i][i] = 1.0;
    return result;
}

// A NaN is passed over, because std::max(m, NaN) keeps m; maxDifference() does report one.
inline double maxAbs(const Rows &a)
{
    double m = 0;
    for (const auto &row : a)
        for (double x : row)
            m = std::max(m, std::abs(x));
    return m;
}

// Different shapes give INFINITY, so that a comparison with any finite tolerance fails without a
// separate shape check.
inline double maxDifference(const Rows &a, const Rows &b)
{
    if (a.size() != b.size())
        return INFINITY;
    double m = 0;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size())
            return INFINITY;
        for (int j = 0; j < a[i].size(); ++j) {
            const double d = std::abs(a[i][j] - b[i][j]);
            // The negated test is also true when d is NaN, where d > m would be false. The NaN is
            // stored as INFINITY, which no later finite difference can replace.
            if (!(d <= m))
                m = std::isnan(d) ? INFINITY : d;
        }
    }
    return m;
}

// Pearson's coefficient; the sums are not divided by n - 1 because that factor cancels. y needs at
// least as many values as x, and a constant vector gives NaN from 0 / 0.
inline double correlation(const QVector<double> &x, const QVector<double> &y)
{
    const int n = x.size();
    double mx = 0, my = 0;
    for (int i = 0; i < n; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= n;
    my /= n;
    double xy = 0, xx = 0, yy = 0;
    for (int i = 0; i < n; ++i) {
        xy += (x[i] - mx) * (y[i] - my);
        xx += (x[i] - mx) * (x[i] - mx);
        yy += (y[i] - my) * (y[i] - my);
    }
    return xy / std::sqrt(xx * yy);
}

// Rotations about two axes: an orthonormal 3 × 3 matrix.
inline Rows rotation(double a, double b)
{
    // rz turns about the third axis by a and rx about the first by b. On column vectors the
    // product applies rx first.
    const Rows rz { { std::cos(a), -std::sin(a), 0 }, { std::sin(a), std::cos(a), 0 }, { 0, 0, 1 } };
    const Rows rx { { 1, 0, 0 }, { 0, std::cos(b), -std::sin(b) }, { 0, std::sin(b), std::cos(b) } };
    return product(rz, rx);
}

// Sets only the item selection, named from i0 on, and the search time constant; a test fills in
// whatever else it needs.
inline IndependentComponentAnalysisWorkerClass::Parameters parameters(int items,
                                                                      int searchTimeConstant = -1)
{
    IndependentComponentAnalysisWorkerClass::Parameters p;
    QStringList identifiers;
    QList<int> indexes;
    for (int i = 0; i < items; ++i) {
        identifiers.append(QStringLiteral("i%1").arg(i));
        indexes.append(i);
    }
    p.d_selectedItemIdentifiersAndIndexes = { identifiers, indexes };
    p.d_searchTimeConstant = searchTimeConstant;
    return p;
}

// Fixed randomness: the raw initial matrix, and a subset order that is either one fixed
// permutation (so that every draw takes the same samples) or a shuffle by an engine of its own.
inline FastICAEstimation::RandomSources fixedSources(const Rows &raw, unsigned orderSeed = 0,
                                                     bool fixedOrder = true)
{
    FastICAEstimation::RandomSources sources;
    // The argument is ignored, so raw must already have the shape the estimation expects.
    sources.initialMatrix = [raw](int) { return raw; };
    // Shared, so that copies of the lambda advance one and the same random sequence.
    auto engine = std::make_shared<std::mt19937>(orderSeed);
    sources.subsetOrder = [engine, fixedOrder, orderSeed](QList<int> &indexes) {
        if (fixedOrder) {
            // Sorting removes the order left by an earlier call. With a new engine from the same
            // seed, equal sets of indexes then get the same permutation.
            std::sort(indexes.begin(), indexes.end());
            std::mt19937 once(orderSeed);
            std::shuffle(indexes.begin(), indexes.end(), once);
        } else {
            std::shuffle(indexes.begin(), indexes.end(), *engine);
        }
    };
    return sources;
}

// The signals of an estimation, recorded from whichever thread emits them.
struct Record
{
    // A lock the thread sanitizer sees, unlike QMutex.
    std::mutex mutex;
    QStringList labels; // started labels, in order
    QList<int> rows; // the row of every start and stop
    QList<QThread *> threads; // the emitting thread of every signal
    QStringList lines; // "<type>|<text>"
    int starts = 0;
    int stops = 0;
    // Optional; runs in the emitting thread after a start has been recorded.
    std::function<void(const QString &)> onLabel;

    void attach(Worker *worker)
    {
        // A direct connection runs the lambda in the emitting thread, which is what makes
        // currentThread() the thread to record.
        QObject::connect(
            worker, &BaseWorkerClass::startProgress, worker,
            [this](int row, const QString &label, double, double) {
                {
                    const std::lock_guard<std::mutex> locker(mutex);
                    labels.append(label);
                    rows.append(row);
                    threads.append(QThread::currentThread());
                    ++starts;
                }
                // Called with the lock released, since the mutex is not recursive: a callback that
                // makes the worker emit again from this thread would otherwise deadlock.
                if (onLabel)
                    onLabel(label);
            },
            Qt::DirectConnection);
        QObject::connect(
            worker, &BaseWorkerClass::stopProgress, worker,
            [this](int row) {
                const std::lock_guard<std::mutex> locker(mutex);
                rows.append(row);
                threads.append(QThread::currentThread());
                ++stops;
            },
            Qt::DirectConnection);
        QObject::connect(
            worker, &BaseWorkerClass::appendLogItem, worker,
            [this](LogListModel::Type type, const QString &text) {
                const std::lock_guard<std::mutex> locker(mutex);
                lines.append(QString::number(int(type)) + QLatin1Char('|') + text);
                threads.append(QThread::currentThread());
            },
            Qt::DirectConnection);
    }

    QStringList iterationLabels() const
    {
        QStringList result;
        for (const QString &label : labels)
            if (label.startsWith(QLatin1String("Iteration ")))
                result.append(label);
        return result;
    }

    // The prefix includes the bar, so type 1 does not pick up lines starting with "12|". Bars
    // within the text are kept.
    QStringList linesOfType(LogListModel::Type type) const
    {
        QStringList result;
        const QString prefix = QString::number(int(type)) + QLatin1Char('|');
        for (const QString &line : lines)
            if (line.startsWith(prefix))
                result.append(line.mid(prefix.size()));
        return result;
    }

    // k of "convergence after k iterations", or -1.
    int convergedAfter() const
    {
        // Anchored at both ends, so a longer message containing the phrase does not count. The
        // first match decides: "convergence after 12 iterations" gives 12.
        const QRegularExpression pattern(QStringLiteral("^convergence after (\\d+) iterations$"));
        for (const QString &line : linesOfType(LogListModel::Message)) {
            const auto match = pattern.match(line);
            if (match.hasMatch())
                return match.captured(1).toInt();
        }
        return -1;
    }
};

} // namespace FastICAFixture

#endif // FASTICAFIXTURE_H
