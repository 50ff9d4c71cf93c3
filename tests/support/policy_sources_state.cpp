/*
 * Snapshots a file or a registry tree when a guard is constructed and replays the snapshot when it
 * is destroyed. An empty optional means there was nothing to save, so the destructor then deletes
 * without writing back. File contents pass through ReadWholeFile and WriteWholeFile as raw bytes,
 * and single registry values through SetRegistryValue, which takes sizes in bytes.
 */
#include "tests/support/policy_sources_state.h"

namespace kestrava::test {

namespace {

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::wstring& path) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    DWORD dwRead = 0;
    // At the end of the file ReadFile succeeds with 0 bytes, which ends the loop. An empty file
    // thus gives an empty vector, distinct from the nullopt of a file that cannot be opened.
    while (::ReadFile(file, chunk, sizeof chunk, &dwRead, nullptr) && dwRead > 0) {
        bytes.insert(bytes.end(), chunk, chunk + dwRead);
    }
    ::CloseHandle(file);
    return bytes;
}

bool WriteWholeFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
    const HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD dwWritten = 0;
    // CREATE_ALWAYS has already cut the file to zero length, so with no bytes there is nothing
    // left to write.
    const bool ok = bytes.empty() || (::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &dwWritten,
                                                  nullptr) &&
                                      dwWritten == bytes.size());
    ::CloseHandle(file);
    return ok;
}

bool SetRegistryValue(const std::wstring& path, const wchar_t* name, DWORD dwType, const void* data, DWORD size) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE | kRegistryView, nullptr,
                          &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const bool ok = ::RegSetValueExW(key, name, 0, dwType, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
    ::RegCloseKey(key);
    return ok;
}

}  // namespace

std::wstring SystemFolder() {
    wchar_t path[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
    // When the buffer is too small the call returns the size it needs, not a length, and path
    // holds no usable text; the result is then empty.
    return std::wstring(path, length < MAX_PATH ? length : 0);
}

SystemFileGuard::SystemFileGuard(const std::wstring& relativePath) : m_path(SystemFolder() + L"\\" + relativePath) {
    m_saved = ReadWholeFile(m_path);
    // The search starts past the backslash after System32, so that folder is not tried. For
    // GroupPolicy\Machine\Registry.pol the loop tries GroupPolicy, then GroupPolicy\Machine; no
    // backslash follows the file name, so it is not made a folder.
    for (std::size_t slash = m_path.find(L'\\', SystemFolder().size() + 1); slash != std::wstring::npos;
         slash = m_path.find(L'\\', slash + 1)) {
        const std::wstring folder = m_path.substr(0, slash);
        // The call fails for a folder that exists, so the machine's own folders are not listed for
        // removal.
        if (::CreateDirectoryW(folder.c_str(), nullptr)) {
            m_createdFolders.push_back(folder);
        }
    }
}

SystemFileGuard::~SystemFileGuard() {
    // The lock shares nothing, so it must be closed first or the write or delete below would fail.
    if (m_lock != INVALID_HANDLE_VALUE) {
        ::CloseHandle(m_lock);
    }
    if (m_saved) {
        WriteWholeFile(m_path, *m_saved);
    } else {
        ::DeleteFileW(m_path.c_str());
    }
    // Innermost first, because RemoveDirectoryW refuses a folder that is not empty.
    for (auto folder = m_createdFolders.rbegin(); folder != m_createdFolders.rend(); ++folder) {
        ::RemoveDirectoryW(folder->c_str());
    }
}

bool SystemFileGuard::Write(const std::vector<std::uint8_t>& bytes) {
    return WriteWholeFile(m_path, bytes);
}

bool SystemFileGuard::Lock() {
    // OPEN_EXISTING means the file must be there already: call Write before Lock if it may be
    // missing. A Write after a successful Lock fails.
    m_lock = ::CreateFileW(m_path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return m_lock != INVALID_HANDLE_VALUE;
}

RegistryTreeGuard::RegistryTreeGuard(const std::wstring& path) : m_path(path), m_saved(SaveRegistryTree(path)) {}

RegistryTreeGuard::~RegistryTreeGuard() {
    // Deleting before writing back removes the values and subkeys the test added, which the saved
    // tree does not name.
    DeleteRegistryTree(m_path);
    if (m_saved) {
        WriteRegistryTree(m_path, *m_saved);
    }
}

bool SetRegistryDword(const std::wstring& path, const wchar_t* name, DWORD value) {
    return SetRegistryValue(path, name, REG_DWORD, &value, sizeof value);
}

bool SetRegistryString(const std::wstring& path, const wchar_t* name, const std::wstring& value) {
    return SetRegistryValue(path, name, REG_SZ, value.c_str(),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

}  // namespace kestrava::test
