#pragma once
// A device message inside a plug-in. The first eight bytes are the wire
// header (command, bus type, data type, payload length, little-endian), so
// the header is read into and written from the record directly.
//
// Invariant: length 0 goes with a null payload and a non-zero length with a
// payload. Records come from the application's message heap; the payload is
// a separate allocation freed with the record.

#include <cstdint>

namespace sim {

struct HostMessage {
    std::uint16_t command = 0;
    std::uint8_t busType = 0;
    std::uint8_t dataType = 0;
    std::uint32_t length = 0;
    std::uint8_t* payload = nullptr;
};
static_assert(sizeof(std::uint16_t) + 2 + sizeof(std::uint32_t) == 8);

// One piece of a message written from where it lies (a gathered write).
struct PayloadPart {
    const void* data = nullptr;
    std::uint32_t size = 0;
};

// A record with an uninitialised payload of length bytes (null payload for 0).
// nullptr when memory runs out. Bus type and data type are 0.
HostMessage* NewHostMessage(std::uint16_t command, std::uint32_t length);
// As NewHostMessage, copying length bytes from data (data may be null only for 0).
HostMessage* NewHostMessage(std::uint16_t command, std::uint32_t length, const void* data);
// A record without a payload; the caller attaches one (AllocatePayload) or none.
HostMessage* NewHostRecord();
// Allocates a payload for a record read from the wire; false when out of memory.
bool AllocatePayload(HostMessage* m, std::uint32_t length);
// Header and a fresh copy of the payload; nullptr when out of memory or
// when the source breaks the length/payload invariant.
HostMessage* CopyHostMessage(const HostMessage* m);
// Frees payload and record; null is ignored.
void FreeHostMessage(HostMessage* m);

bool HasValidPayload(const HostMessage* m);

// Little-endian payload word i; 0 when the payload is too short.
std::uint32_t PayloadWord(const HostMessage* m, std::uint32_t index);

} // namespace sim
