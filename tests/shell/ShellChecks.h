// Checks shared by the shell tests: the window menu's items, and a running dialog compared
// with its template (styles, controls in order, their places in dialog units, centring).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/DialogSnapshot.h"
#include "tests/support/Templates.h"

struct MenuItem {
    UINT type = 0;
    UINT id = 0;
    std::string text;
};

std::vector<MenuItem> MenuItems(HMENU menu);
// The window menu the platform gives a window that adds nothing to it.
std::vector<MenuItem> PlatformWindowMenu();
bool operator==(const MenuItem& a, const MenuItem& b);

// The running dialog's style and extended style against its template's values; extraStyle
// is what the running dialog adds to the template's style (WS_VISIBLE once shown).
void ExpectStyles(const vtest::DialogSnapshot& dialog, const vtest::TemplateDialog& layout,
                  DWORD extraStyle = 0);
// The children in template order, each with its id, class, text, style and place. Dialog
// units are turned into pixels by mapper, a running dialog with the same font (both dialogs
// use 8 point MS Sans Serif).
void ExpectControls(const vtest::DialogSnapshot& dialog, HWND mapper, const vtest::TemplateDialog& layout);
// inner's centre lies on outer's, to the pixel that integer halving loses.
void ExpectCentredOver(const RECT& inner, const RECT& outer);
void ExpectSameDialog(const vtest::DialogSnapshot& a, const vtest::DialogSnapshot& b);
