// The version document as a server may send it: any bytes. Each input is
// scanned twice, as the download would keep it:
// - from the start of the body, cut at the size limit and zero-terminated;
// - placed so that it ends within about a kilobyte of the 200000-byte limit,
//   behind blanks, so that small inputs reach the limit and run past it (the
//   first two bytes choose how far).
// Properties: the outcome agrees with a plain reading of the kept text, the
// version text is at most 8 characters and stands in the document right
// after "<version>", and the notice is built from it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "versioncheck/current_version.h"
#include "versioncheck/version_scan.h"

namespace {

using kestrava::kMaxVersionDataSize;
using kestrava::VersionScanOutcome;

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// body: what was kept, without its terminating zero byte.
void ScanAndCheck(std::string_view body) {
    const kestrava::VersionScanResult result = kestrava::ScanVersionData(body);
    if (body.empty()) {
        FUZZ_CHECK(result.outcome == VersionScanOutcome::NothingReceived);
        return;
    }
    const std::string_view text = body.substr(0, body.find('\0'));
    const std::size_t name = text.find("Kestrava");
    if (name == std::string_view::npos) {
        FUZZ_CHECK(result.outcome == VersionScanOutcome::ProductNotFound);
        return;
    }
    const std::size_t open = text.find("<version>", name);
    if (open == std::string_view::npos) {
        FUZZ_CHECK(result.outcome == VersionScanOutcome::VersionElementNotFound);
        return;
    }
    if (result.outcome == VersionScanOutcome::ImproperVersionTags) {
        FUZZ_CHECK(text.substr(open + 9, 12).find("</ve") == std::string_view::npos);
        return;
    }
    FUZZ_CHECK(result.outcome == VersionScanOutcome::SameVersion ||
               result.outcome == VersionScanOutcome::NewVersion);
    const std::string& version = result.versionText;
    FUZZ_CHECK(version.size() <= 8);
    FUZZ_CHECK(text.substr(open + 9, version.size() + 4) == version + "</ve");
    FUZZ_CHECK(version.find("</ve") == std::string::npos);
    FUZZ_CHECK((result.outcome == VersionScanOutcome::SameVersion) ==
               SameIgnoringAsciiCase(version, kestrava::CURRENT_VERSION));
    if (result.outcome == VersionScanOutcome::NewVersion) {
        const std::string notice = kestrava::FormatVersionNotice(version);
        FUZZ_CHECK(notice == "New Version " + version + " is Available, Download Now");
        FUZZ_CHECK(notice.size() <= 47);
    }
}

// As the receive buffer holds it: the bytes kept, then a zero byte.
char g_fromStart[kMaxVersionDataSize + 1];
char g_nearLimit[kMaxVersionDataSize + 1];
constexpr std::size_t kNearLimitSpan = 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t kept = std::min(size, kMaxVersionDataSize);
    std::memcpy(g_fromStart, data, kept);
    g_fromStart[kept] = '\0';
    ScanAndCheck(std::string_view(g_fromStart, kept));

    if (size >= 2) {
        // Blanks where the last input was copied; all of it the first time.
        static std::size_t dirtyFrom = 0;
        std::memset(g_nearLimit + dirtyFrom, ' ', sizeof g_nearLimit - dirtyFrom);
        // The input (less its two choosing bytes) ends up to a span before
        // the limit or up to a span past it.
        const std::size_t shift = static_cast<std::size_t>((data[0] << 8 | data[1]) % (2 * kNearLimitSpan));
        const std::size_t length = size - 2;
        const std::size_t end = kMaxVersionDataSize - kNearLimitSpan + shift;
        const std::size_t start = end > length ? end - length : 0;
        const std::size_t keptHere = std::min(start + length, kMaxVersionDataSize);
        if (keptHere > start) {
            std::memcpy(g_nearLimit + start, data + 2, keptHere - start);
        }
        g_nearLimit[keptHere] = '\0';
        dirtyFrom = std::min(start, keptHere);
        ScanAndCheck(std::string_view(g_nearLimit, keptHere));
    }
    return 0;
}
