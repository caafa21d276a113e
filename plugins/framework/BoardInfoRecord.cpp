/*
 * Builds two records for the host: a board information record gathered from process-wide board and
 * register singletons plus the sources the caller passes in, and a network settings record
 * translated from the platform's stored parameter block. Network settings also travel the other
 * way: a record from the host is merged into the block and written back. The mode word and the
 * option bits use different layouts, so a pair of inverse conversions sits between them. Live
 * adapter values are only reported and are not stored.
 */
#include "plugins/framework/BoardInfoRecord.h"

#include "plugins/framework/AdapterInfo.h"
#include "plugins/framework/BoardPlatform.h"
#include "plugins/framework/BoardState.h"
#include "plugins/framework/BusModeRegisters.h"
#include "plugins/framework/FpgaImageRecord.h"
#include "plugins/framework/SensorBus.h"
#include "plugins/framework/StartParameters.h"

#include "comm/DeviceCommands.h"

#include <algorithm>
#include <cstring>

namespace sim {
namespace {

// Writes the most significant byte first whatever the machine's byte order: 0xC0A80001 becomes C0
// A8 00 01, that is 192.168.0.1.
void WriteAddress(std::uint8_t* field, std::uint32_t hostOrder)
{
    field[0] = static_cast<std::uint8_t>(hostOrder >> 24);
    field[1] = static_cast<std::uint8_t>(hostOrder >> 16);
    field[2] = static_cast<std::uint8_t>(hostOrder >> 8);
    field[3] = static_cast<std::uint8_t>(hostOrder);
}

} // namespace

// The platform, fpga and sensors pointers may each be null; the fields they feed then stay zero.
// The record itself must not be null.
void BuildBoardInfo(HwInfo_T* r, const BoardInfoSources& s)
{
    std::memset(r, 0, sizeof *r);
    CBoardState& board = CBoardState::Instance();
    CBusModeRegisters& registers = CBusModeRegisters::Instance();

    r->kind = kHwInfoKind;
    r->productType = board.BoardKind();
    // The record marks its sender as a firmware simulator; the board's own
    // bus-mode flags word stays as it is.
    r->capabilityFlags = board.BusModeFlags() | kHwCapSimulator;
    r->serialNumber = board.SerialNumber(0);
    r->secondSerialNumber = board.SerialNumber(1);
    // Each 64-bit value packs two fields, letter in the low half and number in the high half:
    // 0x0000000300000041 gives letter 0x41 and number 3.
    const std::uint64_t value0 = board.Value64(0), value1 = board.Value64(1), value2 = board.Value64(2);
    r->mainEcoLetter = static_cast<std::int32_t>(value0 & 0xFFFFFFFF);
    r->mainEcoNumber = static_cast<std::uint32_t>(value0 >> 32);
    r->secondEcoLetter = static_cast<std::int32_t>(value1 & 0xFFFFFFFF);
    r->secondEcoNumber = static_cast<std::uint32_t>(value1 >> 32);
    r->thirdEcoLetter = static_cast<std::int32_t>(value2 & 0xFFFFFFFF);
    r->thirdEcoNumber = static_cast<std::uint32_t>(value2 >> 32);
    r->busType = static_cast<std::int32_t>(board.BusMode());
    r->clockPeriodPs = board.ClockPeriod();
    r->linkWidth = 0;
    // Set explicitly because the zero fill above would otherwise leave 0 here.
    r->adapterType = -1;
    r->cpuType = s.boardVariant;
    std::uint32_t ids[3] = {0, 0, 0};
    if (s.platform)
        s.platform->ReadHardwareIds(ids);
    r->firmwareFlashType = static_cast<std::int32_t>(ids[0]);
    r->analyzerFlashType = static_cast<std::int32_t>(ids[1]);
    r->exerciserFlashType = static_cast<std::int32_t>(ids[2]);
    std::strcpy(r->firmwareDate, "Jan  7 2008");
    std::strcpy(r->firmwareTime, "13:30:19");
    std::uint16_t firmware[2] = {0, 0}, second[2] = {0, 0};
    if (s.platform)
        s.platform->ReadVersions(firmware, second);
    r->firmwareVersionMajor = firmware[0];
    r->firmwareVersionMinor = firmware[1];
    r->bootloaderVersionMajor = second[0];
    r->bootloaderVersionMinor = second[1];
    r->mainFpgaState = registers.FpgaStatus(0);
    r->carrierFpgaState = registers.FpgaStatus(1);
    r->carrierImageIdentity = s.carrierKind;
    r->mainImageIdentity = registers.FpgaPresent(0) ? s.analyzerVariant : 0;
    // Left uninitialised, so it may be copied into the record only after a successful read;
    // otherwise the record keeps its zeros.
    HwImageEntry_T images[CBoardPlatform::kVersionRecords];
    if (s.platform && s.platform->ReadVersionRecords(images))
        std::memcpy(r->images, images, sizeof images);
    for (int i = 0; i < 5; ++i)
        r->pldTimeTags[i] = s.fpga ? s.fpga->Identifier(i) : 0;
    r->mainNvRegister = registers.Register(0, 0);
    r->carrierNvRegister = registers.Register(1, 0);
    r->thirdNvRegister = registers.Register(1, 1);
    // value0 is the first ECO pair, so a board with both halves zero reports no elapsed time. A
    // failed read also leaves both fields zero.
    if (r->productType == 2 && value0 != 0 && s.sensors) {
        std::uint32_t word = 0;
        std::uint16_t cached = 0;
        if (s.sensors->ReadElapsedTime(&word, &cached)) {
            r->etc = static_cast<std::int32_t>(word);
            r->ec = cached;
        }
    }
}

// Drops the address mode bit, then copies option bits 0, 2 and 3 and inverts bit 1. Mode 0x01
// gives 0x2, and mode 0x1F gives 0xD.
std::uint32_t OptionsFromMode(std::uint32_t mode)
{
    const std::uint32_t shifted = mode >> 1;
    return (shifted & 0xD) | (~shifted & 0x2);
}

// Inverting bit 1 again undoes OptionsFromMode: options 0xD without a fixed address give 0x1F,
// with one 0x1E. Mode bits above bit 4 come out as zero.
std::uint32_t ModeFromOptions(std::uint32_t options, bool fixedAddress)
{
    const std::uint32_t bits = (options & 0xD) | (~options & 0x2);
    return ((bits & 0xF) << 1) | (fixedAddress ? 0 : 1);
}

bool BuildNetworkSettings(std::uint8_t* out, const CBoardPlatform& platform)
{
    ParameterBlock block{};
    if (!platform.ReadParameterBlock(block.data()))
        return false;
    // Cleared only after the block was read, so a failure leaves the caller's buffer untouched.
    // The addresses fill 4 bytes of each 8-byte slot, and this zeroes the rest.
    std::memset(out, 0, kNetworkSettingsSize);
    const std::uint32_t mode = qb::comm::ReadLe32(block.data() + kParamAddressMode);
    // The sense flips here: mode bit 0 set means no fixed address, which the record reports as 0.
    qb::comm::WriteLe32(out + 0, (mode & 1) ? 0 : 1);
    std::memcpy(out + 4, block.data() + kParamFixedIp, 4);
    std::memcpy(out + 12, block.data() + kParamFixedNetmask, 4);
    std::memcpy(out + 20, block.data() + kParamFixedGateway, 4);
    qb::comm::WriteLe32(out + 28, OptionsFromMode(mode));
    std::memcpy(out + 32, block.data() + kParamTcpPort, 4);

    FillAdapterSettings(out);
    return true;
}

void FillAdapterSettings(std::uint8_t* out)
{
    const std::optional<AdapterInfo> adapter = Adapters().FirstAdapter();
    if (adapter) {
        // The hardware address slot ends at offset 44, so a longer address is cut to 8 bytes.
        std::memcpy(out + 36, adapter->address, std::min<std::uint32_t>(adapter->addressLength, 8));
        WriteAddress(out + 44, adapter->dhcpServer);
        WriteAddress(out + 52, adapter->ipAddress);
        WriteAddress(out + 60, adapter->netmask);
        WriteAddress(out + 68, adapter->gateway);
    }
}

// Reads, changes and rewrites the whole block so that unrelated parameters survive. The caller
// must supply at least 36 readable bytes, as no length is passed.
bool StoreNetworkSettings(const std::uint8_t* record, CBoardPlatform& platform)
{
    ParameterBlock block{};
    if (!platform.ReadParameterBlock(block.data()))
        return false;
    // One copy covers the three 8-byte slots for address, netmask and gateway, so the block must
    // space them as the record does.
    std::memcpy(block.data() + kParamFixedIp, record + 4, 24);
    const bool fixed = qb::comm::ReadLe32(record + 0) != 0;
    qb::comm::WriteLe32(block.data() + kParamAddressMode,
                        ModeFromOptions(qb::comm::ReadLe32(record + 28), fixed));
    std::memcpy(block.data() + kParamTcpPort, record + 32, 4);
    return platform.WriteParameterBlock(block.data());
}

} // namespace sim
