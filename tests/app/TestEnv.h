/*
 * Points the home, XDG and settings locations at a fresh folder on construction and puts the
 * environment variables back on destruction. The environment is process-wide, so an instance must
 * exist before the code under test looks up its paths.
 */
#pragma once
// A private environment for one test: temporary folder, settings store,
// XDG folders and HOME all inside it; restored afterwards.

#include "platform/SettingsStore.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace qbtest {

class TestEnv {
public:
    TestEnv() {
        // A writable array, because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/qb_app_test.XXXXXX";
        root_ = ::mkdtemp(pattern);
        std::filesystem::create_directories(root_ + "/runtime");
        std::filesystem::permissions(root_ + "/runtime", std::filesystem::perms::owner_all);
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
            const char* old = std::getenv(name);
            // nullopt records a variable that was not set, which the destructor unsets again; one
            // set to an empty text is restored as empty.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        ::setenv("HOME", root_.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root_ + "/runtime").c_str(), 1);
        plat::SettingsStore::SetUserPathForTesting(root_ + "/settings.reg");
    }
    ~TestEnv() {
        for (auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        std::error_code ec;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ec);
        // Removing entries needs write and search permission on their folder, so folders a test
        // has locked are opened up before remove_all.
        for (auto& e : std::filesystem::recursive_directory_iterator(root_, ec))
            if (e.is_directory()) std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(root_, ec);
    }
    const std::string& Root() const { return root_; }
    std::string Path(const std::string& name) const { return root_ + "/" + name; }
    plat::SettingsStore& Store() const { return plat::SettingsStore::User(); }

private:
    std::string root_;
    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace qbtest
