// Pumping the calling thread's messages while a test waits.
#pragma once
#include <windows.h>

#include <functional>

namespace vtest {

// Dispatches everything that waits in the calling thread's queue, then returns.
void PumpPending();

// Pumps until done() holds or timeoutMs has passed; returns done()'s last answer.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);

// Pumps for ms milliseconds.
void PumpFor(DWORD ms);

}  // namespace vtest
