/*
 * Reads and writes the update policy values by position: entry i of a PolicyValues belongs to
 * kPolicyValueNames[i], and an empty entry stands for an absent value. Names and paths are kept as
 * narrow strings and widened here for the registry calls. The two guards save a whole tree on
 * construction, then delete the key and write the tree back on destruction.
 */
#include <iomanip>

#include "tests/support/system_state.h"
#include "update/change/change_event.h"
#include "update/policy/auto_update_policy.h"
#include "update/policy/registry_key.h"

namespace kestrava::test {

namespace {

const std::wstring& PolicyPath() {
    static const std::wstring path = Widen(kPolicyKeyPath);
    return path;
}

// ...\WindowsUpdate, which holds the policy key and the machine's other
// update policies (WUServer and the like).
const std::wstring& PolicyParentPath() {
    // Cuts the path at its last backslash, dropping the policy key's own name.
    static const std::wstring path = PolicyPath().substr(0, PolicyPath().rfind(L'\\'));
    return path;
}

}  // namespace

RegistryValue DwordValue(DWORD value) {
    // Lowest byte first, as the registry stores a REG_DWORD: 0x01020304 becomes 04 03 02 01.
    return BytesValue(REG_DWORD, {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                                  static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)});
}

RegistryValue BytesValue(DWORD dwType, std::initializer_list<BYTE> bytes) {
    return RegistryValue{dwType, std::vector<BYTE>(bytes)};
}

bool PolicyKeyExists() {
    return SaveRegistryTree(PolicyPath()).has_value();
}

bool DeletePolicyKey() {
    return DeleteRegistryTree(PolicyPath());
}

bool SetPolicyValue(const char* name, const RegistryValue& value) {
    // SetPolicyValues calls this once per present value, so it relies on WriteRegistryTree leaving
    // alone the values that this one-entry tree does not name.
    RegistryTree tree;
    tree.values.emplace_back(Widen(name), value);
    return WriteRegistryTree(PolicyPath(), tree);
}

bool DeletePolicyValue(const char* name) {
    RegistryKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, PolicyPath().c_str(), 0, KEY_SET_VALUE | kRegistryView,
                      key.Receive()) != ERROR_SUCCESS) {
        return true;  // no key, no value
    }
    const LSTATUS status = RegDeleteValueW(key.Get(), Widen(name).c_str());
    // A value that is already absent counts as deleted, so SetPolicyValues can clear entries that
    // were never set.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

std::optional<RegistryValue> ReadPolicyValue(const char* name) {
    return ReadRegistryValue(PolicyPath(), Widen(name));
}

PolicyValues ReadPolicyValues() {
    PolicyValues values;
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = ReadPolicyValue(kPolicyValueNames[i]);
    }
    return values;
}

bool SetPolicyValues(const PolicyValues& values) {
    bool ok = true;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // &= does not short-circuit, so one failure makes the result false but the remaining
        // values are still set or deleted.
        ok &= values[i] ? SetPolicyValue(kPolicyValueNames[i], *values[i])
                        : DeletePolicyValue(kPolicyValueNames[i]);
    }
    return ok;
}

// The parent key is saved, not just the policy key, because the destructor deletes from the parent
// down and sibling policies must come back too.
PolicyKeyGuard::PolicyKeyGuard() : m_saved(SaveRegistryTree(PolicyParentPath())) {}

PolicyKeyGuard::~PolicyKeyGuard() {
    DeleteRegistryTree(PolicyParentPath());
    if (m_saved) {
        WriteRegistryTree(PolicyParentPath(), *m_saved);
    }
}

EventSourceGuard::EventSourceGuard() : m_saved(SaveRegistryTree(Widen(kEventSourceKeyPath))) {}

EventSourceGuard::~EventSourceGuard() {
    const std::wstring path = Widen(kEventSourceKeyPath);
    DeleteRegistryTree(path);
    if (m_saved) {
        WriteRegistryTree(path, *m_saved);
    }
}

// A REG_DWORD of 3 prints as {type 4, 4 bytes: 03 00 00 00}. The cast to unsigned matters: a BYTE
// would be printed as a character.
void PrintTo(const RegistryValue& value, std::ostream* os) {
    *os << "{type " << value.dwType << ", " << value.data.size() << " bytes:" << std::hex
        << std::setfill('0');
    for (const BYTE b : value.data) {
        *os << ' ' << std::setw(2) << static_cast<unsigned>(b);
    }
    *os << std::dec << '}';
}

}  // namespace kestrava::test
