#include "app/status_reading.h"

#include <process.h>

#include <optional>
#include <vector>

#include "app/status_view.h"
#include "update/guard/guard_facts_reader.h"
#include "update/guard/guard_rule.h"
#include "update/controls/control_store.h"
#include "update/service/update_service.h"
#include "update/status/auto_update_status.h"
#include "update/status/machine_facts_reader.h"
#include "update/sources/policy_sources_reader.h"

namespace kestrava {

StatusReading ReadStatusForDisplay() {
    StatusReading reading;
    // The policy first, the service only when the policy does not already
    // say off; a read that fails counts as on.
    const StatusReads reads = ReadAutoUpdateStatusReads();
    reading.bAutoUpdateOn = reads.on ? TRUE : FALSE;
    // Whether the service is disabled, for the tip: asked here only where
    // the policy's off made the status skip it.
    StatusRead serviceEnabled = reads.service;
    if (!NeedsServiceCheck(reads.policy)) {
        BOOL bServiceEnabled = TRUE;
        if (CheckService(bServiceEnabled)) {
            serviceEnabled = bServiceEnabled != FALSE;
        }
    }
    // The policy key's values are read again only where something is
    // compared with them or shown from them.
    std::optional<PolicyFacts> policy;
    const auto policyFacts = [&policy]() -> const PolicyFacts& {
        if (!policy) {
            policy = ReadPolicyFacts();
        }
        return *policy;
    };
    const ControlFacts controls = ReadControlFacts();
    // AUOptions only names the behaviour in the controls' summary.
    const std::optional<std::uint32_t> auOptions =
        AnyControlSet(controls) ? StoredDword(policyFacts().Value(PolicyValue::AUOptions)) : std::nullopt;
    reading.strInEffectTip = GetInEffectToolTip(reads.on, auOptions, controls, serviceEnabled == false);
    // Group Policy or an MDM policy that sets other values than the policy
    // key holds will not leave the status as shown (the window's switch
    // only: not the bounded controls).
    const std::vector<PolicySource> sources = ReadPolicySources();
    if (!sources.empty()) {
        reading.strOtherSourcesTip =
            GetOtherSourcesToolTip(sources, ConflictsAbout(sources,
                                                           FindPolicyConflicts(sources, policyFacts(), ControlFacts{}),
                                                           false, {}));
    }
    reading.strGuardTip = ReadGuardTip(nullptr);
    return reading;
}

std::string ReadGuardTip(const PolicyFacts* policy) {
    if (ReadGuardFacts().running != true) {
        return {};
    }
    return GetGuardToolTip(true, PolicyTurnsUpdatesOff(policy != nullptr ? *policy : ReadPolicyFacts()));
}

void StatusReadAhead::Begin() {
    if (m_hThread != nullptr) {
        return;
    }
    // _beginthreadex: the read uses the C runtime.
    m_hThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &Run, this, 0, nullptr));
}

StatusReadAhead::~StatusReadAhead() {
    if (m_hThread != nullptr) {
        ::WaitForSingleObject(m_hThread, INFINITE);
        ::CloseHandle(m_hThread);
    }
}

unsigned __stdcall StatusReadAhead::Run(void* param) {
    static_cast<StatusReadAhead*>(param)->m_Reading = ReadStatusForDisplay();
    return 0;
}

StatusReading StatusReadAhead::Take() {
    if (m_hThread == nullptr) {
        return ReadStatusForDisplay();
    }
    ::WaitForSingleObject(m_hThread, INFINITE);
    ::CloseHandle(m_hThread);
    m_hThread = nullptr;
    return m_Reading;
}

}  // namespace kestrava
