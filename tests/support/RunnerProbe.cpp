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

// Leaves "started" in the run's folder, for the self-test that ends the program from outside
// once it is in its test. The folder is a Unix path; the prefix's Z: drive is the root.
void SayStarted()
{
    const char* dir = std::getenv("VINDREL_SUITE_DIR");
    ASSERT_NE(dir, nullptr) << "the runner names no folder of the run";
    std::string path = std::string("Z:") + dir + "/started";
    for (char& c : path)
        if (c == '/')
            c = '\\';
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
        ExitProcess(0);
    } else if (ProbeIs("disagrees")) {
        // After the mark is written, the program's status becomes another.
        std::atexit([] { _exit(3); });
    } else if (ProbeIs("waits")) {
        SayStarted();
        Sleep(120000);
        ADD_FAILURE() << "the probe was not ended from outside within 120 s";
    }
}

}  // namespace
