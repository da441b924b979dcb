/*
 * Collects one time per benchmark name while the normal console table is printed, then prints the
 * requested ratios once all runs have ended. RunWithRatios ties this together, and the ratios come
 * from Finalize, which the library calls after the last report.
 */
#include "bench/support/RatioReporter.h"

#include <cstdio>

namespace benchsupport {

RatioReporter::RatioReporter(std::vector<Pair> pairs, bool cpuTime)
    : pairs_(std::move(pairs)), cpuTime_(cpuTime) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    // Repetitions share one name, so the last one overwrites the others; aggregates such as the
    // median arrive under a suffixed name of their own.
    for (const auto& r : runs)
        times_[r.benchmark_name()] = cpuTime_ ? r.GetAdjustedCPUTime() : r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
}

const double* RatioReporter::Find(const std::string& name) const {
    // The median wins when there is one; a run without repetitions has only the plain name.
    for (const std::string& n : {name + "_median", name}) {
        auto it = times_.find(n);
        if (it != times_.end()) return &it->second;
    }
    return nullptr;
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    for (const Pair& p : pairs_) {
        const double* a = Find(p.numerator);
        const double* b = Find(p.denominator);
        // A pair with a run filtered out on the command line, or with a zero denominator, prints
        // nothing. Times of 3.0 and 2.0 print "1.50x".
        if (a && b && *b > 0) std::printf("%s: %.2fx\n", p.label.c_str(), *a / *b);
    }
}

int RunWithRatios(int argc, char** argv, std::vector<RatioReporter::Pair> pairs, bool cpuTime) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(std::move(pairs), cpuTime);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchsupport
