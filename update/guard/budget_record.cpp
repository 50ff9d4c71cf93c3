/*
 * Packs the put-back budget into a fixed-size little-endian record and unpacks it again. Both
 * directions walk the fields in the same order with no markers between them, so a change to one
 * side needs the same change to the other and to the record size. Decoding takes a record whole or
 * not at all: size, version, unknown flags and then the agreement of the values with each other
 * are checked before anything is returned.
 */
#include "update/guard/budget_record.h"

namespace kestrava {

namespace {

// Little-endian: version, flags, counts, then the times.
constexpr std::uint32_t kRecordVersion = 1;
// Four bytes of version, four single-byte fields, then nine 8-byte numbers (three before the
// tries, the five tries, one after): 8 + 72 = 80 bytes.
constexpr std::size_t kRecordSize = 4 + 4 + 8 * (3 + kLoopTries + 1);
constexpr std::uint8_t kStandingDownFlag = 1;
constexpr std::uint8_t kBusyLoggedFlag = 2;

void PutNumber(std::vector<std::uint8_t>& bytes, std::uint64_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Moves the caller's pointer past what it read and checks no bounds, so the caller must know that
// size bytes remain.
std::uint64_t TakeNumber(const std::uint8_t*& at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // Widened before the shift: a byte promoted to int could not be shifted by 32 bits or
        // more.
        value |= static_cast<std::uint64_t>(at[i]) << (8 * i);
    }
    at += size;
    return value;
}

bool Plausible(const BudgetRecord& record) {
    const BudgetState& state = record.state;
    // Far beyond any run (centuries of seconds): the sums below cannot wrap.
    if (record.savedAt > (std::uint64_t{1} << 62)) {
        return false;
    }
    // The mask may hold bits only for tries in use: with count 2, a mask of 4 leaves 1 after the
    // shift and is refused.
    if (state.count > kLoopTries || (state.busyMask >> state.count) != 0) {
        return false;
    }
    // Oldest first and none after the save, so that ages worked out later by unsigned subtraction
    // do not wrap.
    for (std::size_t i = 0; i < state.count; ++i) {
        if (state.tries[i] > record.savedAt || (i > 0 && state.tries[i] < state.tries[i - 1])) {
            return false;
        }
    }
    if (state.bStandingDown && (state.standDowns == 0 || state.standDownUntil != state.lastStandDownEnd)) {
        return false;
    }
    // No stand-down ends later than the longest one begun at the save.
    return state.standDownUntil <= record.savedAt + kLongestStandDownSeconds &&
           state.lastStandDownEnd <= record.savedAt + kLongestStandDownSeconds;
}

}  // namespace

std::vector<std::uint8_t> EncodeBudgetRecord(const BudgetRecord& record) {
    const BudgetState& state = record.state;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kRecordSize);
    PutNumber(bytes, kRecordVersion, 4);
    PutNumber(bytes, state.count, 1);
    PutNumber(bytes, state.busyMask, 1);
    PutNumber(bytes, state.standDowns, 1);
    PutNumber(bytes, (state.bStandingDown ? kStandingDownFlag : 0) | (state.bBusyLogged ? kBusyLoggedFlag : 0), 1);
    PutNumber(bytes, record.savedAt, 8);
    PutNumber(bytes, record.savedWallSeconds, 8);
    PutNumber(bytes, state.standDownUntil, 8);
    // Unused slots are written too, which keeps the size constant.
    for (const std::uint64_t at : state.tries) {
        PutNumber(bytes, at, 8);
    }
    PutNumber(bytes, state.lastStandDownEnd, 8);
    return bytes;
}

std::optional<BudgetRecord> DecodeBudgetRecord(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size != kRecordSize) {
        return std::nullopt;
    }
    const std::uint8_t* at = data;
    if (TakeNumber(at, 4) != kRecordVersion) {
        return std::nullopt;
    }
    BudgetRecord record;
    BudgetState& state = record.state;
    state.count = static_cast<std::uint8_t>(TakeNumber(at, 1));
    state.busyMask = static_cast<std::uint8_t>(TakeNumber(at, 1));
    state.standDowns = static_cast<std::uint8_t>(TakeNumber(at, 1));
    const std::uint64_t flags = TakeNumber(at, 1);
    if ((flags & ~static_cast<std::uint64_t>(kStandingDownFlag | kBusyLoggedFlag)) != 0) {
        return std::nullopt;
    }
    state.bStandingDown = (flags & kStandingDownFlag) != 0;
    state.bBusyLogged = (flags & kBusyLoggedFlag) != 0;
    record.savedAt = TakeNumber(at, 8);
    record.savedWallSeconds = TakeNumber(at, 8);
    state.standDownUntil = TakeNumber(at, 8);
    for (std::uint64_t& tryAt : state.tries) {
        tryAt = TakeNumber(at, 8);
    }
    state.lastStandDownEnd = TakeNumber(at, 8);
    if (!Plausible(record)) {
        return std::nullopt;
    }
    return record;
}

}  // namespace kestrava
