// The program of the runner's self-test (tests/support/runner-selftest.sh): a case that passes
// and a case that ends the way VINDREL_PROBE names, so that each way a suite can end is a run
// of this one small program.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool ProbeIs(const char* way)
{
    const char* probe = std::getenv("VINDREL_PROBE");
    return probe && std::strcmp(probe, way) == 0;
}

// A file of the run's folder, which the runner names as a Unix path; the prefix's Z: drive is
// the root.
std::string RunFile(const char* leaf)
{
    const char* dir = std::getenv("VINDREL_SUITE_DIR");
    std::string path = std::string("Z:") + (dir ? dir : "") + "/" + leaf;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

// Leaves "started" in the run's folder, for the self-test that acts on the program from
// outside once it is in its test.
void SayStarted()
{
    ASSERT_NE(std::getenv("VINDREL_SUITE_DIR"), nullptr) << "the runner names no folder of the run";
    const std::string path = RunFile("started");
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << "cannot write " << path;
    std::fclose(file);
}

TEST(RunnerProbe, Passes)
{
    SUCCEED();
}

TEST(RunnerProbe, EndsAsAsked)
{
    if (ProbeIs("fails")) {
        ADD_FAILURE() << "the probe fails, as VINDREL_PROBE asked";
    } else if (ProbeIs("exits-0")) {
        // A session ended under a program can end it so: status 0 in the middle of a test.
        TerminateProcess(GetCurrentProcess(), 0);
    } else if (ProbeIs("disagrees")) {
        // After the mark is written, the program's status becomes another.
        std::atexit([] { _exit(3); });
    } else if (ProbeIs("faults-at-exit")) {
        // An access violation of the program's own as it ends, after its mark: a Windows
        // exception, whose code is its exit status, never a signal of Wine's loader. (A
        // page of its own that it may not write: Wine maps the lowest addresses of a process
        // on their first touch, so a write through a null pointer need not fault here.)
        std::atexit([] {
            int* volatile page = static_cast<int*>(VirtualAlloc(nullptr, 4096, MEM_COMMIT, PAGE_READONLY));
            *page = 1;
        });
    } else if (ProbeIs("holds")) {
        // Held until the self-test, having looked at the session from outside, lets it pass;
        // what it writes to its standard error must reach the run's output too.
        std::fputs("runner-probe: to its standard error\n", stderr);
        SayStarted();
        const std::string go = RunFile("go");
        for (int i = 0; i < 1200 && GetFileAttributesA(go.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
            Sleep(50);
        EXPECT_NE(GetFileAttributesA(go.c_str()), INVALID_FILE_ATTRIBUTES)
            << "the self-test did not let the probe go within 60 s";
    } else if (ProbeIs("waits")) {
        SayStarted();
        Sleep(120000);
        ADD_FAILURE() << "the probe was not ended from outside within 120 s";
    }
}

}  // namespace
