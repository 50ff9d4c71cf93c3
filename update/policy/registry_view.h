// Which registry view the policy keys live in: a 32-bit process on 64-bit
// Windows opens them in the 64-bit view.
#pragma once

#include <windows.h>

namespace kestrava {

// Nonzero when this is a 32-bit process on 64-bit Windows; 0 otherwise and
// when the system cannot tell.
BOOL Check64bitSystem();

// The registry view the policy key is opened in: 64 in a 64-bit process and
// in a 32-bit one under WOW64, else 32.
unsigned PolicyRegistryView();

}  // namespace kestrava
