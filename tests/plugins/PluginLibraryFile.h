#pragma once
// What a plug-in library file offers and needs, read from its ELF dynamic
// section: the symbols it exports and the libraries it names.

#include <string>
#include <vector>

namespace simtest {

struct LibraryFileInfo {
    bool ok = false;
    std::string error;
    std::vector<std::string> exported;   // defined global or weak symbols of default or protected visibility
    std::vector<std::string> needed;     // DT_NEEDED entries
};

LibraryFileInfo ReadLibraryFile(const std::string& path);

// A simulator plug-in exports only GetSimInterface and names no Qt library.
void ExpectOnlySimInterfaceAndNoQt(const std::string& path);

} // namespace simtest
