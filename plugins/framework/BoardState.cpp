#include "plugins/framework/BoardState.h"

#include "plugins/framework/BoardPlatform.h"
#include "plugins/framework/BusModeRegisters.h"
#include "plugins/framework/StartParameters.h"

#include <cstring>

namespace sim {

CBoardState& CBoardState::Instance()
{
    static CBoardState instance;
    return instance;
}

void CBoardState::Reset()
{
    std::lock_guard<std::mutex> lock(lock_);
    platform_ = nullptr;
    serial_ = 0;
    boardKind_ = -1;
    std::memset(name_, 0, sizeof name_);
    std::strcpy(name_, "Invalid");
    clockPeriod_ = 0;
    debugFlags_ = 0;
    linkWidth_ = 0;
    lastLinkWidth_ = 0;
    busModeFlags_ = 0;
    busMode_ = 5;
    port_.store(kDefaultTcpPort);
}

bool CBoardState::Initialise(CBoardPlatform* platform)
{
    CBusModeRegisters& registers = CBusModeRegisters::Instance();
    const int family = registers.Family();
    const std::uint8_t clockCode = registers.ClockCode();

    std::lock_guard<std::mutex> lock(lock_);
    platform_ = platform;
    SerialRecord record{};
    serial_ = (platform && platform->ReadSerialRecord(&record, 0) && HasTags(record)) ? record.serial : 0;
    boardKind_ = family == 1 ? 1 : family == 3 ? 3 : -1;
    if (StartBusType() == 4)
        boardKind_ = 6;   // the XMC board, whatever its bus-mode registers say
    if (boardKind_ == 3)
        clockPeriod_ = CBusModeRegisters::ClockPeriodFromCode(clockCode);
    std::memset(name_, 0, sizeof name_);
    std::strcpy(name_, "Invalid");
    ParameterBlock block{};
    if (platform && platform->ReadParameterBlock(block.data())) {
        std::memcpy(name_, block.data() + kParamName, kBoardNameSize);
        name_[kBoardNameSize - 1] = '\0';
    }
    return true;
}

void CBoardState::DetachPlatform()
{
    std::lock_guard<std::mutex> lock(lock_);
    platform_ = nullptr;
}

std::uint32_t CBoardState::SerialNumber(int copy) const
{
    std::lock_guard<std::mutex> lock(lock_);
    if (copy == 0)
        return serial_;
    SerialRecord record{};
    if (platform_ && platform_->ReadSerialRecord(&record, copy) && HasTags(record))
        return record.serial;
    return 0;
}

bool CBoardState::WriteSerialNumber(int copy, std::uint32_t value)
{
    if (copy != 0 && copy != 1)
        return false;
    std::lock_guard<std::mutex> lock(lock_);
    SerialRecord record{};
    if (platform_)
        platform_->ReadSerialRecord(&record, copy);
    std::memcpy(record.tag, kTag, 4);
    std::memcpy(record.endTag, kTag, 4);
    record.serial = value;
    if (!platform_ || !platform_->WriteSerialRecord(record, copy))
        return false;
    if (copy == 0)
        serial_ = value;
    return true;
}

void CBoardState::SetSerialNumber(std::uint32_t value)
{
    std::lock_guard<std::mutex> lock(lock_);
    serial_ = value;
}

bool CBoardState::WriteValue64(int copy, std::uint32_t low, std::uint32_t high)
{
    if (copy != 0 && copy != 1)
        return false;
    std::lock_guard<std::mutex> lock(lock_);
    SerialRecord record{};
    if (platform_)
        platform_->ReadSerialRecord(&record, copy);
    std::memcpy(record.tag, kTag, 4);
    std::memcpy(record.endTag, kTag, 4);
    record.valueLow = low;
    record.valueHigh = high;
    return platform_ && platform_->WriteSerialRecord(record, copy);
}

std::uint64_t CBoardState::Value64(int n) const
{
    if (n == 2)
        return 0;
    if (n != 0 && n != 1)
        return ~0ull;
    std::lock_guard<std::mutex> lock(lock_);
    SerialRecord record{};
    if (platform_ && platform_->ReadSerialRecord(&record, n) && HasTags(record))
        return (static_cast<std::uint64_t>(record.valueHigh) << 32) | record.valueLow;
    return ~0ull;
}

int CBoardState::BoardKind() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return boardKind_;
}

std::string CBoardState::Name() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return std::string(name_, strnlen(name_, kBoardNameSize - 1));
}

bool CBoardState::SetName(const std::uint8_t* name)
{
    if (!name)
        return false;
    std::lock_guard<std::mutex> lock(lock_);
    ParameterBlock block{};
    if (!platform_ || !platform_->ReadParameterBlock(block.data()))
        return false;
    std::memcpy(block.data() + kParamName, name, kBoardNameSize);
    block[kParamName + kBoardNameSize - 1] = 0;
    if (!platform_->WriteParameterBlock(block.data()))
        return false;
    std::memcpy(name_, name, kBoardNameSize);
    name_[kBoardNameSize - 1] = '\0';
    return true;
}

std::uint32_t CBoardState::ModifyDebugFlags(std::uint32_t set, std::uint32_t clear)
{
    std::lock_guard<std::mutex> lock(lock_);
    debugFlags_ = (debugFlags_ | set) & ~clear;
    return debugFlags_;
}

std::uint32_t CBoardState::DebugFlags() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return debugFlags_;
}

std::uint32_t CBoardState::ClockPeriod() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return clockPeriod_;
}

void CBoardState::SetClockPeriod(std::uint32_t picoseconds)
{
    std::lock_guard<std::mutex> lock(lock_);
    clockPeriod_ = picoseconds;
}

std::uint32_t CBoardState::LinkWidth() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return linkWidth_;
}

void CBoardState::SetLinkWidth(std::uint32_t lanes)
{
    std::lock_guard<std::mutex> lock(lock_);
    linkWidth_ = lanes;
    if (lanes != 0)
        lastLinkWidth_ = lanes;
}

std::uint32_t CBoardState::LastLinkWidth() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return lastLinkWidth_;
}

void CBoardState::RefreshLocked()
{
    const int busType = StartBusType();
    busMode_ = busType == 1 ? 0 : busType == 2 ? 1 : busType == 3 ? 2 : busType == 4 ? 4 : 5;
    busModeFlags_ |= 0x2;
    if (busMode_ != 2)
        busModeFlags_ &= ~0x8u;
    busModeFlags_ &= ~(0x4u | 0x20u);
}

void CBoardState::RefreshBusMode()
{
    std::lock_guard<std::mutex> lock(lock_);
    RefreshLocked();
}

std::uint32_t CBoardState::BusModeFlags()
{
    std::lock_guard<std::mutex> lock(lock_);
    RefreshLocked();
    return busModeFlags_;
}

std::uint32_t CBoardState::BusMode()
{
    std::lock_guard<std::mutex> lock(lock_);
    RefreshLocked();
    return busMode_;
}

void CBoardState::WriteBusModeFlags(std::uint32_t mask, std::uint32_t value)
{
    std::lock_guard<std::mutex> lock(lock_);
    busModeFlags_ = (busModeFlags_ & ~mask) | (value & mask);
}

} // namespace sim
