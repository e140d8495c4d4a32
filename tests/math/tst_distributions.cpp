/*
 * Checks tail probabilities, quantiles and the hypergeometric probability in Distributions against
 * fixed expected values. Rows for the continuous functions pair a closure that makes one call with
 * the value it should return, so one checking slot serves functions with different argument
 * counts. The hypergeometric rows hold plain integers instead, because that check calls a single
 * function. A NaN in the expected column demands a NaN result, and the two checks that can meet
 * one branch on std::isnan before comparing numbers. The tolerance is relative for the continuous
 * functions and in effect absolute for the hypergeometric one.
 */
#include "distributions.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>

namespace {
// NaN compares unequal even to itself, so a row that expects it can't be checked with == or a
// difference; the checks have to ask std::isnan.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Wrapping the call delays it until the checking slot runs it. Evaluated while the table is being
// built, a throwing function would break the whole table instead of failing its own row.
typedef std::function<double()> Call;
}
// Qt Test stores column values through the meta-type system, so addColumn<Call> and QFETCH need
// this declaration. It specialises a Qt template and therefore has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Call)

class TestDistributions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests and pairs each one with the slot of the same name
    // plus _data, which fills its table first. Renaming one of a pair without the other separates
    // the check from its rows.
    void guards_data();
    void guards();
    void hypergeometric_data();
    void hypergeometric();
    void tails_data();
    void tails();
};

void TestDistributions::guards_data()
{
    using namespace Distributions;
    // Values are streamed into a row in the order of these columns, and QFETCH finds them by these
    // names, so both must stay in step with guards().
    QTest::addColumn<Call>("call");
    QTest::addColumn<double>("expected");

    // Edge rules: exact values decided before Boost is reached.
    QTest::newRow("normal tail NaN") << Call([] { return normalUpperTail(notANumber); }) << notANumber;
    QTest::newRow("normal tail +inf") << Call([] { return normalUpperTail(inf); }) << 0.0;
    QTest::newRow("normal tail -inf") << Call([] { return normalUpperTail(-inf); }) << 1.0;
    QTest::newRow("two-sided NaN") << Call([] { return normalTwoSidedPValue(notANumber); }) << notANumber;
    QTest::newRow("two-sided -inf") << Call([] { return normalTwoSidedPValue(-inf); }) << 0.0;
    QTest::newRow("two-sided 0") << Call([] { return normalTwoSidedPValue(0.0); }) << 1.0;
    QTest::newRow("quantile NaN") << Call([] { return normalQuantile(notANumber); }) << notANumber;
    // The smallest step outside the range already counts as invalid: -1e-300 must give NaN,
    // although it would vanish in nearly any sum. No tolerance is allowed around the ends of [0,
    // 1].
    QTest::newRow("quantile below 0") << Call([] { return normalQuantile(-1e-300); }) << notANumber;
    // 1.0000000000000002 is the next double above 1, so this row fails if the upper bound is
    // compared with any slack.
    QTest::newRow("quantile above 1")
            << Call([] { return normalQuantile(1.0000000000000002); }) << notANumber;
    QTest::newRow("quantile 0") << Call([] { return normalQuantile(0.0); }) << -inf;
    QTest::newRow("quantile 1") << Call([] { return normalQuantile(1.0); }) << inf;
    QTest::newRow("erfc_inv NaN") << Call([] { return erfcInverse(notANumber); }) << notANumber;
    QTest::newRow("erfc_inv below 0") << Call([] { return erfcInverse(-0.5); }) << notANumber;
    QTest::newRow("erfc_inv above 2") << Call([] { return erfcInverse(2.5); }) << notANumber;
    // erfc falls from 2 at -inf to 0 at +inf, so its inverse runs the other way from
    // normalQuantile: argument 0 gives +inf and argument 2 gives -inf.
    QTest::newRow("erfc_inv 0") << Call([] { return erfcInverse(0.0); }) << inf;
    QTest::newRow("erfc_inv 2") << Call([] { return erfcInverse(2.0); }) << -inf;
    QTest::newRow("t NaN") << Call([] { return studentTTwoSidedPValue(notANumber, 4.0); }) << notANumber;
    QTest::newRow("t df NaN") << Call([] { return studentTTwoSidedPValue(1.0, notANumber); }) << notANumber;
    QTest::newRow("t df 0") << Call([] { return studentTTwoSidedPValue(1.0, 0.0); }) << notANumber;
    QTest::newRow("t df negative") << Call([] { return studentTTwoSidedPValue(1.0, -3.0); }) << notANumber;
    // Both signs of infinity leave nothing further out in two tails, so both give 0, unlike
    // normalUpperTail, where -inf gives 1.
    QTest::newRow("t +inf") << Call([] { return studentTTwoSidedPValue(inf, 4.0); }) << 0.0;
    QTest::newRow("t -inf") << Call([] { return studentTTwoSidedPValue(-inf, 4.0); }) << 0.0;
    QTest::newRow("chi2 NaN") << Call([] { return chiSquaredUpperTail(notANumber, 2.0); }) << notANumber;
    QTest::newRow("chi2 df NaN") << Call([] { return chiSquaredUpperTail(1.0, notANumber); }) << notANumber;
    QTest::newRow("chi2 df 0") << Call([] { return chiSquaredUpperTail(1.0, 0.0); }) << notANumber;
    // Infinite degrees of freedom are invalid for chi-squared and F but valid for t, which has the
    // normal distribution as its limit; see the row for infinite df further down.
    QTest::newRow("chi2 df inf") << Call([] { return chiSquaredUpperTail(1.0, inf); }) << notANumber;
    // An infinite negative statistic is NaN, while a finite negative one gives 1, as the row with
    // -1e-17 shows. A single "x <= 0 returns 1" test placed first would break this row.
    QTest::newRow("chi2 -inf") << Call([] { return chiSquaredUpperTail(-inf, 2.0); }) << notANumber;
    QTest::newRow("chi2 +inf") << Call([] { return chiSquaredUpperTail(inf, 2.0); }) << 0.0;
    QTest::newRow("chi2 0") << Call([] { return chiSquaredUpperTail(0.0, 2.0); }) << 1.0;
    // A statistic that should be 0 can come out slightly negative through rounding. The whole
    // distribution lies above it, so the upper tail is 1 and not an error.
    QTest::newRow("chi2 negative") << Call([] { return chiSquaredUpperTail(-1e-17, 1.0); }) << 1.0;
    QTest::newRow("F NaN") << Call([] { return fisherFUpperTail(notANumber, 1.0, 5.0); }) << notANumber;
    QTest::newRow("F df1 0") << Call([] { return fisherFUpperTail(1.0, 0.0, 5.0); }) << notANumber;
    QTest::newRow("F df2 0") << Call([] { return fisherFUpperTail(1.0, 1.0, 0.0); }) << notANumber;
    QTest::newRow("F df2 NaN") << Call([] { return fisherFUpperTail(1.0, 1.0, notANumber); }) << notANumber;
    QTest::newRow("F df1 inf") << Call([] { return fisherFUpperTail(1.0, inf, 5.0); }) << notANumber;
    QTest::newRow("F -inf") << Call([] { return fisherFUpperTail(-inf, 1.0, 5.0); }) << notANumber;
    QTest::newRow("F +inf") << Call([] { return fisherFUpperTail(inf, 1.0, 5.0); }) << 0.0;
    QTest::newRow("F 0") << Call([] { return fisherFUpperTail(0.0, 1.0, 5.0); }) << 1.0;
    QTest::newRow("qchisq NaN") << Call([] { return chiSquaredUpperTailQuantile(notANumber, 1.0); }) << notANumber;
    QTest::newRow("qchisq below 0")
            << Call([] { return chiSquaredUpperTailQuantile(-0.1, 1.0); }) << notANumber;
    QTest::newRow("qchisq above 1")
            << Call([] { return chiSquaredUpperTailQuantile(1.0000000000000002, 1.0); }) << notANumber;
    QTest::newRow("qchisq df 0") << Call([] { return chiSquaredUpperTailQuantile(0.5, 0.0); }) << notANumber;
    QTest::newRow("qchisq df inf")
            << Call([] { return chiSquaredUpperTailQuantile(0.5, inf); }) << notANumber;
    // The probability is that of the upper tail, so the ends are swapped against an ordinary
    // quantile: 0 maps to +inf and 1 maps to 0.
    QTest::newRow("qchisq 0") << Call([] { return chiSquaredUpperTailQuantile(0.0, 2.0); }) << inf;
    QTest::newRow("qchisq 1") << Call([] { return chiSquaredUpperTailQuantile(1.0, 2.0); }) << 0.0;

    // Ordinary values. Reference: scipy.stats 1.10 (norm.sf, norm.ppf, special.erfcinv, t.cdf,
    // chi2.sf, f.sf, chi2.isf), which agree with R's pnorm, qnorm, pt, pchisq, pf and qchisq.
    QTest::newRow("normal tail 1.959964")
            << Call([] { return normalUpperTail(1.959964); }) << 0.024999999096442398;
    QTest::newRow("normal tail -1") << Call([] { return normalUpperTail(-1.0); })
                                    << 0.8413447460685429;
    QTest::newRow("two-sided -1.5") << Call([] { return normalTwoSidedPValue(-1.5); })
                                    << 0.13361440253771614;
    QTest::newRow("quantile 0.975") << Call([] { return normalQuantile(0.975); })
                                    << 1.959963984540054;
    QTest::newRow("quantile 0.01") << Call([] { return normalQuantile(0.01); })
                                   << -2.3263478740408408;
    QTest::newRow("erfc_inv 0.05") << Call([] { return erfcInverse(0.05); })
                                   << 1.3859038243496782;
    // erfc(0) is 1, so arguments above 1 have negative inverses. The result equals
    // -normalQuantile(0.75) / sqrt 2 = -0.67449 / 1.41421.
    QTest::newRow("erfc_inv 1.5") << Call([] { return erfcInverse(1.5); }) << -0.4769362762044699;
    QTest::newRow("t 2, 5 df") << Call([] { return studentTTwoSidedPValue(2.0, 5.0); })
                               << 0.10193947882985828;
    QTest::newRow("t -3.674235, 4 df") << Call([] { return studentTTwoSidedPValue(-3.674235, 4.0); })
                                       << 0.021311633900947875;
    QTest::newRow("t 1, 0.5 df") << Call([] { return studentTTwoSidedPValue(1.0, 0.5); })
                                 << 0.6022432216826441;
    // The expected value is the one of the row "two-sided -1.5": with infinite df both functions
    // must agree.
    QTest::newRow("t infinite df is normal")
            << Call([] { return studentTTwoSidedPValue(-1.5, inf); }) << 0.13361440253771614;
    QTest::newRow("chi2 3.841459, 1 df") << Call([] { return chiSquaredUpperTail(3.841459, 1.0); })
                                         << 0.04999999465319563;
    // With 4 df the tail has a closed form, exp(-x/2) * (1 + x/2), here exp(-5) * 6 = 0.040428.
    QTest::newRow("chi2 10, 4 df") << Call([] { return chiSquaredUpperTail(10.0, 4.0); })
                                   << 0.04042768199451279;
    QTest::newRow("F 6.964286, 3 and 2 df")
            << Call([] { return fisherFUpperTail(6.964286, 3.0, 2.0); }) << 0.12813999192267733;
    // Checkable by hand: the tail is I_{1/2}(5, 2), the chance of at least 5 heads in 6 fair
    // tosses, which is 7/64 = 0.109375.
    QTest::newRow("F 2.5, 4 and 10 df") << Call([] { return fisherFUpperTail(2.5, 4.0, 10.0); })
                                        << 0.10937500000000001;
    QTest::newRow("qchisq 0.05, 1 df") << Call([] { return chiSquaredUpperTailQuantile(0.05, 1.0); })
                                       << 3.8414588206941285;
    QTest::newRow("qchisq 0.3, 14 df") << Call([] { return chiSquaredUpperTailQuantile(0.3, 14.0); })
                                       << 16.222098613385594;
    // Feeds the quantile back into the tail, so it fails if the two functions disagree about which
    // tail the probability means.
    QTest::newRow("qchisq round trip") << Call([] {
        return chiSquaredUpperTail(chiSquaredUpperTailQuantile(0.05, 1.0), 1.0);
    }) << 0.05;
}

void TestDistributions::guards()
{
    QFETCH(Call, call);
    QFETCH(double, expected);

    double actual = 0.0;
    try {
        actual = call();
    } catch (...) {
        // QFAIL returns from the slot. Without that, actual would still be 0.0 and a throwing call
        // would pass the rows that expect 0.
        QFAIL("an exception left the distribution layer");
    }
    if (std::isnan(expected)) {
        QVERIFY2(std::isnan(actual), qPrintable(QString::number(actual, 'g', 17)));
    } else if (expected == 0.0 || std::isinf(expected)) {
        // Neither case suits the relative test below: for an infinite expected value the
        // difference would be inf - inf = NaN and a right answer would fail, and for 0 the
        // tolerance shrinks to nothing.
        QCOMPARE(actual, expected);
    } else {
        // For an expected 0.05 this allows an error of 5e-14. A NaN result fails too, since
        // comparisons with NaN are false.
        QVERIFY2(std::fabs(actual - expected) <= 1e-12 * std::fabs(expected),
                 qPrintable(QString::number(actual, 'g', 17)));
    }
}

void TestDistributions::hypergeometric_data()
{
    // The rows count k marked items among n drawn from total items of which r are marked. The
    // literals need their u suffix because the streamed type must match the column type.
    QTest::addColumn<uint>("k");
    QTest::addColumn<uint>("r");
    QTest::addColumn<uint>("n");
    QTest::addColumn<uint>("total");
    QTest::addColumn<double>("expected");

    // By hand: C(4,2)·C(6,3)/C(10,5) = 120/252 (scipy hypergeom.pmf(2, 10, 4, 5) agrees).
    QTest::newRow("ordinary") << 2u << 4u << 5u << 10u << 120.0 / 252.0;
    // C(4,4)·C(6,1)/C(10,5) = 6/252.
    QTest::newRow("upper edge of the support") << 4u << 4u << 5u << 10u << 6.0 / 252.0;
    // Impossible counts in a valid population have probability 0; NaN is kept for impossible
    // populations, as in the two rows where r or n exceeds N.
    QTest::newRow("above min(r, n)") << 5u << 4u << 5u << 10u << 0.0;
    // n + r - N = 2, so k = 1 lies below the support.
    QTest::newRow("below n + r - N") << 1u << 7u << 5u << 10u << 0.0;
    // C(7,2)·C(3,3)/C(10,5) = 21/252.
    QTest::newRow("lower edge of the support") << 2u << 7u << 5u << 10u << 21.0 / 252.0;
    QTest::newRow("r above N") << 0u << 11u << 5u << 10u << notANumber;
    QTest::newRow("n above N") << 0u << 4u << 11u << 10u << notANumber;
    // The only draw from an empty population is the empty one: C(0,0)·C(0,0)/C(0,0) = 1.
    QTest::newRow("no items") << 0u << 0u << 0u << 0u << 1.0;
    // n + r is 8000000000, which wraps to 3705032704 in 32 bits. That is less than N, so k = 0
    // would seem possible, whereas drawing everything from a fully marked population can only give
    // k = 4000000000.
    QTest::newRow("large, no wrap-around") << 0u << 4000000000u << 4000000000u << 4000000000u
                                           << 0.0;
}

void TestDistributions::hypergeometric()
{
    QFETCH(uint, k);
    QFETCH(uint, r);
    QFETCH(uint, n);
    QFETCH(uint, total);
    QFETCH(double, expected);

    const double actual = Distributions::hypergeometricProbability(k, r, n, total);
    // A probability is at most 1, so std::max picks 1.0 and the bound is an absolute 1e-13. The
    // rows that expect 0 therefore accept a tiny rounding residue.
    if (std::isnan(expected))
        QVERIFY(std::isnan(actual));
    else
        QVERIFY2(std::fabs(actual - expected) <= 1e-13 * std::max(1.0, expected),
                 qPrintable(QString::number(actual, 'g', 17)));
}

void TestDistributions::tails_data()
{
    using namespace Distributions;
    QTest::addColumn<Call>("call");
    QTest::addColumn<double>("expected");

    // Deep tails, fractional and large degrees of freedom, computed in double precision.
    // Reference: mpmath 1.2 at 40 digits, from the regularised incomplete beta and gamma
    // (t: I_{df/(df+t^2)}(df/2, 1/2); chi-squared: Q(df/2, x/2); F: I_{d2/(d2+d1 x)}(d2/2, d1/2);
    // normal: erfc(x/sqrt 2)/2).
    QTest::newRow("t 0.7, 3") << Call([] { return studentTTwoSidedPValue(0.7, 3.0); })
                              << 0.53432699830476365;
    // The statistic is passed as -2.5, so the row covers the symmetry in sign together with
    // fractional df.
    QTest::newRow("t 2.5, 17.25") << Call([] { return studentTTwoSidedPValue(-2.5, 17.25); })
                                  << 0.022780363362745573;
    QTest::newRow("t 12, 8") << Call([] { return studentTTwoSidedPValue(12.0, 8.0); })
                             << 2.1438667476887712e-6;
    QTest::newRow("t 40, 10") << Call([] { return studentTTwoSidedPValue(40.0, 10.0); })
                              << 2.2808577430857546e-12;
    QTest::newRow("t 1.3, 250000") << Call([] { return studentTTwoSidedPValue(1.3, 250000.0); })
                                   << 0.19360216772189382;
    QTest::newRow("t 6, 98") << Call([] { return studentTTwoSidedPValue(6.0, 98.0); })
                             << 3.3223100442692591e-8;
    // With 2 df the value is 1 - t / sqrt(2 + t^2) = 1 - 0.01 / 1.414249 = 0.992929.
    QTest::newRow("t 0.01, 2") << Call([] { return studentTTwoSidedPValue(0.01, 2.0); })
                               << 0.99292910895820097;
    QTest::newRow("normal 3.5") << Call([] { return normalUpperTail(3.5); })
                                << 0.00023262907903552504;
    // The tail has to be computed directly. Taken as 1 minus the lower probability it would be 0,
    // because 1.1e-19 is far below the spacing of doubles near 1.
    QTest::newRow("normal 9") << Call([] { return normalUpperTail(9.0); })
                              << 1.1285884059538406e-19;
    // Far out the tail's relative error is that of x itself times about x^2 (1e-13 at x = 25),
    // whatever the precision inside.
    QTest::newRow("normal 12") << Call([] { return normalUpperTail(12.0); })
                               << 1.776482112077679e-33;
    QTest::newRow("chi2 0.5, 3") << Call([] { return chiSquaredUpperTail(0.5, 3.0); })
                                 << 0.91889141165467586;
    QTest::newRow("chi2 40, 12") << Call([] { return chiSquaredUpperTail(40.0, 12.0); })
                                 << 7.1908840528428926e-5;
    QTest::newRow("chi2 300, 150") << Call([] { return chiSquaredUpperTail(300.0, 150.0); })
                                   << 4.5398243814756492e-12;
    QTest::newRow("chi2 1000, 3.5") << Call([] { return chiSquaredUpperTail(1000.0, 3.5); })
                                    << 8.2090352765742367e-216;
    // For df1 = 2 the tail is (1 + 2x/df2)^(-df2/2), here (1 + 3.4/7)^-3.5 = 0.250165.
    QTest::newRow("F 1.7, 2, 7") << Call([] { return fisherFUpperTail(1.7, 2.0, 7.0); })
                                 << 0.250164944714056;
    QTest::newRow("F 25, 3, 40") << Call([] { return fisherFUpperTail(25.0, 3.0, 40.0); })
                                 << 2.8237151815513317e-9;
    QTest::newRow("F 0.2, 12, 5.5") << Call([] { return fisherFUpperTail(0.2, 12.0, 5.5); })
                                    << 0.99049435200656784;
    // With df1 = 1, F is the square of t, so this is also the two-sided t probability at sqrt 80
    // with 2000 df.
    QTest::newRow("F 80, 1, 2000") << Call([] { return fisherFUpperTail(80.0, 1.0, 2000.0); })
                                   << 8.3225121231552723e-19;
}

void TestDistributions::tails()
{
    QFETCH(Call, call);
    QFETCH(double, expected);

    const double actual = call();
    // The bound is purely relative, so even 8.2e-216 must be right to about 13 digits; an absolute
    // bound would accept 0 there. The expected values in this table are positive, so the bound
    // needs no fabs.
    QVERIFY2(std::fabs(actual - expected) <= 1e-13 * expected,
             qPrintable(QString::number(actual, 'g', 17)));
}

// Generates a main() without an application object, which these pure calculations don't need. The
// .moc file has to be included because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_APPLESS_MAIN(TestDistributions)
#include "tst_distributions.moc"
