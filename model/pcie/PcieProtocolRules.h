#pragma once
// The PCI Express protocol rule catalogue (a tree of groups and rules) and
// the check of one rule against one packet record.

#include "model/ProtocolRuleRecord.h"

#include <cstddef>
#include <cstdint>

struct DecodeContext;

namespace pcie {

// One rule or group (the checker's rule record). Groups have both ids -1
// and a first child.
using ProtocolRule = ::ProtocolRuleRecord;

// First top-level record: with variant non-zero the "Data Integrity" group,
// with 0 the "Packet Header" group (the lane rules are not offered).
const ProtocolRule* GetProtocolRules(int variant);

// Direction flag of EvaluatePacketCheck: the packet travels towards the
// root complex side.
inline constexpr unsigned kFlagTowardsRoot = 0x1000;

// True when the packet violates the rule. The context must be initialised
// for the record. Unknown rule ids, rules that do not apply to the packet
// type and records too short for the bits a rule reads answer false.
bool EvaluatePacketCheck(int ruleId, int packetType, unsigned flags, const DecodeContext& ctx,
                         const std::uint8_t* record, std::size_t size);

} // namespace pcie
