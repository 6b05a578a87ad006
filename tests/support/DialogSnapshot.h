// What a running dialog shows: its own window and each child, read through the window
// functions. It can be taken from any thread of the process, also while the dialog's
// thread is inside a modal loop.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace vtest {

struct ControlSnapshot {
    int id = 0;
    std::string className;
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect = {};  // in the dialog's client coordinates
};

struct DialogSnapshot {
    HWND hwnd = nullptr;
    HWND owner = nullptr;
    std::string caption;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect = {};  // on the screen
    std::vector<ControlSnapshot> controls;  // in child (Z) order
};

DialogSnapshot SnapshotDialog(HWND dialog);

}  // namespace vtest
