#pragma once
// What the file dialog and the desktop registration need of a document type.

#include "resources/ResourceIds.h"

#include <string>
#include <vector>

namespace app {

struct DocTypeInfo {
    res::Id id = 0;
    std::string docName;
    std::string fileNewName;
    std::string filterName;
    std::string extension;       // with the dot
    std::string fileTypeId;
    std::string fileTypeName;
};

// The ten document types in registration order, from the string table.
std::vector<DocTypeInfo> ProgramDocTypes();
DocTypeInfo DocTypeFromStrings(res::Id id);

} // namespace app
