#pragma once
// The reporter of the chart frame benchmarks: it shows the aggregates of
// every benchmark, keeps each run's time per frame and at the end prints the
// 18 chart type and mode pairs (a main benchmark's range over the runs and
// median, as a part of the 60 Hz frame, and a second benchmark's median),
// with the 16.7 ms reference and the goal.
#include "tools/chartscenes/ChartScenes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

class ChartPairTableReporter : public benchmark::ConsoleReporter {
public:
    // The benchmarks are named prefix + pair name; an empty second prefix
    // leaves that column out.
    ChartPairTableReporter(std::string mainPrefix, std::string mainTitle, std::string otherPrefix,
                           std::string otherTitle)
        : mainPrefix_(std::move(mainPrefix)), mainTitle_(std::move(mainTitle)), otherPrefix_(std::move(otherPrefix)),
          otherTitle_(std::move(otherTitle))
    {
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> shown;
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.repetitions > 1)
                times_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
            else
                shown.push_back(run);
        }
        if (!shown.empty())
            benchmark::ConsoleReporter::ReportRuns(shown);
    }
    void PrintTable() const { PrintTable(mainPrefix_, mainTitle_, otherPrefix_, otherTitle_, "Chart frames"); }
    // The same table for other benchmarks (an empty second prefix leaves
    // its column out), under its own heading.
    void PrintTable(const std::string& mainPrefix, const std::string& mainTitle, const std::string& otherPrefix,
                    const std::string& otherTitle, const char* heading) const
    {
        constexpr double kFrame60Hz = 1000.0 / 60, kGoal = 8.0;
        std::printf("\n%s, 1920 x 1080, 16 sets x 20 samples: ms per frame, runs min - max and median;\n"
                    "the 60 Hz frame (%.1f ms) is the reference, goal under %.0f ms\n", heading, kFrame60Hz, kGoal);
        std::printf("%-18s %17s %8s %10s %12s\n", "pair", (mainTitle + " min - max").c_str(), "median", "of 60 Hz",
                    otherPrefix.empty() ? "" : (otherTitle + " median").c_str());
        int over = 0, pairs = 0;
        for (const ChartPair& pair : ChartPairs()) {
            const std::vector<double> main = Sorted(mainPrefix + pair.name);
            const std::vector<double> other = otherPrefix.empty() ? std::vector<double>() : Sorted(otherPrefix + pair.name);
            if (main.empty())
                continue;
            ++pairs;
            const double median = Median(main);
            over += main.back() >= kGoal ? 1 : 0;
            std::printf("%-18s %7.2f - %7.2f %8.2f %9.0f %%", pair.name.c_str(), main.front(), main.back(), median,
                        100 * median / kFrame60Hz);
            if (!other.empty())
                std::printf(" %12.2f", Median(other));
            std::printf("\n");
        }
        if (pairs > 0)
            std::printf("pairs with a run at or over %.0f ms: %d of %d\n", kGoal, over, pairs);
    }

private:
    std::vector<double> Sorted(const std::string& name) const
    {
        const auto it = times_.find(name);
        std::vector<double> v = it == times_.end() ? std::vector<double>() : it->second;
        std::sort(v.begin(), v.end());
        return v;
    }
    static double Median(const std::vector<double>& v)
    {
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    std::string mainPrefix_, mainTitle_, otherPrefix_, otherTitle_;
    std::map<std::string, std::vector<double>> times_;
};

// The main() of a chart frame bench: the Qt application object (App) on the
// offscreen platform unless the caller chose another one, the benchmarks,
// then the table and any more the caller prints.
template <typename App>
int RunWithPairTable(int& argc, char** argv, ChartPairTableReporter& reporter,
                     void (*more)(const ChartPairTableReporter&) = nullptr)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintTable();
    if (more)
        more(reporter);
    benchmark::Shutdown();
    return 0;
}
