// Driving the real program from another process: where its list entries and its close
// button are on the screen, where its focus is, and host programs run when under Wine.
// Starting it and reading its lists are the shared helpers' (tests/support/).
#pragma once
#include <windows.h>

#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/Lists.h"
#include "tests/support/Pump.h"
#include "tests/support/RunningVindrel.h"

namespace e2e {

// Where the entry of another process's list is drawn, in screen coordinates.
RECT RemoteItemScreenRect(HWND list, int index);

// A screen point of the window's title-bar close button, found by hit-testing; false if none.
bool FindCloseButton(HWND window, POINT* where);

// The control that has the focus in the window's thread.
HWND FocusOf(HWND window);

// Under Wine, native programs of the host can be started; these run a host shell command.
bool HostShellAvailable();
// Runs the command with the host's sh and waits for it; its exit status, or -1 when it could
// not be started or did not finish within timeoutMs. The command may not contain '"'.
int RunHostShell(const std::string& command, DWORD timeoutMs);

}  // namespace e2e
