#pragma once
// Who may drive a started board: only the program that loaded the plug-in.
// Each start makes a new random key, which the program takes in-process
// through the interface object and sends as the first message of its link
// (HOST_CMD_LINK_KEY); the host link serves no connection that did not.
// Also keeps why the last start could not open the link, for the program to
// show.

#include <cstddef>
#include <cstdint>
#include <string>

namespace sim {

// A new key from the system's random source; false (and no key) when the
// source fails.
bool MakeLinkKey();
// No key: every connection is refused until the next start.
void ForgetLinkKey();
bool HasLinkKey();
// Copies the key to out; the number of bytes copied (kLinkKeySize), 0 when
// there is no key or out is null or too small.
std::uint32_t CopyLinkKey(std::uint8_t* out, std::uint32_t size);
// Whether data is the key, compared in constant time; false without a key.
bool IsLinkKey(const std::uint8_t* data, std::size_t size);

// What the first bytes a connection sent say: the key message of this start
// (header HOST_CMD_LINK_KEY, bus and data type any, length kLinkKeySize, then
// the key), something else (refused as soon as the header shows it), or not
// whole yet. Bytes past the key message are not looked at.
enum class KeyMessageVerdict { Incomplete, Accepted, Refused };
KeyMessageVerdict JudgeKeyMessage(const std::uint8_t* bytes, std::size_t size);
inline constexpr std::size_t kKeyMessageSize = 8 + 32;

// The reason the last start failed to open the host link ("" when it did not).
void SetLinkStartError(std::string text);
std::string LinkStartError();
// Copies the reason to out, cut to fit and always terminated; its length.
std::uint32_t CopyLinkStartError(char* out, std::uint32_t size);

} // namespace sim
