/*
 * Checks the shape, the lookup and the stored wording of the rule trees for PCI, PCI-X and VME. A
 * tree is a linked list of group nodes whose child points to a list of rule nodes, and the id of a
 * rule is its bit number. One table of expected values drives both the full walk and the lookup by
 * bit, so adding or removing a rule means changing that table too. The other tests pin the order
 * of the PCI rules and a selection of texts as literals.
 */
#include "model/services/ProtocolRuleTree.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using services::FindRule;
using services::RuleNode;

namespace {

// Expected shape of one tree. The number of rules stands beside the set of bits because a set
// holds a repeated bit only once, while the count still shows the extra node.
struct Tree {
    const char* bus;
    const RuleNode* root;
    // The help topic of a rule is this base plus its bit.
    int identifierBase;
    std::vector<const char*> groups;
    std::size_t rules;
    std::set<int> bits;
};

// Both ends are included. For PCI, 8 to 42 is 35 bits, and leaving out 13, 17 and 18 gives the 32
// rules expected.
std::set<int> Bits(int first, int last, std::set<int> without = {})
{
    std::set<int> bits;
    for (int b = first; b <= last; ++b)
        if (!without.count(b))
            bits.insert(b);
    return bits;
}

// Joins the two stored parts of a rule's text. A null reference adds nothing, but description must
// not be null, since a std::string cannot be built from a null pointer.
std::string Description(const RuleNode& n)
{
    return std::string(n.description) + (n.reference ? n.reference : "");
}

std::vector<Tree> Trees()
{
    return {
        {"PCI", services::PciProtocolRules(), 10000, {"Initiator", "Target", "Parity", "Warnings"}, 32,
         Bits(8, 42, {13, 17, 18})},
        {"PCI-X", services::PcixProtocolRules(), 11000, {"Initiator", "Target", "Parity", "Warnings"}, 71,
         Bits(1, 71)},
        {"VME", services::VmeProtocolRules(), 12000,
         {"Unstable", "Request/Grant", "Interrupt", "Master", "Warnings"}, 63, Bits(0, 62)},
    };
}

} // namespace

TEST(ProtocolRuleTree, WalkVisitsEveryGroupAndRuleOnce)
{
    for (const Tree& t : Trees()) {
        ASSERT_NE(t.root, nullptr) << t.bus;
        // Holds groups and rules together, so a node met once as a group and once as a rule fails
        // too.
        std::set<const RuleNode*> seen;
        std::vector<std::string> groups;
        std::set<int> bits;
        std::size_t rules = 0;
        for (const RuleNode* g = t.root; g; g = g->next) {
            EXPECT_TRUE(seen.insert(g).second) << t.bus;
            groups.push_back(g->name);
            // Groups carry -1 where rules have a bit, which keeps them apart from bit 0, a real
            // rule in VME.
            EXPECT_EQ(g->id, -1);
            EXPECT_EQ(g->id2, -1);
            EXPECT_EQ(g->helpTopic, 0);
            // Two groups go without the word Violations: Initiator gives "Initiator Violations
            // Group", but Parity gives "Parity Group".
            EXPECT_EQ(std::string(g->description), std::string(g->name) + " " +
                                                       (std::string(g->name) == "Parity" ? "Group"
                                                        : std::string(g->name) == "Warnings" ? "Group"
                                                                                             : "Violations Group"));
            // An empty group ends the whole test here, because ASSERT returns from the test
            // function.
            ASSERT_NE(g->child, nullptr) << g->name;
            for (const RuleNode* r = g->child; r; r = r->next) {
                EXPECT_TRUE(seen.insert(r).second) << t.bus << " " << r->name;
                ++rules;
                EXPECT_EQ(r->child, nullptr) << r->name;
                EXPECT_EQ(r->id, r->id2) << r->name;
                EXPECT_EQ(r->helpTopic, t.identifierBase + r->id) << r->name;
                EXPECT_TRUE(bits.insert(r->id).second) << t.bus << " bit " << r->id;
                EXPECT_NE(std::string(r->name), "") << t.bus << " bit " << r->id;
                EXPECT_GT(Description(*r).size(), 4u) << t.bus << " bit " << r->id;
            }
        }
        // Built as std::string so that names compare by content and not by pointer. Comparing
        // vectors also fixes the order of the groups.
        EXPECT_EQ(groups, std::vector<std::string>(t.groups.begin(), t.groups.end())) << t.bus;
        EXPECT_EQ(rules, t.rules) << t.bus;
        EXPECT_EQ(bits, t.bits) << t.bus;
    }
}

TEST(ProtocolRuleTree, LookupByBit)
{
    for (const Tree& t : Trees())
        for (int bit = -2; bit <= 80; ++bit) {
            // The range runs past both ends of the trees, whose bits lie within 0 to 71, and
            // covers the PCI gaps 13, 17 and 18. Bit -1 is the id of the group nodes, so it also
            // shows that a lookup never returns a group.
            const RuleNode* r = FindRule(t.root, bit);
            EXPECT_EQ(r != nullptr, t.bits.count(bit) == 1) << t.bus << " bit " << bit;
            if (r) {
                EXPECT_EQ(r->id, bit);
            }
        }
    const RuleNode* r9 = FindRule(services::PciProtocolRules(), 9);
    ASSERT_NE(r9, nullptr);
    EXPECT_EQ(r9->helpTopic, 10009);
    EXPECT_EQ(FindRule(nullptr, 9), nullptr);
    // Built once: every call gives the same tree.
    EXPECT_EQ(services::VmeProtocolRules(), services::VmeProtocolRules());
}

TEST(ProtocolRuleTree, TreeOrderOfThePciRules)
{
    std::vector<std::vector<int>> order;
    for (const RuleNode* g = services::PciProtocolRules(); g; g = g->next) {
        order.emplace_back();
        for (const RuleNode* r = g->child; r; r = r->next)
            order.back().push_back(r->id);
    }
    // The groups hold 14, 11, 3 and 4 rules, 32 in all. The order is not ascending, with 38 before
    // 34 and 8 after 41, so sorting a list by bit would fail here.
    EXPECT_EQ(order, (std::vector<std::vector<int>>{{9, 10, 11, 12, 14, 15, 20, 24, 28, 29, 31, 36, 38, 34},
                                                    {19, 21, 22, 23, 25, 26, 27, 30, 32, 35, 37},
                                                    {40, 41, 8},
                                                    {16, 33, 39, 42}}));
}

TEST(ProtocolRuleTree, StoredTexts)
{
    // first and second are the expected description and reference. With a null first neither is
    // compared, and the entry checks the name alone.
    struct Text { const RuleNode* root; int bit; const char* name; const char* first; const char* second; };
    const RuleNode* pci = services::PciProtocolRules();
    const RuleNode* pcix = services::PcixProtocolRules();
    const RuleNode* vme = services::VmeProtocolRules();
    const Text texts[] = {
        {pci, 10, "Illegal A1, A0 Mem Cmds", "Memory Commands without AD[1:0] equal to 00 and 10 must disconnect. ",
         "All 2.1 compliant devices with AD[1:0] equal to 01 and 11 must terminate the data transfer after the "
         "first data transfer."},
        {pci, 31, "Illegal FRAME to IRDY", "IRDY# timing violation, IRDY# must be asserted within 8 clocks of FRAME#",
         nullptr},
        {pci, 39, "RST# Asserted",
         "PCI bus RST# asserted. This is not a violation, but trigger output will be generated to indicate RST# "
         "is/was active on the bus.",
         nullptr},
        {pcix, 42, "Wait States Not in Pair for Write/Split Comp", nullptr, nullptr},
        {pcix, 51, "PERR# Reported When No Parity Error", nullptr, nullptr},
        {vme, 59, "Reserved AM code used", "Reserved AM code used on bus.", nullptr},
        {vme, 60, "Reserved XAM code used", "Reserved XAM code used on bus.", nullptr},
        {vme, 61, "5V voltage low", "5V supply voltage to low", nullptr},
        {vme, 12, "Multiple Grants", "More than one grant, BGx*, occurs at a time.", nullptr},
        {vme, 34, "11.6 or 2eSST 3.24", "VME64x rule 11.6 or ",
         "2eSST rule 3.24, During 2eSST transfers the transmitter SHALL NOT cross any 2048 byte (1024 byte in 2eVME "
         "3U) boundary, violated"},
        {vme, 43, "2.20 AS* before BG", "AS* is", nullptr},
        {vme, 28, "4.45 IACKIN* on early", "IACKIN* is", nullptr},
        {vme, 20, "IRQ1* Aborted", "Interrupt line IRQ1* ", nullptr},
        {vme, 50, "2.37 DSx*  off <30ns", nullptr, nullptr},
    };
    for (const Text& t : texts) {
        const RuleNode* r = FindRule(t.root, t.bit);
        ASSERT_NE(r, nullptr) << t.name;
        EXPECT_STREQ(r->name, t.name);
        // Where the description is given, the continuation is given too: a
        // null one means the description stands alone, exactly as stored.
        if (t.first) {
            EXPECT_STREQ(r->description, t.first) << t.name;
            // EXPECT_STREQ takes two null pointers as equal and a null against a text as
            // different, so a null second demands a null reference.
            EXPECT_STREQ(r->reference, t.second) << t.name;
        }
    }
    // The warnings of PCI-X close with the sentence that they are no violation.
    for (int bit = 67; bit <= 71; ++bit)
        EXPECT_NE(Description(*FindRule(pcix, bit)).find("This is not a violation, but trigger output will be "
                                                         "generated"),
                  std::string::npos)
            << bit;
}
