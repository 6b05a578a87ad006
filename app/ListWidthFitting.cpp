// Width fitting: horizontal scroll ranges from the titles' widths in the dialog's font.
#include "app/BlockerDlg.h"
#include "platform/framework/ClientDc.h"
#include "platform/framework/Font.h"

int CBlockerDlg::MeasureTitleWidth(CString title)
{
    // The font of the dialog template, made afresh for each title, as is the DC; only the
    // screen's resolution that the point size is converted with is asked once per run.
    CFont font;
    font.CreatePointFont(80, "MS Sans Serif");
    CClientDC dc(this);
    dc.SelectObject(&font);
    SIZE size = { 0, 0 };
    ::GetTextExtentPointA(dc.m_hDC, title, title.GetLength(), &size);
    // The DC is released before the font is deleted, with the font still selected: that
    // is safe because releasing a window's common DC resets it, deselecting the font.
    return size.cx + 5;
}

void CBlockerDlg::FitBlockedListWidth()
{
    m_blockedList.SetHorizontalExtent(0);
    for (int index = 0; index < m_blockedList.GetCount(); ++index) {
        CString title;
        m_blockedList.GetText(index, title);
        // An entry that could not be read (the list holds no empty title) has no width.
        if (title.IsEmpty())
            continue;
        const int width = MeasureTitleWidth(title);
        if (m_blockedList.GetHorizontalExtent() < width)
            m_blockedList.SetHorizontalExtent(width);
    }
}
