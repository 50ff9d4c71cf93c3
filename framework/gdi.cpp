/*
 * Creates dialog fonts from a spec, scaling the cell height to the screen: 20 at 96 DPI becomes 30
 * at 144.
 */
#include "framework/gdi.h"

#include "framework/dpi.h"

namespace kestrava {

HFONT CreateDialogFont(const DialogFontSpec& spec) {
    return ::CreateFontA(ScaleToSystemDpi(spec.height), 0, 0, 0, spec.weight, FALSE, FALSE, FALSE, ANSI_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                         spec.face);
}

}  // namespace kestrava
