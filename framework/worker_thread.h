// Starting a worker thread that nobody joins or waits for.
#pragma once

#include <windows.h>

namespace kestrava {

using WorkerProc = unsigned(__stdcall*)(void* param);

// Runs proc(param) on a new thread at the given priority. The thread handle
// is closed at once: the thread ends on its own, or with the process.
// Returns false when the thread could not be started.
bool BeginWorkerThread(WorkerProc proc, void* param, int priority = THREAD_PRIORITY_NORMAL);

}  // namespace kestrava
