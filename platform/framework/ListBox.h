// A list-box control: each member is one list-box message.
#pragma once
#include "platform/framework/Wnd.h"
#include "platform/framework/String.h"

class CListBox : public CWnd {
public:
    int GetCount() const;
    int GetCurSel() const;  // LB_ERR when nothing is selected
    int AddString(const char* text);  // at its sorted place in a sorted list
    int DeleteString(UINT index);
    void ResetContent();
    // The first entry equal to the whole text, letter case ignored, searching after
    // startAfter (-1: the whole list from the top); LB_ERR when none is.
    int FindStringExact(int startAfter, const char* text) const;
    int GetTextLen(int index) const;
    // The entry at index; the empty text for an index the list does not hold, and for an
    // entry that could not be read (no memory for it).
    void GetText(int index, CString& text) const;
    void SetHorizontalExtent(int extent);
    int GetHorizontalExtent() const;
};
