/*
 * Links the flat rule tables into one tree per bus and finds a rule in a tree by its check bit.
 * Each accessor builds its tree in a function-local static on the first call and returns the same
 * root afterwards, so the node pointers that callers hold stay valid until the program ends.
 */
#include "model/services/ProtocolRuleTree.h"

#include <vector>

namespace services {
namespace {

// The linked nodes of a rule table; the vector is sized once, so the links
// between its elements stay valid.
class RuleTree {
public:
    RuleTree(const RuleRow* rows, std::size_t count, int identifierBase) : nodes_(count)
    {
        RuleNode* group = nullptr;
        RuleNode* previous = nullptr;
        // One pass sets the links: the row right after a group becomes its child, and a later rule
        // hangs on the row before it. Group, bit 0, bit 1 gives child = bit 0 and next of bit 0 =
        // bit 1. A table must open with a group, because Root returns the first row.
        for (std::size_t i = 0; i < count; ++i) {
            const RuleRow& row = rows[i];
            RuleNode& node = nodes_[i];
            const bool isGroup = row.bit < 0;
            node = {nullptr, nullptr, isGroup ? -1 : row.bit, isGroup ? -1 : row.bit, row.name, row.description,
                    row.continuation, isGroup ? 0 : identifierBase + row.bit};
            if (isGroup) {
                if (group)
                    group->next = &node;
                group = &node;
            } else if (previous && previous != group) {
                previous->next = &node;
            } else if (group) {
                group->child = &node;
            }
            previous = &node;
        }
    }

    const RuleNode* Root() const { return nodes_.empty() ? nullptr : &nodes_.front(); }

private:
    std::vector<RuleNode> nodes_;
};

} // namespace

const RuleNode* PciProtocolRules()
{
    static const RuleTree tree(kPciRuleRows, kPciRuleRowCount, 10000);
    return tree.Root();
}

const RuleNode* PcixProtocolRules()
{
    static const RuleTree tree(kPcixRuleRows, kPcixRuleRowCount, 11000);
    return tree.Root();
}

const RuleNode* VmeProtocolRules()
{
    static const RuleTree tree(kVmeRuleRows, kVmeRuleRowCount, 12000);
    return tree.Root();
}

const RuleNode* FindRule(const RuleNode* root, int bit)
{
    for (const RuleNode* group = root; group; group = group->next)
        for (const RuleNode* rule = group->child; rule; rule = rule->next)
            if (rule->id == bit)
                return rule;
    return nullptr;
}

} // namespace services
