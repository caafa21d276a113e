#pragma once
// The report mail: one message with one attached file handed to the user's
// mail program through xdg-email (found on PATH, started with an argument
// list, no shell). Nothing is sent by the programs themselves; the mail
// program shows its compose window and the user sends or cancels there.

#include <string>
#include <vector>

namespace crash {

inline constexpr std::size_t kMailTextLimit = 518;   // characters kept of address, subject and path

enum class MailResult {
    Sent,         // the mail tool ended with exit status 0
    NotSent,      // it ended otherwise (cancelled, no mail client, killed)
    NotStarted,   // no recipient, or the tool could not be started
};

struct MailMessage {
    std::string recipientAddress;   // "SMTP:" and an address; the prefix is dropped
    std::string recipientName;      // may be empty (xdg-email has no place for it)
    std::string subject;            // may be empty: then left out
    std::string body;               // may be empty: then left out
    std::string attachmentPath;     // may be empty: then no attachment
};

// The text shown when the tool cannot be started.
inline constexpr const char* kMailStartFailedText = "Failed to start xdg-email.";

// The argument list for xdg-email (argv[0] "xdg-email"); empty when there is
// no recipient. Address, subject and path are each cut at 518 characters
// (never inside a UTF-8 sequence).
std::vector<std::string> MailToolArguments(const MailMessage& message);

// Starts the tool and waits for it (blocking the calling thread).
MailResult SendMail(const MailMessage& message);

// The first limit characters of text (bytes; a cut UTF-8 sequence is dropped whole).
std::string CutText(const std::string& text, std::size_t limit);

} // namespace crash
