#pragma once
// The trace processing progress that the instrument reports while it
// prepares a serial trace for the upload (reply 105 {kind, done, total}).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct SerialTraceProgress {
    std::uint32_t percent = 0;   // shown by the view, at most 100 there
    std::string text;            // "Processing Trace: %d%%", for the status progress
    bool hide = false;           // the status progress goes away (100 % or more)
};

// The progress of a reply of exactly 12 bytes of kind 4; a total of 0
// counts as 100 %. nullopt for any other payload (the reply is dropped).
std::optional<SerialTraceProgress> ReadSerialTraceProgress(const std::uint8_t* payload, std::size_t length);
