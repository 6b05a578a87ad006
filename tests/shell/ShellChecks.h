// Checks shared by the shell tests: the window menu's items, and a running dialog compared
// with its template (styles, controls in order, their places in dialog units, centring).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/DialogSnapshot.h"

struct MenuItem {
    UINT type = 0;
    UINT id = 0;
    std::string text;
};

std::vector<MenuItem> MenuItems(HMENU menu);
// The window menu the platform gives a window that adds nothing to it.
std::vector<MenuItem> PlatformWindowMenu();
bool operator==(const MenuItem& a, const MenuItem& b);

// One control as its template gives it; rect is x, y, cx, cy in dialog units.
struct ExpectedControl {
    int id;
    const char* className;
    const char* text;  // null: not compared (an icon control's text is the icon)
    RECT rect;
    DWORD style;
    bool sizedToContent = false;  // an icon control takes its icon's size
};

// The running dialog's style and extended style against its template's values.
void ExpectStyles(const vtest::DialogSnapshot& dialog, DWORD templateStyle, DWORD templateExStyle);
// The children in template order, each with its id, class, text, style and place. Dialog
// units are turned into pixels by mapper, a running dialog with the same font.
void ExpectControls(const vtest::DialogSnapshot& dialog, HWND mapper, const ExpectedControl* expected,
                    size_t count);
// The About box's four controls; mapper as above (both dialogs use 8 point MS Sans Serif).
void ExpectAboutControls(const vtest::DialogSnapshot& box, HWND mapper);
// inner's centre lies on outer's, to the pixel that integer halving loses.
void ExpectCentredOver(const RECT& inner, const RECT& outer);
void ExpectSameDialog(const vtest::DialogSnapshot& a, const vtest::DialogSnapshot& b);
