// What a person types into the "Update settings" dialog: any text in the
// day counts, the product and the release, any boxes ticked, against any
// boxes found ticked. The first two bytes are the boxes entered and found
// (pause, feature, quality, drivers, pin); the rest, split at zero bytes,
// the entered pause days, feature days, quality days, product and release.
// Properties: a refusal names its entry and asks for nothing; otherwise
// every request is within its documented range and no value is written
// twice.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/settings_form.h"
#include "fuzz/fuzz_check.h"
#include "update/controls/control_writes.h"
#include "update/controls/update_controls.h"

namespace {

kestrava::SettingsForm Boxes(std::uint8_t bits) {
    kestrava::SettingsForm form;
    form.bPaused = (bits & 0x01) != 0;
    form.bDeferFeature = (bits & 0x02) != 0;
    form.bDeferQuality = (bits & 0x04) != 0;
    form.bExcludeDrivers = (bits & 0x08) != 0;
    form.bPinned = (bits & 0x10) != 0;
    form.pauseDays = "35";
    form.featureDays = "365";
    form.qualityDays = "30";
    form.product = "Windows 11";
    form.release = (bits & 0x20) != 0 ? "24H2" : "";
    return form;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrava;
    if (size < 2) {
        return 0;
    }
    SettingsForm entered = Boxes(data[0]);
    const SettingsForm found = Boxes(data[1]);
    std::vector<std::string> fields(1);
    for (std::size_t i = 2; i < size && fields.size() <= 5; ++i) {
        if (data[i] == 0) {
            fields.emplace_back();
        } else {
            fields.back().push_back(static_cast<char>(data[i]));
        }
    }
    fields.resize(5);
    entered.pauseDays = fields[0];
    entered.featureDays = fields[1];
    entered.qualityDays = fields[2];
    entered.product = fields[3];
    entered.release = fields[4];

    const SettingsRequests asked = RequestsFor(found, entered);
    FUZZ_CHECK((asked.refusedField == SettingsField::None) == asked.refusal.empty());
    if (asked.refusedField != SettingsField::None) {
        FUZZ_CHECK(asked.requests.empty());
        return 0;
    }
    for (const ControlsRequest& request : asked.requests) {
        switch (request.action) {
        case ControlAction::Pause:
            FUZZ_CHECK(request.nPauseDays >= 1 && request.nPauseDays <= kMaxPauseDays);
            break;
        case ControlAction::Defer:
            FUZZ_CHECK(request.featureDays || request.qualityDays);
            FUZZ_CHECK(!request.featureDays || *request.featureDays <= kMaxFeatureDeferralDays);
            FUZZ_CHECK(!request.qualityDays || *request.qualityDays <= kMaxQualityDeferralDays);
            break;
        case ControlAction::Pin:
            FUZZ_CHECK(IsPinProduct(request.product) && IsReleaseName(request.release));
            break;
        default:
            break;
        }
    }
    const std::vector<ControlWrite> writes = ControlWritesFor(asked.requests, 20805);
    for (std::size_t i = 0; i < writes.size(); ++i) {
        for (std::size_t j = i + 1; j < writes.size(); ++j) {
            FUZZ_CHECK(writes[i].value != writes[j].value);
        }
    }
    // Nothing differs, nothing is asked.
    if (entered == found) {
        FUZZ_CHECK(asked.requests.empty());
    }
    return 0;
}
