// Sets the machine's WinHTTP proxy the way an administrator's
// `netsh winhttp set proxy` does (WinHttpSetDefaultProxyConfiguration, which
// stores the WinHttpSettings value), and puts the previous setting back at
// scope end. 64-bit Windows keeps one setting per registry view (the 32-bit
// programs read theirs through SysWOW64's netsh); both views get the proxy.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace kestrava::e2e {

class MachineWinHttpProxy {
public:
    // proxy as netsh takes it, e.g. L"127.0.0.1:8080".
    explicit MachineWinHttpProxy(const std::wstring& proxy);
    ~MachineWinHttpProxy();
    MachineWinHttpProxy(const MachineWinHttpProxy&) = delete;
    MachineWinHttpProxy& operator=(const MachineWinHttpProxy&) = delete;

    // Whether the proxy is set in both views.
    bool IsSet() const { return m_set; }

private:
    // The stored value of one view before the test; nullopt when absent.
    std::optional<std::vector<BYTE>> m_saved64;
    std::optional<std::vector<BYTE>> m_saved32;
    bool m_set = false;
};

}  // namespace kestrava::e2e
