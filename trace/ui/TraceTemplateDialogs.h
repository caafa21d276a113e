#pragma once
// The field template commands of both trace views: the file dialog of Load
// and Save Template (the Templates folder, ".tpl"), and the reading or
// writing of the file with its error shown in a box.

#include "trace/TraceTemplateFile.h"

#include <string>

class QWidget;

// Asks for a template file; path is the proposal and, when accepted, the
// choice. Loading needs an existing file, saving only an existing folder.
bool PromptTraceTemplateFile(QWidget* parent, std::string& path, bool open);
// Reads (load) or writes the template through the serializer; a failure is
// reported in a box. True when the template was read or written.
bool RunTraceTemplateFile(QWidget* parent, const std::string& path, bool load,
                          const TraceTemplateSerializer& serialize);
