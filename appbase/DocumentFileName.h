#pragma once
// The file name proposed when a document without a path is saved.

#include <string>
#include <string_view>

namespace app {

// The title cut before its first character of "-:#%;/\", plus the extension
// (with its dot; none when empty).
std::string ProposeDocumentFileName(std::string_view title, std::string_view extension);

} // namespace app
