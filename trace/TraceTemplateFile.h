#pragma once
// Reading and writing a field template file (".tpl") through the
// document's template serializer, and the path of the default template that
// a live trace reads when it is first shown and writes when its view goes.

#include <functional>
#include <string>

namespace plat { class Archive; }

// The serializer reads or writes the template (header and columns) and
// says whether it succeeded.
using TraceTemplateSerializer = std::function<bool(plat::Archive&)>;

struct CTraceTemplateOutcome {
    enum Result { kDone, kEmpty, kRefused, kFailed };
    Result result = kFailed;
    // The error to report ("Failed to open document.", "Incorrect filename.",
    // "Failed to save document."); empty when the serializer refused the
    // file (it reported that itself) or nothing went wrong.
    std::string error;
    bool Ok() const { return result == kDone; }
};

inline constexpr const char* kTemplateOpenFailedText = "Failed to open document.";
inline constexpr const char* kTemplateBadNameText = "Incorrect filename.";
inline constexpr const char* kTemplateSaveFailedText = "Failed to save document.";

// An empty file loads nothing (kEmpty); a file that cannot be opened or
// read fails with "Failed to open document.".
CTraceTemplateOutcome LoadTraceTemplateFile(const std::string& path, const TraceTemplateSerializer& serialize);
// A file that cannot be created fails with "Incorrect filename.", one that
// cannot be written with "Failed to save document."; the file is replaced
// only once it is written whole.
CTraceTemplateOutcome SaveTraceTemplateFile(const std::string& path, const TraceTemplateSerializer& serialize);

// Templates folder + "$DefaultAnalyzerTrace$" + bus + "_" + sampling mode +
// ".tpl"; empty without a Templates folder or a bus name (no default
// template then).
std::string TraceDefaultTemplatePath(const std::string& templatesFolder, const std::string& busName,
                                     const std::string& samplingModeName);
