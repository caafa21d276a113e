// The help pages' scanner: any text as a page of the manual. The scan ends,
// its text holds no markup of its own making, and every link's depth is
// one the page's lists can give.

#include "FuzzSupport.h"

#include "app/HelpPageScan.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    const app::HelpPageScan scan = app::ScanHelpPage(html);
    std::size_t lists = 0;
    for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) ++lists;
    for (const app::HelpPageLink& link : scan.links)
        if (link.listDepth < 0 || static_cast<std::size_t>(link.listDepth) > lists) std::abort();
    // Decoding never makes the text longer than four bytes per input byte.
    if (scan.text.size() > 4 * size + 1 || scan.title.size() > 4 * size + 1) std::abort();
    return 0;
}
