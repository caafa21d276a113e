#pragma once
// The host names of IPv4 addresses for the host exerciser's prompt. The
// reverse look-up can take seconds, so it runs on a pool thread; until it
// has answered the caller gets none (and shows the dotted address), and
// the callback runs on the GUI thread when the name is known. Answers are
// kept for the program's lifetime. GUI thread only (but for the look-up).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CHostNameCache {
public:
    // The lower-case name, or the dotted address when it does not resolve;
    // none while the look-up runs.
    static std::optional<std::string> Lookup(std::uint32_t address, std::function<void()> whenKnown);
    // Tests: an answer as if looked up.
    static void Seed(std::uint32_t address, const std::string& name);
};
