/*
 * Maps a board's bus type to a bus mode, and the mode to the byte size of its bit arrays and to a
 * rule tree linked by next and child pointers, walked three levels deep. A node's id2 is its bit
 * number in those arrays, and a negative id2 marks a node without a bit. The walks hand out
 * references or pointers to the tree's own nodes and copy none, so results last as long as the
 * tree does. A null root gives an empty walk.
 */
#include "checker/protocol/BatCheckTree.h"

#include "model/ProtocolRuleRecord.h"
#include "model/parallel/CPCIModelDefinition.h"
#include "model/pcie/CPCIeModelDefinition.h"
#include "model/pcix/CPCIXModelDefinition.h"
#include "model/vme/CVMEModelDefinition.h"

#include <memory>

namespace pchk {

// The 96 bytes of PCI Express are 768 bits, two halves of 384, so the second link direction begins
// at byte 48.
std::size_t CheckArraySize(int busMode)
{
    switch (busMode) {
    case kBusPcix: return 9;
    case kBusVme: return 8;
    case kBusPcie: return 96;
    default: return 6;
    }
}

bool IsKnownBusMode(int busMode)
{
    return busMode == kBusPci || busMode == kBusPcix || busMode == kBusVme || busMode == kBusPcie;
}

// Board numbers and bus modes differ: board type 2 becomes mode 3, and 4 becomes 100. Board type 3
// has no case, so it gives PCI with hasChecks false.
int BusModeOfBoard(int boardBusType, bool* hasChecks)
{
    int mode = kBusPci;
    bool known = true;
    switch (boardBusType) {
    case 0: mode = kBusPci; break;
    case 1: mode = kBusPcix; break;
    case 2: mode = kBusVme; break;
    case 4: mode = kBusPcie; break;
    default: known = false; break;
    }
    if (hasChecks) *hasChecks = known;
    return mode;
}

const ProtocolRuleRecord* RuleTreeOfBusMode(int busMode, bool debugCommands)
{
    // The trees are static data of the models; a model of the bus is made
    // to ask for it and goes again at once.
    std::unique_ptr<CModelDefinition> model;
    switch (busMode) {
    case kBusPci: model = std::make_unique<CPCIModelDefinition>(); break;
    case kBusPcix: model = std::make_unique<CPCIXModelDefinition>(); break;
    case kBusVme: model = std::make_unique<CVMEModelDefinition>(); break;
    case kBusPcie: model = std::make_unique<CPCIeModelDefinition>(); break;
    default: return nullptr;
    }
    return model->GetProtocolRules(debugCommands ? 1 : 0);
}

bool GetBit(const std::vector<std::uint8_t>& bits, int bit)
{
    // The sign test must come first: -1 / 8 is 0 in C++, so bit -1 would otherwise pass the size
    // test and lead to a negative shift.
    if (bit < 0 || static_cast<std::size_t>(bit / 8) >= bits.size()) return false;
    // Bit 10, for example, is read from byte 1 shifted right by 2.
    return (bits[static_cast<std::size_t>(bit / 8)] >> (bit % 8)) & 1;
}

void SetBit(std::vector<std::uint8_t>& bits, int bit, bool value)
{
    if (bit < 0 || static_cast<std::size_t>(bit / 8) >= bits.size()) return;
    std::uint8_t& byte = bits[static_cast<std::size_t>(bit / 8)];
    const auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
    byte = value ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
}

void ForEachRuleNode(const ProtocolRuleRecord* root,
                     const std::function<void(const ProtocolRuleRecord&, int level)>& visit)
{
    for (const ProtocolRuleRecord* group = root; group; group = group->next) {
        visit(*group, 0);
        for (const ProtocolRuleRecord* child = group->child; child; child = child->next) {
            visit(*child, 1);
            for (const ProtocolRuleRecord* grand = child->child; grand; grand = grand->next)
                visit(*grand, 2);
        }
    }
}

// A child that has children counts as a heading and is left out in favour of them. Unlike
// GroupedRows this looks at the shape of the tree alone, so a node with a negative id2 is listed
// too.
std::vector<const ProtocolRuleRecord*> ClassicChecks(const ProtocolRuleRecord* root)
{
    std::vector<const ProtocolRuleRecord*> checks;
    for (const ProtocolRuleRecord* group = root; group; group = group->next)
        for (const ProtocolRuleRecord* child = group->child; child; child = child->next) {
            if (!child->child) {
                checks.push_back(child);
                continue;
            }
            for (const ProtocolRuleRecord* grand = child->child; grand; grand = grand->next)
                checks.push_back(grand);
        }
    return checks;
}

std::vector<const ProtocolRuleRecord*> GroupedRows(const ProtocolRuleRecord& group)
{
    std::vector<const ProtocolRuleRecord*> rows;
    // A child that is itself a group of checks (no enable index) gives no
    // row of its own, but its checks are rows like the others.
    for (const ProtocolRuleRecord* child = group.child; child; child = child->next) {
        // A child with both a bit and children gives its own row first, then theirs.
        if (child->id2 >= 0) rows.push_back(child);
        for (const ProtocolRuleRecord* grand = child->child; grand; grand = grand->next)
            if (grand->id2 >= 0) rows.push_back(grand);
    }
    return rows;
}

std::string_view DescriptionOf(const ProtocolRuleRecord& node)
{
    // A string_view must not be built from a null pointer, so a missing description becomes an
    // empty view.
    return node.description ? std::string_view(node.description) : std::string_view();
}

std::string FullDescription(const ProtocolRuleRecord& node)
{
    std::string text(DescriptionOf(node));
    if (node.reference) text += node.reference;
    return text;
}

} // namespace pchk
