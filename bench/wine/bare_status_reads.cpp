// The baseline of the fleet-command benchmark: a console program that makes
// the system reads kestravac's status rests on (the policy, the service
// through the service manager, the other policy sources' file and keys),
// once each, and prints nothing. Its exit code is 0 whatever it found.
#include "bench/wine/bare_status_reads.h"

int main() {
    const std::uint64_t read = static_cast<std::uint64_t>(kestrava::bench::ReadPolicyValuesBare()) +
                               kestrava::bench::ReadServiceBare() + kestrava::bench::ReadPolicySourcesBare();
    return read == ~std::uint64_t{0} ? 1 : 0;
}
