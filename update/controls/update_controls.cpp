/*
 * Judges the stored control values and turns them into a ControlsState that the texts and notes
 * are made from. InterpretControls runs an Interpreter over the facts: valid settings come back as
 * results, while each value that breaks a rule is added to state.invalid with a reason. An absent
 * value is normally no error, only a setting that is not made. The order of the reads is the order
 * of the invalid entries, and FindControlNotes keeps it.
 */
#include "update/controls/update_controls.h"

#include "common/text_append.h"

namespace kestrava {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string TypeText(const StoredValue& value) {
    return "is stored as " + RegistryTypeText(value.dwType);
}

// Keeps references to the facts and to the state being filled, so both must outlive it. Its
// readers return a result for the caller to store, and write to the state themselves only through
// Invalid.
class Interpreter {
public:
    Interpreter(const ControlFacts& facts, ControlsState& state) : m_facts(facts), m_state(state) {}

    const StoredValue& Value(ControlValue which) const { return m_facts.Value(which); }

    void Invalid(ControlValue which, std::string why) { m_state.invalid.push_back({which, std::move(why)}); }

    std::optional<std::int64_t> PauseStart(ControlValue which) {
        const StoredValue& value = Value(which);
        if (!value.bPresent) {
            return std::nullopt;
        }
        const std::optional<std::string> text = StoredAsciiString(value);
        if (!text) {
            // Text that cannot be read has two causes, told apart by the type: a REG_SZ has
            // unusable content, and anything else has the wrong type.
            Invalid(which, value.dwType == kRegSz ? std::string("is not a date of the form yyyy-mm-dd")
                                                  : TypeText(value) + ", not REG_SZ");
            return std::nullopt;
        }
        const std::optional<std::int64_t> day = ParsePauseDate(*text);
        if (!day) {
            Invalid(which, "is \"" + *text + "\", not a date of the form yyyy-mm-dd");
        }
        return day;
    }

    // A REG_DWORD of at most limit; nullopt (and noted) for anything else.
    std::optional<std::uint32_t> Number(ControlValue which, std::uint32_t limit, const char* range) {
        const StoredValue& value = Value(which);
        if (!value.bPresent) {
            return std::nullopt;
        }
        const std::optional<std::uint32_t> number = StoredDword(value);
        if (!number) {
            Invalid(which, TypeText(value) + ", not REG_DWORD");
            return std::nullopt;
        }
        if (*number > limit) {
            std::string why = "is ";
            AppendParts(why, DecimalText(*number), ", outside the documented ", range);
            Invalid(which, std::move(why));
            return std::nullopt;
        }
        return number;
    }

    // An absent or invalid flag compares unequal to 1 and so counts as off. A stored 2 is off too,
    // but is also noted as invalid.
    bool Flag(ControlValue which) { return Number(which, 1, "0 or 1") == 1u; }

    std::optional<std::uint32_t> Deferral(ControlValue flag, ControlValue days, std::uint32_t limit,
                                          const char* range) {
        const bool bOn = Flag(flag);
        // The period is read before the flag is acted on, so a bad number is noted even while the
        // deferral is off.
        const std::optional<std::uint32_t> period = Number(days, limit, range);
        if (!bOn) {
            return std::nullopt;
        }
        // Only an absent period is noted here, because Number has already noted an invalid one.
        // Either way the result is empty, and no deferral is reported.
        if (!Value(days).bPresent) {
            Invalid(days, std::string("is absent while \"") + ControlValueName(flag) +
                              "\" is 1: Windows defers by nothing it is told");
        }
        return period;
    }

    // Works like PauseStart, with the test passed in. The expected text must read well after "is
    // not", as it ends the reason.
    std::optional<std::string> Text(ControlValue which, bool (*valid)(const std::string&), const char* expected) {
        const StoredValue& value = Value(which);
        if (!value.bPresent) {
            return std::nullopt;
        }
        std::optional<std::string> text = StoredAsciiString(value);
        if (!text) {
            Invalid(which, value.dwType == kRegSz ? std::string("is not ") + expected : TypeText(value) + ", not REG_SZ");
            return std::nullopt;
        }
        if (!valid(*text)) {
            Invalid(which, "is \"" + *text + "\", not " + expected);
            return std::nullopt;
        }
        return text;
    }

private:
    const ControlFacts& m_facts;
    ControlsState& m_state;
};

}  // namespace

bool IsPinProduct(const std::string& product) {
    for (const char* name : kPinProducts) {
        if (product == name) {
            return true;
        }
    }
    return false;
}

bool IsReleaseName(const std::string& release) {
    return release.size() == 4 && IsDigit(release[0]) && IsDigit(release[1]) && release[2] == 'H' &&
           (release[3] == '1' || release[3] == '2');
}

int CompareReleases(const std::string& a, const std::string& b) {
    // Plain text order is enough for names that pass IsReleaseName: "23H2" comes before "24H1",
    // and "24H1" before "24H2". Callers must check both names first.
    return a.compare(b);  // same length, digits then "H" then the half
}

const char* PausedStatusName(const StoredValue& value) {
    // A value that gives no number becomes one without a case, so it yields nullptr like an
    // unknown status.
    switch (StoredDword(value).value_or(~0u)) {
    case 0: return "not paused";
    case 1: return "paused";
    case 2: return "resumed";
    default: return nullptr;
    }
}

ControlsState InterpretControls(const ControlFacts& facts) {
    ControlsState state;
    Interpreter read(facts, state);
    state.featurePauseStart = read.PauseStart(ControlValue::PauseFeatureStart);
    state.qualityPauseStart = read.PauseStart(ControlValue::PauseQualityStart);
    state.featureDeferralDays = read.Deferral(ControlValue::DeferFeature, ControlValue::DeferFeatureDays,
                                              kMaxFeatureDeferralDays, "0 to 365 days");
    state.qualityDeferralDays = read.Deferral(ControlValue::DeferQuality, ControlValue::DeferQualityDays,
                                              kMaxQualityDeferralDays, "0 to 30 days");
    state.bDriversExcluded = read.Flag(ControlValue::ExcludeDrivers);
    const bool bPinned = read.Flag(ControlValue::TargetRelease);
    // Product and release are read even when the pin is off, so that invalid ones are still noted.
    const std::optional<std::string> product =
        read.Text(ControlValue::ProductVersion, IsPinProduct, "\"Windows 10\" or \"Windows 11\"");
    const std::optional<std::string> release =
        read.Text(ControlValue::TargetReleaseInfo, IsReleaseName, "a release such as \"24H2\"");
    if (bPinned) {
        if (release) {
            // A release alone makes a pin. A missing or invalid product leaves the name empty,
            // which PinText and FindControlNotes allow for.
            state.pin = ReleasePin{product.value_or(std::string()), *release};
        } else if (!read.Value(ControlValue::TargetReleaseInfo).bPresent) {
            read.Invalid(ControlValue::TargetReleaseInfo,
                         "is absent while \"TargetReleaseVersion\" is 1: there is no release to stay on");
        }
    }
    return state;
}

// Goes by presence and not by meaning: a flag of 0 or an invalid date also counts as set.
bool AnyControlSet(const ControlFacts& facts) {
    for (const StoredValue& value : facts.values) {
        if (value.bPresent) {
            return true;
        }
    }
    return false;
}

}  // namespace kestrava
