// Sets the running program up for a screenshot: a few pop-ups open, some of them blocked.
// Prints the dialog's rectangle on Wine's screen as "left top width height", waits for a
// line on its input (the picture has been taken), then ends everything it started.
#include <cstdio>
#include <memory>
#include <vector>

#include "tests/support/RunningVindrel.h"
#include "tests/support/TestWindow.h"

int main()
{
    const char* const openTitles[] = { "Weather Today", "Breaking News", "Inbox - Mail" };
    const char* const blockedTitles[] = { "Congratulations! You Won!", "Hot Deals Daily",
                                          "Special Offer - Click Here" };

    std::vector<std::unique_ptr<vtest::TestWindow>> windows;
    for (const char* title : openTitles)
        windows.push_back(std::make_unique<vtest::TestWindow>(vtest::WindowTraits{ title }));
    // Blocked pop-ups refuse the Close command, so the picture does not change at a tick.
    for (const char* title : blockedTitles)
        windows.push_back(std::make_unique<vtest::TestWindow>(
            vtest::WindowTraits{ title, true, nullptr, nullptr, vtest::OnClose::Refuse }));

    vtest::RunningVindrel vindrel;
    if (!vindrel.running()) {
        std::fprintf(stderr, "screenshot driver: Vindrel did not start\n");
        return 1;
    }
    ::SetForegroundWindow(vindrel.dialog());
    vindrel.rescan();
    for (const char* title : blockedTitles)
        vindrel.pickOpen(title);
    // A last scan leaves the open list without the selection of the last pick.
    vindrel.rescan();
    ::RedrawWindow(vindrel.dialog(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);

    RECT frame = {};
    ::GetWindowRect(vindrel.dialog(), &frame);
    std::printf("%ld %ld %ld %ld\n", frame.left, frame.top, frame.right - frame.left,
                frame.bottom - frame.top);
    std::fflush(stdout);

    char line[16];
    if (std::fgets(line, sizeof line, stdin) == nullptr)
        std::fprintf(stderr, "screenshot driver: input closed\n");
    return 0;
}
