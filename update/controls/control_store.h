// Where the bounded controls are read from: their values beside the
// Automatic Updates key, Windows' own read-back of a pause, the installed
// release, and the local date they are judged on. Reading needs no
// administrator rights.
#pragma once

#include <cstdint>

#include "update/controls/update_controls.h"

namespace kestrava {

// Today on the local clock, as a day number since 1970-01-01.
std::int64_t LocalToday();

// Every value as stored, in the policy's registry view; a value that cannot
// be read counts as absent.
ControlFacts ReadControlFacts();

}  // namespace kestrava
