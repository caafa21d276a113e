#pragma once
// The protocol-checker rule trees of the parallel buses: groups of rules,
// each rule with its check bit, name, description and help identifier
// (10000 + bit for PCI, 11000 + bit for PCI-X, 12000 + bit for VME). The
// nodes are the records the PCI Express rule catalogue uses, so the
// checker walks every bus's tree alike: groups follow each other through
// next, a group's rules through child and then next; a group's bits are -1
// and its identifier 0; a rule's description is `description` followed by
// `reference` (null when it has one part).

#include "model/pcie/PcieProtocolRules.h"

#include <cstddef>

namespace services {

using RuleNode = pcie::ProtocolRule;

// One row of a rule table: a group (bit -1) or a rule of the group above.
struct RuleRow {
    int bit;
    const char* name;
    const char* description;
    const char* continuation;
};

// Root of the bus's tree (its first group); built once, constant after.
const RuleNode* PciProtocolRules();
const RuleNode* PcixProtocolRules();
const RuleNode* VmeProtocolRules();

// The rule of the tree with that check bit, or null.
const RuleNode* FindRule(const RuleNode* root, int bit);

// The rows of the three trees in tree order.
extern const RuleRow kPciRuleRows[];
extern const std::size_t kPciRuleRowCount;
extern const RuleRow kPcixRuleRows[];
extern const std::size_t kPcixRuleRowCount;
extern const RuleRow kVmeRuleRows[];
extern const std::size_t kVmeRuleRowCount;

} // namespace services
