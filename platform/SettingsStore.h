#pragma once
// The settings store in place of the registry.
//
// Keys are backslash-separated paths such as "Software\TRELAX\Quorbit5\Settings",
// matched without regard to case (the case first written is kept); each key
// holds named values of three types. The whole store is one per-user text
// file ($XDG_CONFIG_HOME/quorbit5/settings.reg, ~/.config when unset). Every
// change re-reads the file under an exclusive lock file, applies the change,
// writes a temporary file and renames it over the old one, so the program
// and its crash report program can both use it. Reads see changes that
// another process made (the file is re-read when it changed on disk).
// The GUI and the core code both use this store.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class SettingType { String, Dword, Binary };

struct SettingValueInfo {
    std::string name;
    SettingType type;
};

// Why the settings file on disk is not used as it is.
struct SettingsProblem {
    enum class Kind {
        None,         // read (or not there: an empty store)
        Unreadable,   // there but cannot be opened or read (permissions, I/O): changes are refused
        Damaged,      // not settings text: ignored, kept as <file>.bad by the next change
        TooLarge,     // over the size limit: ignored and never replaced
        NotRegular,   // a FIFO, folder or device: ignored and never replaced
    };
    Kind kind = Kind::None;
    std::string text;   // for the user: names the file and the cause; "" with None
};

class SettingsStore {
public:
    // Opens (or will create) the store at filePath.
    explicit SettingsStore(std::string filePath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The per-user store of this program.
    static SettingsStore& User();
    static std::string DefaultPath();
    // Tests point the per-user store elsewhere (before first use or in between).
    static void SetUserPathForTesting(const std::string& filePath);

    const std::string& FilePath() const;

    // Tests replace the calls that open the settings file for reading and
    // read it (results and errno as the system calls give them); empty
    // functions restore the system calls.
    using OpenFunction = std::function<int(const char* path, int flags)>;
    using ReadFunction = std::function<long(int fd, void* buffer, std::size_t size)>;
    void SetFileFunctionsForTesting(OpenFunction open, ReadFunction read);

    // Reads: nullopt when the key or value is absent or of another type.
    std::optional<std::string> GetString(std::string_view key, std::string_view name) const;
    std::optional<std::uint32_t> GetDword(std::string_view key, std::string_view name) const;
    std::optional<std::vector<std::uint8_t>> GetBinary(std::string_view key, std::string_view name) const;

    std::string GetString(std::string_view key, std::string_view name, std::string_view fallback) const;
    std::uint32_t GetDword(std::string_view key, std::string_view name, std::uint32_t fallback) const;

    // Writes create the key (and its parents). false when the file cannot be written.
    bool SetString(std::string_view key, std::string_view name, std::string_view value);
    bool SetDword(std::string_view key, std::string_view name, std::uint32_t value);
    bool SetBinary(std::string_view key, std::string_view name, const void* data, std::size_t size);

    bool CreateKey(std::string_view key);
    bool KeyExists(std::string_view key) const;
    bool ValueExists(std::string_view key, std::string_view name) const;
    bool DeleteValue(std::string_view key, std::string_view name);     // true when it existed
    bool DeleteKey(std::string_view key);                               // recursive; true when it existed

    // Direct sub-key names and the values of a key, in the order written.
    std::vector<std::string> EnumKeys(std::string_view key) const;
    std::vector<SettingValueInfo> EnumValues(std::string_view key) const;

    // Reads the file when it changed and tells what was wrong with it (kind
    // None when it was read or is absent). The program shows a problem to
    // the user once at start-up; the reads above then see an empty store.
    SettingsProblem LoadProblem() const;

    // Text export of a key and its sub-keys (for problem reports).
    std::string ExportText(std::string_view key) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace plat
