#include "app/RecentFileList.h"

#include "app/Profile.h"
#include "platform/Files.h"
#include "platform/SettingsStore.h"
#include "platform/Text.h"

#include <algorithm>

namespace app {

namespace {
constexpr const char* kSection = "Recent File List";
bool Usable(const std::string& path) { return !path.empty() && path.size() < 260 && plat::IsAbsolutePath(path); }
} // namespace

CRecentFileList::CRecentFileList(int size) : size_(std::max(size, 0)) {}

void CRecentFileList::Add(const std::string& path) {
    Remove(path);
    files_.insert(files_.begin(), path);
    if (static_cast<int>(files_.size()) > size_) files_.resize(static_cast<std::size_t>(size_));
}

void CRecentFileList::Remove(const std::string& path) {
    files_.erase(std::remove(files_.begin(), files_.end(), path), files_.end());
}

void CRecentFileList::Load(const CProfile& profile) {
    files_.clear();
    for (int i = 1; i <= size_; ++i) {
        std::string path = profile.GetString(kSection, plat::Format("File%d", i), "");
        if (Usable(path) && std::find(files_.begin(), files_.end(), path) == files_.end()) files_.push_back(path);
    }
}

bool CRecentFileList::Save(CProfile& profile) const {
    bool ok = true;
    const std::string key = profile.SectionKey(kSection);
    for (int i = 1; i <= std::max<int>(size_, 16); ++i) {
        const std::string name = plat::Format("File%d", i);
        if (i <= static_cast<int>(files_.size())) ok &= profile.WriteString(kSection, name, files_[static_cast<std::size_t>(i - 1)]);
        else if (profile.Store().ValueExists(key, name)) profile.Store().DeleteValue(key, name);
    }
    return ok;
}

CRecentFileList CRecentFileList::Resized(int size) const {
    CRecentFileList list(size);
    for (const std::string& path : files_) {
        if (static_cast<int>(list.files_.size()) >= list.size_) break;
        if (Usable(path)) list.files_.push_back(path);
    }
    return list;
}

} // namespace app
