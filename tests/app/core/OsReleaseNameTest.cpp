// The system name of the crash report: PRETTY_NAME of /etc/os-release, read
// as a shell reads the assignment (the os-release format is shell syntax).

#include "app/CrashHandler.h"

#include <gtest/gtest.h>

namespace {

TEST(OsReleaseName, ReadAsTheShellReadsTheAssignment)
{
    struct Case {
        const char* text;
        const char* name;
    };
    const Case cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME=\"abc", "abc"},                  // the closing quote missing: nothing lost
        {"PRETTY_NAME=\"abc\n", "abc"},
        {"PRETTY_NAME='Fedora Linux 40'\n", "Fedora Linux 40"},
        {"PRETTY_NAME=Plain\n", "Plain"},
        {"PRETTY_NAME=\"Ubuntu 24.04\"\r\nID=ubuntu\r\n", "Ubuntu 24.04"},
        {"PRETTY_NAME=\"say \\\"hi\\\" \\\\ \\$HOME \\n\"\n", "say \"hi\" \\ $HOME \\n"},
        {"PRETTY_NAME='it''s'\n", "its"},
        {"PRETTY_NAME=\"\"\n", ""},
        {"PRETTY_NAME=\n", ""},
        {"NAME=x\n", ""},
        {"", ""},
        {" PRETTY_NAME=\"indented\"\nPRETTY_NAME=\"first\"\nPRETTY_NAME=\"second\"\n", "first"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::OsReleasePrettyName(c.text), c.name) << c.text;
}

} // namespace
