/*
 * Writes a settings key with its values and sub-keys as registry text. ExportRegistryKey splits
 * the key text into root and sub-key, and ExportRegistryKeyToFile lets FormatRegistryTree build
 * the whole text in memory before the output is opened. The file is then written in one pass,
 * through a replaceable write function that is shared by the whole process, and removed if writing
 * or closing fails.
 */
#include "crashreport/RegistryExport.h"

#include "platform/SettingsStore.h"
#include "platform/Text.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace crash {

namespace {

struct RootName {
    RegistryRoot root;
    const char* longName;
    const char* shortName;
};

// The order matters: a prefix that fits several names takes the first row, so "HKEY_" means
// ClassesRoot and "HKEY_CURRENT_" means CurrentUser.
constexpr RootName kRoots[] = {
    {RegistryRoot::ClassesRoot, "HKEY_CLASSES_ROOT", "HKCR"},
    {RegistryRoot::CurrentUser, "HKEY_CURRENT_USER", "HKCU"},
    {RegistryRoot::LocalMachine, "HKEY_LOCAL_MACHINE", "HKLM"},
    {RegistryRoot::CurrentConfig, "HKEY_CURRENT_CONFIG", "HKCC"},
    {RegistryRoot::Users, "HKEY_USERS", "HKU"},
    {RegistryRoot::PerformanceData, "HKEY_PERFORMANCE_DATA", "HKPD"},
    {RegistryRoot::DynData, "HKEY_DYN_DATA", "HKDD"},
};

// A function-local static is built on first use, so the hook is ready however early it is called.
// It holds no function by default, which WriteAllWith takes as the sign to use write(2).
RegistryWriteFunction& WriteHook()
{
    static RegistryWriteFunction hook;
    return hook;
}

// A write may take only part of the text, so the loop goes on from the bytes already done. A
// result of zero counts as failure, since repeating it might never end.
bool WriteAllWith(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const long n = WriteHook() ? WriteHook()(fd, text.data() + done, text.size() - done)
                                   : static_cast<long>(::write(fd, text.data() + done, text.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The given text may be shorter than the name but not longer; an empty text would fit every name
// and is refused.
bool PrefixMatches(std::string_view text, const char* name)
{
    const std::string_view full(name);
    return !text.empty() && text.size() <= full.size() && plat::EqualsNoCase(full.substr(0, text.size()), text);
}

void AppendHexBytes(std::string& out, const std::uint8_t* data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        out += plat::Format("%02x", data[i]);
        if (i + 1 < size) out += ',';
        // i counts from zero, so the first break follows the 17th byte and its comma. With exactly
        // 17 bytes there is no comma, and the value line's own CR LF comes right after this one.
        if (i % 16 == 0 && i != 0) out += "\r\n";
    }
}

void AppendValueLine(std::string& out, const plat::SettingsStore& store, const std::string& key,
                     const plat::SettingValueInfo& value)
{
    out += '"';
    out += value.name;
    out += '"';
    // The test stands before the switch so that a hidden value is not even read from the store.
    if (IsSecretValueName(value.name)) {
        out += "=\"<hidden>\"\r\n";
        return;
    }
    switch (value.type) {
    case plat::SettingType::String: {
        out += "=\"";
        // The unsigned type keeps a byte such as 0xC3 at two digits, "\c3"; as a negative char it
        // would be widened to "\ffffffc3". A value that can no longer be read is written as an
        // empty text.
        for (unsigned char c : store.GetString(key, value.name).value_or("")) {
            if (c == '\\' || c == '"') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c < 0x20 || c > 0x7E) {
                out += plat::Format("\\%02x", c);
            } else {
                out += static_cast<char>(c);
            }
        }
        out += '"';
        break;
    }
    case plat::SettingType::Dword:
        out += plat::Format("=dword:%08x", store.GetDword(key, value.name).value_or(0));
        break;
    case plat::SettingType::Binary: {
        out += "=hex:";
        const std::vector<std::uint8_t> bytes = store.GetBinary(key, value.name).value_or(std::vector<std::uint8_t>{});
        AppendHexBytes(out, bytes.data(), bytes.size());
        break;
    }
    }
    out += "\r\n";
}

} // namespace

RegistryRoot ParseRegistryRoot(std::string_view rootText)
{
    // All long names are tried before any short one: "HK" already fits a long name, while "HKCU"
    // fits none and is found in the second pass.
    for (const RootName& r : kRoots)
        if (PrefixMatches(rootText, r.longName)) return r.root;
    for (const RootName& r : kRoots)
        if (PrefixMatches(rootText, r.shortName)) return r.root;
    return RegistryRoot::None;
}

const char* RegistryRootLongName(RegistryRoot root)
{
    for (const RootName& r : kRoots)
        if (r.root == root) return r.longName;
    return "UNKNOWN";
}

bool IsSecretValueName(std::string_view name)
{
    const std::string lower = plat::ToLower(name);
    for (const char* word : {"password", "secret", "token", "credential"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

// Appends to out, and returns false before adding anything when the key is missing. The recursion
// passes parentPath on unchanged because key holds the full path below the root: "Software\A" with
// child "B" becomes "Software\A\B".
bool FormatRegistryTree(const plat::SettingsStore& store, std::string_view parentPath, std::string_view subKey,
                        std::string& out)
{
    const std::string key(subKey);
    if (!store.KeyExists(key)) return false;
    std::string fullPath(parentPath);
    fullPath += '\\';
    fullPath += key;
    out += "\r\n[" + fullPath + "]\r\n";
    for (const plat::SettingValueInfo& value : store.EnumValues(key)) AppendValueLine(out, store, key, value);
    for (const std::string& child : store.EnumKeys(key)) {
        // A sub-key that vanished meanwhile is skipped, as one that fails to enumerate.
        std::string block;
        if (FormatRegistryTree(store, parentPath, key + "\\" + child, block)) out += block;
    }
    return true;
}

bool ExportRegistryKeyToFile(RegistryRoot root, std::string_view subKey, const std::string& outputPath,
                             const plat::SettingsStore& store)
{
    if (root == RegistryRoot::None || subKey.empty() || outputPath.empty()) return false;
    // Only the current user's settings live in the store.
    if (root != RegistryRoot::CurrentUser) return false;
    std::string text = "REGEDIT4\r\n";
    if (!FormatRegistryTree(store, RegistryRootLongName(root), subKey, text)) {
        ::unlink(outputPath.c_str());   // the file is made anew: an old one does not outlive a failure
        return false;
    }
    // Mode 0600 lets only the owner read the exported settings; it applies when the file is
    // created, not to one that already exists.
    const int fd = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = WriteAllWith(fd, text);
    // Some file systems report a failed write only at close, so its result counts too.
    if (::close(fd) != 0) ok = false;
    if (!ok) ::unlink(outputPath.c_str());
    return ok;
}

bool ExportRegistryKey(std::string_view keyText, const std::string& outputPath, const plat::SettingsStore& store)
{
    if (keyText.empty() || outputPath.empty()) return false;
    // Only the first backslash splits: "HKCU\Software\A" gives root "HKCU" and sub-key
    // "Software\A". A text ending at that backslash leaves an empty sub-key, which
    // ExportRegistryKeyToFile refuses.
    const std::size_t slash = keyText.find('\\');
    if (slash == std::string_view::npos) return false;
    const RegistryRoot root = ParseRegistryRoot(keyText.substr(0, slash));
    if (root == RegistryRoot::None) return false;
    return ExportRegistryKeyToFile(root, keyText.substr(slash + 1), outputPath, store);
}

bool ExportRegistryKey(std::string_view keyText, const std::string& outputPath)
{
    return ExportRegistryKey(keyText, outputPath, plat::SettingsStore::User());
}

void SetRegistryWriteFunctionForTesting(RegistryWriteFunction write)
{
    WriteHook() = std::move(write);
}

} // namespace crash
