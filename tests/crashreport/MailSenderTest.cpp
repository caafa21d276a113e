/*
 * Checks how SendMail turns a message into an xdg-email command line and maps the outcome to a
 * MailResult. A fake tool found first in PATH records its arguments, which the tests read back. It
 * is declared after the temporary folder that holds it, so PATH is restored before the folder is
 * deleted.
 */
#include "CrashTestSupport.h"

#include "crashreport/MailSender.h"

#include <gtest/gtest.h>

using namespace crashtest;

namespace {

TEST(MailSender, ArgumentsAndCuts)
{
    TempFolder dir;
    FakeMailTool tool(dir.Path());
    const std::string longText(600, 's');
    crash::MailMessage mail{"SMTP:support@halvarex.example", "Quorbit Support", longText, "line one",
                            "/logs/" + std::string(600, 'p')};
    EXPECT_EQ(crash::SendMail(mail), crash::MailResult::Sent);
    // Texts are cut to 518 bytes; for the path that is "/logs/" with 6 and 512 letters. The SMTP:
    // prefix is removed and the recipient's name is not passed on.
    const std::vector<std::string> expected{"--utf8", "--subject", std::string(518, 's'), "--body", "line one",
                                            "--attach", "/logs/" + std::string(512, 'p'), "support@halvarex.example"};
    EXPECT_EQ(tool.Arguments(), expected);

    // Empty subject, body and path are left out; a long address is cut too.
    crash::MailMessage bare{"SMTP:" + std::string(600, 'a'), "", "", "", ""};
    EXPECT_EQ(crash::SendMail(bare), crash::MailResult::Sent);
    EXPECT_EQ(tool.Arguments(), (std::vector<std::string>{"--utf8", std::string(518, 'a')}));
    // A cut never splits a UTF-8 sequence.
    EXPECT_EQ(crash::CutText(std::string(517, 'x') + "\xC3\xA4", 518), std::string(517, 'x'));
}

TEST(MailSender, NothingStartedWithoutRecipient)
{
    TempFolder dir;
    FakeMailTool tool(dir.Path());
    // An address with a leading dash would be taken for an option by the tool.
    for (const char* address : {"", "SMTP:", "smtp:", "-option@x"}) {
        crash::MailMessage mail{address, "n", "s", "b", "/a"};
        EXPECT_EQ(crash::SendMail(mail), crash::MailResult::NotStarted) << address;
        EXPECT_FALSE(tool.Started()) << address;
    }
}

TEST(MailSender, ExitStatusAndMissingTool)
{
    TempFolder dir;
    FakeMailTool tool(dir.Path());
    crash::MailMessage mail{"SMTP:s@x", "", "s", "b", "/a"};
    tool.SetExitStatus(1);
    EXPECT_EQ(crash::SendMail(mail), crash::MailResult::NotSent);
    EXPECT_TRUE(tool.Started());
    tool.SetExitStatus(0);
    EXPECT_EQ(crash::SendMail(mail), crash::MailResult::Sent);
    // With the script gone, PATH is narrowed to its folder so that an installed xdg-email is not
    // found instead.
    tool.Remove();
    ::setenv("PATH", (dir.Path() + "bin").c_str(), 1);
    EXPECT_EQ(crash::SendMail(mail), crash::MailResult::NotStarted);
}

} // namespace
