/*
 * Checks how an argument list becomes a CrashArguments record, and how the window title, the mail
 * subject and the listing of the dump follow from the mode. The first test goes through
 * ParseCrashArguments, while the second builds its records directly and so does not depend on the
 * parser. Only too few arguments are refused; unreadable numbers turn into 0.
 */
#include "crashreport/CrashCommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(CrashCommandLine, Arguments)
{
    EXPECT_FALSE(crash::ParseCrashArguments(std::vector<std::string>{}));
    EXPECT_FALSE(crash::ParseCrashArguments(std::vector<std::string>{"r", "p", "v", "0"}));   // three arguments
    struct Case {
        std::vector<std::string> argv;
        int mode;
        std::uint32_t code;
    };
    // The mode is read as decimal and the code as hexadecimal, with or without 0x. Reading stops
    // at the first character that does not fit, so "12abc" gives 12 and "12zz" gives 0x12. Leading
    // blanks are skipped and further arguments ignored.
    const Case cases[] = {
        {{"r", "C:\\P\\Quorbit5.exe", "5.40.000", "0", "0xC0000005"}, 0, 0xC0000005u},
        {{"r", "/opt/q/Quorbit5", "5.40.000", "2", "C0000005", "extra", "more"}, 2, 0xC0000005u},
        {{"r", "p", "v", "1", "0X1f"}, 1, 0x1F},
        {{"r", "p", "v", "12abc", "12zz"}, 12, 0x12},
        {{"r", "p", "v", "x", "zz"}, 0, 0},
        {{"r", "p", "v", "", ""}, 0, 0},
        {{"r", "p", "v", "-3", "0x"}, -3, 0},
        {{"r", "p", "v", "99999999999", "1FFFFFFFF"}, 0, 0},   // out of range: 0
        {{"r", "p", "v", " 2", " ffffffff"}, 2, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        const auto args = crash::ParseCrashArguments(c.argv);
        ASSERT_TRUE(args);
        EXPECT_EQ(args->programPath, c.argv[1]);
        EXPECT_EQ(args->version, c.argv[2]);
        EXPECT_EQ(args->mode, c.mode) << c.argv[3];
        EXPECT_EQ(args->code, c.code) << c.argv[4];
    }
}

TEST(CrashCommandLine, TitlesAndSubjectsByMode)
{
    struct Case {
        int mode;
        const char* title;
        const char* subject;
        bool dump;
    };
    const char* crashed = "Quorbit5 has encountered a problem and needs to close.  We are sorry for the inconvenience.";
    // Mode 1 leaves the code out of the subject, mode 2 lists no dump, and the unknown mode 5
    // keeps the crash title but has an empty subject.
    const Case cases[] = {
        {0, crashed, "Quorbit Error 0xC0000005 Ver. 5.40.000", true},
        {1, crashed, "Quorbit Error Ver. 5.40.000", true},
        {2, "The Halvarex device encountered a problem on last connection.  We are sorry for the inconvenience.",
         "Halvarex Error 0xC0000005 Ver. 5.40.000", false},
        {5, crashed, "", true},
    };
    for (const Case& c : cases) {
        const crash::CrashArguments args{"C:\\P\\Quorbit5.exe", "5.40.000", c.mode, 0xC0000005u};
        EXPECT_EQ(crash::CrashTitleText(args), c.title) << c.mode;
        EXPECT_EQ(crash::CrashMailSubject(args), c.subject) << c.mode;
        EXPECT_EQ(crash::CrashDumpListed(c.mode), c.dump) << c.mode;
    }
    // A short code is padded to eight digits.
    const crash::CrashArguments small{"q", "v", 2, 0x37};
    EXPECT_EQ(crash::CrashMailSubject(small), "Halvarex Error 0x00000037 Ver. v");
    // The whole subject, not just the version, is limited to 1022 characters.
    const crash::CrashArguments longVersion{"q", std::string(2000, 'v'), 1, 0};
    EXPECT_EQ(crash::CrashMailSubject(longVersion).size(), 1022u);
}

} // namespace
