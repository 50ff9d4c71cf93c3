// Speed of the shade patterns against the limit they cannot beat: the bare
// grain generator taking the same number of draws into a buffer of the same
// size. Each case runs both in the same process; after the run the ratios
// (pattern time / limit time) are printed.
//
//   shade_benchmarks [--benchmark_filter=...] [--benchmark_min_time=...]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "shade/palette_bitmap.h"
#include "shade/shade_patterns.h"

namespace {

const ShadeColors kGrey = {kestrava::MakeRgb(160, 160, 160), kestrava::MakeRgb(240, 240, 240),
                           kestrava::MakeRgb(255, 255, 255)};

struct Case {
    std::string name;
    int kind;  // 0: the button look set instead of a background
    int width, height;
    long draws;  // per call of the pattern
};

std::vector<Case> Cases() {
    return {
        // The main dialog's client area at 96 DPI, and a 4K screen.
        {"kind6/515x353", SHADE_DIAGONAL, 515, 353, 515L * 353},
        {"kind7/515x353", SHADE_BEVEL, 515, 353, 2L * 515 * 353},
        {"kind6/3840x2160", SHADE_DIAGONAL, 3840, 2160, 3840L * 2160},
        {"kind7/3840x2160", SHADE_BEVEL, 3840, 2160, 2L * 3840 * 2160},
        {"looks/164x42", 0, 164, 42, 164L * 42},
    };
}

void Pattern(benchmark::State& state, const Case& c) {
    CPaletteBitmap bitmap;
    ShadeLooks looks;
    for (auto _ : state) {
        if (c.kind == 0) {
            BuildShadeLooks(looks, c.width, c.height, 4, kGrey);
            benchmark::DoNotOptimize(looks.pressed.GetBits());
        } else {
            FillShadeBackground(bitmap, c.kind, c.width, c.height, kGrey);
            benchmark::DoNotOptimize(bitmap.GetBits());
        }
        benchmark::ClobberMemory();
    }
    state.counters["draws"] = benchmark::Counter(double(c.draws), benchmark::Counter::kIsIterationInvariantRate);
}

// The grain alone: the first pass over the buffer sets, later passes add,
// as kind 7 does.
void GrainLimit(benchmark::State& state, const Case& c) {
    const std::size_t size = std::size_t(c.width) * std::size_t(c.height);
    std::vector<std::uint8_t> buffer(size);
    for (auto _ : state) {
        GrainGenerator grain = ThreadGrainGenerator();
        std::uint8_t* out = buffer.data();
        long left = c.draws;
        for (std::size_t i = 0; i < size && left > 0; ++i, --left) out[i] = static_cast<std::uint8_t>(grain.Grain());
        while (left > 0) {
            for (std::size_t i = 0; i < size && left > 0; ++i, --left) {
                out[i] = static_cast<std::uint8_t>(out[i] + grain.Grain());
            }
        }
        ThreadGrainGenerator() = grain;
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.counters["draws"] = benchmark::Counter(double(c.draws), benchmark::Counter::kIsIterationInvariantRate);
}

// Prints as usual and keeps the best CPU time per iteration of every
// benchmark: CPU time, because the machine is shared and wall time counts
// other processes' work too.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred) continue;
            const double seconds = run.cpu_accumulated_time / double(run.iterations);
            auto [it, inserted] = m_Seconds.emplace(run.benchmark_name(), seconds);
            if (!inserted) it->second = std::min(it->second, seconds);
        }
    }

    void PrintRatios(const std::vector<Case>& cases) const {
        std::printf("\n%-18s %14s %14s %8s\n", "case", "pattern cpu us", "limit cpu us", "ratio");
        for (const Case& c : cases) {
            const auto pattern = m_Seconds.find(c.name + "/pattern");
            const auto limit = m_Seconds.find(c.name + "/grain_limit");
            if (pattern == m_Seconds.end() || limit == m_Seconds.end()) continue;
            std::printf("%-18s %14.1f %14.1f %8.2f\n", c.name.c_str(), pattern->second * 1e6, limit->second * 1e6,
                        pattern->second / limit->second);
        }
    }

private:
    std::map<std::string, double> m_Seconds;
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<Case> cases = Cases();
    for (const Case& c : cases) {
        benchmark::RegisterBenchmark((c.name + "/pattern").c_str(), Pattern, c)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((c.name + "/grain_limit").c_str(), GrainLimit, c)->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
#if !defined(__OPTIMIZE__) || defined(__SANITIZE_ADDRESS__)
    std::printf("note: this build is not optimised or runs under sanitizers; build a Release folder for real ratios\n");
#endif
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(cases);
    benchmark::Shutdown();
    return 0;
}
