/*
 * Works out text widths and list extents from a font sized by the screen's resolution. Each
 * measuring function makes a Measurer that holds the font and the window's display context for
 * that one call; TextWidth leaves the margin out, the others include it.
 */
#include "tests/support/Widths.h"

#include <algorithm>

namespace vtest {

HFONT CreateMeasuringFont()
{
    HDC screen = ::GetDC(nullptr);
    LOGFONTA font = {};
    // 80 is the size in tenths of a point and 720 an inch in the same unit. At 96 pixels per inch
    // this gives 10 (10.67 cut down), at 120 it gives 13; the minus sign asks for character
    // height, not cell height.
    font.lfHeight = -(::GetDeviceCaps(screen, LOGPIXELSY) * 80 / 720);
    font.lfCharSet = DEFAULT_CHARSET;
    ::lstrcpynA(font.lfFaceName, "MS Sans Serif", LF_FACESIZE);
    ::ReleaseDC(nullptr, screen);
    return ::CreateFontIndirectA(&font);
}

namespace {

// The measuring font selected into the window's display context for the object's life.
class Measurer {
public:
    // The initializers rely on the member order: font and context must exist before one is
    // selected into the other.
    explicit Measurer(HWND window)
        : m_window(window), m_font(CreateMeasuringFont()), m_dc(::GetDC(window)),
          m_previous(::SelectObject(m_dc, m_font))
    {
    }
    ~Measurer()
    {
        ::SelectObject(m_dc, m_previous);
        ::ReleaseDC(m_window, m_dc);
        ::DeleteObject(m_font);
    }
    Measurer(const Measurer&) = delete;
    Measurer& operator=(const Measurer&) = delete;

    int textWidth(const std::string& text) const
    {
        SIZE size = { 0, 0 };
        ::GetTextExtentPointA(m_dc, text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    }
    int titleWidth(const std::string& title) const { return textWidth(title) + kTitleMargin; }

private:
    HWND m_window;
    HFONT m_font;
    HDC m_dc;
    HGDIOBJ m_previous;
};

}  // namespace

int TextWidth(HWND window, const std::string& text)
{
    return Measurer(window).textWidth(text);
}

int ExpectedTitleWidth(HWND window, const std::string& title)
{
    return Measurer(window).titleWidth(title);
}

int ExpectedOpenExtent(HWND window, const std::vector<std::string>& titles, int emptyClientWidth)
{
    const Measurer measurer(window);
    int extent = 0;
    for (const std::string& title : titles) {
        const int width = measurer.titleWidth(title);
        // With a client width of 100, widths 90, 130 and 110 give 130; a title of exactly 100
        // fits.
        if (width > emptyClientWidth)
            extent = std::max(extent, width);
    }
    return extent;
}

int ExpectedBlockedExtent(HWND window, const std::vector<std::string>& titles)
{
    const Measurer measurer(window);
    int extent = 0;
    for (const std::string& title : titles)
        extent = std::max(extent, measurer.titleWidth(title));
    return extent;
}

int EmptyListClientWidth(HWND list)
{
    RECT client;
    ::GetClientRect(list, &client);
    const bool verticalBar = (::GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL) != 0;
    return client.right + (verticalBar ? ::GetSystemMetrics(SM_CXVSCROLL) : 0);
}

std::string TitleMeasuring(HWND window, const std::string& start, int width)
{
    // A run of a wide character, then one of a narrow one: some pair of them reaches
    // any width the font's steps allow.
    const Measurer measurer(window);
    const char fill[] = "Wm0ai.l|";
    for (const char* wide = fill; *wide; ++wide) {
        for (const char* narrow = wide + 1; *narrow; ++narrow) {
            // Each longer wide run is topped up with narrow characters until it reaches or passes
            // the width. For width 50, a start measuring 20, and steps of 11 and 4: 20 leads to
            // 52, 31 to 51, and 42 to exactly 50. A start already too wide yields "".
            for (std::string base = start;
                 base.size() < 149 && measurer.titleWidth(base) <= width; base += *wide) {
                std::string title = base;
                while (title.size() < 149 && measurer.titleWidth(title) < width)
                    title += *narrow;
                if (measurer.titleWidth(title) == width)
                    return title;
            }
        }
    }
    return "";
}

}  // namespace vtest
