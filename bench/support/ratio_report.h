#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vexa::bench {

/// Console output as usual, and the real time per iteration of every run kept by name; a run
/// that failed is kept as a failure instead.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                m_failures.push_back(run.benchmark_name() + ": " + run.error_message);
            else
                m_nanoseconds[run.benchmark_name()] = run.GetAdjustedRealTime() * multiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    const std::vector<std::string>& failures() const { return m_failures; }

    double nanoseconds(const std::string& name) const
    {
        const auto it = m_nanoseconds.find(name);
        return it == m_nanoseconds.end() ? 0.0 : it->second;
    }

private:
    static double multiplier(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kSecond:
            return 1e9;
        case benchmark::kMillisecond:
            return 1e6;
        case benchmark::kMicrosecond:
            return 1e3;
        default:
            return 1.0;
        }
    }

    std::map<std::string, double> m_nanoseconds;
    std::vector<std::string> m_failures;
};

/// A measured benchmark, its floor and the target ratio (0: shown for information only).
struct Ratio {
    std::string label;
    std::string measured;
    std::string floor;
    double target;
};

/// Runs every registered benchmark, then prints one line per ratio (measured / floor). Returns 1,
/// saying why, when a benchmark failed or a ratio lacks one of its figures; 0 otherwise.
inline int runAndPrintRatios(int argc, char** argv, const std::vector<Ratio>& ratios)
{
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<std::string> failures = reporter.failures();
    // A run limited by --benchmark_filter leaves ratios out on purpose.
    const std::string filter = benchmark::GetBenchmarkFilter();
    const bool allRan = filter.empty() || filter == "." || filter == "all";
    std::printf("\n%-44s %12s %12s %8s %8s\n", "ratio", "measured", "floor", "ratio", "target");
    for (const Ratio& ratio : ratios) {
        const double measured = reporter.nanoseconds(ratio.measured);
        const double floor = reporter.nanoseconds(ratio.floor);
        if (measured <= 0 || floor <= 0) {
            if (allRan)
                failures.push_back(ratio.label + ": no figure of " + (measured <= 0 ? ratio.measured : ratio.floor));
            continue;
        }
        const double value = measured / floor;
        if (ratio.target <= 0) {
            std::printf("%-44s %10.3fms %10.3fms %7.2fx %8s\n", ratio.label.c_str(), measured / 1e6, floor / 1e6, value, "-");
            continue;
        }
        std::printf("%-44s %10.3fms %10.3fms %7.2fx %7.1fx %s\n", ratio.label.c_str(), measured / 1e6, floor / 1e6, value,
            ratio.target, value <= ratio.target ? "ok" : "OVER TARGET");
    }
    benchmark::Shutdown();
    for (const std::string& failure : failures)
        std::fprintf(stderr, "benchmark failed: %s\n", failure.c_str());
    return failures.empty() ? 0 : 1;
}

} // namespace vexa::bench
