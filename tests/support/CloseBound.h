// How long the sweep may be held by one window's Close command, as the tests hold the program
// to it: the bound is the program's own, the margin is the one thing the tests add.
#pragma once
#include <windows.h>

#include "platform/DesktopWindows.h"

namespace vtest {

constexpr DWORD kCloseBoundMs = DesktopWindows::kCloseTimeoutMs;

// The least a sweep may add to the bound (its rebuilds, the run-time); under load a test adds
// more, taken from a sweep it measures in the same run. Load can stall a sweep for seconds
// beyond what that sweep showed, so the least margin stops just short of a second bound: a
// sweep that waits twice the bound, or without one, still fails.
constexpr DWORD kLeastSweepMarginMs = kCloseBoundMs - 500;

}  // namespace vtest
