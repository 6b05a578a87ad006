#include "tests/support/DialogSnapshot.h"

namespace vtest {

DialogSnapshot SnapshotDialog(HWND dialog)
{
    DialogSnapshot snapshot;
    snapshot.hwnd = dialog;
    snapshot.owner = ::GetWindow(dialog, GW_OWNER);
    char text[1024] = {};
    ::GetWindowTextA(dialog, text, sizeof text);
    snapshot.caption = text;
    snapshot.style = static_cast<DWORD>(::GetWindowLongA(dialog, GWL_STYLE));
    snapshot.exStyle = static_cast<DWORD>(::GetWindowLongA(dialog, GWL_EXSTYLE));
    ::GetWindowRect(dialog, &snapshot.rect);
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        ControlSnapshot control;
        control.id = ::GetDlgCtrlID(child);
        char name[64] = {};
        ::GetClassNameA(child, name, sizeof name);
        control.className = name;
        text[0] = '\0';
        ::GetWindowTextA(child, text, sizeof text);
        control.text = text;
        control.style = static_cast<DWORD>(::GetWindowLongA(child, GWL_STYLE));
        control.exStyle = static_cast<DWORD>(::GetWindowLongA(child, GWL_EXSTYLE));
        ::GetWindowRect(child, &control.rect);
        ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&control.rect), 2);
        snapshot.controls.push_back(control);
    }
    return snapshot;
}

}  // namespace vtest
