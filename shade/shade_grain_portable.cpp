#include "shade/shade_patterns.h"

GrainGenerator& ThreadGrainGenerator() {
    // Per thread, so that a worker never disturbs the user-interface thread's
    // sequence; starts at 1 in every thread.
    thread_local GrainGenerator generator{1};
    return generator;
}
