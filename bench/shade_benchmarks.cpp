// Speed of the shade patterns against two baselines measured in the same
// run on a buffer of the same size:
//   - the serial chain: the bare grain generator taking the same number of
//     draws one after another (what the patterns cost before their grain
//     ran in lanes);
//   - memset: writing the buffer once, the physical limit of any pattern.
// After the usual Google Benchmark output the ratios (pattern time / baseline
// time, best CPU time per iteration of each) are printed.
//
//   shade_benchmarks [--grain_engine=sse2|avx2|avx512] [--benchmark_filter=...] [--benchmark_min_time=...]
//
// The patterns use the widest grain engine the machine has unless
// --grain_engine names another (sse2 is what every supported machine has).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "shade/grain_runs.h"
#include "shade/palette_bitmap.h"
#include "shade/shade_patterns.h"

namespace {

const ShadeColors kGrey = {kestrava::MakeRgb(160, 160, 160), kestrava::MakeRgb(240, 240, 240),
                           kestrava::MakeRgb(255, 255, 255)};

constexpr int kLooks = -100;  // the button look set instead of a background

struct Case {
    std::string name;
    int kind;
    int width, height;

    long Draws() const {
        const long pixels = long(width) * height;
        if (kind == SHADE_BEVEL) return 2 * pixels;
        if (kind == SHADE_HAIRLINES) return 800 + pixels;
        return pixels;
    }
    std::size_t Bytes() const {
        const std::size_t rowBytes = (std::size_t(width) + 3) / 4 * 4;
        return rowBytes * std::size_t(height);
    }
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    // The main dialog's client area at 96 DPI, and a 4K screen.
    const int sizes[][2] = {{515, 353}, {3840, 2160}};
    for (const auto& size : sizes) {
        for (int kind : {1, 2, 3, 4, 5, 6, 7, 8, 0}) {
            const std::string kindName = kind == 0 ? "noise" : "kind" + std::to_string(kind);
            cases.push_back({kindName + "/" + std::to_string(size[0]) + "x" + std::to_string(size[1]), kind, size[0],
                             size[1]});
        }
    }
    cases.push_back({"looks/164x42", kLooks, 164, 42});
    return cases;
}

// The pattern's pixels into a bitmap made once (a paint also creates the
// bitmap and writes its palette; that cost is the same with any grain).
// The look set is built whole, as a button does.
void Pattern(benchmark::State& state, const Case& c) {
    CPaletteBitmap bitmap;
    FillShadeBackground(bitmap, c.kind, c.width, c.height, kGrey);
    ShadeLooks looks;
    for (auto _ : state) {
        if (c.kind == kLooks) {
            BuildShadeLooks(looks, c.width, c.height, 4, kGrey);
            benchmark::DoNotOptimize(looks.pressed.GetBits());
        } else {
            FillShadePixels(bitmap, c.kind);
            benchmark::DoNotOptimize(bitmap.GetBits());
        }
        benchmark::ClobberMemory();
    }
}

// The serial chain: the first pass over the buffer sets, later passes add,
// as kind 7 does.
void SerialChain(benchmark::State& state, const Case& c) {
    const std::size_t size = std::size_t(c.width) * std::size_t(c.height);
    std::vector<std::uint8_t> buffer(size);
    for (auto _ : state) {
        GrainGenerator grain = ThreadGrainGenerator();
        std::uint8_t* out = buffer.data();
        long left = c.Draws();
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
}

void Memset(benchmark::State& state, const Case& c) {
    std::vector<std::uint8_t> buffer(c.Bytes());
    int value = 0;
    for (auto _ : state) {
        std::memset(buffer.data(), ++value, buffer.size());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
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
        std::printf("\n%-18s %12s %12s %12s %10s %10s\n", "case", "pattern us", "serial us", "memset us",
                    "/serial", "/memset");
        for (const Case& c : cases) {
            const double pattern = Seconds(c.name + "/pattern");
            const double serial = Seconds(c.name + "/serial_chain");
            const double memset = Seconds(c.name + "/memset");
            if (pattern <= 0 || serial <= 0 || memset <= 0) continue;
            std::printf("%-18s %12.1f %12.1f %12.1f %10.2f %10.2f\n", c.name.c_str(), pattern * 1e6, serial * 1e6,
                        memset * 1e6, pattern / serial, pattern / memset);
        }
    }

private:
    double Seconds(const std::string& name) const {
        const auto it = m_Seconds.find(name);
        return it == m_Seconds.end() ? 0.0 : it->second;
    }

    std::map<std::string, double> m_Seconds;
};

}  // namespace

// Takes --grain_engine=... out of the arguments and sets that engine.
bool ChooseEngine(int& argc, char** argv) {
    const std::string prefix = "--grain_engine=";
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string name = argument.substr(prefix.size());
        const GrainEngine engine = name == "sse2"     ? GrainEngine::Sse2
                                   : name == "avx2"   ? GrainEngine::Avx2
                                   : name == "avx512" ? GrainEngine::Avx512
                                                      : GrainEngine::Portable;
        if (!GrainEngineAvailable(engine) || engine == GrainEngine::Portable) {
            std::printf("grain engine %s is not available here\n", name.c_str());
            return false;
        }
        SetGrainEngine(engine);
        for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        break;
    }
    return true;
}

int main(int argc, char** argv) {
    if (!ChooseEngine(argc, argv)) return 1;
    const std::vector<Case> cases = Cases();
    for (const Case& c : cases) {
        benchmark::RegisterBenchmark((c.name + "/pattern").c_str(), Pattern, c)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((c.name + "/serial_chain").c_str(), SerialChain, c)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((c.name + "/memset").c_str(), Memset, c)->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
#if !defined(__OPTIMIZE__) || defined(__SANITIZE_ADDRESS__)
    std::printf("note: this build is not optimised or runs under sanitizers; build a Release folder for real ratios\n");
#endif
    const GrainEngine engine = SetGrainEngine(BestGrainEngine());
    SetGrainEngine(engine);
    std::printf("grain engine: %s\n", GrainEngineName(engine));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(cases);
    benchmark::Shutdown();
    return 0;
}
