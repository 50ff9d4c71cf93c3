// The calling thread's grain generator, on Windows. It lives in a fiber-local
// slot rather than in a thread_local: MinGW builds thread_local on its POSIX
// threads layer, some 30 KB of the shipped program for one number per thread.
// The slot's callback frees a thread's generator when the thread ends.
#include <windows.h>

#include "shade/shade_patterns.h"

namespace {

void WINAPI FreeGenerator(void* generator) {
    delete static_cast<GrainGenerator*>(generator);
}

const DWORD g_generatorSlot = ::FlsAlloc(FreeGenerator);

}  // namespace

GrainGenerator& ThreadGrainGenerator() {
    if (g_generatorSlot == FLS_OUT_OF_INDEXES) {
        // No slot to be had: one sequence for the whole process, which is
        // what the user-interface thread, the only one that paints, sees.
        static GrainGenerator shared{1};
        return shared;
    }
    auto* generator = static_cast<GrainGenerator*>(::FlsGetValue(g_generatorSlot));
    if (generator == nullptr) {
        generator = new GrainGenerator{1};
        ::FlsSetValue(g_generatorSlot, generator);
    }
    return *generator;
}
