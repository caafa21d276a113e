#include "plugins/simulator/common/SequencerStates.h"

#include "comm/DeviceCommands.h"

#include <cstring>

namespace sim {

bool ParseSequencerStates(const std::uint8_t* image, std::uint32_t length, std::uint64_t offset,
                          std::uint32_t count, std::vector<SeqState>* states)
{
    using qb::comm::ReadLe32;
    states->clear();
    if (count == 0 || offset > length)
        return false;
    for (std::uint32_t s = 0; s < count; ++s) {
        if (offset + 44 > length) {
            states->clear();
            return false;
        }
        SeqState state;
        state.word = ReadLe32(image + offset);
        state.kind = ReadLe32(image + offset + 4);
        std::memcpy(state.events.data(), image + offset + 8, 32);
        const std::uint32_t n = ReadLe32(image + offset + 40);
        offset += 44;
        if (static_cast<std::uint64_t>(n) * 40 > length - offset) {
            states->clear();
            return false;
        }
        state.transitions.resize(n);
        for (std::uint32_t t = 0; t < n; ++t) {
            SeqTransition& tr = state.transitions[t];
            tr.word = ReadLe32(image + offset);
            tr.target = ReadLe32(image + offset + 4);
            std::memcpy(tr.events.data(), image + offset + 8, 32);
            if (tr.target >= count) {
                states->clear();
                return false;
            }
            offset += 40;
        }
        states->push_back(std::move(state));
    }
    return true;
}

} // namespace sim
