#include "../childprocess.h"
#include "blasthreads.h"
#include "matrixoperations.h"

#include <QtTest>

#include <dlfcn.h>
#include <limits>

namespace {

// Set in the child, which starts with one BLAS thread whatever it asks for: the count the first
// LAPACK call gives.
const char childVariable[] = "CORVALA_TEST_BLAS_CHILD";

int openBlasThreads()
{
    using GetThreads = int (*)();
    const auto getThreads
        = reinterpret_cast<GetThreads>(dlsym(RTLD_DEFAULT, "openblas_get_num_threads"));
    return getThreads ? getThreads() : -1;
}

// The child: its thread count before and after a singular value decomposition, its INFO, and
// whether the singular values of diag(3, 4) came out as 4 and 3.
[[noreturn]] void reportThreadsAroundFirstCall()
{
    const int before = openBlasThreads();
    MatrixOperations::Matrix a { { 3.0, 0.0 }, { 0.0, 4.0 } };
    MatrixOperations::Matrix u;
    MatrixOperations::Matrix vt;
    QVector<double> s;
    const int info = MatrixOperations::singularValueDecomposition(a, u, s, vt);
    const bool right
        = s.size() == 2 && qAbs(s.at(0) - 4.0) < 1e-12 && qAbs(s.at(1) - 3.0) < 1e-12;
    sayAndExit(QStringLiteral("%1 %2 %3 %4")
                   .arg(before)
                   .arg(openBlasThreads())
                   .arg(info)
                   .arg(right ? "right" : "wrong")
                   .toUtf8());
}

constexpr quint64 mib = quint64(1) << 20;
constexpr quint64 noLimit = std::numeric_limits<quint64>::max();

} // namespace

class TestBlasThreads : public QObject
{
    Q_OBJECT

private slots:
    void askedThreads_data();
    void askedThreads();
    void threadsThatFit_data();
    void threadsThatFit();
    void firstLapackCallGivesTheThreads();
};

void TestBlasThreads::askedThreads_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<int>("threads");

    // On 15 cores: a whole number from 1 to 15 as it stands, anything else one a core.
    QTest::newRow("unset") << QByteArray() << 15;
    QTest::newRow("4") << QByteArray("4") << 4;
    QTest::newRow("1") << QByteArray("1") << 1;
    QTest::newRow("15") << QByteArray("15") << 15;
    QTest::newRow("64, past the cores") << QByteArray("64") << 15;
    QTest::newRow("1000") << QByteArray("1000") << 15;
    QTest::newRow("0") << QByteArray("0") << 15;
    QTest::newRow("-1") << QByteArray("-1") << 15;
    QTest::newRow("text") << QByteArray("many") << 15;
    QTest::newRow("a fraction") << QByteArray("2.5") << 15;
    QTest::newRow("past int") << QByteArray("99999999999") << 15;
}

void TestBlasThreads::askedThreads()
{
    QFETCH(QByteArray, setting);
    QFETCH(int, threads);
    QCOMPARE(BlasThreads::askedThreads(setting, 15), threads);
}

void TestBlasThreads::threadsThatFit_data()
{
    QTest::addColumn<int>("wanted");
    QTest::addColumn<quint64>("left");
    QTest::addColumn<quint64>("perThread");
    QTest::addColumn<int>("threads");

    // By hand: 1 + floor((left / 2) / perThread), at most the wanted count, at least one.
    QTest::newRow("no limit") << 8 << noLimit << 136 * mib << 8;
    QTest::newRow("1 GiB left: 3.76 further") << 8 << 1024 * mib << 136 * mib << 4;
    QTest::newRow("all seven fit exactly") << 8 << 2 * 7 * 136 * mib << 136 * mib << 8;
    QTest::newRow("a byte short of seven") << 8 << 2 * 7 * 136 * mib - 1 << 136 * mib << 7;
    QTest::newRow("100 MiB left") << 8 << 100 * mib << 136 * mib << 1;
    QTest::newRow("nothing left") << 4 << quint64(0) << 136 * mib << 1;
    QTest::newRow("one wanted") << 1 << noLimit << 136 * mib << 1;
    QTest::newRow("none wanted") << 0 << noLimit << 136 * mib << 1;
}

void TestBlasThreads::threadsThatFit()
{
    QFETCH(int, wanted);
    QFETCH(quint64, left);
    QFETCH(quint64, perThread);
    QFETCH(int, threads);
    QCOMPARE(BlasThreads::threadsThatFit(wanted, left, perThread), threads);
}

void TestBlasThreads::firstLapackCallGivesTheThreads()
{
    if (openBlasThreads() < 0)
        QSKIP("the LAPACK library is not OpenBLAS");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Two fit any machine the suite runs on.
    environment.insert(QStringLiteral("OPENBLAS_NUM_THREADS"), QStringLiteral("2"));
    // Starts, decomposes a 2 x 2 matrix and ends; the deadline is one against a hang.
    const QString said = runChildWithin(childVariable, 1, {}, 120, environment);
    QCOMPARE(said, QStringLiteral("1 2 0 right"));
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(childVariable))
        reportThreadsAroundFirstCall();
    QCoreApplication application(argc, argv);
    TestBlasThreads test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_blasthreads.moc"
