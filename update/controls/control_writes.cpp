/*
 * Turns requested changes into the list of registry values to write or remove, checks such a list
 * against a later reading, and words the request for people. It touches no registry itself: the
 * caller applies the writes, reads the facts again and passes both to ControlsShowWrites. Several
 * requests are merged into one list that holds each value once.
 */
#include "update/controls/control_writes.h"

#include "common/civil_time.h"
#include "common/text_append.h"
#include "update/controls/pause_dates.h"

namespace kestrava {

namespace {

ControlWrite Removal(ControlValue value) {
    return {value, StoredValue{}};
}

void AppendDays(std::string& text, std::uint32_t nDays) {
    AppendParts(text, DecimalText(nDays), nDays == 1 ? " day" : " days");
}

}  // namespace

// Ranges are not checked here, so the request must already keep to them; more than 35 pause days
// would wrap in PauseStartDay.
std::vector<ControlWrite> ControlWritesFor(const ControlsRequest& request, std::int64_t today) {
    std::vector<ControlWrite> writes;
    switch (request.action) {
    case ControlAction::Pause: {
        // Windows counts 35 days from the start date, so a shorter pause is dated back: 7 days are
        // written as a start 28 days before today.
        const std::string start = CivilDateText(PauseStartDay(today, request.nPauseDays));
        writes.push_back({ControlValue::PauseFeatureStart, StringStoredValue(start.c_str())});
        writes.push_back({ControlValue::PauseQualityStart, StringStoredValue(start.c_str())});
        break;
    }
    case ControlAction::Resume:
        writes.push_back(Removal(ControlValue::PauseFeatureStart));
        writes.push_back(Removal(ControlValue::PauseQualityStart));
        break;
    case ControlAction::Defer:
        // Only the kind of update that was given is written, and the other keeps its stored
        // deferral. The flag goes with the days because Interpreter::Deferral ignores a period
        // whose flag is not 1.
        if (request.featureDays) {
            writes.push_back({ControlValue::DeferFeature, DwordStoredValue(1)});
            writes.push_back({ControlValue::DeferFeatureDays, DwordStoredValue(*request.featureDays)});
        }
        if (request.qualityDays) {
            writes.push_back({ControlValue::DeferQuality, DwordStoredValue(1)});
            writes.push_back({ControlValue::DeferQualityDays, DwordStoredValue(*request.qualityDays)});
        }
        break;
    case ControlAction::DeferOff:
        for (const ControlValue value : {ControlValue::DeferFeature, ControlValue::DeferFeatureDays,
                                         ControlValue::DeferQuality, ControlValue::DeferQualityDays}) {
            writes.push_back(Removal(value));
        }
        break;
    case ControlAction::ExcludeDrivers:
        writes.push_back({ControlValue::ExcludeDrivers, DwordStoredValue(1)});
        break;
    case ControlAction::IncludeDrivers:
        // The value is removed and not set to 0, so AnyControlSet and ControlsLeftSetText, which
        // go by presence, stop counting it.
        writes.push_back(Removal(ControlValue::ExcludeDrivers));
        break;
    case ControlAction::Pin:
        // Both texts are written as they stand, so a pin request needs its product as well as its
        // release.
        writes.push_back({ControlValue::TargetRelease, DwordStoredValue(1)});
        writes.push_back({ControlValue::ProductVersion, StringStoredValue(request.product.c_str())});
        writes.push_back({ControlValue::TargetReleaseInfo, StringStoredValue(request.release.c_str())});
        break;
    case ControlAction::Unpin:
        for (const ControlValue value :
             {ControlValue::TargetRelease, ControlValue::ProductVersion, ControlValue::TargetReleaseInfo}) {
            writes.push_back(Removal(value));
        }
        break;
    }
    return writes;
}

std::vector<ControlWrite> ControlWritesFor(const std::vector<ControlsRequest>& requests, std::int64_t today) {
    std::vector<ControlWrite> writes;
    for (const ControlsRequest& request : requests) {
        for (const ControlWrite& write : ControlWritesFor(request, today)) {
            bool bReplaced = false;
            // At most one earlier entry can match, since the list never holds a value twice.
            // "Defer off" followed by a feature deferral of 30 days gives four entries: the first
            // two removals become the flag 1 and the days 30, and the two quality removals stay.
            for (ControlWrite& earlier : writes) {
                if (earlier.value == write.value) {
                    earlier.wanted = write.wanted;
                    bReplaced = true;
                }
            }
            if (!bReplaced) {
                writes.push_back(write);
            }
        }
    }
    return writes;
}

// The facts must be read after the writes were made. A removal is checked like a write, with an
// absent value as the one wanted. Values outside the list are not looked at, and an empty list
// counts as shown.
bool ControlsShowWrites(const std::vector<ControlWrite>& writes, const ControlFacts& facts) {
    for (const ControlWrite& write : writes) {
        if (!SameStoredValue(write.wanted, facts.Value(write.value))) {
            return false;
        }
    }
    return true;
}

std::string ControlActionText(const ControlsRequest& request) {
    std::string text;
    switch (request.action) {
    case ControlAction::Pause:
        text = "pause ";
        AppendDays(text, request.nPauseDays);
        break;
    case ControlAction::Resume:
        text = "resume";
        break;
    case ControlAction::Defer:
        text = "defer";
        if (request.featureDays) {
            text += " feature updates ";
            AppendDays(text, *request.featureDays);
        }
        if (request.qualityDays) {
            // The leading space serves both cases: "defer quality updates 4 days" alone, or "defer
            // feature updates 365 days, quality updates 4 days" after the comma.
            AppendParts(text, request.featureDays ? "," : "", " quality updates ");
            AppendDays(text, *request.qualityDays);
        }
        break;
    case ControlAction::DeferOff:
        text = "defer off";
        break;
    case ControlAction::ExcludeDrivers:
        text = "drivers exclude";
        break;
    case ControlAction::IncludeDrivers:
        text = "drivers include";
        break;
    case ControlAction::Pin:
        AppendParts(text, "pin ", request.product, " ", request.release);
        break;
    case ControlAction::Unpin:
        text = "unpin";
        break;
    }
    return text;
}

std::string ControlActionText(const std::vector<ControlsRequest>& requests) {
    std::string text;
    for (const ControlsRequest& request : requests) {
        // The separator depends on the text so far, so it stands between requests and not before
        // the first.
        AppendParts(text, text.empty() ? "" : "; ", ControlActionText(request));
    }
    return text;
}

}  // namespace kestrava
