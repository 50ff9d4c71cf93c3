// The HTTP exchange of the version check: one synchronous WinHTTP GET of
// "/product_versions.xml" into a process-wide receive buffer.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include <string>

#include "versioncheck/version_scan.h"

namespace kestrava {

// The most body bytes kept; the rest of a longer body is not read.
inline constexpr DWORD MAX_VERSION_DATA = static_cast<DWORD>(kMaxVersionDataSize);

// The body of the last download, followed by a zero byte. One per process and
// unlocked: only one check runs at a time, and nothing else reads it while
// that check runs.
extern char szVersionData[MAX_VERSION_DATA + 1];

// Where the version document is fetched from.
struct VersionServer {
    std::wstring host;
    INTERNET_PORT port = INTERNET_DEFAULT_HTTP_PORT;
    // The program uses the system's default proxy setting; tests against a
    // loopback server may pass WINHTTP_ACCESS_TYPE_NO_PROXY.
    DWORD accessType = WINHTTP_ACCESS_TYPE_DEFAULT_PROXY;
};

// The maker's web host and port from the build settings, default proxy.
VersionServer DefaultVersionServer();

// Downloads the version document into szVersionData and sets receivedSize to
// the number of body bytes kept. Any HTTP status counts; a body cut short by
// a read failure or by the MAX_VERSION_DATA limit is kept as far as it came.
// When the request fails before the body (no connection, no response),
// receivedSize is left alone and szVersionData is not touched.
void GetVersionDataFromServer(DWORD& receivedSize);
void GetVersionDataFromServer(const VersionServer& server, DWORD& receivedSize);

}  // namespace kestrava
