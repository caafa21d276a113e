/*
 * Moves the trace page's options between memory and one section of the settings store. Two tables
 * drive the work: one ties value names to integer members, the other lists the colours by
 * position. The reader and the writer walk the same tables in the same way, so a new integer
 * option needs only a table row, and the fonts go through the profile font functions.
 */
#include "panes/options/TraceOptionsStore.h"

#include "panes/options/ProfileFont.h"
#include "platform/SettingsStore.h"

namespace options {

namespace {

// Pairs a value name with a pointer to the member it fills, so that a single loop can read or
// write the integers through options.*member.
struct IntEntry {
    const char* name;
    int appbase::TraceOptions::*member;
};

constexpr IntEntry kIntEntries[] = {
    {"ScrollTracking", &appbase::TraceOptions::scrollTracking},
    {"FieldSwapping", &appbase::TraceOptions::fieldSwapping},
    {"BallisticMode", &appbase::TraceOptions::ballisticMode},
    {"TooltipData", &appbase::TraceOptions::tooltipData},
    {"TooltipBookMark", &appbase::TraceOptions::tooltipBookMark},
    {"TooltipTraceField", &appbase::TraceOptions::tooltipTraceField},
};

} // namespace

// The position of a row is its index in options.colors, so reordering rows would attach stored
// colours to different elements. The value names identify the saved settings; renaming one leaves
// the earlier value unread.
const std::array<TraceColourEntry, 12>& TraceColourEntries()
{
    static const std::array<TraceColourEntry, 12> entries = {{
        {"List Header (PCI/PC-X/VME)/Dir Up(PCIe) Color", "ColorTransactionHeader", 0xA80000},
        {"List Body (PCI/PC-X/VME)/Data and Dir Down(PCIe) Color", "ColorTransactionBody", 0x000000},
        {"Protocol Error Color", "ColorProtocolError", 0x0000C0},
        {"Waveform Clock Color (PCI/PC-X/VME only)", "ColorClock", 0xA80000},
        {"Waveform Bus Ladder Color (PCI/PC-X/VME only)", "ColorLadder", 0x000000},
        {"Waveform Single Channel Field Color (PCI/PC-X/VME only)", "ColorWave", 0x000000},
        {"Waveform Grid Color (PCI/PC-X/VME only)", "ColorWaveGrid", 0xFFF5F5},
        {"Search Highlight Color", "ColorSearchHighlight", 0xDCDCDC},
        {"Trace Compare Line Difference Color", "ColorDiffLine", 0xE0FFFF},
        {"Trace Compare Field Difference Color", "ColorDiffField", 0x5BADFF},
        {"Search Highlight and Trace Compare Line Difference Color", "ColorSearchHighlightAndDiffLine", 0xB4FFFF},
        {"Search Highlight and Trace Compare Field Difference Color", "ColorSearchHighlightAndDiffField", 0x498BFF},
    }};
    return entries;
}

void ReadTraceOptions(const plat::SettingsStore& store, std::string_view key, appbase::TraceOptions& options)
{
    for (const IntEntry& e : kIntEntries)
        options.*e.member = static_cast<int>(store.GetDword(key, e.name, static_cast<std::uint32_t>(options.*e.member)));
    const auto& entries = TraceColourEntries();
    // The default here is the colour already in options, not the row's fallback, so the caller has
    // to fill options beforehand.
    for (std::size_t i = 0; i < entries.size(); ++i)
        options.colors[i] = store.GetDword(key, entries[i].valueName, options.colors[i]);
    // The result can be ignored because a font without a usable record keeps its present value.
    ReadProfileFont(store, key, "Font", options.font);
    ReadProfileFont(store, key, "FontLadder", options.ladderFont);
}

bool WriteTraceOptions(plat::SettingsStore& store, std::string_view key, const appbase::TraceOptions& options)
{
    bool ok = true;
    // The store call stands before && ok, so every value is attempted even after one has failed.
    for (const IntEntry& e : kIntEntries)
        ok = store.SetDword(key, e.name, static_cast<std::uint32_t>(options.*e.member)) && ok;
    const auto& entries = TraceColourEntries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        ok = store.SetDword(key, entries[i].valueName, options.colors[i]) && ok;
    ok = WriteProfileFont(store, key, "Font", options.font) && ok;
    return WriteProfileFont(store, key, "FontLadder", options.ladderFont) && ok;
}

} // namespace options
