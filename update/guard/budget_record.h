// The put-back budget as Kestrava Guard keeps it between runs: the bytes
// of the REG_BINARY value kGuardBudgetValue (guard_rule.h) in its
// Parameters key, written after every try and at each start. Stored with
// it: the guard's seconds and the wall clock at the save, from which the
// next start continues its clock (ResumeBudgetSeconds). A record that is
// not one the guard could have written (another size or version, a try
// after the save, a stand-down longer than the longest) is not believed at
// all. Portable: no Windows header.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "update/guard/put_back_budget.h"

namespace kestrava {

struct BudgetRecord {
    BudgetState state;
    std::uint64_t savedAt = 0;           // the guard's seconds at the save
    std::uint64_t savedWallSeconds = 0;  // wall clock at the save, seconds since 1601 (UTC)
};

std::vector<std::uint8_t> EncodeBudgetRecord(const BudgetRecord& record);
std::optional<BudgetRecord> DecodeBudgetRecord(const std::uint8_t* data, std::size_t size);

}  // namespace kestrava
