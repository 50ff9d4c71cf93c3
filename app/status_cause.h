// What set the Windows Update service back to start, read for the status
// tip off the user-interface thread: the System log may take a while, and
// the window's start does not wait for it.
#pragma once

#include <windows.h>

#include <memory>

#include "versioncheck/version_notice.h"

namespace kestrava {

// Posted to the dialog when the sentence waits in its channel.
inline constexpr UINT WM_STATUS_CAUSE = WM_APP + 2;

// Reads the machine's status on a worker thread; where the policy turns
// updates off while the service is set to start, delivers the note's
// sentence (with the last start-type change the System log records, or
// that it holds none) through the channel; otherwise an empty one.
bool StartStatusCauseRead(std::shared_ptr<VersionNoticeChannel> channel);

}  // namespace kestrava
