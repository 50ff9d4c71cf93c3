// The status the main window shows, read from the machine; and the same
// read begun on a thread of its own as the program starts, so that the
// service manager's connection (the slowest part of the start) runs while
// the window is being made.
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

// Begin() starts the read; Take() waits for it. Where it was not begun or
// no thread could be started, Take() reads on the calling thread.
class StatusReadAhead {
public:
    StatusReadAhead() = default;
    ~StatusReadAhead();
    StatusReadAhead(const StatusReadAhead&) = delete;
    StatusReadAhead& operator=(const StatusReadAhead&) = delete;

    void Begin();
    StatusReading Take();

private:
    static unsigned __stdcall Run(void* param);

    HANDLE m_hThread = nullptr;
    StatusReading m_Reading;
};

}  // namespace kestrava
