// What the programs read of the edition and of the Medic service, set for
// a test and put back at scope end.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace kestrava::test {

// HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion "EditionID" (64-bit
// view) set to editionId; the earlier value (or its absence) comes back.
class EditionIdGuard {
public:
    explicit EditionIdGuard(const wchar_t* editionId);
    ~EditionIdGuard();
    EditionIdGuard(const EditionIdGuard&) = delete;
    EditionIdGuard& operator=(const EditionIdGuard&) = delete;

    bool Set() const { return m_bSet; }

private:
    std::optional<std::wstring> m_saved;
    bool m_bSet = false;
};

// A service named WaaSMedicSvc, made when there is none (demand start,
// never started) and deleted again at scope end; one that was there is
// left alone.
class MedicServiceGuard {
public:
    MedicServiceGuard();
    ~MedicServiceGuard();
    MedicServiceGuard(const MedicServiceGuard&) = delete;
    MedicServiceGuard& operator=(const MedicServiceGuard&) = delete;

    bool Exists() const { return m_bExists; }

private:
    bool m_bExists = false;
    bool m_bCreated = false;
};

// Whether the service manager knows WaaSMedicSvc.
bool MedicServiceInstalled();

}  // namespace kestrava::test
