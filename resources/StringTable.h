#pragma once
// The string table: texts by identifier. Command strings hold the status bar
// prompt and, after a line feed, the tooltip. Document type strings hold
// seven fields separated by line feeds (see DocString).

#include "resources/ResourceIds.h"

#include <string>
#include <string_view>

namespace res {

// The text of an identifier; empty when the table has none.
std::string_view LoadString(Id id);
bool HasString(Id id);

// Field index of a line-feed separated string (empty when absent).
std::string StringField(Id id, int index);

// Fields of a document type's string.
enum class DocString { WindowTitle = 0, DocName, FileNewName, FilterName, FilterExt, RegFileTypeId, RegFileTypeName };
std::string DocTypeString(Id docType, DocString field);

// Status bar prompt and tooltip of a command string.
std::string CommandPrompt(Id command);
std::string CommandTooltip(Id command);

} // namespace res
