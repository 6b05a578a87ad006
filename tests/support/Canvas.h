// A drawing surface whose pixels a test reads back: a memory device context with a 32-bit
// top-down DIB section selected, filled with one colour at first.
#pragma once
#include <windows.h>

#include <vector>

namespace vtest {

class Canvas {
public:
    // width x height pixels of fill (0x00RRGGBB, as the DIB holds it). Logical 0,0 lands on
    // the pixel at origin, so that a frame around what a test draws still shows on it.
    Canvas(int width, int height, DWORD fill, POINT origin = { 0, 0 });
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // False when the platform made no bitmap: then nothing can be drawn or read.
    bool ready() const { return m_bits != nullptr; }
    HDC dc() const { return m_dc; }
    int width() const { return m_width; }

    // The colour (0x00RRGGBB) of the pixel that drawing at logical x, y sets; the byte a
    // 32-bit DIB leaves unused is dropped. Pending drawing is flushed first.
    DWORD colourAt(int x, int y) const;
    // Every pixel as the DIB holds it, row by row from the top; pending drawing flushed first.
    std::vector<DWORD> pixels() const;

private:
    int m_width;
    int m_height;
    POINT m_origin;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    DWORD* m_bits = nullptr;
};

}  // namespace vtest
