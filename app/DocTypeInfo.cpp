#include "app/DocTypeInfo.h"

#include "resources/StringTable.h"

namespace app {

DocTypeInfo DocTypeFromStrings(res::Id id) {
    using res::DocString;
    DocTypeInfo info;
    info.id = id;
    info.docName = res::DocTypeString(id, DocString::DocName);
    info.fileNewName = res::DocTypeString(id, DocString::FileNewName);
    info.filterName = res::DocTypeString(id, DocString::FilterName);
    info.extension = res::DocTypeString(id, DocString::FilterExt);
    info.fileTypeId = res::DocTypeString(id, DocString::RegFileTypeId);
    info.fileTypeName = res::DocTypeString(id, DocString::RegFileTypeName);
    return info;
}

std::vector<DocTypeInfo> ProgramDocTypes() {
    std::vector<DocTypeInfo> types;
    for (res::Id id = res::kFirstDocType; id <= res::kLastDocType; ++id) types.push_back(DocTypeFromStrings(id));
    return types;
}

} // namespace app
