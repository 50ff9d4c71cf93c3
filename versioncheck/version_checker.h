// The version check: once per run, on a worker thread, download the maker's
// version document, compare this product's published version with
// CURRENT_VERSION and, when they differ, hand a download notice to the dialog.
// Every failure is silent: no notice, no message, no retry.
#pragma once

#include <windows.h>

#include <memory>

#include "versioncheck/version_download.h"
#include "versioncheck/version_notice.h"
#include "versioncheck/version_scan.h"

namespace kestrava {

// Downloads and scans the version document. Returns true when the published
// version text differs from CURRENT_VERSION, with that text in szVersion;
// otherwise false, with szVersion empty.
bool CheckForUpdates(char (&szVersion)[kVersionTextCapacity]);
bool CheckForUpdates(const VersionServer& server, char (&szVersion)[kVersionTextCapacity]);

// What one worker needs; the worker owns it and frees it when it ends.
struct VersionCheckJob {
    std::shared_ptr<VersionNoticeChannel> channel;
    VersionServer server;
};

// The worker's thread procedure. param: a VersionCheckJob made with new.
// Runs CheckForUpdates and delivers "New Version %s is Available, Download
// Now" through the job's channel when a different version is published.
unsigned __stdcall VersionCheckThread(void* param);

// Starts the check on a detached worker thread and returns at once; nothing
// waits for the worker. Returns false when the thread could not be started.
bool StartVersionCheck(std::shared_ptr<VersionNoticeChannel> channel);
bool StartVersionCheck(std::shared_ptr<VersionNoticeChannel> channel, VersionServer server);

}  // namespace kestrava
