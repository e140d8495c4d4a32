#include "../blasprobe.h"
#include "../childprocess.h"
#include "../hangguard.h"
#include "../testthread.h"
#include "blasthreads.h"
#include "matrixoperations.h"

#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <dlfcn.h>
#include <limits>
#include <sched.h>
#include <unistd.h>

namespace {

// Set in the child, to a number its case reads; the case is the child's first argument.
const char childVariable[] = "CORVALA_TEST_BLAS_CHILD";
// Set in a run of this whole program against one of OpenBLAS's builds, to the build's name.
const char buildVariable[] = "CORVALA_TEST_BLAS_BUILD";

// Debian's builds of OpenBLAS, by what openblas_get_parallel() says of each.
const char *const buildNames[] = { "serial", "pthread", "openmp" };

// The build of OpenBLAS loaded: 0 serial, 1 pthread, 2 openmp; -1 when it is not OpenBLAS.
int openBlasBuild()
{
    using GetParallel = int (*)();
    const auto getParallel
        = reinterpret_cast<GetParallel>(dlsym(RTLD_DEFAULT, "openblas_get_parallel"));
    return getParallel ? getParallel() : -1;
}

// The folder of the OpenBLAS library loaded; empty when there is none.
QString openBlasFolder()
{
    Dl_info info {};
    void *call = dlsym(RTLD_DEFAULT, "openblas_get_parallel");
    if (!call || dladdr(call, &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QFile::decodeName(info.dli_fname)).canonicalPath();
}

// The cores this thread may run on, as a list: what a child started now inherits.
QString coreMask()
{
    cpu_set_t mask;
    if (sched_getaffinity(0, sizeof mask, &mask) != 0)
        return QStringLiteral("unknown");
    QStringList cores;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &mask))
            cores.append(QString::number(cpu));
    }
    return cores.join(QLatin1Char(','));
}

int cores()
{
    return qMax(1, coreMask().count(QLatin1Char(',')) + 1);
}

// The cores of the process that started this one, as its status lists them ("0-3,6"): the mask
// this one was started with, before its own start hook held it to one core.
bool maskOfParent(cpu_set_t &mask)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(getppid()));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    CPU_ZERO(&mask);
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (!line.startsWith("Cpus_allowed_list:"))
            continue;
        for (const QByteArray &range : line.mid(18).trimmed().split(',')) {
            const QList<QByteArray> ends = range.split('-');
            bool firstRead = false;
            bool lastRead = false;
            const int first = ends.value(0).toInt(&firstRead);
            const int last = ends.size() > 1 ? ends.value(1).toInt(&lastRead) : first;
            if (!firstRead || (ends.size() > 1 && !lastRead))
                return false;
            for (int cpu = first; cpu <= last && cpu < CPU_SETSIZE; ++cpu)
                CPU_SET(cpu, &mask);
        }
        return CPU_COUNT(&mask) > 0;
    }
    return false;
}

// The singular values of diag(3, 4) are 4 and 3; whether a decomposition gives them.
bool smallDecomposesRight()
{
    MatrixOperations::Matrix a { { 3.0, 0.0 }, { 0.0, 4.0 } };
    MatrixOperations::Matrix u;
    MatrixOperations::Matrix vt;
    QVector<double> s;
    const int info = MatrixOperations::singularValueDecomposition(a, u, s, vt);
    return info == 0 && s.size() == 2 && qAbs(s.at(0) - 4.0) < 1e-12
        && qAbs(s.at(1) - 3.0) < 1e-12;
}

// Its thread count before and after a first decomposition, with the global pool held to that
// many threads (0: as it is), and whether it came out right.
[[noreturn]] void reportThreadsAroundFirstCall(int poolThreads)
{
    if (poolThreads > 0)
        QThreadPool::globalInstance()->setMaxThreadCount(poolThreads);
    const int before = openBlasThreads();
    const bool right = smallDecomposesRight();
    sayAndExit(QStringLiteral("%1 %2 %3")
                   .arg(before)
                   .arg(openBlasThreads())
                   .arg(right ? "right" : "wrong")
                   .toUtf8());
}

// A first decomposition with room for that many more bytes only: what came of it.
[[noreturn]] void reportCallWithin(rlim_t growth)
{
    if (!limitAddressSpaceGrowth(growth))
        sayAndExit("no limit");
    try {
        sayAndExit(onesDecomposeRight() ? "right" : "wrong");
    } catch (const std::bad_alloc &refused) {
        sayAndExit(QByteArray("refused: ") + refused.what());
    }
}

// Two threads' first decompositions at once, with room for that many more bytes (0: no limit):
// whether each came out right, OpenBLAS's threads, and by how many MiB the address space grew.
// Each holds its Caller until the other has come to its own and a tenth of a second more, so that
// the second comes in while the first is inside.
[[noreturn]] void reportTwoCallsAtOnce(rlim_t growth)
{
    const rlim_t before = addressSpaceInUse();
    if (growth > 0 && !limitAddressSpaceGrowth(growth))
        sayAndExit("no limit");
    std::atomic<int> ready { 0 };
    std::atomic<int> coming { 0 };
    bool right[2] = { false, false };
    auto decompose = [&ready, &coming, &right](int i) {
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
        try {
            coming.fetch_add(1);
            const BlasThreads::Caller inside;
            right[i] = onesDecomposeRight();
            while (coming.load() < 2) {
            }
            QThread::msleep(100);
        } catch (const std::bad_alloc &) {
        }
    };
    TestThread first([&] { decompose(0); });
    TestThread second([&] { decompose(1); });
    // Stacks of a known size, whatever "ulimit -s" says.
    first.setStackSize(4u << 20);
    second.setStackSize(4u << 20);
    first.start();
    second.start();
    const bool joined = first.join() && second.join();
    sayAndExit(QStringLiteral("%1 %2 %3 %4")
                   .arg(joined && right[0] ? "right" : "wrong")
                   .arg(joined && right[1] ? "right" : "wrong")
                   .arg(openBlasThreads())
                   .arg((addressSpaceInUse() - before) >> 20)
                   .toUtf8());
}

[[noreturn]] void runChild(int argc, char **argv)
{
    const QByteArray which = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const qulonglong number = qgetenv(childVariable).toULongLong();
    if (which == "mask")
        sayAndExit(coreMask().toUtf8());
    if (which == "within")
        reportCallWithin(rlim_t(number));
    if (which == "twoAtOnce")
        reportTwoCallsAtOnce(rlim_t(number));
    reportThreadsAroundFirstCall(int(number));
}

// The child's environment with no BLAS thread count asked, then the one given, and OpenMP's
// threads when given.
QProcessEnvironment askingFor(const QString &threads,
    const QString &variable = QStringLiteral("OPENBLAS_NUM_THREADS"),
    const QString &openMpThreads = QString())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "OPENBLAS_NUM_THREADS", "GOTO_NUM_THREADS", "OMP_NUM_THREADS" })
        environment.remove(QLatin1String(name));
    if (!threads.isEmpty())
        environment.insert(variable, threads);
    if (!openMpThreads.isEmpty())
        environment.insert(QStringLiteral("OMP_NUM_THREADS"), openMpThreads);
    // One malloc arena: each further one reserves 64 MiB of address space.
    environment.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("1"));
    return environment;
}

constexpr quint64 mib = quint64(1) << 20;
constexpr quint64 noLimit = std::numeric_limits<quint64>::max();

} // namespace

class TestBlasThreads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void askedThreads_data();
    void askedThreads();
    void threadsThatFit_data();
    void threadsThatFit();
    void firstLapackCallGivesTheThreads_data();
    void firstLapackCallGivesTheThreads();
    void startGivesTheCoresBack();
    void noRoomForTheBufferRefusesTheCall();
    void firstCallsAtOnce_data();
    void firstCallsAtOnce();
    void eachBuildOfOpenBlas_data();
    void eachBuildOfOpenBlas();
};

// A run against one build checks first that it got it.
void TestBlasThreads::initTestCase()
{
    if (!qEnvironmentVariableIsSet(buildVariable))
        return;
    const int build = openBlasBuild();
    const QByteArray loaded = build >= 0 && build <= 2 ? buildNames[build] : "no OpenBLAS";
    QCOMPARE(loaded, qgetenv(buildVariable));
}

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

void TestBlasThreads::firstLapackCallGivesTheThreads_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("poolThreads");
    QTest::addColumn<QString>("openMpThreads");
    QTest::addColumn<int>("threads");

    // At most what is asked, the cores and the global pool's count (the Progress tab's).
    const QString openBlas = QStringLiteral("OPENBLAS_NUM_THREADS");
    const int two = qMin(2, cores());
    QTest::newRow("two asked") << openBlas << "2" << 0 << QString() << two;
    QTest::newRow("two asked, a pool of one") << openBlas << "2" << 1 << QString() << 1;
    QTest::newRow("nothing asked, a pool of two") << openBlas << QString() << 2 << QString() << two;
    QTest::newRow("GOTO_NUM_THREADS=1, a pool of two")
        << "GOTO_NUM_THREADS" << "1" << 2 << QString() << 1;
    QTest::newRow("OMP_NUM_THREADS=1, a pool of two")
        << "OMP_NUM_THREADS" << "1" << 2 << QString() << 1;
    // OpenBLAS's own variable comes first; the openmp build starts with OpenMP's one thread.
    QTest::newRow("two asked, OMP_NUM_THREADS=1") << openBlas << "2" << 0 << "1" << two;
}

void TestBlasThreads::firstLapackCallGivesTheThreads()
{
    QFETCH(QString, variable);
    QFETCH(QString, asked);
    QFETCH(int, poolThreads);
    QFETCH(QString, openMpThreads);
    QFETCH(int, threads);
    if (openBlasThreads() < 0)
        QSKIP("the LAPACK library is not OpenBLAS");
    // Starts, decomposes a 2 x 2 matrix and ends; the deadline is one against a hang.
    const QString said = runChildWithin(childVariable, rlim_t(poolThreads), {},
        HangGuard::childMs / 1000, askingFor(asked, variable, openMpThreads));
    const int build = openBlasBuild();
    // The serial build has one thread whatever is asked.
    if (build == 0)
        threads = 1;
    if (build != 2) {
        QCOMPARE(said, QStringLiteral("1 %1 right").arg(threads));
        return;
    }
    // The openmp build counts the machine's processors, not the start's mask, and maps their
    // buffers as it loads, so no start hook holds it; it is given no more than it started with,
    // since it would map the further threads' buffers where no room is checked.
    bool read = false;
    const int started = said.section(QLatin1Char(' '), 0, 0).toInt(&read);
    QVERIFY2(read && started >= 1, qPrintable(said));
    QCOMPARE(said.section(QLatin1Char(' '), 1),
        QStringLiteral("%1 right").arg(qMin(threads, started)));
}

// The start holds the main thread to one core while the libraries load: main has the whole mask.
// This program's own start went the same way, so the child gets the mask this one was started
// with, its parent's.
void TestBlasThreads::startGivesTheCoresBack()
{
    cpu_set_t own;
    cpu_set_t started;
    QVERIFY(sched_getaffinity(0, sizeof own, &own) == 0);
    if (!maskOfParent(started) || sched_setaffinity(0, sizeof started, &started) != 0)
        QSKIP("the mask this program was started with is not readable");
    const QString startMask = coreMask();
    const int startCores = cores();
    const QString said = runChildWithin(
        childVariable, 0, { QStringLiteral("mask") }, HangGuard::childMs / 1000, askingFor({}));
    sched_setaffinity(0, sizeof own, &own);
    if (startCores < 2)
        QSKIP("on one core the start's core and the whole mask are the same");
    QCOMPARE(said, startMask);
}

// With less room than a buffer the call is refused, not left retrying its mmap for ever.
void TestBlasThreads::noRoomForTheBufferRefusesTheCall()
{
    if (sanitizerSlowdown() > 1.0)
        QSKIP("a sanitizer's shadow memory leaves no address-space limit to test with");
    if (openBlasThreads() < 0)
        QSKIP("the LAPACK library is not OpenBLAS");
    const QString said = runChildWithin(childVariable, 64 * mib, { QStringLiteral("within") },
        HangGuard::childMs / 1000, askingFor(QStringLiteral("1")));
    QCOMPARE(said,
        QStringLiteral("refused: no room in the address space for a BLAS buffer of 128 MiB"));
}

void TestBlasThreads::firstCallsAtOnce_data()
{
    QTest::addColumn<quint64>("growth");
    QTest::addColumn<int>("serverRoom");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("threads");

    // The room is the growth and that many times a further server thread's cost.
    // Both first calls set the threads up once, which a thread sanitizer checks.
    QTest::newRow("no limit") << quint64(0) << 0 << "2" << qMin(2, cores());
    // Room for one buffer (and a thread's stack, the matrices) but not two: one waits its turn.
    QTest::newRow("room for one buffer") << 224 * mib << 0 << "1" << 1;
    // Room for one caller's buffer and about 210 MiB more: enough for a further buffer alone,
    // not for one and as much again for the data, so the second caller waits for the first's.
    QTest::newRow("room for one caller's buffer, not two") << 352 * mib << 0 << "1" << 1;
    // Room for the server thread (threadsThatFit's half), then for its buffer and one caller's
    // and 64 MiB: the second caller must wait, since OpenBLAS, left to map a third buffer, would
    // retry its mmap for ever.
    QTest::newRow("room for the server's buffer and one caller's")
        << 64 * mib << 2 << "2" << qMin(2, cores());
}

void TestBlasThreads::firstCallsAtOnce()
{
    QFETCH(quint64, growth);
    QFETCH(int, serverRoom);
    QFETCH(QString, asked);
    QFETCH(int, threads);
    if (growth > 0 && sanitizerSlowdown() > 1.0)
        QSKIP("a sanitizer's shadow memory leaves no address-space limit to test with");
    if (openBlasThreads() < 0)
        QSKIP("the LAPACK library is not OpenBLAS");
    const int build = openBlasBuild();
    // The serial build has one thread whatever is asked.
    if (build == 0)
        threads = 1;
    const quint64 room = growth + quint64(serverRoom) * BlasThreads::addressSpacePerThread();
    const QString said = runChildWithin(childVariable, rlim_t(room),
        { QStringLiteral("twoAtOnce") }, HangGuard::childMs / 1000, askingFor(asked));
    QCOMPARE(said.section(QLatin1Char(' '), 0, 2), QStringLiteral("right right %1").arg(threads));
    // Under a limit the callers share one buffer, and the pthread build's servers take one each
    // (the openmp build maps its threads' as it loads); the serial build, which gives wrong
    // results to threads inside it at once, lets one in at a time whatever the limit. The
    // address space grows by less than one buffer more.
    if (growth == 0 && build != 0)
        return;
    const int serverBuffers = build == 1 ? threads - 1 : 0;
    bool read = false;
    const quint64 grownMiB = said.section(QLatin1Char(' '), 3).toULongLong(&read);
    QVERIFY2(read, qPrintable(said));
    QVERIFY2(grownMiB < quint64(128 * (serverBuffers + 2)),
        qPrintable(QStringLiteral("grew by %1 MiB").arg(grownMiB)));
}

// The whole of this program again with each of Debian's builds of OpenBLAS loaded, from its own
// folder beside the one linked; any of them may be the system's libopenblas.so.0.
void TestBlasThreads::eachBuildOfOpenBlas_data()
{
    QTest::addColumn<QString>("build");
    for (const char *name : buildNames)
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestBlasThreads::eachBuildOfOpenBlas()
{
    QFETCH(QString, build);
    if (qEnvironmentVariableIsSet(buildVariable))
        QSKIP("a run against one build already");
    if (openBlasThreads() < 0)
        QSKIP("the LAPACK library is not OpenBLAS");
    // Debian keeps each build in a folder openblas-<build> of the library folder.
    QDir libraries(openBlasFolder());
    if (libraries.dirName().startsWith(QLatin1String("openblas-")))
        libraries.cdUp();
    const QString folder = libraries.filePath(QStringLiteral("openblas-") + build);
    if (!QFileInfo::exists(folder + QStringLiteral("/libopenblas.so.0")))
        QSKIP(qPrintable(QStringLiteral("the %1 build is not installed (libopenblas0-%1, which "
                                        "scripts/install-deps.sh installs): no %2")
                             .arg(build, folder)));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString path = environment.value(QStringLiteral("LD_LIBRARY_PATH"));
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"),
        path.isEmpty() ? folder : folder + QLatin1Char(':') + path);
    environment.insert(QLatin1String(buildVariable), build);
    ChildProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    // Silent: its failures, skips and totals alone.
    run.start(QCoreApplication::applicationFilePath(), { QStringLiteral("-silent") });
    // Each of its cases guards its own children; this only guards against a hang of them all.
    const bool ended = run.waitForFinished(4 * HangGuard::childMs);
    if (!ended) {
        run.kill();
        run.waitForFinished(5000);
    }
    const QByteArray output = run.readAll();
    QVERIFY2(ended && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
        output.constData());
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(childVariable))
        runChild(argc, argv);
    QCoreApplication application(argc, argv);
    TestBlasThreads test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_blasthreads.moc"
