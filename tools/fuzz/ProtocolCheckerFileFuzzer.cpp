// The protocol checker's outside input: .pck files, and the checker's
// status (401) and violation (406) replies into a document. The first byte
// picks which; the rest is the file or the payload. A file that loads must
// have arrays of its bus's size and write back to bytes that load the same.

#include "checker/protocol/BatCheckTree.h"
#include "checker/protocol/BatFile.h"
#include "checker/protocol/CBatDoc.h"
#include "comm/DeviceCommands.h"
#include "comm/Message.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct Owner : pchk::IBatDocOwner {
    void SetModifiedFlag(bool) override {}
    void UpdateAllViews() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::vector<std::uint8_t> rest(data + 1, data + size);
    switch (data[0] % 3) {
    case 0: {
        pchk::BatFileContents contents;
        if (pchk::ReadBatFileBytes(rest, contents) != pchk::BatFileResult::Ok) return 0;
        const std::size_t bytes = pchk::CheckArraySize(contents.busMode);
        if (contents.checkMask.size() != bytes || contents.violationFlags.size() != bytes) std::abort();
        pchk::BatFileContents again;
        if (pchk::ReadBatFileBytes(pchk::BatFileBytes(contents), again) != pchk::BatFileResult::Ok) std::abort();
        if (again.checkMask != contents.checkMask || again.violationFlags != contents.violationFlags ||
            again.busMode != contents.busMode || again.operatingMode != contents.operatingMode ||
            again.viewMode != contents.viewMode)
            std::abort();
        break;
    }
    default: {
        Owner owner;
        pchk::CBatDoc doc(&owner);
        const std::uint16_t command = data[0] % 3 == 1 ? HOST_CMD_PCHK_STATUS : HOST_CMD_PCHK_406;
        auto* message = new CMessage(command, 0, static_cast<std::uint32_t>(rest.size()),
                                     rest.empty() ? nullptr : rest.data());
        if (!doc.OnDeviceMessage(message)) delete message;
        if (doc.GetViolationFlags().size() != pchk::CheckArraySize(doc.GetBusMode())) std::abort();
        break;
    }
    }
    return 0;
}
