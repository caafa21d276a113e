#pragma once
// The command input pane without its widgets: the prompt before the typed
// command, the history of executed lines, the answer keys and the texts of
// the New Address and Value fields.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace exer {

// Dotted decimal of an IPv4 address held as a number, most significant
// byte first.
std::string IpAddressToString(std::uint32_t address);

// What the prompt is chosen from.
struct PromptInput {
    int busType = 5;
    bool host = false;
    bool connected = false;
    int interfaceType = 0;                       // 2 USB, 3 IP
    std::uint32_t address = 0xFFFFFFFF;          // the identity record's address
    std::optional<std::string> resolvedName;     // the reverse look-up, once known
};
// The literal part of the prompt ("PCI: "), or "Undefined" (no command part).
std::string PromptText(const PromptInput& in);
// Whether the prompt waits for a reverse name look-up of in.address.
bool PromptNeedsLookup(const PromptInput& in);

// The remembered lines: element 0 is empty, then at most 10 lines newest
// first, then one more empty element.
class CCommandHistory {
public:
    static constexpr std::size_t kMaxLines = 10;
    CCommandHistory() : items_{"", ""} {}

    void Add(const std::string& text);    // trimmed; a repeated line moves to the top
    // Arrows: Up towards older lines, Down towards the newest; the text there.
    std::string Up();
    std::string Down();
    std::string Choose(std::size_t index);   // 0 newest; the menu's items
    std::vector<std::string> Lines() const;  // newest first
    std::size_t Position() const { return position_; }

private:
    std::vector<std::string> items_;
    std::size_t position_ = 0;
};

// The answer of a key, or 0 for a key the pane does not take. Esc, ".",
// q, Q quit (527); n, N next (525); p, P previous (526); s, S same (524).
std::uint32_t AnswerOfKey(char32_t key);

// The command edit refuses a blank right after a blank.
bool IsRefusedBlank(const std::string& text, std::size_t caret, char32_t typed);

// The New Address answer: the text sent with 528 and the new address text;
// none: send next instead.
struct NewAddressResult {
    std::string newAddress;   // sent
    std::string address;      // the frame's full address text
};
std::optional<NewAddressResult> NewAddressAnswer(const std::string& newAddressText, const std::string& addressText,
                                                 bool configCommand, bool localCommand);

std::string ConfigAddressText(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t reg);
std::string RegisterText(std::uint32_t reg);
std::string AddressText(std::uint64_t address, bool localCommand);
std::string ValueText(std::uint64_t value);
// The New Address field's length for the current command.
int NewAddressLimit(bool configCommand, bool localCommand, int busType);

} // namespace exer
