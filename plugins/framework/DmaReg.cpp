/*
 * Cuts a transfer into descriptors and turns status bits into result codes, with one class for PCI
 * and VME and one for PCI-X. Program sets the positions, and Build writes pieces from there until
 * the transfer or the descriptor space ends; calling Build again resumes at the saved positions.
 * The derived classes supply the length of each piece, so the shared loop knows nothing of bus
 * rules.
 */
#include "plugins/framework/DmaReg.h"

#include <algorithm>

namespace sim {

namespace {

struct StagingArea {
    std::uint32_t base;
    std::uint32_t size;
};

// Within each table the areas adjoin without overlap, so channels do not overwrite each other's
// staged data: on PCI, channel 0 ends at 0xC00000, where channel 1 begins.
constexpr StagingArea kPciStaging[3] = {{0x800000, 0x400000}, {0xC00000, 0x200000}, {0xE00000, 0x200000}};
constexpr StagingArea kVmeStaging[3] = {{0x400000, 0x200000}, {0x600000, 0x100000}, {0x700000, 0x100000}};

constexpr std::uint32_t kMaxBurst = 4096;

} // namespace

CDmaReg::CDmaReg(CExerciserHW* hardware, int channel, bool vme, std::uint32_t descriptorLimit)
    : hw_(hardware), descriptorLimit_(descriptorLimit)
{
    // A channel outside 0 to 2 gets the area of channel 0, which keeps the table index in range.
    const int c = channel >= 0 && channel <= 2 ? channel : 0;
    const StagingArea& area = vme ? kVmeStaging[c] : kPciStaging[c];
    stagingBase_ = area.base;
    stagingSize_ = area.size;
}

CDmaReg::~CDmaReg() = default;

void CDmaReg::ClearRegisters()
{
    for (std::uint32_t i = 0; i < 4; ++i)
        WriteControl(i, 0);
    descriptorCount_ = 0;
}

// Only positions and the split mark are set; the descriptors stay as they are until Build runs.
void CDmaReg::Program(const DmaTransfer& transfer)
{
    transfer_ = transfer;
    remaining_ = transfer.length;
    bus_ = transfer.busAddress;
    second_ = transfer.secondAddress;
    local_ = transfer.localAddress;
    split_ = false;
}

void CDmaReg::ProgramSingle(std::uint64_t address, std::uint32_t local, std::uint32_t command,
                            std::uint32_t byteEnables)
{
    // The last word holds the command in bits 0 to 3 and the byte enables in bits 4 to 7, where
    // WritePiece puts the burst: command 10 with all enables gives 0xFA.
    const std::uint32_t d[kDescriptorWords] = {static_cast<std::uint32_t>(address),
                                               static_cast<std::uint32_t>(address >> 32), local, 4,
                                               (command & 0xFu) | ((byteEnables & 0xFu) << 4)};
    ProgramDirect(d);
}

void CDmaReg::ProgramDirect(const std::uint32_t (&descriptor)[kDescriptorWords])
{
    for (std::uint32_t w = 0; w < kDescriptorWords; ++w)
        WriteDescriptor(0, w, descriptor[w]);
    descriptorCount_ = 1;
}

std::uint32_t CDmaReg::BurstLimit() const
{
    return transfer_.burst == 0 ? 0 : std::min(transfer_.burst, kMaxBurst);
}

void CDmaReg::WritePiece(std::uint64_t address, std::uint32_t length, std::uint32_t command)
{
    const std::uint32_t n = descriptorCount_++;
    WriteDescriptor(n, 0, static_cast<std::uint32_t>(address));
    WriteDescriptor(n, 1, static_cast<std::uint32_t>(address >> 32));
    WriteDescriptor(n, 2, local_);
    WriteDescriptor(n, 3, length);
    // Command 6 with a burst of 64 gives 0x406, or 0x80000406 with self set. The 4096 cap keeps
    // the burst clear of bit 31.
    WriteDescriptor(n, 4, (command & 0xFu) | (BurstLimit() << 4) | (transfer_.self ? 0x80000000u : 0u));
}

std::uint32_t CDmaReg::Build()
{
    // In list mode new pieces go behind those of earlier transfers, and the chain is left open for
    // more.
    if (!listMode_)
        descriptorCount_ = 0;
    const std::uint32_t perPiece = transfer_.busToBus ? 2 : 1;
    while (remaining_ > 0) {
        const std::uint32_t piece = std::min(PieceLength(), remaining_);
        if (piece == 0) {
            remaining_ = 0; // what is left is shorter than one unit
            break;
        }
        // Both descriptors of a bus-to-bus piece must fit, so that a read is not parted from its
        // write. On PCI, 5000 single-byte units take three builds of 2048, 2048 and 904.
        if (descriptorCount_ + perPiece > descriptorLimit_) {
            split_ = true;
            return kExrOutOfDescriptors;
        }
        WritePiece(bus_, piece, transfer_.command);
        if (transfer_.busToBus) {
            WritePiece(second_, piece, transfer_.secondCommand);
            second_ += piece;
        } else {
            // Only a bus-to-local or local-to-bus transfer advances the local address; bus-to-bus
            // pieces reuse the same staging address.
            local_ += piece;
        }
        bus_ += piece;
        remaining_ -= piece;
    }
    if (!listMode_)
        Close(false);
    return kExrDone;
}

CDmaRegPCI::CDmaRegPCI(CExerciserHW* hardware, int channel, bool vme)
    : CDmaReg(hardware, channel, vme, vme ? 64 : 2048)
{
}

bool CDmaRegPCI::NeedsWordBursts(std::uint32_t command) const
{
    return command <= 3 || command == 10 || command == 11;
}

std::uint32_t CDmaRegPCI::PieceLength() const
{
    // Units of 1 or 2 bytes get a descriptor each. Otherwise one piece takes all that remains, but
    // a bus-to-bus piece must fit the staging area: 0x500000 bytes on channel 1 become three
    // pieces.
    const DmaTransfer& t = Current();
    if (t.dataSize == 1 || t.dataSize == 2)
        return t.dataSize;
    return t.busToBus ? StagingSize() : Remaining();
}

std::uint32_t CDmaRegPCI::DecodeStatus()
{
    // When several bits are set, the first test that matches decides, so an abort hides a parity
    // error.
    const std::uint32_t s = ReadStatus(0);
    if (s & (1u << 31))
        return kExrMasterAbort;
    if (s & (1u << 30))
        return kExrTargetAbort;
    if (s & (1u << 23))
        return kExrAddressParity;
    if (s & (1u << 16))
        return kExrDataParity;
    if (s & (1u << 8))
        return kExrRetryExpired;
    return kExrDone;
}

CDmaRegPCIX::CDmaRegPCIX(CExerciserHW* hardware, int channel) : CDmaReg(hardware, channel, false, 5460) {}

bool CDmaRegPCIX::NeedsWordBursts(std::uint32_t command) const
{
    return command <= 3 || command == 6 || command == 10 || command == 11;
}

std::uint32_t CDmaRegPCIX::PieceLength() const
{
    const DmaTransfer& t = Current();
    // Zero tells Build to drop a remainder shorter than one unit.
    if (Remaining() < t.dataSize)
        return 0;
    if (NeedsWordBursts(t.command))
        return 4;
    std::uint32_t piece = BurstLimit() == 0 ? kMaxBurst : BurstLimit();
    if (t.busToBus)
        piece = std::min(piece, StagingSize());
    // Keeps a piece from crossing a 4 GB boundary of the bus address: at 0xFFFFFF00 it is at most
    // 0x100 bytes.
    const std::uint64_t toBoundary = 0x100000000ull - (BusPosition() & 0xFFFFFFFFull);
    piece = static_cast<std::uint32_t>(std::min<std::uint64_t>(piece, toBoundary));
    piece = std::min(piece, Remaining());
    // Whole 8-byte units only: 20 remaining bytes give a piece of 16, and the last 4 are then
    // dropped. A piece already below 8 is left alone, as rounding would make it 0 and end the
    // transfer.
    if (t.dataSize == 8 && piece >= 8)
        piece &= ~7u;
    return piece;
}

std::uint32_t CDmaRegPCIX::DecodeStatus()
{
    const std::uint32_t s = ReadStatus(0);
    if (s & (1u << 31))
        return kExrMasterAbort;
    if (s & (1u << 30))
        return kExrTargetAbort;
    if (s & ((1u << 8) | (1u << 28)))
        return kExrRetryExpired;
    if (s & ((1u << 27) | (1u << 14) | (1u << 13)))
        return kExrSplitCompletion;
    // Unlike on PCI, a status with none of these bits gives kExrError, so decode it only when a
    // completion has been flagged.
    return (s & (1u << 29)) ? kExrTargetDisconnect : kExrError;
}

} // namespace sim
