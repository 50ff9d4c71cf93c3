// A busy machine's event log as ReadEventLogW hands it over: 100,000
// records back to back, newest first, about 20 MB. Mostly what every log
// holds (services starting and stopping, other sources' events with long
// texts), 7 % start-type changes of several services (a few of them the
// Windows Update service's), 3 % Kestrava's own events, and a few records
// larger than the reader's first buffer. Every record lies within the last
// 30 days of now. Header only and portable: the native benchmark and the
// one under Wine build the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/event_record_bytes.h"

namespace kestrava::bench {

inline constexpr std::size_t kHistoryLogRecords = 100000;

struct HistoryLog {
    std::vector<std::uint8_t> bytes;    // the records back to back
    std::vector<std::size_t> offsets;   // where each record starts
    std::size_t nUpdateServiceChanges = 0;  // the records the status keeps
    std::size_t nKestravaEvents = 0;        // and those the history keeps besides
};

namespace history_log_detail {

inline test::RecordSpec ServiceStartChange(std::size_t i) {
    static const char* const kServices[][2] = {
        {"Print Spooler", "Spooler"},
        {"Background Intelligent Transfer Service", "BITS"},
        {"Windows Search", "WSearch"},
        {"Delivery Optimization", "DoSvc"},
        {"Windows Update", "wuauserv"},
        {"Windows Modules Installer", "TrustedInstaller"},
        {"Update Orchestrator Service", "UsoSvc"},
    };
    static const char* const kStartTypes[] = {"auto start", "demand start", "disabled"};
    test::RecordSpec spec;
    const auto& service = kServices[i % 7];
    spec.sid = test::LocalSystemSid();
    spec.strings = {service[0], kStartTypes[i % 3], kStartTypes[(i + 1) % 3], service[1]};
    return spec;
}

inline test::RecordSpec KestravaEvent(std::size_t i, std::uint32_t dwTime) {
    static const char* const kActions[] = {"disable", "enable", "defaults"};
    test::RecordSpec spec = test::KestravaEventSpec(dwTime, kActions[i % 3], "demand start", "disabled");
    // Now and then the guard's back-off warning, which the history leaves out.
    if (i % 5 == 4) {
        spec.dwEventId = 0x800003F0;
    }
    return spec;
}

inline test::RecordSpec OtherEvent(std::size_t i) {
    test::RecordSpec spec;
    switch (i % 4) {
    case 0:  // a service entered a state
        spec.dwEventId = 7036 | 0x40000000;
        spec.strings = {"Windows Error Reporting Service", i % 8 == 0 ? "running" : "stopped"};
        break;
    case 1:  // the event log service itself
        spec.source = "EventLog";
        spec.dwEventId = 6013 | 0x40000000;
        spec.strings = {"4711", "3600", "W. Europe Standard Time"};
        break;
    case 2:  // a driver's warning
        spec.source = "Microsoft-Windows-Kernel-PnP";
        spec.dwEventId = 219 | 0x80000000;
        spec.wType = 2;
        spec.strings = {"\\Driver\\WudfRd", "ACPI\\PNP0C0A\\1"};
        break;
    default:  // another program's event with a longer text
        spec.source = "Application Error";
        spec.dwEventId = 1000 | 0xC0000000;
        spec.wType = 1;
        spec.strings = {"backupagent.exe", "12.4.1.7", "ntdll.dll", "c0000005", "00000000000a1f3b"};
        break;
    }
    return spec;
}

}  // namespace history_log_detail

// The log of records newest first, the newest written at now, the rest
// 20 seconds apart (23 days in all).
inline HistoryLog MakeHistoryLog(std::uint32_t now) {
    using namespace history_log_detail;
    HistoryLog log;
    log.bytes.reserve(21u << 20);
    log.offsets.reserve(kHistoryLogRecords);
    for (std::size_t i = 0; i < kHistoryLogRecords; ++i) {
        const auto dwTime = static_cast<std::uint32_t>(now - 20 * i);
        test::RecordSpec spec;
        const std::size_t slot = i % 100;
        if (slot < 7) {
            spec = ServiceStartChange(i / 100 * 7 + slot);
            log.nUpdateServiceChanges += spec.strings[3] == std::string("wuauserv") ? 1 : 0;
        } else if (slot < 10) {
            spec = KestravaEvent(i / 100 * 3 + slot - 7, dwTime);
            log.nKestravaEvents += spec.dwEventId == 0x800003F0 ? 0 : 1;
        } else {
            spec = OtherEvent(i);
        }
        if (i % 20000 == 10050) {
            // A program's crash report: one text of 100 KB, larger than a
            // first read's buffer.
            spec = OtherEvent(3);
            spec.strings.back() = std::string(50000, 'x');
        }
        spec.computer = "PC-0417";
        spec.dwRecordNumber = static_cast<std::uint32_t>(kHistoryLogRecords - i);
        spec.dwTime = dwTime;
        const std::vector<std::uint8_t> record = test::RecordBytes(spec);
        log.offsets.push_back(log.bytes.size());
        log.bytes.insert(log.bytes.end(), record.begin(), record.end());
    }
    return log;
}

}  // namespace kestrava::bench
