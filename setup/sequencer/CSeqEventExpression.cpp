/*
 * Allocates a truth table with every bit set, from 1 byte for 3 variables to 32 for 8.
 */
#include "setup/sequencer/CSeqEventExpression.h"

#include <algorithm>

CSeqEventExpression::CSeqEventExpression(int maxEvents)
    : table_(std::size_t(1) << (std::clamp(maxEvents, 3, 8) - 3), 0xFF)
{
}

void CSeqEventExpression::SetTable(const std::vector<std::uint8_t>& table)
{
    std::copy_n(table.begin(), std::min(table.size(), table_.size()), table_.begin());
}
