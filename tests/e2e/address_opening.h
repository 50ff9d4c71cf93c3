// The prefix's web browser replaced by the address recorder for one test:
// the http handler names the recorder, which notes which process started it
// and with what address. The handler and the record are put back afterwards.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace kestrava::e2e {

// One start of the handler: the file name of its parent process and the
// command line it was given.
struct OpenedAddress {
    std::string parent;
    std::string commandLine;
};

class RecordingBrowser {
public:
    RecordingBrowser();
    ~RecordingBrowser();
    RecordingBrowser(const RecordingBrowser&) = delete;
    RecordingBrowser& operator=(const RecordingBrowser&) = delete;

    // The handler is in place.
    bool Installed() const { return m_installed; }

    // Waits (bounded, generously: the desktop starts it) for the first start
    // of the handler since the last Clear.
    std::optional<OpenedAddress> WaitForOpening() const;
    // Whether the handler has been started since the last Clear. Alone it
    // proves no absence: a start asked for a moment ago may still be on its
    // way. For that, have a later start of one's own arrive (WaitForOpening),
    // then WaitUntilNoneRunning, then read Openings.
    bool WasStarted() const;
    // Every start since the last Clear whose line is complete, in order.
    std::vector<OpenedAddress> Openings() const;
    // Waits (bounded) until no copy of the handler runs: every start made
    // so far has written its line.
    bool WaitUntilNoneRunning() const;
    void Clear() const;

private:
    std::wstring m_recordFile;
    std::optional<std::wstring> m_previousCommand;
    bool m_installed = false;
};

}  // namespace kestrava::e2e
