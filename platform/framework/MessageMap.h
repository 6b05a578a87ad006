// Static message maps: each class has one table of the messages it handles, chained to its
// base class's table. The ON_ macros bind one message to one member with a fixed signature.
#pragma once
#include <windows.h>

class CCmdTarget;

// One map entry. The handler unpacks wParam and lParam for its member and returns the
// member's result (0 for members that return nothing).
struct MsgMapEntry {
    UINT message;
    UINT code;  // notification code, or kCommandCode; WM_COMMAND entries only
    UINT id;    // control or command id; WM_COMMAND entries only
    LRESULT (*handler)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);
};

// The code of an ON_COMMAND entry. It lies outside the 16 bits of a notification code, so
// no control's notification can match a command entry, whatever its code.
constexpr UINT kCommandCode = 0x10000;

// A WM_COMMAND from a menu (code 0) or an accelerator (code 1): both come without a control,
// and they are the same command. A control's notification carries the control's window.
inline bool IsCommand(UINT message, WPARAM wParam, LPARAM lParam)
{
    return message == WM_COMMAND && lParam == 0 && HIWORD(wParam) <= 1;
}

struct MsgMap {
    const MsgMap* (*base)();     // the base class's map; null at the root
    const MsgMapEntry* entries;  // ends with an entry whose handler is null
};

// The first entry for the message along the chain that starts at map, or null.
const MsgMapEntry* FindMessageEntry(const MsgMap* map, UINT message, WPARAM wParam, LPARAM lParam);

#define DECLARE_MESSAGE_MAP()                                   \
protected:                                                      \
    static const MsgMap* GetThisMessageMap();                   \
    const MsgMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                              \
    const MsgMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const MsgMap* theClass::GetThisMessageMap()                             \
    {                                                                       \
        using ThisClass [[maybe_unused]] = theClass;                        \
        using TheBaseClass = baseClass;                                     \
        static constexpr MsgMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                   \
            { 0, 0, 0, nullptr }                                            \
        };                                                                  \
        static constexpr MsgMap map = { &TheBaseClass::GetThisMessageMap, entries }; \
        return &map;                                                        \
    }

#define VINDREL_MAP_HANDLER(body) \
    [](CCmdTarget* target, WPARAM wParam, LPARAM lParam) -> LRESULT { \
        ThisClass* self = static_cast<ThisClass*>(target);                    \
        (void)self; (void)wParam; (void)lParam;                               \
        body                                                                  \
    }

// void OnSysCommand(UINT nID, LPARAM lParam)
#define ON_WM_SYSCOMMAND() \
    { WM_SYSCOMMAND, 0, 0, VINDREL_MAP_HANDLER( \
        self->OnSysCommand(static_cast<UINT>(wParam), lParam); return 0;) },

// void OnPaint()
#define ON_WM_PAINT() \
    { WM_PAINT, 0, 0, VINDREL_MAP_HANDLER(self->OnPaint(); return 0;) },

// HCURSOR OnQueryDragIcon()
#define ON_WM_QUERYDRAGICON() \
    { WM_QUERYDRAGICON, 0, 0, VINDREL_MAP_HANDLER( \
        return reinterpret_cast<LRESULT>(self->OnQueryDragIcon());) },

// void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
// pWndOther wraps the other window for the call only.
#define ON_WM_ACTIVATE() \
    { WM_ACTIVATE, 0, 0, VINDREL_MAP_HANDLER( \
        CWnd other(reinterpret_cast<HWND>(lParam)); \
        self->OnActivate(LOWORD(wParam), &other, HIWORD(wParam) != 0); return 0;) },

// void OnDestroy()
#define ON_WM_DESTROY() \
    { WM_DESTROY, 0, 0, VINDREL_MAP_HANDLER(self->OnDestroy(); return 0;) },

// BOOL OnHelpInfo(HELPINFO* pHelpInfo)
#define ON_WM_HELPINFO() \
    { WM_HELP, 0, 0, VINDREL_MAP_HANDLER( \
        return self->OnHelpInfo(reinterpret_cast<HELPINFO*>(lParam));) },

// void OnTimer(UINT nIDEvent)
#define ON_WM_TIMER() \
    { WM_TIMER, 0, 0, VINDREL_MAP_HANDLER( \
        self->OnTimer(static_cast<UINT>(wParam)); return 0;) },

// void memberFxn(): WM_COMMAND with the given notification code from control id.
#define ON_CONTROL(code, id, memberFxn) \
    { WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), \
      VINDREL_MAP_HANDLER(self->memberFxn(); return 0;) },

// void memberFxn(): the menu or accelerator command with this id (see IsCommand).
#define ON_COMMAND(id, memberFxn) \
    { WM_COMMAND, kCommandCode, static_cast<UINT>(id), \
      VINDREL_MAP_HANDLER(self->memberFxn(); return 0;) },

// void memberFxn(): these notifications of the control with this id.
#define ON_BN_CLICKED(id, memberFxn)      ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn)   ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
