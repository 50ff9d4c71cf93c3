// Kestrava Guard as the machine shows it: its service in the service
// control manager, and its state in its Parameters key, which the guard
// writes after each put-back. Reading needs no administrator rights.
#pragma once

#include <windows.h>

#include "update/guard/guard_facts.h"

namespace kestrava {

GuardFacts ReadGuardFacts();

// The guard's own record of one more put-back at fileTime. Needs the rights
// of SYSTEM or an administrator; returns ERROR_SUCCESS or why not.
LSTATUS RecordGuardPutBack(std::uint64_t fileTime);

}  // namespace kestrava
