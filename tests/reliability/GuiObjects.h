// How many GDI and USER objects exist, for telling whether a long run leaks them.
#pragma once

namespace reltest {

struct GuiObjectCount {
    long gdi = 0;
    long user = 0;
};

// GetGuiResources for this process where it answers. Wine's is a stub that answers 0, so
// there the objects are counted by probing every handle slot: Wine accepts a handle's low
// 16 bits alone as the handle, so GetObjectType on each 16-bit value counts this process's
// live GDI objects, and IsWindow and IsMenu on each USER slot count this process's windows
// and menus.
GuiObjectCount CountGuiObjects();

}  // namespace reltest
