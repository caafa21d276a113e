/*
 * Checks the profile-style INI functions for reading, listing and writing, each through a real
 * file. The reading and listing tests write the same text, kIni, to a fresh folder and compare
 * lookups with fixed expectations, while the writing tests compare the whole file byte for byte.
 * Each call names the file by its path, and no object holds state between calls.
 */
#include "platform/IniFile.h"

#include "platform/Files.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

namespace {

// Both parameter tables and the listing test depend on this text, so a new line under the first
// [Devices] must also be added to the expected key list.
const char kIni[] =
    "; device list\n"
    "[Devices]\n"
    "  Count = 3  \n"
    "Name=First\n"
    "name=Second\n"
    "Path = C:\\a=b\\c \n"
    "Quoted=\"  spaced  \"\n"
    "Hex=0x1F\n"
    "Neg=-42abc\n"
    "Word=abc\n"
    "Empty=\n"
    "Wrap=0xFFFFFFFF\n"
    ";Hidden=1\n"
    "[ other ]\r\n"
    "Count=9\r\n"
    "[DEVICES]\n"
    "Late=1\n";

struct StringCase {
    const char* section;
    const char* key;
    const char* expected;
};

class IniStrings : public ::testing::TestWithParam<StringCase> {};

TEST_P(IniStrings, FollowTheProfileRules) {
    qbtest::TestFolder dir;
    const std::string path = dir.File("quorbitcomm.ini");
    ASSERT_TRUE(plat::WriteFileAtomic(path, kIni));
    const StringCase& c = GetParam();
    // The default text does not occur in kIni, so getting it back proves that the lookup found
    // nothing. That is what separates the "Empty" case, which is found with no text, from
    // "Missing".
    EXPECT_EQ(plat::GetPrivateProfileString(c.section, c.key, "<default>", path), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, IniStrings, ::testing::Values(
    StringCase{"Devices", "Count", "3"},             // trimmed
    StringCase{"devices", "COUNT", "3"},             // case
    StringCase{"Devices", "NAME", "First"},          // first match wins
    StringCase{"Devices", "Path", "C:\\a=b\\c"},     // '=' inside the value
    StringCase{"Devices", "Quoted", "  spaced  "},   // quotes removed
    StringCase{"Devices", "Empty", ""},
    StringCase{"Devices", "Hidden", "<default>"},    // comment
    StringCase{"Devices", "Late", "<default>"},      // only the first section of a name
    StringCase{"Other", "Count", "9"},               // spaces in brackets, CRLF
    StringCase{"Missing", "Count", "<default>"},
    StringCase{"Devices", "Missing", "<default>"}));

struct IntCase {
    const char* key;
    int expected;
};

class IniInts : public ::testing::TestWithParam<IntCase> {};

TEST_P(IniInts, ParseLeadingNumber) {
    qbtest::TestFolder dir;
    const std::string path = dir.File("a.ini");
    ASSERT_TRUE(plat::WriteFileAtomic(path, kIni));
    // 77 is not a number in kIni, so it can only come from the default.
    EXPECT_EQ(plat::GetPrivateProfileInt("Devices", GetParam().key, 77, path), GetParam().expected);
}

// Hex gives 16 + 15 = 31, and Neg stops at the first letter after -42. Word has text but no digits
// and gives 0, while Empty has no text at all and gives the default. Wrap is 4294967295, which
// becomes -1 as a signed 32-bit value.
INSTANTIATE_TEST_SUITE_P(Rules, IniInts, ::testing::Values(
    IntCase{"Count", 3}, IntCase{"Hex", 31}, IntCase{"Neg", -42}, IntCase{"Word", 0},
    IntCase{"Empty", 77}, IntCase{"Missing", 77}, IntCase{"Wrap", -1}));

TEST(IniFile, MissingFileGivesDefaults) {
    qbtest::TestFolder dir;
    const std::string path = dir.File("absent.ini");
    EXPECT_EQ(plat::GetPrivateProfileString("S", "K", "def", path), "def");
    EXPECT_EQ(plat::GetPrivateProfileInt("S", "K", 5, path), 5);
    EXPECT_TRUE(plat::GetPrivateProfileSectionNames(path).empty());
    EXPECT_TRUE(plat::GetPrivateProfileKeys("S", path).empty());
}

TEST(IniFile, ListsSectionsAndKeysOnce) {
    qbtest::TestFolder dir;
    const std::string path = dir.File("a.ini");
    ASSERT_TRUE(plat::WriteFileAtomic(path, kIni));
    EXPECT_EQ(plat::GetPrivateProfileSectionNames(path), (std::vector<std::string>{"Devices", "other"}));
    // The second "name" is dropped as a repeat of "Name", the commented key is skipped, and "Late"
    // is missing because it stands under the repeated section header.
    EXPECT_EQ(plat::GetPrivateProfileKeys("devices", path),
              (std::vector<std::string>{"Count", "Name", "Path", "Quoted", "Hex", "Neg", "Word", "Empty", "Wrap"}));
}

TEST(IniFile, WriteCreatesReplacesAndAddsWithoutCaching) {
    qbtest::TestFolder dir;
    const std::string path = dir.File("w.ini");
    ASSERT_TRUE(plat::WritePrivateProfileString("Main", "Key", "one", path));
    EXPECT_EQ(plat::GetPrivateProfileString("Main", "Key", "", path), "one");
    // Section and key match without regard to case, and the file keeps its first spelling: the
    // line becomes "Key=two", not "key=two".
    ASSERT_TRUE(plat::WritePrivateProfileString("MAIN", "key", "two", path));
    ASSERT_TRUE(plat::WritePrivateProfileString("Main", "Other", "x=y", path));
    ASSERT_TRUE(plat::WritePrivateProfileString("Second", "K", "v", path));
    EXPECT_EQ(plat::ReadFileText(path).value_or(""), "[Main]\nKey=two\nOther=x=y\n\n[Second]\nK=v\n");

    // An edit by someone else between two calls is seen.
    ASSERT_TRUE(plat::WriteFileAtomic(path, "[Main]\r\nKey=edited\r\n[Tail]\r\n"));
    EXPECT_EQ(plat::GetPrivateProfileString("Main", "Key", "", path), "edited");
    // The new line goes at the end of its own section, before [Tail], and takes the CRLF ending
    // that the file already uses.
    ASSERT_TRUE(plat::WritePrivateProfileString("Main", "New", "n", path));
    EXPECT_EQ(plat::ReadFileText(path).value_or(""), "[Main]\r\nKey=edited\r\nNew=n\r\n[Tail]\r\n");
}

TEST(IniFile, WriteRefusesWhatCannotBeReadBack) {
    qbtest::TestFolder dir;
    const std::string path = dir.File("w.ini");
    ASSERT_TRUE(plat::WritePrivateProfileString("S", "K", "v", path));
    // Each row has one bad part. For example, key "a=b" with value "v" would be read back as key
    // "a" with value "b=v", "]" would end the section header early, and a leading ";" would turn
    // the line into a comment.
    for (auto [section, key, value] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"", "K", "v"}, {"S", "", "v"}, {"a]b", "K", "v"}, {"S", "a=b", "v"},
             {"S", "K", "line\nbreak"}, {"S\n", "K", "v"}, {"S", ";K", "v"}}) {
        EXPECT_FALSE(plat::WritePrivateProfileString(section, key, value, path)) << section << "/" << key;
    }
    EXPECT_EQ(plat::ReadFileText(path).value_or(""), "[S]\nK=v\n");
    // A missing parent folder makes the write fail; it is not created.
    EXPECT_FALSE(plat::WritePrivateProfileString("S", "K", "v", dir.File("no/folder/x.ini")));
}

} // namespace
