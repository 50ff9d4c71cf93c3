/*
 * Fetches the message into a buffer the system allocates, held by LocalMemory, and passes it on
 * for cleaning and prefixing.
 */
#include "common/system_error_text.h"

#include <windows.h>

#include "common/fact_text.h"
#include "common/win32_handles.h"

namespace kestrava {

std::string SystemErrorMessage(std::uint32_t dwError) {
    if (dwError == 0) {
        return std::string();
    }
    LocalMemory<char*> message;
    // Inserts are ignored because no arguments are passed: a %1 in the message stays as it is
    // instead of being looked up.
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, dwError,
        MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<char*>(message.Receive()), 0, nullptr);
    if (length == 0 || !message) {
        return std::string();
    }
    return SystemErrorLine(std::string_view(message.Get(), length));
}

std::string SystemErrorText(std::uint32_t dwError) {
    return ErrorCodeText(dwError, SystemErrorMessage(dwError));
}

}  // namespace kestrava
