/*
 * Reads the status report and the policy sources into one reading, either directly or on a worker
 * that keeps the shared job alive through a reference of its own until the reading is delivered.
 */
#include "app/settings_reading.h"

#include "framework/worker_thread.h"
#include "update/sources/policy_sources_reader.h"
#include "update/status/machine_facts_reader.h"

namespace kestrava {

namespace {

constexpr char kReadMark[] = "read";

unsigned __stdcall SettingsReadThread(void* param) {
    const std::unique_ptr<std::shared_ptr<SettingsReadJob>> job(static_cast<std::shared_ptr<SettingsReadJob>*>(param));
    (*job)->reading = ReadSettings();
    // Posted under the channel's lock, after the reading is complete.
    (*job)->channel.Deliver(kReadMark);
    return 0;
}

}  // namespace

SettingsReading ReadSettings() {
    SettingsReading reading;
    reading.report = ReadStatusReport();
    reading.sources = ReadPolicySources();
    return reading;
}

bool SettingsReadJob::TakeReading() {
    return channel.TakeNotice() == kReadMark;
}

bool StartSettingsRead(std::shared_ptr<SettingsReadJob> job) {
    auto owned = std::make_unique<std::shared_ptr<SettingsReadJob>>(std::move(job));
    // Ownership passes only after a successful start: on failure no worker runs, and owned frees
    // the extra reference on return.
    if (!BeginWorkerThread(&SettingsReadThread, owned.get())) {
        return false;
    }
    static_cast<void>(owned.release());  // the worker owns it now
    return true;
}

}  // namespace kestrava
