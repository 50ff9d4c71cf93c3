// Speed of the event log reading over a busy machine's log of 100,000
// records (bench/history_log.h, about 20 MB), in records and bytes a
// second, against a baseline in the same run:
//   - walk: only the records' lengths, one record to the next, each length
//     checked at both ends (the least any reader of the buffer does);
//   - check: each record checked where it lies, as the reader checks it;
//   - parse: each record checked and copied out (ParseEventRecord), as the
//     reader did with every record before it copied only those it may keep;
//   - timeline: the reader's work on its buffers, two logs of at most
//     50,000 records each (the scan's limit), the entries kept and sorted;
//   - timeline, all copied: the same with every record copied out first,
//     as the reader did before.
// After Google Benchmark's own output the throughput of each as a ratio of
// the walk's (best CPU time per iteration) is printed.
//
//   history_benchmarks [--benchmark_filter=...] [--benchmark_min_time=...]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "bench/history_log.h"
#include "update/eventlog/change_history.h"
#include "update/eventlog/event_record.h"

namespace {

using kestrava::bench::HistoryLog;

constexpr std::uint32_t kNow = 1'796'267'640;

const HistoryLog& Log() {
    static const HistoryLog log = kestrava::bench::MakeHistoryLog(kNow);
    return log;
}

std::uint32_t Dword(const std::uint8_t* p) {
    std::uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

void SetThroughput(benchmark::State& state, std::size_t nRecords) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * nRecords));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Log().bytes.size()));
}

void Walk(benchmark::State& state) {
    const HistoryLog& log = Log();
    std::size_t nRecords = 0;
    for (auto _ : state) {
        nRecords = 0;
        const std::uint8_t* const data = log.bytes.data();
        const std::size_t size = log.bytes.size();
        for (std::size_t at = 0; at + 4 <= size;) {
            const std::uint32_t cb = Dword(data + at);
            if (cb < 8 || cb > size - at || Dword(data + at + cb - 4) != cb) {
                break;
            }
            at += cb;
            ++nRecords;
        }
        benchmark::DoNotOptimize(nRecords);
    }
    if (nRecords != log.offsets.size()) {
        state.SkipWithError("the walk did not reach every record");
    }
    SetThroughput(state, nRecords);
}

void Check(benchmark::State& state) {
    const HistoryLog& log = Log();
    std::size_t nRecords = 0;
    for (auto _ : state) {
        nRecords = 0;
        for (std::size_t at = 0; at < log.bytes.size();) {
            const kestrava::EventRecordLayout layout =
                kestrava::CheckEventRecord(log.bytes.data() + at, log.bytes.size() - at);
            if (layout.problem != kestrava::EventRecordProblem::None) {
                break;
            }
            benchmark::DoNotOptimize(layout.dwEventId);
            at += layout.cbRecord;
            ++nRecords;
        }
    }
    if (nRecords != log.offsets.size()) {
        state.SkipWithError("the check did not pass every record");
    }
    SetThroughput(state, nRecords);
}

void Parse(benchmark::State& state) {
    const HistoryLog& log = Log();
    std::size_t nRecords = 0;
    for (auto _ : state) {
        nRecords = 0;
        for (std::size_t at = 0; at < log.bytes.size();) {
            const kestrava::ParsedEventRecord parsed = kestrava::ParseEventRecord(log.bytes.data() + at, log.bytes.size() - at);
            if (parsed.problem != kestrava::EventRecordProblem::None) {
                break;
            }
            benchmark::DoNotOptimize(parsed.record.dwEventId);
            at += parsed.cbRecord;
            ++nRecords;
        }
    }
    if (nRecords != log.offsets.size()) {
        state.SkipWithError("the parser did not read every record");
    }
    SetThroughput(state, nRecords);
}

// The reader's work on the log as two logs of at most 50,000 records:
// each record checked, then added in place or, with bCopyAll, read whole
// and added.
void Timeline(benchmark::State& state, bool bCopyAll) {
    const HistoryLog& log = Log();
    std::size_t nRecords = 0;
    std::size_t nEntries = 0;
    for (auto _ : state) {
        nRecords = 0;
        std::vector<kestrava::HistoryEntry> entries;
        std::size_t at = 0;
        for (const char* name : {"System", "Application"}) {
            kestrava::LogScan scan(name, kNow, 30, u"Windows Update");
            while (at < log.bytes.size()) {
                const std::uint8_t* const record = log.bytes.data() + at;
                const kestrava::EventRecordLayout layout = kestrava::CheckEventRecord(record, log.bytes.size() - at);
                if (layout.problem != kestrava::EventRecordProblem::None) {
                    scan.SetDamaged(layout.problem);
                    break;
                }
                at += layout.cbRecord;
                const bool bMore = bCopyAll ? scan.Add(kestrava::ReadEventRecord(record, layout)) : scan.Add(record, layout);
                if (!bMore) {
                    break;
                }
            }
            nRecords += scan.Search().nScanned;
            for (kestrava::HistoryEntry& entry : scan.Entries()) {
                entries.push_back(std::move(entry));
            }
        }
        kestrava::SortNewestFirst(entries);
        nEntries = entries.size();
        benchmark::DoNotOptimize(entries.data());
    }
    if (nRecords != log.offsets.size() || nEntries != log.nUpdateServiceChanges + log.nKestravaEvents) {
        state.SkipWithError("the timeline did not keep what the log holds");
    }
    SetThroughput(state, nRecords);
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
            auto [it, inserted] = m_seconds.emplace(run.benchmark_name(), seconds);
            if (!inserted) it->second = std::min(it->second, seconds);
        }
    }

    void PrintRatios() const {
        const double walk = Seconds("walk");
        if (walk <= 0) return;
        const double records = double(Log().offsets.size());
        const double megabytes = double(Log().bytes.size()) / 1e6;
        std::printf("\n%zu records, %.1f MB\n%-21s %12s %14s %10s %12s\n", Log().offsets.size(), megabytes, "case",
                    "ms", "records/s", "MB/s", "x the walk");
        for (const char* name : {"walk", "check", "parse", "timeline", "timeline, all copied"}) {
            const double seconds = Seconds(name);
            if (seconds <= 0) continue;
            std::printf("%-21s %12.2f %14.0f %10.0f %12.2f\n", name, seconds * 1e3, records / seconds,
                        megabytes / seconds, walk / seconds);
        }
    }

private:
    double Seconds(const std::string& name) const {
        const auto it = m_seconds.find(name);
        return it == m_seconds.end() ? 0.0 : it->second;
    }

    std::map<std::string, double> m_seconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("walk", Walk)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("check", Check)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("parse", Parse)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("timeline", Timeline, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("timeline, all copied", Timeline, true)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
#if !defined(__OPTIMIZE__) || defined(__SANITIZE_ADDRESS__)
    std::printf("note: this build is not optimised or runs under sanitizers; build a Release folder for real ratios\n");
#endif
    Log();  // made before the first measurement
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
