// The words for facts the system reports as numbers: registry value types,
// service start types and states, and the text of a system error, each
// written in one place for the window's notes, kestravac and the Event Log
// alike. Portable: no Windows header (the numbers are those of winnt.h,
// winsvc.h and winerror.h); the one call that asks the system for an
// error's text is in common/system_error_text.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrava {

// Registry value types (winnt.h numbers).
inline constexpr std::uint32_t kRegNone = 0;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegDwordBigEndian = 5;
inline constexpr std::uint32_t kRegLink = 6;
inline constexpr std::uint32_t kRegMultiSz = 7;
inline constexpr std::uint32_t kRegQword = 11;

// "REG_SZ", "REG_DWORD", ...; nullptr for a number Windows gives no name.
const char* RegistryTypeName(std::uint32_t dwType);
// The name, or "type 42" for a number without one.
std::string RegistryTypeText(std::uint32_t dwType);

// Service start types and states (winsvc.h numbers).
inline constexpr std::uint32_t kServiceBootStart = 0;
inline constexpr std::uint32_t kServiceSystemStart = 1;
inline constexpr std::uint32_t kServiceAutoStart = 2;
inline constexpr std::uint32_t kServiceDemandStart = 3;
inline constexpr std::uint32_t kServiceDisabledStart = 4;
inline constexpr std::uint32_t kServiceStopped = 1;
inline constexpr std::uint32_t kServiceRunning = 4;

// "boot", "system", "automatic", "manual", "disabled"; nullptr for others.
const char* StartTypeName(std::uint32_t dwStartType);
// "stopped", "running", ...; nullptr for others.
const char* ServiceStateName(std::uint32_t dwState);

// System error codes that the programs name in their own words (winerror.h).
inline constexpr std::uint32_t kErrorAccessDenied = 5;
inline constexpr std::uint32_t kErrorSharingViolation = 32;
inline constexpr std::uint32_t kErrorLockViolation = 33;

// The system's text for an error made fit for one line of plain ASCII:
// line breaks and other characters outside printable ASCII become spaces,
// and trailing spaces and full stops go. Empty when nothing is left.
std::string SystemErrorLine(std::string_view systemText);

// "error 5: Access is denied", or "error 5" when the line is empty.
std::string ErrorCodeText(std::uint32_t dwError, std::string_view line);

// Why a file could not be read, in a few words: "another program holds it
// locked", "access denied", or "error 2".
std::string FileErrorPhrase(std::uint32_t dwError);

}  // namespace kestrava
