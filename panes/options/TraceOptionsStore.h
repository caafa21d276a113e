#pragma once
// The stored values of the options dialog's Analyzer Trace page: the colour
// table (entry text, value name, default) and reading and writing the
// section. The keyboard ballistic settings are never stored.

#include "appbase/FrameServices.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace plat { class SettingsStore; }

namespace options {

struct TraceColourEntry {
    const char* text;        // the combo box entry
    const char* valueName;   // the stored value
    std::uint32_t fallback;  // the default, also the picker's "Default"
};

const std::array<TraceColourEntry, 12>& TraceColourEntries();

// Reads the six flags and modes, the twelve colours and both font records,
// each with the value in options as its default.
void ReadTraceOptions(const plat::SettingsStore& store, std::string_view key, appbase::TraceOptions& options);
// Writes the same values; false when the store cannot be written.
bool WriteTraceOptions(plat::SettingsStore& store, std::string_view key, const appbase::TraceOptions& options);

} // namespace options
