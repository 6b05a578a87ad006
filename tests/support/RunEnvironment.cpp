/*
 * Reports the screen's pixels per inch, the build and Wine in one string once the tests have
 * ended. VINDREL_LANE_ENVIRONMENT must equal that string exactly; unset or empty, nothing is
 * compared.
 */
#include "tests/support/RunEnvironment.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vtest {
namespace {

std::string Where()
{
    HDC screen = ::GetDC(nullptr);
    // Without a screen DC the report says 0 pixels per inch instead of stopping.
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen)
        ::ReleaseDC(nullptr, screen);
#ifdef _WIN64
    const char* arch = "x86_64";
#else
    const char* arch = "i686";
#endif
    // Wine's own export; a Windows desktop has none.
    using WineVersion = const char*(__cdecl*)();
    const auto wine_version = reinterpret_cast<WineVersion>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "wine_get_version")));
    return std::to_string(dpi) + " pixels per inch, " + arch + ", " +
           (wine_version ? std::string("Wine ") + wine_version() : std::string("no Wine"));
}

class RunEnvironmentCheck : public testing::Environment {
public:
    void TearDown() override
    {
        const std::string where = Where();
        std::printf("environment: %s\n", where.c_str());
        std::fflush(stdout);
        const char* lane = std::getenv("VINDREL_LANE_ENVIRONMENT");
        if (lane && *lane && where != lane)
            ADD_FAILURE() << "environment: this is not the lane's: " << lane;
    }
};

}  // namespace

void AddRunEnvironmentCheck()
{
    // googletest takes ownership and deletes the object, so it is made with new and not kept here.
    // Call this before RUN_ALL_TESTS.
    testing::AddGlobalTestEnvironment(new RunEnvironmentCheck);
}

}  // namespace vtest
