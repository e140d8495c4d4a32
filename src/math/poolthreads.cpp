#include "poolthreads.h"

#include "blasthreads.h"
#include "functionsformultithreading.h"
#include "resourcelimits.h"

#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <malloc.h>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace PoolThreads {

namespace {

// The address space glibc reserves for each further malloc arena (HEAP_MAX_SIZE on 64 bits).
constexpr quint64 arenaBytes = quint64(64) << 20;

void *parkedThread(void *gate)
{
    auto *state = static_cast<std::pair<std::mutex, std::condition_variable> *>(gate);
    std::unique_lock<std::mutex> locker(state->first);
    state->second.wait(locker);
    return nullptr;
}

// How many of wanted threads with that stack the kernel starts now, all alive at once.
int threadsThatStart(int wanted, quint64 stackBytes)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return 1;
    if (stackBytes > 0)
        pthread_attr_setstacksize(&attributes, size_t(stackBytes));
    std::pair<std::mutex, std::condition_variable> gate;
    std::vector<pthread_t> threads;
    threads.reserve(size_t(wanted));
    {
        // Held while they start, so that none can miss the wake-up below.
        std::unique_lock<std::mutex> locker(gate.first);
        for (int t = 0; t < wanted; ++t) {
            pthread_t thread;
            if (pthread_create(&thread, &attributes, parkedThread, &gate) != 0)
                break;
            threads.push_back(thread);
        }
    }
    pthread_attr_destroy(&attributes);
    // A wake-up before a thread waits would be lost: wake until each has gone.
    for (pthread_t thread : threads) {
        for (;;) {
            gate.second.notify_all();
            if (pthread_tryjoin_np(thread, nullptr) == 0)
                break;
            std::this_thread::yield();
        }
    }
    return std::max(1, int(threads.size()));
}

// Starts threads pool threads and holds each until all have begun, so that every one is a
// thread of its own; they stay, since the pool's expiry is off.
void startThreads(QThreadPool *pool, int threads)
{
    struct Meeting
    {
        std::mutex mutex;
        std::condition_variable condition;
        int arrived = 0;
        bool over = false;
    };
    const auto meeting = std::make_shared<Meeting>();
    FunctionsForMultiThreading::TaskGroup group(pool);
    for (int t = 0; t < threads; ++t) {
        group.run([meeting, threads] {
            std::unique_lock<std::mutex> locker(meeting->mutex);
            ++meeting->arrived;
            meeting->condition.notify_all();
            meeting->condition.wait_for(locker, std::chrono::seconds(2),
                [&] { return meeting->over || meeting->arrived >= threads; });
        });
    }
    {
        std::unique_lock<std::mutex> locker(meeting->mutex);
        meeting->condition.wait_for(locker, std::chrono::seconds(2),
            [&] { return meeting->arrived >= threads; });
        meeting->over = true;
        meeting->condition.notify_all();
    }
    group.wait();
}

// Whether the kernel counts this process's threads against the user's process limit: it does
// not count the superuser's.
bool processLimited()
{
    return ResourceLimits::processLimit() != 0 && geteuid() != 0;
}

// How many of wanted more pool threads start now with room left for the threads beside the
// pool; none or fewer than none when even those do not all start. Without a process limit all.
int threadsStartingBeside(int wanted, quint64 stackBytes)
{
    if (!processLimited())
        return wanted;
    const int probed = wanted + threadsBesidePool;
    const int started = threadsThatStart(probed, stackBytes);
    return started >= probed ? wanted : started - threadsBesidePool;
}

} // namespace

int threadsThatFit(int wanted, quint64 room, quint64 perThread)
{
    if (wanted <= 1 || perThread == 0)
        return std::max(1, wanted);
    return int(std::clamp<quint64>((room / 4) / perThread, 1, quint64(wanted)));
}

quint64 addressSpacePerThread()
{
    return stackBytesUnderLimit + BlasThreads::addressSpacePerThread();
}

void fitToLimits(QThreadPool *pool, quint64 addressSpaceRoom, bool limited)
{
    const int wanted = std::max(1, pool->maxThreadCount());
    int threads = wanted;
    quint64 stackBytes = 0;
    if (limited) {
        stackBytes = stackBytesUnderLimit;
        pool->setStackSize(uint(stackBytes));
        // Arenas beyond these are not made: threads then share one, and the room is the data's.
        const int arenas = int(std::clamp<quint64>((addressSpaceRoom / 8) / arenaBytes, 1, 8));
        mallopt(M_ARENA_MAX, arenas);
        threads = threadsThatFit(wanted, addressSpaceRoom, addressSpacePerThread());
    }
    // The kernel has the last word: a process limit counts every thread of the user.
    threads = std::min(threads, threadsThatStart(threads, stackBytes));
    threads = std::clamp(threadsStartingBeside(threads, stackBytes), 1, threads);
    if (!limited) {
        // Idle threads may expire: each one kept would hold room a command's thread needs.
        if (threads < wanted)
            pool->setMaxThreadCount(threads);
        return;
    }
    pool->setMaxThreadCount(threads);
    pool->setExpiryTimeout(-1);
    startThreads(pool, threads);
}

void setThreadCount(QThreadPool *pool, int count)
{
    count = std::max(1, count);
    if (count > pool->maxThreadCount() && processLimited()) {
        // The threads alive now count as started: the fitted ones are kept; idle ones that may
        // expire are ended first, when no task runs, so that the room is measured whole.
        int alive = 0;
        if (pool->expiryTimeout() < 0)
            alive = pool->maxThreadCount();
        else if (!pool->waitForDone(0))
            alive = std::min(pool->activeThreadCount(), pool->maxThreadCount());
        if (count > alive) {
            const quint64 stackBytes = quint64(std::max(0, int(pool->stackSize())));
            count = std::clamp(alive + threadsStartingBeside(count - alive, stackBytes), 1, count);
        }
    }
    pool->setMaxThreadCount(count);
}

void setThreadCount(int count)
{
    if (QThreadPool *pool = QThreadPool::globalInstance())
        setThreadCount(pool, count);
}

void fitToLimits()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QThreadPool *pool = QThreadPool::globalInstance();
        if (!pool)
            return;
        const quint64 limit = ResourceLimits::addressSpaceLimit();
        // The superuser's threads are not counted against the process limit.
        const bool processLimited = ResourceLimits::processLimit() != 0 && geteuid() != 0;
        if (limit == 0 && !processLimited)
            return;
        const quint64 held = ResourceLimits::addressSpaceHeld();
        fitToLimits(pool, limit > held ? limit - held : 0, limit != 0);
    });
}

} // namespace PoolThreads
