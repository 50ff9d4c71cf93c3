#include "shade/shade_patterns.h"

// No colour scheme to ask: the classic Windows one.
ShadeColors SystemShadeColors() {
    return {kestrava::MakeRgb(160, 160, 160), kestrava::MakeRgb(240, 240, 240), kestrava::MakeRgb(255, 255, 255)};
}
