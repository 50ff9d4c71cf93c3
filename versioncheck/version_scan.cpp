#include "versioncheck/version_scan.h"

#include "versioncheck/current_version.h"

namespace kestrava {
namespace {

constexpr std::string_view kProductName = "Kestrava";
constexpr std::string_view kVersionOpenTag = "<version>";
constexpr std::string_view kVersionCloseTagStart = "</ve";
// The version text and the start of its closing tag must fit in this many
// characters after "<version>", which limits the text to 8 characters.
constexpr std::size_t kVersionWindow = 12;

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Like _stricmp == 0: ASCII letters compare without case, nothing else does.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

VersionScanResult ScanVersionData(std::string_view body) {
    VersionScanResult result;
    if (body.empty()) {
        result.outcome = VersionScanOutcome::NothingReceived;
        return result;
    }
    const std::string_view text = body.substr(0, body.find('\0'));

    const std::size_t name = text.find(kProductName);
    if (name == std::string_view::npos) {
        result.outcome = VersionScanOutcome::ProductNotFound;
        return result;
    }
    const std::size_t openTag = text.find(kVersionOpenTag, name);
    if (openTag == std::string_view::npos) {
        result.outcome = VersionScanOutcome::VersionElementNotFound;
        return result;
    }
    const std::string_view window = text.substr(openTag + kVersionOpenTag.size(), kVersionWindow);
    const std::size_t closeTag = window.find(kVersionCloseTagStart);
    if (closeTag == std::string_view::npos) {
        result.outcome = VersionScanOutcome::ImproperVersionTags;
        return result;
    }
    result.versionText = std::string(window.substr(0, closeTag));
    result.outcome = EqualIgnoringAsciiCase(result.versionText, CURRENT_VERSION)
                         ? VersionScanOutcome::SameVersion
                         : VersionScanOutcome::NewVersion;
    return result;
}

std::string FormatVersionNotice(std::string_view versionText) {
    // Built by hand rather than with snprintf, which would link the C
    // runtime's whole formatting engine for one string. Cut as the notice
    // buffer would cut it; a scanned version never comes near that length.
    std::string notice = "New Version ";
    notice.append(versionText.substr(0, versionText.find('\0')));
    notice.append(" is Available, Download Now");
    if (notice.size() > kNoticeCapacity - 1) {
        notice.resize(kNoticeCapacity - 1);
    }
    return notice;
}

}  // namespace kestrava
