/*
 * Turns one HTML page into its title, keywords, plain text and links in a single forward pass,
 * without building a tree. The main loop hops from one '<' to the next; the characters between two
 * tags form a run that is decoded and added to the title or the text, and also to the open link,
 * before the tag itself is handled. TagEnd finds where a tag stops, ParseTag splits it into name
 * and attributes, and the tag then changes the flags that decide where the next run goes. Blanks
 * are collapsed last, so the steps before may add spaces freely.
 */
#include "app/HelpPageScan.h"

#include "platform/Text.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace app {

namespace {

// The cast matters for bytes above 0x7F, as in UTF-8 text: std::tolower is undefined for negative
// values other than EOF.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string LowerText(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = Lower(c);
    return out;
}

// A code point a page may not hold becomes U+FFFD.
void AppendPageUtf8(std::string& out, std::uint32_t cp) {
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    plat::AppendUtf8(out, cp);
}

// Decodes the character references of a text ("&amp;", "&#62;", "&#x3E;");
// one it does not know stays as written.
std::string DecodeEntities(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        const std::size_t semi = s.find(';', i + 1);
        // An '&' with no ';' within the next ten characters is plain text. The longest useful
        // reference, such as "&#x10FFFF;", has its ';' nine characters on and still fits.
        if (semi == std::string_view::npos || semi - i > 10) {
            out += s[i];
            continue;
        }
        const std::string_view name = s.substr(i + 1, semi - i - 1);
        bool known = true;
        if (name == "amp") out += '&';
        else if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else if (name == "nbsp") out += ' ';
        else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            std::uint32_t cp = 0;
            // A reference without digits, such as "&#x;", counts as unknown and stays as written.
            known = !digits.empty();
            for (char c : digits) {
                const bool ok = hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c));
                if (!ok) { known = false; break; }
                const std::uint32_t v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (Lower(c) - 'a' + 10);
                cp = cp * (hex ? 16 : 10) + v;
                // Once pinned to 0x110000, the next digit gives at most 0x1100000F, which fits 32
                // bits and is pinned again. AppendPageUtf8 then writes U+FFFD for it.
                if (cp > 0x10FFFF) cp = 0x110000;   // stays out of range, no overflow
            }
            if (known) AppendPageUtf8(out, cp);
        } else {
            known = false;
        }
        // Only the '&' is copied here, and the scan goes on with the next character. So a real
        // reference inside the rejected stretch is still found: "&x&lt;" becomes "&x<".
        if (!known) {
            out += s[i];
            continue;
        }
        i = semi;
    }
    return out;
}

// Words separated by one blank, none at the ends.
std::string Collapse(std::string_view s) {
    std::string out;
    bool blank = false;
    for (char c : s) {
        if (IsBlank(c)) {
            // A blank is only remembered here and written when the next word starts. That drops
            // blanks at the end, and the test for an empty result drops those at the start.
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

struct Tag {
    std::string name;   // lower case, without '/'
    bool closing = false;
    std::vector<std::pair<std::string, std::string>> attributes;   // names lower case, values decoded
    std::string Attribute(std::string_view wanted) const {
        // The first attribute of that name wins. A missing attribute and an empty one both give
        // "", so a caller that must tell them apart has to look through the list itself, as the
        // link code in ScanHelpPage does.
        for (const auto& [n, v] : attributes)
            if (n == wanted) return v;
        return {};
    }
};

// The tag between '<' and '>' (exclusive).
Tag ParseTag(std::string_view body) {
    Tag tag;
    std::size_t i = 0;
    if (i < body.size() && body[i] == '/') {
        tag.closing = true;
        ++i;
    }
    while (i < body.size() && !IsBlank(body[i]) && body[i] != '/') tag.name += Lower(body[i++]);
    // Each pass takes one attribute, with or without a value, and moves forward by at least one
    // character, so the loop ends on malformed tags too. A stray '=' yields an empty name and is
    // dropped below.
    while (i < body.size()) {
        while (i < body.size() && (IsBlank(body[i]) || body[i] == '/')) ++i;
        std::string name;
        while (i < body.size() && !IsBlank(body[i]) && body[i] != '=' && body[i] != '/') name += Lower(body[i++]);
        while (i < body.size() && IsBlank(body[i])) ++i;
        std::string value;
        if (i < body.size() && body[i] == '=') {
            ++i;
            while (i < body.size() && IsBlank(body[i])) ++i;
            if (i < body.size() && (body[i] == '"' || body[i] == '\'')) {
                const char quote = body[i++];
                const std::size_t end = body.find(quote, i);
                // If the closing quote is missing, the value runs to the end of the tag.
                const std::size_t stop = end == std::string_view::npos ? body.size() : end;
                value = std::string(body.substr(i, stop - i));
                i = stop == body.size() ? stop : stop + 1;
            } else {
                while (i < body.size() && !IsBlank(body[i])) value += body[i++];
            }
        }
        // The value is decoded only after it has been cut out, so a "&quot;" inside it cannot end
        // it early.
        if (!name.empty()) tag.attributes.emplace_back(std::move(name), DecodeEntities(value));
    }
    return tag;
}

// The end of the tag that starts at '<' at position start: the position of
// its '>' outside quotes, or npos.
std::size_t TagEnd(std::string_view html, std::size_t start) {
    // Holds the quote character that opened the value, or 0 outside one. Only the same character
    // closes it, so the '>' in title="a > b" does not end the tag, nor does an apostrophe inside
    // double quotes end the value.
    char quote = 0;
    for (std::size_t i = start + 1; i < html.size(); ++i) {
        const char c = html[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            // Quotes count only inside attribute values (after '=').
            std::size_t j = i;
            while (j > start && IsBlank(html[j - 1])) --j;
            if (j > start && html[j - 1] == '=') quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return std::string_view::npos;
}

// Tags that part words even when the source has no blank between them: "<li>One</li><li>Two</li>"
// must not become "OneTwo". Inline tags such as <b> are left out because they may stand in the
// middle of a word.
bool IsBlockTag(const std::string& name) {
    static constexpr std::string_view kBlocks[] = {"p", "br", "div", "li", "ul", "ol", "h1", "h2", "h3", "h4",
                                                   "h5", "h6", "tr", "td", "th", "table", "dt", "dd", "pre",
                                                   "title", "hr", "blockquote", "body", "head"};
    for (std::string_view b : kBlocks)
        if (name == b) return true;
    return false;
}

} // namespace

HelpPageScan ScanHelpPage(std::string_view html) {
    HelpPageScan scan;
    std::string text, title, linkText;
    bool inTitle = false, inLink = false, skipping = false;
    std::string skipUntil;   // "script" or "style"
    HelpPageLink link;
    int depth = 0;
    std::size_t i = 0;
    std::size_t runStart = 0;   // start of the character run not yet taken

    // Adds the run from runStart up to end to wherever the current flags point; script and style
    // content is dropped. It does not move runStart, so each path that steps over markup must set
    // it, or the markup would end up in the text.
    const auto takeRun = [&](std::size_t end) {
        if (end <= runStart || skipping) return;
        const std::string decoded = DecodeEntities(html.substr(runStart, end - runStart));
        if (inTitle) title += decoded;
        else text += decoded;
        if (inLink) linkText += decoded;
    };

    while (i < html.size()) {
        if (html[i] != '<') {
            ++i;
            continue;
        }
        // The run before a tag belongs to the state before it, so it is taken before the tag
        // changes any flag.
        takeRun(i);
        // Tested before TagEnd because a comment may contain '>' and ends only at "-->". One that
        // is never closed drops the rest of the page.
        if (html.compare(i, 4, "<!--") == 0) {
            const std::size_t end = html.find("-->", i + 4);
            i = end == std::string_view::npos ? html.size() : end + 3;
            runStart = i;
            continue;
        }
        const std::size_t end = TagEnd(html, i);
        if (end == std::string_view::npos) {
            i = runStart = html.size();   // a tag left open: dropped with the rest
            break;
        }
        const Tag tag = ParseTag(html.substr(i + 1, end - i - 1));
        i = runStart = end + 1;
        if (skipping) {
            if (tag.closing && tag.name == skipUntil) skipping = false;
            continue;
        }
        if (tag.name == "script" || tag.name == "style") {
            if (!tag.closing) {
                skipping = true;
                skipUntil = tag.name;
            }
            continue;
        }
        if (IsBlockTag(tag.name)) {
            text += ' ';
            if (inLink) linkText += ' ';
        }
        if (tag.name == "title") {
            inTitle = !tag.closing;
        } else if (tag.name == "ul" || tag.name == "ol") {
            // A surplus closing tag leaves the depth at 0 instead of making it negative, so the
            // links after it keep a usable depth.
            depth += tag.closing ? (depth > 0 ? -1 : 0) : 1;
        } else if (tag.name == "meta" && !tag.closing) {
            if (LowerText(tag.Attribute("name")) == "keywords") {
                const std::string content = tag.Attribute("content");
                std::size_t from = 0;
                // The '<=' lets the part after the last ';' be read as well. "PCI; link;" gives
                // "PCI", "link" and an empty part, which is not stored.
                while (from <= content.size()) {
                    std::size_t semi = content.find(';', from);
                    if (semi == std::string::npos) semi = content.size();
                    std::string word = Collapse(content.substr(from, semi - from));
                    if (!word.empty()) scan.keywords.push_back(std::move(word));
                    from = semi + 1;
                }
            }
        } else if (tag.name == "a") {
            if (inLink) {   // an open link ends where the next one starts, or at </a>
                link.text = Collapse(linkText);
                scan.links.push_back(link);
                inLink = false;
            }
            if (!tag.closing) {
                // An anchor without href only marks a place and is no link, while an empty href
                // still makes one, so the presence of the attribute is tested, not its value.
                bool hasHref = false;
                for (const auto& attribute : tag.attributes) hasHref |= attribute.first == "href";
                if (hasHref) {
                    link = HelpPageLink{tag.Attribute("href"), {}, depth};
                    linkText.clear();
                    inLink = true;
                }
            }
        }
    }
    // Text after the last tag has no '<' to trigger it, so it is taken here, before a link still
    // open is stored with its text.
    takeRun(html.size());
    if (inLink) {
        link.text = Collapse(linkText);
        scan.links.push_back(link);
    }
    scan.title = Collapse(title);
    scan.text = Collapse(text);
    return scan;
}

} // namespace app
