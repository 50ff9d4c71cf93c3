// Handing the new-version notice from the version-check worker to the main
// dialog without the worker ever touching the dialog.
//
// The dialog and the worker share one VersionNoticeChannel through
// std::shared_ptr, so it lives as long as either of them needs it:
//   OnInitDialog:       channel->Open(hDlg, WM_VERSION_NOTICE);
//                       StartVersionCheck(channel);
//   WM_VERSION_NOTICE:  text = channel->TakeNotice(); the dialog shows it
//                       (in its notice link) when it is not empty
//   WM_DESTROY:         channel->Revoke();
// Once Revoke has returned, the worker posts nothing more, so a check that
// ends after the dialog has closed changes nothing.
#pragma once

#include <windows.h>

#include <string>

#include "framework/critical_section.h"

namespace kestrava {

// Posted to the dialog when a notice waits in its channel; no parameters.
inline constexpr UINT WM_VERSION_NOTICE = WM_APP + 1;

class VersionNoticeChannel {
public:
    VersionNoticeChannel() = default;
    VersionNoticeChannel(const VersionNoticeChannel&) = delete;
    VersionNoticeChannel& operator=(const VersionNoticeChannel&) = delete;

    // User-interface thread: notices go to this window as this message.
    void Open(HWND window, UINT message = WM_VERSION_NOTICE);
    // User-interface thread, while the window still exists (WM_DESTROY):
    // after this returns no message is posted and a pending notice is gone.
    void Revoke();
    // User-interface thread, on the message: the notice, or "" when there is
    // none (taken already, or revoked).
    std::string TakeNotice();

    // Worker thread: leaves the notice and posts the message, if the channel
    // is open. Returns whether the message was posted.
    bool Deliver(std::string notice);

private:
    CriticalSection m_Lock;
    HWND m_hWindow = nullptr;
    UINT m_Message = 0;
    std::string m_Notice;
};

}  // namespace kestrava
