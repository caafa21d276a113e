// The notepad's files: every byte but NUL comes back, line ends kept.

#include "panes/notepad/NotepadText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NotepadText, EveryByteButNulRoundTrips)
{
    std::string bytes;
    for (int b = 1; b < 256; ++b)
        bytes.push_back(static_cast<char>(b));
    bytes += bytes;   // twice, so that CR LF and lone CR both occur
    const notepad::DecodedText text = notepad::DecodeFileBytes(bytes);
    ASSERT_EQ(text.error, notepad::LoadError::None);
    // Each byte is the character of the same code (Latin-1), CR shown as its symbol.
    EXPECT_EQ(text.text[0xE9 - 1], u'\u00E9');
    EXPECT_EQ(text.text[0x0D - 1], notepad::kCarriageReturnSymbol);
    const notepad::EncodedText back = notepad::EncodeText(text.text, text.crlf);
    EXPECT_EQ(back.bytes, bytes);
    EXPECT_EQ(back.unmapped, 0u);
}

TEST(NotepadText, LineEnds)
{
    const struct {
        const char* bytes;
        bool crlf;
        std::u16string text;
    } cases[] = {
        {"a\r\nb\r\n", true, u"a\nb\n"},
        {"a\nb", false, u"a\nb"},
        {"a\r\nb\nc", false, u"a\u240D\nb\nc"},
        {"a\rb\r\n", true, u"a\u240Db\n"},
        {"\r", false, u"\u240D"},
    };
    for (const auto& c : cases) {
        const notepad::DecodedText text = notepad::DecodeFileBytes(c.bytes);
        EXPECT_EQ(text.crlf, c.crlf) << c.bytes;
        EXPECT_TRUE(text.text == c.text) << c.bytes;
        EXPECT_EQ(notepad::EncodeText(text.text, text.crlf).bytes, c.bytes);
    }
    // Paragraph ends of the edit control count as line ends.
    EXPECT_EQ(notepad::EncodeText(u"a\u2029b", true).bytes, "a\r\nb");
    // What Latin-1 cannot hold is written as '?' and counted.
    const notepad::EncodedText wide = notepad::EncodeText(u"x\u20ACy", false);
    EXPECT_EQ(wide.bytes, "x?y");
    EXPECT_EQ(wide.unmapped, 1u);
}

TEST(NotepadText, SizeLimitAndNul)
{
    const std::string limit(notepad::kMaxFileBytes, 'a');
    EXPECT_EQ(notepad::kMaxFileBytes, 1048575u);
    EXPECT_EQ(notepad::DecodeFileBytes(limit).error, notepad::LoadError::None);
    EXPECT_EQ(notepad::DecodeFileBytes(limit + "a").error, notepad::LoadError::TooLarge);
    EXPECT_EQ(notepad::LoadErrorMessage(notepad::LoadError::TooLarge, "x"), "The file is too large to open.");
    const notepad::DecodedText nul = notepad::DecodeFileBytes(std::string("ab\0cd", 5));
    EXPECT_EQ(nul.error, notepad::LoadError::HasNul);
    EXPECT_TRUE(nul.text.empty());
    EXPECT_NE(notepad::LoadErrorMessage(nul.error, "/tmp/f.txt").find("/tmp/f.txt"), std::string::npos);
}

TEST(NotepadText, ProposedSaveName)
{
    const struct {
        const char* title;
        const char* name;
    } cases[] = {{"a-b", "a.txt"}, {"Notepad1", "Notepad1.txt"}, {"x:y#z", "x.txt"}, {"p%q", "p.txt"},
                 {"r;s", "r.txt"},  {"t/u", "t.txt"},            {"v\\w", "v.txt"}, {"-lead", ".txt"}};
    for (const auto& c : cases)
        EXPECT_EQ(notepad::ProposedSaveName(c.title), c.name) << c.title;
}

TEST(NotepadText, WrapLimitIsAtLeastTheFileLimit)
{
    EXPECT_GE(notepad::WrapTextLimit(), notepad::kMaxFileBytes);
}

} // namespace
