// How kestravac shows the machine's record of changes: a timeline for
// people (local time), JSON with stable keys for scripts (UTC, ISO 8601).
// Text from the logs is data: shown in plain ASCII with everything else
// escaped. Portable: no Windows header.
#pragma once

#include <cstddef>
#include <string>

#include "update/eventlog/change_history.h"

namespace kestrava::cli {

std::string FormatHistoryText(const ChangeHistory& history);
std::string FormatHistoryJson(const ChangeHistory& history);

// {"time", "account", "sid", "from", "to"} of the last start-type change of
// the service, or null: status --json's "last_service_change".
std::string LastServiceChangeJson(const ChangeHistory* history);

// A JSON string of UTF-16 text: quotes, backslashes, control and non-ASCII
// characters escaped.
std::string JsonString(const std::u16string& text);
// The same of size chars of 8-bit text, each taken as the UTF-16 unit it
// converts to.
std::string JsonString(const char* text, std::size_t size);

}  // namespace kestrava::cli
