#include "update/change/change_lock.h"

#include <aclapi.h>
#include <sddl.h>

#include "common/system_functions.h"
#include "common/trace.h"

namespace kestrava {

namespace {

constexpr char kName[] = "ChangeLock";

// Why a private namespace: a named object in Global\ can be created first by
// any user, who could then hold it to block every change, or hand out an
// object of their own in its place. A private namespace bound to the
// Administrators SID can only be created by a member of that group, and its
// own DACL keeps everyone else from opening it; the name is the same in
// every session. The boundary has no session SID on purpose.
constexpr wchar_t kNamespaceName[] = L"Kestrava";
constexpr wchar_t kMutexInNamespace[] = L"Kestrava\\AutomaticUpdatesChange";
constexpr wchar_t kGlobalMutex[] = L"Global\\Kestrava.AutomaticUpdatesChange";

// Full access for SYSTEM and the Administrators group only, nothing
// inherited. The Global\ object also names its owner, which is checked.
constexpr wchar_t kLockDacl[] = L"D:P(A;;GA;;;SY)(A;;GA;;;BA)";
constexpr wchar_t kGlobalLockSecurity[] = L"O:BAD:P(A;;GA;;;SY)(A;;GA;;;BA)";

// The private-namespace functions are taken at run time, not imported:
// systems without them (Wine 8 exports none of them but a stub
// CreateBoundaryDescriptorW) would refuse to start the program.
bool HasPrivateNamespaces(const Kernel32Functions& api) {
    return api.CreateBoundaryDescriptorW && api.AddSIDToBoundaryDescriptor && api.CreatePrivateNamespaceW &&
           api.OpenPrivateNamespaceW && api.ClosePrivateNamespace && api.DeleteBoundaryDescriptor;
}

// A security descriptor made from SDDL, freed at scope end.
class Security {
public:
    explicit Security(const wchar_t* sddl) {
        if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, m_descriptor.Receive(),
                                                                    nullptr)) {
            m_descriptor.Release();
        }
        m_Attributes.nLength = sizeof m_Attributes;
        m_Attributes.lpSecurityDescriptor = m_descriptor.Get();
        m_Attributes.bInheritHandle = FALSE;
    }

    SECURITY_ATTRIBUTES* Attributes() { return m_descriptor ? &m_Attributes : nullptr; }

private:
    LocalMemory<PSECURITY_DESCRIPTOR> m_descriptor;
    SECURITY_ATTRIBUTES m_Attributes{};
};

// Creates the private namespace, or opens it when another process has it.
// Returns null with the last error set on failure.
HANDLE CreateOrOpenNamespace(const Kernel32Functions& api) {
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD sidSize = sizeof administrators;
    if (!::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &sidSize)) {
        return nullptr;
    }
    HANDLE boundary = api.CreateBoundaryDescriptorW(kNamespaceName, 0);
    if (boundary == nullptr) {
        return nullptr;
    }
    HANDLE hNamespace = nullptr;
    if (api.AddSIDToBoundaryDescriptor(&boundary, administrators)) {
        Security security(kLockDacl);
        // It may go between a failed create and the open (its last handle
        // closed): then create it again.
        for (int attempt = 0; attempt < 4 && hNamespace == nullptr; ++attempt) {
            hNamespace = api.CreatePrivateNamespaceW(security.Attributes(), boundary, kNamespaceName);
            if (hNamespace == nullptr && ::GetLastError() == ERROR_ALREADY_EXISTS) {
                hNamespace = api.OpenPrivateNamespaceW(boundary, kNamespaceName);
                if (hNamespace == nullptr && ::GetLastError() != ERROR_PATH_NOT_FOUND &&
                    ::GetLastError() != ERROR_FILE_NOT_FOUND) {
                    break;
                }
            } else if (hNamespace == nullptr) {
                break;
            }
        }
    }
    const DWORD dwError = ::GetLastError();
    api.DeleteBoundaryDescriptor(boundary);
    ::SetLastError(dwError);
    return hNamespace;
}

// The Global\ mutex is only ours when SYSTEM or the Administrators group
// owns it: one made first by anyone else is refused, not waited for.
bool OwnedByAdministrators(HANDLE hMutex) {
    PSID owner = nullptr;
    LocalMemory<PSECURITY_DESCRIPTOR> descriptor;
    if (::GetSecurityInfo(hMutex, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                          descriptor.Receive()) != ERROR_SUCCESS) {
        return false;
    }
    return owner != nullptr &&
           (::IsWellKnownSid(owner, WinBuiltinAdministratorsSid) || ::IsWellKnownSid(owner, WinLocalSystemSid));
}

}  // namespace

LockNamespace ChangeLock::NamespaceInUse() {
    return HasPrivateNamespaces(Kernel32()) ? LockNamespace::Private : LockNamespace::Global;
}

ChangeLock::ChangeLock(DWORD dwWaitMs, HANDLE giveUp) {
    const Kernel32Functions& api = Kernel32();
    if (HasPrivateNamespaces(api)) {
        m_hNamespace = CreateOrOpenNamespace(api);
        if (m_hNamespace == nullptr) {
            m_dwError = ::GetLastError();
            KTRACE("%s - Failed to create or open the private namespace - Error: 0x%.8x", kName,
                   static_cast<unsigned>(m_dwError));
            return;
        }
        Security security(kLockDacl);
        m_mutex.Reset(::CreateMutexW(security.Attributes(), FALSE, kMutexInNamespace));
    } else {
        Security security(kGlobalLockSecurity);
        m_mutex.Reset(::CreateMutexW(security.Attributes(), FALSE, kGlobalMutex));
        if (m_mutex && ::GetLastError() == ERROR_ALREADY_EXISTS && !OwnedByAdministrators(m_mutex.Get())) {
            m_mutex.Reset();
            ::SetLastError(ERROR_ACCESS_DENIED);
        }
    }
    if (!m_mutex) {
        m_dwError = ::GetLastError();
        KTRACE("%s - Failed to create or open the mutex - Error: 0x%.8x", kName, static_cast<unsigned>(m_dwError));
        Release();
        return;
    }

    const HANDLE handles[2] = {m_mutex.Get(), giveUp};
    switch (::WaitForMultipleObjects(giveUp != nullptr ? 2 : 1, handles, FALSE, dwWaitMs)) {
    case WAIT_OBJECT_0:
        m_State = LockState::Acquired;
        return;
    case WAIT_OBJECT_0 + 1:
        m_State = LockState::GaveUp;
        break;
    case WAIT_ABANDONED_0:
        KTRACE("%s - The previous holder ended without releasing the lock", kName);
        m_State = LockState::AcquiredAfterAbandon;
        return;
    case WAIT_TIMEOUT:
        m_State = LockState::TimedOut;
        break;
    default:
        m_dwError = ::GetLastError();
        break;
    }
    Release();
}

ChangeLock::~ChangeLock() {
    Release();
}

void ChangeLock::Release() {
    if (m_mutex && Held()) {
        ::ReleaseMutex(m_mutex.Get());
    }
    m_mutex.Reset();
    // After the mutex: the namespace must outlive every handle to it, or a
    // later process would make a second namespace and mutex.
    if (m_hNamespace != nullptr) {
        Kernel32().ClosePrivateNamespace(m_hNamespace, 0);
        m_hNamespace = nullptr;
    }
}

}  // namespace kestrava
