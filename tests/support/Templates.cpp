/*
 * Holds the expected layout of the main dialog and of the About box as constant tables, one row
 * per control in template order. Each function builds its table on the first call and returns a
 * reference to that same object from then on, so a caller may keep the reference.
 */
#include "tests/support/Templates.h"

#include "resource.h"

namespace vtest {

const TemplateDialog& MainDialogTemplate()
{
    // Rows are filled by position: class ordinal, class name, id, text, text ordinal, x, y, cx,
    // cy, style, sizedToContent.
    static const TemplateDialog layout = {
        true, 0x90CA00C0, 0x00040000, 0, 0, 290, 105, VINDREL_CAPTION, 8, "MS Sans Serif",
        {
            { kButtonOrdinal, "Button", IDOK, "Exit", 0, 233, 84, 50, 14, 0x50010001, false },
            { kListBoxOrdinal, "ListBox", IDC_OPEN_LIST, "", 0, 7, 17, 135, 64, 0x50B10103, false },
            { kListBoxOrdinal, "ListBox", IDC_BLOCKED_LIST, "", 0, 148, 17, 135, 64, 0x50B10103, false },
            { kStaticOrdinal, "Static", IDC_STATIC, "Currently Blocked Windows", 0, 171, 7, 88, 8,
              0x50020000, false },
            { kStaticOrdinal, "Static", IDC_STATIC, "Currently Open Windows", 0, 34, 7, 79, 8,
              0x50020000, false },
            { kButtonOrdinal, "Button", IDC_ABOUT, "About", 0, 7, 84, 50, 14, 0x50010000, false },
        },
    };
    return layout;
}

const TemplateDialog& AboutBoxTemplate()
{
    // The last row has null text, so IDR_MAINFRAME is its text ordinal, and its 21 by 20 gives way
    // to the icon's size.
    static const TemplateDialog layout = {
        false, 0x80C800C0, 0, 0, 0, 323, 145, "About Vindrel", 8, "MS Sans Serif",
        {
            { kButtonOrdinal, "Button", IDOK, "OK", 0, 136, 124, 50, 14, 0x50010001, false },
            { kStaticOrdinal, "Static", IDC_STATIC, "Vindrel version 1.0", 0, 34, 7, 80, 8,
              0x50020000, false },
            { kStaticOrdinal, "Static", IDC_STATIC,
              "This program automatically closes selected pop-up sponsor windows that\n"
              "appear while surfing the web.",
              0, 34, 26, 236, 19, 0x50020000, false },
            { kStaticOrdinal, "Static", IDR_MAINFRAME, nullptr, IDR_MAINFRAME, 7, 7, 21, 20,
              0x50000003, true },
        },
    };
    return layout;
}

}  // namespace vtest
