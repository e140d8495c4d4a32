#include "../childprocess.h"
#include "../shell/scriptedworker.h"
#include "dataset.h"
#include "hangguard.h"
#include "logwidget.h"
#include "mainwindow.h"
#include "mainwindowapplication.h"
#include "processcontroler.h"
#include "threadcputime.h"

#include <QCheckBox>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// The address space of the whole child, set before it starts again so that its libraries load
// under it too, as under "ulimit -v"; then the growth its window may add before the open.
const char underLimitVariable[] = "CORVALA_TEST_QUIT_UNDER_BYTES";
const char withinVariable[] = "CORVALA_TEST_QUIT_WITHIN_BYTES";
// ulimit -v 600000, in KiB, a shared server's usual limit: far below what OpenBLAS's server
// threads would take, a core each, had they started with the libraries.
const rlim_t reportedLimit = rlim_t(600000) * 1024;
const rlim_t windowGrowth = rlim_t(32) << 20;
// Set in the child whose window is closed while a command runs: "stuck" when it ignores Stop.
const char runningVariable[] = "CORVALA_TEST_QUIT_RUNNING";

// A dataset file far larger than the room the child leaves itself: 2,000 rows of 5,000 doubles.
bool writeLargeDatasetFile(const QString &path)
{
    auto dataset = std::make_unique<Dataset<double>>();
    QStringList columns;
    for (int c = 0; c < 5000; ++c)
        columns.append(QStringLiteral("c%1").arg(c));
    dataset->header(BaseMatrix::column).append(columns);
    const QVector<double> row(5000, 1.5);
    for (int r = 0; r < 2000; ++r)
        dataset->appendVector<double>(QStringLiteral("r%1").arg(r), row, BaseMatrix::row);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out << *dataset;
    return out.status() == QDataStream::Ok;
}

// The child, started again: the program as main runs it. Once the window is shown the address
// space may grow by the margin only, so that the open is refused anywhere; the file is opened, and
// when the log holds the refusal the window is closed as the window system closes it; what follows
// is the program's own way out.
[[noreturn]] void runWithin(int &argc, char **argv, rlim_t margin)
{
    const QString path = QString::fromLocal8Bit(argv[argc - 1]);
    MainWindowApplication::run(argc, argv, [path, margin](MainWindow &window) {
        if (!limitAddressSpaceGrowth(margin))
            sayAndExit("no limit");
        window.open(path);
        auto *poll = new QTimer(&window);
        auto *waited = new QElapsedTimer;
        waited->start();
        QObject::connect(poll, &QTimer::timeout, &window, [&window, poll, waited] {
            LogListModel *model = window.findChild<LogWidget *>()->logListModel();
            QByteArray said;
            for (int row = 0; row < model->rowCount(); ++row) {
                const QString line = model->index(row, 0).data().toString();
                if (line.contains(QLatin1String("stopped: not enough memory under the "
                                                "address-space limit (ulimit -v)")))
                    said = "refused";
            }
            if (said.isEmpty() && waited->elapsed() < HangGuard::ms)
                return;
            poll->stop();
            const QByteArray text = said.isEmpty() ? QByteArray("not refused") : said;
            if (write(STDOUT_FILENO, text.constData(), size_t(text.size())) != text.size())
                _exit(4);
            static_cast<QWidget &>(window).close();
        });
        poll->start(50);
    });
}

// The child as main runs the program: the panels' settings are changed, a command runs that
// never asks for Stop, as one stuck in a library would, or one that ends a moment after Stop,
// and the window is closed as the window system closes it.
[[noreturn]] void closeWhileRunning(int &argc, char **argv, bool stuck)
{
    MainWindowApplication::run(argc, argv, [stuck](MainWindow &window) {
        auto *controller = window.findChild<ProcessControler *>();
        auto *count = window.findChild<QSpinBox *>(QStringLiteral("spinBox_maxThreadCount"));
        auto *warnings = window.findChild<QCheckBox *>(QStringLiteral("checkBox_warnings"));
        if (!controller || !count || !warnings)
            sayAndExit("no panels");
        count->setValue(1);
        warnings->setChecked(false);
        controller->startProcess(new ScriptedWorker([stuck](ScriptedWorker *) {
            for (;;) {
                if (!stuck && QThread::currentThread()->isInterruptionRequested())
                    break;
                QThread::msleep(20);
            }
            // The step under way ends before the command does.
            QThread::msleep(500);
        }));
        QTimer::singleShot(0, &window, [&window, controller] {
            if (!controller->processRunning())
                sayAndExit("not running");
            if (write(STDOUT_FILENO, "closed", 6) != 6)
                _exit(4);
            static_cast<QWidget &>(window).close();
        });
    });
}

} // namespace

class TestMainWindowQuit : public QObject
{
    Q_OBJECT

private slots:
    void quitsAfterAFailedAllocation();
    void closingWhileACommandRuns_data();
    void closingWhileACommandRuns();
};

// Under the address-space limit of the report a project open is refused with the line that
// memory ran out, rightly; but OpenBLAS's server threads spin in its allocator, and the exit joined them
// without end.
void TestMainWindowQuit::quitsAfterAFailedAllocation()
{
    if (sanitizerSlowdown() > 1.0)
        QSKIP("a sanitizer's shadow memory leaves no address-space limit to test with");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("large.dfile"));
    QVERIFY(writeLargeDatasetFile(path));
    // The child starts, fails the open and quits in a few seconds; the deadline is one against
    // a hang.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // One malloc arena: each further one reserves 64 MB of address space.
    environment.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("1"));
    const QString said = runChildWithin(
        underLimitVariable, reportedLimit, { path }, HangGuard::childMs / 1000, environment);
    QCOMPARE(said, QStringLiteral("refused"));
}

void TestMainWindowQuit::closingWhileACommandRuns_data()
{
    QTest::addColumn<bool>("stuck");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("saysItDidNotStop");
    QTest::newRow("a command that ignores Stop") << true << 1 << true;
    QTest::newRow("a command that ends on Stop") << false << 0 << false;
}

// The window waits a while for the command to end on Stop. One that does ends the ordinary way;
// without it the program ends with a failure and its line, each panel's settings written.
void TestMainWindowQuit::closingWhileACommandRuns()
{
    QFETCH(bool, stuck);
    QFETCH(int, exitCode);
    QFETCH(bool, saysItDidNotStop);
    QTemporaryDir settings;
    QVERIFY(settings.isValid());
    ChildProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(
        QLatin1String(runningVariable), stuck ? QStringLiteral("stuck") : QStringLiteral("stops"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), settings.path());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    // The grace for Stop is 20 s; the deadline is one against a hang.
    if (!child.waitForFinished(HangGuard::childMs)) {
        child.kill();
        child.waitForFinished(5000);
        QFAIL("still running");
    }
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), QStringLiteral("closed"));
    QCOMPARE(child.exitCode(), exitCode);
    const QByteArray errors = child.readAllStandardError();
    QCOMPARE(errors.contains("corvala: the running command did not stop; ending without it\n"),
        saysItDidNotStop);

    QSettings written(
        settings.filePath(QStringLiteral("Mirelle Dovan/Corvala 5.conf")), QSettings::IniFormat);
    QCOMPARE(written.value(QStringLiteral("progressWidget/spinBox_maxThreadCount/value")),
        QVariant(QStringLiteral("1")));
    QCOMPARE(written.value(QStringLiteral("logWidget/checkBox_warnings/checked")),
        QVariant(QStringLiteral("false")));
    QVERIFY(written.contains(QStringLiteral("mainWindow/geometry")));
}

int main(int argc, char *argv[])
{
    const QByteArray running = qgetenv(runningVariable);
    if (!running.isEmpty())
        closeWhileRunning(argc, argv, running == "stuck");
    const QByteArray limit = qgetenv(underLimitVariable);
    if (!limit.isEmpty()) {
        setenv(withinVariable, QByteArray::number(qulonglong(windowGrowth)).constData(), 1);
        startAgainUnder(argv, rlim_t(limit.toULongLong()), underLimitVariable);
    }
    const QByteArray margin = qgetenv(withinVariable);
    if (!margin.isEmpty())
        runWithin(argc, argv, rlim_t(margin.toULongLong()));
    QApplication application(argc, argv);
    TestMainWindowQuit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindowquit.moc"
