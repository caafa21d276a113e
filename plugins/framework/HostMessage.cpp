#include "plugins/framework/HostMessage.h"

#include "plugins/framework/MessageHeap.h"

#include "comm/DeviceCommands.h"

#include <cstring>
#include <new>

namespace sim {
namespace {

void* AllocateRecord() { return CMessageHeap::Allocate(sizeof(HostMessage)); }

void FreeRecord(void* record) { CMessageHeap::Free(record, sizeof(HostMessage)); }

} // namespace

HostMessage* NewHostRecord()
{
    void* block = AllocateRecord();
    return block ? new (block) HostMessage : nullptr;
}

bool AllocatePayload(HostMessage* m, std::uint32_t length)
{
    if (!m || m->payload)
        return false;
    if (length == 0) {
        m->length = 0;
        return true;
    }
    m->payload = new (std::nothrow) std::uint8_t[length];
    if (!m->payload)
        return false;
    m->length = length;
    return true;
}

HostMessage* NewHostMessage(std::uint16_t command, std::uint32_t length)
{
    HostMessage* m = NewHostRecord();
    if (!m)
        return nullptr;
    m->command = command;
    if (!AllocatePayload(m, length)) {
        FreeHostMessage(m);
        return nullptr;
    }
    return m;
}

HostMessage* NewHostMessage(std::uint16_t command, std::uint32_t length, const void* data)
{
    if (length != 0 && !data)
        return nullptr;
    HostMessage* m = NewHostMessage(command, length);
    if (m && length)
        std::memcpy(m->payload, data, length);
    return m;
}

bool HasValidPayload(const HostMessage* m)
{
    return m && ((m->length == 0) == (m->payload == nullptr));
}

HostMessage* CopyHostMessage(const HostMessage* m)
{
    if (!HasValidPayload(m))
        return nullptr;
    HostMessage* copy = NewHostMessage(m->command, m->length, m->payload);
    if (!copy)
        return nullptr;
    copy->busType = m->busType;
    copy->dataType = m->dataType;
    return copy;
}

void FreeHostMessage(HostMessage* m)
{
    if (!m)
        return;
    delete[] m->payload;
    m->~HostMessage();
    FreeRecord(m);
}

std::uint32_t PayloadWord(const HostMessage* m, std::uint32_t index)
{
    if (!HasValidPayload(m) || index >= m->length / 4)
        return 0;
    return qb::comm::ReadLe32(m->payload + index * 4);
}

} // namespace sim
