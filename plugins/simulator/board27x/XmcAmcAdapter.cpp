#include "plugins/simulator/board27x/XmcAmcAdapter.h"

#include "plugins/simulator/board27x/XmcFpga.h"

#include "platform/SettingsStore.h"

#include <atomic>
#include <vector>

namespace sim {
namespace {

std::atomic<bool> g_amcAdapter{false};

// Captured words: data bytes with their acknowledge (bit 8 clear), control
// words with bit 9 and their code in bits 10-12.
constexpr std::uint16_t kStartWord = 0x0200;
constexpr std::uint16_t kStopWord = 0x0600;
constexpr std::uint16_t kEnableEventWord = 0x0A00;   // ENABLE# low: the module is enabled

// IPMB network functions (requests; a response's is one more) and commands.
constexpr std::uint8_t kNetFnSensorEvent = 0x04;
constexpr std::uint8_t kNetFnApp = 0x06;
constexpr std::uint8_t kGetDeviceId = 0x01;
constexpr std::uint8_t kGetSensorReading = 0x2D;

// The byte that makes the sum of the bytes before it and itself zero.
std::uint8_t Checksum(const std::uint8_t* bytes, std::size_t count, std::uint8_t first = 0)
{
    unsigned sum = first;
    for (std::size_t i = 0; i < count; ++i)
        sum += bytes[i];
    return static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
}

} // namespace

void ReadAmcAdapterSetting()
{
    // The user's settings file itself, read again at each start: it is the
    // file the program keeps its settings in.
    const plat::SettingsStore store(plat::SettingsStore::DefaultPath());
    const auto value = store.GetDword(kXmcSimulatorSettingsKey, kAmcActiveAdapterValue);
    g_amcAdapter.store(value && *value == 1);
}

bool AmcAdapterFitted() { return g_amcAdapter.load(); }

std::int32_t XmcAdapterType() { return AmcAdapterFitted() ? kAmcActiveAdapterType : kNoAdapterType; }

CXmcIpmiController::CXmcIpmiController(CXmcFpga& fpga) : fpga_(fpga)
{
    // Status word 5: bit 7 marks valid pins; GA in bits 0-5, PS0# and PS1# in bits 8 and 9.
    fpga_.ipmiControl[5] = 0x80u | kGaPins;
    position_ = (2 * fpga_.ipmiControl[1]) % CXmcFpga::kIpmiRingBytes;
}

void CXmcIpmiController::Restart()
{
    position_ = (2 * fpga_.ipmiControl[1]) % CXmcFpga::kIpmiRingBytes;
    steps_ = 0;
    requests_ = 0;
    sequence_ = 0;
}

void CXmcIpmiController::Step()
{
    if (steps_ == 0)
        Write(&kEnableEventWord, 1);
    if (steps_ % kStepsPerRequest == 0) {
        if (requests_ % 2 == 0) {
            // Device ID 0, revision 1, firmware 1.00, IPMI 1.5, sensor, FRU
            // and event devices; manufacturer 0, product 0027h.
            const std::uint8_t identity[] = {0x00, 0x00, 0x01, 0x01, 0x00, 0x51, 0x29, 0x00, 0x00, 0x00, 0x27, 0x00};
            Exchange(kNetFnApp, kGetDeviceId, nullptr, 0, identity, sizeof identity);
        } else {
            // Sensor 1, the module's temperature: 35 (23h), events and scanning on, no threshold crossed.
            const std::uint8_t sensor = 0x01;
            const std::uint8_t reading[] = {0x00, 0x23, 0xC0, 0x00};
            Exchange(kNetFnSensorEvent, kGetSensorReading, &sensor, 1, reading, sizeof reading);
        }
        ++requests_;
    }
    ++steps_;
}

void CXmcIpmiController::Write(const std::uint16_t* words, std::size_t count)
{
    // The bytes first, then the write position (in words).
    for (std::size_t i = 0; i < count; ++i) {
        fpga_.ipmiRing[position_] = static_cast<std::uint8_t>(words[i]);
        fpga_.ipmiRing[(position_ + 1) % CXmcFpga::kIpmiRingBytes] = static_cast<std::uint8_t>(words[i] >> 8);
        position_ = (position_ + 2) % CXmcFpga::kIpmiRingBytes;
    }
    fpga_.ipmiControl[1] = position_ / 2;
}

void CXmcIpmiController::Transaction(std::uint8_t address, const std::uint8_t* bytes, std::size_t count)
{
    std::vector<std::uint16_t> words;
    words.reserve(count + 3);
    words.push_back(kStartWord);
    words.push_back(address);   // every byte acknowledged
    for (std::size_t i = 0; i < count; ++i)
        words.push_back(bytes[i]);
    words.push_back(kStopWord);
    Write(words.data(), words.size());
}

// An IPMB request of the carrier and the module's response: responder's
// address (the I2C address), network function and LUN, header checksum,
// requester's address, sequence and LUN, command, data, checksum.
void CXmcIpmiController::Exchange(std::uint8_t netFn, std::uint8_t command, const std::uint8_t* request,
                                  std::size_t requestBytes, const std::uint8_t* response, std::size_t responseBytes)
{
    sequence_ = static_cast<std::uint8_t>((sequence_ + 1) & 0x3F);
    const auto message = [this, command](std::uint8_t to, std::uint8_t from, std::uint8_t function,
                                         const std::uint8_t* data, std::size_t dataBytes) {
        std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(function << 2)};
        bytes.push_back(Checksum(bytes.data(), 1, to));
        bytes.insert(bytes.end(), {from, static_cast<std::uint8_t>(sequence_ << 2), command});
        if (dataBytes)
            bytes.insert(bytes.end(), data, data + dataBytes);
        bytes.push_back(Checksum(bytes.data() + 2, bytes.size() - 2));
        Transaction(to, bytes.data(), bytes.size());
    };
    message(kModuleAddress, kCarrierAddress, netFn, request, requestBytes);
    message(kCarrierAddress, kModuleAddress, static_cast<std::uint8_t>(netFn + 1), response, responseBytes);
}

} // namespace sim
