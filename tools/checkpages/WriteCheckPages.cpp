// Writes one help page per protocol check topic, "<topic>.htm", into the
// folder given: the check's name as the title, its bus and group, and its
// description. Checks that share a topic (one check per lane under the
// check of the link) are named on the page of the first. "checks.html"
// lists the pages by bus and group.
#include "model/pcie/PcieProtocolRules.h"
#include "model/services/ProtocolRuleTree.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// A null text gives an empty string. Each character is replaced on its own, so the ampersand of an
// entity just written is not escaped again: "a<b" becomes "a&lt;b".
std::string Escaped(const char* text) {
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += *p;
        }
    }
    return out;
}

// What one help page shows. The rule is the first record met with the topic. The record pointers
// refer into the rule trees, which must outlive the pages; bus and group are copies.
struct Page {
    std::string bus, group;
    const ProtocolRuleRecord* rule;
    std::vector<const ProtocolRuleRecord*> sharing;   // further checks of the topic
};

// A topic of checks of two buses is an error.
void Collect(const ProtocolRuleRecord* root, const std::string& bus, std::map<int, Page>& pages,
             std::vector<int>& order, bool& ok) {
    // Walks siblings in the loop and children by recursion, so the depth of the calls follows the
    // depth of the tree and not the length of a list. A lambda cannot name itself, hence the self
    // parameter. The group is the name of the direct parent, and empty at the top level.
    const auto visit = [&](const ProtocolRuleRecord* node, const std::string& group, auto& self) -> void {
        for (; node; node = node->next) {
            if (node->helpTopic != 0) {
                // emplace leaves an existing entry alone, so the first record of a topic keeps the
                // page and its group. The order list takes a topic at that first meeting only,
                // which preserves the tree order that the map, sorted by number, loses.
                auto [it, added] = pages.emplace(node->helpTopic, Page{bus, group, node, {}});
                if (added) order.push_back(node->helpTopic);
                if (!added && it->second.bus != bus) {
                    std::fprintf(stderr, "help topic %d of \"%s\" (%s) is also \"%s\" (%s)\n", node->helpTopic,
                                 node->name, bus.c_str(), it->second.rule->name, it->second.bus.c_str());
                    // The walk goes on after a clash, so one run reports every clash; main stops
                    // once all trees are collected.
                    ok = false;
                } else if (!added && it->second.rule != node) {
                    // The same record can be reached again when trees share it. Neither the page's
                    // own record nor one already in the list is added, so no name appears twice
                    // because of that.
                    bool known = false;
                    for (const ProtocolRuleRecord* other : it->second.sharing) known = known || other == node;
                    if (!known) it->second.sharing.push_back(node);
                }
            }
            if (node->child) self(node->child, node->name ? node->name : "", self);
        }
    };
    visit(root, "", visit);
}

bool Write(const std::string& folder, int topic, const Page& page) {
    const std::string path = folder + "/" + std::to_string(topic) + ".htm";
    // The page is built under a temporary name and renamed when complete, so a failed write leaves
    // an earlier page as it was. The inner block closes the stream before the rename.
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        const std::string name = Escaped(page.rule->name);
        out << "<html>\n<head>\n<title>" << name << "</title>\n</head>\n<body>\n<h1>" << name << "</h1>\n"
            << "<p>A check of the <a href=\"protocolchecker.html\">protocol checker</a> on " << Escaped(page.bus.c_str());
        if (!page.group.empty()) out << ", group <b>" << Escaped(page.group.c_str()) << "</b>";
        out << ".</p>\n<p>" << Escaped(page.rule->description);
        // The reference is optional and continues the description's paragraph, with no separator
        // put between them.
        if (page.rule->reference) out << Escaped(page.rule->reference);
        out << "</p>\n";
        if (!page.sharing.empty()) {
            out << "<p>The same check, one for each of:</p>\n<ul>\n";
            for (const ProtocolRuleRecord* other : page.sharing) out << "<li>" << Escaped(other->name) << "</li>\n";
            out << "</ul>\n";
        }
        out << "</body>\n</html>\n";
        // A stream keeps its error state, so this one test also catches a file that did not open
        // and any write that failed before.
        if (!out.flush()) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// The checks of each bus by group, both in the order of the bus's tree.
bool WriteList(const std::string& folder, const std::vector<std::string>& buses, const std::map<int, Page>& pages,
               const std::vector<int>& order) {
    const std::string path = folder + "/checks.html";
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "<html>\n<head>\n<title>Protocol checks</title>\n"
               "<meta name=\"keywords\" content=\"protocol checks; checks; violations\">\n</head>\n<body>\n"
               "<h1>Protocol checks</h1>\n<p>The checks of the <a href=\"protocolchecker.html\">protocol checker</a> "
               "on each bus, by group.</p>\n";
        for (const std::string& bus : buses) {
            // A vector searched from the front keeps the groups in the order they are first met; a
            // map would sort them by name.
            std::vector<std::pair<std::string, std::vector<int>>> groups;
            for (int topic : order) {
                const Page& page = pages.at(topic);
                if (page.bus != bus) continue;
                auto group = groups.begin();
                while (group != groups.end() && group->first != page.group) ++group;
                // insert returns the position of the new group, which is needed because growing
                // the vector invalidates the old iterator.
                if (group == groups.end()) group = groups.insert(groups.end(), {page.group, {}});
                group->second.push_back(topic);
            }
            out << "<h2>" << Escaped(bus.c_str()) << "</h2>\n";
            for (const auto& [group, topics] : groups) {
                out << "<h3>" << Escaped(group.c_str()) << "</h3>\n<ul>\n";
                for (int topic : topics)
                    out << "<li><a href=\"" << topic << ".htm\">" << Escaped(pages.at(topic).rule->name) << "</a></li>\n";
                out << "</ul>\n";
            }
        }
        out << "</body>\n</html>\n";
        if (!out.flush()) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_check_pages <help folder>\n");
        return 2;
    }
    std::map<int, Page> pages;
    std::vector<int> order;
    bool ok = true;
    // The order of these calls matters: it fixes the order of the topics and which record owns a
    // shared topic. Both PCI Express trees use one bus name, so their common topics merge instead
    // of clashing.
    Collect(services::PciProtocolRules(), "PCI", pages, order, ok);
    Collect(services::PcixProtocolRules(), "PCI-X", pages, order, ok);
    Collect(services::VmeProtocolRules(), "VME", pages, order, ok);
    Collect(pcie::GetProtocolRules(0), "PCI Express", pages, order, ok);
    Collect(pcie::GetProtocolRules(1), "PCI Express", pages, order, ok);
    if (!ok) return 1;
    // These names must match the ones given to Collect exactly. A page whose bus is not in this
    // list would still be written, but checks.html would not link to it.
    if (!WriteList(argv[1], {"PCI", "PCI-X", "VME", "PCI Express"}, pages, order)) {
        std::fprintf(stderr, "cannot write the list of checks into %s\n", argv[1]);
        return 1;
    }
    // Pages are written by rising topic number, and the first failure ends the run with the
    // earlier pages already in place.
    for (const auto& [topic, page] : pages)
        if (!Write(argv[1], topic, page)) {
            std::fprintf(stderr, "cannot write the page of help topic %d into %s\n", topic, argv[1]);
            return 1;
        }
    return 0;
}
