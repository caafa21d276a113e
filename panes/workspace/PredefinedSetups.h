#pragma once
// The example set-ups and workspaces shipped per bus below the program
// folder's "Example Data/": which are offered (those with a ".pdi"
// description beside them) and their descriptions.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace workspace {

inline constexpr std::size_t kMaxDescriptionBytes = 1999;
inline constexpr const char* kExampleDataFolder = "Example Data/";

// The bus folder of a board's bus type: "PCIX/", "VME/", "P2/", "PCIe/", else "PCI/".
std::string_view ExampleBusFolder(int busType);
// programFolder (with its trailing slash) + "Example Data/" + the bus folder.
std::string ExampleFolder(const std::string& programFolder, int busType);
// The path with its last four characters (dot and extension) replaced by ".pdi".
std::string DescriptionPath(std::string_view examplePath);
// The offered examples of a folder: ".wsp", ".stp", ".ssp" and ".pck" files
// (any case) that have their description, sorted as the list shows them.
std::vector<std::string> ListExamples(const std::string& folder);
// The description's first 1999 bytes (up to a zero byte); nullopt when the
// file cannot be read.
std::optional<std::string> ReadDescription(const std::string& descriptionPath);
// The text shown for a missing description.
std::string MissingDescriptionText(const std::string& descriptionPath);

} // namespace workspace
