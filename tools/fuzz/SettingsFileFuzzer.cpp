// The settings store's file: whatever it holds, opening and reading every
// key and value must not crash, and writing a new value must keep every
// value that was read (a file that cannot be read is set aside, not lost).

#include "FuzzSupport.h"

#include "platform/Files.h"
#include "platform/SettingsStore.h"
#include "platform/Text.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Values = std::map<std::string, std::string>;

void Collect(const plat::SettingsStore& store, const std::string& key, Values& out, int depth)
{
    if (depth > 32) return;
    for (const plat::SettingValueInfo& v : store.EnumValues(key)) {
        std::string value;
        switch (v.type) {
        case plat::SettingType::String: value = "s:" + store.GetString(key, v.name).value_or("?"); break;
        case plat::SettingType::Dword: value = "d:" + std::to_string(store.GetDword(key, v.name).value_or(0)); break;
        case plat::SettingType::Binary: {
            const auto b = store.GetBinary(key, v.name).value_or(std::vector<std::uint8_t>{});
            value = "b:" + std::string(b.begin(), b.end());
            break;
        }
        }
        // Names match without regard to case.
        out.emplace(plat::ToLower(key + "|" + v.name), value);
    }
    for (const std::string& sub : store.EnumKeys(key))
        Collect(store, key.empty() ? sub : key + "\\" + sub, out, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    const std::string path = qbfuzz::WriteTempFile("settings.reg", data, size);
    plat::RemoveFile(path + ".bad");
    Values before;
    {
        plat::SettingsStore store(path);
        Collect(store, "", before, 0);
        (void)store.ExportText("Software");
        if (!store.SetDword("Fuzz\\Written", "Count", 42)) std::abort();
    }
    plat::SettingsStore reopened(path);
    Values after;
    Collect(reopened, "", after, 0);
    if (after.erase("fuzz\\written|count") != 1) std::abort();
    // Nothing that was read is lost, bar a value the new one replaced.
    for (const auto& [name, value] : before) {
        if (name == "fuzz\\written|count") continue;
        auto it = after.find(name);
        if (it == after.end() || it->second != value) std::abort();
    }
    return 0;
}
