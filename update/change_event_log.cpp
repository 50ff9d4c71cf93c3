/*
 * Turns a change's request and result into one Windows event. LogChangeEvent first has the
 * source's message file registration checked and, where needed, pointed at this executable, then
 * reads the process token's user, fills the insertion strings and hands them to the report
 * function. The program path found at the start serves both the registration and the first string.
 * Strings that cannot be looked up get a placeholder and a registration that cannot be written is
 * passed over, so only opening the source or reporting the event yields a failed StepResult.
 */
#include "update/change_event_log.h"

#include <sddl.h>

#include <string>

#include "kestrava_version.h"
#include "update/change_event.h"
#include "update/registry_key.h"

namespace kestrava {

namespace {

using EventSourceHandle = UniqueHandle<NullHandleTraits<HANDLE, &::DeregisterEventSource>>;
using ModuleHandle = UniqueHandle<NullHandleTraits<HMODULE, &::FreeLibrary>>;

// Each char becomes one wchar_t with no code page conversion, so the text must be ASCII.
std::wstring Widen(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

std::wstring ThisProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return L"";
        }
        // A path that was cut fills the whole buffer and returns its size, so only a smaller
        // length means the path is complete. Otherwise the buffer doubles, 260 to 520 to 1040
        // characters, and the call is repeated.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// "kestravac.exe 3.0": the file that made the change, and its version.
std::wstring ProgramField(const std::wstring& path) {
    // Without a separator the whole path is taken as the file name.
    const std::size_t slash = path.find_last_of(L"\\/");
    return (slash == std::wstring::npos ? path : path.substr(slash + 1)) + L" " + Widen(KESTRAVA_VERSION);
}

// DOMAIN\user of the process token (the SID where the name cannot be
// looked up, "unknown" where not even the token can be read).
std::wstring AccountField(PSID sid) {
    if (sid == nullptr) {
        return L"unknown";
    }
    wchar_t name[256];
    wchar_t domain[256];
    DWORD cchName = ARRAYSIZE(name);
    DWORD cchDomain = ARRAYSIZE(domain);
    SID_NAME_USE use;
    if (LookupAccountSidW(nullptr, sid, name, &cchName, domain, &cchDomain, &use)) {
        // On success cchDomain is the domain's length without the terminator; 0 means the account
        // has no domain, and the backslash is left out too.
        return cchDomain != 0 ? std::wstring(domain) + L"\\" + name : std::wstring(name);
    }
    wchar_t* text = nullptr;
    std::wstring field = L"unknown";
    if (ConvertSidToStringSidW(sid, &text)) {
        field = text;
        // ConvertSidToStringSidW allocates the string, and the caller must free it with LocalFree;
        // field already holds its own copy.
        LocalFree(text);
    }
    return field;
}

// The system's text for an error, on one line.
std::wstring ErrorField(DWORD dwError) {
    if (dwError == 0) {
        return L"-";
    }
    wchar_t text[512];
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, dwError,
                                  MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text, ARRAYSIZE(text), nullptr);
    // System messages usually end in a line break: "Access is denied." comes back with "\r\n"
    // after it, 19 characters, and is cut to 17. Breaks inside the text are turned into spaces
    // further down.
    while (length != 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n' || text[length - 1] == L' ')) {
        --length;
    }
    if (length == 0) {
        return L"unknown error";
    }
    std::wstring field(text, length);
    for (wchar_t& c : field) {
        if (c == L'\r' || c == L'\n') {
            c = L' ';
        }
    }
    return field;
}

// Whether one of the recorded files (a semicolon-separated list, with
// environment variables) is a message file of ours. Loaded as a data file:
// no code of it runs.
bool RecordedFileIsOurs(const wchar_t* recorded) {
    wchar_t expanded[2048];
    const DWORD length = ExpandEnvironmentStringsW(recorded, expanded, ARRAYSIZE(expanded));
    // The returned length includes the terminator. A value above the buffer size is the room that
    // would have been needed, so the list is incomplete and is not searched.
    if (length == 0 || length > ARRAYSIZE(expanded)) {
        return false;
    }
    std::wstring list(expanded);
    std::size_t start = 0;
    // The last piece sets end to the list's size, so start becomes size + 1 and the loop ends. For
    // "a.dll;b.dll" (11 characters) start goes 0, 6, 12. Empty pieces, as between two semicolons,
    // are skipped.
    while (start <= list.size()) {
        std::size_t end = list.find(L';', start);
        if (end == std::wstring::npos) {
            end = list.size();
        }
        const std::wstring file = list.substr(start, end - start);
        if (!file.empty()) {
            const ModuleHandle module(
                LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
            if (module && IsKestravaMessageFile(module.Get())) {
                return true;
            }
        }
        start = end + 1;
    }
    return false;
}

// Points the source at this program when the recorded message file does
// not exist or is not ours, so that Event Viewer formats the events. An
// installed copy of ours elsewhere stays registered.
void KeepSourceRegistered(const std::wstring& programPath) {
    const std::wstring keyPath = Widen(kEventSourceKeyPath);
    {
        // The inner scope closes this read-only handle before the key is opened again for writing.
        RegistryKey key;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_QUERY_VALUE, key.Receive()) == ERROR_SUCCESS) {
            wchar_t recorded[1024];
            // Registry strings may be stored without a terminator, so one character is held back
            // from the size offered and the terminator is added at the end of what was read. A
            // longer value makes the query fail and counts as not ours.
            DWORD cb = sizeof(recorded) - sizeof(wchar_t);
            DWORD dwType = 0;
            if (RegQueryValueExW(key.Get(), L"EventMessageFile", nullptr, &dwType, reinterpret_cast<BYTE*>(recorded),
                                 &cb) == ERROR_SUCCESS &&
                (dwType == REG_EXPAND_SZ || dwType == REG_SZ)) {
                recorded[cb / sizeof(wchar_t)] = L'\0';
                if (RecordedFileIsOurs(recorded)) {
                    return;
                }
            }
        }
    }
    // A program without the messages (a test program) has nothing to offer.
    if (programPath.empty() || !IsKestravaMessageFile(nullptr)) {
        return;
    }
    RegistryKey key;
    // Opens the key if it exists and creates it otherwise. Where write access is refused, the
    // registration stays as it was and the event is still reported.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.Receive(),
                        nullptr) != ERROR_SUCCESS) {
        return;
    }
    const DWORD dwTypes = kEventTypesSupported;
    // The size is in bytes and must count the terminator: a path of 20 characters is stored as 42
    // bytes. The results of both writes are ignored, since the event does not depend on them.
    RegSetValueExW(key.Get(), L"EventMessageFile", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(programPath.c_str()),
                   static_cast<DWORD>((programPath.size() + 1) * sizeof(wchar_t)));
    RegSetValueExW(key.Get(), L"TypesSupported", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwTypes), sizeof dwTypes);
}

}  // namespace

// Looks up the signature message by its ID and compares the text, because another program's
// message table could use the same ID for something else. A null module makes FormatMessageW
// search the running executable. The comparison is exact, so a different length or a trailing line
// break counts as no match.
bool IsKestravaMessageFile(HMODULE module) {
    wchar_t text[64];
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, module,
                                        kMessageFileSignatureId, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text,
                                        ARRAYSIZE(text), nullptr);
    return length != 0 && Widen(kMessageFileSignature) == std::wstring(text, length);
}

StepResult LogChangeEvent(const ChangeRequest& request, const ChangeResult& result, ReportEventFunction report) {
    const std::wstring programPath = ThisProgramPath();
    KeepSourceRegistered(programPath);

    // The token's user goes into the event's user field.
    alignas(TOKEN_USER) BYTE tokenUser[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    PSID sid = nullptr;
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        DWORD cb = 0;
        if (GetTokenInformation(token, TokenUser, tokenUser, sizeof tokenUser, &cb)) {
            // sid points into tokenUser, so that buffer has to live until report has returned. It
            // stays null when the token cannot be read; the event then carries no user and the
            // account string says "unknown".
            sid = reinterpret_cast<TOKEN_USER*>(tokenUser)->User.Sid;
        }
        CloseHandle(token);
    }

    const ChangeEventStrings made = MakeChangeEventStrings(request.kind, request.policy, result);
    std::wstring strings[kChangeEventStringCount];
    strings[0] = ProgramField(programPath);
    strings[1] = AccountField(sid);
    for (std::size_t i = 0; i < made.fields.size(); ++i) {
        // The first two places are taken by program and account, so made.fields[0] becomes %3. The
        // last place belongs to the error text, and the fields must end before it.
        strings[i + 2] = Widen(made.fields[i]);
    }
    strings[kChangeEventStringCount - 1] = ErrorField(made.dwError);
    // These pointers refer to the buffers of strings, which must not be changed or destroyed
    // before report returns.
    LPCWSTR pointers[kChangeEventStringCount];
    for (std::size_t i = 0; i < kChangeEventStringCount; ++i) {
        pointers[i] = strings[i].c_str();
    }

    const EventSourceHandle source(RegisterEventSourceW(nullptr, Widen(kEventSourceName).c_str()));
    if (!source) {
        return {false, static_cast<std::uint32_t>(GetLastError())};
    }
    const ChangeEventKind kind = ChangeEventKindOf(result.outcome);
    if (!report(source.Get(), kind.wType, 0, kind.dwMessageId, sid, static_cast<WORD>(kChangeEventStringCount), 0,
                pointers, nullptr)) {
        // The error code is read while the return value is built, before source goes out of scope
        // and its cleanup call could overwrite it.
        return {false, static_cast<std::uint32_t>(GetLastError())};
    }
    return {true, 0};
}

}  // namespace kestrava
