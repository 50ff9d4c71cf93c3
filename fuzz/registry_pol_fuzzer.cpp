// A Group Policy registry file as it may lie on a machine: any bytes, in a
// buffer of exactly their size (a read past it is seen by the address
// sanitizer). Properties: a file with a fault yields no values; a file
// read without fault has the header and ends on a record's end, so that
// one more byte makes it damaged; the same bytes give the same result.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "update/sources/registry_pol.h"

namespace {

using kestrava::PolEntryState;
using kestrava::PolFileProblem;
using kestrava::PolFileSettings;

bool Same(const PolFileSettings& a, const PolFileSettings& b) {
    if (a.problem != b.problem) return false;
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        const kestrava::PolEntry& x = a.values[i];
        const kestrava::PolEntry& y = b.values[i];
        if (x.state != y.state || x.dwType != y.dwType || x.bNumber != y.bNumber || x.dwNumber != y.dwNumber) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const PolFileSettings settings = kestrava::ReadPolicyFileSettings(data, size);
    if (settings.problem != PolFileProblem::None) {
        for (const kestrava::PolEntry& entry : settings.values) {
            FUZZ_CHECK(entry.state == PolEntryState::NotSet);
        }
        FUZZ_CHECK(kestrava::PolFileProblemText(settings.problem) != nullptr);
        return 0;
    }
    FUZZ_CHECK(size >= 8 && data[0] == 'P' && data[1] == 'R' && data[2] == 'e' && data[3] == 'g');
    FUZZ_CHECK(size == 8 || (data[size - 2] == ']' && data[size - 1] == 0));
    for (const kestrava::PolEntry& entry : settings.values) {
        FUZZ_CHECK(!entry.bNumber || (entry.state == PolEntryState::Set && entry.dwType == 4));
    }

    std::vector<std::uint8_t> longer(data, data + size);
    longer.push_back(0);
    FUZZ_CHECK(kestrava::ReadPolicyFileSettings(longer.data(), longer.size()).problem == PolFileProblem::Damaged);
    FUZZ_CHECK(Same(kestrava::ReadPolicyFileSettings(longer.data(), size), settings));
    return 0;
}
