/*
 * Finds the example files for a bus type and reads their descriptions. ExampleFolder gives the
 * folder that ListExamples scans, and DescriptionPath links each example to the text that
 * ReadDescription loads. When that yields nothing, MissingDescriptionText supplies a text to show
 * instead.
 */
#include "panes/workspace/PredefinedSetups.h"

#include "platform/Files.h"
#include "platform/Text.h"

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <system_error>

namespace workspace {

std::string_view ExampleBusFolder(int busType)
{
    switch (busType) {
    case 1: return "PCIX/";
    case 2: return "VME/";
    case 3: return "P2/";
    case 4: return "PCIe/";
    default: return "PCI/";
    }
}

std::string ExampleFolder(const std::string& programFolder, int busType)
{
    std::string folder = programFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + kExampleDataFolder + std::string(ExampleBusFolder(busType));
}

std::string DescriptionPath(std::string_view examplePath)
{
    // "VME/Test.wsp" becomes "VME/Test.pdi". A path shorter than four characters leaves just
    // ".pdi".
    const std::string_view stem = examplePath.size() >= 4 ? examplePath.substr(0, examplePath.size() - 4) : std::string_view();
    return std::string(stem) + ".pdi";
}

std::vector<std::string> ListExamples(const std::string& folder)
{
    std::vector<std::string> names;
    for (const char* ext : {".wsp", ".stp", ".ssp", ".pck"}) {
        for (const std::string& name : plat::ListFolder(folder)) {
            // A name of four characters or fewer would be an extension without a stem, so it is
            // passed over.
            if (!plat::EqualsNoCase(plat::ExtensionOf(name), ext) || name.size() <= 4)
                continue;
            // With an error code, a failed file query does not throw; the entry simply counts as
            // no file and is left out.
            std::error_code ec;
            if (!std::filesystem::is_regular_file(plat::JoinPath(folder, name), ec))
                continue;
            if (std::filesystem::is_regular_file(DescriptionPath(plat::JoinPath(folder, name)), ec))
                names.push_back(name);
        }
    }
    // The list box keeps its entries sorted without regard to case.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return plat::ToLower(a) < plat::ToLower(b); });
    return names;
}

std::optional<std::string> ReadDescription(const std::string& descriptionPath)
{
    std::FILE* in = plat::OpenRegularFileStream(descriptionPath);
    if (!in)
        return std::nullopt;
    std::string text(kMaxDescriptionBytes, '\0');
    // The buffer is cut to the bytes really read, so a short file leaves no padding and a longer
    // one is truncated.
    text.resize(std::fread(text.data(), 1, text.size(), in));
    std::fclose(in);
    if (const std::size_t zero = text.find('\0'); zero != std::string::npos)
        text.resize(zero);
    return text;
}

std::string MissingDescriptionText(const std::string& descriptionPath)
{
    return "<Cannot find the predefined setup information file>\n\n<" + descriptionPath + ">";
}

} // namespace workspace
