// The resources of the program that ships, read back from vindrel.exe with the resource
// functions and parsed byte by byte: windres adds styles of its own to some statements,
// so only the compiled bytes say what the dialogs, string, icon and version really are.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ProgramResources.h"
#include "resource.h"
#include "tests/support/RunningVindrel.h"
#include "tests/support/Templates.h"

namespace {

using vtest::kEnglishUs;
using vtest::Program;
using vtest::ResourceBytes;

// Keeps one character for each UTF-16 unit, so lengths still agree after the conversion. A unit of
// 0x80 or above becomes '?', which makes it show up as a difference in a comparison with plain
// ASCII text.
std::string Narrow(const std::wstring& wide)
{
    std::string text;
    for (wchar_t c : wide)
        text += c < 0x80 ? static_cast<char>(c) : '?';
    return text;
}

// Reads the little-endian fields of a resource in order, with the templates' alignment rules.
class Reader {
public:
    // Only a reference to the bytes is kept, so the vector must outlive the reader. Starting at an
    // offset does not move the origin: alignment is still counted from the start of the vector,
    // which nested version nodes depend on.
    explicit Reader(const std::vector<BYTE>& bytes, size_t at = 0) : m_bytes(bytes), m_at(at) {}

    WORD word() { return take<WORD>(); }
    DWORD dword() { return take<DWORD>(); }
    short sword() { return take<short>(); }
    BYTE byte() { return take<BYTE>(); }

    std::wstring wstring()
    {
        // Stops at the terminating NUL, which is consumed but not stored. It also stops at the end
        // of the data, because a read past the end returns 0.
        std::wstring text;
        while (WORD c = word())
            text += static_cast<wchar_t>(c);
        return text;
    }

    // A name-or-ordinal field: 0 is none, 0xFFFF an ordinal, anything else a string.
    struct NameOrOrdinal {
        // Tells an absent field from the others: ordinal is -1 for an absent field as well as for
        // a name.
        bool present = false;
        int ordinal = -1;  // -1 when a name
        std::string name;
    };
    // The first word decides the form. The bytes FF FF 82 00 give ordinal 0x82 and take four
    // bytes; 00 00 takes two and leaves the field absent; 41 00 00 00 is the name "A".
    NameOrOrdinal nameOrOrdinal()
    {
        NameOrOrdinal field;
        const WORD first = word();
        if (first == 0)
            return field;
        field.present = true;
        if (first == 0xFFFF) {
            field.ordinal = word();
            return field;
        }
        // The word just read was already the first character of the name, so step back over it
        // before reading the whole string.
        m_at -= 2;
        field.name = Narrow(wstring());
        return field;
    }

    // Rounds up to the next multiple of four and leaves a multiple as it is: 5 becomes 8, 8 stays
    // 8.
    void alignDword() { m_at = (m_at + 3) & ~size_t(3); }
    // Not checked against the size here; if it lands beyond the end, the next read reports the
    // overrun.
    void skip(size_t count) { m_at += count; }
    size_t at() const { return m_at; }
    // Once set it stays set, so a caller can read a whole structure and ask a single time at the
    // end.
    bool overrun() const { return m_overrun; }

private:
    template <typename T>
    T take()
    {
        // A read that does not fit returns zero and moves to the end instead of failing at once.
        // The zeros look like real fields, so results mean something only after overrun() has been
        // found false.
        T value{};
        if (m_at + sizeof(T) > m_bytes.size()) {
            m_overrun = true;
            m_at = m_bytes.size();
            return value;
        }
        // Copied rather than cast, since a field need not lie at an address aligned for its type.
        std::memcpy(&value, &m_bytes[m_at], sizeof(T));
        m_at += sizeof(T);
        return value;
    }

    const std::vector<BYTE>& m_bytes;
    size_t m_at;
    bool m_overrun = false;
};

// ---- dialog templates ----

struct ControlTemplate {
    // Stays 0 for a control of a plain template, which has no such field.
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    Reader::NameOrOrdinal cls;
    Reader::NameOrOrdinal text;
    WORD extraBytes = 0;
};

// One shape for both template forms, so the same checks serve both. Fields that a form lacks keep
// their defaults: a plain template leaves helpId, weight, italic and charset at 0, and a template
// without a font leaves pointSize 0 and typeface empty.
struct DialogTemplate {
    bool extended = false;
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    Reader::NameOrOrdinal menu;
    Reader::NameOrOrdinal cls;
    std::string caption;
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::string typeface;
    std::vector<ControlTemplate> controls;
    bool overrun = false;
    size_t parsedSize = 0;
};

// Parses DLGTEMPLATE and DLGTEMPLATEEX alike, with every control.
DialogTemplate ParseDialog(const std::vector<BYTE>& bytes)
{
    // The fields have no offsets of their own, as strings and optional parts vary in length. Each
    // read must therefore happen in exactly this order; one left out or added shifts everything
    // after it.
    DialogTemplate dialog;
    Reader r(bytes);
    WORD count = 0;
    // An extended template opens with the words 1 and 0xFFFF. In a plain one bytes 2 and 3 are the
    // high half of the style, so the second word is what tells the two apart.
    dialog.extended = bytes.size() >= 4 && bytes[2] == 0xFF && bytes[3] == 0xFF;
    if (dialog.extended) {
        // These two checks also do the reading: they move the reader past the version and the
        // signature, so they cannot be dropped without skipping four bytes instead.
        EXPECT_EQ(r.word(), 1) << "DLGTEMPLATEEX version";
        EXPECT_EQ(r.word(), 0xFFFF);
        dialog.helpId = r.dword();
        dialog.exStyle = r.dword();
        dialog.style = r.dword();
    } else {
        // The plain form stores the style before the extended style, the reverse of the extended
        // form. The controls below differ in the same way.
        dialog.style = r.dword();
        dialog.exStyle = r.dword();
    }
    count = r.word();
    dialog.x = r.sword();
    dialog.y = r.sword();
    dialog.cx = r.sword();
    dialog.cy = r.sword();
    dialog.menu = r.nameOrOrdinal();
    dialog.cls = r.nameOrOrdinal();
    dialog.caption = Narrow(r.wstring());
    // The font fields exist only when this style bit is set. Read without it, they would swallow
    // the start of the first control.
    if (dialog.style & DS_SETFONT) {
        dialog.pointSize = r.word();
        if (dialog.extended) {
            dialog.weight = r.word();
            dialog.italic = r.byte();
            dialog.charset = r.byte();
        }
        dialog.typeface = Narrow(r.wstring());
    }
    for (WORD i = 0; i < count; ++i) {
        // Each control starts on a four-byte boundary counted from the start of the template,
        // whatever length the strings before it had: if the last field ended at 50, the next
        // control is at 52.
        r.alignDword();
        ControlTemplate control;
        if (dialog.extended) {
            control.helpId = r.dword();
            control.exStyle = r.dword();
            control.style = r.dword();
        } else {
            control.style = r.dword();
            control.exStyle = r.dword();
        }
        control.x = r.sword();
        control.y = r.sword();
        control.cx = r.sword();
        control.cy = r.sword();
        // The id takes four bytes in the extended form and two in the plain one; the wrong width
        // would misplace the class field that follows.
        control.id = dialog.extended ? r.dword() : r.word();
        control.cls = r.nameOrOrdinal();
        control.text = r.nameOrOrdinal();
        control.extraBytes = r.word();
        // Creation data is stepped over, not kept, so that the next control is found even when
        // there is some.
        r.skip(control.extraBytes);
        dialog.controls.push_back(control);
    }
    dialog.overrun = r.overrun();
    dialog.parsedSize = r.at();
    return dialog;
}

// A compiled control against its row of the template table. A plain template keeps 16-bit ids.
void ExpectControl(const ControlTemplate& actual, const vtest::TemplateControl& expected, bool extended)
{
    // A class may be stored as an ordinal or spelled out, and either is accepted. Names are
    // compared without regard to case, as the system itself looks up window classes.
    if (actual.cls.ordinal >= 0)
        EXPECT_EQ(actual.cls.ordinal, expected.classOrdinal) << "class ordinal";
    else
        EXPECT_EQ(0, lstrcmpiA(actual.cls.name.c_str(), expected.className)) << "class " << actual.cls.name;
    EXPECT_TRUE(actual.cls.present) << "class";
    // Narrows the expected id just as the template does: an id of -1 is 0xFFFFFFFF in an extended
    // template and 0xFFFF in a plain one.
    const DWORD id = extended ? static_cast<DWORD>(expected.id) : static_cast<WORD>(expected.id);
    EXPECT_EQ(actual.id, id);
    // A null text in the table means that the control's text field must hold an ordinal, as for a
    // control that names a resource instead of showing words.
    if (expected.text != nullptr) {
        EXPECT_EQ(actual.text.ordinal, -1) << "text is a string";
        EXPECT_EQ(actual.text.name, expected.text);
    } else {
        EXPECT_TRUE(actual.text.present);
        EXPECT_EQ(actual.text.ordinal, expected.textOrdinal) << "text is an ordinal";
    }
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.cx, expected.cx);
    EXPECT_EQ(actual.cy, expected.cy);
    EXPECT_EQ(actual.style, expected.style) << std::hex << "style 0x" << actual.style;
    EXPECT_EQ(actual.exStyle, 0u);
    EXPECT_EQ(actual.helpId, 0u);
    EXPECT_EQ(actual.extraBytes, 0);
}

// The dialog's own fields and every control against the template table.
void ExpectTemplate(const DialogTemplate& dialog, const vtest::TemplateDialog& layout)
{
    EXPECT_EQ(dialog.extended, layout.extended);
    EXPECT_EQ(dialog.helpId, 0u);
    EXPECT_EQ(dialog.style, layout.style) << std::hex << "style 0x" << dialog.style;
    EXPECT_EQ(dialog.exStyle, layout.exStyle) << std::hex << "exstyle 0x" << dialog.exStyle;
    EXPECT_EQ(dialog.x, layout.x);
    EXPECT_EQ(dialog.y, layout.y);
    EXPECT_EQ(dialog.cx, layout.cx);
    EXPECT_EQ(dialog.cy, layout.cy);
    EXPECT_FALSE(dialog.menu.present) << "no menu";
    EXPECT_FALSE(dialog.cls.present) << "no class of its own";
    EXPECT_EQ(dialog.caption, layout.caption);
    EXPECT_EQ(dialog.pointSize, layout.pointSize);
    EXPECT_EQ(dialog.typeface, layout.typeface);
    // The loop below indexes both lists by the same number, so unequal sizes must stop here. The
    // assertion leaves this function only; the calling test goes on with its remaining checks.
    ASSERT_EQ(dialog.controls.size(), layout.controls.size());
    for (size_t i = 0; i < layout.controls.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "control #" << i + 1);
        ExpectControl(dialog.controls[i], layout.controls[i], layout.extended);
    }
}

class ResourceTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests can use Program()
        // without checking it again.
        ASSERT_NE(Program(), nullptr) << "cannot load " << vtest::ProductExePath() << " (error " << ::GetLastError() << ")";
    }
};

TEST_F(ResourceTest, MainDialogTemplateIsTheExtendedTemplateFieldByField)
{
    const std::vector<BYTE> bytes = ResourceBytes(Program(), RT_DIALOG, MAKEINTRESOURCEA(IDD_MAIN_DIALOG));
    ASSERT_FALSE(bytes.empty()) << "dialog 102 in language 0x0409";
    const DialogTemplate dialog = ParseDialog(bytes);
    // Checked before any field is compared, since a truncated template reads as zeros and some of
    // the expected values are zero.
    ASSERT_FALSE(dialog.overrun);

    ExpectTemplate(dialog, vtest::MainDialogTemplate());
    EXPECT_EQ(dialog.caption, "Vindrel");
    EXPECT_EQ(dialog.caption, VINDREL_CAPTION) << "the title the open-window scan skips";
    // Weight, italic and character set exist only in the extended form, so they are checked here
    // and not in ExpectTemplate, which serves both forms.
    EXPECT_EQ(dialog.weight, 0);
    EXPECT_EQ(int(dialog.italic), 0);
    EXPECT_EQ(int(dialog.charset), DEFAULT_CHARSET);
}

TEST_F(ResourceTest, AboutBoxTemplateIsThePlainTemplateFieldByField)
{
    const std::vector<BYTE> bytes = ResourceBytes(Program(), RT_DIALOG, MAKEINTRESOURCEA(IDD_ABOUTBOX));
    ASSERT_FALSE(bytes.empty()) << "dialog 100 in language 0x0409";
    const DialogTemplate dialog = ParseDialog(bytes);
    ASSERT_FALSE(dialog.overrun);

    // The layout also says which form is expected, so this fails if the template was compiled as
    // an extended one.
    ExpectTemplate(dialog, vtest::AboutBoxTemplate());
}

TEST_F(ResourceTest, WindowMenuStringIsTheOnlyEntryOfItsBlock)
{
    // Strings live in blocks of 16: block id/16 + 1, each entry a length and UTF-16 text.
    const std::vector<BYTE> bytes =
        ResourceBytes(Program(), RT_STRING, MAKEINTRESOURCEA(IDS_ABOUTBOX / 16 + 1));
    ASSERT_FALSE(bytes.empty()) << "string block of 101 in language 0x0409";
    Reader r(bytes);
    std::vector<std::wstring> entries;
    // A block has all 16 entries, an unused one being just a length of 0. The text is counted and
    // has no terminator, which is why it is read word by word and not with wstring().
    for (int i = 0; i < 16; ++i) {
        const WORD length = r.word();
        std::wstring text;
        for (WORD j = 0; j < length; ++j)
            text += static_cast<wchar_t>(r.word());
        entries.push_back(text);
    }
    ASSERT_FALSE(r.overrun());
    for (int i = 0; i < 16; ++i) {
        // Turns the place in the block back into a string id. For id 101 the block is 101 / 16 + 1
        // = 7, its first string is 96, and 101 is found at place 5.
        SCOPED_TRACE(testing::Message() << "string " << (IDS_ABOUTBOX / 16) * 16 + i);
        if (i == IDS_ABOUTBOX % 16)
            EXPECT_EQ(Narrow(entries[i]), "&About Vindrel...");
        else
            EXPECT_TRUE(entries[i].empty());
    }
}

// ---- icon ----

struct IconDirEntry {
    // Filled field by field, not copied whole: an entry takes 14 bytes in the resource, while this
    // struct is padded to 16, so a copy of an array would drift from the second entry on.
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};

TEST_F(ResourceTest, IconGroupHoldsTwo16ColourImagesWithTheStandardPalette)
{
    const std::vector<BYTE> group = ResourceBytes(Program(), RT_GROUP_ICON, MAKEINTRESOURCEA(IDR_MAINFRAME));
    ASSERT_FALSE(group.empty()) << "icon group 128 in language 0x0409";
    Reader r(group);
    EXPECT_EQ(r.word(), 0) << "reserved";
    EXPECT_EQ(r.word(), 1) << "type: icon";
    const WORD count = r.word();
    // Fatal because the cases below index the entries by number.
    ASSERT_EQ(count, 2);
    std::vector<IconDirEntry> entries;
    for (WORD i = 0; i < count; ++i) {
        IconDirEntry e;
        e.width = r.byte();
        e.height = r.byte();
        e.colours = r.byte();
        e.reserved = r.byte();
        e.planes = r.word();
        e.bitCount = r.word();
        e.bytes = r.dword();
        e.id = r.word();
        entries.push_back(e);
    }
    ASSERT_FALSE(r.overrun());
    // No bytes may be left over: a 6-byte header and two entries of 14 bytes make 34.
    EXPECT_EQ(r.at(), group.size());

    struct Case {
        int size;
        DWORD bytes;
    };
    // In the order in which the group lists them, which is part of what is checked.
    const Case cases[] = { { 32, 744 }, { 16, 296 } };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const IconDirEntry& e = entries[i];
        SCOPED_TRACE(testing::Message() << "icon " << i + 1 << ", " << c.size << "x" << c.size);
        EXPECT_EQ(e.width, c.size);
        EXPECT_EQ(e.height, c.size);
        EXPECT_EQ(e.colours, 16);
        EXPECT_EQ(e.reserved, 0);
        EXPECT_EQ(e.planes, 1);
        EXPECT_EQ(e.bitCount, 4);
        EXPECT_EQ(e.bytes, c.bytes);

        const std::vector<BYTE> image = ResourceBytes(Program(), RT_ICON, MAKEINTRESOURCEA(e.id));
        // Fatal because the header and the palette are copied out below without further size
        // checks; together they need 40 + 64 = 104 bytes, fewer than either expected size.
        ASSERT_EQ(image.size(), c.bytes) << "image " << e.id << " in language 0x0409";
        BITMAPINFOHEADER header;
        std::memcpy(&header, image.data(), sizeof header);
        EXPECT_EQ(header.biSize, sizeof header);
        EXPECT_EQ(header.biWidth, c.size);
        EXPECT_EQ(header.biHeight, 2 * c.size) << "colour bits and mask";
        EXPECT_EQ(header.biPlanes, 1);
        EXPECT_EQ(header.biBitCount, 4);
        EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
        // For a 4-bit image 0 means the full 16 colours, so both values describe the same palette.
        EXPECT_TRUE(header.biClrUsed == 0 || header.biClrUsed == 16) << header.biClrUsed;
        // The palette follows the header directly, four bytes an entry, so entry 3 is at 40 + 12 =
        // 52. The reserved byte is not compared.
        for (int colour = 0; colour < 16; ++colour) {
            RGBQUAD actual;
            std::memcpy(&actual, image.data() + sizeof header + colour * sizeof actual, sizeof actual);
            const RGBQUAD& expected = vtest::kStandardPalette[colour];
            EXPECT_TRUE(actual.rgbRed == expected.rgbRed && actual.rgbGreen == expected.rgbGreen
                        && actual.rgbBlue == expected.rgbBlue)
                << "palette entry " << colour << ": " << int(actual.rgbRed) << "," << int(actual.rgbGreen)
                << "," << int(actual.rgbBlue);
        }
        // Colour rows of 4 bits and mask rows of 1 bit, each padded to 32 bits.
        const DWORD colourBytes = ((c.size * 4 + 31) / 32 * 4) * c.size;
        const DWORD maskBytes = ((c.size + 31) / 32 * 4) * c.size;
        // The parts account for every byte. For 32x32 that is 40 + 64 + 512 + 128 = 744; for 16x16
        // it is 40 + 64 + 128 + 64 = 296, where each mask row holds 2 bytes of bits but takes 4.
        EXPECT_EQ(sizeof header + 16 * sizeof(RGBQUAD) + colourBytes + maskBytes, c.bytes);

        HICON icon = ::CreateIconFromResourceEx(const_cast<BYTE*>(image.data()), static_cast<DWORD>(image.size()),
                                                TRUE, 0x00030000, c.size, c.size, LR_DEFAULTCOLOR);
        EXPECT_NE(icon, nullptr) << "the platform makes an icon of it";
        if (icon != nullptr)
            ::DestroyIcon(icon);
    }
}

// ---- version block ----

// One node of the version block: length, value length, type, key, value, children.
struct VersionNode {
    // 1 for text, 0 for binary data; it also decides the unit in which the value's length is
    // counted.
    WORD type = 0;
    std::string key;
    std::vector<BYTE> value;  // the raw value bytes
    std::string text;         // a text value up to its first NUL
    std::vector<VersionNode> children;
};

// Parses the node at the given offset and, by recursion, everything below it. The flag is shared
// by the whole tree and is only ever cleared, so the caller must set it to true first; once it is
// false, the tree returned is incomplete.
VersionNode ParseVersionNode(const std::vector<BYTE>& bytes, size_t at, bool* ok)
{
    VersionNode node;
    Reader r(bytes, at);
    const WORD length = r.word();
    const WORD valueLength = r.word();
    node.type = r.word();
    node.key = Narrow(r.wstring());
    r.alignDword();
    const size_t end = at + length;
    // Six bytes are the three words just read, the least a node can have. The check can wait until
    // after the key, since the reader does not go past the end by itself.
    if (length < 6 || end > bytes.size()) {
        *ok = false;
        return node;
    }
    // A text value's length counts characters, a binary one's counts bytes. "1, 0, 0, 1" with its
    // NUL has length 11 and takes 22 bytes.
    const size_t valueBytes = node.type == 1 ? valueLength * 2u : valueLength;
    if (r.at() + valueBytes > end) {
        *ok = false;
        return node;
    }
    node.value.assign(bytes.begin() + r.at(), bytes.begin() + r.at() + valueBytes);
    // Only a text value is decoded, two bytes to a character with the low one first; a binary
    // value leaves the text empty.
    if (node.type == 1)
        for (size_t i = 0; i + 1 < node.value.size(); i += 2) {
            const WORD c = node.value[i] | (node.value[i + 1] << 8);
            if (c == 0)
                break;
            node.text += c < 0x80 ? static_cast<char>(c) : '?';
        }
    r.skip(valueBytes);
    // Children start on a four-byte boundary, and this padding may carry the reader past the
    // node's end, which the loop takes as no children.
    r.alignDword();
    while (r.at() < end && *ok) {
        const size_t childAt = r.at();
        node.children.push_back(ParseVersionNode(bytes, childAt, ok));
        // The returned node does not keep its length, so it is read again here to find the next
        // sibling. The length leaves out the padding between siblings, hence the alignment after
        // the skip.
        Reader sizer(bytes, childAt);
        const WORD childLength = sizer.word();
        // A length of 0 would leave the reader on the same child.
        if (childLength == 0) {
            *ok = false;
            break;
        }
        r.skip(childLength);
        r.alignDword();
    }
    return node;
}

TEST_F(ResourceTest, VersionBlockFixedPartStringsAndTranslation)
{
    const std::vector<BYTE> bytes = ResourceBytes(Program(), RT_VERSION, MAKEINTRESOURCEA(VS_VERSION_INFO));
    ASSERT_FALSE(bytes.empty()) << "version 1 in language 0x0409";
    bool ok = true;
    const VersionNode root = ParseVersionNode(bytes, 0, &ok);
    ASSERT_TRUE(ok) << "the block's lengths hold together";
    EXPECT_EQ(root.key, "VS_VERSION_INFO");

    // Fatal so that the copy below has a whole structure to read.
    ASSERT_EQ(root.value.size(), sizeof(VS_FIXEDFILEINFO));
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, root.value.data(), sizeof fixed);
    EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed.dwStrucVersion, 0x00010000u);
    EXPECT_EQ(fixed.dwFileVersionMS, 0x00010000u) << "file version 1.0";
    EXPECT_EQ(fixed.dwFileVersionLS, 0x00000001u) << "file version .0.1";
    EXPECT_EQ(fixed.dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed.dwProductVersionLS, 0x00000001u);
    EXPECT_EQ(fixed.dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed.dwFileFlags, 0u);
    EXPECT_EQ(fixed.dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
    EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(fixed.dwFileSubtype, 0u);
    EXPECT_EQ(fixed.dwFileDateMS, 0u);
    EXPECT_EQ(fixed.dwFileDateLS, 0u);

    // Both children are taken by position, so their order is checked along with their number.
    ASSERT_EQ(root.children.size(), 2u);
    const VersionNode& stringInfo = root.children[0];
    const VersionNode& varInfo = root.children[1];
    EXPECT_EQ(stringInfo.key, "StringFileInfo");
    EXPECT_EQ(varInfo.key, "VarFileInfo");

    ASSERT_EQ(stringInfo.children.size(), 1u) << "one string table";
    const VersionNode& table = stringInfo.children[0];
    // The key is the language and the code page in hexadecimal, 0409 and 04B0, the same pair that
    // the translation at the end of the test holds in binary.
    EXPECT_EQ(table.key, "040904B0");

    struct Case {
        const char* key;
        const char* value;  // null: the value is ours to choose
    };
    const Case keys[] = {
        { "CompanyName", "" },
        { "FileDescription", "VINDREL MFC Application" },
        { "FileVersion", "1, 0, 0, 1" },
        { "InternalName", "VINDREL" },
        { "LegalCopyright", nullptr },
        { "LegalTrademarks", "" },
        { "OriginalFilename", "VINDREL.EXE" },
        { "ProductName", "VINDREL Application" },
        { "ProductVersion", "1, 0, 0, 1" },
    };
    // Strings are matched by position, so a missing, extra or reordered one fails here or at its
    // key.
    ASSERT_EQ(table.children.size(), std::size(keys));
    for (size_t i = 0; i < std::size(keys); ++i) {
        SCOPED_TRACE(testing::Message() << "string #" << i + 1 << " " << keys[i].key);
        const VersionNode& entry = table.children[i];
        EXPECT_EQ(entry.key, keys[i].key);
        EXPECT_EQ(entry.type, 1) << "a text value";
        if (keys[i].value != nullptr)
            EXPECT_EQ(entry.text, keys[i].value);
        else
            EXPECT_FALSE(entry.text.empty());
    }

    ASSERT_EQ(varInfo.children.size(), 1u);
    const VersionNode& translation = varInfo.children[0];
    EXPECT_EQ(translation.key, "Translation");
    EXPECT_EQ(translation.type, 0) << "a binary value";
    // Two little-endian words, so the low byte of each comes first.
    const std::vector<BYTE> pair = { 0x09, 0x04, 0xB0, 0x04 };
    EXPECT_EQ(translation.value, pair) << "0x0409, 0x04B0";
}

// ---- all of them ----

struct Enumerated {
    // Filled by OnLanguage, which receives this struct's address through the enumeration's user
    // parameter.
    std::vector<std::pair<std::string, WORD>> languages;  // "type/name" and language
};

// A resource id is either a small number carried in the pointer itself or a real string. The
// number must not be dereferenced, so it is tested for first. The main dialog, type 5 and name
// 102, comes out as "5/102".
std::string IdText(LPCSTR id)
{
    return IS_INTRESOURCE(id) ? std::to_string(reinterpret_cast<ULONG_PTR>(id)) : std::string(id);
}

// The innermost of three nested enumerations: OnType lists the names of a type, OnName the
// languages of a name, and this records each one. The parameter is handed down unchanged, and
// returning TRUE keeps an enumeration going.
BOOL CALLBACK OnLanguage(HMODULE, LPCSTR type, LPCSTR name, WORD language, LONG_PTR param)
{
    reinterpret_cast<Enumerated*>(param)->languages.emplace_back(IdText(type) + "/" + IdText(name), language);
    return TRUE;
}

BOOL CALLBACK OnName(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param)
{
    ::EnumResourceLanguagesA(module, type, name, &OnLanguage, param);
    return TRUE;
}

BOOL CALLBACK OnType(HMODULE module, LPSTR type, LONG_PTR param)
{
    ::EnumResourceNamesA(module, type, &OnName, param);
    return TRUE;
}

TEST_F(ResourceTest, EveryResourceIsInUsEnglish)
{
    Enumerated found;
    ::EnumResourceTypesA(Program(), &OnType, reinterpret_cast<LONG_PTR>(&found));
    // With nothing found, the loop below would pass without having checked anything.
    ASSERT_FALSE(found.languages.empty());
    for (const auto& [resource, language] : found.languages)
        EXPECT_EQ(language, kEnglishUs) << "resource " << resource;
}

TEST_F(ResourceTest, TestProgramsCarryTheSameResourcesAsTheProgram)
{
    // The shell tests make their dialogs from the resources linked into them: they are the
    // program's own only if the bytes are the same.
    struct Case {
        LPCSTR type;
        int name;
    };
    const Case cases[] = {
        { RT_DIALOG, IDD_MAIN_DIALOG },
        { RT_DIALOG, IDD_ABOUTBOX },
        { RT_STRING, IDS_ABOUTBOX / 16 + 1 },
        { RT_GROUP_ICON, IDR_MAINFRAME },
        { RT_VERSION, VS_VERSION_INFO },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << IdText(c.type) << ", name " << c.name);
        const std::vector<BYTE> ours = ResourceBytes(::GetModuleHandleA(nullptr), c.type, MAKEINTRESOURCEA(c.name));
        // A resource missing from both programs would give two empty vectors, which compare equal,
        // so being present is checked separately.
        EXPECT_FALSE(ours.empty());
        EXPECT_EQ(ours, ResourceBytes(Program(), c.type, MAKEINTRESOURCEA(c.name)));
    }
}

}  // namespace
