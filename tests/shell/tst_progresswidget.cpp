/*
 * Tests a progress panel: its time texts, remaining-time estimates, rows, log lines, stop button,
 * and the thread count and column widths it stores. Most tests build a fresh ProgressWidget, drive
 * it through startProcess, startProgress, updateProgress and stopProcess, and read the outcome
 * from child widgets found by object name. The settings store and the global thread pool are
 * shared by the whole process, so init resets both before each test. The process-limit test starts
 * a child with an environment variable set; main sees the variable and runs the thread scenario
 * instead of the tests, and the parent compares the one line the child reports.
 */
#include "functionsformultithreading.h"
#include "hangguard.h"
#include "processlimitchild.h"
#include "progresswidget.h"
#include "resourcelimits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

namespace {

// Set in the child that raises the pool's count under a process limit.
const char raisedVariable[] = "CORVALA_TEST_POOL_RAISED";

// Every pool thread busy at once, as in a command's parallel step: each task waits, for at most
// two seconds, until all have begun.
void fillThePool()
{
    // Read once, so that the number of tasks started and the number waited for agree.
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    std::mutex mutex;
    std::condition_variable condition;
    int arrived = 0;
    FunctionsForMultiThreading::TaskGroup group;
    // A task that has begun holds its thread until the last one begins, so one thread cannot work
    // through several tasks in turn and the pool has to bring up its full count.
    for (int t = 0; t < threads; ++t) {
        group.run([&] {
            std::unique_lock<std::mutex> locker(mutex);
            ++arrived;
            condition.notify_all();
            // The wait gives up the mutex, which lets the next task count itself. With 4 threads
            // the fourth task raises arrived to 4, finds the condition met and passes at once, and
            // its notify_all wakes the other three. If fewer threads can be had, the time limit
            // lets the tasks through.
            condition.wait_for(locker, std::chrono::seconds(2), [&] { return arrived >= threads; });
        });
    }
    // The tasks hold references to the locals above, so this function must not return before they
    // are done.
    group.wait();
}

// The child, as a user of its own, with room for one thread more than the panel offers: the
// count is raised in the panel, a parallel step runs, and the next command starts its worker and
// progress threads. Says which of them started.
[[noreturn]] void raiseUnderAProcessLimit(int &argc, char **argv)
{
    // A widget needs an application object, and a process may have only one: main calls this
    // function before it makes its own.
    QApplication application(argc, argv);
    ProgressWidget widget;
    auto *count = widget.findChild<QSpinBox *>(QStringLiteral("spinBox_maxThreadCount"));
    if (!count)
        sayAndExit("no count");
    // A spin box signals a change only when the value differs, so the count starts low to make the
    // later step to the maximum a real change. The low count also holds while the limit is put in
    // place.
    count->setValue(1);
    // With a maximum of 8 there is room for 9 more threads. A pool that took all 8 would leave
    // one, but the command needs two.
    if (leaveRoomForThreads(count->maximum() + 1) == 0)
        sayAndExit("no limit");
    count->setValue(count->maximum());
    // QThreadPool keeps threads alive for a time after their tasks end, so the threads of this
    // step still count against the limit when the two below are started.
    fillThePool();
    QThread worker;
    QThread progress;
    // A plain QThread runs an event loop until told to quit, so a worker that started is still
    // alive, and still counted, when the progress thread is tried.
    const bool workerStarted = ResourceLimits::startThread(worker);
    const bool progressStarted = ResourceLimits::startThread(progress);
    worker.quit();
    progress.quit();
    // A QThread must not be destroyed while it runs. For a thread that never started, quit does
    // nothing and wait returns at once, so both cases can share this path.
    worker.wait();
    progress.wait();
    sayAndExit(QByteArray("worker ") + (workerStarted ? "started" : "not started") + ", progress "
        + (progressStarted ? "started" : "not started"));
}

} // namespace

// The test runner calls the private slots in the order declared, init before each test and each
// data row, and a slot ending in _data supplies the rows for the slot it is named after.
class TestProgressWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void secondsToTimeString_data();
    void secondsToTimeString();
    void etaWithFixedClock();
    void busyBarNeverGetsEta();
    void badIndexesAreIgnored();
    void storedThreadCount_data();
    void storedThreadCount();
    void processLinesAndStates();
    void stopLineCountsTimeTheRefreshMissed();
    void stopButton();
    void storedColumnWidths_data();
    void storedColumnWidths();
    void saneColumnWidthsAreRestored();
    void raisedCountLeavesTheCommandItsThreads();

private:
    // The helpers are not slots, so the runner does not take them for tests.
    static QList<QLabel *> rowLabels(ProgressWidget &widget, const char *layoutWidget);
    static QByteArray splitterState(const QList<int> &widths);
};

void TestProgressWidget::initTestCase()
{
    // A QSettings made without arguments finds its store by these two names, so they must be set
    // before init clears it and before a widget reads it.
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelle Dovan"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvala 5"));
}

void TestProgressWidget::init()
{
    // A widget saves its state when it goes, so without this a test would start from the widths
    // and the count left by the one before.
    QSettings().clear();
    QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
}

QList<QLabel *> TestProgressWidget::rowLabels(ProgressWidget &widget, const char *layoutWidget)
{
    // Children come in the order they were added, so the label at index i belongs to row i. The
    // tests find the row titles in layoutWidget_1 and the ETA texts in layoutWidget. Direct
    // children only, so labels nested deeper cannot shift the indexes.
    return widget.findChild<QWidget *>(QLatin1String(layoutWidget))
        ->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
}

// A state as a two-column splitter of the default kind saves it.
QByteArray TestProgressWidget::splitterState(const QList<int> &widths)
{
    // The saved state carries more than the widths: it also says whether columns may be collapsed,
    // which is on by default and left on here. The splitter owns the two widgets, so they go with
    // it.
    QSplitter splitter;
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    splitter.setSizes(widths);
    return splitter.saveState();
}

void TestProgressWidget::secondsToTimeString_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");

    // Zero and negative times give a null string, which other texts build on: an ETA or a total
    // can test for it.
    QTest::newRow("0") << qint64(0) << QString();
    QTest::newRow("-30") << qint64(-30) << QString();
    QTest::newRow("5") << qint64(5) << QStringLiteral(" 5s ");
    QTest::newRow("59") << qint64(59) << QStringLiteral("59s ");
    // Hours, minutes and seconds are padded to two places and each part ends in a space, so 65 =
    // 60 + 5 gives " 1m  5s ". A part that is zero is left out, as the next row shows for 3600.
    QTest::newRow("65") << qint64(65) << QStringLiteral(" 1m  5s ");
    QTest::newRow("3600") << qint64(3600) << QStringLiteral(" 1h ");
    QTest::newRow("3725") << qint64(3725) << QStringLiteral(" 1h  2m  5s ");
    // One of each unit: 86400 + 3600 + 60 + 1. The days are not padded.
    QTest::newRow("90061") << qint64(90061) << QStringLiteral("1d  1h  1m  1s ");
}

void TestProgressWidget::secondsToTimeString()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    const QString result = ProgressWidget::secondsToTimeString(seconds);
    QCOMPARE(result, text);
    // A null and an empty QString compare equal, so the check above cannot tell them apart.
    QCOMPARE(result.isNull(), text.isNull());
}

void TestProgressWidget::etaWithFixedClock()
{
    ProgressWidget widget;
    widget.show();
    // The checks on visibility below hold only for widgets whose window is shown.
    QVERIFY(QTest::qWaitForWindowExposed(&widget, HangGuard::ms));
    widget.startProcess(QStringLiteral("T"));
    widget.startProgress(0, QStringLiteral("row"), 0.0, 100.0);
    // Taken after the row opened, so whole seconds from here never undercount the row's age.
    const QDateTime start = QDateTime::currentDateTime();
    QProgressBar *bar = widget.findChildren<QProgressBar *>().first();
    QLabel *eta = rowLabels(widget, "layoutWidget").first();
    QVERIFY(bar->isVisible() && eta->isVisible());
    QCOMPARE(rowLabels(widget, "layoutWidget_1").first()->text(), QStringLiteral("row"));

    // Hand calculation: at T+20 the fraction is 25000, so (100000-25000)/25000*20 = 60 s remain.
    widget.updateProgress(0, 50.0);
    // By the same formula (100000-50000)/50000*5 = 5 s would remain, yet no ETA is expected this
    // early in the row.
    widget.refresh(start.addSecs(5));
    QCOMPARE(bar->value(), 50000);
    QVERIFY(eta->text().isEmpty());

    // Progress may also go back: the bar must follow from 50000 down to 25000, and the estimate
    // must rest on the new fraction.
    widget.updateProgress(0, 25.0);
    widget.refresh(start.addSecs(20));
    QCOMPARE(bar->value(), 25000);
    QCOMPARE(eta->text(), QStringLiteral("ETA :  1m "));

    // No new progress came in, so the ETA counts down by the second passed. Working it out afresh
    // would give 75000/25000*21 = 63 s, and the text would climb while nothing is reported.
    widget.refresh(start.addSecs(21));
    QCOMPARE(eta->text(), QStringLiteral("ETA : 59s "));

    // At a fraction of 0 the formula would divide by zero. The old estimate must go, and the
    // second refresh checks that it does not come back as a countdown.
    widget.updateProgress(0, 0.0);
    widget.refresh(start.addSecs(31));
    QCOMPARE(bar->value(), 0);
    QVERIFY(eta->text().isEmpty());
    widget.refresh(start.addSecs(32));
    QVERIFY(eta->text().isEmpty());

    // The total time also follows the clock handed to refresh, so it shows 32 s although the test
    // takes far less.
    QCOMPARE(widget.findChild<QLineEdit *>(QStringLiteral("lineEdit_time"))->text(),
        QStringLiteral("32s "));
}

void TestProgressWidget::busyBarNeverGetsEta()
{
    ProgressWidget widget;
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget, HangGuard::ms));
    widget.startProcess(QStringLiteral("T"));
    const QDateTime start = QDateTime::currentDateTime();
    // Equal bounds mean a length that is not known. A QProgressBar whose minimum and maximum are
    // both 0 draws a busy indicator instead of a share.
    widget.startProgress(1, QStringLiteral("busy"), 0.0, 0.0);
    QProgressBar *bar = widget.findChildren<QProgressBar *>().at(1);
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 0);
    // A range without width gives no fraction. The refreshes at 30 and 40 s come late enough for a
    // measured row to have its ETA, as the test above has one at 20 s.
    widget.updateProgress(1, 5.0);
    widget.refresh(start.addSecs(30));
    widget.refresh(start.addSecs(40));
    QVERIFY(rowLabels(widget, "layoutWidget").at(1)->text().isEmpty());

    // Reopening with a real range turns it into a measured bar.
    widget.startProgress(1, QStringLiteral("measured"), 0.0, 10.0);
    QCOMPARE(bar->maximum(), 100000);
    QCOMPARE(bar->value(), 0);
}

void TestProgressWidget::badIndexesAreIgnored()
{
    ProgressWidget widget;
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget, HangGuard::ms));
    const int rows = widget.numberOfProgressRows();
    // The number of rows follows from the machine, not from the count chosen in the box: 8 ideal
    // threads give 12 rows, with indexes 0 to 11.
    QCOMPARE(rows, QThread::idealThreadCount() + 4);
    QCOMPARE(widget.findChildren<QProgressBar *>().count(), rows);

    // The nearest indexes outside the valid range 0 to rows - 1, one on each side, tried on the
    // four calls that take an index.
    for (int index : { -1, rows }) {
        widget.startProgress(index, QStringLiteral("x"), 0.0, 1.0);
        widget.updateProgress(index, 0.5);
        widget.stopProgress(index);
        widget.setVisibility(index, true);
    }
    for (QProgressBar *bar : widget.findChildren<QProgressBar *>())
        QVERIFY(!bar->isVisible());

    // The last valid index must still work, so a bound that is one too strict is caught as well.
    widget.setVisibility(rows - 1, true);
    QVERIFY(widget.findChildren<QProgressBar *>().last()->isVisible());
    widget.stopProgress(rows - 1);
    QVERIFY(!widget.findChildren<QProgressBar *>().last()->isVisible());
}

void TestProgressWidget::storedThreadCount_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("expected");

    const int ideal = QThread::idealThreadCount();
    // The stored count is brought into the range 1 to ideal: with 8 ideal threads a stored 13
    // becomes 8, while 0 and -3 become 1.
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("-3") << -3 << 1;
    QTest::newRow("ideal+5") << ideal + 5 << ideal;
    QTest::newRow("1") << 1 << 1;
}

void TestProgressWidget::storedThreadCount()
{
    QFETCH(int, stored);
    QFETCH(int, expected);

    QSettings().setValue(QStringLiteral("progressWidget/spinBox_maxThreadCount/value"), stored);
    // No row expects this count, so a match further down shows that the widget set the pool
    // itself.
    QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount() + 7);
    {
        // The inner block ends the widget's life before the store is read again, since the value
        // is written back by then. The corrected count must be stored, not the one found.
        ProgressWidget widget;
        auto *spinBox = widget.findChild<QSpinBox *>(QStringLiteral("spinBox_maxThreadCount"));
        QCOMPARE(spinBox->value(), expected);
        QCOMPARE(spinBox->maximum(), QThread::idealThreadCount());
        QCOMPARE(QThreadPool::globalInstance()->maxThreadCount(), expected);
    }
    QCOMPARE(
        QSettings().value(QStringLiteral("progressWidget/spinBox_maxThreadCount/value")).toInt(),
        expected);
}

void TestProgressWidget::processLinesAndStates()
{
    ProgressWidget widget;
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget, HangGuard::ms));
    // The spy records the type and the text of each line as arguments 0 and 1.
    QSignalSpy lines(&widget, &ProgressWidget::appendLogItem);
    auto *spinBox = widget.findChild<QSpinBox *>(QStringLiteral("spinBox_maxThreadCount"));
    auto *stop = widget.findChild<QPushButton *>(QStringLiteral("pushButton"));
    auto *title = widget.findChild<QLineEdit *>(QStringLiteral("lineEdit_title"));
    QCOMPARE(title->text(), QStringLiteral("No process running"));
    QVERIFY(!stop->isEnabled());

    widget.startProcess(QStringLiteral("T"));
    // An empty plain line comes first and sets the new process off from what the log already
    // holds.
    QCOMPARE(lines.count(), 2);
    QCOMPARE(lines.at(0).at(0).value<LogListModel::Type>(), LogListModel::Plain);
    QVERIFY(lines.at(0).at(1).toString().isEmpty());
    QCOMPARE(lines.at(1).at(0).value<LogListModel::Type>(), LogListModel::Process);
    QCOMPARE(lines.at(1).at(1).toString(), QStringLiteral("starting process \"T\""));
    QCOMPARE(title->text(), QStringLiteral("T"));
    QVERIFY(stop->isEnabled());
    // The count is locked while a process runs, and stopProcess frees it again.
    QVERIFY(!spinBox->isEnabled());

    // Neither row is closed by stopProgress, so the check below shows that stopProcess hides rows
    // still open.
    widget.startProgress(0, QStringLiteral("a"), 0.0, 1.0);
    widget.startProgress(2, QStringLiteral("b"), 0.0, 1.0);
    widget.stopProcess();
    QCOMPARE(lines.count(), 3);
    QCOMPARE(lines.at(2).at(0).value<LogListModel::Type>(), LogListModel::Process);
    // Under one whole second secondsToTimeString has only a null string to give, so the line says
    // "< 1s" instead.
    QCOMPARE(lines.at(2).at(1).toString(),
        QStringLiteral("stopping process \"T\", total processing time < 1s"));
    QCOMPARE(title->text(), QStringLiteral("No process running"));
    QVERIFY(!stop->isEnabled());
    QVERIFY(spinBox->isEnabled());
    for (QProgressBar *bar : widget.findChildren<QProgressBar *>())
        QVERIFY(!bar->isVisible());

    // The stop line's time is the process's own, whatever the last refresh showed.
    widget.startProcess(QStringLiteral("U"));
    widget.refresh(QDateTime::currentDateTime().addSecs(65));
    QCOMPARE(widget.findChild<QLineEdit *>(QStringLiteral("lineEdit_time"))->text(),
        QStringLiteral(" 1m  5s "));
    widget.stopProcess();
    QCOMPARE(lines.last().at(1).toString(),
        QStringLiteral("stopping process \"U\", total processing time < 1s"));
    QVERIFY(widget.findChild<QLineEdit *>(QStringLiteral("lineEdit_time"))->text().isEmpty());
}

void TestProgressWidget::stopLineCountsTimeTheRefreshMissed()
{
    // The GUI thread is kept busy, so the one-second refresh never fires.
    ProgressWidget widget;
    QSignalSpy lines(&widget, &ProgressWidget::appendLogItem);
    QElapsedTimer outside;
    outside.start();
    widget.startProcess(QStringLiteral("busy"));
    // Half a second past the whole one, so the stop line must name at least 1 s.
    QThread::msleep(1500);
    widget.stopProcess();
    // This clock starts before the process and is read after its stop, so its whole seconds bound
    // the panel's from above. If a loaded machine needs 2.3 s in all, both "1s" and "2s" are
    // accepted.
    const qint64 upperSeconds = outside.elapsed() / 1000;
    QStringList allowed;
    for (qint64 seconds = 1; seconds <= upperSeconds; ++seconds)
        allowed << QStringLiteral("stopping process \"busy\", total processing time ")
                + ProgressWidget::secondsToTimeString(seconds);
    QVERIFY2(allowed.contains(lines.last().at(1).toString()),
        qPrintable(lines.last().at(1).toString()));
}

void TestProgressWidget::stopButton()
{
    ProgressWidget widget;
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget, HangGuard::ms));
    QSignalSpy cancel(&widget, &ProgressWidget::cancelWorkerThread);
    QSignalSpy lines(&widget, &ProgressWidget::appendLogItem);
    // The button is disabled while nothing runs, so a click before this call would have no effect.
    widget.startProcess(QStringLiteral("T"));
    QTest::mouseClick(
        widget.findChild<QPushButton *>(QStringLiteral("pushButton")), Qt::LeftButton);
    // The click only asks for the stop. The process counts as running until stopProcess is called,
    // as a worker has to come to its end first.
    QCOMPARE(cancel.count(), 1);
    QCOMPARE(widget.findChild<QLineEdit *>(QStringLiteral("lineEdit_title"))->text(),
        QStringLiteral("process will be stopped"));
    widget.stopProcess();
    // The closing line takes its name from the title shown at that moment, so the text set by the
    // click replaces "T".
    QCOMPARE(lines.last().at(1).toString(),
        QStringLiteral("stopping process \"process will be stopped\", total processing time < 1s"));

    // A change of the box reaches the pool at once, within its bounds.
    auto *spinBox = widget.findChild<QSpinBox *>(QStringLiteral("spinBox_maxThreadCount"));
    spinBox->setValue(1);
    QCOMPARE(QThreadPool::globalInstance()->maxThreadCount(), 1);
}

void TestProgressWidget::storedColumnWidths_data()
{
    QTest::addColumn<QByteArray>("left");
    QTest::addColumn<QByteArray>("right");

    // A null array means that nothing is stored for that splitter. The left state holds the label
    // and bar widths, the right one the room for both together and the ETA width.
    QTest::newRow("first start") << QByteArray() << QByteArray();
    QTest::newRow("zero label") << splitterState({ 0, 700 }) << QByteArray();
    QTest::newRow("zero bar") << splitterState({ 700, 0 }) << QByteArray();
    QTest::newRow("zero eta") << QByteArray() << splitterState({ 900, 0 });
    QTest::newRow("squeezed label, zero eta")
        << splitterState({ 30, 500 }) << splitterState({ 900, 0 });
    QTest::newRow("all zero") << splitterState({ 0, 0 }) << splitterState({ 0, 0 });
    // Neither array is a saved splitter state, and the columns must come out usable all the same.
    QTest::newRow("not a state") << QByteArray("junk") << QByteArray(1, '\xff');
}

void TestProgressWidget::storedColumnWidths()
{
    QFETCH(QByteArray, left);
    QFETCH(QByteArray, right);
    // The key stays absent for a null array, as on a first start, instead of being stored empty.
    if (!left.isNull())
        QSettings().setValue(QStringLiteral("progressWidget/splitter_left/state"), left);
    if (!right.isNull())
        QSettings().setValue(QStringLiteral("progressWidget/splitter_right/state"), right);

    const QString title = QStringLiteral("Calculating principal component scores");
    // Three starts: what one run saves on exit must serve the next.
    for (int start = 0; start < 3; ++start) {
        // The widget goes at the end of each pass and saves its widths, which the next pass then
        // reads.
        ProgressWidget widget;
        widget.resize(1000, 400);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget, HangGuard::ms));
        widget.startProcess(QStringLiteral("T"));
        for (int i = 0; i < widget.numberOfProgressRows(); ++i)
            widget.startProgress(i, title, 0.0, 1.0);
        // Opening rows only posts the layout work, so pending events are handled before the widths
        // are read.
        QCoreApplication::processEvents();

        const QList<QLabel *> labels = rowLabels(widget, "layoutWidget_1");
        const QList<QProgressBar *> bars = widget.findChildren<QProgressBar *>();
        QCOMPARE(bars.count(), widget.numberOfProgressRows());
        for (int i = 0; i < bars.count(); ++i) {
            QVERIFY2(bars.at(i)->isVisible(), qPrintable(QString::number(i)));
            // A bar squeezed to its smallest size would still count as visible, so it has to be
            // wider than that.
            QVERIFY2(bars.at(i)->width() > bars.at(i)->minimumSizeHint().width(),
                qPrintable(QStringLiteral("row %1 bar %2 px").arg(i).arg(bars.at(i)->width())));
            QVERIFY(labels.at(i)->width() >= labels.at(i)->fontMetrics().horizontalAdvance(title));
        }
        const QWidget *etaColumn = widget.findChild<QWidget *>(QStringLiteral("layoutWidget"));
        // A long ETA text, with days and two digits in each other part, must fit its column.
        QVERIFY(etaColumn->width()
            >= etaColumn->fontMetrics().horizontalAdvance(QStringLiteral("ETA : 1d 23h 59m 59s ")));
    }
}

void TestProgressWidget::saneColumnWidthsAreRestored()
{
    // The lambda returns the label width, or a negative code: -1 if the window was not exposed, -2
    // if the columns can be collapsed. Both fail the comparisons below. QVERIFY cannot be used
    // inside, since it returns without a value.
    const auto labelColumnWidth = [](bool collapsibleExpected) {
        ProgressWidget widget;
        widget.resize(1200, 400);
        widget.show();
        if (!QTest::qWaitForWindowExposed(&widget, HangGuard::ms))
            return -1;
        auto *left = widget.findChild<QSplitter *>(QStringLiteral("splitter_left"));
        auto *right = widget.findChild<QSplitter *>(QStringLiteral("splitter_right"));
        // The states stored below say that collapsing is allowed, so this also checks that
        // restoring one does not bring that back.
        if (left->childrenCollapsible() != collapsibleExpected
            || right->childrenCollapsible() != collapsibleExpected)
            return -2;
        return left->sizes().first();
    };
    // init has just emptied the store, so this measures the default. What this widget saves as it
    // goes is overwritten by the two states set below.
    const int defaultWidth = labelColumnWidth(false);
    QVERIFY(defaultWidth > 0);

    // A label column dragged far wider than the default survives restarts.
    QSettings().setValue(
        QStringLiteral("progressWidget/splitter_left/state"), splitterState({ 800, 300 }));
    QSettings().setValue(
        QStringLiteral("progressWidget/splitter_right/state"), splitterState({ 1106, 250 }));
    for (int start = 0; start < 2; ++start)
        QVERIFY(labelColumnWidth(false) > defaultWidth);
}

// A raise of the pool's count under a process limit gets only the threads that leave room for a
// command's own: the idle pool threads of a step would otherwise keep the next worker from its
// thread.
void TestProgressWidget::raisedCountLeavesTheCommandItsThreads()
{
    // With one core the box ends at 1, so going from 1 to the maximum would raise nothing.
    if (QThread::idealThreadCount() < 2)
        QSKIP("one core: the panel offers no count to raise to");
    QString skipReason;
    const QString said
        = runChildAsUserOfItsOwn(raisedVariable, HangGuard::childMs / 1000, &skipReason);
    // The helper gives a reason when the child cannot be run here, and the test is then skipped
    // instead of failed.
    if (!skipReason.isEmpty())
        QSKIP(qPrintable(skipReason));
    QCOMPARE(said, QStringLiteral("worker started, progress started"));
}

// Written out instead of QTEST_MAIN, because the child has to branch off before an application
// object or a test exists.
int main(int argc, char *argv[])
{
    // The call does not return, so the child never reaches the tests and cannot start children of
    // its own.
    if (qEnvironmentVariableIsSet(raisedVariable))
        raiseUnderAProcessLimit(argc, argv);
    QApplication application(argc, argv);
    TestProgressWidget test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_progresswidget.moc"
