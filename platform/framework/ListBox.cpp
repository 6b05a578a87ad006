/*
 * Turns each call into a synchronous message to the control and hands back its answer, so LB_ERR
 * reaches the caller unchanged. GetText alone takes several steps: it measures the entry, reserves
 * room in the string, then reads into it.
 */
#include "platform/framework/ListBox.h"

int CListBox::GetCount() const
{
    return static_cast<int>(SendMessage(LB_GETCOUNT));
}

int CListBox::GetCurSel() const
{
    return static_cast<int>(SendMessage(LB_GETCURSEL));
}

int CListBox::AddString(const char* text)
{
    return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}

int CListBox::DeleteString(UINT index)
{
    // Later entries move down by one, so a loop that deletes several must run from the highest
    // index.
    return static_cast<int>(SendMessage(LB_DELETESTRING, index));
}

void CListBox::ResetContent()
{
    SendMessage(LB_RESETCONTENT);
}

int CListBox::FindStringExact(int startAfter, const char* text) const
{
    return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, startAfter,
                                         reinterpret_cast<LPARAM>(text)));
}

int CListBox::GetTextLen(int index) const
{
    return static_cast<int>(SendMessage(LB_GETTEXTLEN, index));
}

void CListBox::GetText(int index, CString& text) const
{
    const int length = GetTextLen(index);
    if (length == LB_ERR) {
        text.Empty();
        return;
    }
    // The measured length leaves out the terminator, for which GetBuffer adds one byte.
    char* buffer = text.GetBuffer(length);
    if (buffer == nullptr) {
        // No memory for the entry: what the string held before must not pass for it.
        text.Empty();
        return;
    }
    const int copied = static_cast<int>(SendMessage(LB_GETTEXT, index,
                                                    reinterpret_cast<LPARAM>(buffer)));
    // The count actually copied sets the length, since the measured one may be larger. A failed
    // read gives 0, because passing on LB_ERR (-1) would make ReleaseBuffer search the buffer for
    // a terminator.
    text.ReleaseBuffer(copied == LB_ERR ? 0 : copied);
}

void CListBox::SetHorizontalExtent(int extent)
{
    SendMessage(LB_SETHORIZONTALEXTENT, extent);
}

int CListBox::GetHorizontalExtent() const
{
    return static_cast<int>(SendMessage(LB_GETHORIZONTALEXTENT));
}
