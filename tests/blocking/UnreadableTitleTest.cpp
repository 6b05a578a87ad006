// A list entry that cannot be read, because no memory can be had for it, is not the empty
// title: the sweep looks nothing up for it (the empty title would find an untitled window and
// close it), a pick of it blocks nothing, and it gives the blocked list no width. Titles of
// our own windows start with "VxUnr ".
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/framework/String.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/Imports.h"
#include "tests/support/TestWindow.h"
#include "tests/support/Text.h"

using namespace vtest;

namespace {

// A length whose allocation ReallocRefusal refuses: a string of it and its terminator.
constexpr int kUnholdableLength = 0x7FFFFFFE;

// For as long as it lives, the C run-time's realloc, as this program imports it, refuses a
// block of kUnholdableLength + 1 bytes and hands every other request on, so that the string's
// allocation fails as it would on a machine with no memory left. A 32-bit process could not
// hold such a block anyway; a 64-bit one can, and reserving all of its address space costs
// Wine memory in proportion, so the refusal is made where the program asks: in its import
// table, which every call of the program's code to realloc goes through.
class ReallocRefusal {
public:
    ReallocRefusal() : m_override("msvcrt.dll", "realloc", &Refuse, &s_real) {}

    bool found() const { return m_override.found(); }

private:
    using Realloc = void* (*)(void*, size_t);

    static void* Refuse(void* block, size_t size)
    {
        return size == static_cast<size_t>(kUnholdableLength) + 1 ? nullptr : s_real(block, size);
    }

    static inline Realloc s_real = nullptr;
    ImportOverride m_override;
};

// For one scope the list answers LB_GETTEXTLEN for the entry with this text with a length no
// memory can hold, so that the string it is read into cannot get its buffer: the real
// allocation of the real string fails, every other message is the list's own.
class UnreadableEntry {
public:
    UnreadableEntry(HWND list, std::string text) : m_list(list), m_text(std::move(text))
    {
        ::SetPropA(m_list, kProp, this);
        m_listProc = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrA(m_list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
    }
    ~UnreadableEntry()
    {
        ::SetWindowLongPtrA(m_list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_listProc));
        ::RemovePropA(m_list, kProp);
    }
    UnreadableEntry(const UnreadableEntry&) = delete;
    UnreadableEntry& operator=(const UnreadableEntry&) = delete;

    int lengthsRefused = 0;

private:
    static constexpr const char* kProp = "VxUnreadableEntry";

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = static_cast<UnreadableEntry*>(::GetPropA(hwnd, kProp));
        const LRESULT result = ::CallWindowProcA(self->m_listProc, hwnd, message, wParam, lParam);
        if (message == LB_GETTEXTLEN && result != LB_ERR && self->TextAt(static_cast<int>(wParam)) == self->m_text) {
            ++self->lengthsRefused;
            return kUnholdableLength;
        }
        return result;
    }

    std::string TextAt(int index) const
    {
        const LRESULT length = ::CallWindowProcA(m_listProc, m_list, LB_GETTEXTLEN, index, 0);
        std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
        const LRESULT copied = ::CallWindowProcA(m_listProc, m_list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(&text[0]));
        text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
        return text;
    }

    HWND m_list;
    std::string m_text;
    WNDPROC m_listProc;
};

class UnreadableTitleTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(refusal.found()) << "this program imports no realloc from msvcrt.dll";
        CString probe;
        ASSERT_EQ(probe.GetBuffer(kUnholdableLength), nullptr)
            << "an allocation of this length succeeded here: the fixture cannot make a read fail";
    }

    ReallocRefusal refusal;
    OpenBlockerDlg dlg;
};

}  // namespace

TEST_F(UnreadableTitleTest, TheReadGivesTheEmptyTextNotWhatTheStringHeldBefore)
{
    CListBox& list = dlg.dlg.m_blockedList;
    list.AddString("VxUnr readable");
    list.AddString("VxUnr unreadable");
    UnreadableEntry unreadable(dlg.blockedList(), "VxUnr unreadable");

    CString text = vtest::MakeCString("VxUnr left over from before");
    list.GetText(1, text);
    EXPECT_EQ(unreadable.lengthsRefused, 1);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_STREQ(static_cast<const char*>(text), "");

    list.GetText(0, text);
    EXPECT_STREQ(static_cast<const char*>(text), "VxUnr readable") << "the string works on after the failure";
}

TEST_F(UnreadableTitleTest, TheSweepSkipsAnUnreadableTitleAndNoUntitledWindowGetsTheCloseCommand)
{
    TestWindow readable({ "VxUnr readable" });
    TestWindow unreadableTarget({ "VxUnr unreadable" });
    // Sorted after the unreadable entry: a sweep that stopped there would never reach it.
    TestWindow after({ "VxUnr zafter" });
    TestWindow untitled({ "" });
    // The lookup of the empty title would find our untitled window: it is the newest.
    ASSERT_EQ(::FindWindowA(nullptr, ""), untitled.hwnd());
    dlg.dlg.m_blockedList.AddString("VxUnr unreadable");
    dlg.dlg.m_blockedList.AddString("VxUnr zafter");
    dlg.dlg.m_blockedList.AddString("VxUnr readable");
    {
        UnreadableEntry unreadable(dlg.blockedList(), "VxUnr unreadable");
        SendTick(dlg.hwnd());
        EXPECT_EQ(unreadable.lengthsRefused, 1) << "the sweep read that entry once";
    }

    EXPECT_EQ(untitled.closeCommands(), 0);
    EXPECT_TRUE(untitled.exists());
    EXPECT_EQ(unreadableTarget.closeCommands(), 0) << "the pass of the title that could not be read does nothing";
    EXPECT_EQ(readable.closeCommands(), 1) << "the title before it was closed";
    EXPECT_EQ(after.closeCommands(), 1) << "the same tick went on past it to the next title";
    EXPECT_TRUE(readable.waitDestroyed(5000));
    EXPECT_TRUE(after.waitDestroyed(5000));
    EXPECT_EQ(ListEntries(dlg.blockedList()),
              (std::vector<std::string>{ "VxUnr readable", "VxUnr unreadable", "VxUnr zafter" }))
        << "the sweep changes no blocked title";
}

TEST_F(UnreadableTitleTest, APickOfAnUnreadableTitleBlocksNothing)
{
    TestWindow window({ "VxUnr picked" });
    dlg.dlg.RefreshOpenWindows();
    const int index = FindEntry(dlg.openList(), window.title());
    ASSERT_GE(index, 0);
    dlg.dlg.m_blockedList.AddString("VxUnr already blocked");
    {
        UnreadableEntry unreadable(dlg.openList(), window.title());
        PickEntry(dlg.openList(), index);
        EXPECT_EQ(unreadable.lengthsRefused, 1);
    }
    EXPECT_EQ(ListEntries(dlg.blockedList()), (std::vector<std::string>{ "VxUnr already blocked" }))
        << "no empty title, and no duplicate message either";
}

TEST_F(UnreadableTitleTest, AnUnreadableTitleGivesTheBlockedListNoWidth)
{
    CListBox& list = dlg.dlg.m_blockedList;
    const std::string wide = "VxUnr a readable title wide enough to be the widest";
    list.AddString(wide.c_str());
    dlg.dlg.FitBlockedListWidth();
    const int readableExtent = list.GetHorizontalExtent();
    ASSERT_GT(readableExtent, 0);
    list.AddString("VxUnr unreadable");

    struct Case {
        const char* name;
        bool keepReadable;
        int expected;
    };
    const Case cases[] = {
        { "beside a readable title: that title's width", true, readableExtent },
        { "alone: no width at all", false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.keepReadable)
            list.DeleteString(static_cast<UINT>(FindEntry(dlg.blockedList(), wide)));
        UnreadableEntry unreadable(dlg.blockedList(), "VxUnr unreadable");
        dlg.dlg.FitBlockedListWidth();
        EXPECT_EQ(unreadable.lengthsRefused, 1);
        EXPECT_EQ(list.GetHorizontalExtent(), c.expected);
    }
}
