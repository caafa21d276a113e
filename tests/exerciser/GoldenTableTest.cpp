// The golden table of the exerciser command language (the rows are in
// GoldenRows.h): each row's code and payload or exact text, and the payload
// length of its code.
#include "GoldenRows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace exertest;

std::string Hex(std::span<const std::uint8_t> bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

} // namespace

TEST(ExerciserGoldenTable, EveryRow) {
    int index = 0;
    for (const Row& row : kRows) {
        SCOPED_TRACE(testing::Message() << "row " << index++ << ": \"" << row.line << "\"");
        auto p = MakeParser(row.set, row.state, row.local, row.block);
        CExerciserCmdParser& parser = *p->parser;
        const int ok = parser.ParseCommand(row.line);
        if (row.code == kFail) {
            EXPECT_EQ(ok, 0);
            EXPECT_EQ(parser.GetErrorText(), row.expect);
            EXPECT_EQ(parser.GetPayloadLength(), 0u);
            EXPECT_EQ(parser.GetPayload(), nullptr);
            EXPECT_TRUE(parser.GetCurrentLine().empty());
            continue;
        }
        EXPECT_EQ(ok, 1) << parser.GetErrorText();
        EXPECT_EQ(parser.GetCommandCode(), row.code);
        if (row.code != 540) {
            EXPECT_EQ(parser.GetErrorText(), " ");
        }
        EXPECT_EQ(Hex(parser.Payload()), Hex(EncodeFields(row.expect)));
        const auto length = ExpectedPayloadLength(row.set == Set::Vme, row.code);
        ASSERT_TRUE(length.has_value()) << row.code;
        EXPECT_EQ(parser.GetPayloadLength(), *length) << "payload length of code " << row.code;
    }
}

// Lines too long for the table's literals.
TEST(ExerciserGoldenTable, LongWordsAndTheErrorTextBound) {
    auto p = MakeParser(Set::Pci, N, kDef, 0);
    CExerciserCmdParser& parser = *p->parser;
    // A word argument above 300 characters is refused; 300 is a word.
    EXPECT_EQ(parser.ParseCommand("d 1000 m 4 4 " + std::string(301, 'r')), 0);
    EXPECT_EQ(parser.GetErrorText(), "Wrong parameter!");
    // A 300-character mnemonic reaches its check; its message is cut below 256 bytes.
    EXPECT_EQ(parser.ParseCommand("d 1000 m 4 4 " + std::string(300, 'x')), 0);
    EXPECT_EQ(parser.GetErrorText().size(), 255u);
    EXPECT_EQ(parser.GetErrorText(), ("Invalid read command " + std::string(300, 'x')).substr(0, 255));
    // A command word above 300 characters.
    EXPECT_EQ(parser.ParseCommand(std::string(301, 'd') + " 1000"), 0);
    EXPECT_EQ(parser.GetErrorText(), "Wrong command!");
    // File names: 259 characters fit, 260 do not.
    EXPECT_EQ(parser.ParseCommand("ls 0 fc " + std::string(259, 'n')), 1);
    EXPECT_EQ(parser.ParseCommand("ls 0 fc " + std::string(260, 'n')), 0);
    EXPECT_EQ(parser.GetErrorText(), "File name too long!");
    EXPECT_EQ(parser.GetCommandCode(), 0u);
    EXPECT_EQ(parser.ParseCommand("rec_start " + std::string(259, 'n')), 1);
    EXPECT_EQ(parser.ParseCommand("rec_start " + std::string(260, 'n')), 0);
    EXPECT_EQ(parser.GetErrorText(), "File name too long!");
    EXPECT_EQ(parser.ParseCommand("rcl 1 " + std::string(260, 'n')), 0);
    EXPECT_EQ(parser.GetErrorText(), "File name too long!");
    // A comment of 300 characters fits the payload, 301 do not.
    p->doc.state = ScriptState::Recording;
    EXPECT_EQ(parser.ParseCommand("# " + std::string(299, 'c')), 1);
    EXPECT_EQ(parser.ParseCommand("# " + std::string(300, 'c')), 0);
    EXPECT_EQ(parser.GetErrorText(), "Wrong parameter!");
}

// A failed parse leaves no payload, no line and, for a file command, no code;
// other commands keep the code of the last successful parse.
TEST(ExerciserGoldenTable, FailureClearsThePreviousResults) {
    auto p = MakeParser(Set::Pci, N, kDef, 0);
    CExerciserCmdParser& parser = *p->parser;
    ASSERT_EQ(parser.ParseCommand("d 1000"), 1);
    EXPECT_EQ(parser.GetCurrentLine(), "d 1000");
    EXPECT_EQ(parser.GetDataSize(), 4);
    ASSERT_EQ(parser.ParseCommand("ld 0 8"), 1);
    EXPECT_EQ(parser.GetDataSize(), 8);
    EXPECT_EQ(parser.ParseCommand("d 1000 m 3"), 0);
    EXPECT_EQ(parser.GetPayloadLength(), 0u);
    EXPECT_TRUE(parser.GetCurrentLine().empty());
    EXPECT_EQ(parser.GetCommandCode(), 520u);
    EXPECT_EQ(parser.ParseCommand("l 0 fc missing.drd"), 0);
    EXPECT_EQ(parser.GetCommandCode(), 0u);
    ASSERT_EQ(parser.ParseCommand("\t lf 0 ff 1 2"), 1);
    EXPECT_EQ(parser.GetCurrentLine(), "lf 0 ff 1 2");
    EXPECT_EQ(parser.GetDataSize(), 2);
    ASSERT_EQ(parser.ParseCommand("x 0 ff"), 1);
    EXPECT_EQ(parser.GetDataSize(), 4);   // x sets none: the parse's 4 stays
}
