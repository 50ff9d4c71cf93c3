// kestravac's exit codes, the contract with the scripts that run it.
// Portable: no Windows header.
#pragma once

namespace kestrava::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitCheckMismatch = 1;       // check: another status than expected
inline constexpr int kExitBadUsage = 2;            // nothing was touched
inline constexpr int kExitPolicyUnchanged = 3;     // the policy could not be changed; left as it was
inline constexpr int kExitServiceNotSwitched = 4;  // the policy changed, the service could not follow
inline constexpr int kExitBusy = 5;                // another change held the lock; nothing was touched
inline constexpr int kExitPolicyNotPutBack = 6;    // a write failed and undoing it failed: may be partly changed
inline constexpr int kExitOtherSourceDiffers = 7;  // applied, but another policy source will put its own values back

}  // namespace kestrava::cli
