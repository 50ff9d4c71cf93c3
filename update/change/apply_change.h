// The one path of every change to Automatic Updates, for the window and for
// each kestravac command: the lock, the before-read, the policy, the
// service, the after-read and the outcome, in one call.
#pragma once

#include <windows.h>

#include "update/change/apply_sequence.h"
#include "update/policy/auto_update_policy.h"
#include "update/policy/registry_writer.h"

namespace kestrava {

// Takes the machine-wide change lock (waiting at most request.dwWaitMs),
// reads the machine, writes the policy (or removes it, for defaults), and
// only when that succeeded switches the service; reads the machine again
// and releases the lock before it returns, so the caller may show or print
// the result without holding anyone up. Nothing is touched when the lock
// is busy or cannot be had. Every call then writes one event of its
// outcome to the Application log (update/change/change_event_log.h),
// except a busy one when request.bLogBusy is false.
ChangeResult ApplyChange(const ChangeRequest& request);
// The same with the registry writes of the policy step going through writer
// (tests refuse one of them part-way).
ChangeResult ApplyChange(const ChangeRequest& request, RegistryWriter& writer);
// The same with the wait for the lock given up as soon as giveUp (an
// event) is signalled: then nothing is touched or logged (bGaveUp).
ChangeResult ApplyChange(const ChangeRequest& request, HANDLE giveUp);

}  // namespace kestrava
