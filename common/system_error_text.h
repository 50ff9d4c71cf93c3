// The system's own text for an error code, asked of the system in this one
// place (FormatMessage, in US English so that logs and scripts read the
// same on every machine) and made fit for one line by common/fact_text.h.
#pragma once

#include <cstdint>
#include <string>

namespace kestrava {

// "Access is denied" for 5; empty when the system has no text for the code.
std::string SystemErrorMessage(std::uint32_t dwError);

// "error 5: Access is denied", or "error 5" when the system has no text.
std::string SystemErrorText(std::uint32_t dwError);

}  // namespace kestrava
