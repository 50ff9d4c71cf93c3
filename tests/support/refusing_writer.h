// A registry writer that refuses the write or removal of one value and, when
// asked, the put-back of any value: neither can be produced on demand by a
// real registry.
#pragma once

#include <string>
#include <utility>

#include "update/policy/registry_writer.h"

namespace kestrava::test {

class RefusingWriter : public RegistryWriter {
public:
    explicit RefusingWriter(std::string refused, bool refuseUndo = false)
        : m_refused(std::move(refused)), m_bRefuseUndo(refuseUndo) {}
    LSTATUS SetDword(HKEY key, const char* valueName, DWORD value) override {
        return m_refused == valueName ? ERROR_ACCESS_DENIED : m_system.SetDword(key, valueName, value);
    }
    LSTATUS SetValue(HKEY key, const char* valueName, const StoredValue& value) override {
        return m_refused == valueName ? ERROR_ACCESS_DENIED : m_system.SetValue(key, valueName, value);
    }
    LSTATUS DeleteValue(HKEY key, const char* valueName) override {
        return m_refused == valueName ? ERROR_WRITE_FAULT : m_system.DeleteValue(key, valueName);
    }
    LSTATUS RestoreValue(HKEY key, const char* valueName, const StoredValue& value) override {
        return m_bRefuseUndo ? ERROR_WRITE_FAULT : m_system.RestoreValue(key, valueName, value);
    }

private:
    std::string m_refused;
    bool m_bRefuseUndo;
    SystemRegistryWriter m_system;
};

}  // namespace kestrava::test
