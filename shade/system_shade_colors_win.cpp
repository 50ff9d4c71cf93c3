/*
 * Takes the shade colours from the current Windows button colours.
 */
#include <windows.h>

#include "shade/shade_patterns.h"

ShadeColors SystemShadeColors() {
    return {::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_BTNHIGHLIGHT)};
}
