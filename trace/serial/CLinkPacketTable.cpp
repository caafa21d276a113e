/*
 * Copies a run of the in-memory records to the caller, whole or not at all.
 */
#include "trace/serial/CLinkPacketTable.h"

#include <algorithm>

bool CLinkPacketTable::Read(std::uint32_t first, std::uint32_t count, _SerialTracePacketInfo* out) const
{
    // Subtracting from the size avoids the wrap that first + count could have.
    if (first > records_.size() || count > records_.size() - first || (count && !out))
        return false;
    std::copy_n(records_.begin() + first, count, out);
    return true;
}
