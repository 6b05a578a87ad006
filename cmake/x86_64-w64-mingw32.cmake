# 64-bit Windows: a test build of the same source, for machines that run no 32-bit code. It
# is not shipped. Its tests run under Wine's 64-bit loader itself: Debian's wine script picks
# the 32-bit loader whenever wine32 is installed, even where it cannot run.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_TRIPLE x86_64-w64-mingw32)
find_program(WINE_PROGRAM NAMES wine64 PATHS /usr/lib/wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
