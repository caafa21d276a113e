#pragma once
// The register model of one exerciser DMA channel: splits a transfer into
// descriptors and writes them, with the control words, into the channel's
// registers. The simulated register file keeps nothing and reads 0, so no
// transfer moves data and no completion status is ever set; the splitting
// and its limits still decide what the host sees.

#include <cstdint>

namespace sim {

class CExerciserHW;

enum ExerciserResultCode : std::uint32_t {
    kExrDone = 0,
    kExrMasterAbort = 1,
    kExrTargetAbort = 2,
    kExrVerifyError = 3,
    kExrDataParity = 4,
    kExrAddressParity = 5,
    kExrSystemError = 6,
    kExrRetryExpired = 7,
    kExrTargetDisconnect = 8,
    kExrSplitCompletion = 9,
    kExrError = 10,
    kExrTerminated = 11,
    kExrRunning = 12,
    kExrOutOfTags = 13,
    kExrBusError = 14,
    kExrE2Read = 15,
    kExrOutOfDescriptors = 16,
};

// One transfer as the channel programs it.
struct DmaTransfer {
    std::uint64_t busAddress = 0;
    std::uint64_t secondAddress = 0; // bus to bus: the destination on the bus
    bool busToBus = false;
    std::uint32_t localAddress = 0;
    std::uint32_t length = 0;
    std::uint32_t burst = 0;
    std::uint32_t command = 0;
    std::uint32_t secondCommand = 0;
    std::uint32_t dataSize = 4;
    std::uint32_t self = 0;
    std::uint32_t sourceIncrement = 1;
    std::uint32_t destinationIncrement = 1;
    std::uint32_t trigger = 0;
};

constexpr std::uint32_t kDescriptorWords = 5;

class CDmaReg {
public:
    // Staging area and descriptor limit by channel; vme selects the VME layout.
    CDmaReg(CExerciserHW* hardware, int channel, bool vme, std::uint32_t descriptorLimit);
    virtual ~CDmaReg();
    CDmaReg(const CDmaReg&) = delete;
    CDmaReg& operator=(const CDmaReg&) = delete;

    virtual bool Check() { return hw_ != nullptr && Probe(); }
    virtual bool Probe() { return true; }
    virtual void Stop() { WriteControl(0, 0); }
    virtual void Start() { WriteControl(0, 1); }
    virtual void ClearRegisters();
    virtual bool NeedsWordBursts(std::uint32_t command) const = 0;
    virtual void Program(const DmaTransfer& transfer);
    virtual void ProgramSingle(std::uint64_t address, std::uint32_t local, std::uint32_t command,
                               std::uint32_t byteEnables);
    virtual void ProgramDirect(const std::uint32_t (&descriptor)[kDescriptorWords]);
    // Puts the next part of the transfer into the chain: 0, or 16 when the
    // descriptor limit stops it (the rest waits for the next Build).
    virtual std::uint32_t Build();
    virtual void Close(bool endless) { WriteControl(1, endless ? 3u : 1u); }
    virtual std::uint32_t DecodeStatus() = 0;
    virtual void ClearStatus() { WriteControl(2, 0); }
    virtual void WriteControl(std::uint32_t, std::uint32_t) {}
    virtual std::uint32_t ReadStatus(std::uint32_t) { return 0; }
    virtual void WriteDescriptor(std::uint32_t, std::uint32_t, std::uint32_t) {}
    virtual std::uint32_t ReadControl(std::uint32_t) { return 0; }
    virtual std::uint32_t BytesDone() { return 0; }

    std::uint32_t StagingBase() const { return stagingBase_; }
    std::uint32_t StagingSize() const { return stagingSize_; }
    std::uint32_t DescriptorLimit() const { return descriptorLimit_; }
    std::uint32_t DescriptorCount() const { return descriptorCount_; }
    void SetListMode(bool on)
    {
        listMode_ = on;
        descriptorCount_ = 0;
    }
    bool ListMode() const { return listMode_; }
    // The whole transfer is in the chain.
    bool Complete() const { return remaining_ == 0; }
    // The transfer needed more than one chain.
    bool Split() const { return split_; }

protected:
    // Bytes of the next descriptor (0 ends the transfer).
    virtual std::uint32_t PieceLength() const = 0;
    std::uint32_t BurstLimit() const;

    const DmaTransfer& Current() const { return transfer_; }
    std::uint32_t Remaining() const { return remaining_; }
    std::uint64_t BusPosition() const { return bus_; }

private:
    void WritePiece(std::uint64_t address, std::uint32_t length, std::uint32_t command);

    CExerciserHW* hw_;
    std::uint32_t descriptorLimit_;
    std::uint32_t stagingBase_ = 0;
    std::uint32_t stagingSize_ = 0;
    std::uint32_t descriptorCount_ = 0;
    bool listMode_ = false;
    bool split_ = false;
    DmaTransfer transfer_;
    std::uint32_t remaining_ = 0;
    std::uint64_t bus_ = 0;
    std::uint64_t second_ = 0;
    std::uint32_t local_ = 0;
};

// PCI and VME modes.
class CDmaRegPCI : public CDmaReg {
public:
    CDmaRegPCI(CExerciserHW* hardware, int channel, bool vme);
    bool NeedsWordBursts(std::uint32_t command) const override;
    std::uint32_t DecodeStatus() override;

protected:
    std::uint32_t PieceLength() const override;
};

// PCI-X mode: descriptors at most the burst, never across a 4 GiB boundary.
class CDmaRegPCIX : public CDmaReg {
public:
    CDmaRegPCIX(CExerciserHW* hardware, int channel);
    bool NeedsWordBursts(std::uint32_t command) const override;
    std::uint32_t DecodeStatus() override;
    void ProgramDirect(const std::uint32_t (&)[kDescriptorWords]) override {}

protected:
    std::uint32_t PieceLength() const override;
};

} // namespace sim
