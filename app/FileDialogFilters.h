#pragma once
// The filter list of the program's file dialog.

#include "app/DocTypeInfo.h"

#include <string>
#include <vector>

namespace app {

struct FileFilter {
    std::string name;      // shown text, e.g. "Analyzer Setup Files (*.stp)"
    std::string pattern;   // ';'-separated patterns, e.g. "*.stp"
};

class CFileDialogFilters {
public:
    // The first filter of the dialog without a document type: the patterns of all the others but "All Files".
    static constexpr const char* kAllProgramFiles = "All Quorbit5 files";

    // docType / secondDocType: 0 for none. types: the registered document
    // types in registration order.
    static CFileDialogFilters Build(const std::vector<DocTypeInfo>& types, res::Id docType, res::Id secondDocType);

    const std::vector<FileFilter>& Filters() const { return filters_; }
    const std::string& DefaultExtension() const { return defaultExt_; }   // without the dot
    int PreselectedIndex() const { return preselected_; }                 // 1-based; 0 none
    // The filter to preselect given the remembered index (0: none remembered);
    // the dialog without a document type always starts on its first filter.
    int InitialIndex(int rememberedIndex) const;

private:
    void AddType(const DocTypeInfo& type, bool preselect);
    void Add(std::string name, std::string pattern) { filters_.push_back({std::move(name), std::move(pattern)}); }

    std::vector<FileFilter> filters_;
    std::string defaultExt_;
    int preselected_ = 0;
    bool fixedStart_ = false;
};

} // namespace app
