#ifndef BENCHRATIOREPORTER_H
#define BENCHRATIOREPORTER_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Console output plus, at the end, the ratio of each measured case to the reference case named
// with it, all from the same run.
class BenchRatioReporter : public benchmark::ConsoleReporter
{
public:
    // Each pair is (case, reference), by the names Google Benchmark prints. Cases that run on
    // other threads than the benchmark's own compare wall-clock time instead.
    explicit BenchRatioReporter(
        std::vector<std::pair<std::string, std::string>> pairs, bool wallClockTime = false)
        : d_pairs(std::move(pairs))
        , d_wallClockTime(wallClockTime)
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // With repetitions, the median stands for the case.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            d_times[run.run_name.str()]
                = d_wallClockTime ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nratio to the same-run reference (%s):\n",
                    d_wallClockTime ? "wall-clock time" : "CPU time");
        for (const auto &pair : d_pairs) {
            const auto a = d_times.find(pair.first);
            const auto b = d_times.find(pair.second);
            if (a != d_times.end() && b != d_times.end() && b->second > 0.0)
                std::printf("  %-40s / %-40s = %.3f\n", pair.first.c_str(), pair.second.c_str(),
                            a->second / b->second);
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> d_pairs;
    bool d_wallClockTime;
    std::map<std::string, double> d_times;
};

#endif // BENCHRATIOREPORTER_H
