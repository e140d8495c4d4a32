/*
 * Checks polynomial, linear, spline, rational and barycentric rational interpolation on small
 * tables whose answers come from hand calculation, from scipy or from the tabulated function
 * itself. An interpolator is built over an x and a y vector, and interp() first finds a block of
 * neighbouring points with locate() or hunt() and then evaluates there. The tests read and set the
 * search state directly: jsav is the last bracketing index, cor chooses the next search and dj is
 * the largest index move that still counts as close. Errors arrive as thrown C strings, which a
 * helper turns into QString for comparison.
 */
#include "baryrat_interp.h"
#include "linear_interp.h"
#include "poly_interp.h"
#include "rat_interp.h"
#include "spline_interp.h"

#include <QtTest>

#include <cmath>
#include <functional>

namespace {

// The bound is absolute for expected values up to 1 in size and relative above: 30.25 may be off
// by about 3e-11, while 0.25 may be off by 1e-12. A NaN fails, because its comparison is false.
bool closeTo(double actual, double expected, double relative = 1e-12)
{
    return std::abs(actual - expected) <= relative * std::max(1.0, std::abs(expected));
}

// Runs the call and returns the message it throws, or an empty string.
QString thrownBy(const std::function<void()> &call)
{
    // Only C string exceptions are caught; one of another type would leave this function.
    try {
        call();
    } catch (const char *message) {
        return QString::fromLatin1(message);
    }
    return QString();
}

// Which search the next interp() would use: a copy with an impossible block
// size makes either search throw its own message.
QString nextSearch(const Poly_interp &interpolator, double x)
{
    // The search runs on a copy, so jsav and cor of the caller's interpolator stay as they were
    // and the real interp() that follows is not influenced.
    Poly_interp probe = interpolator;
    probe.mm = probe.n + 1;
    return thrownBy([&] { probe.interp(x); });
}

} // namespace

// Each slot builds its own interpolators, so no search state passes from one test or data row to
// the next.
class TestInterpolation : public QObject
{
    Q_OBJECT

private slots:
    void poly_data();
    void poly();
    void polyErrorEstimate();
    void linear_data();
    void linear();
    void spline_data();
    void spline();
    void splineWithTooFewPoints();
    void rational();
    void baryRat_data();
    void baryRat();
    void locateBlocks_data();
    void locateBlocks();
    void huntAndLocateSwitch();
    void huntFromInvalidPosition();
    void tableIsNotCopied();
    void throws_data();
    void throws();
};

void TestInterpolation::poly_data()
{
    QTest::addColumn<QVector<double>>("x");
    QTest::addColumn<QVector<double>>("y");
    QTest::addColumn<int>("m");
    QTest::addColumn<double>("at");
    QTest::addColumn<double>("expected");

    // Expected values: the interpolated polynomial is the tabulated function itself.
    QTest::newRow("quadratic") << QVector<double> { 0, 1, 2 } << QVector<double> { 0, 1, 4 } << 3
                               << 1.5 << 2.25;
    // Four points fix a cubic, so the result is 2.5^3 = 15.625.
    QTest::newRow("cubic") << QVector<double> { 0, 1, 2, 3 } << QVector<double> { 0, 1, 8, 27 } << 4
                           << 2.5 << 15.625;
    // The search has to cope with abscissas stored from high to low. Any three of the eight points
    // give back the square, so the expected 2.5^2 does not depend on the block chosen.
    QTest::newRow("descending") << QVector<double> { 7, 6, 5, 4, 3, 2, 1, 0 }
                                << QVector<double> { 49, 36, 25, 16, 9, 4, 1, 0 } << 3 << 2.5
                                << 6.25;
    QTest::newRow("at a node") << QVector<double> { 0, 1, 2 } << QVector<double> { 0, 1, 4 } << 3
                               << 2.0 << 4.0;
    // A query left of the table uses the block at its start and continues that polynomial: (-1)^2
    // = 1.
    QTest::newRow("extrapolated") << QVector<double> { 0, 1, 2 } << QVector<double> { 0, 1, 4 } << 3
                                  << -1.0 << 1.0;
}

void TestInterpolation::poly()
{
    QFETCH(QVector<double>, x);
    QFETCH(QVector<double>, y);
    QFETCH(int, m);
    QFETCH(double, at);
    QFETCH(double, expected);
    // m is the number of points in a block, so the polynomial has degree m - 1 at most.
    Poly_interp interpolator(x, y, m);
    QVERIFY2(closeTo(interpolator.interp(at), expected), qPrintable(QString::number(at)));
}

void TestInterpolation::polyErrorEstimate()
{
    // Hand calculation of Neville's tableau: corrections 0.5, then 0.75.
    QVector<double> x { 0, 1, 2 };
    QVector<double> y { 0, 1, 4 };
    Poly_interp interpolator(x, y, 3);
    // dy means nothing until a query has run; it starts at zero.
    QCOMPARE(interpolator.dy, 0.0);
    QCOMPARE(interpolator.interp(1.5), 2.25);
    // The tableau starts from the ordinate 1 and adds its corrections, 1 + 0.5 + 0.75 = 2.25. dy
    // keeps the last correction, an error estimate and not the true error, which is zero here.
    QCOMPARE(interpolator.dy, 0.75);
}

void TestInterpolation::linear_data()
{
    QTest::addColumn<double>("at");
    QTest::addColumn<double>("expected");
    // Hand calculation over the tent (0,0), (1,2), (2,0); outside, the end segments continue.
    QTest::newRow("rising") << 0.5 << 1.0;
    QTest::newRow("falling") << 1.5 << 1.0;
    // Below the table the first slope of 2 goes on, 0 + 2 * (-1) = -2; above it the last slope of
    // -2 gives 0 - 2 * 1 = -2.
    QTest::newRow("below") << -1.0 << -2.0;
    QTest::newRow("above") << 3.0 << -2.0;
    QTest::newRow("at the peak") << 1.0 << 2.0;
}

void TestInterpolation::linear()
{
    QFETCH(double, at);
    QFETCH(double, expected);
    QVector<double> x { 0, 1, 2 };
    QVector<double> y { 0, 2, 0 };
    Linear_interp interpolator(x, y);
    QCOMPARE(interpolator.interp(at), expected);
}

// An end slope of 1e99 asks for a natural end, with second derivative zero there; the values 1 and
// -1 are used as real slopes.
void TestInterpolation::spline_data()
{
    QTest::addColumn<double>("yp1");
    QTest::addColumn<double>("ypn");
    QTest::addColumn<QVector<double>>("secondDerivatives");
    QTest::addColumn<double>("at");
    QTest::addColumn<double>("expected");
    // Reference: scipy.interpolate.CubicSpline, natural and clamped (1, -1) ends.
    QTest::newRow("natural") << 1e99 << 1e99 << QVector<double> { 0, -3, 0 } << 0.5 << 0.6875;
    // Halfway along the first interval the straight line gives 0.5 and the second derivatives add
    // (-0.375 * 2 + -0.375 * -4) / 6 = 0.125, hence 0.625. The natural row adds 0.1875 in the same
    // way.
    QTest::newRow("clamped") << 1.0 << -1.0 << QVector<double> { 2, -4, 2 } << 0.5 << 0.625;
    QTest::newRow("clamped at a node") << 1.0 << -1.0 << QVector<double> { 2, -4, 2 } << 1.0 << 1.0;
}

void TestInterpolation::spline()
{
    QFETCH(double, yp1);
    QFETCH(double, ypn);
    QFETCH(QVector<double>, secondDerivatives);
    QFETCH(double, at);
    QFETCH(double, expected);
    QVector<double> x { 0, 1, 2 };
    QVector<double> y { 0, 1, 0 };
    Spline_interp interpolator(x, y, yp1, ypn);
    // The size is checked first because the loop indexes y2 up to 2.
    QCOMPARE(interpolator.y2.size(), 3);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(closeTo(interpolator.y2[i], secondDerivatives[i]), qPrintable(QString::number(i)));
    QVERIFY(closeTo(interpolator.interp(at), expected));

    // The pointer form gives the same spline.
    Spline_interp fromPointer(x, y.constData(), yp1, ypn);
    QCOMPARE(fromPointer.interp(at), interpolator.interp(at));
}

void TestInterpolation::splineWithTooFewPoints()
{
    // Construction has to accept tables too short for a spline and leave y2 zero or empty. The
    // error appears only when interp() searches for an interval, which needs two points.
    QVector<double> one { 1.0 };
    QVector<double> none;
    Spline_interp single(one, one, 1.0, 1.0);
    QCOMPARE(single.y2, QVector<double> { 0.0 });
    QCOMPARE(thrownBy([&] { single.interp(1.0); }), QString("locate size error"));
    Spline_interp empty(none, none);
    QVERIFY(empty.y2.isEmpty());
    QCOMPARE(thrownBy([&] { empty.interp(0.0); }), QString("locate size error"));
}

void TestInterpolation::rational()
{
    // 1/x is itself a rational function of the diagonal degrees used here.
    QVector<double> x { 1, 2, 3, 4 };
    QVector<double> y { 1.0, 0.5, 1.0 / 3.0, 0.25 };
    Rat_interp interpolator(x, y, 4);
    QVERIFY(std::abs(interpolator.interp(2.5) - 0.4) <= 1e-15);
    // All four points lie on 1/x, so the last correction should vanish but for rounding.
    QVERIFY(std::abs(interpolator.dy) < 1e-12);
    // A query on a node returns its ordinate with a zero error estimate.
    QCOMPARE(interpolator.interp(3.0), 1.0 / 3.0);
    // QCOMPARE on doubles scales its tolerance with the smaller operand, so a comparison with 0.0
    // passes for zero alone.
    QCOMPARE(interpolator.dy, 0.0);
}

void TestInterpolation::baryRat_data()
{
    QTest::addColumn<int>("d");
    QTest::addColumn<QVector<double>>("weights");
    QTest::addColumn<double>("expected");
    // Hand calculation of the weights and of sum(w y / h) / sum(w / h) at 1.5.
    QTest::newRow("d 1") << 1 << QVector<double> { -1, 2, -2, 1 } << 2.1;
    // With d = 3 and four points the blend is the one cubic through all of them, which reproduces
    // 1.5^2 = 2.25. With d = 1 the terms w / h are -2/3, 4, 4, -2/3, so the result is 14 / (20/3)
    // = 2.1.
    QTest::newRow("d 3") << 3 << QVector<double> { -1.0 / 6, 0.5, -0.5, 1.0 / 6 } << 2.25;
}

void TestInterpolation::baryRat()
{
    QFETCH(int, d);
    QFETCH(QVector<double>, weights);
    QFETCH(double, expected);
    QVector<double> x { 0, 1, 2, 3 };
    QVector<double> y { 0, 1, 4, 9 };
    BaryRat_interp interpolator(x, y, d);
    QCOMPARE(interpolator.w.size(), 4);
    for (int i = 0; i < 4; ++i)
        QVERIFY2(closeTo(interpolator.w[i], weights[i]), qPrintable(QString::number(i)));
    QVERIFY(closeTo(interpolator.interp(1.5), expected));
    // On a node h is zero and the weighted sums cannot be formed, so the ordinate must be returned
    // directly.
    QCOMPARE(interpolator.interp(2.0), 4.0);
}

void TestInterpolation::locateBlocks_data()
{
    QTest::addColumn<int>("m");
    QTest::addColumn<double>("at");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("located");
    // Over 0, 1, ..., 7 the bracketing index is floor(x), clamped to 0 ... 6; the block
    // starts (m - 2) / 2 below it and stays inside the table.
    QTest::newRow("below") << 3 << -1.0 << 0 << 0;
    QTest::newRow("first") << 3 << 0.5 << 0 << 0;
    QTest::newRow("middle") << 3 << 3.5 << 3 << 3;
    // The bracketing index is 6, but three points from 6 would run past index 7, so the block is
    // moved back to 8 - 3 = 5.
    QTest::newRow("last") << 3 << 6.5 << 5 << 6;
    QTest::newRow("above") << 3 << 8.0 << 5 << 6;
    // Four points are centred on the interval: (4 - 2) / 2 = 1 below index 3 gives a start of 2.
    // Near the left end the same shift would give -1 and is clamped to 0.
    QTest::newRow("m 4 middle") << 4 << 3.5 << 2 << 3;
    QTest::newRow("m 4 first") << 4 << 0.5 << 0 << 0;
}

void TestInterpolation::locateBlocks()
{
    QFETCH(int, m);
    QFETCH(double, at);
    QFETCH(int, block);
    QFETCH(int, located);
    QVector<double> x { 0, 1, 2, 3, 4, 5, 6, 7 };
    QVector<double> y = x;
    Poly_interp byLocate(x, y, m);
    // locate() returns the start of the block, while jsav keeps the bracketing index; the two
    // differ at 6.5, with 5 and 6.
    QCOMPARE(byLocate.locate(at), block);
    QCOMPARE(byLocate.jsav, located);
    // Hunting from either end of the table finds the same block.
    for (int start : { 0, 7 }) {
        // A fresh object is needed because a search overwrites jsav. For 3.5 a start of 0 makes
        // the hunt go up and a start of 7 makes it go down.
        Poly_interp byHunt(x, y, m);
        byHunt.jsav = start;
        QCOMPARE(byHunt.hunt(at), block);
    }
}

// Follows the choice between bisection over the whole table and hunting from the last position. A
// search that moves jsav by at most dj sets cor to 1, so the next one hunts; a longer move sets it
// to 0. nextSearch() has to be asked before each interp(), which updates this state.
void TestInterpolation::huntAndLocateSwitch()
{
    QVector<double> x { 0, 1, 2, 3, 4, 5, 6, 7 };
    QVector<double> y;
    for (double v : x)
        y << v * v;
    Poly_interp interpolator(x, y, 3);
    QCOMPARE(interpolator.dj, 1); // max(1, floor(8^0.25))
    QCOMPARE(interpolator.cor, 0);
    QCOMPARE(nextSearch(interpolator, 0.5), QString("locate size error"));

    QVERIFY(closeTo(interpolator.interp(0.5), 0.25));
    QCOMPARE(interpolator.jsav, 0);
    QCOMPARE(interpolator.cor, 1);

    // The index goes from 0 to 1, a move equal to dj, so hunting stays on.
    QCOMPARE(nextSearch(interpolator, 1.2), QString("hunt size error"));
    QVERIFY(closeTo(interpolator.interp(1.2), 1.44));
    QCOMPARE(interpolator.jsav, 1);
    QCOMPARE(interpolator.cor, 1);

    QCOMPARE(nextSearch(interpolator, 1.4), QString("hunt size error"));
    QVERIFY(closeTo(interpolator.interp(1.4), 1.96));
    QCOMPARE(interpolator.cor, 1);

    // This query still hunts, as cor was set by the one before. Its move from 1 to 5 exceeds dj
    // and turns hunting off for the next query only.
    QCOMPARE(nextSearch(interpolator, 5.5), QString("hunt size error"));
    QVERIFY(closeTo(interpolator.interp(5.5), 30.25));
    QCOMPARE(interpolator.jsav, 5);
    QCOMPARE(interpolator.cor, 0);

    // A single bisection that ends in the same interval, 5, is enough to turn hunting on again.
    QCOMPARE(nextSearch(interpolator, 5.6), QString("locate size error"));
    QVERIFY(closeTo(interpolator.interp(5.6), 31.36));
    QCOMPARE(interpolator.cor, 1);
}

void TestInterpolation::huntFromInvalidPosition()
{
    QVector<double> x { 0, 1, 2, 3, 4 };
    QVector<double> y = x;
    Linear_interp interpolator(x, y);
    // The table has indexes 0 to 4, so these starts lie below it, just past its end and far
    // beyond. The hunt must not read the table there and still has to find interval 2.
    for (int start : { -3, 5, 100 }) {
        interpolator.jsav = start;
        QCOMPARE(interpolator.hunt(2.5), 2);
        QCOMPARE(interpolator.jsav, 2);
    }
}

void TestInterpolation::tableIsNotCopied()
{
    QVector<double> x { 0, 1, 2 };
    QVector<double> y { 0, 2, 0 };
    const QVector<double> sharedX = x; // shares x's data until x is written
    Linear_interp interpolator(x, y);
    QCOMPARE(interpolator.xx, x.constData());
    QCOMPARE(interpolator.yy, y.constData());
    // Construction gave x a buffer of its own. Had xx pointed into the shared one, a later write
    // to x would move x elsewhere and leave the interpolator on the old data.
    QVERIFY(interpolator.xx != sharedX.constData());
    // A change of the caller's ordinates is seen by the interpolator.
    y[1] = 4.0;
    // y is unshared, so the write happens in place and the midpoint of 0 and 4 is seen. The
    // caller's vectors must therefore outlive the interpolator and keep their buffers.
    QCOMPARE(interpolator.interp(0.5), 2.0);
}

void TestInterpolation::throws_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVector<double>>("x");
    QTest::addColumn<QVector<double>>("y");
    QTest::addColumn<int>("m");
    QTest::addColumn<double>("at");
    // Qt Test stores a string literal streamed into a row as a QString, so this column needs that
    // type.
    QTest::addColumn<QString>("message");

    // The values 0 to 3 must keep the order of the switch in throws(), where baryRat is the
    // default case.
    enum { poly, rat, spline, baryRat };
    QTest::newRow("one point") << int(poly) << QVector<double> { 1 } << QVector<double> { 1 } << 2
                               << 1.0 << "locate size error";
    QTest::newRow("block too small") << int(poly) << QVector<double> { 0, 1 }
                                     << QVector<double> { 0, 1 } << 1 << 0.5 << "locate size error";
    QTest::newRow("block too large") << int(poly) << QVector<double> { 0, 1 }
                                     << QVector<double> { 0, 1 } << 3 << 0.5 << "locate size error";
    // The first two nodes coincide, so their difference, a divisor in the tableau, is zero.
    QTest::newRow("equal abscissas in a block")
        << int(poly) << QVector<double> { 0, 0, 1 } << QVector<double> { 0, 1, 2 } << 3 << 0.5
        << "Poly_interp error";
    // The line through (0, 1) and (1, -1) as a rational of this degree has its pole at 0.5.
    QTest::newRow("pole") << int(rat) << QVector<double> { 0, 1 } << QVector<double> { 1, -1 } << 2
                          << 0.5 << "Error in routine ratint";
    // The only interval has width zero, by which the spline would have to divide. The m of this
    // row is not used.
    QTest::newRow("equal abscissas in an interval")
        << int(spline) << QVector<double> { 1, 1 } << QVector<double> { 0, 1 } << 2 << 1.0
        << "Bad input to routine splint";
    QTest::newRow("d too large") << int(baryRat) << QVector<double> { 0, 1 }
                                 << QVector<double> { 0, 1 } << 2 << 0.5
                                 << "d too large for number of points in BaryRat_interp";
}

void TestInterpolation::throws()
{
    QFETCH(int, kind);
    QFETCH(QVector<double>, x);
    QFETCH(QVector<double>, y);
    QFETCH(int, m);
    QFETCH(double, at);
    QFETCH(QString, message);
    // Construction and query both run inside the call, so a message from either is caught.
    const QString thrown = thrownBy([&] {
        switch (kind) {
        case 0:
            Poly_interp(x, y, m).interp(at);
            break;
        case 1:
            // Through the two points of the pole row the rational is 1 / (1 - 2x), which gives 1
            // at 0 and -1 at 1 and has no value at 0.5.
            Rat_interp(x, y, m).interp(at);
            break;
        case 2:
            Spline_interp(x, y).interp(at);
            break;
        default:
            // The m column is passed as d here, which must be smaller than the number of points.
            BaryRat_interp(x, y, m).interp(at);
        }
    });
    QCOMPARE(thrown, message);
}

QTEST_APPLESS_MAIN(TestInterpolation)

#include "tst_interpolation.moc"
