#ifndef GUISTALLPROBE_H
#define GUISTALLPROBE_H

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <utility>

// A timer ticking every millisecond in the GUI thread: the longest gap between its ticks is the
// longest stretch in which the thread served no timer. The tick function sees the time since start.
class GuiStallProbe
{
public:
    explicit GuiStallProbe(std::function<void(qint64 nanoseconds)> onTick = {})
        : d_onTick(std::move(onTick))
    {
        d_timer.setTimerType(Qt::PreciseTimer);
        d_timer.setInterval(1);
        QObject::connect(&d_timer, &QTimer::timeout, [this] {
            const qint64 now = d_clock.nsecsElapsed();
            d_longest = std::max(d_longest, now - d_lastTick);
            d_lastTick = now;
            if (d_onTick)
                d_onTick(now);
        });
    }

    void start()
    {
        d_longest = 0;
        d_clock.start();
        d_lastTick = d_clock.nsecsElapsed();
        d_timer.start();
    }
    void stop()
    {
        d_timer.stop();
    }
    qint64 nanosecondsSinceStart() const
    {
        return d_clock.nsecsElapsed();
    }
    double longestStallMs() const
    {
        return 1e-6 * double(d_longest);
    }

private:
    std::function<void(qint64)> d_onTick;
    QTimer d_timer;
    QElapsedTimer d_clock;
    qint64 d_lastTick = 0;
    qint64 d_longest = 0;
};

// Runs the loop until it is quit or the timeout passes, the probe ticking; start, if given, begins
// the work once both clocks run. False when the timeout ended it.
inline bool runLoopWithProbe(GuiStallProbe &probe, QEventLoop &loop, int timeoutMilliseconds,
    const std::function<void()> &start = {})
{
    QTimer deadline;
    deadline.setSingleShot(true);
    bool late = false;
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        late = true;
        loop.quit();
    });
    probe.start();
    deadline.start(timeoutMilliseconds);
    if (start)
        start();
    loop.exec();
    probe.stop();
    return !late;
}

// How the GUI thread's cases run: their work is in other threads, so each is timed by hand; three
// runs, in milliseconds.
inline void threeManualRuns(benchmark::internal::Benchmark *b)
{
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}

// What the machine alone does to the probe: the longest gap between its ticks over 300 ms of an
// idle GUI thread. On a loaded machine the scheduler's gaps bound what any case can show.
inline void BM_reference_idleGuiThread(benchmark::State &state)
{
    double longestStall = 0.0;
    for (auto _ : state) {
        QEventLoop loop;
        GuiStallProbe probe([&loop](qint64 now) {
            if (now > 300000000)
                loop.quit();
        });
        probe.start();
        loop.exec();
        probe.stop();
        state.SetIterationTime(1e-9 * double(probe.nanosecondsSinceStart()));
        longestStall = std::max(longestStall, probe.longestStallMs());
    }
    state.counters["longestGuiStallMs"] = longestStall;
}

#endif // GUISTALLPROBE_H
