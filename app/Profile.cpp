#include "app/Profile.h"

#include "app/AppVersion.h"
#include "platform/SettingsStore.h"

namespace app {

CProfile::CProfile(plat::SettingsStore& store, std::string root) : store_(store), root_(std::move(root)) {}

CProfile::CProfile() : CProfile(plat::SettingsStore::User(), kSettingsRoot) {}

std::string CProfile::SectionKey(std::string_view section) const {
    std::string key = root_;
    if (!section.empty()) {
        key += '\\';
        key += section;
    }
    return key;
}

std::uint32_t CProfile::GetInt(std::string_view section, std::string_view entry, std::uint32_t fallback) const {
    return store_.GetDword(SectionKey(section), entry, fallback);
}

std::string CProfile::GetString(std::string_view section, std::string_view entry, std::string_view fallback) const {
    return store_.GetString(SectionKey(section), entry, fallback);
}

bool CProfile::WriteInt(std::string_view section, std::string_view entry, std::uint32_t value) {
    return store_.SetDword(SectionKey(section), entry, value);
}

bool CProfile::WriteString(std::string_view section, std::string_view entry, std::string_view value) {
    return store_.SetString(SectionKey(section), entry, value);
}

bool CProfile::DefaultInt(std::string_view section, std::string_view entry, std::uint32_t value) {
    if (store_.ValueExists(SectionKey(section), entry)) return true;
    return WriteInt(section, entry, value);
}

bool CProfile::DefaultString(std::string_view section, std::string_view entry, std::string_view value) {
    if (store_.ValueExists(SectionKey(section), entry)) return true;
    return WriteString(section, entry, value);
}

} // namespace app
