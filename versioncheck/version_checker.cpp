/*
 * Downloads the version document, scans it and reports a differing version, either directly to a
 * caller or from a worker thread. StartVersionCheck packs the channel and server into a heap job,
 * VersionCheckThread runs CheckForUpdates with it, and a notice goes out through the channel. The
 * downloaded bytes travel in the process-wide szVersionData, so two checks must not overlap.
 */
#include "versioncheck/version_checker.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/trace.h"
#include "framework/worker_thread.h"
#include "versioncheck/current_version.h"

namespace kestrava {
namespace {

constexpr char kOperation[] = "CheckForUpdates";

// Only SameVersion and NewVersion use versionText here.
void TraceScan(const VersionScanResult& scan) {
    switch (scan.outcome) {
        case VersionScanOutcome::NothingReceived:
            KTRACE("%s - Failed to receive version data from server", kOperation);
            return;
        case VersionScanOutcome::ProductNotFound:
            KTRACE("%s - Product is not found in the version data", kOperation);
            return;
        case VersionScanOutcome::VersionElementNotFound:
            KTRACE("%s - 'Version element' is not found in the version data", kOperation);
            return;
        case VersionScanOutcome::ImproperVersionTags:
            KTRACE("%s - Version tags are improper in the version data", kOperation);
            return;
        case VersionScanOutcome::SameVersion:
            KTRACE("%s - Found version information %s", kOperation, scan.versionText.c_str());
            KTRACE("%s - Latest version %s matches with current version %s", kOperation,
                   scan.versionText.c_str(), CURRENT_VERSION);
            return;
        case VersionScanOutcome::NewVersion:
            KTRACE("%s - Found version information %s", kOperation, scan.versionText.c_str());
            return;
    }
}

}  // namespace

bool CheckForUpdates(char (&szVersion)[kVersionTextCapacity]) {
    return CheckForUpdates(DefaultVersionServer(), szVersion);
}

bool CheckForUpdates(const VersionServer& server, char (&szVersion)[kVersionTextCapacity]) {
    KTRACE("%s entered", kOperation);
    // Emptied before any work, so each false return leaves an empty string.
    szVersion[0] = '\0';

    // The download leaves this alone when it fails early; zero then gives the scan an empty view
    // instead of bytes from an earlier download.
    DWORD receivedSize = 0;
    GetVersionDataFromServer(server, receivedSize);
    const VersionScanResult scan = ScanVersionData(std::string_view(szVersionData, receivedSize));
    TraceScan(scan);
    if (scan.outcome != VersionScanOutcome::NewVersion) {
        return false;
    }
    // At most 8 characters by the scan's rule; the copy is bounded anyway.
    const std::size_t length = std::min(scan.versionText.size(), kVersionTextCapacity - 1);
    // Copies no terminator, hence the explicit zero after it; the bound keeps one byte free for
    // that.
    std::memcpy(szVersion, scan.versionText.data(), length);
    szVersion[length] = '\0';
    return true;
}

unsigned __stdcall VersionCheckThread(void* param) {
    // Ownership is taken first, so the job is freed on either path.
    const std::unique_ptr<VersionCheckJob> job(static_cast<VersionCheckJob*>(param));
    char szVersion[kVersionTextCapacity];
    // A job without a channel still runs the check, but its result is dropped.
    if (CheckForUpdates(job->server, szVersion) && job->channel) {
        job->channel->Deliver(FormatVersionNotice(szVersion));
    }
    return 0;
}

bool StartVersionCheck(std::shared_ptr<VersionNoticeChannel> channel) {
    return StartVersionCheck(std::move(channel), DefaultVersionServer());
}

bool StartVersionCheck(std::shared_ptr<VersionNoticeChannel> channel, VersionServer server) {
    auto job = std::make_unique<VersionCheckJob>(VersionCheckJob{std::move(channel), std::move(server)});
    // The job is only lent here; if the thread does not start, the unique_ptr still owns it and
    // frees it.
    if (!BeginWorkerThread(&VersionCheckThread, job.get(), THREAD_PRIORITY_NORMAL)) {
        return false;
    }
    // The worker may already have deleted the job, so nothing after the start may read through
    // this pointer.
    static_cast<void>(job.release());  // the worker owns it now
    return true;
}

}  // namespace kestrava
