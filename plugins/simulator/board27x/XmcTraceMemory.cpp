#include "plugins/simulator/board27x/XmcTraceMemory.h"

#include "plugins/simulator/board27x/XmcFpga.h"

#include "plugins/framework/BoardState.h"

#include "comm/DeviceCommands.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace sim {

using qb::comm::WriteLe32;

struct CXmcTraceMemory::Impl {
    struct Link {
        std::vector<std::uint8_t> memory;
        std::array<std::uint8_t, 48> control{};
        std::array<std::uint8_t, 1024> status{};
        XmcLinkRegisters registers;
        std::uint32_t width = 0;
    };
    Link link[2];
    std::uint32_t packets = 0;
    std::uint32_t chunks = 0;
    std::array<std::uint8_t, kHeaderBytes> header{};
};

CXmcTraceMemory::CXmcTraceMemory(CXmcFpga* fpgaLink1, CXmcFpga* fpgaLink0)
    : fpga_{fpgaLink0, fpgaLink1}, impl_(std::make_unique<Impl>())
{
}

CXmcTraceMemory::~CXmcTraceMemory() = default;

bool CXmcTraceMemory::Create() { return LoadTrace(-1) >= 0; }

int CXmcTraceMemory::LoadTrace(int) { return 0; }

void CXmcTraceMemory::Refresh() {}

void CXmcTraceMemory::BuildIndex()
{
    indexState_.store(kBuilding);
    impl_->packets = 0;
    impl_->chunks = 0;
    indexState_.store(stopRequested_.load() ? kStopped : kDone);
}

void CXmcTraceMemory::Progress(std::uint64_t* done, std::uint64_t* total) const
{
    *done = 2;
    *total = 0;
}

std::vector<std::uint8_t> CXmcTraceMemory::GetHeader() const
{
    std::vector<std::uint8_t> out(kHeaderBytes, 0);
    WriteLe32(out.data(), 4);
    WriteLe32(out.data() + 8, impl_->packets);
    WriteLe32(out.data() + 24, 4000);
    WriteLe32(out.data() + 40, impl_->chunks);
    WriteLe32(out.data() + 44, CBoardState::Instance().LastLinkWidth());
    return out;
}

std::vector<std::uint8_t> CXmcTraceMemory::GetChunk(std::uint32_t) const { return std::vector<std::uint8_t>(12, 0); }

std::vector<std::uint8_t> CXmcTraceMemory::GetRange(std::uint32_t, std::uint32_t) const
{
    return std::vector<std::uint8_t>(12, 0);
}

std::uint32_t CXmcTraceMemory::PacketCount() const { return impl_->packets; }
std::uint32_t CXmcTraceMemory::ChunkCount() const { return impl_->chunks; }

std::uint32_t CXmcTraceMemory::MemorySize(int link) const
{
    return static_cast<std::uint32_t>(impl_->link[link & 1].memory.size());
}

void CXmcTraceMemory::CopyOut(int link, std::uint32_t offset, std::uint8_t* dst, std::uint32_t n) const
{
    const auto& m = impl_->link[link & 1].memory;
    std::memset(dst, 0, n);
    if (offset < m.size())
        std::memcpy(dst, m.data() + offset, std::min<std::size_t>(n, m.size() - offset));
}

void CXmcTraceMemory::CopyIn(int link, std::uint32_t offset, const std::uint8_t* src, std::uint32_t n)
{
    auto& m = impl_->link[link & 1].memory;
    if (offset < m.size())
        std::memcpy(m.data() + offset, src, std::min<std::size_t>(n, m.size() - offset));
}

std::uint8_t* CXmcTraceMemory::ControlBlock(int link) { return impl_->link[link & 1].control.data(); }
std::uint8_t* CXmcTraceMemory::StatusBlock(int link) { return impl_->link[link & 1].status.data(); }
XmcLinkRegisters CXmcTraceMemory::Registers(int link) const { return impl_->link[link & 1].registers; }
std::uint32_t CXmcTraceMemory::LinkWidth(int link) const { return impl_->link[link & 1].width; }

} // namespace sim
