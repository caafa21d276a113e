/*
 * Runs transfers on one DMA channel through a register model that holds a chain of descriptors.
 * Outside list mode, Transfer programs the model, waits for the chain and then lets ConfigCycles
 * exchange the data between the hardware memory and the configuration target; Single does the same
 * for one descriptor. StartChannel only loads a host request: Run starts it, and Decode at a
 * completion returns kExrRunning when another Run is due. The current transfer and its repeat
 * count carry over between these calls. Init must come first, as the transfer methods fail without
 * a register model.
 */
#include "plugins/framework/Dma.h"

#include "plugins/framework/ConfigAddress.h"
#include "plugins/framework/ExerciserHW.h"

#include <new>

namespace sim {

DmaStartRequest DmaStartRequest::FromWords(const std::uint32_t (&w)[15])
{
    DmaStartRequest r;
    r.channel = w[0];
    // The 64-bit addresses arrive low word first: 0x1000 in word 1 and 1 in word 2 give
    // 0x100001000.
    r.source = (static_cast<std::uint64_t>(w[2]) << 32) | w[1];
    r.destination = (static_cast<std::uint64_t>(w[4]) << 32) | w[3];
    r.size = w[5];
    r.dataSize = w[6];
    r.direction = w[7];
    r.repeats = w[8];
    r.burst = w[9];
    r.readCommand = w[10];
    r.writeCommand = w[11];
    r.sourceIncrement = w[12];
    r.destinationIncrement = w[13];
    r.trigger = w[14];
    return r;
}

CDma::CDma(int channel, CExerciserHW* hardware) : hw_(hardware), channel_(channel) {}

CDma::~CDma() = default;

bool CDma::Init(std::uint32_t busMode)
{
    completionEvent_.Reset();
    busMode_ = busMode;
    // The non-throwing allocation turns a lack of memory into a null pointer, which the last line
    // reports as false. A mode outside 0 to 2 creates no model and still succeeds.
    if (busMode == 0 || busMode == 2)
        regs_.reset(new (std::nothrow) CDmaRegPCI(hw_, channel_, busMode == 2));
    else if (busMode == 1)
        regs_.reset(new (std::nothrow) CDmaRegPCIX(hw_, channel_));
    else
        return true;
    return regs_ && regs_->Check();
}

bool CDma::Init(std::unique_ptr<CDmaReg> registers, std::uint32_t busMode)
{
    completionEvent_.Reset();
    busMode_ = busMode;
    regs_ = std::move(registers);
    return regs_ && regs_->Check();
}

void CDma::SetListMode(bool on)
{
    listMode_ = on;
    if (regs_)
        regs_->SetListMode(on);
}

// Gives 1 while no device is configured. After that, only a Type 0 configuration cycle (bit 0
// clear) whose decoded device is the configured one counts: with device 3 on PCI, a read at 0x4010
// gives 1 and one at 0x2010 gives 0.
std::uint32_t CDma::WorkOutSelf(std::uint64_t busAddress, std::uint32_t command) const
{
    if (configuredDevice_ == kNoDevice)
        return 1;
    if ((command == kBusCmdConfigRead || command == kBusCmdConfigWrite) && (busAddress & 1u) == 0)
        return DecodeConfigDevice(busMode_, static_cast<std::uint32_t>(busAddress)) == configuredDevice_ ? 1 : 0;
    return 0;
}

std::uint32_t CDma::Transfer(std::uint64_t busAddress, std::uint32_t localAddress, std::uint32_t length,
                             std::uint32_t burst, std::uint32_t command, std::uint32_t dataSize,
                             std::uint32_t self)
{
    if (!regs_)
        return kExrError;
    DmaTransfer t;
    t.busAddress = busAddress;
    t.localAddress = localAddress;
    t.length = length;
    // The model may force 4-byte bursts for a command, whatever burst the caller asked for.
    t.burst = regs_->NeedsWordBursts(command) ? 4 : burst;
    t.command = command;
    t.dataSize = dataSize;
    t.self = self != 0 ? self : WorkOutSelf(busAddress, command);
    transfer_ = t;
    endless_ = false;
    repeatsLeft_ = 1;
    regs_->Program(t);
    const std::uint32_t built = regs_->Build();
    // The chain holds what fits; a transfer beyond the descriptor limit
    // is refused whole, as a command list reports it.
    if (listMode_ || built != kExrDone)
        return built;
    // The data moves only after the chain has run without an error, and with all four byte enables
    // set.
    const std::uint32_t result = Wait();
    return result == kExrDone ? ConfigCycles(busAddress, localAddress, length, command, 0xF) : result;
}

std::uint32_t CDma::ConfigCycles(std::uint64_t busAddress, std::uint32_t localAddress, std::uint32_t length,
                                 std::uint32_t command, std::uint32_t byteEnables)
{
    // Without a target or memory there is nothing to move, which counts as success. The range test
    // must precede the loops, as they form pointers into the hardware memory from localAddress.
    if (!configTarget_ || !hw_ || !hw_->HasMemory() || !CExerciserHW::InRange(localAddress, length))
        return kExrDone;
    if (command == 6 || command == 12 || command == 14) {
        // The result is ignored on purpose of the interface: a word that no function claims leaves
        // local memory as it was. Only whole words are visited, so a length of 10 covers offsets 0
        // and 4.
        for (std::uint32_t at = 0; at + 4 <= length; at += 4)
            configTarget_->MemoryRead(busAddress + at, hw_->Memory() + localAddress + at);
        return kExrDone;
    }
    if (command != kBusCmdConfigRead && command != kBusCmdConfigWrite)
        return kExrDone;
    // Stops at the first word whose cycle fails; the words before it have already been exchanged.
    for (std::uint32_t at = 0; at + 4 <= length; at += 4) {
        const std::uint32_t r = configTarget_->ConfigCycle(busMode_, static_cast<std::uint32_t>(busAddress + at),
                                                           command == kBusCmdConfigWrite,
                                                           hw_->Memory() + localAddress + at, byteEnables);
        if (r != kExrDone)
            return r;
    }
    return kExrDone;
}

// Loads a request without starting it. A chain too small for the whole request is no failure here:
// Build keeps its position and Continue adds the next portion after each completion.
std::uint32_t CDma::StartChannel(const DmaStartRequest& r)
{
    if (!regs_)
        return kExrError;
    DmaTransfer t;
    t.dataSize = r.dataSize == 0 ? 1 : r.dataSize;
    switch (r.direction) {
    case 0:
        // Data between two bus addresses passes through the staging area, so each piece needs a
        // read and a write descriptor.
        t.busToBus = true;
        t.busAddress = r.source;
        t.secondAddress = r.destination;
        t.localAddress = regs_->StagingBase();
        t.command = r.readCommand;
        t.secondCommand = r.writeCommand;
        break;
    case 1:
        t.busAddress = r.source;
        t.localAddress = static_cast<std::uint32_t>(r.destination);
        t.command = r.readCommand;
        break;
    case 2:
        t.busAddress = r.destination;
        t.localAddress = static_cast<std::uint32_t>(r.source);
        t.command = r.writeCommand;
        break;
    default:
        break;
    }
    t.burst = r.burst < t.dataSize ? t.dataSize : r.burst;
    // Rounds the size down to whole units: 10 bytes in units of 4 become 8. The mask does this
    // only for a unit that is a power of two.
    t.length = r.size & ~(t.dataSize - 1);
    t.sourceIncrement = r.sourceIncrement;
    t.destinationIncrement = r.destinationIncrement;
    t.trigger = r.trigger;
    t.self = WorkOutSelf(t.busAddress, t.command);
    transfer_ = t;
    endless_ = r.repeats == 0;
    repeatsLeft_ = static_cast<std::int32_t>(r.repeats);
    regs_->ClearRegisters();
    regs_->Program(t);
    regs_->Build();
    // This must follow Build, which closes a finished chain with false itself. A chain that holds
    // just a part of the transfer is not closed this way, since Continue still has to refill it.
    if (regs_->Complete() && endless_)
        regs_->Close(true);
    completion_ = false;
    return kExrDone;
}

// The old completion flag and status are cleared before the start, so that a later decode does not
// see those of the previous run.
void CDma::Run()
{
    completion_ = false;
    if (!regs_)
        return;
    regs_->ClearStatus();
    state_ = transfer_.trigger ? kDmaWaitingForTrigger : kDmaRunning;
    regs_->Start();
}

void CDma::Abort()
{
    // With no repeats left and endless_ off, a later Continue on a complete chain returns kExrDone
    // instead of asking for another run.
    endless_ = false;
    repeatsLeft_ = 0;
    if (regs_)
        regs_->Stop();
    state_ = kDmaAborted;
}

// With the completion flag set, the status register decides the outcome, and only a master or
// target abort counts as failed. Without it, channels 1 and 2 ask Continue for more work;
// kExrRunning tells the caller to start the channel again.
std::uint32_t CDma::Decode()
{
    if (completion_ && regs_) {
        const std::uint32_t status = regs_->DecodeStatus();
        state_ = status == kExrMasterAbort || status == kExrTargetAbort ? kDmaFailed : kDmaDone;
        return status;
    }
    state_ = kDmaDone;
    if (channel_ == 1 || channel_ == 2) {
        if (Continue() == kExrRunning) {
            state_ = kDmaRunning;
            return kExrRunning;
        }
    }
    return kExrDone;
}

std::uint32_t CDma::Continue()
{
    if (!regs_)
        return kExrDone;
    // The rest of a split transfer comes before the repeat count, which counts whole transfers.
    // With repeats at 2, the first finished transfer leaves 1 and asks for another run; the second
    // leaves 0 and ends.
    if (!regs_->Complete()) {
        regs_->Build();
        return kExrRunning;
    }
    if (repeatsLeft_ > 0)
        --repeatsLeft_;
    if (repeatsLeft_ <= 0 && !endless_)
        return kExrDone;
    // A split chain now holds just the last portion, so the transfer is programmed again from its
    // start. An unsplit chain still holds everything and can run as it is.
    if (regs_->Split()) {
        regs_->Program(transfer_);
        regs_->Build();
    }
    return kExrRunning;
}

// Each pass runs the current chain, then either builds the next portion or uses up one repeat and
// programs the transfer again. Transfer sets one repeat and clears endless_, so its chain runs
// once.
std::uint32_t CDma::Wait()
{
    if (!regs_)
        return kExrError;
    completionEvent_.Reset();
    for (;;) {
        Run();
        if (completion_)
            return regs_->DecodeStatus();
        // No completion arrives from the simulated registers: the chain
        // counts as done once it is complete.
        if (!regs_->Complete()) {
            const std::uint32_t built = regs_->Build();
            if (built != kExrDone)
                return built;
            continue;
        }
        if (repeatsLeft_ > 0)
            --repeatsLeft_;
        if (repeatsLeft_ <= 0 && !endless_)
            return kExrDone;
        regs_->Program(transfer_);
        if (regs_->Build() != kExrDone)
            return kExrOutOfDescriptors;
        completionEvent_.Reset();
    }
}

std::uint32_t CDma::Single(std::uint64_t busAddress, std::uint32_t localAddress, std::uint32_t command,
                           std::uint32_t byteEnables)
{
    if (!regs_)
        return kExrError;
    // Bypasses Build: the model takes one ready descriptor, and the caller's byte enables go on to
    // the configuration cycle below.
    regs_->ProgramSingle(busAddress, localAddress, command, byteEnables);
    DmaTransfer t;
    t.busAddress = busAddress;
    t.localAddress = localAddress;
    t.command = command;
    transfer_ = t;
    repeatsLeft_ = 1;
    endless_ = false;
    Run();
    const std::uint32_t result = completion_ ? regs_->DecodeStatus() : kExrDone;
    return result == kExrDone ? ConfigCycles(busAddress, localAddress, 4, command, byteEnables) : result;
}

std::uint32_t CDma::ConfigRead(std::uint32_t reg, std::uint32_t function, std::uint32_t device, std::uint32_t bus,
                               std::uint32_t* value)
{
    const std::uint32_t address = EncodeConfigAddress(busMode_, reg, function, device, bus);
    const std::uint32_t staging = StagingBase();
    const std::uint32_t r = Transfer(address, staging, 4, 4, kBusCmdConfigRead, 4);
    // The value is taken from staging whatever the result, so callers need the returned code to
    // know whether the cycle succeeded.
    if (value)
        *value = hw_ ? hw_->ReadWord(staging) : 0;
    return r;
}

std::uint32_t CDma::ConfigWrite(std::uint32_t reg, std::uint32_t function, std::uint32_t device, std::uint32_t bus,
                                std::uint32_t value)
{
    const std::uint32_t address = EncodeConfigAddress(busMode_, reg, function, device, bus);
    const std::uint32_t staging = StagingBase();
    // The value must be in staging before the transfer, because the configuration cycle takes its
    // data from there.
    if (hw_)
        hw_->Write(staging, &value, 4);
    return Transfer(address, staging, 4, 4, kBusCmdConfigWrite, 4);
}

} // namespace sim
