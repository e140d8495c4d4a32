#include "plotchildprotocol.h"

#include <QtTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr rlim_t mebibyte = rlim_t(1) << 20;
constexpr qint64 unlimited = -1;

rlim_t bytesOf(qint64 mebibytes)
{
    return mebibytes == unlimited ? RLIM_INFINITY : rlim_t(mebibytes) * mebibyte;
}

qint64 mebibytesOf(rlim_t bytes)
{
    return bytes == RLIM_INFINITY ? unlimited : qint64(bytes / mebibyte);
}

// What the child's side sets in a process that inherited these address-space limits: the
// MiB it says it set, whether it says it took the inherited one, and the soft and hard limits
// then in force. Made in a process of its own, as a hard limit, once lowered, stays.
QVector<qint64> limitsSetUnder(qint64 soft, qint64 hard, qint64 asked)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        qint64 said[4] = { 0, 0, 0, 0 };
        rlimit inherited { bytesOf(soft), bytesOf(hard) };
        if (::setrlimit(RLIMIT_AS, &inherited) == 0) {
            bool took = false;
            if (PlotChildProtocol::limitProcess(600, asked, &said[0], &took)) {
                rlimit now {};
                ::getrlimit(RLIMIT_AS, &now);
                said[1] = took ? 1 : 0;
                said[2] = mebibytesOf(now.rlim_cur);
                said[3] = mebibytesOf(now.rlim_max);
            }
        }
        const bool written = ::write(pipe[1], said, sizeof said) == ssize_t(sizeof said);
        _exit(written ? 0 : 1);
    }
    ::close(pipe[1]);
    qint64 said[4] = { 0, 0, 0, 0 };
    const bool read = child > 0 && ::read(pipe[0], said, sizeof said) == ssize_t(sizeof said);
    ::close(pipe[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return { said[0], said[1], said[2], said[3] };
}

} // namespace

class TestPlotChildProtocol : public QObject
{
    Q_OBJECT

private slots:
    void childTakesTheLowerOfAskedAndInherited_data();
    void childTakesTheLowerOfAskedAndInherited();
};

void TestPlotChildProtocol::childTakesTheLowerOfAskedAndInherited_data()
{
    QTest::addColumn<qint64>("soft");
    QTest::addColumn<qint64>("hard");
    QTest::addColumn<qint64>("asked");
    // The MiB set, whether the inherited limit was taken, and both limits then.
    QTest::addColumn<QVector<qint64>>("expected");
    QTest::newRow("nothing inherited")
        << unlimited << unlimited << qint64(4096) << QVector<qint64> { 4096, 0, 4096, 4096 };
    QTest::newRow("a lower soft limit, no hard one")
        << qint64(3000) << unlimited << qint64(4096) << QVector<qint64> { 3000, 1, 3000, 3000 };
    QTest::newRow("a lower soft limit below a higher hard one")
        << qint64(3000) << qint64(6000) << qint64(4096) << QVector<qint64> { 3000, 1, 3000, 3000 };
    QTest::newRow("a higher soft limit")
        << qint64(8000) << unlimited << qint64(4096) << QVector<qint64> { 4096, 0, 4096, 4096 };
}

// As under "ulimit -Sv", the soft limit holds: the child never sets itself more room than it
// inherited, however high the hard limit.
void TestPlotChildProtocol::childTakesTheLowerOfAskedAndInherited()
{
    if (PlotChildProtocol::underSanitizer)
        QSKIP("a sanitizer tree sets no address-space limit");
    QFETCH(qint64, soft);
    QFETCH(qint64, hard);
    QFETCH(qint64, asked);
    QFETCH(QVector<qint64>, expected);
    rlimit own {};
    QCOMPARE(::getrlimit(RLIMIT_AS, &own), 0);
    if (own.rlim_max != RLIM_INFINITY && own.rlim_max < bytesOf(hard))
        QSKIP("this run's own hard address-space limit is below the row's");
    QCOMPARE(limitsSetUnder(soft, hard, asked), expected);
}

QTEST_GUILESS_MAIN(TestPlotChildProtocol)
#include "tst_plotchildprotocol.moc"
