// The other owners of the Automatic Updates settings laid into the machine
// as Windows lays them: Group Policy registry files under System32, the
// registry extension's history of domain policy objects, the MDM policy
// key. Each guard takes away what it laid (and puts back what was there)
// at scope end, whatever the test's assertions said.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/registry_tree.h"

namespace kestrava::test {

// System32 as the test program sees it (a 64-bit program: the real one).
std::wstring SystemFolder();

inline constexpr wchar_t kLocalPolicyFile[] = L"GroupPolicy\\Machine\\Registry.pol";

// A file under System32, its missing folders created; at scope end the
// file is deleted (or its earlier bytes written back) and the folders
// this guard created are removed.
class SystemFileGuard {
public:
    explicit SystemFileGuard(const std::wstring& relativePath);
    ~SystemFileGuard();
    SystemFileGuard(const SystemFileGuard&) = delete;
    SystemFileGuard& operator=(const SystemFileGuard&) = delete;

    bool Write(const std::vector<std::uint8_t>& bytes);
    // Held open with no sharing, as a program that locks it would.
    bool Lock();
    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
    std::optional<std::vector<std::uint8_t>> m_saved;
    std::vector<std::wstring> m_createdFolders;  // outermost first
    HANDLE m_lock = INVALID_HANDLE_VALUE;
};

// A key under HKLM (64-bit view) with everything below it, as it was: at
// scope end the key is deleted and its saved tree, if any, written back.
class RegistryTreeGuard {
public:
    explicit RegistryTreeGuard(const std::wstring& path);
    ~RegistryTreeGuard();
    RegistryTreeGuard(const RegistryTreeGuard&) = delete;
    RegistryTreeGuard& operator=(const RegistryTreeGuard&) = delete;

private:
    std::wstring m_path;
    std::optional<RegistryTree> m_saved;
};

inline constexpr wchar_t kPolicyManagerPath[] = L"SOFTWARE\\Microsoft\\PolicyManager";
inline constexpr wchar_t kMdmUpdatePath[] = L"SOFTWARE\\Microsoft\\PolicyManager\\current\\device\\Update";
inline constexpr wchar_t kGroupPolicyStatePath[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Group Policy";
inline constexpr wchar_t kRegistryExtensionHistoryPath[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Group Policy\\History\\{35378EAC-683F-11D2-A89A-00C04FBBCFA2}";

// One value into a key, the key created when missing.
bool SetRegistryDword(const std::wstring& path, const wchar_t* name, DWORD value);
bool SetRegistryString(const std::wstring& path, const wchar_t* name, const std::wstring& value);

}  // namespace kestrava::test
