#pragma once
// The stored values of the options dialog's view pages other than Analyzer
// Trace and the packet colours: Analyzer Setup, Statistics Setup, Statistic
// Chart, Protocol Checker, Exerciser and Notepad. Each reader takes every
// value with the one in memory as its default; a font without its record
// is left as it is. Each writer gives false when the store cannot be written.

#include "appbase/OptionSettings.h"

#include <string>
#include <string_view>

namespace plat { class SettingsStore; }

namespace options {

// Value names of the pages' settings.
inline constexpr const char* kSetupSection = "CustomizeSetupPage";
inline constexpr const char* kStatisticsSetupSection = "CustomizeStatisticsSetupPage";
inline constexpr const char* kChartSection = "CustomizeChartPage";
inline constexpr const char* kBatSection = "CustomizeBatPage";
inline constexpr const char* kExerciserSection = "CustomizeExerciserPage";
inline constexpr const char* kNotepadSection = "CustomizeNotepadPage";

// "ChartColor<index>", the colour values of the chart and exerciser pages.
std::string ChartColorName(int index);

void ReadSetupOptions(const plat::SettingsStore& store, std::string_view key, appbase::SetupOptions& options);
bool WriteSetupOptions(plat::SettingsStore& store, std::string_view key, const appbase::SetupOptions& options);

void ReadStatisticsSetupOptions(const plat::SettingsStore& store, std::string_view key,
                                appbase::StatisticsSetupOptions& options);
bool WriteStatisticsSetupOptions(plat::SettingsStore& store, std::string_view key,
                                 const appbase::StatisticsSetupOptions& options);

void ReadChartOptions(const plat::SettingsStore& store, std::string_view key, appbase::ChartOptions& options);
bool WriteChartOptions(plat::SettingsStore& store, std::string_view key, const appbase::ChartOptions& options);

void ReadBatOptions(const plat::SettingsStore& store, std::string_view key, appbase::BatOptions& options);
bool WriteBatOptions(plat::SettingsStore& store, std::string_view key, const appbase::BatOptions& options);

void ReadExerciserOptions(const plat::SettingsStore& store, std::string_view key, appbase::ExerciserOptions& options);
bool WriteExerciserOptions(plat::SettingsStore& store, std::string_view key, const appbase::ExerciserOptions& options);

void ReadNotepadFont(const plat::SettingsStore& store, std::string_view key, appbase::FontInfo& font);
bool WriteNotepadFont(plat::SettingsStore& store, std::string_view key, const appbase::FontInfo& font);

// What Cancel puts back: the flags read again with the values in memory as
// defaults, but colours and fonts from their built-in defaults when not stored.
appbase::SetupOptions RereadSetupOptions(const plat::SettingsStore& store, std::string_view key,
                                         const appbase::SetupOptions& current);
appbase::StatisticsSetupOptions RereadStatisticsSetupOptions(const plat::SettingsStore& store, std::string_view key,
                                                             const appbase::StatisticsSetupOptions& current);
appbase::ChartOptions RereadChartOptions(const plat::SettingsStore& store, std::string_view key);
appbase::BatOptions RereadBatOptions(const plat::SettingsStore& store, std::string_view key,
                                     const appbase::BatOptions& current);
appbase::ExerciserOptions RereadExerciserOptions(const plat::SettingsStore& store, std::string_view key);
appbase::FontInfo RereadNotepadFont(const plat::SettingsStore& store, std::string_view key);

// Whether a swatch of the colour (0x00BBGGRR) draws its caption in white:
// its red, green and blue bytes add up to less than 144.
bool SwatchTextIsWhite(std::uint32_t colour);

} // namespace options
