// The version server as the tests point the check at it: a loopback server
// on 127.0.0.1, reached without a proxy.
#pragma once

#include "versioncheck/version_download.h"

namespace kestrava::test {

inline VersionServer LoopbackVersionServer(unsigned short port) {
    VersionServer server;
    server.host = L"127.0.0.1";
    server.port = port;
    server.accessType = WINHTTP_ACCESS_TYPE_NO_PROXY;
    return server;
}

}  // namespace kestrava::test
