/*
 * Fetches the version document with WinHTTP, called through a function table, and leaves it in one
 * shared buffer. Session, connection and request are opened in turn, the request is sent, the
 * response awaited, and ReadVersionData then gathers the body piece by piece. A step that fails
 * before the body traces its error and returns, leaving the caller's size as it was. Each download
 * starts again at the front of the buffer, so the previous body must be used before the next call.
 */
#include "versioncheck/version_download.h"

#include "common/trace.h"
#include "kestrava_settings.h"
#include "common/system_functions.h"
#include "versioncheck/winhttp_handle.h"

namespace kestrava {

// The extra byte leaves room for the terminator when a body fills all MAX_VERSION_DATA bytes.
char szVersionData[MAX_VERSION_DATA + 1];

namespace {

constexpr char kOperation[] = "GetVersionDataFromServer";

unsigned LastError() {
    return static_cast<unsigned>(GetLastError());
}

// Reads the body into szVersionData and returns the number of bytes kept.
DWORD ReadVersionData(const WinHttpFunctions& winHttp, HINTERNET request) {
    // Never exceeds MAX_VERSION_DATA, which keeps the subtraction below from wrapping.
    DWORD total = 0;
    for (;;) {
        DWORD available = 0;
        if (!winHttp.WinHttpQueryDataAvailable(request, &available)) {
            KTRACE("%s WinHttpQueryDataAvailable failed with error=0x%.8x", kOperation, LastError());
            break;
        }
        if (available == 0) {
            KTRACE("%s No more data available", kOperation);
            break;
        }
        // Written as a subtraction so that a huge count cannot wrap around.
        if (available > MAX_VERSION_DATA - total) {
            // The whole block is refused, not trimmed: with 100 bytes left and 101 available, none
            // of the 101 is stored, while earlier blocks stay.
            KTRACE("%s Buffer is insufficient to read the incoming data, terminating now", kOperation);
            break;
        }
        KTRACE("%s - Reading data %d bytes from server", kOperation, static_cast<int>(available));
        DWORD read = 0;
        // Appends behind the bytes already kept; the check above guarantees that the block fits.
        if (!winHttp.WinHttpReadData(request, szVersionData + total, available, &read)) {
            KTRACE("%s WinHttpReadData failed with error=0x%.8x", kOperation, LastError());
            break;
        }
        // Advances by what was actually read, which may be less than was available; the next round
        // asks for the rest.
        total += read;
        KTRACE("%s - Received %d data from server", kOperation, static_cast<int>(read));
        KTRACE("%s - Totally %d bytes of data received so far...", kOperation, static_cast<int>(total));
        // WinHTTP reports the end of the body as a read of zero bytes too.
        if (read == 0) {
            break;
        }
    }
    // Complete, cut short and failed reads all leave through here, so only the trace tells them
    // apart.
    return total;
}

}  // namespace

VersionServer DefaultVersionServer() {
    VersionServer server;
    server.host = KESTRAVA_WEB_HOST_W;
    server.port = static_cast<INTERNET_PORT>(KESTRAVA_WEB_PORT);
    return server;
}

void GetVersionDataFromServer(DWORD& receivedSize) {
    GetVersionDataFromServer(DefaultVersionServer(), receivedSize);
}

void GetVersionDataFromServer(const VersionServer& server, DWORD& receivedSize) {
    const WinHttpFunctions& winHttp = WinHttp();
    // Has to come before the first call through the table.
    if (!winHttp.AllFound()) {
        // No WinHTTP in the system folder, or one without these functions:
        // nothing is received, as when the server cannot be reached.
        KTRACE("%s WinHttpOpen failed with error=0x%.8x", kOperation, static_cast<unsigned>(ERROR_PROC_NOT_FOUND));
        return;
    }
    // Declared in this order so that they close as request, connection, root.
    const WinHttpHandle root(winHttp.WinHttpOpen(L"Software Verion Checker", server.accessType,
                                         WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!root) {
        KTRACE("%s WinHttpOpen failed with error=0x%.8x", kOperation, LastError());
        return;
    }
    const WinHttpHandle connection(winHttp.WinHttpConnect(root.Get(), server.host.c_str(), server.port, 0));
    if (!connection) {
        KTRACE("%s WinHttpConnect failed with error=0x%.8x", kOperation, LastError());
        return;
    }
    // The refresh flag asks proxies for a current copy, since a cached document could hide a newly
    // published version.
    const WinHttpHandle request(winHttp.WinHttpOpenRequest(connection.Get(), L"GET", L"/product_versions.xml",
                                                   nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                   WINHTTP_FLAG_REFRESH));
    if (!request) {
        KTRACE("%s WinHttpOpenRequest failed with error=0x%.8x", kOperation, LastError());
        return;
    }
    if (!winHttp.WinHttpSendRequest(request.Get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
        KTRACE("%s WinHttpSendRequest failed with error=0x%.8x", kOperation, LastError());
        return;
    }
    // Must succeed before the body can be queried or read.
    if (!winHttp.WinHttpReceiveResponse(request.Get(), nullptr)) {
        KTRACE("%s WinHttpReceiveResponse failed with error=0x%.8x", kOperation, LastError());
        return;
    }

    const DWORD total = ReadVersionData(winHttp, request.Get());
    // At most index MAX_VERSION_DATA, the buffer's last element.
    szVersionData[total] = '\0';
    // The only place the size is set, so callers should start it at zero to recognise a failed
    // request.
    receivedSize = total;
    KTRACE("%s - Total received data size %d", kOperation, static_cast<int>(total));
}

}  // namespace kestrava
