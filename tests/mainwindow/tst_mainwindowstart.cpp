#include "../blasprobe.h"
#include "../childprocess.h"
#include "blasthreads.h"
#include "dataset.h"
#include "hangguard.h"
#include "itemsselectorbuildingblockwidget.h"
#include "mainwindow.h"
#include "mainwindowapplication.h"
#include "matrixoperations.h"
#include "principalcomponentanalysisdialog.h"
#include "progresswidget.h"
#include "projectsandresultsoverviewwidget.h"
#include "result.h"
#include "selectallitems.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <sched.h>

namespace {

// The address space of the whole child, set before it starts again so that its libraries load
// under it, as under "ulimit -v"; the child then runs as the variable below says.
const char underLimitVariable[] = "CORVALA_TEST_START_UNDER_BYTES";
const char runVariable[] = "CORVALA_TEST_START_RUN";
// A child that starts unlimited, then lets its address space grow by this many bytes.
const char growthVariable[] = "CORVALA_TEST_START_GROWTH_BYTES";
// ulimit -v 600000, in KiB: a shared server's usual limit, and far below what a server thread a
// core of this machine's would take.
const rlim_t serverLimit = rlim_t(600000) * 1024;

// Whether BLAS's threads can all have their buffers (128 MiB each beside the first thread's, as
// Debian builds OpenBLAS) within the address-space limit at all: a thread without one leaves
// the next call that needs it waiting for ever.
bool blasThreadsFit()
{
    rlimit limit {};
    getrlimit(RLIMIT_AS, &limit);
    const rlim_t buffers = rlim_t(qMax(0, openBlasThreads() - 1)) * (rlim_t(128) << 20);
    return limit.rlim_cur == RLIM_INFINITY || buffers <= limit.rlim_cur;
}

// The child as main runs the program: once the window is shown, a principal component analysis
// of a 3 × 4 matrix with every variable and item; it says the result's name and items and whether
// BLAS's threads fit, and the window is closed as the window system closes it.
[[noreturn]] void runWindow(int &argc, char **argv)
{
    MainWindowApplication::run(argc, argv, [](MainWindow &window) {
        auto *overview = window.findChild<ProjectsAndResultsOverviewWidget *>();
        auto *dataset = new Dataset<double>();
        dataset->header(BaseMatrix::column).append(QStringList { "i1", "i2", "i3", "i4" });
        dataset->appendVector<double>("x", QVector<double> { 1, 2, 3, 4 }, BaseMatrix::row);
        dataset->appendVector<double>("y", QVector<double> { 1, 3, 2, 4 }, BaseMatrix::row);
        dataset->appendVector<double>("z", QVector<double> { 4, 1, 2, 2 }, BaseMatrix::row);
        overview->addDataset(dataset);
        auto stopped = std::make_shared<bool>(false);
        QObject::connect(window.findChild<ProgressWidget *>(), &ProgressWidget::appendLogItem,
            &window, [stopped](LogListModel::Type, const QString &text) {
                if (text.startsWith(QLatin1String("stopping process")))
                    *stopped = true;
            });
        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<PrincipalComponentAnalysisDialog *>(
                QApplication::activeModalWidget());
            if (!dialog)
                sayAndExit("no analysis dialog");
            selectAllItems(dialog->variablesSelector());
            selectAllItems(dialog->itemsSelector());
            dialog->accept();
        });
        window.findChild<QAction *>(QStringLiteral("actionPrincipal_component_analysis"))
            ->trigger();
        auto *poll = new QTimer(&window);
        auto *waited = new QElapsedTimer;
        waited->start();
        QObject::connect(poll, &QTimer::timeout, &window, [&window, overview, poll, waited,
                                                              stopped] {
            if (!*stopped && waited->elapsed() < HangGuard::ms)
                return;
            poll->stop();
            QString said = QStringLiteral("no result");
            if (const QSharedPointer<Result> result = overview->currentResult()) {
                QStringList names;
                for (int i = 0; i < result->numberOfResultItems(); ++i)
                    names.append(result->baseResultItemAt(i)->name());
                said = result->name() + QStringLiteral(": ") + names.join(QStringLiteral(", "));
            }
            said += blasThreadsFit() ? QStringLiteral("; BLAS threads fit")
                                     : QStringLiteral("; %1 BLAS threads").arg(openBlasThreads());
            const QByteArray text = said.toUtf8();
            if (write(STDOUT_FILENO, text.constData(), size_t(text.size())) != text.size())
                _exit(4);
            static_cast<QWidget &>(window).close();
        });
        poll->start(50);
    });
}

// The child that started unlimited and now has room for one further BLAS thread only: its BLAS
// threads after a decomposition, and whether it came out right.
[[noreturn]] void runWithRoomForOneFurtherThread(rlim_t growth)
{
    if (!limitAddressSpaceGrowth(growth))
        sayAndExit("no limit");
    const bool right = onesDecomposeRight();
    const char *came = right ? "right" : "wrong";
    sayAndExit(QStringLiteral("%1 %2").arg(openBlasThreads()).arg(came).toUtf8());
}

} // namespace

class TestMainWindowStart : public QObject
{
    Q_OBJECT

private slots:
    void startsUnderALimit_data();
    void startsUnderALimit();
    void lapackGetsTheThreadsThatFit();
};

void TestMainWindowStart::startsUnderALimit_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");

    // What OpenBLAS takes unasked on a machine of 64 cores.
    QTest::newRow("64 threads asked") << "OPENBLAS_NUM_THREADS" << "64";
    QTest::newRow("nothing asked") << QString() << QString();
    QTest::newRow("15 threads asked") << "OPENBLAS_NUM_THREADS" << "15";
    for (const char *value : { "0", "-1", "1000", "many" }) {
        QTest::addRow("OPENBLAS_NUM_THREADS=%s", value)
            << QStringLiteral("OPENBLAS_NUM_THREADS") << QString::fromLatin1(value);
    }
    // The other two variables OpenBLAS reads, as it reads them, when the first is unset.
    for (const char *variable : { "GOTO_NUM_THREADS", "OMP_NUM_THREADS" }) {
        for (const char *value : { "64", "many" }) {
            QTest::addRow("%s=%s", variable, value)
                << QString::fromLatin1(variable) << QString::fromLatin1(value);
        }
    }
}

// The program started under the limit of a shared server, with what the environment asks of
// BLAS: its window opens and runs an analysis, whatever the machine's cores.
void TestMainWindowStart::startsUnderALimit()
{
    QFETCH(QString, variable);
    QFETCH(QString, value);
    if (sanitizerSlowdown() > 1.0)
        QSKIP("a sanitizer's shadow memory leaves no address-space limit to test with");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "OPENBLAS_NUM_THREADS", "GOTO_NUM_THREADS", "OMP_NUM_THREADS" })
        environment.remove(QLatin1String(name));
    if (!variable.isEmpty())
        environment.insert(variable, value);
    // One malloc arena: each further one reserves 64 MB of address space.
    environment.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("1"));
    const QString said = runChildWithin(
        underLimitVariable, serverLimit, {}, HangGuard::childMs / 1000, environment);
    QCOMPARE(said,
        QStringLiteral("Principal component analysis: Covariance matrix, Eigenvalue summary, "
                       "Eigenvectors, principal component scores; BLAS threads fit"));
}

// Fifteen threads asked where one further fits: LAPACK runs with two (one on one core), and
// right.
void TestMainWindowStart::lapackGetsTheThreadsThatFit()
{
    if (sanitizerSlowdown() > 1.0)
        QSKIP("a sanitizer's shadow memory leaves no address-space limit to test with");
    if (openBlasThreads() < 0)
        QSKIP("the LAPACK library is not OpenBLAS");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OPENBLAS_NUM_THREADS"), QStringLiteral("15"));
    environment.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("1"));
    // Room for one further thread under the rule that they take at most half of what is left.
    const rlim_t growth = rlim_t(3 * BlasThreads::addressSpacePerThread());
    const QString said
        = runChildWithin(growthVariable, growth, {}, HangGuard::childMs / 1000, environment);
    cpu_set_t mask;
    const int cores = sched_getaffinity(0, sizeof mask, &mask) == 0 ? CPU_COUNT(&mask) : 2;
    QCOMPARE(said, QStringLiteral("%1 right").arg(qMin(2, cores)));
}

int main(int argc, char *argv[])
{
    const QByteArray limit = qgetenv(underLimitVariable);
    if (!limit.isEmpty()) {
        setenv(runVariable, "window", 1);
        startAgainUnder(argv, rlim_t(limit.toULongLong()), underLimitVariable);
    }
    if (qgetenv(runVariable) == "window")
        runWindow(argc, argv);
    const QByteArray growth = qgetenv(growthVariable);
    if (!growth.isEmpty())
        runWithRoomForOneFurtherThread(rlim_t(growth.toULongLong()));
    QApplication application(argc, argv);
    TestMainWindowStart test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindowstart.moc"
