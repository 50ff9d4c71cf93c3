// An owned icon handle, destroyed with DestroyIcon, and icons loaded at the
// size they are drawn at on this screen.
#pragma once

#include <windows.h>

#include "common/unique_handle.h"

namespace kestrava {

using Icon = UniqueHandle<NullHandleTraits<HICON, &::DestroyIcon>>;

// The size of an icon resource's first image: the size it is drawn at on a
// 96-DPI screen. 0 when the resource or its directory cannot be read.
int DesignSizeOfIcon(HINSTANCE module, WORD id);

// Loads an icon resource at its design size scaled to the screen's DPI, so
// that the system takes the image nearest that size from the resource. An
// icon whose design size cannot be read comes at the size stored first.
// Null when the resource cannot be loaded.
HICON LoadIconForScreen(HINSTANCE module, WORD id);

}  // namespace kestrava
