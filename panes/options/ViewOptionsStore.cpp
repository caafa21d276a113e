/*
 * Loads and saves the settings of several option pages, with a matching reader and writer for each
 * page that must use the same value names. Readers change the caller's structure in place, taking
 * what it already holds as the defaults. The reread functions build on this: they prepare a fresh
 * structure, copy in whichever current flags should survive, and run the ordinary reader over it.
 * Flags pass through two small helpers, colours go straight to the store and fonts use the profile
 * font functions.
 */
#include "panes/options/ViewOptionsStore.h"

#include "panes/options/ProfileFont.h"
#include "platform/SettingsStore.h"

namespace options {

namespace {

// value is both the default and the destination, so a missing entry leaves it as it was. The casts
// carry negative numbers through the unsigned store type: -1 is passed as 0xFFFFFFFF and comes
// back as -1.
void ReadFlag(const plat::SettingsStore& store, std::string_view key, const char* name, int& value)
{
    value = static_cast<int>(store.GetDword(key, name, static_cast<std::uint32_t>(value)));
}

bool WriteFlag(plat::SettingsStore& store, std::string_view key, const char* name, int value)
{
    return store.SetDword(key, name, static_cast<std::uint32_t>(value));
}

} // namespace

// The index is written without padding, so 3 gives "ChartColor3" and 16 gives "ChartColor16".
std::string ChartColorName(int index)
{
    return "ChartColor" + std::to_string(index);
}

// Each font has a record of its own, so one may come from the store while another keeps the
// caller's value.
void ReadSetupOptions(const plat::SettingsStore& store, std::string_view key, appbase::SetupOptions& options)
{
    ReadFlag(store, key, "EventGrid", options.eventGrid);
    ReadFlag(store, key, "FieldSwapping", options.fieldSwapping);
    ReadFlag(store, key, "FieldTooltips", options.fieldTooltips);
    ReadProfileFont(store, key, "EventFont", options.eventFont);
    ReadProfileFont(store, key, "SeqTextFont", options.seqTextFont);
    ReadProfileFont(store, key, "SeqDiagramFont", options.seqDiagramFont);
}

// Every write is made before its result is combined with ok. A failure is therefore remembered to
// the end without cutting the save short, and the other writers here follow the same pattern.
bool WriteSetupOptions(plat::SettingsStore& store, std::string_view key, const appbase::SetupOptions& options)
{
    bool ok = WriteFlag(store, key, "EventGrid", options.eventGrid);
    ok = WriteFlag(store, key, "FieldSwapping", options.fieldSwapping) && ok;
    ok = WriteFlag(store, key, "FieldTooltips", options.fieldTooltips) && ok;
    ok = WriteProfileFont(store, key, "EventFont", options.eventFont) && ok;
    ok = WriteProfileFont(store, key, "SeqTextFont", options.seqTextFont) && ok;
    return WriteProfileFont(store, key, "SeqDiagramFont", options.seqDiagramFont) && ok;
}

// Some value names, such as "FieldSwapping", are also used by the setup page; only a different key
// keeps the two pages' settings apart.
void ReadStatisticsSetupOptions(const plat::SettingsStore& store, std::string_view key,
                                appbase::StatisticsSetupOptions& options)
{
    ReadFlag(store, key, "Grid", options.grid);
    ReadFlag(store, key, "FieldSwapping", options.fieldSwapping);
    ReadFlag(store, key, "FieldTooltips", options.fieldTooltips);
    ReadProfileFont(store, key, "Font", options.font);
}

bool WriteStatisticsSetupOptions(plat::SettingsStore& store, std::string_view key,
                                 const appbase::StatisticsSetupOptions& options)
{
    bool ok = WriteFlag(store, key, "Grid", options.grid);
    ok = WriteFlag(store, key, "FieldSwapping", options.fieldSwapping) && ok;
    ok = WriteFlag(store, key, "FieldTooltips", options.fieldTooltips) && ok;
    return WriteProfileFont(store, key, "Font", options.font) && ok;
}

void ReadChartOptions(const plat::SettingsStore& store, std::string_view key, appbase::ChartOptions& options)
{
    // The array index is part of the stored name, so the order of options.colors must stay fixed
    // for saved colours to return to the same elements.
    for (std::size_t i = 0; i < options.colors.size(); ++i)
        options.colors[i] = store.GetDword(key, ChartColorName(static_cast<int>(i)), options.colors[i]);
    ReadProfileFont(store, key, "Font", options.font);
}

bool WriteChartOptions(plat::SettingsStore& store, std::string_view key, const appbase::ChartOptions& options)
{
    bool ok = true;
    for (std::size_t i = 0; i < options.colors.size(); ++i)
        ok = store.SetDword(key, ChartColorName(static_cast<int>(i)), options.colors[i]) && ok;
    return WriteProfileFont(store, key, "Font", options.font) && ok;
}

// The font is stored under "BatFont" rather than the "Font" used by the chart and exerciser pages,
// and the writer has to match.
void ReadBatOptions(const plat::SettingsStore& store, std::string_view key, appbase::BatOptions& options)
{
    ReadFlag(store, key, "ShowDetails", options.showDetails);
    ReadFlag(store, key, "TooltipDetails", options.tooltipDetails);
    ReadProfileFont(store, key, "BatFont", options.font);
}

bool WriteBatOptions(plat::SettingsStore& store, std::string_view key, const appbase::BatOptions& options)
{
    bool ok = WriteFlag(store, key, "ShowDetails", options.showDetails);
    ok = WriteFlag(store, key, "TooltipDetails", options.tooltipDetails) && ok;
    return WriteProfileFont(store, key, "BatFont", options.font) && ok;
}

// The three colours reuse the chart's value names with fixed numbers: 0 for commands, 1 for output
// and 2 for error. Sharing a key with the chart page would make the two overwrite each other.
void ReadExerciserOptions(const plat::SettingsStore& store, std::string_view key, appbase::ExerciserOptions& options)
{
    options.commands = store.GetDword(key, ChartColorName(0), options.commands);
    options.output = store.GetDword(key, ChartColorName(1), options.output);
    options.error = store.GetDword(key, ChartColorName(2), options.error);
    ReadProfileFont(store, key, "Font", options.font);
}

bool WriteExerciserOptions(plat::SettingsStore& store, std::string_view key, const appbase::ExerciserOptions& options)
{
    bool ok = store.SetDword(key, ChartColorName(0), options.commands);
    ok = store.SetDword(key, ChartColorName(1), options.output) && ok;
    ok = store.SetDword(key, ChartColorName(2), options.error) && ok;
    return WriteProfileFont(store, key, "Font", options.font) && ok;
}

// The notepad page has just this one font; when no usable record exists, font keeps what the
// caller put there.
void ReadNotepadFont(const plat::SettingsStore& store, std::string_view key, appbase::FontInfo& font)
{
    ReadProfileFont(store, key, "Font", font);
}

bool WriteNotepadFont(plat::SettingsStore& store, std::string_view key, const appbase::FontInfo& font)
{
    return WriteProfileFont(store, key, "Font", font);
}

// Only the flags are carried over from current. The fonts stay as the new structure was
// constructed, so a font changed in memory but never stored is dropped instead of being kept.
appbase::SetupOptions RereadSetupOptions(const plat::SettingsStore& store, std::string_view key,
                                         const appbase::SetupOptions& current)
{
    appbase::SetupOptions options;
    options.eventGrid = current.eventGrid;
    options.fieldSwapping = current.fieldSwapping;
    options.fieldTooltips = current.fieldTooltips;
    // This must come after the copies above, since the reader uses those flags as defaults and
    // replaces them with stored values.
    ReadSetupOptions(store, key, options);
    return options;
}

// Works like RereadSetupOptions: the three flags fall back to current, the font to its value in a
// new structure.
appbase::StatisticsSetupOptions RereadStatisticsSetupOptions(const plat::SettingsStore& store, std::string_view key,
                                                             const appbase::StatisticsSetupOptions& current)
{
    appbase::StatisticsSetupOptions options;
    options.grid = current.grid;
    options.fieldSwapping = current.fieldSwapping;
    options.fieldTooltips = current.fieldTooltips;
    ReadStatisticsSetupOptions(store, key, options);
    return options;
}

// Takes no current options because nothing is carried over; colours and font that are not stored
// return to their constructed values.
appbase::ChartOptions RereadChartOptions(const plat::SettingsStore& store, std::string_view key)
{
    appbase::ChartOptions options;
    ReadChartOptions(store, key, options);
    return options;
}

// Both flags fall back to current, while an unstored font returns to its constructed value.
appbase::BatOptions RereadBatOptions(const plat::SettingsStore& store, std::string_view key,
                                     const appbase::BatOptions& current)
{
    appbase::BatOptions options;
    options.showDetails = current.showDetails;
    options.tooltipDetails = current.tooltipDetails;
    ReadBatOptions(store, key, options);
    return options;
}

appbase::ExerciserOptions RereadExerciserOptions(const plat::SettingsStore& store, std::string_view key)
{
    appbase::ExerciserOptions options;
    ReadExerciserOptions(store, key, options);
    return options;
}

// A bare font has no options structure to supply its default, so it starts from CourierFont.
appbase::FontInfo RereadNotepadFont(const plat::SettingsStore& store, std::string_view key)
{
    appbase::FontInfo font = appbase::CourierFont();
    ReadNotepadFont(store, key, font);
    return font;
}

bool SwatchTextIsWhite(std::uint32_t colour)
{
    // The byte sum ignores the top byte. 0x800000 adds up to 128 and gets white text, while
    // 0x303030 adds up to exactly 144 and does not.
    const unsigned sum = (colour & 0xFF) + ((colour >> 8) & 0xFF) + ((colour >> 16) & 0xFF);
    return sum < 144;
}

} // namespace options
