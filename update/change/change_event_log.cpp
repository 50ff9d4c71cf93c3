#include "update/change/change_event_log.h"

#include "common/account_name.h"
#include "common/ascii_text.h"
#include "common/system_error_text.h"
#include "common/win32_handles.h"
#include "kestrava_events.h"
#include "kestrava_version.h"
#include "update/change/change_event.h"
#include "update/policy/registry_key.h"

namespace kestrava {

// The IDs the portable code reports are those of the message table.
static_assert(MSG_KESTRAVA_MESSAGE_FILE == kMessageFileSignatureId);
static_assert(MSG_CHANGE_APPLIED == kMsgChangeApplied && MSG_CHANGE_UNCHANGED == kMsgChangeUnchanged &&
              MSG_CHANGE_REFUSED == kMsgChangeRefused && MSG_CHANGE_SERVICE_NOT_SWITCHED == kMsgChangeServiceNotSwitched &&
              MSG_CHANGE_NOT_PUT_BACK == kMsgChangeNotPutBack && MSG_CHANGE_BUSY == kMsgChangeBusy &&
              MSG_CHANGE_OTHER_SOURCE_DIFFERS == kMsgChangeOtherSourceDiffers &&
              MSG_GUARD_PUT_BACK == kMsgGuardPutBack && MSG_GUARD_BACKING_OFF == kMsgGuardBackingOff &&
              MSG_GUARD_LOCATION_REFUSED == kMsgGuardLocationRefused && MSG_GUARD_FAILED == kMsgGuardFailed);
static_assert(MSG_CONTROLS_APPLIED == kMsgControlsApplied && MSG_CONTROLS_UNCHANGED == kMsgControlsUnchanged &&
              MSG_CONTROLS_REFUSED == kMsgControlsRefused && MSG_CONTROLS_NOT_PUT_BACK == kMsgControlsNotPutBack &&
              MSG_CONTROLS_BUSY == kMsgControlsBusy &&
              MSG_CONTROLS_OTHER_SOURCE_DIFFERS == kMsgControlsOtherSourceDiffers);

namespace {

// Fixed buffers rather than wide strings: the standard library's wide
// string would add more code to the programs than the rest of this file.
constexpr std::size_t kFieldChars = 512;
using Field = wchar_t[kFieldChars];

// The insertion strings the system gives, by place (%1, %2, %16).
constexpr std::size_t kProgramString = 0;
constexpr std::size_t kAccountString = 1;
constexpr std::size_t kErrorTextString = 15;

void AppendWide(wchar_t* field, std::size_t cch, const wchar_t* text) {
    std::size_t at = lstrlenW(field);
    for (; *text != L'\0' && at + 1 < cch; ++text) {
        field[at++] = *text;
    }
    field[at] = L'\0';
}

// Appends ASCII text to a wide field, cutting what does not fit.
void Append(wchar_t* field, std::size_t cch, const char* text) {
    AppendWide(field, cch, reinterpret_cast<const wchar_t*>(WidenAscii(text).c_str()));
}

// "kestravac.exe 3.0": the file that made the change, and its version.
void PutProgram(Field field, const wchar_t* path) {
    const wchar_t* name = path;
    for (const wchar_t* p = path; *p != L'\0'; ++p) {
        if (*p == L'\\' || *p == L'/') {
            name = p + 1;
        }
    }
    AppendWide(field, kFieldChars, *name != L'\0' ? name : L"unknown");
    Append(field, kFieldChars, " " KESTRAVA_VERSION);
}

// DOMAIN\user of the process token (the SID where the name cannot be
// looked up).
void PutAccount(Field field, PSID sid) {
    if (!GetAccountName(sid, field, kFieldChars)) {
        AppendWide(field, kFieldChars, L"unknown");
    }
}

// The system's text for an error, on one line; "-" for none.
void PutErrorText(Field field, DWORD dwError) {
    if (dwError == 0) {
        Append(field, kFieldChars, "-");
        return;
    }
    const std::string text = SystemErrorMessage(dwError);
    Append(field, kFieldChars, text.empty() ? "unknown error" : text.c_str());
}

// Whether one of the recorded files (a semicolon-separated list, with
// environment variables) is a message file of ours. Loaded as a data file:
// no code of it runs.
bool RecordedFileIsOurs(const wchar_t* recorded) {
    wchar_t list[2048];
    const DWORD length = ExpandEnvironmentStringsW(recorded, list, ARRAYSIZE(list));
    if (length == 0 || length > ARRAYSIZE(list)) {
        return false;
    }
    wchar_t* file = list;
    for (;;) {
        wchar_t* end = file;
        while (*end != L'\0' && *end != L';') {
            ++end;
        }
        const bool bLast = *end == L'\0';
        *end = L'\0';
        if (*file != L'\0') {
            const ModuleHandle module(
                LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
            if (module && IsKestravaMessageFile(module.Get())) {
                return true;
            }
        }
        if (bLast) {
            return false;
        }
        file = end + 1;
    }
}

// Points the source at this program when the recorded message file does
// not exist or is not ours, so that Event Viewer can format the events. A
// copy of ours elsewhere (the installed one) stays registered.
void KeepSourceRegistered(const wchar_t* programPath) {
    Field keyPath = L"";
    Append(keyPath, kFieldChars, kEventSourceKeyPath);
    {
        RegistryKey key;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_QUERY_VALUE, key.Receive()) == ERROR_SUCCESS) {
            wchar_t recorded[1024];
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
    if (*programPath == L'\0' || !IsKestravaMessageFile(nullptr)) {
        return;
    }
    RegistryKey key;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.Receive(), nullptr) !=
        ERROR_SUCCESS) {
        return;  // no administrator rights: the next change tries again
    }
    const DWORD dwTypes = kEventTypesSupported;
    RegSetValueExW(key.Get(), L"EventMessageFile", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(programPath),
                   static_cast<DWORD>((lstrlenW(programPath) + 1) * sizeof(wchar_t)));
    RegSetValueExW(key.Get(), L"TypesSupported", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwTypes), sizeof dwTypes);
}

}  // namespace

bool IsKestravaMessageFile(HMODULE module) {
    wchar_t text[64];
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, module,
                                        kMessageFileSignatureId, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text,
                                        ARRAYSIZE(text), nullptr);
    wchar_t signature[64] = L"";
    Append(signature, ARRAYSIZE(signature), kMessageFileSignature);
    return length != 0 && lstrcmpW(text, signature) == 0;
}

namespace {

// Who keeps the event source registered: the window and kestravac, never
// Kestrava Guard, which runs as SYSTEM. The package registers the source for
// it, and reading the recorded message file would load a path from the
// registry (a UNC path there makes the machine account authenticate to its
// server).
enum class SourceRegistration : std::uint8_t { Keep, LeaveAlone };

// One event with the sixteen insertion strings: the program, the account
// and the error text from the system, the rest from made.
StepResult ReportKestravaEvent(const ChangeEventKind& kind, const ChangeEventStrings& made,
                               SourceRegistration registration, ReportEventFunction report) {
    wchar_t programPath[1024];
    const DWORD cchPath = GetModuleFileNameW(nullptr, programPath, ARRAYSIZE(programPath));
    if (cchPath == 0 || cchPath >= ARRAYSIZE(programPath)) {
        programPath[0] = L'\0';
    }
    if (registration == SourceRegistration::Keep) {
        KeepSourceRegistered(programPath);
    }

    // The token's user goes into the event's user field.
    alignas(TOKEN_USER) BYTE tokenUser[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    PSID sid = nullptr;
    DWORD cb = 0;
    if (const TokenHandle token = OpenOwnProcessToken();
        token && GetTokenInformation(token.Get(), TokenUser, tokenUser, sizeof tokenUser, &cb)) {
        sid = reinterpret_cast<TOKEN_USER*>(tokenUser)->User.Sid;
    }

    Field fields[kChangeEventStringCount] = {};
    LPCWSTR strings[kChangeEventStringCount];
    PutProgram(fields[kProgramString], programPath);
    PutAccount(fields[kAccountString], sid);
    for (std::size_t i = 0; i < kChangeEventFieldCount; ++i) {
        const auto field = static_cast<ChangeEventField>(i);
        Append(fields[InsertionNumber(field) - 1], kFieldChars, made[field].c_str());
    }
    PutErrorText(fields[kErrorTextString], made.dwError);
    for (std::size_t i = 0; i < kChangeEventStringCount; ++i) {
        strings[i] = fields[i];
    }

    Field sourceName = L"";
    Append(sourceName, kFieldChars, kEventSourceName);
    const EventSourceHandle source(RegisterEventSourceW(nullptr, sourceName));
    if (!source) {
        return {false, static_cast<std::uint32_t>(GetLastError())};
    }
    if (!report(source.Get(), kind.wType, 0, kind.dwMessageId, sid, static_cast<WORD>(kChangeEventStringCount), 0,
                strings, nullptr)) {
        return {false, static_cast<std::uint32_t>(GetLastError())};
    }
    return {true, 0};
}

}  // namespace

StepResult LogChangeEvent(const ChangeRequest& request, const ChangeResult& result, ReportEventFunction report) {
    return ReportKestravaEvent(ChangeEventKindOf(request.kind, result.outcome),
                               request.kind == ChangeKind::Controls
                                   ? MakeControlsEventStrings(request.controls, result)
                                   : MakeChangeEventStrings(request.kind, request.policy, result),
                               request.kind == ChangeKind::KeepServiceDisabled ? SourceRegistration::LeaveAlone
                                                                               : SourceRegistration::Keep,
                               report);
}

StepResult LogGuardBackOffEvent(const StatusReport& machine, const GuardBackOff& backOff,
                                ReportEventFunction report) {
    return ReportKestravaEvent(kGuardBackOffEvent, MakeGuardBackOffEventStrings(machine, backOff),
                               SourceRegistration::LeaveAlone, report);
}

StepResult LogGuardStopEvent(const ChangeEventKind& kind, const StatusReport& machine, const char* failedStep,
                             std::uint32_t dwError, ReportEventFunction report) {
    return ReportKestravaEvent(kind, MakeGuardStopEventStrings(machine, failedStep, dwError),
                               SourceRegistration::LeaveAlone, report);
}

}  // namespace kestrava
