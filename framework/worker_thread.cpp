#include "framework/worker_thread.h"

#include <process.h>

namespace kestrava {

bool BeginWorkerThread(WorkerProc proc, void* param, int priority) {
    // _beginthreadex rather than CreateThread: the worker uses the C runtime.
    const uintptr_t raw = _beginthreadex(nullptr, 0, proc, param, CREATE_SUSPENDED, nullptr);
    if (raw == 0) {
        return false;
    }
    HANDLE thread = reinterpret_cast<HANDLE>(raw);
    SetThreadPriority(thread, priority);
    ResumeThread(thread);
    CloseHandle(thread);
    return true;
}

}  // namespace kestrava
