/*
 * Keeps one budget record as a single binary value under HKEY_LOCAL_MACHINE, read and written
 * whole through DecodeBudgetRecord and EncodeBudgetRecord.
 */
#include "guard/budget_store.h"

#include <vector>

#include "update/guard/guard_rule.h"
#include "update/policy/registry_key.h"

namespace kestrava {

std::optional<BudgetRecord> ReadBudgetRecord() {
    std::uint8_t bytes[256];
    DWORD cb = sizeof bytes;
    // A missing value, one of another type and one longer than 256 bytes all give no record; on
    // success cb has shrunk from the buffer's size to the bytes read.
    if (::RegGetValueA(HKEY_LOCAL_MACHINE, kGuardParametersKeyPath, kGuardBudgetValue, RRF_RT_REG_BINARY, nullptr,
                       bytes, &cb) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return DecodeBudgetRecord(bytes, cb);
}

LSTATUS WriteBudgetRecord(const BudgetRecord& record) {
    RegistryKey key;
    // Opens the key, or creates it if absent, so a first write needs no earlier setup.
    const LSTATUS status = ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kGuardParametersKeyPath, 0, nullptr, 0,
                                             KEY_SET_VALUE, nullptr, key.Receive(), nullptr);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    const std::vector<std::uint8_t> bytes = EncodeBudgetRecord(record);
    return ::RegSetValueExA(key.Get(), kGuardBudgetValue, 0, REG_BINARY, bytes.data(),
                            static_cast<DWORD>(bytes.size()));
}

}  // namespace kestrava
