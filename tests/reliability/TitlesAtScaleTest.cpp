// Titles in bulk and titles made to break things: five thousand windows listed whole and
// in order, and titles with bytes, characters and lengths that naive text handling trips on.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/reliability/Titles.h"
#include "tests/reliability/WindowCrowd.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/TestWindow.h"

namespace {

TEST(ManyWindowsTest, FiveThousandWindowsAreListedOnceEachInOrder)
{
    const std::string prefix = reltest::UniquePrefix("many");
    std::vector<std::string> titles;
    for (int i = 0; i < 5000; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%04d", i);
        titles.push_back(prefix + number);
    }
    // Made in an order of their own, so that the list's order cannot come from the desktop's.
    std::vector<std::string> shuffled = titles;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    reltest::WindowCrowd crowd(shuffled, 4);
    ASSERT_EQ(crowd.created(), titles.size());

    vtest::OpenBlockerDlg dlg;
    const DWORD start = ::GetTickCount();
    dlg.dlg.RefreshOpenWindows();
    std::printf("rebuild with %zu windows: %lu ms\n", titles.size(), ::GetTickCount() - start);

    const std::vector<std::string> listed = vtest::WithPrefix(dlg.openEntries(), prefix);
    EXPECT_EQ(listed.size(), titles.size());
    EXPECT_TRUE(listed == titles) << "the list is not the titles in sorted order";
}

struct HostileCase {
    const char* name;
    std::string title;   // after the prefix
    size_t listedLength;  // of the whole title, as the list shows it
    bool closes;         // by blocking the entry the list shows
};

std::vector<HostileCase> HostileCases(const std::string& prefix)
{
    std::string highBytes;
    for (int b = 0x80; b <= 0xFF; ++b)
        highBytes += static_cast<char>(b);
    auto padded = [&](size_t length) { return std::string(length - prefix.size(), 'x'); };
    return {
        { "bytes 0x80 to 0xFF", highBytes, prefix.size() + highBytes.size(), true },
        { "ampersands", "Tom & Jerry && Co &", prefix.size() + 19, true },
        { "format directives", "%s%n%d%x%%%p%s", prefix.size() + 14, true },
        { "tabs", "one\ttwo\t\tthree\t", prefix.size() + 15, true },
        { "149 characters", padded(149), 149, true },
        { "150 characters", padded(150), 149, false },
        { "1000 characters", padded(1000), 149, false },
    };
}

// Each title is listed as the rules cut it, is blocked as listed, and is closed by the
// next sweep exactly when the blocked text is its whole title.
TEST(HostileTitlesTest, AreListedBlockedAndClosedOrCutExactly)
{
    const std::string prefix = reltest::UniquePrefix("hostile");
    for (const HostileCase& c : HostileCases(prefix)) {
        SCOPED_TRACE(c.name);
        const std::string title = prefix + c.title;
        const std::string listed = title.substr(0, c.listedLength);
        vtest::TestWindow target({ title });
        vtest::OpenBlockerDlg dlg;
        dlg.dlg.RefreshOpenWindows();

        const std::vector<std::string> entries = vtest::WithPrefix(dlg.openEntries(), prefix);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0], listed);

        vtest::PickEntry(dlg.openList(), vtest::IndexOf(dlg.openEntries(), entries[0]));
        EXPECT_EQ(vtest::WithPrefix(dlg.blockedEntries(), prefix), std::vector<std::string>{ listed });

        vtest::SendTick(dlg.hwnd());
        if (c.closes) {
            EXPECT_TRUE(target.waitDestroyed(3000)) << "the blocked title did not close its window";
            EXPECT_EQ(target.closeCommands(), 1);
            EXPECT_TRUE(vtest::WithPrefix(dlg.openEntries(), prefix).empty());
        } else {
            EXPECT_TRUE(target.exists()) << "a cut title closed the longer-titled window";
            EXPECT_EQ(target.closeCommands(), 0);
        }
        EXPECT_EQ(vtest::WithPrefix(dlg.blockedEntries(), prefix), std::vector<std::string>{ listed });
    }
}

}  // namespace
