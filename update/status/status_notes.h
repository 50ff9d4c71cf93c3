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
// each value stored with another type than REG_DWORD, the bounded
// controls (update/controls/control_notes.h), the edition, the Medic
// service.
std::vector<StatusNote> FindStatusNotes(const StatusReport& report);

// The policy turns updates off while the service is set to start.
bool PolicyOffServiceSetToStart(const StatusReport& report);

// The note's sentence for that: with the last start-type change the System
// log records, or that it holds none in the period searched, or why it
// could not be read; without a cause while the log has not been searched.
std::string PolicyOffServiceSetToStartText(const StatusReport& report);

// The warning after a change on a Home edition, and the note of one.
std::string HomeEditionText(const EditionFacts& edition);

// What the Medic service may do, for a disable's result and a status with
// the service disabled.
extern const char kMedicServiceText[];

}  // namespace kestrava
