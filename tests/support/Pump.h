// Waiting in tests: a condition polled until it holds or a timeout passes, with the calling
// thread's messages pumped meanwhile or not.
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

// Polls done() every 10 ms until it holds or timeoutMs has passed; returns its last answer.
// Nothing is pumped: for windows of other processes or threads, or a thread that has none.
bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs);

}  // namespace vtest
