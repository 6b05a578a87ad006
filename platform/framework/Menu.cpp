/*
 * Forwards to the menu handle that Attach stores, even a null one.
 */
#include "platform/framework/Menu.h"

BOOL CMenu::Attach(HMENU menu)
{
    m_hMenu = menu;
    return menu != nullptr;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idNewItem, const char* newItem)
{
    return ::AppendMenuA(m_hMenu, flags, idNewItem, newItem);
}
