#include "platform/framework/Menu.h"

BOOL CMenu::Attach(HMENU menu)
{
    m_hMenu = menu;
    return menu != nullptr;
}

HMENU CMenu::Detach()
{
    HMENU menu = m_hMenu;
    m_hMenu = nullptr;
    return menu;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idNewItem, const char* newItem)
{
    return ::AppendMenuA(m_hMenu, flags, idNewItem, newItem);
}
