/*
 * Renders a ChangeHistory as a readable timeline or as JSON built by hand, without changing it.
 * Both formats walk the entries and the log searches in the order they are held and append to one
 * string. Text from the logs passes through AsciiShown in the timeline and through JsonString in
 * JSON, so a logged quote or line break cannot break the output's structure. Both also report how
 * far the search got, so that an empty list is not taken for proof that nothing changed.
 */
#include "cli/history_format.h"

#include "common/ascii_text.h"
#include "common/text_append.h"

namespace kestrava::cli {

namespace {

std::string JsonText(const std::string& text) {
    return JsonString(text.data(), text.size());
}

// One unit of a JSON string, escaped where it has to be or is not ASCII.
void AppendJsonUnit(std::string& quoted, char16_t unit) {
    // Has to come before the range test: both characters are printable ASCII, so that branch would
    // append them bare and end or corrupt the string.
    if (unit == u'"' || unit == u'\\') {
        quoted += '\\';
        quoted += static_cast<char>(unit);
    } else if (unit >= 0x20 && unit < 0x7F) {
        quoted += static_cast<char>(unit);
    } else {
        // Takes control characters, 0x7F and all beyond it. A character outside the 16-bit range
        // arrives as two surrogate units and gets one escape for each, as JSON expects.
        AppendUnicodeEscape(quoted, unit);
    }
}

std::string When(const HistoryEntry& entry) {
    // The " UTC" label marks the fallback, so a time without it is local.
    return entry.localTime.empty() ? MinuteText(entry.time) + " UTC" : entry.localTime;
}

std::string Account(const HistoryEntry& entry) {
    return entry.account.empty() ? "an account the log does not name" : AsciiShown(entry.account);
}

std::string SearchesText(const ChangeHistory& history) {
    std::string text;
    for (const LogSearch& search : history.searches) {
        // The separator goes before each description but the first, when text is still empty: two
        // searches give "A; B".
        AppendParts(text, text.empty() ? "" : "; ", DescribeSearch(search, history.nDays));
    }
    return text;
}

}  // namespace

// The result includes its own quotes, and empty text gives a pair of quotes; callers that want
// null have to choose it themselves.
std::string JsonString(const std::u16string& text) {
    std::string quoted = "\"";
    for (const char16_t unit : text) {
        AppendJsonUnit(quoted, unit);
    }
    quoted += '"';
    return quoted;
}

std::string JsonString(const char* text, std::size_t size) {
    std::string quoted = "\"";
    for (std::size_t i = 0; i < size; ++i) {
        AppendJsonUnit(quoted, static_cast<char16_t>(text[i]));
    }
    quoted += '"';
    return quoted;
}

std::string FormatHistoryText(const ChangeHistory& history) {
    std::string text = "Changes to Automatic Updates in the last ";
    // Nothing is sorted here: "newest first" holds only if history.entries already has that order.
    AppendParts(text, DecimalText(history.nDays), history.nDays == 1 ? " day" : " days", ", newest first:\n");
    for (const HistoryEntry& entry : history.entries) {
        AppendParts(text, When(entry));
        if (entry.kind == HistoryEntryKind::ServiceStartType) {
            AppendParts(text, "  Windows Update service start type: ", AsciiShown(entry.from), " -> ",
                        AsciiShown(entry.to), ", by ", Account(entry), "\n");
        } else {
            AppendParts(text, "  A program writing as \"Kestrava\" recorded: ", AsciiShown(entry.action), " (event ",
                        DecimalText(entry.wEventId), "), by ", Account(entry), "\n");
            // With only one side recorded, both lines still appear, so the reader sees which one
            // is empty.
            if (!entry.from.empty() || !entry.to.empty()) {
                AppendParts(text, "    before: ", AsciiShown(entry.from), "\n    after:  ", AsciiShown(entry.to), "\n");
            }
        }
    }
    if (history.entries.empty()) {
        text += "No change is recorded in this period.\n";
    }
    AppendParts(text, "Searched: ", SearchesText(history), ".\n");
    for (const LogSearch& search : history.searches) {
        if (!search.problem.empty()) {
            AppendParts(text, "Note: the ", search.logName, " log could not be read (", search.problem,
                        "); its changes are not shown.\n");
        }
    }
    for (const HistoryEntry& entry : history.entries) {
        if (entry.kind == HistoryEntryKind::KestravaChange) {
            text += "Note: any local program can write to the Application log under the name \"Kestrava\": its "
                    "entries, their accounts included, are what that program says, not proof.\n";
            // One such entry is enough: the note speaks for all of them and is printed once.
            break;
        }
    }
    if (history.nAccountsNotLookedUp != 0) {
        AppendParts(text, "Note: ", DecimalText(history.nAccountsNotLookedUp),
                    history.nAccountsNotLookedUp == 1 ? " entry shows" : " entries show",
                    " a SID, not an account: the search looks up at most ", DecimalText(kMaxAccountLookups),
                    " accounts, within its time limit.\n");
    }
    return text;
}

std::string FormatHistoryJson(const ChangeHistory& history) {
    std::string json = "{\n  \"days\": ";
    AppendParts(json, DecimalText(history.nDays), ",\n  \"searches\": [");
    for (std::size_t i = 0; i < history.searches.size(); ++i) {
        const LogSearch& search = history.searches[i];
        // The comma goes before each element but the first, because JSON allows none after the
        // last.
        AppendParts(json, i == 0 ? "\n" : ",\n", "    {\"log\": ", JsonText(search.logName), ", \"readable\": ",
                    search.problem.empty() ? "true" : "false", ", \"problem\": ",
                    search.problem.empty() ? std::string("null") : JsonText(search.problem),
                    ", \"records_scanned\": ", DecimalText(search.nScanned), ", \"oldest_scanned\": ",
                    search.oldestSeen ? JsonText(IsoUtcTime(*search.oldestSeen)) : std::string("null"),
                    ", \"limit_reached\": ", search.bLimitReached ? "true" : "false", ", \"damaged_record\": ",
                    search.bDamaged ? JsonText(search.damage) : std::string("null"), "}");
    }
    // With no searches the bracket closes on the same line and gives "[]"; otherwise it goes on a
    // line of its own.
    json += history.searches.empty() ? "],\n" : "\n  ],\n";
    AppendParts(json, "  \"accounts_not_looked_up\": ", DecimalText(history.nAccountsNotLookedUp), ",\n");
    json += "  \"entries\": [";
    for (std::size_t i = 0; i < history.entries.size(); ++i) {
        const HistoryEntry& entry = history.entries[i];
        // Decides kind, recorded_by and action together. A service entry has a null action, while
        // from and to are strings for both kinds, even when empty.
        const bool bService = entry.kind == HistoryEntryKind::ServiceStartType;
        AppendParts(json, i == 0 ? "\n" : ",\n", "    {\"time\": ", JsonText(IsoUtcTime(entry.time)), ", \"kind\": ",
                    bService ? "\"service_start_type\"" : "\"kestrava_change\"", ", \"recorded_by\": ",
                    bService ? "\"system\"" : "\"program_named_kestrava\"", ", \"event_id\": ",
                    DecimalText(entry.wEventId), ", \"account\": ",
                    entry.account.empty() ? std::string("null") : JsonString(entry.account), ", \"sid\": ",
                    entry.sid.empty() ? std::string("null") : JsonText(entry.sid), ", \"action\": ",
                    bService ? std::string("null") : JsonString(entry.action), ", \"from\": ", JsonString(entry.from),
                    ", \"to\": ", JsonString(entry.to), "}");
    }
    // No comma follows, unlike after "searches": this is the object's last member.
    json += history.entries.empty() ? "]\n" : "\n  ]\n";
    json += "}\n";
    return json;
}

std::string LastServiceChangeJson(const ChangeHistory* history) {
    // A null history and one without a service change both give null. The result has no line break
    // at its end, so it can stand as a value inside a larger object.
    const HistoryEntry* last = history != nullptr ? LastServiceChange(*history) : nullptr;
    if (last == nullptr) {
        return "null";
    }
    std::string json = "{\"time\": ";
    AppendParts(json, JsonText(IsoUtcTime(last->time)), ", \"account\": ",
                last->account.empty() ? std::string("null") : JsonString(last->account), ", \"sid\": ",
                last->sid.empty() ? std::string("null") : JsonText(last->sid), ", \"from\": ", JsonString(last->from),
                ", \"to\": ", JsonString(last->to), "}");
    return json;
}

}  // namespace kestrava::cli
