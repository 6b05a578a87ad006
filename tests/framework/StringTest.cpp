// CString: the program's only string. Copies own their text, moves hand it over, an
// assignment may read from the string's own buffer, comparisons are byte-wise, and
// LoadString gives the resource's whole text or nothing.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/framework/String.h"
#include "resource.h"
#include "tests/framework/FrameworkTestIds.h"

namespace {

// The text and the length the string reports, which must agree.
void ExpectText(const CString& s, const std::string& text)
{
    EXPECT_EQ(std::string(static_cast<const char*>(s)), text);
    EXPECT_EQ(s.GetLength(), static_cast<int>(text.size()));
    EXPECT_EQ(s.IsEmpty() != FALSE, text.empty());
}

}  // namespace

TEST(CStringTest, ConstructionCopyAndMoveKeepOrHandOverTheText)
{
    {
        SCOPED_TRACE("empty ones");
        CString none;
        ExpectText(none, "");
        CString null(static_cast<const char*>(nullptr));
        ExpectText(null, "");
        CString copyOfEmpty(none);
        ExpectText(copyOfEmpty, "");
    }
    {
        SCOPED_TRACE("copies are independent");
        CString original("first");
        CString copy(original);
        original = "changed";
        ExpectText(copy, "first");
        ExpectText(original, "changed");
        EXPECT_NE(static_cast<const char*>(copy), static_cast<const char*>(original));
    }
    {
        SCOPED_TRACE("moves hand the text over and leave an empty, usable string");
        CString source("moved text");
        const char* buffer = source;
        CString target(std::move(source));
        ExpectText(target, "moved text");
        EXPECT_EQ(static_cast<const char*>(target), buffer) << "no copy is made";
        ExpectText(source, "");  // NOLINT: a moved-from string is specified to be empty
        source = "again";
        ExpectText(source, "again");

        CString other("old");
        other = std::move(target);
        ExpectText(other, "moved text");
        ExpectText(target, "");  // NOLINT
    }
    {
        SCOPED_TRACE("high-bit bytes and a 149-character text pass unchanged");
        const std::string high = "caf\xE9 \xFC\xDF \x80\xFF";
        ExpectText(CString(high.c_str()), high);
        const std::string longest(149, 'w');
        CString copy(CString(longest.c_str()));
        ExpectText(copy, longest);
    }
}

TEST(CStringTest, AssignmentFromItselfOrFromItsOwnBufferKeepsTheText)
{
    CString s("self assigned");
    CString& alias = s;
    s = alias;
    ExpectText(s, "self assigned");
    s = std::move(alias);
    ExpectText(s, "self assigned");

    s = static_cast<const char*>(s);
    ExpectText(s, "self assigned");
    s = static_cast<const char*>(s) + 5;  // the tail of its own buffer
    ExpectText(s, "assigned");

    s = "short";
    s = "a much longer text than the buffer had room for";
    ExpectText(s, "a much longer text than the buffer had room for");
    s = "";
    ExpectText(s, "");
    s = static_cast<const char*>(nullptr);
    ExpectText(s, "");
    s = "back";
    s.Empty();
    ExpectText(s, "");
}

TEST(CStringTest, ComparisonIsByteWiseAndTheNoCaseFormIgnoresLetterCase)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;        // of Compare
        int noCaseSign;  // of CompareNoCase
    };
    const Case cases[] = {
        { "abc", "abc", 0, 0 },
        { "abc", "abd", -1, -1 },
        { "abd", "abc", 1, 1 },
        { "abc", "ABC", 1, 0 },
        { "Notepad", "notepad", -1, 0 },
        { "ab", "abc", -1, -1 },
        { "", "", 0, 0 },
        { "", "a", -1, -1 },
        // Bytes compare unsigned; the no-case form orders as the platform's case-blind
        // sort does, with the accented letter before z.
        { "\xE9", "z", 1, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const CString s(c.a);
        const int compare = s.Compare(c.b);
        EXPECT_EQ((compare > 0) - (compare < 0), c.sign);
        const int noCase = s.CompareNoCase(c.b);
        EXPECT_EQ((noCase > 0) - (noCase < 0), c.noCaseSign);
        EXPECT_EQ(s == c.b, c.sign == 0);
        EXPECT_EQ(s != c.b, c.sign != 0);
    }
    EXPECT_EQ(CString("").Compare(nullptr), 0) << "a null text compares as empty";
    EXPECT_GT(CString("x").Compare(nullptr), 0);
}

TEST(CStringTest, TheBufferIsFilledByTheCallerAndReleasedWithItsNewLength)
{
    CString s("keep");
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
        CString s("previous text that must not survive");
        EXPECT_EQ(s.LoadString(c.id), c.loaded);
        ExpectText(s, c.expected);
    }
}
