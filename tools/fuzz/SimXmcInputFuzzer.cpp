// Feeds arbitrary bytes to the XMC simulator's readers of outside input:
// the first byte chooses the analyzer setup image (applied to both emulated
// FPGAs, then the link settings record), the protocol checker sample file
// of both link directions, or a recorded trace (loaded into the trace
// memory, indexed and read back as header, chunk and range replies).
// Nothing may crash or read out of bounds.

#include "FuzzSupport.h"

#include "plugins/framework/StartParameters.h"
#include "plugins/simulator/board27x/XmcFpga.h"
#include "plugins/simulator/board27x/XmcSetup.h"
#include "plugins/simulator/board27x/XmcTraceMemory.h"
#include "plugins/simulator/common/BatHW.h"
#include "plugins/simulator/xmc/XmcSimPath.h"

#include "platform/Files.h"

#include <memory>
#include <vector>

namespace {

void WriteXmcInput(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    const std::string path = qbfuzz::TempFolder() + name;
    plat::MakeFolders(plat::FolderOf(path));
    plat::WriteFileAtomic(path, bytes.data(), bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    qbfuzz::FuzzInput in(data, size);
    const std::uint8_t kind = in.U8();
    const std::string& folder = qbfuzz::TempFolder();
    sim::SetStartParameters(4, false, folder.c_str(), folder.c_str(), folder.c_str());
    switch (kind % 3) {
    case 0: {
        sim::CXmcFpga fpga0(0), fpga1(1);
        fpga0.SetTraceSize(in.U32());
        fpga1.SetTraceSize(fpga0.GetTraceSize());
        sim::CXmcSetup setup0(&fpga0), setup1(&fpga1);
        sim::XmcLinkSettings_T link{in.U32(), in.U32(), in.U32(), in.U32()};
        setup1.SetLinkSettings(link);
        setup0.SetLinkSettings(link);
        setup0.GetLinkSettings(&link);
        const auto image = in.Rest();
        const auto length = static_cast<std::uint32_t>(image.size());
        if (setup1.Apply(image.data(), length) == 0)
            setup0.Apply(image.data(), length);
        break;
    }
    case 1: {
        WriteXmcInput("PCIE/PCIe.pcs", in.Rest());
        sim::CBatHW hw;
        hw.Load(folder, 4, &XmcResolveSimPath);
        break;
    }
    default: {
        const std::uint32_t first = in.U32() % 4096, count = in.U32() % 4096, chunk = in.U32() % 64;
        const bool filtered = in.Bool();
        WriteXmcInput("PCIe/pcie_transfer_0.trc", in.Rest());
        sim::CXmcFpga fpga0(0), fpga1(1);
        sim::CXmcTraceMemory memory(&fpga1, &fpga0);
        memory.Create();
        memory.SetFiltered(filtered);
        memory.Refresh();
        memory.BuildIndex();
        memory.GetHeader();
        memory.GetChunk(chunk);
        memory.GetRange(first, first + count);
        break;
    }
    }
    return 0;
}
