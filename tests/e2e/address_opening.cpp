#include "tests/e2e/address_opening.h"

#include <chrono>
#include <cstdio>

#include "tests/e2e/bounded_wait.h"
#include "tests/e2e/kestrava_app_driver.h"

namespace kestrava::e2e {
namespace {

constexpr wchar_t kHandlerKey[] = L"Software\\Classes\\http\\shell\\open\\command";

std::optional<std::wstring> ReadDefault() {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kHandlerKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    wchar_t value[2048] = {};
    DWORD size = sizeof value - sizeof(wchar_t);
    DWORD type = 0;
    const LONG read = ::RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    ::RegCloseKey(key);
    if (read != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(value);
}

bool WriteDefault(const std::wstring& command) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kHandlerKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return false;
    }
    const LONG written =
        ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                         static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
    return written == ERROR_SUCCESS;
}

}  // namespace

RecordingBrowser::RecordingBrowser() : m_recordFile(BesideThisProgram(L"opened.txt")) {
    Clear();
    m_previousCommand = ReadDefault();
    m_installed = WriteDefault(L"\"" + BesideThisProgram(L"address_recorder.exe") + L"\" \"%1\"");
}

RecordingBrowser::~RecordingBrowser() {
    if (m_previousCommand) {
        WriteDefault(*m_previousCommand);
    } else {
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, kHandlerKey);
    }
    Clear();
}

void RecordingBrowser::Clear() const {
    ::DeleteFileW(m_recordFile.c_str());
}

bool RecordingBrowser::WasStarted() const {
    return ::GetFileAttributesW(m_recordFile.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<OpenedAddress> RecordingBrowser::WaitForOpening() const {
    std::string line;
    const bool seen = WaitUntil(
        [&] {
            FILE* in = _wfopen(m_recordFile.c_str(), L"rb");
            if (in == nullptr) {
                return false;
            }
            char buffer[4096] = {};
            const bool got = std::fgets(buffer, sizeof buffer, in) != nullptr;
            std::fclose(in);
            line = buffer;
            // Complete once the line's end is there.
            if (!got || line.empty() || line.back() != '\n') {
                return false;
            }
            line.pop_back();
            return true;
        },
        std::chrono::seconds(30));
    if (!seen) {
        return std::nullopt;
    }
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) {
        return OpenedAddress{line, ""};
    }
    return OpenedAddress{line.substr(0, tab), line.substr(tab + 1)};
}

}  // namespace kestrava::e2e
