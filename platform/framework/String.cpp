/*
 * Keeps text in one heap block that grows but is not shrunk, with m_capacity counting the
 * terminator and m_length leaving it out. Writers call GetBuffer, fill the block, then call
 * ReleaseBuffer to fix the length.
 */
#include "platform/framework/String.h"
#include <stdlib.h>
#include <string.h>

CString::CString() = default;

CString::CString(const CString& other)
{
    // If this fails, the copy stays a valid empty string.
    char* buffer = GetBuffer(other.m_length);
    if (buffer == nullptr)
        return;
    if (other.m_length > 0)
        memcpy(buffer, other.m_data, other.m_length);
    ReleaseBuffer(other.m_length);
}

CString::~CString()
{
    free(m_data);
}

void CString::Empty()
{
    m_length = 0;
    if (m_data != nullptr)
        m_data[0] = '\0';
}

char* CString::GetBuffer(int minLength)
{
    if (minLength < 0)
        minLength = 0;
    if (minLength + 1 > m_capacity) {
        char* grown = static_cast<char*>(realloc(m_data, minLength + 1));
        // A failed realloc keeps the old block, so the members still describe it correctly.
        if (grown == nullptr)
            return nullptr;
        if (m_data == nullptr)
            grown[0] = '\0';
        m_data = grown;
        m_capacity = minLength + 1;
    }
    return m_data;
}

void CString::ReleaseBuffer(int newLength)
{
    if (m_data == nullptr) {
        m_length = 0;
        return;
    }
    // The search stops at m_capacity - 1, so the terminator written below always fits.
    if (newLength < 0 || newLength >= m_capacity)
        newLength = static_cast<int>(strnlen(m_data, m_capacity - 1));
    m_data[newLength] = '\0';
    m_length = newLength;
}

BOOL CString::LoadString(UINT id)
{
    // LoadStringA gives no length up front: grow until the text fits with room to spare.
    for (int room = 256; room <= 65536; room *= 4) {
        char* buffer = GetBuffer(room - 1);
        if (buffer == nullptr)
            break;
        const int loaded = ::LoadStringA(::GetModuleHandleA(nullptr), id, buffer, room);
        // A text that fills the room may have been cut off. With room 256, 254 characters are
        // accepted, but 255 lead to another try with 1024.
        if (loaded < room - 1) {
            ReleaseBuffer(loaded > 0 ? loaded : 0);
            return loaded > 0;
        }
    }
    Empty();
    return FALSE;
}
