// High contrast: while the user has it on, the program's own drawing uses
// the system colours only (no generated pattern, no tinted faces, no colours
// of its own). Everything that draws asks here, so the answer has one place.
#pragma once

namespace kestrava {

// Whether high contrast is on now: SPI_GETHIGHCONTRAST's HCF_HIGHCONTRASTON,
// unless a test has set the answer.
bool IsHighContrast();

// For tests (some systems, Wine among them, refuse SPI_SETHIGHCONTRAST):
// 1 on, 0 off, -1 ask the system again.
void SetHighContrastForTesting(int state);

}  // namespace kestrava
