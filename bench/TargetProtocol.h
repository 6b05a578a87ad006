// What the bench and its target process say to each other: the messages that the target
// process's control window (a message-only window, so no scan or lookup ever meets it)
// answers. Both sides include this header.
#pragma once
#include <windows.h>

namespace vbench {

constexpr char kTargetControlClass[] = "VindrelBenchTargetControl";

// WM_COPYDATA with this dwData: lpData holds NUL-terminated titles back to back; one visible
// window is made per title. Answers the number made, once their showing has been handled.
constexpr ULONG_PTR kMakeWindowsData = 1;
// Destroys every window made; answers 0 once done.
constexpr UINT kDestroyAllMessage = WM_APP + 1;
// Answers the number of windows made that still exist.
constexpr UINT kLiveCountMessage = WM_APP + 2;

}  // namespace vbench
