// The HTTP exchange and the check, for real through WinHTTP against a server
// on 127.0.0.1 that this test program runs.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include "loopback_http_server.h"
#include "loopback_version_server.h"
#include "versioncheck/version_checker.h"
#include "versioncheck/version_download.h"

namespace kestrava {
namespace {

using test::HttpReply;
using test::LoopbackHttpServer;
using test::LoopbackVersionServer;

// Another product with its own version comes first, so a check that simply took the first version
// element would report 1.7.
std::string VersionDocument(const std::string& version) {
    return "<?xml version=\"1.0\"?>\n<products>\n"
           "  <product><name>Morvane</name><version>1.7</version></product>\n"
           "  <product><name>Kestrava</name><version>" + version + "</version></product>\n"
           "</products>\n";
}

// A body of exactly `size` bytes: `head`, filler, then `tail` at the very end.
std::string PaddedBody(const std::string& head, std::size_t size, const std::string& tail) {
    std::string body = head;
    // size must be at least the length of head plus tail, otherwise resize cuts into head. With an
    // empty head, size 260000 and a 30-byte tail, 259970 filler bytes come first.
    body.resize(size - tail.size(), '.');
    return body + tail;
}

// What a previous download might have left behind: a valid document all
// over the buffer, so that scanning stale bytes shows up as a notice.
void FillWithStaleDocument() {
    const std::string stale = "Kestrava<version>9.9</version>";
    for (std::size_t at = 0; at < MAX_VERSION_DATA; ++at) {
        szVersionData[at] = stale[at % stale.size()];
    }
    // The terminator sits at index MAX_VERSION_DATA, so the buffer must hold one char more than
    // the limit. The buffer is shared by all the tests here, which is why each parameterised test
    // refills it first.
    szVersionData[MAX_VERSION_DATA] = '\0';
}

enum class Serving { kReply, kNoAnswer, kNobodyListening };
// The expected state of the buffer after a download. kPrefixWithinLimit leaves the exact count
// open, while kNothing means that neither the buffer nor the size may change.
enum class Kept { kWholeBody, kFirstBytes, kPrefixWithinLimit, kNothing };

// One scripted exchange with its expected results, used by both parameterised tests. body is the
// full published text even where the reply sends less of it, and an empty newVersion means that
// CheckForUpdates returns false and leaves an empty text.
struct DownloadCase {
    const char* name;
    Serving serving;
    HttpReply reply;
    std::string body;         // what the server publishes
    Kept kept;
    std::size_t firstBytes;   // for Kept::kFirstBytes
    std::optional<std::string> newVersion;  // what CheckForUpdates reports
};

// GoogleTest finds this overload by argument type and shows the short name instead of dumping the
// whole case.
void PrintTo(const DownloadCase& c, std::ostream* os) {
    *os << c.name;
}

// Builds a case that gets a reply; the two cases without one adjust serving or reply afterwards.
// firstBytes is read only for kFirstBytes.
DownloadCase Case(const char* name, HttpReply reply, std::string body, Kept kept,
                  std::optional<std::string> newVersion, std::size_t firstBytes = 0) {
    return {name, Serving::kReply, std::move(reply), std::move(body), kept, firstBytes, std::move(newVersion)};
}

std::vector<DownloadCase> DownloadCases() {
    const std::string doc31 = VersionDocument("3.1");
    const std::string doc30 = VersionDocument("3.0");
    const std::string notFound = "<html><head><title>404 Not Found</title></head><body>Not Found</body></html>";
    // The expected result is 2.5 although 3.0 counts as the same version: any difference is
    // reported, not just a higher number. Chunks of 7 bytes also split the tags, so the pieces
    // must be joined before they are scanned.
    const std::string chunky = PaddedBody(VersionDocument("2.5"), 3000, "\n");
    const std::string cutShort = PaddedBody(doc31, 8000, "\n");
    // The closing tag ends on the last byte that may be kept, so losing a single byte at the limit
    // would damage it.
    const std::string exactlyFull = PaddedBody("", MAX_VERSION_DATA, "Kestrava<version>3.1</version>");
    // The document is at the front and only a trailing newline lies past the limit, so 3.1 must
    // still be found.
    const std::string oneOver = PaddedBody(doc31, MAX_VERSION_DATA + 1, "\n");
    const std::string lateProduct = PaddedBody("", 260000, "Kestrava<version>3.1</version>");
    // The 30-byte tail starts 10 bytes before the limit, so at most "Kestrava<v" can be kept and
    // no version can be read from it.
    const std::string productAcrossLimit =
        PaddedBody("", MAX_VERSION_DATA + 20, "Kestrava<version>3.1</version>");

    std::vector<DownloadCase> cases;
    cases.push_back(Case("NormalDocument", test::PlainReply("200 OK", doc31), doc31, Kept::kWholeBody, "3.1"));
    cases.push_back(Case("SameVersion", test::PlainReply("200 OK", doc30), doc30, Kept::kWholeBody, std::nullopt));
    cases.push_back(Case("NotFoundPage", test::PlainReply("404 Not Found", notFound), notFound, Kept::kWholeBody,
                         std::nullopt));
    // The body alone decides: a 500 reply that carries a valid document still reports 3.1.
    cases.push_back(Case("StatusIsNotLookedAt", test::PlainReply("500 Internal Server Error", doc31), doc31,
                         Kept::kWholeBody, "3.1"));
    cases.push_back(Case("ManySmallChunks", test::ChunkedReply(chunky, 7), chunky, Kept::kWholeBody, "2.5"));
    // The whole document fits in the first 1000 bytes, so the version is found although the
    // transfer breaks off.
    cases.push_back(Case("ClosedMidBody", test::CutShortReply(cutShort, 1000), cutShort, Kept::kFirstBytes, "3.1",
                         1000));
    cases.push_back(Case("BodyOfExactlyTheLimit", test::PlainReply("200 OK", exactlyFull), exactlyFull,
                         Kept::kWholeBody, "3.1"));
    cases.push_back(Case("BodyOneByteOverTheLimit", test::PlainReply("200 OK", oneOver), oneOver,
                         Kept::kPrefixWithinLimit, "3.1"));
    cases.push_back(Case("ProductBeyondTheLimit", test::PlainReply("200 OK", lateProduct), lateProduct,
                         Kept::kPrefixWithinLimit, std::nullopt));
    cases.push_back(Case("ProductAcrossTheLimit", test::PlainReply("200 OK", productAcrossLimit),
                         productAcrossLimit, Kept::kPrefixWithinLimit, std::nullopt));
    DownloadCase noAnswer = Case("ClosedBeforeAnswering", test::PlainReply("200 OK", doc31), doc31, Kept::kNothing,
                                 std::nullopt);
    noAnswer.serving = Serving::kNoAnswer;
    // This flag is what makes the server close without replying; the fixture itself only tests for
    // kNobodyListening.
    noAnswer.reply.answer = false;
    cases.push_back(noAnswer);
    DownloadCase nobody = Case("NobodyListening", {}, "", Kept::kNothing, std::nullopt);
    nobody.serving = Serving::kNobodyListening;
    cases.push_back(nobody);
    return cases;
}

class VersionDownloadTest : public ::testing::TestWithParam<DownloadCase> {
protected:
    void SetUp() override {
        if (GetParam().serving != Serving::kNobodyListening) {
            // The server can be neither copied nor moved, so it is built in place. Each test gets
            // its own, and its thread is joined when the fixture is destroyed.
            m_Server.emplace(GetParam().reply);
        }
    }
    VersionServer Server() const {
        return LoopbackVersionServer(m_Server ? m_Server->Port() : LoopbackHttpServer::UnusedPort());
    }

    std::optional<LoopbackHttpServer> m_Server;
};

TEST_P(VersionDownloadTest, KeepsWhatArrivedWithinTheLimit) {
    const DownloadCase& c = GetParam();
    FillWithStaleDocument();
    // A value no download can produce within the limit, so an unchanged size can be told from a
    // real count, including 0.
    constexpr DWORD kUntouched = 0xFFFFFFFF;
    DWORD received = kUntouched;
    GetVersionDataFromServer(Server(), received);

    // The sentinel must not be used as a length, since that would read far beyond the buffer.
    const std::string kept = received == kUntouched ? std::string() : std::string(szVersionData, received);
    switch (c.kept) {
        case Kept::kWholeBody:
            // Sizes are asserted first; the contents are then compared inside EXPECT_TRUE, so a
            // failure prints the short message rather than two large bodies.
            ASSERT_EQ(received, c.body.size());
            EXPECT_TRUE(kept == c.body) << "the kept bytes differ from the body";
            break;
        case Kept::kFirstBytes:
            ASSERT_EQ(received, c.firstBytes);
            EXPECT_TRUE(kept == c.body.substr(0, c.firstBytes)) << "the kept bytes differ from the body";
            break;
        case Kept::kPrefixWithinLimit:
            ASSERT_GT(received, 0u);
            ASSERT_LE(received, MAX_VERSION_DATA);
            EXPECT_TRUE(kept == c.body.substr(0, received)) << "the kept bytes differ from the body";
            break;
        case Kept::kNothing:
            EXPECT_EQ(received, kUntouched) << "an early stop must leave the size alone";
            // 20 is the length of the stale text up to and including 9.9.
            EXPECT_EQ(std::strncmp(szVersionData, "Kestrava<version>9.9", 20), 0)
                << "an early stop must not touch the buffer";
            // Leaves before the terminator check below, where the sentinel would be used as an
            // index.
            return;
    }
    EXPECT_EQ(szVersionData[received], '\0');
}

TEST_P(VersionDownloadTest, ReportsOnlyADifferentPublishedVersion) {
    const DownloadCase& c = GetParam();
    FillWithStaleDocument();
    char version[kVersionTextCapacity];
    // Old text in the output must not survive: when nothing is reported, the expected version is
    // the empty string.
    std::strcpy(version, "left over");
    const bool newVersion = CheckForUpdates(Server(), version);

    EXPECT_EQ(newVersion, c.newVersion.has_value());
    EXPECT_EQ(std::string(version), c.newVersion.value_or(""));
}

// The names become part of the test names, so they must be unique and consist of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Servers, VersionDownloadTest, ::testing::ValuesIn(DownloadCases()),
                         [](const auto& instance) { return std::string(instance.param.name); });

// The header line `name: value` of a request head, or nullopt.
std::optional<std::string> HeaderValue(const std::string& head, const std::string& name) {
    // Starting at the first CRLF skips the request line.
    std::size_t line = head.find("\r\n");
    while (line != std::string::npos && line + 2 < head.size()) {
        const std::size_t start = line + 2;
        const std::size_t end = head.find("\r\n", start);
        // If no further CRLF follows, end is npos and substr simply takes the rest.
        const std::string text = head.substr(start, end - start);
        // The length test keeps the index valid, and the colon must follow the name directly, so
        // "Host" does not match "Hostname: x". Header names are compared without regard to case.
        if (text.size() > name.size() && text[name.size()] == ':' &&
            _strnicmp(text.c_str(), name.c_str(), name.size()) == 0) {
            const std::size_t value = text.find_first_not_of(' ', name.size() + 1);
            return value == std::string::npos ? std::string() : text.substr(value);
        }
        line = end;
    }
    return std::nullopt;
}

TEST(VersionRequest, AsksTheServerForTheDocumentBypassingCaches) {
    LoopbackHttpServer server(test::PlainReply("200 OK", VersionDocument("3.0")));
    DWORD received = 0;
    GetVersionDataFromServer(LoopbackVersionServer(server.Port()), received);

    const std::vector<std::string> requests = server.Requests();
    // Exactly one request also shows that the download neither retried nor probed the server
    // first.
    ASSERT_EQ(requests.size(), 1u);
    const std::string& head = requests[0];
    EXPECT_EQ(head.substr(0, head.find("\r\n")), "GET /product_versions.xml HTTP/1.1");
    EXPECT_EQ(HeaderValue(head, "User-Agent"), "Software Verion Checker");
    // The port appears because it is not the HTTP default of 80.
    EXPECT_EQ(HeaderValue(head, "Host"), "127.0.0.1:" + std::to_string(server.Port()));
    // WINHTTP_FLAG_REFRESH
    EXPECT_EQ(HeaderValue(head, "Cache-Control"), "no-cache");
    EXPECT_EQ(HeaderValue(head, "Pragma"), "no-cache");
}

// The program keeps the system's default proxy setting; with no proxy
// configured that must reach the server directly.
TEST(VersionRequest, DefaultProxySettingReachesAServerDirectly) {
    WINHTTP_PROXY_INFO proxy{};
    ASSERT_TRUE(WinHttpGetDefaultProxyConfiguration(&proxy));
    const bool namedProxy = proxy.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY;
    // WinHttpGetDefaultProxyConfiguration hands both strings to the caller, who must release them
    // with GlobalFree.
    GlobalFree(proxy.lpszProxy);
    GlobalFree(proxy.lpszProxyBypass);
    if (namedProxy) {
        GTEST_SKIP() << "this machine has a WinHTTP proxy configured";
    }

    const std::string doc = VersionDocument("3.2");
    LoopbackHttpServer server(test::PlainReply("200 OK", doc));
    VersionServer production = DefaultVersionServer();
    // Only host and port are redirected below; the access type stays the production one, and this
    // assertion stops the test if that is no longer the default proxy setting.
    ASSERT_EQ(production.accessType, static_cast<DWORD>(WINHTTP_ACCESS_TYPE_DEFAULT_PROXY));
    production.host = L"127.0.0.1";
    production.port = server.Port();

    char version[kVersionTextCapacity];
    EXPECT_TRUE(CheckForUpdates(production, version));
    EXPECT_STREQ(version, "3.2");
    EXPECT_EQ(server.Requests().size(), 1u);
}

}  // namespace
}  // namespace kestrava
