// Preconditions for tests that touch the Automatic Updates policy and the
// Windows Update service, and guards that put the state back at scope end.
// The policy key is addressed in the 64-bit registry view.
#pragma once

#include <windows.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "tests/support/registry_tree.h"

namespace kestrava::test {

// ---- The policy key (kestrava::kPolicyKeyPath) --------------------------

RegistryValue DwordValue(DWORD value);  // REG_DWORD, 4 bytes, little-endian
RegistryValue BytesValue(DWORD dwType, std::initializer_list<BYTE> bytes);

bool PolicyKeyExists();
// Deletes the key and everything in it; true when it is gone afterwards.
bool DeletePolicyKey();
// Creates the key when missing. True on success.
bool SetPolicyValue(const char* name, const RegistryValue& value);
bool DeletePolicyValue(const char* name);
// nullopt when the key or the value does not exist.
std::optional<RegistryValue> ReadPolicyValue(const char* name);

// "NoAutoUpdate", "AUOptions", "NoAutoRebootWithLoggedOnUsers", in write
// order; nullopt for a value that is absent.
using PolicyValues = std::array<std::optional<RegistryValue>, 3>;
PolicyValues ReadPolicyValues();
// Sets the present ones and deletes the absent ones. True on success.
bool SetPolicyValues(const PolicyValues& values);

// Saves the policy key's parent, ...\WindowsUpdate, whole (or its absence):
// the policy key and whatever else a test writes beside it (WUServer); puts
// it back exactly at scope end.
class PolicyKeyGuard {
public:
    PolicyKeyGuard();
    ~PolicyKeyGuard();
    PolicyKeyGuard(const PolicyKeyGuard&) = delete;
    PolicyKeyGuard& operator=(const PolicyKeyGuard&) = delete;

private:
    std::optional<RegistryTree> m_saved;
};

// Saves the event source's key (kestrava::kEventSourceKeyPath) whole, or its
// absence, and puts it back exactly at scope end: every real change
// registers the source there.
class EventSourceGuard {
public:
    EventSourceGuard();
    ~EventSourceGuard();
    EventSourceGuard(const EventSourceGuard&) = delete;
    EventSourceGuard& operator=(const EventSourceGuard&) = delete;

private:
    std::optional<RegistryTree> m_saved;
};

// ---- The Windows Update service (kestrava::kUpdateServiceName) ----------

bool UpdateServiceExists();
std::optional<DWORD> GetServiceStartType();
bool SetServiceStartType(DWORD dwStartType);
// The delayed-start flag of an automatic start (QueryServiceConfig2 /
// ChangeServiceConfig2); nullopt when it cannot be read.
std::optional<bool> GetServiceDelayedAutoStart();
bool SetServiceDelayedAutoStart(bool bDelayed);
// SERVICE_RUNNING, SERVICE_STOPPED, ...; nullopt when it cannot be queried.
std::optional<DWORD> GetServiceState();
// Starts the service and waits until it runs.
bool StartUpdateService();
bool WaitForServiceState(DWORD dwState, DWORD dwTimeoutMs);

// Saves the start type, its delayed-start flag (where the service manager
// keeps one) and whether the service runs; puts all three back at scope end.
class UpdateServiceGuard {
public:
    UpdateServiceGuard();
    ~UpdateServiceGuard();
    UpdateServiceGuard(const UpdateServiceGuard&) = delete;
    UpdateServiceGuard& operator=(const UpdateServiceGuard&) = delete;

private:
    std::optional<DWORD> m_startType;
    std::optional<bool> m_delayedAutoStart;
    bool m_bWasRunning = false;
};

// Deletes the service (stopping it first when it runs) and creates it again
// at scope end with its earlier configuration, access rights and registry
// key contents. Check Removed() before relying on its absence.
class ServiceRemovalGuard {
public:
    ServiceRemovalGuard();
    ~ServiceRemovalGuard();
    ServiceRemovalGuard(const ServiceRemovalGuard&) = delete;
    ServiceRemovalGuard& operator=(const ServiceRemovalGuard&) = delete;

    bool Removed() const { return m_bRemoved; }
    // Creates the service again now; true when it exists afterwards.
    bool Restore();

private:
    struct SavedService;
    bool m_bRemoved = false;
    std::unique_ptr<SavedService> m_saved;
};

// Readable test output.
void PrintTo(const RegistryValue& value, std::ostream* os);

// ---- All that a real change writes --------------------------------------

// The policy key, the service's start type (and state) and the event
// source, each put back at scope end: the guard of every test that makes a
// real change.
class MachineChangeGuard {
private:
    PolicyKeyGuard m_policy;
    UpdateServiceGuard m_service;
    EventSourceGuard m_eventSource;
};

}  // namespace kestrava::test
