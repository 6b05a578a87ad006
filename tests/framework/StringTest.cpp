// CString: the program's only string. Copies own their text, the buffer is filled by the
// caller, and LoadString gives the resource's whole text or nothing.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "platform/framework/String.h"
#include "resource.h"
#include "tests/framework/FrameworkTestIds.h"
#include "tests/support/Text.h"

namespace {

// The text and the length the string reports, which must agree.
void ExpectText(const CString& s, const std::string& text)
{
    EXPECT_EQ(std::string(static_cast<const char*>(s)), text);
    EXPECT_EQ(s.GetLength(), static_cast<int>(text.size()));
    EXPECT_EQ(s.IsEmpty() != FALSE, text.empty());
}

}  // namespace

// A copy that shared its buffer would be freed twice; the string is copied, never assigned.
static_assert(!std::is_copy_assignable_v<CString>, "an assigned CString would share its buffer");

TEST(CStringTest, ACopyOwnsItsTextAndKeepsEveryByte)
{
    {
        SCOPED_TRACE("empty ones");
        CString none;
        ExpectText(none, "");
        CString copyOfEmpty(none);
        ExpectText(copyOfEmpty, "");
    }
    {
        SCOPED_TRACE("copies are independent");
        CString original = vtest::MakeCString("first");
        CString copy(original);
        EXPECT_NE(static_cast<const char*>(copy), static_cast<const char*>(original));
        original.GetBuffer(0)[0] = 'F';
        original.ReleaseBuffer();
        ExpectText(original, "First");
        ExpectText(copy, "first");
        original.Empty();
        ExpectText(original, "");
        ExpectText(copy, "first");
    }
    {
        SCOPED_TRACE("high-bit bytes and a 149-character text pass unchanged");
        const std::string high = "caf\xE9 \xFC\xDF \x80\xFF";
        const CString highText = vtest::MakeCString(high.c_str());
        ExpectText(CString(highText), high);
        const std::string longest(149, 'w');
        const CString longText = vtest::MakeCString(longest.c_str());
        ExpectText(CString(longText), longest);
    }
}

TEST(CStringTest, TheBufferIsFilledByTheCallerAndReleasedWithItsNewLength)
{
    CString s = vtest::MakeCString("keep");
    char* buffer = s.GetBuffer(64);
    ASSERT_NE(buffer, nullptr);
    EXPECT_STREQ(buffer, "keep") << "a grown buffer keeps the text";
    lstrcpyA(buffer, "filled by the caller");
    s.ReleaseBuffer();
    ExpectText(s, "filled by the caller");

    buffer = s.GetBuffer(10);
    buffer[3] = 'X';
    s.ReleaseBuffer(5);  // an explicit length cuts
    ExpectText(s, "filXe");
    s.GetBuffer(0);
    s.ReleaseBuffer(4);
    ExpectText(s, "filX");

    CString empty;
    buffer = empty.GetBuffer(3);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer[0], '\0') << "a new buffer starts empty";
    buffer[0] = 'a';
    buffer[1] = 'b';
    buffer[2] = 'c';
    buffer[3] = 'd';  // past the asked length, inside the terminator's room
    empty.ReleaseBuffer(3);
    ExpectText(empty, "abc");

    // A length past the buffer's end falls back to the text's own end.
    CString fallback;
    buffer = fallback.GetBuffer(8);
    lstrcpyA(buffer, "eight");
    fallback.ReleaseBuffer(1000);
    ExpectText(fallback, "eight");
}

// A buffer that holds n characters has n + 1 bytes: asked for one character more, it must
// grow, or the terminator goes past its end and the text released is cut by one.
TEST(CStringTest, GetBufferHasRoomForTheLengthAndTheTerminatorAtTheBuffersEdge)
{
    struct Case {
        const char* what;
        int held;   // what the buffer was made for first
        int asked;
    };
    const Case cases[] = {
        { "one more than it holds", 5, 6 },
        { "one more than the longest title", 149, 150 },
        { "as much as it holds", 6, 6 },
        { "less than it holds", 10, 3 },
        { "one more than the terminator alone", 0, 1 },  // last: without that room, no buffer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ": made for " << c.held << ", asked for " << c.asked);
        CString s;
        ASSERT_NE(s.GetBuffer(c.held), nullptr);
        s.ReleaseBuffer(0);
        char* buffer = s.GetBuffer(c.asked);
        ASSERT_NE(buffer, nullptr);
        EXPECT_GE(_msize(buffer), static_cast<size_t>(c.asked) + 1) << "room for the terminator";
        const std::string text(static_cast<size_t>(c.asked), 'n');
        std::memcpy(buffer, text.data(), text.size());
        s.ReleaseBuffer(c.asked);
        ExpectText(s, text);
    }
}

TEST(CStringTest, LoadStringGivesTheWholeResourceOrNothing)
{
    struct Case {
        const char* name;
        UINT id;
        std::string expected;
        BOOL loaded;
    };
    std::string s255, s256;
    for (int i = 0; i < 255; ++i)
        s255 += static_cast<char>('a' + i % 26);
    for (int i = 0; i < 256; ++i)
        s256 += static_cast<char>('A' + i % 26);
    const Case cases[] = {
        { "the program's window-menu item", IDS_ABOUTBOX, "&About Vindrel...", TRUE },
        { "missing id", IDS_FW_MISSING, "", FALSE },
        { "empty string", IDS_FW_EMPTY, "", FALSE },
        { "255 characters", IDS_FW_255, s255, TRUE },
        { "256 characters", IDS_FW_256, s256, TRUE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString s = vtest::MakeCString("previous text that must not survive");
        EXPECT_EQ(s.LoadString(c.id), c.loaded);
        ExpectText(s, c.expected);
    }
}
