// Select with tokens on 20,000 candidates against 20,000 tokens, exact mode, case insensitive,
// identifiers only, against a plain loop of one QSet<QString> lookup per candidate on folded
// texts; and contains mode on 2,000 x 2,000 against the nested QString::contains loop.
#include "benchratioreporter.h"
#include "benchworkerrun.h"

#include "dataset.h"
#include "header.h"
#include "selectwithtokensworkerclass.h"

#include <QCoreApplication>
#include <QSet>

#include <random>

namespace {

// Mixed-case texts of 6 to 12 letters; every second token is some candidate in another case.
struct Texts
{
    QStringList candidates;
    QStringList tokens;
};

Texts texts(int n)
{
    std::mt19937 generator(17);
    std::uniform_int_distribution<int> length(6, 12);
    std::uniform_int_distribution<int> letter(0, 51);
    const auto word = [&] {
        QString text;
        const int size = length(generator);
        for (int i = 0; i < size; ++i) {
            const int l = letter(generator);
            text.append(QChar(l < 26 ? 'a' + l : 'A' + l - 26));
        }
        return text;
    };
    Texts t;
    for (int i = 0; i < n; ++i)
        t.candidates.append(word());
    for (int i = 0; i < n; ++i)
        t.tokens.append(i % 2 ? t.candidates.at((i * 7919) % n).toUpper() : word());
    return t;
}

QSharedPointer<BaseDataset> dataset(const QStringList &identifiers)
{
    QSharedPointer<BaseDataset> made(new Dataset<double>());
    made->header(BaseMatrix::column).append(QStringLiteral("S1"));
    for (const QString &identifier : identifiers)
        made->appendVector<double>(identifier, { 1.0 }, BaseMatrix::row);
    return made;
}

void runWorker(benchmark::State &state, int n, int mode)
{
    static QHash<int, Texts> cache;
    if (!cache.contains(n))
        cache.insert(n, texts(n));
    const Texts &t = cache[n];
    const QSharedPointer<BaseDataset> data = dataset(t.candidates);
    SelectWithTokensWorkerClass::Parameters p;
    p.baseDataset = data;
    p.orientation = BaseMatrix::row;
    p.identifiersAndIndexes = data->header(BaseMatrix::row).identifiersAndIndexes(false);
    p.tokens = t.tokens;
    p.mode = mode;
    p.caseSensitivity = 0;
    p.applyToIdentifiers = true;
    for (auto _ : state) {
        runWorkerInThread(new SelectWithTokensWorkerClass(nullptr, &p));
    }
    state.counters["selected"] = data->header(BaseMatrix::row).count(true);
}

void exactMatch(benchmark::State &state)
{
    runWorker(state, 20000, 1);
}

void containsMode(benchmark::State &state)
{
    runWorker(state, 2000, 0);
}

void plainSetLookup(benchmark::State &state)
{
    const Texts t = texts(20000);
    for (auto _ : state) {
        QSet<QString> folded;
        folded.reserve(t.tokens.size());
        for (const QString &token : t.tokens)
            folded.insert(token.toCaseFolded());
        QList<int> selected;
        for (int i = 0; i < t.candidates.size(); ++i)
            if (folded.contains(t.candidates.at(i).toCaseFolded()))
                selected.append(i);
        benchmark::DoNotOptimize(selected.size());
    }
}

void plainContainsLoop(benchmark::State &state)
{
    const Texts t = texts(2000);
    for (auto _ : state) {
        QList<int> selected;
        for (int i = 0; i < t.candidates.size(); ++i)
            for (const QString &token : t.tokens)
                if (t.candidates.at(i).contains(token, Qt::CaseInsensitive)) {
                    selected.append(i);
                    break;
                }
        benchmark::DoNotOptimize(selected.size());
    }
}

} // namespace

// CPU time of every thread of the process: the worker runs in a thread of its own, and on a busy
// machine the wall-clock time of a new thread says more about the scheduler than about the work.
BENCHMARK(plainSetLookup)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(exactMatch)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(plainContainsLoop)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(containsMode)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter(
        {
            { "exactMatch/process_time", "plainSetLookup/process_time" },
            { "containsMode/process_time", "plainContainsLoop/process_time" },
        },
        false);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
