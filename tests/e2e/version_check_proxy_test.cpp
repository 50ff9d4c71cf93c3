// The version check of the program as shipped (the maker's host and port)
// behind a proxy: the machine's WinHTTP proxy is set to a server on
// 127.0.0.1 that stands in for the proxy, and the program must send its
// request there and show what it learns.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "kestrava_settings.h"
#include "res/resource.h"
#include "tests/e2e/bounded_wait.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/machine_winhttp_proxy.h"
#include "loopback_http_server.h"

namespace kestrava::e2e {
namespace {

std::string Document(const std::string& version) {
    return "<products><product><name>Kestrava</name><version>" + version + "</version></product></products>";
}

std::string RequestLine(const std::string& head) {
    return head.substr(0, head.find("\r\n"));
}

class VersionCheckProxyTest : public KestravaE2eTest {};

TEST_F(VersionCheckProxyTest, TheRequestGoesThroughTheMachinesProxyAndTheNoticeAppears) {
    test::LoopbackHttpServer proxyServer(test::PlainReply("200 OK", Document("99.0")));
    const MachineWinHttpProxy proxy(L"127.0.0.1:" + std::to_wstring(proxyServer.Port()));
    ASSERT_TRUE(proxy.IsSet());

    ASSERT_TRUE(PrepareAndStart(kFreshMachine));
    const std::string notice = "New Version 99.0 is Available, Download Now";
    EXPECT_TRUE(WaitUntil([&] { return App().Text(IDC_NOTICE_LINK) == notice; }))
        << "notice link reads \"" << App().Text(IDC_NOTICE_LINK) << "\"";

    // A proxy is asked for the whole address: the maker's host and port.
    const std::vector<std::string> requests = proxyServer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(RequestLine(requests[0]), "GET http://" KESTRAVA_WEB_HOST ":" + std::to_string(KESTRAVA_WEB_PORT) +
                                            "/product_versions.xml HTTP/1.1");
    EXPECT_NE(requests[0].find("\r\nHost: " KESTRAVA_WEB_HOST), std::string::npos) << requests[0];

    ASSERT_TRUE(App().PressKey(VK_ESCAPE));
    ASSERT_TRUE(App().WaitForExit());
    EXPECT_TRUE(App().EndedNormally());
}

}  // namespace
}  // namespace kestrava::e2e
