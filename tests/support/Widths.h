// What the two lists' horizontal scroll ranges should be, worked out apart from the program:
// a title's width in a font made as the program makes its measuring font, and the extent
// rule of each list. Fonts differ between machines, so tests compare with these figures
// rather than with pixel numbers of their own.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace vtest {

// What the lists add to a title's text width.
constexpr int kTitleMargin = 5;

// The dialog template's face and size as a point-size request makes it: 8 points of
// "MS Sans Serif" at the screen's resolution. The caller deletes it.
HFONT CreateMeasuringFont();

// The text's width in the measuring font on the window's display context, without the margin.
int TextWidth(HWND window, const std::string& text);

// A title's width as the lists must measure it: its text width plus the margin.
int ExpectedTitleWidth(HWND window, const std::string& title);

// The open list's range: the largest width among the titles wider than the client width of
// the empty list, or 0 when every title fits. The largest, not the last over-wide one: a
// narrower one after it would leave the wider one's end out of reach.
int ExpectedOpenExtent(HWND window, const std::vector<std::string>& titles, int emptyClientWidth);

// The blocked list's range: the width of its widest title, over-wide or not; 0 when empty.
int ExpectedBlockedExtent(HWND window, const std::vector<std::string>& titles);

// The list's client width as it is when the list is empty: without a vertical scroll bar,
// whether or not its present content shows one.
int EmptyListClientWidth(HWND list);

// A title that begins with start and measures exactly width (margin included), made of
// repeated characters; "" when the font gives no such title of at most 149 characters.
std::string TitleMeasuring(HWND window, const std::string& start, int width);

}  // namespace vtest
