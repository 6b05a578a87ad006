// The two dialog templates as the program means them, field by field: what the compiled
// resources must hold and what the running dialogs must show.
#pragma once
#include <windows.h>

#include <vector>

namespace vtest {

// One control. The class is a predefined one, which a template may name by its ordinal or
// by its name; x, y, cx and cy are in dialog units.
struct TemplateControl {
    int classOrdinal;
    const char* className;
    int id;
    const char* text;  // null: the text is the resource ordinal textOrdinal (an icon)
    int textOrdinal;
    short x, y, cx, cy;
    DWORD style;
    bool sizedToContent;  // an icon control takes its icon's size when it runs
};

struct TemplateDialog {
    bool extended;  // DLGTEMPLATEEX rather than DLGTEMPLATE
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    const char* caption;
    WORD pointSize;
    const char* typeface;
    std::vector<TemplateControl> controls;  // in template order
};

// The predefined classes' ordinals.
constexpr int kButtonOrdinal = 0x0080;
constexpr int kStaticOrdinal = 0x0082;
constexpr int kListBoxOrdinal = 0x0083;

const TemplateDialog& MainDialogTemplate();
const TemplateDialog& AboutBoxTemplate();

}  // namespace vtest
