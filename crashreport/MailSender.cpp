/*
 * Turns a message into an argument list for the mail tool, runs the tool and maps its end to a
 * result. SendMail relies on MailToolArguments for every check of the recipient: an empty list
 * means that nothing is started.
 */
#include "crashreport/MailSender.h"

#include "platform/Text.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace crash {

std::string CutText(const std::string& text, std::size_t limit)
{
    if (text.size() <= limit) return text;
    // text[end] is the first byte dropped; if it continues a sequence, the cut moves back to that
    // sequence's lead byte. The bytes 61 C3 A9 with limit 2 give just 61.
    std::size_t end = limit;
    // Back off over continuation bytes so no sequence is split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

std::vector<std::string> MailToolArguments(const MailMessage& message)
{
    std::string address = message.recipientAddress;
    if (plat::StartsWithNoCase(address, "SMTP:")) address.erase(0, 5);
    address = CutText(address, kMailTextLimit);
    // An address that would read as an option is no address.
    if (address.empty() || address[0] == '-') return {};
    std::vector<std::string> argv{"xdg-email", "--utf8"};
    if (!message.subject.empty()) {
        argv.push_back("--subject");
        argv.push_back(CutText(message.subject, kMailTextLimit));
    }
    if (!message.body.empty()) {
        argv.push_back("--body");
        argv.push_back(message.body);
    }
    if (!message.attachmentPath.empty()) {
        argv.push_back("--attach");
        argv.push_back(CutText(message.attachmentPath, kMailTextLimit));
    }
    argv.push_back(address);
    return argv;
}

MailResult SendMail(const MailMessage& message)
{
    const std::vector<std::string> args = MailToolArguments(message);
    if (args.empty()) return MailResult::NotStarted;
    std::vector<char*> argv;
    // The pointers borrow from args, which must stay alive and unchanged until the spawn call
    // returns.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return MailResult::NotStarted;
    int status = 0;
    // A signal can interrupt the wait while the tool still runs, so EINTR waits again.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return MailResult::NotSent;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? MailResult::Sent : MailResult::NotSent;
}

} // namespace crash
