// How often each of the ten meta-analysis methods gives a combined p-value below 0.05 and below
// 0.001 when nothing is there: k = 2, 5 and 15 item subsets whose two-sided p-values are uniform
// on (0, 1), each with a random sign of its statistic, 20 items, and the effect size and standard
// error that the p-value and sign imply for a normal statistic (y = ±z(p)·s, s = 0.25). A
// calibrated method gives 0.05 and 0.001. Not a speed goal: the rates are reported as the
// counters "below_0.05" and "below_0.001" of one iteration each; the run takes a few seconds.
//
//     build/bench/bench_metaanalysisnull --benchmark_counters_tabular=true
#include "basemetaanalysistest.h"
#include "basestatisticaltest.h"
#include "fishersmethod.h"
#include "fisherstrendmethod.h"
#include "genericinversemethodwithfixedeffectmodel.h"
#include "genericinversemethodwithrandomeffectmodel.h"
#include "lancastersmethod.h"
#include "lancasterstrendmethod.h"
#include "liptaksmethod.h"
#include "liptakstrendmethod.h"
#include "stouffersmethod.h"
#include "stoufferstrendmethod.h"

#include <benchmark/benchmark.h>

#include <QSharedPointer>
#include <QVector>

#include <boost/math/special_functions/erf.hpp>

#include <cmath>
#include <memory>
#include <random>

namespace {

// A test whose p-value, sign, sample size, effect size and standard error are set by hand.
class NullTest : public BaseStatisticalTest
{
public:
    NullTest()
        : BaseStatisticalTest(s_name, s_labels, s_labels, s_no, s_effectName, s_none, s_yes,
            s_effectName, s_one, s_one, s_one)
    {
    }

    void set(double p, bool negative, double sampleSize, double effectSize, double standardError)
    {
        reset();
        d_p = p;
        d_negative = negative;
        d_n = sampleSize;
        d_y = effectSize;
        d_s = standardError;
    }

protected:
    void _reset() override
    {
    }
    QVector<QVariant> calculateSamplesDescriptivesValues() override
    {
        return {};
    }
    void calculateStatistic() override
    {
        d_statistic = d_negative ? -1.0 : 1.0;
        d_sampleSize = d_n;
    }
    void calculatePValue() override
    {
        d_pValue = d_p;
    }
    void calculateEffectSize() override
    {
        d_effectSize = d_y;
    }
    void calculateStandardErrorOfEffectSize() override
    {
        d_standardErrorOfEffectSize = d_s;
    }
    QVector<QVariant> calculateTestDescriptivesValues() override
    {
        return {};
    }

private:
    double d_p = 0.5;
    bool d_negative = false;
    double d_n = 20.0;
    double d_y = 0.0;
    double d_s = 1.0;

    static const QString s_name;
    static const QString s_effectName;
    static const QStringList s_labels;
    static const bool s_no;
    static const bool s_yes;
    static const int s_one;
    static const BaseStatisticalTest::EffectSizeTransformation s_none;
};

const QString NullTest::s_name = QStringLiteral("Null");
const QString NullTest::s_effectName = QStringLiteral("Hedges's G");
const QStringList NullTest::s_labels;
const bool NullTest::s_no = false;
const bool NullTest::s_yes = true;
const int NullTest::s_one = 1;
const BaseStatisticalTest::EffectSizeTransformation NullTest::s_none
    = BaseStatisticalTest::NoTransformation;

using Tests = QVector<QSharedPointer<BaseStatisticalTest>>;

std::unique_ptr<BaseMetaAnalysisTest> makeMethod(int method, const Tests &tests)
{
    switch (method) {
    case 0:
        return std::make_unique<FishersMethod>(tests);
    case 1:
        return std::make_unique<FishersTrendMethod>(tests);
    case 2:
        return std::make_unique<LancastersMethod>(tests);
    case 3:
        return std::make_unique<LancastersTrendMethod>(tests);
    case 4:
        return std::make_unique<StouffersMethod>(tests);
    case 5:
        return std::make_unique<StouffersTrendMethod>(tests);
    case 6:
        return std::make_unique<LiptaksMethod>(tests);
    case 7:
        return std::make_unique<LiptaksTrendMethod>(tests);
    case 8:
        return std::make_unique<GenericInverseMethodWithFixedEffectModel>(tests);
    default:
        return std::make_unique<GenericInverseMethodWithRandomEffectModel>(tests);
    }
}

const int replicates = 200000;

void BM_nullRate(benchmark::State &state)
{
    const int method = int(state.range(0));
    const int k = int(state.range(1));
    Tests tests;
    QVector<NullTest *> nullTests;
    for (int i = 0; i < k; ++i) {
        auto *test = new NullTest;
        nullTests.append(test);
        tests.append(QSharedPointer<BaseStatisticalTest>(test));
    }
    const std::unique_ptr<BaseMetaAnalysisTest> combined = makeMethod(method, tests);
    state.SetLabel(combined->nameOfMetaAnalysisTest().toStdString());
    long below05 = 0;
    long below001 = 0;
    long undefined = 0;
    for (auto _ : state) {
        std::mt19937_64 generator(20260 + 31 * method + k);
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        std::bernoulli_distribution sign(0.5);
        const double s = 0.25;
        for (int r = 0; r < replicates; ++r) {
            for (NullTest *test : qAsConst(nullTests)) {
                double p = uniform(generator);
                while (p == 0.0)
                    p = uniform(generator);
                const bool negative = sign(generator);
                // The normal deviate of a two-sided p: √2 erfc⁻¹(p).
                const double z = std::sqrt(2.0) * boost::math::erfc_inv(p);
                test->set(p, negative, 20.0, (negative ? -z : z) * s, s);
            }
            combined->reset();
            const double p = combined->pValue();
            if (std::isnan(p))
                ++undefined;
            else if (p < 0.05) {
                ++below05;
                if (p < 0.001)
                    ++below001;
            }
        }
    }
    state.counters["below_0.05"] = double(below05) / replicates;
    state.counters["below_0.001"] = double(below001) / replicates;
    state.counters["undefined"] = double(undefined) / replicates;
}

void nullRateArguments(benchmark::internal::Benchmark *b)
{
    for (int method = 0; method < 10; ++method)
        for (const int k : { 2, 5, 15 })
            b->Args({ method, k });
}

} // namespace

BENCHMARK(BM_nullRate)->Apply(nullRateArguments)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
