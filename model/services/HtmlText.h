#pragma once
// Text that goes into the markup of an HTML tooltip.

#include <string>
#include <string_view>

namespace services {

// The text with &, <, >, " and ' written as character references.
std::string HtmlEscape(std::string_view text);

} // namespace services
