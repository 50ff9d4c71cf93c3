#include "framework/gdi.h"

namespace kestrava {

HFONT CreateDialogFont(int height, int weight, bool italic, bool underline, DWORD charset, DWORD quality,
                       const char* face) {
    return ::CreateFontA(height, 0, 0, 0, weight, italic ? TRUE : FALSE, underline ? TRUE : FALSE, FALSE, charset,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, quality, DEFAULT_PITCH | FF_DONTCARE, face);
}

}  // namespace kestrava
