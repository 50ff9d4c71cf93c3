// Opening an address through the desktop shell. The program runs with the
// administrator's full token; a browser it started itself would run with
// that token too, and so would every page and download it opens. The
// desktop (Explorer) runs as the signed-in user: asked through its own
// automation objects, it starts the browser as that user.
#pragma once

#include <windows.h>

namespace kestrava {

// Asks the desktop shell to open `address` with the "open" verb and show
// command `show`. COM is initialised on the calling thread for the call (a
// single-threaded apartment: the window's thread). OLE32 and OLEAUT32 are
// loaded on the first call, from the system folder. Returns false when no
// desktop shell answers (Server Core, a replaced shell, Explorer not
// running) or it refused; nothing was started then.
bool OpenThroughDesktopShell(const char* address, int show);

}  // namespace kestrava
