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
    // With a counter's name, the ratios of that counter follow, for cases that report it (such
    // as the CPU time of every thread of the process, which machine load distorts less).
    explicit BenchRatioReporter(std::vector<std::pair<std::string, std::string>> pairs,
        bool wallClockTime = false, std::string counter = std::string())
        : d_pairs(std::move(pairs))
        , d_wallClockTime(wallClockTime)
        , d_counter(std::move(counter))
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
            const auto counter = run.counters.find(d_counter);
            if (!d_counter.empty() && counter != run.counters.end())
                d_counters[run.run_name.str()] = counter->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nratio to the same-run reference (%s):\n",
                    d_wallClockTime ? "wall-clock time" : "CPU time");
        printRatios(d_times);
        if (d_counters.empty())
            return;
        std::printf("\nratio of %s to the same-run reference:\n", d_counter.c_str());
        printRatios(d_counters);
    }

private:
    void printRatios(const std::map<std::string, double> &values) const
    {
        for (const auto &pair : d_pairs) {
            const auto a = values.find(pair.first);
            const auto b = values.find(pair.second);
            if (a != values.end() && b != values.end() && b->second > 0.0)
                std::printf("  %-40s / %-40s = %.3f\n", pair.first.c_str(), pair.second.c_str(),
                            a->second / b->second);
        }
    }

    std::vector<std::pair<std::string, std::string>> d_pairs;
    bool d_wallClockTime;
    std::string d_counter;
    std::map<std::string, double> d_times;
    std::map<std::string, double> d_counters;
};

#endif // BENCHRATIOREPORTER_H
