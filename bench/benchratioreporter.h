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

    // A ratio printed under its own description, on the clock that suits it, with a note: the
    // target it is held to, or what it shows.
    struct Ratio
    {
        // All five always: a pair of names alone must not read as a Ratio.
        Ratio(std::string description, std::string measured, std::string reference,
              bool wallClockTime, std::string note)
            : description(std::move(description))
            , measured(std::move(measured))
            , reference(std::move(reference))
            , wallClockTime(wallClockTime)
            , note(std::move(note))
        {
        }
        std::string description;
        std::string measured;
        std::string reference;
        bool wallClockTime;
        std::string note;
    };
    explicit BenchRatioReporter(std::vector<Ratio> ratios)
        : d_wallClockTime(false)
        , d_ratios(std::move(ratios))
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // With repetitions, the median stands for the case.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            const auto counter = run.counters.find(d_counter);
            if (!d_counter.empty() && counter != run.counters.end())
                d_counters[run.run_name.str()] = counter->second.value;
            d_realTimes[run.run_name.str()] = run.GetAdjustedRealTime();
            d_cpuTimes[run.run_name.str()] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (!d_pairs.empty()) {
            std::printf("\nratio to the same-run reference (%s):\n",
                        d_wallClockTime ? "wall-clock time" : "CPU time");
            printRatios(d_wallClockTime ? d_realTimes : d_cpuTimes);
        }
        if (!d_counters.empty()) {
            std::printf("\nratio of %s to the same-run reference:\n", d_counter.c_str());
            printRatios(d_counters);
        }
        if (!d_ratios.empty())
            std::printf("\nratios within this run:\n");
        for (const Ratio &ratio : d_ratios) {
            const std::map<std::string, double> &times
                = ratio.wallClockTime ? d_realTimes : d_cpuTimes;
            const auto a = times.find(ratio.measured);
            const auto b = times.find(ratio.reference);
            if (a == times.end() || b == times.end() || b->second <= 0.0)
                continue;
            std::printf("  %-62s %8.3f  %-10s %s\n", ratio.description.c_str(),
                        a->second / b->second, ratio.wallClockTime ? "wall clock" : "CPU",
                        ratio.note.c_str());
        }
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
    std::vector<Ratio> d_ratios;
    std::map<std::string, double> d_counters;
    std::map<std::string, double> d_realTimes;
    std::map<std::string, double> d_cpuTimes;
};

#endif // BENCHRATIOREPORTER_H
