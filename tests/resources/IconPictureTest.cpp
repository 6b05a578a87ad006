// The application's icon as the platform draws it, pixel by pixel, against the picture its
// source text describes: each image of the shipped icon group is made into an icon by the
// system and drawn at its own size, its colour and its mask apart and then as the screen
// shows it, and what was drawn is read back into the text's own characters.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ProgramResources.h"
#include "resource.h"
#include "tests/support/Canvas.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RunningVindrel.h"

namespace {

constexpr char kSourceName[] = "res/vindrel.icon.txt";

// One image of the source text: its size and its rows, top row first, one character a pixel.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::string> rows;
};

int PaletteIndex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads the icon's source text. A line, its surrounding blanks aside, is empty or a comment
// ('#' first), or 'image WIDTHxHEIGHT', which starts an image, or a row of the image last
// started: one character a pixel, '0'-'9' and 'a'-'f' an index into the standard palette, '.'
// transparent. Anything else is an error, named with its line.
std::vector<Picture> ReadPictures(const std::string& path, std::string* error)
{
    std::vector<Picture> pictures;
    std::ifstream file(path);
    if (!file) {
        *error = "cannot open " + path;
        return {};
    }
    std::string raw;
    for (int number = 1; std::getline(file, raw); ++number) {
        const size_t first = raw.find_first_not_of(" \t\r");
        const std::string line =
            first == std::string::npos ? "" : raw.substr(first, raw.find_last_not_of(" \t\r") + 1 - first);
        const std::string where = path + ":" + std::to_string(number) + ": ";
        if (line.empty() || line[0] == '#')
            continue;
        Picture picture;
        char end = 0;
        if (std::sscanf(line.c_str(), "image %dx%d%c", &picture.width, &picture.height, &end) == 2) {
            if (picture.width <= 0 || picture.height <= 0) {
                *error = where + "an image of no pixels";
                return {};
            }
            pictures.push_back(picture);
            continue;
        }
        if (pictures.empty()) {
            *error = where + "a row before any 'image' line";
            return {};
        }
        Picture& current = pictures.back();
        if (static_cast<int>(line.size()) != current.width
            || static_cast<int>(current.rows.size()) == current.height) {
            *error = where + "a row that does not fit the image of " + std::to_string(current.width) + "x"
                     + std::to_string(current.height);
            return {};
        }
        for (char c : line)
            if (c != '.' && PaletteIndex(c) < 0) {
                *error = where + "'" + c + "' is neither a palette index nor '.'";
                return {};
            }
        current.rows.push_back(line);
    }
    for (const Picture& picture : pictures)
        if (static_cast<int>(picture.rows.size()) != picture.height) {
            *error = path + ": the image of " + std::to_string(picture.width) + "x" + std::to_string(picture.height)
                     + " has " + std::to_string(picture.rows.size()) + " rows";
            return {};
        }
    if (pictures.empty())
        *error = path + " holds no image";
    return pictures;
}

DWORD Rgb(const RGBQUAD& colour)  // as a 32-bit DIB holds it
{
    return (DWORD(colour.rgbRed) << 16) | (DWORD(colour.rgbGreen) << 8) | colour.rgbBlue;
}

std::string ColourText(DWORD pixel)
{
    char text[24];
    std::snprintf(text, sizeof text, "(%lu,%lu,%lu)", static_cast<unsigned long>((pixel >> 16) & 0xFF),
                  static_cast<unsigned long>((pixel >> 8) & 0xFF), static_cast<unsigned long>(pixel & 0xFF));
    return text;
}

// A source character as the colour and the transparency it stands for.
std::string PixelText(char c)
{
    if (c == '.')
        return "'.' transparent";
    return std::string("'") + c + "' " + ColourText(Rgb(vtest::kStandardPalette[PaletteIndex(c)])) + " opaque";
}

// A canvas with a frame of kMargin pixels around the image's place, all filled with a colour
// of no palette entry: whatever is drawn outside the image's own size shows in the frame. The
// image's place starts at logical 0,0, and so do its pixels' reads; the frame lies at
// -kMargin..-1 and size..
class ImageCanvas : public vtest::Canvas {
public:
    static constexpr int kMargin = 4;
    static constexpr DWORD kBackground = 0x00123456;

    explicit ImageCanvas(int size) : Canvas(size + 2 * kMargin, size + 2 * kMargin, kBackground, { kMargin, kMargin })
    {
        // A monochrome mask drawn in colour: its 0 bits in the text colour, its 1 bits in the background's.
        ::SetTextColor(dc(), RGB(0, 0, 0));
        ::SetBkColor(dc(), RGB(255, 255, 255));
    }
};

// The pixels of one draw that are not as expected: how many, and the first few by place.
class Mismatches {
public:
    explicit Mismatches(std::string what) : m_what(std::move(what)) {}
    void add(int x, int y, const std::string& expected, const std::string& drawn)
    {
        const std::string pair = expected + ", drawn " + drawn;
        m_onePair = m_count == 0 ? pair : m_onePair == pair ? pair : "";
        if (m_count++ < kShown)
            m_first += "\n  at x " + std::to_string(x) + ", y " + std::to_string(y) + ": expected " + expected
                       + ", drawn " + drawn;
    }
    size_t count() const { return m_count; }
    std::string text(const std::string& hint = "") const
    {
        const std::string same = m_count > 1 && !m_onePair.empty() ? " (every one expected " + m_onePair + ")" : "";
        return m_what + ": " + std::to_string(m_count) + (m_count == 1 ? " pixel differs" : " pixels differ") + hint
               + same + m_first + (m_count > kShown ? "\n  ..." : "");
    }

private:
    static constexpr size_t kShown = 5;
    std::string m_what;
    std::string m_first;
    std::string m_onePair;  // what every mismatch so far was, while they are all the same
    size_t m_count = 0;
};

// What the drawn image is instead of the picture, when it is the picture moved whole: upside
// down, mirrored or shifted by a pixel or two. Only the pixels that a move keeps are compared.
std::string HowMoved(const Picture& picture, const std::vector<std::string>& drawn)
{
    struct Move {
        std::string name;
        std::function<bool(int x, int y, int* fromX, int* fromY)> from;
    };
    const int w = picture.width, h = picture.height;
    std::vector<Move> moves = {
        { "upside down, its rows in the wrong order", [=](int x, int y, int* fx, int* fy) { *fx = x; *fy = h - 1 - y; return true; } },
        { "mirrored left to right", [=](int x, int y, int* fx, int* fy) { *fx = w - 1 - x; *fy = y; return true; } },
    };
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (dx != 0 || dy != 0)
                moves.push_back({ "shifted by " + std::to_string(dx) + " right, " + std::to_string(dy) + " down",
                                  [=](int x, int y, int* fx, int* fy) {
                                      *fx = x - dx;
                                      *fy = y - dy;
                                      return *fx >= 0 && *fx < w && *fy >= 0 && *fy < h;
                                  } });
    for (const Move& move : moves) {
        bool same = true;
        for (int y = 0; y < h && same; ++y)
            for (int x = 0; x < w && same; ++x) {
                int fx = 0, fy = 0;
                if (move.from(x, y, &fx, &fy))
                    same = drawn[y][x] == picture.rows[fy][fx];
            }
        if (same)
            return " (it is the picture " + move.name + ")";
    }
    return "";
}

HICON MakeIcon(const std::vector<BYTE>& image, int size)
{
    return ::CreateIconFromResourceEx(const_cast<BYTE*>(image.data()), static_cast<DWORD>(image.size()), TRUE,
                                      0x00030000, size, size, LR_DEFAULTCOLOR);
}

SIZE BitmapSize(HBITMAP bitmap)
{
    BITMAP info = {};
    if (bitmap == nullptr || ::GetObjectA(bitmap, sizeof info, &info) == 0)
        return { 0, 0 };
    return { info.bmWidth, info.bmHeight };
}

class IconPictureTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(vtest::Program(), nullptr) << "cannot load " << vtest::ProductExePath();
        std::string error;
        m_pictures = ReadPictures(vtest::BuildTreePath(VINDREL_ICON_SOURCE_FROM_TESTS), &error);
        ASSERT_EQ(error, "") << kSourceName;
        m_group = vtest::ResourceBytes(vtest::Program(), RT_GROUP_ICON, MAKEINTRESOURCEA(IDR_MAINFRAME));
        ASSERT_GE(m_group.size(), 6u) << "icon group " << IDR_MAINFRAME << " in language 0x0409";
    }

    std::vector<Picture> m_pictures;
    std::vector<BYTE> m_group;
};

TEST_F(IconPictureTest, EveryImageDrawnIsThePictureOfTheSourceMaskIncluded)
{
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    SCOPED_TRACE(testing::Message() << "screen at " << dpi << " pixels per inch");

    const WORD groupCount = static_cast<WORD>(m_group[4] | (m_group[5] << 8));
    EXPECT_EQ(groupCount, m_pictures.size()) << "the group holds one image for each of " << kSourceName;
    for (const Picture& picture : m_pictures) {
        const std::string what = std::to_string(picture.width) + "x" + std::to_string(picture.height) + " image";
        SCOPED_TRACE(what);
        ASSERT_EQ(picture.width, picture.height) << "an icon's image is square";
        const int size = picture.width;

        // The image the system picks from the group for this size, then made by it at that size.
        const int id = ::LookupIconIdFromDirectoryEx(m_group.data(), TRUE, size, size, LR_DEFAULTCOLOR);
        ASSERT_NE(id, 0) << "the group offers no image for " << what;
        const std::vector<BYTE> image = vtest::ResourceBytes(vtest::Program(), RT_ICON, MAKEINTRESOURCEA(id));
        ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER)) << "icon image " << id;
        BITMAPINFOHEADER header;
        std::memcpy(&header, image.data(), sizeof header);
        ASSERT_EQ(header.biWidth, size) << "the group's pick for " << what << " is image " << id;
        ASSERT_EQ(header.biHeight, 2 * size) << "image " << id;

        HICON icon = MakeIcon(image, size);
        ASSERT_NE(icon, nullptr) << "the platform makes no icon of image " << id;
        ICONINFO info = {};
        ASSERT_TRUE(::GetIconInfo(icon, &info));
        const SIZE colourSize = BitmapSize(info.hbmColor);
        const SIZE maskSize = BitmapSize(info.hbmMask);
        ::DeleteObject(info.hbmColor);
        ::DeleteObject(info.hbmMask);
        EXPECT_TRUE(colourSize.cx == size && colourSize.cy == size)
            << "the icon's colour bitmap is " << colourSize.cx << "x" << colourSize.cy;
        EXPECT_TRUE(maskSize.cx == size && maskSize.cy == size)
            << "the icon's mask is " << maskSize.cx << "x" << maskSize.cy;

        // Drawn at the image's own width and height, so nothing is stretched.
        ImageCanvas colour(size), mask(size), shown(size);
        ASSERT_TRUE(colour.ready() && mask.ready() && shown.ready());
        EXPECT_TRUE(::DrawIconEx(colour.dc(), 0, 0, icon, size, size, 0, nullptr, DI_IMAGE));
        EXPECT_TRUE(::DrawIconEx(mask.dc(), 0, 0, icon, size, size, 0, nullptr, DI_MASK));
        EXPECT_TRUE(::DrawIconEx(shown.dc(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL));
        ::DestroyIcon(icon);

        // Colour and mask read back into the source's characters: '.' is a white mask over
        // black (so that the screen shows through unchanged), an index a black mask under
        // its palette colour. '?' is neither.
        Mismatches picked(what + " drawn as colour (DI_IMAGE) and mask (DI_MASK), against " + kSourceName);
        std::vector<std::string> drawn(size, std::string(size, '?'));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const DWORD c = colour.colourAt(x, y), k = mask.colourAt(x, y);
                if (k == 0xFFFFFF && c == 0)
                    drawn[y][x] = '.';
                for (int i = 0; i < 16 && k == 0; ++i)
                    if (c == Rgb(vtest::kStandardPalette[i]))
                        drawn[y][x] = "0123456789abcdef"[i];
                const char expected = picture.rows[y][x];
                if (drawn[y][x] == expected)
                    continue;
                const std::string as = k == 0 ? " opaque" : k == 0xFFFFFF ? " transparent" : " mask " + ColourText(k);
                picked.add(x, y, PixelText(expected), ColourText(c) + as);
            }
        EXPECT_EQ(picked.count(), 0u) << picked.text(HowMoved(picture, drawn));

        // As the screen shows it: the background where transparent, the palette colour elsewhere.
        Mismatches onScreen(what + " drawn whole (DI_NORMAL) over " + ColourText(ImageCanvas::kBackground));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const char c = picture.rows[y][x];
                const DWORD expected = c == '.' ? ImageCanvas::kBackground : Rgb(vtest::kStandardPalette[PaletteIndex(c)]);
                if (shown.colourAt(x, y) != expected)
                    onScreen.add(x, y, PixelText(c), ColourText(shown.colourAt(x, y)));
            }
        EXPECT_EQ(onScreen.count(), 0u) << onScreen.text();

        // Nothing drawn outside the image's own square.
        Mismatches outside(what + ": drawn outside its own " + std::to_string(size) + "x" + std::to_string(size));
        const int m = ImageCanvas::kMargin;
        for (const ImageCanvas* canvas : { &colour, &mask, &shown })
            for (int y = -m; y < size + m; ++y)
                for (int x = -m; x < size + m; ++x)
                    if ((x < 0 || y < 0 || x >= size || y >= size) && canvas->colourAt(x, y) != ImageCanvas::kBackground)
                        outside.add(x, y, "the canvas " + ColourText(ImageCanvas::kBackground),
                                    ColourText(canvas->colourAt(x, y)));
        EXPECT_EQ(outside.count(), 0u) << outside.text();
    }
}

}  // namespace
