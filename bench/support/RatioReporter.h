// The console table of Google Benchmark, then for each given pair the ratio of the two runs'
// times (the medians when repetitions were asked for), so that a run reports its own figure.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace benchsupport {

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    struct Pair {
        std::string label;      // printed before the ratio
        std::string numerator;  // benchmark names as the table shows them
        std::string denominator;
    };
    explicit RatioReporter(std::vector<Pair> pairs, bool cpuTime = false);

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

  private:
    const double* Find(const std::string& name) const;

    std::vector<Pair> pairs_;
    bool cpuTime_;
    std::map<std::string, double> times_;
};

// Runs the benchmarks of the program with a RatioReporter over `pairs`.
int RunWithRatios(int argc, char** argv, std::vector<RatioReporter::Pair> pairs,
                  bool cpuTime = false);

}  // namespace benchsupport
