#pragma once
// The exerciser state block: the 423-byte little-endian record that the
// exerciser sends with its initialisation and refresh answers, and that
// other answers overwrite in parts. Kept as a byte image; every field is
// read and written through the little-endian helpers (the words at 415 and
// 419 are not aligned).

#include "exerciser/ExerciserCmdDocument.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// Offsets beyond the ones the parser reads.
inline constexpr std::size_t kExerStateBusType = 0;
inline constexpr std::size_t kExerStateRunningCommand = 4;
inline constexpr std::size_t kExerStateDma1 = 8;          // 32 bytes a channel
inline constexpr std::size_t kExerStateDma2 = 40;
inline constexpr std::size_t kExerStateUnused92 = 92;
inline constexpr std::size_t kExerStateBars = 174;        // six entries of 20 bytes
inline constexpr std::size_t kExerStateMemTarget = 294;   // enabled, base u64, size
inline constexpr std::size_t kExerStateIoTarget = 310;
inline constexpr std::size_t kExerStateVmeTarget = 338;   // enabled, base, size, A64, A32, A24, A16
inline constexpr std::size_t kExerStatePciInterrupts = 370;
inline constexpr std::size_t kExerStateVmeInterrupts = 386;
inline constexpr std::size_t kExerStateUserInput = 415;
inline constexpr std::size_t kExerStateInitResult = 419;

// Fields of one DMA channel, from its start.
inline constexpr std::size_t kDmaState = 0, kDmaSource = 4, kDmaDestination = 12, kDmaSize = 20,
                             kDmaDirection = 24, kDmaRepeat = 28;

namespace exer {

// Little-endian reads of a byte image; bytes past its end read as zero.
inline std::uint32_t LeBytes(std::span<const std::uint8_t> b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
        const std::size_t k = at + static_cast<std::size_t>(i);
        if (k < b.size()) v |= static_cast<std::uint32_t>(b[k]) << (8 * i);
    }
    return v;
}
inline std::uint32_t Le32At(std::span<const std::uint8_t> b, std::size_t at) { return LeBytes(b, at, 4); }
inline std::uint64_t Le64At(std::span<const std::uint8_t> b, std::size_t at) {
    return Le32At(b, at) | (static_cast<std::uint64_t>(Le32At(b, at + 4)) << 32);
}
inline void PutLe32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void PutLe64(std::span<std::uint8_t> b, std::size_t at, std::uint64_t v) {
    PutLe32(b, at, static_cast<std::uint32_t>(v));
    PutLe32(b, at + 4, static_cast<std::uint32_t>(v >> 32));
}

} // namespace exer

class CExerciserStateBlock {
public:
    static constexpr std::size_t kSize = kExerStateBlockSize;

    CExerciserStateBlock() { Reset(); }

    // The block after construction and reset: all zero but the defaults
    // (bus type 5, both DMA channels done, retry, speed and VME defaults,
    // the E2 base address entries).
    void Reset();
    // Takes the block from an initialisation or refresh answer; false (and
    // nothing changed) when the payload is shorter than the block. A delay
    // of 0 becomes 1 and an arbitration time-out of 0 becomes 256.
    bool Assign(std::span<const std::uint8_t> payload);
    // Copies count bytes of the payload from payload offset from into the
    // block at offset to; false (nothing changed) when either range does not fit.
    bool CopyIn(std::span<const std::uint8_t> payload, std::size_t from, std::size_t to, std::size_t count);

    std::uint8_t U8(std::size_t at) const { return m_bytes[at]; }
    std::uint32_t U32(std::size_t at) const { return exer::Le32At(m_bytes, at); }
    std::uint64_t U64(std::size_t at) const { return exer::Le64At(m_bytes, at); }
    void SetU32(std::size_t at, std::uint32_t v) { exer::PutLe32(m_bytes, at, v); }
    void SetU64(std::size_t at, std::uint64_t v) { exer::PutLe64(m_bytes, at, v); }

    std::uint32_t DmaState(int channel) const { return U32(DmaBase(channel) + kDmaState); }
    void SetDmaState(int channel, std::uint32_t state) { SetU32(DmaBase(channel) + kDmaState, state); }
    static std::size_t DmaBase(int channel) { return channel == 2 ? kExerStateDma2 : kExerStateDma1; }

    std::span<const std::uint8_t> Bytes() const { return m_bytes; }
    const std::array<std::uint8_t, kSize>& Array() const { return m_bytes; }

private:
    std::array<std::uint8_t, kSize> m_bytes{};
};

// What other windows read of the exerciser: ready, busy and the state block
// with the document's current command at offset 4.
struct ExerciserStatus_T {
    std::uint32_t ready = 0;
    std::uint32_t busy = 0;
    std::array<std::uint8_t, kExerStateBlockSize> state{};
};
