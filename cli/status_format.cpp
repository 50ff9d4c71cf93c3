/*
 * Formats facts that were already read: a status as text or JSON, and two status reports as
 * before-and-after lines. The Describe functions serve the text and the Json helpers the JSON, but
 * both decode registry bytes with StoredNumber and StoredStrings, so they agree on what a value
 * holds. What is unknown becomes null in JSON and words in text. The change reports reuse
 * DescribeValue and DescribeStartType, so a value reads the same in a status and in a change.
 */
#include "cli/status_format.h"

#include <cstdint>

#include "cli/history_format.h"
#include "common/civil_time.h"
#include "common/text_append.h"
#include "update/change/change_report.h"
#include "update/controls/control_notes.h"
#include "update/policy/auto_update_policy.h"
#include "update/service/update_service_name.h"

namespace kestrava::cli {

namespace {

// Limits the hex in text output alone: a binary value of 100 bytes shows 64 and then " ...", while
// JSON writes them all.
constexpr std::size_t kShownBytesLimit = 64;

// Lower-case hexadecimal digits, by hand: the printf family would bring
// MinGW's whole formatter (about 25 KB) into kestravac.exe for two formats.
void AppendHex(std::string& text, unsigned value, int digits) {
    // Counts down from the highest digit wanted. For 0x2f and 2 digits, a shift by 4 gives 2, then
    // a shift by 0 gives f. Leading zeros are kept; bits above the wanted digits are dropped.
    while (digits-- > 0) {
        text += "0123456789abcdef"[(value >> (4 * digits)) & 0xF];
    }
}

std::uint64_t LittleEndian(const std::vector<std::uint8_t>& data) {
    std::uint64_t number = 0;
    // Walks from the last byte, the most significant, to the first. The test lowers i before the
    // body uses it, so index 0 is still visited and empty data gives 0. Example: 2c 01 00 00
    // becomes 0x012c, which is 300.
    for (std::size_t i = data.size(); i-- > 0;) {
        number = number << 8 | data[i];
    }
    return number;
}

// The same number stored the other way round: 00 00 01 2c is 300. Like LittleEndian it has room
// for eight bytes; StoredNumber checks the size before calling either.
std::uint64_t BigEndian(const std::vector<std::uint8_t>& data) {
    std::uint64_t number = 0;
    for (const std::uint8_t byte : data) {
        number = number << 8 | byte;
    }
    return number;
}

// The number a numeric type holds when its size is right.
bool StoredNumber(const StoredValue& value, std::uint64_t& number) {
    // Type and size must both fit. A REG_DWORD of 2 bytes passes none of these tests, so the
    // function returns false with number untouched, and callers fall back to showing the bytes.
    if (value.dwType == kRegDword && value.data.size() == 4) {
        number = LittleEndian(value.data);
        return true;
    }
    if (value.dwType == kRegDwordBigEndian && value.data.size() == 4) {
        number = BigEndian(value.data);
        return true;
    }
    if (value.dwType == kRegQword && value.data.size() == 8) {
        number = LittleEndian(value.data);
        return true;
    }
    return false;
}

bool IsStringType(std::uint32_t dwType) {
    return dwType == kRegSz || dwType == kRegExpandSz || dwType == kRegMultiSz;
}

// The UTF-16 strings of a string value: one for REG_SZ and REG_EXPAND_SZ
// (up to its first terminator), each of the list for REG_MULTI_SZ.
std::vector<std::u16string> StoredStrings(const StoredValue& value) {
    std::u16string units;
    // Two bytes make one unit, low byte first: 41 00 is the letter A. An odd last byte has no
    // partner and is left out, so 5 bytes give 2 units.
    for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
        units += static_cast<char16_t>(value.data[i] | value.data[i + 1] << 8);
    }
    std::vector<std::u16string> strings;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = units.find(u'\0', start);
        std::u16string one = units.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        // A single string is returned even when it is empty, so REG_SZ and REG_EXPAND_SZ give
        // exactly one entry; only REG_MULTI_SZ can give an empty list.
        if (value.dwType != kRegMultiSz) {
            strings.push_back(std::move(one));
            return strings;
        }
        if (one.empty()) {
            return strings;  // the list ends at an empty string
        }
        strings.push_back(std::move(one));
        if (end == std::u16string::npos) {
            return strings;
        }
        start = end + 1;
    }
}

// A quoted string, valid as JSON and readable as text: the history's
// quoting, one for every JSON string kestravac writes.
std::string Quoted(const std::u16string& text) {
    return JsonString(text);
}

std::string Quoted(const char* ascii) {
    return JsonString(ascii, std::char_traits<char>::length(ascii));
}

std::string HexBytes(const std::vector<std::uint8_t>& data, std::size_t limit) {
    std::string hex;
    // Bytes 0a and ff give "0a ff"; empty data gives an empty string. The dots are added only when
    // bytes were left out, so data exactly at the limit has none.
    for (std::size_t i = 0; i < data.size() && i < limit; ++i) {
        if (!hex.empty()) {
            hex += ' ';
        }
        AppendHex(hex, data[i], 2);
    }
    if (data.size() > limit) {
        hex += " ...";
    }
    return hex;
}

std::string StringList(const std::vector<std::u16string>& strings) {
    std::string list = "[";
    for (std::size_t i = 0; i < strings.size(); ++i) {
        AppendParts(list, i == 0 ? "" : ", ", Quoted(strings[i]));
    }
    list += ']';
    return list;
}

std::string ServiceStateText(const ServiceFacts& service) {
    if (!service.currentState) {
        return "state unknown";
    }
    if (const char* name = ServiceStateName(*service.currentState)) {
        return name;
    }
    return "state " + DecimalText(*service.currentState);
}

// ---- JSON ------------------------------------------------------------------

std::string JsonOrNull(bool known, const std::string& json) {
    // The json argument is built before the call even when known is false. Callers therefore guard
    // an optional or a null name themselves, with a conditional or value_or, before passing its
    // text.
    return known ? json : "null";
}

std::string JsonBool(bool value) {
    return value ? "true" : "false";
}

std::string JsonValueData(const StoredValue& value) {
    std::uint64_t number = 0;
    // The order decides the JSON type: a number for a numeric type of the right size, a string or
    // array for string types, and hex in a string for the rest, which includes numeric types of
    // the wrong size.
    if (StoredNumber(value, number)) {
        return DecimalText(number);
    }
    if (IsStringType(value.dwType)) {
        const std::vector<std::u16string> strings = StoredStrings(value);
        if (value.dwType == kRegMultiSz) {
            return StringList(strings);
        }
        return Quoted(strings.empty() ? std::u16string() : strings.front());
    }
    return Quoted(HexBytes(value.data, value.data.size()).c_str());
}

std::string JsonValue(const StoredValue& value) {
    // An absent value has the same keys as a present one, so a reader can look up each field
    // without testing for it first.
    if (!value.bPresent) {
        return R"({"present": false, "type": null, "type_code": null, "size": null, "data": null})";
    }
    const char* name = RegistryTypeName(value.dwType);
    std::string json = R"({"present": true, "type": )";
    AppendParts(json, name ? Quoted(name) : std::string("null"), ", \"type_code\": ");
    AppendDecimal(json, value.dwType);
    json += ", \"size\": ";
    AppendDecimal(json, value.data.size());
    AppendParts(json, ", \"data\": ", JsonValueData(value), "}");
    return json;
}

std::string JsonService(const ServiceFacts& service) {
    // Presence has three cases. Present gives "present" true and "error" null; Missing gives false
    // and null; Unreadable gives null and the error code, because then it is not known whether the
    // service exists.
    const bool present = service.presence == ServicePresence::Present;
    const bool known = service.presence != ServicePresence::Unreadable;
    // hasStart and hasState include present, so the optionals are dereferenced only behind them,
    // and a missing or unreadable service shows null for its start type and state.
    const bool hasStart = present && service.startType.has_value();
    const char* startName = hasStart ? StartTypeName(*service.startType) : nullptr;
    const bool hasState = present && service.currentState.has_value();
    const char* stateName = hasState ? ServiceStateName(*service.currentState) : nullptr;

    std::string json = "{\n";
    AppendParts(json, "    \"name\": ", Quoted(kUpdateServiceName), ",\n");
    AppendParts(json, "    \"present\": ", JsonOrNull(known, JsonBool(present)), ",\n");
    AppendParts(json, "    \"error\": ", JsonOrNull(!known, DecimalText(service.dwError)), ",\n");
    AppendParts(json, "    \"start_type\": ", JsonOrNull(startName != nullptr, startName ? Quoted(startName) : ""), ",\n");
    AppendParts(json, "    \"start_type_code\": ",
                JsonOrNull(hasStart, hasStart ? DecimalText(*service.startType) : ""), ",\n");
    AppendParts(json, "    \"delayed_start\": ",
                JsonOrNull(present && service.delayedAutoStart.has_value(),
                           JsonBool(service.delayedAutoStart.value_or(false))),
                ",\n");
    AppendParts(json, "    \"running\": ",
                JsonOrNull(hasState, JsonBool(hasState && *service.currentState == kServiceRunning)), ",\n");
    AppendParts(json, "    \"state\": ", JsonOrNull(stateName != nullptr, stateName ? Quoted(stateName) : ""), "\n");
    json += "  }";
    return json;
}

// A number, null for a deletion, a control's text (a date, a release), or
// the type's name for a value of another type than a 4-byte REG_DWORD.
std::string JsonSourceValue(const PolEntry& entry) {
    if (entry.state == PolEntryState::Deleted) {
        return "null";
    }
    if (entry.bNumber) {
        return DecimalText(entry.dwNumber);
    }
    if (entry.bText) {
        return Quoted(entry.text.c_str());
    }
    return Quoted(RegistryTypeText(entry.dwType).c_str());
}

std::string JsonPolicySources(const std::vector<PolicySource>& sources) {
    std::string json = "[";
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const PolicySource& source = sources[i];
        // A source that could not be read is still listed, with "readable" false and its problem,
        // so a reader can tell it from a source that was read and sets nothing.
        AppendParts(json, i == 0 ? "\n" : ",\n", "    {\"source\": ", Quoted(PolicySourceId(source.kind)),
                    ", \"where\": ", Quoted(source.where.c_str()),
                    ", \"name\": ", JsonOrNull(!source.name.empty(), Quoted(source.name.c_str())),
                    ", \"readable\": ", JsonBool(source.bReadable),
                    ", \"problem\": ", JsonOrNull(!source.bReadable, Quoted(source.problem.c_str())), ", \"values\": {");
        for (std::size_t v = 0; v < source.values.size(); ++v) {
            AppendParts(json, v == 0 ? "" : ", ", Quoted(source.values[v].name), ": ",
                        JsonSourceValue(source.values[v].entry));
        }
        json += "}}";
    }
    json += sources.empty() ? "]" : "\n  ]";
    return json;
}

// "2026-12-18" as stored, or null.
std::string JsonDay(const std::optional<std::int64_t>& day) {
    return day ? Quoted(CivilDateText(*day).c_str()) : "null";
}

std::string JsonDays(const std::optional<std::uint32_t>& days) {
    return days ? DecimalText(*days) : "null";
}

std::string JsonPausedStatus(const StoredValue& value) {
    const char* name = PausedStatusName(value);
    return name ? Quoted(name) : "null";
}

std::string JsonControls(const ControlFacts& facts) {
    // Pause dates, deferrals, drivers and pin come from the interpreted state; the statuses under
    // "windows_reports" and the installed release are taken from the facts themselves.
    const ControlsState state = InterpretControls(facts);
    std::string json = "{\n";
    AppendParts(json, "    \"pause\": {\"feature_start\": ", JsonDay(state.featurePauseStart),
                ", \"quality_start\": ", JsonDay(state.qualityPauseStart), ", \"until\": ", JsonDay(PauseEndsOn(state)),
                ", \"windows_reports\": {\"feature\": ", JsonPausedStatus(facts.pausedFeatureStatus),
                ", \"quality\": ", JsonPausedStatus(facts.pausedQualityStatus), "}},\n");
    AppendParts(json, "    \"defer\": {\"feature_days\": ", JsonDays(state.featureDeferralDays), ", \"quality_days\": ",
                JsonDays(state.qualityDeferralDays), "},\n");
    AppendParts(json, "    \"drivers_excluded\": ", JsonBool(state.bDriversExcluded), ",\n");
    json += "    \"pin\": ";
    if (state.pin) {
        AppendParts(json, "{\"product\": ",
                    state.pin->product.empty() ? std::string("null") : Quoted(state.pin->product.c_str()),
                    ", \"release\": ", Quoted(state.pin->release.c_str()), "}");
    } else {
        json += "null";
    }
    AppendParts(json, ",\n    \"installed_release\": ",
                facts.installedRelease ? Quoted(facts.installedRelease->c_str()) : std::string("null"), "\n  }");
    return json;
}

}  // namespace

std::string StatusSummaryLine(const StatusReport& report) {
    return UpdatesSummaryLine(report.on, StoredDword(report.policy.Value(PolicyValue::AUOptions)),
                              InterpretControls(report.controls), report.controls.today);
}

std::string DescribeValue(const StoredValue& value) {
    if (!value.bPresent) {
        return "absent";
    }
    std::uint64_t number = 0;
    std::string text;
    // A REG_DWORD of the right size is shown as a bare number, such as 4; another numeric type
    // keeps its type in front, so the two can be told apart.
    if (StoredNumber(value, number)) {
        if (value.dwType != kRegDword) {
            AppendParts(text, RegistryTypeText(value.dwType), " ");
        }
        AppendDecimal(text, number);
        return text;
    }
    text = RegistryTypeText(value.dwType);
    if (IsStringType(value.dwType)) {
        const std::vector<std::u16string> strings = StoredStrings(value);
        AppendParts(text, " ", value.dwType == kRegMultiSz ? StringList(strings)
                                                           : Quoted(strings.empty() ? std::u16string() : strings.front()));
        return text;
    }
    if (value.data.empty()) {
        text += " (empty)";
        return text;
    }
    // A numeric type gets here only when its size is wrong. Saying the size explains why bytes
    // follow instead of a number: a REG_DWORD holding 01 00 reads as its type, then "of 2 bytes",
    // then 01 00.
    if (value.dwType == kRegDword || value.dwType == kRegDwordBigEndian || value.dwType == kRegQword) {
        text += " of ";
        AppendDecimal(text, value.data.size());
        text += " bytes";
    }
    AppendParts(text, " ", HexBytes(value.data, kShownBytesLimit));
    return text;
}

// Also decides in FormatChange whether the start type changed, by comparing two of these texts.
// Whatever is left out here is therefore not seen as a change, and two failed reads with the same
// error count as unchanged.
std::string DescribeStartType(const ServiceFacts& service) {
    switch (service.presence) {
    case ServicePresence::Missing:
        return "missing";
    case ServicePresence::Unreadable:
        return "could not be read (error " + DecimalText(service.dwError) + ")";
    case ServicePresence::Present:
        break;
    }
    if (!service.startType) {
        return "start type could not be read";
    }
    const std::uint32_t startType = *service.startType;
    const char* name = StartTypeName(startType);
    std::string text = name ? name : "start type";
    // Comparing the optional with true gives false when it is empty, so an unknown delay is left
    // out rather than claimed.
    if (startType == kServiceAutoStart && service.delayedAutoStart == true) {
        text += ", delayed start";
    }
    text += " (";
    AppendDecimal(text, startType);
    text += ')';
    return text;
}

std::string DescribeGuard(const GuardFacts& guard) {
    if (!guard.bInstalled) {
        return "not installed";
    }
    std::string text = "installed, ";
    text += !guard.running ? "state unknown" : *guard.running ? "running" : "not running";
    // With no put-backs the text ends here, without a count or a time. Otherwise 1 gives "1 time"
    // and 2 gives "2 times", and the last time is added when it is known.
    if (guard.putBacks == 0) {
        text += "; has not put the service back";
        return text;
    }
    text += "; put the service back ";
    AppendDecimal(text, guard.putBacks);
    text += guard.putBacks == 1 ? " time" : " times";
    if (guard.lastPutBack) {
        AppendParts(text, ", last at ", GuardTimeText(*guard.lastPutBack));
    }
    return text;
}

std::string FormatStatusText(const StatusReport& report, const std::vector<StatusNote>& notes,
                             const GuardFacts& guard) {
    std::string text = StatusVerdictLine(report.on);
    AppendParts(text, "\n", StatusSummaryLine(report), "\nPolicy key: ", PolicyKeyName(), " (");
    AppendDecimal(text, report.policy.nRegistryView);
    AppendParts(text, "-bit registry view)", report.policy.bKeyExists ? "" : ", absent", "\n");
    // Names and values are paired by index, so kPolicyValueNames must keep the order of the
    // report's values.
    for (std::size_t i = 0; i < report.policy.values.size(); ++i) {
        AppendParts(text, "  ", kPolicyValueNames[i], ": ", DescribeValue(report.policy.values[i]), "\n");
    }
    AppendParts(text, "Controls: ", ControlsKeyName(), report.controls.bKeyExists ? "" : ", absent", "\n");
    for (std::size_t i = 0; i < report.controls.values.size(); ++i) {
        AppendParts(text, "  ", kControlValueNames[i], ": ", DescribeValue(report.controls.values[i]), "\n");
    }
    AppendParts(text, "Service ", kUpdateServiceName, ": ", DescribeStartType(report.service));
    if (report.service.presence == ServicePresence::Present) {
        AppendParts(text, ", ", ServiceStateText(report.service));
    }
    AppendParts(text, "\nKestrava Guard: ", DescribeGuard(guard), "\n");
    for (const StatusNote& note : notes) {
        AppendParts(text, "Note: ", note.text, "\n");
    }
    // Worked out here from the service facts and not part of notes, so the JSON output does not
    // carry it.
    if (ServiceDisabled(report.service)) {
        AppendParts(text, "Note: ", ServiceDisabledCostText(ServiceCostReader::CommandLine), "\n");
    }
    return text;
}

std::string FormatStatusJson(const StatusReport& report, const std::vector<StatusNote>& notes,
                             const std::vector<PolicySource>& sources, const GuardFacts& guard) {
    std::string json = "{\n";
    AppendParts(json, "  \"status\": ", report.on ? "\"enabled\"" : "\"disabled\"", ",\n");
    json += "  \"policy\": {\n";
    AppendParts(json, "    \"key\": ", Quoted(PolicyKeyName().c_str()), ",\n");
    AppendParts(json, "    \"registry_view\": ", DecimalText(report.policy.nRegistryView), ",\n");
    AppendParts(json, "    \"key_exists\": ", JsonBool(report.policy.bKeyExists), ",\n");
    json += "    \"values\": {\n";
    for (std::size_t i = 0; i < report.policy.values.size(); ++i) {
        AppendParts(json, "      ", Quoted(kPolicyValueNames[i]), ": ", JsonValue(report.policy.values[i]),
                    i + 1 < report.policy.values.size() ? ",\n" : "\n");
    }
    json += "    }\n  },\n";
    AppendParts(json, "  \"controls\": ", JsonControls(report.controls), ",\n");
    AppendParts(json, "  \"service\": ", JsonService(report.service), ",\n");
    // Without an installed guard, "running" is known to be false; null means that it is installed
    // but its state is unknown.
    AppendParts(json, "  \"guard\": {\"installed\": ", JsonBool(guard.bInstalled), ", \"running\": ",
                JsonOrNull(!guard.bInstalled || guard.running.has_value(), JsonBool(guard.running.value_or(false))),
                ", \"put_backs\": ");
    AppendDecimal(json, guard.putBacks);
    AppendParts(json, ", \"last_put_back\": ",
                JsonOrNull(guard.lastPutBack.has_value(),
                           guard.lastPutBack ? Quoted(GuardTimeText(*guard.lastPutBack).c_str()) : ""),
                "},\n");
    AppendParts(json, "  \"policy_sources\": ", JsonPolicySources(sources), ",\n");
    AppendParts(json, "  \"last_service_change\": ",
                LastServiceChangeJson(report.serviceHistory ? &*report.serviceHistory : nullptr), ",\n");
    json += "  \"notes\": [";
    for (std::size_t i = 0; i < notes.size(); ++i) {
        AppendParts(json, i == 0 ? "\n" : ",\n", "    {\"code\": ", Quoted(notes[i].code), ", \"value\": ",
                    notes[i].valueName ? Quoted(notes[i].valueName) : std::string("null"), ", \"text\": ",
                    Quoted(notes[i].text.c_str()), "}");
    }
    json += notes.empty() ? "]\n" : "\n  ]\n";
    json += "}\n";
    return json;
}

namespace {

// "label: was -> is", or "label: is (unchanged)".
void AppendChangeLine(ChangeText& change, const char* label, const std::string& was, const std::string& is,
                      bool same) {
    if (same) {
        AppendParts(change.text, label, ": ", is, " (unchanged)\n");
    } else {
        AppendParts(change.text, label, ": ", was, " -> ", is, "\n");
    }
    // Callers start this at true; one line that differs makes it false, and no later line can turn
    // it back. ReportChange relies on it to recognise a run that altered nothing.
    change.bUnchanged = change.bUnchanged && same;
}

// N ties the three arrays together: names and values of different lengths do not compile.
template <std::size_t N>
void AppendValueLines(ChangeText& change, const std::array<const char*, N>& names,
                      const std::array<StoredValue, N>& before, const std::array<StoredValue, N>& after) {
    for (std::size_t i = 0; i < N; ++i) {
        // Sameness is asked of the stored values, not of their texts: a long binary value is cut
        // at 64 bytes, so two that differ further on would read alike.
        AppendChangeLine(change, names[i], DescribeValue(before[i]), DescribeValue(after[i]),
                         SameStoredValue(before[i], after[i]));
    }
}

}  // namespace

ChangeText FormatChange(const StatusReport& before, const StatusReport& after) {
    ChangeText change{"", true};
    AppendValueLines(change, kPolicyValueNames, before.policy.values, after.policy.values);
    const std::string startWas = DescribeStartType(before.service);
    const std::string startIs = DescribeStartType(after.service);
    AppendChangeLine(change, "Service start type", startWas, startIs, startWas == startIs);
    return change;
}

// Has no service line: a change of the controls is judged unchanged by the controls' values alone.
ChangeText FormatControlsChange(const StatusReport& before, const StatusReport& after) {
    ChangeText change{"", true};
    AppendValueLines(change, kControlValueNames, before.controls.values, after.controls.values);
    return change;
}

}  // namespace kestrava::cli
