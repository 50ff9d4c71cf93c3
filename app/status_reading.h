// The status the main window shows, read from the machine.
#pragma once

#include <windows.h>

#include <string>

namespace kestrava {

struct PolicyFacts;

struct StatusReading {
    BOOL bAutoUpdateOn = TRUE;
    // The status tip's second part while another policy source sets other
    // values than the policy key holds; empty otherwise.
    std::string strOtherSourcesTip;
    // While Kestrava Guard runs: what it does with the policy as it stands.
    std::string strGuardTip;
    // What is in effect beside the switch: the update controls' summary
    // while any is set, what a disabled service costs.
    std::string strInEffectTip;
};

// Reads it now, on this thread.
StatusReading ReadStatusForDisplay();

// The status tip's part for Kestrava Guard: empty unless it runs. policy:
// as just read by a change; null: read here, only when the guard runs.
std::string ReadGuardTip(const PolicyFacts* policy);


}  // namespace kestrava
