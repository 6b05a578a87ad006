// 8-bit ANSI text on the heap: the program's only string type.
#pragma once
#include <windows.h>

class CString {
public:
    CString();
    CString(const CString& other);
    ~CString();
    CString& operator=(const CString&) = delete;

    int GetLength() const { return m_length; }
    BOOL IsEmpty() const { return m_length == 0; }
    void Empty();

    // The string resource with this id; empty (and FALSE) when it is missing or empty.
    BOOL LoadString(UINT id);

    operator const char*() const { return m_data ? m_data : ""; }

    // Room for minLength characters and the terminator, to be filled by the caller;
    // ReleaseBuffer then takes the new length (-1: up to the first zero).
    char* GetBuffer(int minLength);
    void ReleaseBuffer(int newLength = -1);

private:
    char* m_data = nullptr;
    int m_length = 0;
    int m_capacity = 0;
};
