// The guard's put-back budget in its service's Parameters key
// (update/guard/budget_record.h), read at start and written after each try.
// The key belongs to the service: only SYSTEM and administrators write
// there, and it goes when the service is removed.
#pragma once

#include <windows.h>

#include <optional>

#include "update/guard/budget_record.h"

namespace kestrava {

// The record, or nothing when there is none or it is not believable.
std::optional<BudgetRecord> ReadBudgetRecord();
// ERROR_SUCCESS or why not.
LSTATUS WriteBudgetRecord(const BudgetRecord& record);

}  // namespace kestrava
