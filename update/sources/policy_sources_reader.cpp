/*
 * Collects the policy sources present on this machine: the local policy file, the cached files of
 * domain policy objects and the MDM registry key. ReadPolicySources asks for them in that order
 * and appends each to one list, whose positions later identify a source. A source that does not
 * exist is left out, while one that was found but could not be read stays in the list with
 * bReadable false and a problem text. Both kinds of policy file go through ReadPolicyFile, which
 * opens them by way of OpenInRealSystemFolder. Nothing on the machine is written.
 */
#include "update/sources/policy_sources_reader.h"

#include <windows.h>

#include <string>

#include "common/fact_text.h"
#include "common/system_functions.h"
#include "common/win32_handles.h"
#include "update/policy/policy_store.h"
#include "update/policy/registry_key.h"
#include "update/policy/stored_registry_value.h"

namespace kestrava {

namespace {

// Under HKEY_LOCAL_MACHINE.
constexpr char kMdmUpdateKeyPath[] = "SOFTWARE\\Microsoft\\PolicyManager\\current\\device\\Update";
// The history of the registry settings extension: one subkey per policy
// object whose registry settings apply to this computer.
constexpr char kRegistryExtensionHistoryPath[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Group Policy\\History\\{35378EAC-683F-11D2-A89A-00C04FBBCFA2}";
// Bounds the enumeration of the history key, whatever number of subkeys it holds.
constexpr DWORD kMaxPolicyObjects = 256;

// A 32-bit process on 64-bit Windows sees SysWOW64 in place of System32;
// the policy files are in the real System32. The switch exists from
// Windows XP x64 on and is looked up, not imported.
FileHandle OpenInRealSystemFolder(const std::string& path) {
    // Both functions are needed before redirection is touched: switching it off without a way to
    // switch it back would change file access for the rest of the thread's life.
    const auto disable = Kernel32().Wow64DisableWow64FsRedirection;
    const auto revert = Kernel32().Wow64RevertWow64FsRedirection;
    PVOID old = nullptr;
    const bool redirectionOff =
        disable != nullptr && revert != nullptr && Check64bitSystem() && disable(&old) != FALSE;
    // Group Policy may be writing the file: reading beside it is allowed,
    // and a half-written file is found damaged, not believed.
    FileHandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // Saved before the revert call, which may change the last error; ReadPolicyFile decides by
    // this code whether the file is absent.
    const DWORD dwError = ::GetLastError();
    if (redirectionOff) {
        revert(old);
    }
    ::SetLastError(dwError);
    return file;
}

// Present also covers a file that could not be opened or read, so a caller has to look at
// bReadable before it relies on the values.
enum class FileFound : std::uint8_t { Absent, Present };

// Reads a Registry.pol into source; Absent when there is no such file.
FileFound ReadPolicyFile(const std::string& path, PolicySource& source) {
    source.where = path;
    const FileHandle file = OpenInRealSystemFolder(path);
    if (!file) {
        const DWORD dwError = ::GetLastError();
        // Only these two errors mean that no such file exists. Any other, such as a denied access,
        // leaves a source that may set something and has to be reported.
        if (dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND) {
            return FileFound::Absent;
        }
        source.bReadable = false;
        source.problem = FileErrorPhrase(dwError);
        return FileFound::Present;
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.Get(), &size)) {
        source.bReadable = false;
        source.problem = FileErrorPhrase(::GetLastError());
        return FileFound::Present;
    }
    // Checked before the buffer is allocated, so the file's size cannot demand more memory than
    // the limit.
    if (size.QuadPart > static_cast<LONGLONG>(kMaxRegistryPolSize)) {
        source.bReadable = false;
        source.problem = PolFileProblemText(PolFileProblem::TooLarge);
        return FileFound::Present;
    }
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    // ReadFile may deliver fewer bytes than asked for, so reading goes on from done until the
    // buffer is full. An empty file skips the loop.
    while (done < data.size()) {
        DWORD dwRead = 0;
        if (!::ReadFile(file.Get(), data.data() + done, static_cast<DWORD>(data.size() - done), &dwRead, nullptr)) {
            source.bReadable = false;
            source.problem = FileErrorPhrase(::GetLastError());
            return FileFound::Present;
        }
        if (dwRead == 0) {
            break;  // shorter than it was a moment ago: read as cut short
        }
        done += dwRead;
    }
    // Passes the count of bytes really read and not the buffer's size, so the zeroes left after a
    // file that shrank are not parsed as content.
    const PolFileSettings settings = ReadPolicyFileSettings(data.data(), done);
    if (settings.problem != PolFileProblem::None) {
        source.bReadable = false;
        source.problem = PolFileProblemText(settings.problem);
        return FileFound::Present;
    }
    // The position in settings.values selects the name, so both must keep the same order. Values
    // that are not set are dropped here, which upholds SourceValue's rule that its entry is never
    // NotSet.
    for (std::size_t i = 0; i < settings.values.size(); ++i) {
        if (settings.values[i].state != PolEntryState::NotSet) {
            source.values.push_back({kPolicyValueNames[i], settings.values[i]});
        }
    }
    for (std::size_t i = 0; i < settings.controls.size(); ++i) {
        if (settings.controls[i].state != PolEntryState::NotSet) {
            source.values.push_back({kControlValueNames[i], settings.controls[i]});
        }
    }
    return FileFound::Present;
}

std::string SystemFolder() {
    char path[MAX_PATH];
    const UINT length = ::GetSystemDirectoryA(path, MAX_PATH);
    // On success the length excludes the terminator and is below MAX_PATH; for a buffer that is
    // too small the call returns the size it needs, and on failure 0. Both of those take the fixed
    // path.
    return length > 0 && length < MAX_PATH ? std::string(path, length) : std::string("C:\\Windows\\System32");
}

// A string value as printable ASCII (others become '?'), at most 259 bytes.
std::string ReadText(HKEY key, const char* name) {
    // The array starts zeroed and the call is offered 259 of its 260 bytes, because a registry
    // string may be stored without a terminator. A longer value makes the call fail and gives an
    // empty text.
    char text[260] = {};
    DWORD dwType = REG_NONE;
    DWORD dwSize = sizeof text - 1;
    if (::RegQueryValueExA(key, name, nullptr, &dwType, reinterpret_cast<BYTE*>(text), &dwSize) != ERROR_SUCCESS ||
        (dwType != REG_SZ && dwType != REG_EXPAND_SZ)) {
        return {};
    }
    std::string result(text, strnlen(text, dwSize));
    for (char& c : result) {
        // Holds whether char is signed or not: a byte such as 0xE9 is either negative, so below
        // 0x20, or 233, so above 0x7F.
        c = c >= 0x20 && c < 0x7F ? c : '?';
    }
    return result;
}

std::uint32_t RegistryAccess() {
    return PolicyReadAccess(Check64bitSystem() != FALSE);
}

void ReadDomainPolicyObjects(const std::string& systemFolder, std::vector<PolicySource>& sources) {
    RegistryKey history;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRegistryExtensionHistoryPath, 0, RegistryAccess(), history.Receive()) !=
        ERROR_SUCCESS) {
        return;
    }
    for (DWORD index = 0; index < kMaxPolicyObjects; ++index) {
        char subkeyName[256];
        // Set again on each pass, because RegEnumKeyExA overwrites it with the length of the name
        // it found. 256 leaves room for the longest key name, 255 characters, and its terminator.
        DWORD dwLength = sizeof subkeyName;
        if (::RegEnumKeyExA(history.Get(), index, subkeyName, &dwLength, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            // The end of the list arrives as an error code too, so this is the normal way out; the
            // sources found so far are kept.
            return;
        }
        RegistryKey entry;
        if (::RegOpenKeyExA(history.Get(), subkeyName, 0, RegistryAccess(), entry.Receive()) != ERROR_SUCCESS) {
            continue;
        }
        // An absent or unreadable value comes back empty, fails the test for two leading
        // backslashes and is skipped like a local path.
        const std::string fileSysPath = ReadText(entry.Get(), "FileSysPath");
        // The local policy object is listed here too, with a local path;
        // it is read from its own file.
        if (fileSysPath.compare(0, 2, "\\\\") != 0) {
            continue;
        }
        PolicySource source;
        source.kind = PolicySourceKind::DomainGroupPolicy;
        source.name = ReadText(entry.Get(), "DisplayName");
        if (source.name.empty()) {
            source.name = ReadText(entry.Get(), "GPOName");
        }
        const std::string cache = GroupPolicyCachePath(fileSysPath);
        // An empty cache path means the network path had an unexpected form, and then no file is
        // opened. A cached copy that exists but is damaged counts as Present and keeps the problem
        // text ReadPolicyFile gave it.
        if (cache.empty() || ReadPolicyFile(systemFolder + "\\" + cache, source) == FileFound::Absent) {
            // Replaces the cache path that ReadPolicyFile may have stored, so that the report
            // names the place where the settings really are.
            source.where = fileSysPath + "\\Registry.pol";
            source.bReadable = false;
            source.problem = "its settings are on the domain's servers, which are not asked, and this machine "
                             "keeps no copy of them";
        }
        sources.push_back(std::move(source));
    }
}

void ReadMdmPolicy(std::vector<PolicySource>& sources) {
    PolicySource source;
    source.kind = PolicySourceKind::Mdm;
    source.where = std::string("HKLM\\") + kMdmUpdateKeyPath;
    RegistryKey key;
    const LSTATUS status = ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMdmUpdateKeyPath, 0, RegistryAccess(), key.Receive());
    // Only a missing key means there is no MDM policy. Any other error is carried into the loop
    // below, where it marks the source unreadable.
    if (status == ERROR_FILE_NOT_FOUND) {
        return;
    }
    // Its switch, then the controls it shares with the policy key (its
    // TargetReleaseVersion is the release, the key's TargetReleaseVersionInfo).
    const struct {
        const char* name;
        const char* policyName;
    } names[] = {
        {kMdmAllowAutoUpdateValue, nullptr},
        {ControlValueName(ControlValue::PauseFeatureStart), nullptr},
        {ControlValueName(ControlValue::PauseQualityStart), nullptr},
        {ControlValueName(ControlValue::DeferFeatureDays), nullptr},
        {ControlValueName(ControlValue::DeferQualityDays), nullptr},
        {ControlValueName(ControlValue::ExcludeDrivers), nullptr},
        {ControlValueName(ControlValue::ProductVersion), nullptr},
        {kMdmTargetReleaseVersionValue, ControlValueName(ControlValue::TargetReleaseInfo)},
    };
    for (const auto& named : names) {
        StoredValue value;
        // If the key did not open, the first pass takes that error and ends the loop, so key is
        // never read without being open.
        const LSTATUS read = status == ERROR_SUCCESS ? ReadStoredValue(key.Get(), named.name, value) : status;
        if (read != ERROR_SUCCESS) {
            source.bReadable = false;
            source.problem = FileErrorPhrase(static_cast<DWORD>(read));
            // Values read before the failure are dropped, so an unreadable source does not carry
            // half a policy.
            source.values.clear();
            break;
        }
        if (!value.bPresent) {
            continue;
        }
        const std::optional<std::uint32_t> number = StoredDword(value);
        // The 0 is only a filler for a value that is no number; bNumber tells it apart from a
        // stored 0.
        PolEntry entry{PolEntryState::Set, value.dwType, number.value_or(0), number.has_value()};
        if (const std::optional<std::string> text = StoredAsciiString(value)) {
            entry.bText = true;
            entry.text = *text;
        }
        source.values.push_back({named.name, entry, named.policyName});
    }
    // Added even when the key holds none of these names; the source then has no values and can
    // cause no conflict.
    sources.push_back(std::move(source));
}

}  // namespace

std::vector<PolicySource> ReadPolicySources() {
    std::vector<PolicySource> sources;
    const std::string systemFolder = SystemFolder();
    PolicySource local;
    // Without a local policy file nothing is listed for it, while a file that could not be read is
    // still added.
    if (ReadPolicyFile(systemFolder + "\\GroupPolicy\\Machine\\Registry.pol", local) == FileFound::Present) {
        sources.push_back(std::move(local));
    }
    ReadDomainPolicyObjects(systemFolder, sources);
    ReadMdmPolicy(sources);
    return sources;
}

}  // namespace kestrava
