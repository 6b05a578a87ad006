// What makes two clean builds of one commit the same bytes, read from vindrel.exe itself: the
// header's time stamp is the one the build was given, the version block says the project's
// version, and no path of the machine that built it is inside.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/RunningVindrel.h"

namespace {

std::vector<char> ProgramBytes()
{
    // Binary mode keeps every byte as it is on disk. A file that cannot be opened gives an empty
    // vector, which the callers have to check for.
    std::ifstream file(vtest::ProductExePath(), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Copies a T out with memcpy, so offset needs no alignment. Where T would run past the end the
// result is all zero.
template <typename T>
T At(const std::vector<char>& bytes, size_t offset)
{
    T value{};
    if (offset + sizeof value <= bytes.size())
        std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// The result points into bytes, so the vector must outlive it unchanged. A file too short for a
// DOS header reads e_lfanew as 0 and so gives null here.
const IMAGE_NT_HEADERS32* Headers(const std::vector<char>& bytes)
{
    const LONG at = At<IMAGE_DOS_HEADER>(bytes, 0).e_lfanew;
    if (at <= 0 || static_cast<size_t>(at) + sizeof(IMAGE_NT_HEADERS32) > bytes.size())
        return nullptr;
    return reinterpret_cast<const IMAGE_NT_HEADERS32*>(bytes.data() + at);
}

bool Holds(const std::vector<char>& bytes, const std::string& needle)
{
    return std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) != bytes.end();
}

std::string Utf16(const std::string& text)
{
    // Puts a zero byte after each character, which is UTF-16LE for ASCII text: "ab" becomes 61 00
    // 62 00.
    std::string wide;
    for (char c : text) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

TEST(BuildStampTest, HeaderTimeStampIsTheOneTheBuildWasGiven)
{
    const std::vector<char> bytes = ProgramBytes();
    const IMAGE_NT_HEADERS32* headers = Headers(bytes);
    ASSERT_NE(headers, nullptr) << "no PE header in " << vtest::ProductExePath();
    EXPECT_EQ(headers->FileHeader.TimeDateStamp, static_cast<DWORD>(VINDREL_SOURCE_DATE_EPOCH))
        << "the link did not take SOURCE_DATE_EPOCH";
}

TEST(BuildStampTest, VersionBlockSaysTheProjectsVersion)
{
    DWORD ignored = 0;
    const std::string path = vtest::ProductExePath();
    // A size of 0 means failure and leaves the block empty, which the next line catches.
    std::vector<char> block(::GetFileVersionInfoSizeA(path.c_str(), &ignored));
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(::GetFileVersionInfoA(path.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT size = 0;
    // fixed is set to point into block and is not freed on its own.
    ASSERT_TRUE(::VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &size));
    const std::string version = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(version, VINDREL_PROJECT_VERSION) << "the release zip is named after the project's version";
}

TEST(BuildStampTest, HoldsNoPathOfTheBuildMachine)
{
    const std::vector<char> bytes = ProgramBytes();
    // Without this an unreadable file would pass, as no path is found in nothing.
    ASSERT_FALSE(bytes.empty());
    for (const std::string path : { std::string(VINDREL_SOURCE_TREE), std::string(VINDREL_BUILD_TREE) }) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Holds(bytes, path));
        // Wide strings and resource text would hold the path in this form, which the byte search
        // above does not match.
        EXPECT_FALSE(Holds(bytes, Utf16(path)));
    }
}

}  // namespace
