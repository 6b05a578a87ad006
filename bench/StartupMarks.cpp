#include "bench/StartupMarks.h"

namespace vbench {

void StartupMarksName(DWORD benchProcessId, int start, char (&name)[64])
{
    // wsprintfA, not the C library's: the instrumented copies carry no more code than needed.
    ::wsprintfA(name, "VindrelStartupMarks-%lu-%d", static_cast<unsigned long>(benchProcessId),
                start);
}

void Mark(StartupMark mark)
{
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    static StartupMarks* marks = nullptr;
    if (marks == nullptr) {
        // Opened at the first mark, after its moment was taken; the time it takes is
        // marked off so that no phase counts it.
        char name[64];
        if (::GetEnvironmentVariableA(kStartupMarksVariable, name, sizeof name) == 0)
            return;
        HANDLE mapping = ::OpenFileMappingA(FILE_MAP_WRITE, FALSE, name);
        if (mapping != nullptr)
            marks = static_cast<StartupMarks*>(
                ::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(StartupMarks)));
        if (marks == nullptr)
            return;
        marks->at[mark] = now.QuadPart;
        ::QueryPerformanceCounter(&now);
        marks->at[kMarkEntryReady] = now.QuadPart;
        return;
    }
    if (marks->at[mark] == 0)
        marks->at[mark] = now.QuadPart;
}

}  // namespace vbench
