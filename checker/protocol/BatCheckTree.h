#pragma once
// The checks of one bus as the protocol checker sees them: the size of its
// enable and violation bit arrays, the bus's rule tree (groups, their
// checks, and the checks of a check), and the walks over it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct ProtocolRuleRecord;

namespace pchk {

// Bus modes of a protocol checker document.
inline constexpr int kBusPci = 0;
inline constexpr int kBusPcix = 1;
inline constexpr int kBusVme = 3;
inline constexpr int kBusPcie = 100;

// The second link direction's bits on PCI Express start here.
inline constexpr int kSecondDirectionBit = 384;

// Bytes of the enable and violation arrays of a bus mode: 6 (PCI, and any
// other value), 9 (PCI-X), 8 (VME), 96 (PCI Express).
std::size_t CheckArraySize(int busMode);

// Whether a view can show the bus mode (0, 1, 3, 100).
bool IsKnownBusMode(int busMode);

// The bus mode of a board's bus type (0 PCI, 1 PCI-X, 2 VME, 4 PCI
// Express); any other type gives PCI with no checks (hasChecks false).
int BusModeOfBoard(int boardBusType, bool* hasChecks = nullptr);

// The bus's rule tree (its first group), or null for an unknown bus mode.
// debugCommands picks the PCI Express tree with "Data Integrity".
const ProtocolRuleRecord* RuleTreeOfBusMode(int busMode, bool debugCommands);

// Bit n is bit n mod 8 of byte n / 8; a bit beyond the array reads 0 and
// is not written.
bool GetBit(const std::vector<std::uint8_t>& bits, int bit);
void SetBit(std::vector<std::uint8_t>& bits, int bit, bool value);

// Every node of the three levels in tree order (a group, its children, each
// child followed by its own children), with its level (0 group, 1, 2).
void ForEachRuleNode(const ProtocolRuleRecord* root,
                     const std::function<void(const ProtocolRuleRecord&, int level)>& visit);

// The checks in the order the classic grid flows them: every grandchild,
// and every child without children.
std::vector<const ProtocolRuleRecord*> ClassicChecks(const ProtocolRuleRecord* root);

// The rows of one group in the grouped grid: its checks in tree order,
// each check followed at once by its own checks.
std::vector<const ProtocolRuleRecord*> GroupedRows(const ProtocolRuleRecord& group);

// A node's whole description: the description and its second part.
std::string_view DescriptionOf(const ProtocolRuleRecord& node);   // first part only
std::string FullDescription(const ProtocolRuleRecord& node);

} // namespace pchk
