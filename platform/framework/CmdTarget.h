// The root of everything that has a message map: windows and the application object.
#pragma once
#include "platform/framework/MessageMap.h"

class CCmdTarget {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    // Runs this object's handler for the message, if its map has one, and stores its result.
    bool DispatchMapped(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

protected:
    static const MsgMap* GetThisMessageMap();
    virtual const MsgMap* GetMessageMap() const;
};
