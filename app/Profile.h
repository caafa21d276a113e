#pragma once
// Profile values of the application: one settings key per section below
// the program's settings root, in the per-user settings store.

#include <cstdint>
#include <string>
#include <string_view>

namespace plat { class SettingsStore; }

namespace app {

class CProfile {
public:
    // root: the settings key of the program (kSettingsRoot by default).
    explicit CProfile(plat::SettingsStore& store, std::string root);
    CProfile();   // the per-user store, kSettingsRoot

    std::string SectionKey(std::string_view section) const;
    const std::string& Root() const { return root_; }
    plat::SettingsStore& Store() const { return store_; }

    std::uint32_t GetInt(std::string_view section, std::string_view entry, std::uint32_t fallback) const;
    std::string GetString(std::string_view section, std::string_view entry, std::string_view fallback = {}) const;
    bool WriteInt(std::string_view section, std::string_view entry, std::uint32_t value);
    bool WriteString(std::string_view section, std::string_view entry, std::string_view value);
    // Writes the value only when it is absent; true when it is there afterwards.
    bool DefaultInt(std::string_view section, std::string_view entry, std::uint32_t value);
    bool DefaultString(std::string_view section, std::string_view entry, std::string_view value);

private:
    plat::SettingsStore& store_;
    std::string root_;
};

} // namespace app
