// Runs the benchmarks that the filter names once, or in rounds: with --rounds=N, each of them runs once in each of N
// rounds, one after another in the order in which they are registered, so that a figure and its floor, registered side
// by side, are measured close together in time. The JSON report lists the runs in the order in which they were made.

#include <benchmark/benchmark.h>

#include <charconv>
#include <string_view>
#include <utility>

namespace {

constexpr std::string_view kRoundsFlag = "--rounds=";

/// Takes --rounds=N out of the arguments, which google-benchmark would reject, and gives N, or 1 without it.
int TakeRounds(int& argc, char** argv) {
    int rounds = 1;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument{argv[i]};
        if (argument.starts_with(kRoundsFlag)) {
            const auto value = argument.substr(kRoundsFlag.size());
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), rounds);
            if (error != std::errc{} || end != value.data() + value.size() || rounds < 1) return 0;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return rounds;
}

/// One report for all the rounds: the context once, then every run, then the end.
class RoundsReporter : public benchmark::JSONReporter {
public:
    bool ReportContext(const Context& context) override {
        return std::exchange(started_, true) || JSONReporter::ReportContext(context);
    }
    void Finalize() override {}
    void End() { JSONReporter::Finalize(); }

private:
    bool started_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = TakeRounds(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (rounds == 0 || benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (rounds == 1) {
        benchmark::RunSpecifiedBenchmarks();
    } else {
        RoundsReporter reporter;
        for (int round = 0; round < rounds; ++round) benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.End();
    }
    benchmark::Shutdown();
}
