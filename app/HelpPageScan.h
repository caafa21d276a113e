#pragma once
// What the help needs of one page of the HTML manual: its title, its index
// keywords (<meta name="keywords" content="a; b">), its text for the
// full-text search and its links with the depth of the lists around them
// (the contents page's nested <ul> lists give the Contents tree).

#include <string>
#include <string_view>
#include <vector>

namespace app {

struct HelpPageLink {
    std::string href;   // as written, entities decoded
    std::string text;   // the link's text, blanks collapsed
    int listDepth = 0;  // open <ul>/<ol> lists around it
};

struct HelpPageScan {
    std::string title;
    std::vector<std::string> keywords;
    std::string text;   // the body's words, blanks collapsed, no markup
    std::vector<HelpPageLink> links;
};

// Scans any text as HTML; never fails. Markup it does not know is skipped,
// a tag left open at the end is dropped.
HelpPageScan ScanHelpPage(std::string_view html);

} // namespace app
