/*
 * Finds and runs the handler for a message by walking static tables from the most derived class to
 * the root. DispatchMapped starts at the map the virtual GetMessageMap returns, so a derived
 * class's entry wins over its base's for the same message.
 */
#include "platform/framework/CmdTarget.h"

const MsgMapEntry* FindMessageEntry(const MsgMap* map, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A command matches command entries only, a notification the entries for its code.
    const UINT code = IsCommand(message, wParam, lParam) ? kCommandCode : HIWORD(wParam);
    for (; map != nullptr; map = map->base ? map->base() : nullptr) {
        for (const MsgMapEntry* entry = map->entries; entry->handler != nullptr; ++entry) {
            if (entry->message != message)
                continue;
            // An accelerator for id 1 has wParam 0x10001 and lParam 0: the code becomes
            // kCommandCode and the low word 1 picks the command entry.
            if (message == WM_COMMAND && (entry->code != code || entry->id != LOWORD(wParam)))
                continue;
            return entry;
        }
    }
    return nullptr;
}

const MsgMap* CCmdTarget::GetThisMessageMap()
{
    static constexpr MsgMapEntry entries[] = { { 0, 0, 0, nullptr } };
    // The null base ends the walk in FindMessageEntry.
    static constexpr MsgMap map = { nullptr, entries };
    return &map;
}

const MsgMap* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

bool CCmdTarget::DispatchMapped(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // On false, *result is left untouched, so the caller must supply its own.
    const MsgMapEntry* entry = FindMessageEntry(GetMessageMap(), message, wParam, lParam);
    if (entry == nullptr)
        return false;
    *result = entry->handler(this, wParam, lParam);
    return true;
}
