// Where the pieces of the Automatic Updates switch disagree with each other
// or with what Windows expects: one note each, for a detailed status.
// Portable: no Windows header.
#pragma once

#include <string>
#include <vector>

#include "update/status/machine_facts.h"

namespace kestrava {

struct StatusNote {
    const char* code;       // stable identifier, e.g. "policy-off-service-set-to-start"
    const char* valueName;  // the policy value it is about, or nullptr
    std::string text;       // one line
};

// The notes, in the order: policy against service, the restart option,
// then each value stored with another type than REG_DWORD.
std::vector<StatusNote> FindStatusNotes(const StatusReport& report);

}  // namespace kestrava
