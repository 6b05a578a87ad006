/*
 * Makes the same system calls as a rebuild and a sweep straight from plain loops, to show the
 * least time they can take. FloorTargetsOf gathers the windows and font request that both work on.
 * FloorRebuild clears the open list, fills it through an enumeration callback, then reads each
 * title back to measure it. FloorSweep walks the blocked list and runs a whole rebuild after each
 * window it finds. A null phases pointer switches the timers off, so timed and untimed runs share
 * one path.
 */
#include "bench/Floor.h"
#include "bench/Clock.h"
#include "resource.h"

#include <string.h>

namespace vbench {

namespace {

constexpr int kTitleBufferSize = 150;

// Adds the time from its making to its end to one figure, when there is one to add to.
class PhaseTimer {
public:
    // With a null sum the clock is never read, so an untimed run pays only for the null tests.
    explicit PhaseTimer(double* sum) : m_sum(sum), m_start(sum ? NowUs() : 0) {}
    ~PhaseTimer()
    {
        if (m_sum)
            *m_sum += NowUs() - m_start;
    }
    // A copy would add the same stretch of time to the figure twice.
    PhaseTimer(const PhaseTimer&) = delete;
    PhaseTimer& operator=(const PhaseTimer&) = delete;

private:
    double* m_sum;
    double m_start;
};

// Travels through EnumWindows' single LPARAM; it may live on the caller's stack because
// EnumWindows returns only after the last callback.
struct Scan {
    HWND list;
    RebuildPhases* phases;
};

double* Phase(RebuildPhases* phases, double RebuildPhases::*phase)
{
    return phases ? &(phases->*phase) : nullptr;
}

double* Phase(SweepPhases* phases, double SweepPhases::*phase)
{
    return phases ? &(phases->*phase) : nullptr;
}

// Returns TRUE on every path, since FALSE would end the enumeration and leave later windows
// unlisted.
BOOL CALLBACK FloorEnumProc(HWND window, LPARAM lParam)
{
    const Scan& scan = *reinterpret_cast<const Scan*>(lParam);
    if (scan.phases)
        ++scan.phases->windows;
    char title[kTitleBufferSize];
    title[0] = '\0';
    {
        PhaseTimer timer(Phase(scan.phases, &RebuildPhases::title));
        ::GetWindowTextA(window, title, kTitleBufferSize);
    }
    if (title[0] == '\0' || strcmp(title, "Vindrel") == 0 || strcmp(title, "Program Manager") == 0)
        return TRUE;
    if (scan.phases)
        ++scan.phases->checked;
    {
        PhaseTimer timer(Phase(scan.phases, &RebuildPhases::visibility));
        if (!::IsWindowVisible(window))
            return TRUE;
    }
    if (scan.phases)
        ++scan.phases->listed;
    PhaseTimer timer(Phase(scan.phases, &RebuildPhases::add));
    ::SendMessageA(scan.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title));
    return TRUE;
}

void MeasureListed(const FloorTargets& t, int index, int clientWidth)
{
    const HWND list = t.openList;
    // Listed titles come from 150-byte buffers, so they fit this one.
    char text[kTitleBufferSize];
    const int length = static_cast<int>(::SendMessageA(list, LB_GETTEXTLEN, index, 0));
    // LB_ERR is negative, and a length of 149 still leaves room for the terminating NUL.
    if (length < 0 || length >= kTitleBufferSize)
        return;
    ::SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));

    HFONT font = ::CreateFontIndirectA(&t.font);
    HDC dc = ::GetDC(t.dialog);
    ::SelectObject(dc, font);
    SIZE size = { 0, 0 };
    ::GetTextExtentPointA(dc, text, length, &size);
    ::ReleaseDC(t.dialog, dc);
    ::DeleteObject(font);

    // In a list 200 pixels wide, a 210-pixel title gives 215 and raises the extent unless it is
    // already that large; a 190-pixel title gives 195 and changes nothing. As FloorRebuild starts
    // from 0, the widest title wins.
    const int width = size.cx + 5;
    if (width > clientWidth
        && width > static_cast<int>(::SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0)))
        ::SendMessageA(list, LB_SETHORIZONTALEXTENT, width, 0);
}

}  // namespace

LOGFONTA MeasuringFont()
{
    LOGFONTA font = {};
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(font.lfFaceName, "MS Sans Serif", LF_FACESIZE);
    HDC screen = ::GetDC(nullptr);
    // At 96 dots per inch this is 7680 / 720, cut to 10, so the height is -10; the minus sign asks
    // for character height rather than cell height.
    font.lfHeight = -(::GetDeviceCaps(screen, LOGPIXELSY) * 80 / 720);
    ::ReleaseDC(nullptr, screen);
    return font;
}

FloorTargets FloorTargetsOf(HWND dialog)
{
    FloorTargets targets;
    targets.dialog = dialog;
    targets.openList = ::GetDlgItem(dialog, IDC_OPEN_LIST);
    targets.blockedList = ::GetDlgItem(dialog, IDC_BLOCKED_LIST);
    targets.font = MeasuringFont();
    return targets;
}

void FloorRebuild(const FloorTargets& t, RebuildPhases* phases)
{
    PhaseTimer whole(Phase(phases, &RebuildPhases::total));
    const HWND list = t.openList;
    if (t.suppressRedraw)
        ::SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
    ::SendMessageA(list, LB_SETHORIZONTALEXTENT, 0, 0);
    RECT client;
    ::GetClientRect(list, &client);

    Scan scan = { list, phases };
    ::EnumWindows(&FloorEnumProc, reinterpret_cast<LPARAM>(&scan));

    for (int index = 0; index < static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0)); ++index) {
        PhaseTimer timer(Phase(phases, &RebuildPhases::measure));
        MeasureListed(t, index, client.right);
    }

    if (t.suppressRedraw)
        ::SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(list, nullptr, TRUE);
}

void FloorSweep(const FloorTargets& t, SweepPhases* phases)
{
    PhaseTimer whole(Phase(phases, &SweepPhases::total));
    const HWND list = t.blockedList;
    for (int index = 0; index < static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0)); ++index) {
        HWND target = nullptr;
        {
            // Its scope ends before the close, and a continue inside it still adds the time spent.
            PhaseTimer timer(Phase(phases, &SweepPhases::lookup));
            char title[kTitleBufferSize];
            const int length = static_cast<int>(::SendMessageA(list, LB_GETTEXTLEN, index, 0));
            if (length < 0 || length >= kTitleBufferSize)
                continue;
            ::SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(title));
            target = ::FindWindowA(nullptr, title);
        }
        if (target == nullptr)
            continue;
        {
            PhaseTimer timer(Phase(phases, &SweepPhases::close));
            DWORD_PTR ignored;
            ::SendMessageTimeoutA(target, WM_SYSCOMMAND, SC_CLOSE, 0, SMTO_ABORTIFHUNG, 5000,
                                  &ignored);
        }
        PhaseTimer timer(Phase(phases, &SweepPhases::rebuild));
        // Called without phases, so the rebuild's whole time goes to this one figure.
        FloorRebuild(t);
    }
}

}  // namespace vbench
