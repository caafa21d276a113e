#include "app/FileDialogFilters.h"

#include "resources/StringTable.h"

namespace app {

namespace {
const DocTypeInfo* FindType(const std::vector<DocTypeInfo>& types, res::Id id) {
    for (const DocTypeInfo& t : types)
        if (t.id == id) return &t;
    return nullptr;
}
} // namespace

void CFileDialogFilters::AddType(const DocTypeInfo& type, bool preselect) {
    if (type.filterName.empty() || type.extension.empty()) return;
    std::string pattern = "*" + type.extension;
    const std::size_t semi = type.filterName.find(';');
    if (semi != std::string::npos) {
        const std::size_t close = type.filterName.find(')');
        if (close != std::string::npos && close > semi) pattern += type.filterName.substr(semi, close - semi);
        else if (close == std::string::npos) pattern += type.filterName.substr(semi);
    }
    Add(type.filterName, pattern);
    if (preselect) {
        defaultExt_ = type.extension.substr(1);
        preselected_ = static_cast<int>(filters_.size());
    }
}

CFileDialogFilters CFileDialogFilters::Build(const std::vector<DocTypeInfo>& types, res::Id docType,
                                             res::Id secondDocType) {
    CFileDialogFilters f;
    const std::string allFiles(res::LoadString(res::IDS_ALLFILTER));
    if (const DocTypeInfo* type = docType ? FindType(types, docType) : nullptr) {
        const DocTypeInfo* second = secondDocType ? FindType(types, secondDocType) : nullptr;
        if (second) f.Add("Analyzer Trace Files (*.trc;*.str)", "*.trc;*.str");
        f.AddType(*type, true);
        if (second) f.AddType(*second, true);
        f.Add(allFiles, "*.*");
        return f;
    }
    // The Open dialog starts on every file the program opens, whatever the
    // last dialog ended on: a remembered "Text Files" would hide the traces.
    f.Add(kAllProgramFiles, {});
    f.Add(allFiles, "*.*");
    std::vector<std::string> excluded;
    for (res::Id id : {res::IDR_EXERCISER, res::IDR_EXERCISER_DEBUG, res::IDR_WORKSPACE})
        if (const DocTypeInfo* t = FindType(types, id)) excluded.push_back(t->fileNewName);
    bool first = true;
    for (const DocTypeInfo& t : types) {
        bool skip = false;
        for (const std::string& name : excluded) skip |= (t.fileNewName == name);
        if (skip) continue;
        const std::size_t before = f.filters_.size();
        f.AddType(t, first);
        if (f.filters_.size() != before) first = false;
    }
    f.Add("Bus Scan Data Files (*.bsd)", "*.bsd");
    std::string all;
    for (std::size_t i = 2; i < f.filters_.size(); ++i) all += (all.empty() ? "" : ";") + f.filters_[i].pattern;
    f.filters_[0].pattern = all;
    f.preselected_ = 1;
    f.fixedStart_ = true;
    return f;
}

int CFileDialogFilters::InitialIndex(int rememberedIndex) const {
    if (!fixedStart_ && rememberedIndex >= 1 && rememberedIndex <= static_cast<int>(filters_.size())) return rememberedIndex;
    return preselected_ ? preselected_ : 1;
}

} // namespace app
