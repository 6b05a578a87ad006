# 32-bit Windows: the program that ships.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MINGW_TRIPLE i686-w64-mingw32)
find_program(WINE_PROGRAM NAMES wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
