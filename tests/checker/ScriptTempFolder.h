/*
 * Gives a test a uniquely named folder laid out like the program folder, with the PCI script
 * directory already created, and deletes the whole tree when the object goes.
 */
#pragma once
// A private folder of script files for one test, removed afterwards.

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace checker_test {

class ScriptTempFolder {
public:
    ScriptTempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qb-compliance-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern must be a writable string and
        // holds the real name afterwards.
        root_ = mkdtemp(pattern.data()) ? pattern : std::string();
        std::filesystem::create_directories(Folder());
    }
    ~ScriptTempFolder()
    {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    ScriptTempFolder(const ScriptTempFolder&) = delete;
    ScriptTempFolder& operator=(const ScriptTempFolder&) = delete;

    // The program folder.
    std::string Root() const { return root_ + "/"; }
    // The PCI scripts' folder.
    std::string Folder() const { return root_ + "/Compliance Setup/PCI/"; }
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::string path = Folder() + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

private:
    std::string root_;
};

} // namespace checker_test
