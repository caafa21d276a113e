#pragma once
// The header that frames a trace template file (".tpl"): the counted text
// "Quorbit Trace Template File" and the version 1.0; the trace's column sets
// follow it. Both trace kinds frame their templates this way.

#include <string>

namespace plat { class Archive; }

inline constexpr const char* kTraceTemplateFileKind = "Quorbit Trace Template File";
inline constexpr const char* kNotTraceTemplateFileText = "This is not a trace template file!";
inline constexpr const char* kUnknownTraceTemplateVersionText = "Unknown version of the trace template file!";

// Writes the 36 bytes of the header.
void StoreTraceTemplateHeader(plat::Archive& ar);
// Reads and checks the header: empty when the body may follow, else the
// message that refuses the file. A header cut short is no template file.
std::string LoadTraceTemplateHeader(plat::Archive& ar);
