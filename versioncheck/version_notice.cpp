#include "versioncheck/version_notice.h"

#include <utility>

namespace kestrava {

void VersionNoticeChannel::Open(HWND window, UINT message) {
    const ScopedLock lock(m_Lock);
    m_hWindow = window;
    m_Message = message;
}

void VersionNoticeChannel::Revoke() {
    const ScopedLock lock(m_Lock);
    m_hWindow = nullptr;
    m_Notice.clear();
}

std::string VersionNoticeChannel::TakeNotice() {
    const ScopedLock lock(m_Lock);
    return std::exchange(m_Notice, std::string());
}

bool VersionNoticeChannel::Deliver(std::string notice) {
    // The message is posted under the lock on purpose: PostMessage never waits
    // for the receiving thread, so Revoke cannot deadlock on it, and Revoke
    // becomes a hard barrier. Without it the window could be revoked and
    // destroyed, and its handle reused by another window, between the check
    // and the post.
    const ScopedLock lock(m_Lock);
    if (m_hWindow == nullptr) {
        return false;
    }
    m_Notice = std::move(notice);
    return PostMessageA(m_hWindow, m_Message, 0, 0) != FALSE;
}

}  // namespace kestrava
