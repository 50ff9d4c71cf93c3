// Picking this product's version out of the maker's version document, and the
// text of the download notice. Portable: no Windows header.
//
// The scan reads only what it needs: the first "Kestrava" (case matters), the
// first "<version>" at or after it, and a closing "</ve" within the next 12
// characters. Everything else in the document is free.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrava {

// The most body bytes the download keeps; the rest of a longer body is not read.
inline constexpr std::size_t kMaxVersionDataSize = 200000;

// Room for the version text (at most 8 characters) and for the notice.
inline constexpr std::size_t kVersionTextCapacity = 256;
inline constexpr std::size_t kNoticeCapacity = 1024;

enum class VersionScanOutcome {
    NothingReceived,         // empty body
    ProductNotFound,         // no "Kestrava" before the first zero byte
    VersionElementNotFound,  // no "<version>" at or after the name
    ImproperVersionTags,     // no "</ve" within the 12 characters after "<version>"
    SameVersion,             // the published version equals CURRENT_VERSION
    NewVersion,              // any other text, older or malformed ones too
};

struct VersionScanResult {
    VersionScanOutcome outcome = VersionScanOutcome::NothingReceived;
    // The published version text as it stands (0 to 8 characters, no
    // trimming); set for SameVersion and NewVersion only.
    std::string versionText;
};

// Scans a received body. The body may hold zero bytes: the scan stops at the
// first one, as the program's zero-terminated receive buffer does.
VersionScanResult ScanVersionData(std::string_view body);

// "New Version <versionText> is Available, Download Now".
std::string FormatVersionNotice(std::string_view versionText);

}  // namespace kestrava
