/*
 * Records the current state in each guard's constructor, before any change, and lets that record
 * choose what the destructor does: write back or delete for the registry value, delete or leave
 * alone for the service. The registry work goes through SetEditionId for both the test's value and
 * the saved one. A change that fails is not thrown; a test learns of it from Set() or Exists().
 */
#include "tests/support/edition_state.h"

#include "update/service/service_handle.h"

namespace kestrava::test {

namespace {

constexpr wchar_t kCurrentVersionKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr wchar_t kEditionIdValue[] = L"EditionID";
constexpr wchar_t kMedicService[] = L"WaaSMedicSvc";

LSTATUS SetEditionId(const std::wstring& text) {
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kCurrentVersionKey, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &key);
    if (status == ERROR_SUCCESS) {
        // The size is in bytes and counts the terminating null: for "Core" it is (4 + 1) * 2 = 10.
        status = RegSetValueExW(key, kEditionIdValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    return status;
}

}  // namespace

EditionIdGuard::EditionIdGuard(const wchar_t* editionId) {
    wchar_t saved[256];
    DWORD cb = sizeof saved;
    // The flag picks the 64-bit view, the one SetEditionId writes to, so a 32-bit build also saves
    // and changes the same value.
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kCurrentVersionKey, kEditionIdValue, RRF_RT_REG_SZ | 0x00010000 /* RRF_SUBKEY_WOW6464KEY */,
                     nullptr, saved, &cb) == ERROR_SUCCESS) {
        m_saved = saved;
    }
    m_bSet = SetEditionId(editionId) == ERROR_SUCCESS;
}

EditionIdGuard::~EditionIdGuard() {
    if (m_saved) {
        SetEditionId(*m_saved);
        return;
    }
    // Nothing was saved, so there is no text to write back and the value is removed instead.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kCurrentVersionKey, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &key) ==
        ERROR_SUCCESS) {
        RegDeleteValueW(key, kEditionIdValue);
        RegCloseKey(key);
    }
}

bool MedicServiceInstalled() {
    const ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    const ServiceHandle service(manager ? OpenServiceW(manager.Get(), kMedicService, SERVICE_QUERY_STATUS) : nullptr);
    return static_cast<bool>(service);
}

MedicServiceGuard::MedicServiceGuard() {
    if (MedicServiceInstalled()) {
        // m_bCreated stays false here, which keeps the destructor from deleting a service the
        // machine already had.
        m_bExists = true;
        return;
    }
    const ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE));
    if (!manager) {
        return;
    }
    const ServiceHandle service(CreateServiceW(manager.Get(), kMedicService, L"Windows Update Medic Service",
                                               SERVICE_QUERY_STATUS, SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
                                               SERVICE_ERROR_IGNORE, L"C:\\windows\\system32\\notepad.exe", nullptr,
                                               nullptr, nullptr, nullptr, nullptr));
    m_bCreated = m_bExists = static_cast<bool>(service);
}

MedicServiceGuard::~MedicServiceGuard() {
    if (!m_bCreated) {
        return;
    }
    // The service is opened anew by name because the constructor's handle asked for
    // SERVICE_QUERY_STATUS only, and DeleteService needs the DELETE right.
    const ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    const ServiceHandle service(manager ? OpenServiceW(manager.Get(), kMedicService, DELETE) : nullptr);
    if (service) {
        DeleteService(service.Get());
    }
}

}  // namespace kestrava::test
