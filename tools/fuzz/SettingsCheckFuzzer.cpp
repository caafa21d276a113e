// The settings store's account of its file: whatever the file holds, it
// must not crash, must never call a file it read keys from damaged, and
// must call damaged every non-empty file whose first line is not the
// store's.

#include "FuzzSupport.h"

#include "platform/SettingsStore.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string path = qbfuzz::WriteTempFile("settings.reg", text.data(), text.size());
    plat::SettingsStore store(path);
    const plat::SettingsProblem problem = store.LoadProblem();
    using Kind = plat::SettingsProblem::Kind;
    if (problem.kind != Kind::None && problem.kind != Kind::Damaged) std::abort();   // a plain small file
    if (problem.kind == Kind::Damaged && !store.EnumKeys("").empty()) std::abort();
    std::string first = text.substr(0, text.find('\n'));
    if (!first.empty() && first.back() == '\r') first.pop_back();
    if (!text.empty() && first != "QUORBIT5 SETTINGS 1" && problem.kind != Kind::Damaged) std::abort();
    if ((problem.kind == Kind::None) != problem.text.empty()) std::abort();
    return 0;
}
