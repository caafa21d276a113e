#pragma once
// The recent-file list: profile section "Recent File List", entries
// "File1".."FileN", most recent first.

#include <string>
#include <vector>

namespace app {

class CProfile;

class CRecentFileList {
public:
    explicit CRecentFileList(int size);

    int Size() const { return size_; }
    const std::vector<std::string>& Files() const { return files_; }

    // Puts path first (removing an older entry of it); the list keeps Size() entries.
    void Add(const std::string& path);
    void Remove(const std::string& path);
    void Load(const CProfile& profile);
    bool Save(CProfile& profile) const;

    // A list of another size carrying over the usable entries of this one
    // (not empty, shorter than 260 characters, absolute), most recent first.
    CRecentFileList Resized(int size) const;

private:
    int size_;
    std::vector<std::string> files_;
};

} // namespace app
