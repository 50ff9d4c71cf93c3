// What the "Update settings" dialog shows, read off the user-interface
// thread: the service manager's answer and the other policy sources (files
// of Group Policy) may take a while, and the dialog opens without waiting.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "update/sources/policy_sources.h"
#include "update/status/machine_facts.h"
#include "versioncheck/version_notice.h"

namespace kestrava {

// Posted to the dialog when the reading waits in its channel.
inline constexpr UINT WM_SETTINGS_READ = WM_APP + 3;

struct SettingsReading {
    StatusReport report;
    std::vector<PolicySource> sources;
};

// Reads it now, on this thread.
SettingsReading ReadSettings();

// Shared by the dialog and the worker: the worker fills the reading, then
// delivers its mark through the channel; the dialog takes the mark on the
// message and only then reads the reading. Once the dialog revoked the
// channel, a late worker posts nothing.
struct SettingsReadJob {
    VersionNoticeChannel channel;
    SettingsReading reading;

    // User-interface thread, on WM_SETTINGS_READ: whether this job's reading
    // is there (a message of a job revoked since finds none).
    bool TakeReading();
};

// Starts the read on a worker thread; false when no thread could be started.
bool StartSettingsRead(std::shared_ptr<SettingsReadJob> job);

}  // namespace kestrava
