#include "calculatedistancematrixengine.h"

#include "basedataset.h"
#include "correlationfunctions.h"
#include "distancecorrelation.h"
#include "distancecovariance.h"
#include "distancetestfunctions.h"
#include "fastdistancecorrelation.h"
#include "mathdescriptives.h"
#include "matrixoperations.h"
#include "notanumbertally.h"
#include "pearsonr.h"
#include "spearmanr.h"
#include "vectoroperations.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

namespace {

void addToCounter(std::atomic<double> &counter, double amount)
{
    double seen = counter.load();
    while (!counter.compare_exchange_weak(seen, seen + amount)) { }
}

// x: a dataset-2 variable; y: the dataset-1 variable, which Spearman may rank in place.
using Measure = std::function<QPair<double, double>(const QVector<double> &, QVector<double> &)>;

// From the moments of the variables scaled to unit size: the same at every scale of the data.
template <typename Test> double distanceStatistic(Test &test, bool correlation)
{
    test.statistic();
    const FastDistanceCorrelation::ScaledDistanceMoments &moments = test.d_scaledMoments;
    if (moments.moments.count() < 3)
        return std::nan("");
    // A correlation that rounding carried just above 1 is clamped, as the distance tests do.
    return correlation ? DistanceTestFunctions::correlationOf(moments)
                       : moments.distanceCovariance();
}

template <typename Test>
Measure distanceMeasure(bool correlation, bool pValues, int permutations, bool drop)
{
    if (pValues)
        return [correlation, permutations, drop](const QVector<double> &x, QVector<double> &y) {
            Test test(x, y, permutations, drop);
            const double statistic = distanceStatistic(test, correlation);
            return qMakePair(statistic, test.pValue());
        };
    return [correlation, drop](const QVector<double> &x, QVector<double> &y) {
        Test test(x, y, drop);
        return qMakePair(distanceStatistic(test, correlation), 0.0);
    };
}

Measure chooseMeasure(const QString &name, bool pValues, int permutations)
{
    const QStringList &names = CalculateDistanceMatrixEngine::distanceFunctionNames();
    const int index = names.indexOf(name);
    if (index < 0)
        return {};
    const bool drop = index >= 4;
    switch (index % 4) {
    case 0:
        return [pValues, drop](const QVector<double> &x, QVector<double> &y) {
            PearsonR<double> test(x, y, drop);
            return qMakePair(test.statistic(), pValues ? test.pValue() : 0.0);
        };
    case 1:
        return [pValues, drop](const QVector<double> &x, QVector<double> &y) {
            SpearmanR<double> test(x, y, false, 0.0, drop);
            return qMakePair(test.statistic(), pValues ? test.pValue() : 0.0);
        };
    case 2:
        return distanceMeasure<DistanceCovariance<double>>(false, pValues, permutations, drop);
    default:
        return distanceMeasure<DistanceCorrelation<double>>(true, pValues, permutations, drop);
    }
}

// Pearson and Spearman over whole vectors: every variable is prepared once (centred, or
// ranked) and the table comes from blocked products of the prepared rows. The product kernel
// adds each element's terms in item order, each one fused multiply-add, so the cross sums are
// those of the tests' own loops up to the last bits (exactly so for ranks); pairs that the
// prepared form cannot take go through the per-pair measure.
class PreparedCorrelations
{
public:
    // Ranks are multiples of 1/2, so every partial sum of rank products stays exact in double
    // up to this many items; beyond it Spearman goes pair by pair.
    static constexpr int MaximumExactRankItems = 100000;

    PreparedCorrelations(bool spearman, int items)
        : d_spearman(spearman)
        , d_items(items)
        , d_cubeMinusItems(double(items) * items * items - items)
    {
    }

    enum Kind { Prepared, Undefined, PerPair };

    struct Variable
    {
        QVector<double> values; // centred values or ranks; zeros unless Prepared
        double sumOfSquares = 0.0;
        double tieSum = 0.0;
        Kind kind = Prepared;
    };

    Variable prepare(const QVector<double> &raw) const
    {
        Variable v;
        const int n = raw.size();
        if (d_spearman) {
            // A NaN has no rank; a constant vector (all ranks tied) has no rank correlation.
            if (CorrelationFunctions::holdsNaN(raw))
                return undefined(n);
            v.values = raw;
            v.tieSum = VectorOperations::crank(v.values);
            if (v.tieSum == d_cubeMinusItems)
                return undefined(n);
        } else {
            for (const double value : raw)
                if (!std::isfinite(value)) {
                    Variable perPair = undefined(n);
                    perPair.kind = PerPair;
                    return perPair;
                }
            if (CorrelationFunctions::isConstant(raw))
                return undefined(n);
            // r does not depend on the scale of a variable, but its sums leave the range of
            // doubles far from 1: a variable far from it is divided by the power of two of its
            // largest magnitude first, which is exact and leaves ordinary data as they are.
            v.values = MathDescriptives::dividedByPowerOfTwo(
                raw, MathDescriptives::farScaleExponent(raw));
            double *values = v.values.data();
            // The mean as the test forms it: a sum in item order, then one division.
            double sum = 0.0;
            for (int i = 0; i < n; ++i)
                sum += values[i];
            const double mean = sum / n;
            for (int i = 0; i < n; ++i)
                values[i] -= mean;
        }
        double squares = 0.0;
        for (const double value : qAsConst(v.values))
            squares += value * value;
        v.sumOfSquares = squares;
        return v;
    }

    // The coefficient of dataset-2 variable x and dataset-1 variable y from their cross sum,
    // or NaN with perPair set when only the per-pair form can tell.
    double coefficient(const Variable &x, const Variable &y, double crossSum, bool &perPair) const
    {
        perPair = false;
        if (x.kind == Undefined || y.kind == Undefined)
            return std::numeric_limits<double>::quiet_NaN();
        if (x.kind == PerPair || y.kind == PerPair) {
            perPair = true;
            return std::numeric_limits<double>::quiet_NaN();
        }
        if (d_spearman) {
            // Exact: the same sum of squared rank differences as the test's own loop.
            const double differences = x.sumOfSquares + y.sumOfSquares - 2.0 * crossSum;
            const double b = d_cubeMinusItems;
            const double r = (1.0 - (6.0 / b) * (differences + (x.tieSum + y.tieSum) / 12.0))
                / std::sqrt((1.0 - x.tieSum / b) * (1.0 - y.tieSum / b));
            return CorrelationFunctions::clampCoefficient(r);
        }
        const double r = crossSum / std::sqrt(x.sumOfSquares * y.sumOfSquares);
        // Near |r| = 1 the test settles r in extended precision; it also settles any r that
        // the sums here could not.
        if (!(std::fabs(r) <= 1.0 - 1e-12)) {
            perPair = true;
            return r;
        }
        return CorrelationFunctions::clampCoefficient(r);
    }

    double pValue(double r) const
    {
        return BaseStatisticalTest::floorPValue(
            CorrelationFunctions::pValueOfCoefficient(r, d_items));
    }

private:
    static Variable undefined(int n)
    {
        Variable v;
        v.values = QVector<double>(n, 0.0);
        v.kind = Undefined;
        return v;
    }

    bool d_spearman;
    int d_items;
    double d_cubeMinusItems;
};

} // namespace

const QStringList &CalculateDistanceMatrixEngine::distanceFunctionNames()
{
    static const QStringList names { QStringLiteral("Pearson"), QStringLiteral("Spearman"),
        QStringLiteral("Distance covariance"), QStringLiteral("Distance correlation"),
        QStringLiteral("Pearson (pairwise complete method)"),
        QStringLiteral("Spearman (pairwise complete method)"),
        QStringLiteral("Distance covariance (pairwise complete method)"),
        QStringLiteral("Distance correlation (pairwise complete method)") };
    return names;
}

CalculateDistanceMatrixEngine::CalculateDistanceMatrixEngine(
    const Parameters &parameters, const MatchedItems &matched, EngineOutput &output)
    : d_parameters(parameters)
    , d_matched(matched)
    , d_output(output)
{
}

void CalculateDistanceMatrixEngine::run()
{
    const Parameters &p = d_parameters;
    const QList<int> &matched1 = d_matched.indexes1;
    const QList<int> &matched2 = d_matched.indexes2;
    const BaseMatrix *matrix1 = qAsConst(*p.d_dataset1).baseMatrix();
    const BaseMatrix *matrix2 = qAsConst(*p.d_dataset2).baseMatrix();
    const QList<int> &variables2 = p.d_variables2.second;
    // Collected over the pool too: done here in series, it would bound the speed-up of the
    // pairs that follow.
    const int columns = variables2.count();
    QVector<QVector<double>> table2(columns);
    std::atomic<double> collected { 0.0 };
    {
        QVector<double> *tableRows = table2.data();
        const BaseMatrix::Orientation orientation2 = p.d_orientationDataset2;
        const auto collect = [&](int v) {
            tableRows[v] = matrix2->vectorOfDouble(variables2.at(v), matched2, orientation2);
            addToCounter(collected, 1.0);
        };
        d_output.runCounted(0, QStringLiteral("Collecting alligned data from dataset 2"),
            collected, double(columns),
            [columns, &collect] { MatrixOperations::Detail::parallelFor(columns, collect); });
    }
    if (d_output.stopRequested())
        return;

    const Measure measure
        = chooseMeasure(p.d_distanceFunction, p.d_calculatePValues, p.d_numberOfPermutations);
    const QList<int> &variables1 = p.d_variables1.second;
    const int rows = variables1.count();
    QVector<QVector<double>> statistics(rows);
    QVector<QVector<double>> pValues(p.d_calculatePValues ? rows : 0);
    QVector<double> *statisticRows = statistics.data();
    QVector<double> *pValueRows = pValues.data();
    std::atomic<double> counter { 0.0 };
    const BaseMatrix::Orientation orientation1 = p.d_orientationDataset1;
    const bool withPValues = p.d_calculatePValues;
    // The pairs run on pool threads, which look at this thread's Stop every few pairs; once one
    // has seen it, the others leave their rows unfinished without asking again.
    QThread *thread = QThread::currentThread();
    std::atomic<bool> stopSeen { false };
    const auto stopNow = [thread, &stopSeen] {
        if (stopSeen.load(std::memory_order_relaxed))
            return true;
        if (!thread->isInterruptionRequested())
            return false;
        stopSeen.store(true, std::memory_order_relaxed);
        return true;
    };
    constexpr int PairsBetweenLooks = 8;
    const auto rowTask = [&](int r) {
        if (stopNow())
            return;
        QVector<double> y = matrix1->vectorOfDouble(variables1.at(r), matched1, orientation1);
        QVector<double> rowStatistics;
        QVector<double> rowPValues;
        rowStatistics.reserve(table2.count());
        if (withPValues)
            rowPValues.reserve(table2.count());
        for (const QVector<double> &x : table2) {
            if (rowStatistics.size() % PairsBetweenLooks == PairsBetweenLooks - 1 && stopNow())
                return;
            const QPair<double, double> value = measure(x, y);
            rowStatistics.append(value.first);
            if (withPValues)
                rowPValues.append(value.second);
        }
        // Once per row: a shared atomic written after every pair keeps its cache line moving
        // between the cores.
        addToCounter(counter, double(table2.count()));
        statisticRows[r] = rowStatistics;
        if (withPValues)
            pValueRows[r] = rowPValues;
    };

    const int functionIndex = distanceFunctionNames().indexOf(p.d_distanceFunction);
    const int items = matched1.count();
    const bool prepared = functionIndex == 0
        || (functionIndex == 1 && items <= PreparedCorrelations::MaximumExactRankItems);
    const auto preparedTask = [&] {
        const PreparedCorrelations correlations(functionIndex == 1, items);
        using Variable = PreparedCorrelations::Variable;
        QVector<QVector<double>> raw1(rows);
        QVector<Variable> prepared1(rows);
        QVector<Variable> prepared2(columns);
        MatrixOperations::Detail::parallelFor(rows, [&](int r) {
            raw1[r] = matrix1->vectorOfDouble(variables1.at(r), matched1, orientation1);
            prepared1[r] = correlations.prepare(raw1.at(r));
        });
        if (stopNow())
            return;
        MatrixOperations::Detail::parallelFor(
            columns, [&](int c) { prepared2[c] = correlations.prepare(table2.at(c)); });
        QVector<QVector<double>> rows1(rows);
        for (int r = 0; r < rows; ++r)
            rows1[r] = prepared1.at(r).values;
        // Items by dataset-2 variables, the second factor of the products.
        QVector<QVector<double>> columns2(items, QVector<double>(columns));
        for (int i = 0; i < items; ++i) {
            double *out = columns2[i].data();
            for (int c = 0; c < columns; ++c)
                out[c] = prepared2.at(c).values.at(i);
        }
        const int threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
        // Two blocks per thread balance the load; each block packs the prepared dataset-2 rows
        // once more, which is small beside its products.
        int blockRows = (rows + 2 * threads - 1) / (2 * threads);
        blockRows = std::max(8, (blockRows + 7) / 8 * 8);
        const int blocks = (rows + blockRows - 1) / blockRows;
        MatrixOperations::Detail::parallelFor(blocks, [&](int block) {
            const int first = block * blockRows;
            const int last = std::min(rows, first + blockRows);
            // In parts of the 128 rows that the product packs together anyway.
            constexpr int PartRows = 128;
            for (int part = first; part < last; part += PartRows) {
                if (stopNow())
                    return;
                const int partEnd = std::min(last, part + PartRows);
                // The cross sums land in the statistics rows and are turned into coefficients
                // there.
                MatrixOperations::rowsTimesMatrix(rows1.constData(), part, partEnd, columns2,
                    statisticRows);
                for (int r = part; r < partEnd; ++r) {
                    double *row = statisticRows[r].data();
                    double *pRow = nullptr;
                    if (withPValues) {
                        pValueRows[r] = QVector<double>(columns);
                        pRow = pValueRows[r].data();
                    }
                    QVector<double> y;
                    for (int c = 0; c < columns; ++c) {
                        // A pair the prepared form cannot take is the measure's own, which may
                        // be long.
                        if (c % 64 == 63 && stopNow())
                            return;
                        bool perPair = false;
                        double statistic = correlations.coefficient(
                            prepared2.at(c), prepared1.at(r), row[c], perPair);
                        double pValue = std::numeric_limits<double>::quiet_NaN();
                        if (perPair) {
                            y = raw1.at(r);
                            const QPair<double, double> value = measure(table2.at(c), y);
                            statistic = value.first;
                            pValue = value.second;
                        } else if (withPValues && !std::isnan(statistic)) {
                            pValue = correlations.pValue(statistic);
                        }
                        row[c] = statistic;
                        if (pRow)
                            pRow[c] = pValue;
                    }
                }
            }
            addToCounter(counter, double(last - first) * double(columns));
        });
    };
    // At a stop the pairs left are skipped: the run waits for those under way, then ends.
    d_output.runCounted(0, QStringLiteral("Calculating distances"), counter,
        double(rows) * double(table2.count()), [prepared, &preparedTask, rows, &rowTask] {
            if (prepared)
                preparedTask();
            else
                MatrixOperations::Detail::parallelFor(rows, rowTask);
        });
    if (stopSeen || d_output.stopRequested())
        return;

    // Why the pairs that are not a number came out so, from the values the measure saw. The
    // distance tests with permutations drop only the pairs with a NaN.
    {
        const bool drop = functionIndex >= 4;
        const bool dropsInfinite = drop && !(withPValues && functionIndex % 4 >= 2);
        QVector<NotANumberTally> rowTallies(rows);
        NotANumberTally *tallies = rowTallies.data();
        MatrixOperations::Detail::parallelFor(rows, [&](int r) {
            const double *rowStatistics = std::as_const(statistics).at(r).constData();
            const double *rowPValues
                = withPValues ? std::as_const(pValues).at(r).constData() : nullptr;
            QVector<double> y;
            for (int c = 0; c < columns; ++c) {
                if (!std::isnan(rowStatistics[c]) && !(rowPValues && std::isnan(rowPValues[c])))
                    continue;
                if (y.isEmpty())
                    y = matrix1->vectorOfDouble(variables1.at(r), matched1, orientation1);
                // Three pairs at least, as for the items matched.
                tallies[r].add(NotANumberTally::ofPairs(table2.at(c), y, drop, dropsInfinite, 3));
            }
        });
        NotANumberTally tally;
        for (const NotANumberTally &rowTally : qAsConst(rowTallies))
            tally.add(rowTally);
        if (tally.count() > 0)
            d_output.log(LogListModel::Warning,
                tally.warning(QStringLiteral("statistic or p-value"),
                    qint64(rows) * qint64(columns), QStringLiteral("pairs of variables")));
    }

    // The rows move into the table, which frees each as the item copies it: the doubles are
    // never held twice.
    const auto collectAndExport = [&](const QString &collectLabel, const QString &exportLabel,
                                      const QString &title, QVector<QVector<double>> &rowsOf) {
        d_output.startProgress(0, collectLabel, 0, rowsOf.count());
        QVector<QVector<double>> table;
        table.reserve(rowsOf.count());
        for (int r = 0; r < rowsOf.count(); ++r) {
            table.append(std::move(rowsOf[r]));
            if (d_output.stopRequested())
                return false;
            d_output.updateProgress(0, r + 1);
        }
        rowsOf = QVector<QVector<double>>();
        d_output.stopProgress(0);
        d_output.startProgress(0, exportLabel, 0, 0);
        // On failure the output has logged the error.
        if (!d_output.table(title, p.d_variables2.first, p.d_variables1.first, std::move(table)))
            return false;
        d_output.stopProgress(0);
        return true;
    };
    if (!collectAndExport(QStringLiteral("Collecting distances (statistics) "),
            QStringLiteral("Exporting distances"),
            QStringLiteral("Distance - statistics - ") + p.d_distanceFunction, statistics))
        return;
    if (withPValues
        && !collectAndExport(QStringLiteral("Collecting distances (p-values) "),
            QStringLiteral("Exporting p-values"),
            QStringLiteral("Distance - p-values - ") + p.d_distanceFunction, pValues))
        return;
}
