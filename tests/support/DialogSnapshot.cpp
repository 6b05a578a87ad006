/*
 * Copies the state of a dialog and its direct children into plain values that outlive the windows.
 */
#include "tests/support/DialogSnapshot.h"
#include "tests/support/WindowNames.h"

namespace vtest {

DialogSnapshot SnapshotDialog(HWND dialog)
{
    DialogSnapshot snapshot;
    snapshot.hwnd = dialog;
    snapshot.owner = ::GetWindow(dialog, GW_OWNER);
    snapshot.caption = WindowTitle(dialog);
    snapshot.style = static_cast<DWORD>(::GetWindowLongA(dialog, GWL_STYLE));
    snapshot.exStyle = static_cast<DWORD>(::GetWindowLongA(dialog, GWL_EXSTYLE));
    ::GetWindowRect(dialog, &snapshot.rect);
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        // The rectangle is read in screen coordinates, then mapped as two points: with the client
        // area's origin at (100, 80), a corner at (110, 100) is stored as (10, 20).
        ControlSnapshot control;
        control.id = ::GetDlgCtrlID(child);
        control.className = ClassOf(child);
        control.text = WindowTitle(child);
        control.style = static_cast<DWORD>(::GetWindowLongA(child, GWL_STYLE));
        control.exStyle = static_cast<DWORD>(::GetWindowLongA(child, GWL_EXSTYLE));
        ::GetWindowRect(child, &control.rect);
        ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&control.rect), 2);
        snapshot.controls.push_back(control);
    }
    return snapshot;
}

}  // namespace vtest
