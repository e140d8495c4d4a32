/*
 * Tests an LU decomposition with scaled row pivoting and the solving, inversion and refinement
 * built on it. The constructor factors the matrix, and the later calls reuse those factors.
 * Failures are reported through success and message rather than exceptions, so the tests look at
 * these after a call and also check that a refused call leaves the output as it was. Outputs are
 * prefilled with values such as 7 to make an unwanted write visible.
 */
#include "ludcmp.h"

#include <QtTest>

#include <cmath>

using Matrix = QVector<QVector<double>>;

namespace {

bool matrixClose(const Matrix &actual, const Matrix &expected, double tolerance)
{
    if (actual.size() != expected.size())
        return false;
    for (int i = 0; i < actual.size(); ++i) {
        if (actual[i].size() != expected[i].size())
            return false;
        // The test is written as not within tolerance, so a NaN, for which each comparison is
        // false, counts as a mismatch.
        for (int j = 0; j < actual[i].size(); ++j)
            if (!(std::abs(actual[i][j] - expected[i][j]) <= tolerance))
                return false;
    }
    return true;
}

} // namespace

class TestLUdcmp : public QObject
{
    Q_OBJECT

private slots:
    void decomposition_data();
    void decomposition();
    void solveVector();
    void solveMatrixInPlace();
    void inverse();
    void badSizes();
    void singular_data();
    void singular();
    void iterativeImprovement();
};

// Entry k of a permutation is the row exchanged with row k at step k, not a final row order. { 1,
// 1 } means one exchange of rows 0 and 1 and then none, and each real exchange flips the sign.
void TestLUdcmp::decomposition_data()
{
    QTest::addColumn<Matrix>("a");
    QTest::addColumn<double>("det");
    QTest::addColumn<double>("sign");
    QTest::addColumn<QVector<int>>("permutation");

    // Determinants by cofactor expansion.
    QTest::newRow("2x2") << Matrix { { 2, 1 }, { 1, 3 } } << 5.0 << 1.0 << QVector<int> { 0, 1 };
    QTest::newRow("exchange") << Matrix { { 0, 1 }, { 1, 0 } } << -1.0 << -1.0
                              << QVector<int> { 1, 1 };
    // Row 2 comes first, as 7/10 beats 4/6 and 1/3. Steps 0 and 1 both exchange with row 2, and
    // two exchanges bring the sign back to 1.
    QTest::newRow("3x3") << Matrix { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 10 } } << -3.0 << 1.0
                         << QVector<int> { 2, 2, 2 };
    // The scaled pivot prefers row 1 (|1|/1) to row 0 (|10|/1e6).
    QTest::newRow("scaled pivot") << Matrix { { 10, 1e6 }, { 1, 1 } } << 10.0 - 1e6 << -1.0
                                  << QVector<int> { 1, 1 };
    // An empty matrix is valid, and its determinant is the empty product, 1.
    QTest::newRow("empty") << Matrix() << 1.0 << 1.0 << QVector<int>();
}

void TestLUdcmp::decomposition()
{
    QFETCH(Matrix, a);
    QFETCH(double, det);
    QFETCH(double, sign);
    QFETCH(QVector<int>, permutation);
    const Matrix original = a;
    LUdcmp lu(a);
    QVERIFY(lu.success);
    QVERIFY(lu.message.isEmpty());
    QCOMPARE(lu.order, a.size());
    QCOMPARE(lu.sign, sign);
    QCOMPARE(lu.permutation, permutation);
    QVERIFY(std::abs(lu.det() - det) <= 1e-12 * std::abs(det));
    QCOMPARE(a, original);
    // The object refers to the caller's matrix instead of copying it, so a must outlive any use of
    // source.
    QCOMPARE(&lu.source, &a);

    // L times U gives the matrix with the recorded rows exchanged.
    const int n = a.size();
    // The exchanges have to be replayed in step order, as later ones act on rows already moved.
    // For { 2, 2, 2 } the rows become 7 8 10, then 1 2 3, then 4 5 6.
    Matrix permuted = original;
    for (int k = 0; k < n; ++k)
        permuted[k].swap(permuted[permutation[k]]);
    // Both triangles share one matrix: below the diagonal lies L, whose diagonal of ones is not
    // stored, and on and above it lies U. Terms with k beyond min(i, j) are zero in one of the
    // two.
    Matrix product(n, QVector<double>(n, 0.0));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k <= std::min(i, j); ++k)
                product[i][j] += (k == i ? 1.0 : lu.factors[i][k]) * lu.factors[k][j];
    // The bound is absolute and has to allow for the entry 1e6, around which doubles lie about
    // 1.2e-10 apart.
    QVERIFY(matrixClose(product, permuted, 1e-9));
}

void TestLUdcmp::solveVector()
{
    // 2x + y = 3 and x + 3y = 5, solved by hand.
    Matrix a { { 2, 1 }, { 1, 3 } };
    LUdcmp lu(a);
    QVector<double> b { 3, 5 };
    // The caller sizes x beforehand, since solve() rejects a wrong length instead of resizing.
    QVector<double> x(2, 0.0);
    lu.solve(b, x);
    QVERIFY(lu.success);
    QVERIFY(std::abs(x[0] - 0.8) < 1e-15 && std::abs(x[1] - 1.4) < 1e-15);
    QCOMPARE(b, (QVector<double> { 3, 5 }));
    // b and x may be one vector.
    lu.solve(b, b);
    QVERIFY(std::abs(b[0] - 0.8) < 1e-15 && std::abs(b[1] - 1.4) < 1e-15);

    // A right-hand side with leading zeros after the exchange of rows.
    Matrix c { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 10 } };
    LUdcmp lu3(c);
    QVector<double> rhs { 3, 6, 10 }; // column 3 of c, so x = (0, 0, 1)
    QVector<double> solution(3);
    lu3.solve(rhs, solution);
    QVERIFY(std::abs(solution[0]) < 1e-14 && std::abs(solution[1]) < 1e-14
        && std::abs(solution[2] - 1.0) < 1e-14);
}

void TestLUdcmp::solveMatrixInPlace()
{
    Matrix a { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 10 } };
    LUdcmp lu(a);
    Matrix b = a; // A X = A gives the identity
    // B and X are the same object, so the solution replaces the right-hand sides.
    lu.solve(b, b);
    QVERIFY(lu.success);
    QVERIFY(matrixClose(b, Matrix { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } }, 1e-14));
}

void TestLUdcmp::inverse()
{
    // The inverse of [[a, b], [c, d]] is [[d, -b], [-c, a]] / (ad - bc), with ad - bc = 10.
    Matrix a { { 4, 7 }, { 2, 6 } };
    LUdcmp lu(a);
    Matrix ainv { { 9, 9, 9 } }; // former content is dropped
    // The output comes in as 1 x 3, so inverse() has to set the shape itself, unlike solve().
    lu.inverse(ainv);
    QVERIFY(lu.success);
    QVERIFY(matrixClose(ainv, Matrix { { 0.6, -0.7 }, { -0.2, 0.4 } }, 1e-15));

    Matrix empty;
    LUdcmp none(empty);
    Matrix emptyInverse { { 1 } };
    none.inverse(emptyInverse);
    QVERIFY(none.success);
    QVERIFY(emptyInverse.isEmpty());
}

void TestLUdcmp::badSizes()
{
    Matrix a { { 2, 1 }, { 1, 3 } };
    LUdcmp lu(a);
    QVector<double> shortB { 3 };
    QVector<double> x { 7, 7 };
    // The sizes are checked before anything is written, so x keeps its sevens.
    lu.solve(shortB, x);
    QVERIFY(!lu.success);
    QCOMPARE(lu.message, QString("LUdcmp::solve bad sizes"));
    QCOMPARE(x, (QVector<double> { 7, 7 }));

    QVector<double> b { 3, 5 };
    QVector<double> longX { 7, 7, 7 };
    lu.mprove(b, longX);
    QVERIFY(!lu.success);
    QCOMPARE(longX, (QVector<double> { 7, 7, 7 }));

    // A later solve with correct sizes succeeds again; the message stays.
    lu.solve(b, x);
    QVERIFY(lu.success);
    QCOMPARE(lu.message, QString("LUdcmp::solve bad sizes"));

    const Matrix filled { { 7, 7 }, { 7, 7 } };
    // Each pair is a B and an X for the 2 x 2 system. The last two have matching first rows, so
    // the length of every row has to be checked.
    const QList<QPair<Matrix, Matrix>> mismatches {
        { Matrix { { 3, 1 } }, filled }, // B has too few rows
        { Matrix { { 3, 1 }, { 5, 1 } }, Matrix { { 7, 7 } } }, // X has fewer rows than B
        { Matrix { { 3, 1 }, { 5, 1 } }, Matrix { { 7 }, { 7 } } }, // first rows differ in length
        { Matrix { { 3, 1 }, { 5 } }, filled }, // a ragged B
        { Matrix { { 3, 1 }, { 5, 1 } }, Matrix { { 7, 7 }, { 7 } } }, // a ragged X
    };
    for (const auto &mismatch : mismatches) {
        // Working on copies lets both matrices be compared with their former content after the
        // refusal.
        Matrix bm = mismatch.first;
        Matrix xm = mismatch.second;
        lu.solve(bm, xm);
        QVERIFY(!lu.success);
        QCOMPARE(lu.message, QString("LUdcmp::solve bad sizes"));
        QCOMPARE(xm, mismatch.second);
        QCOMPARE(bm, mismatch.first);
    }
}

void TestLUdcmp::singular_data()
{
    QTest::addColumn<Matrix>("a");
    QTest::addColumn<double>("det");
    // The pivots are 1 and the substitute 1e-40, so the determinant is tiny instead of zero.
    QTest::newRow("zero row") << Matrix { { 1, 2 }, { 0, 0 } } << 1e-40;
    // No zero row, but elimination leaves a zero pivot, replaced by 1e-40.
    QTest::newRow("zero pivot") << Matrix { { 1, 1 }, { 1, 1 } } << 1e-40;
    // Both pivots are replaced here, which gives 1e-40 * 1e-40 = 1e-80.
    QTest::newRow("zero matrix") << Matrix { { 0, 0 }, { 0, 0 } } << 1e-80;
}

void TestLUdcmp::singular()
{
    QFETCH(Matrix, a);
    QFETCH(double, det);
    const QString singularText("Singular matrix in LUdcmp");
    LUdcmp lu(a);
    QVERIFY(!lu.success);
    QCOMPARE(lu.message, singularText);
    QVERIFY(lu.singular);
    // The tolerance of QCOMPARE is relative, so even 1e-80 is told apart from zero and from 1e-40.
    QCOMPARE(lu.det(), det);

    QVector<double> b { 1, 2 };
    QVector<double> x { 7, 7 };
    // The sizes are right, so the refusal comes from the singular state alone. Dividing by the
    // substitute pivot would give huge, meaningless numbers.
    lu.solve(b, x);
    QVERIFY(!lu.success);
    QCOMPARE(lu.message, singularText);
    QCOMPARE(x, (QVector<double> { 7, 7 }));

    Matrix bm { { 1, 0 }, { 0, 1 } };
    Matrix xm { { 7, 7 }, { 7, 7 } };
    lu.solve(bm, xm);
    QVERIFY(!lu.success);
    QCOMPARE(xm, (Matrix { { 7, 7 }, { 7, 7 } }));

    Matrix ainv { { 5 } };
    lu.inverse(ainv);
    QVERIFY(!lu.success);
    QCOMPARE(lu.message, singularText);
    // A refused inverse() keeps even the shape of its output, here 1 x 1.
    QCOMPARE(ainv, Matrix { { 5 } });

    lu.mprove(b, x);
    QVERIFY(!lu.success);
    QCOMPARE(x, (QVector<double> { 7, 7 }));

    // Wrong sizes are still reported as such.
    QVector<double> shortB { 1 };
    // The message changes from the singular text, so the size check comes before the singular one.
    lu.solve(shortB, x);
    QCOMPARE(lu.message, QString("LUdcmp::solve bad sizes"));
}

void TestLUdcmp::iterativeImprovement()
{
    // The Hilbert matrix of order 6 has a condition number of about 1.5e7. Rounding near 1e-16 can
    // therefore grow to about 1e-9 in the solution, which is why the final bound is 1e-8 and not
    // closer to machine precision.
    const int n = 6;
    Matrix hilbert(n, QVector<double>(n));
    QVector<double> b(n, 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            hilbert[i][j] = 1.0 / (i + j + 1);
            b[i] += hilbert[i][j]; // row sums: the exact solution is all ones
        }
    LUdcmp lu(hilbert);
    QVector<double> x(n);
    lu.solve(b, x);
    for (double &v : x)
        v += 1e-6;
    // One call has to reduce the error of 1e-6 added above by at least a factor of 100.
    lu.mprove(b, x);
    QVERIFY(lu.success);
    for (int i = 0; i < n; ++i)
        QVERIFY2(std::abs(x[i] - 1.0) < 1e-8, qPrintable(QString::number(x[i], 'g', 17)));
}

QTEST_APPLESS_MAIN(TestLUdcmp)

#include "tst_ludcmp.moc"
