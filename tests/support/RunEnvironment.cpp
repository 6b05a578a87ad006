#include "tests/support/RunEnvironment.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vtest {

bool CheckRunEnvironment()
{
    HDC screen = ::GetDC(nullptr);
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
    char where[128];
    std::snprintf(where, sizeof where, "%d pixels per inch, %s, %s%s", dpi, arch,
                  wine_version ? "Wine " : "no Wine", wine_version ? wine_version() : "");
    std::printf("environment: %s\n", where);
    const char* lane = std::getenv("VINDREL_LANE_ENVIRONMENT");
    if (lane && *lane && std::strcmp(lane, where) != 0) {
        std::printf("environment: this is not the lane's: %s\n", lane);
        std::fflush(stdout);
        return false;
    }
    std::fflush(stdout);
    return true;
}

}  // namespace vtest
