#include "tests/support/DialogDriver.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

namespace vtest {

std::vector<std::string> ListEntries(HWND list)
{
    std::vector<std::string> entries;
    const int count = static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const int length = static_cast<int>(::SendMessageA(list, LB_GETTEXTLEN, i, 0));
        std::string text(length > 0 ? length : 0, '\0');
        const int copied = static_cast<int>(::SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&text[0])));
        text.resize(copied > 0 ? copied : 0);
        entries.push_back(text);
    }
    return entries;
}

void PickEntry(HWND list, int index)
{
    ::SendMessageA(list, LB_SETCURSEL, index, 0);
    ::SendMessageA(::GetParent(list), WM_COMMAND,
                   MAKEWPARAM(::GetDlgCtrlID(list), LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void SendTick(HWND dialog, UINT timerId)
{
    ::SendMessageA(dialog, WM_TIMER, timerId, 0);
}

OpenBlockerDlg::OpenBlockerDlg()
{
    EXPECT_TRUE(dlg.Create());
    ::SetForegroundWindow(dlg.m_hWnd);
    PumpPending();
}

OpenBlockerDlg::~OpenBlockerDlg()
{
    if (::IsWindow(dlg.m_hWnd))
        dlg.DestroyWindow();
    PumpPending();
}

}  // namespace vtest
