// Bus device scan data: a configuration space of 4096 bytes (with power
// budgeting values, a VME slot entry and VPD contents after it) through the
// records, every report, the register lists and every register tooltip; an
// input shorter than 256 bytes is a space of that many readable bytes, as
// a sysfs config file gives it; the same bytes as a scan file, a device
// reply 108 and replies 109 and 112.

#include "FuzzSupport.h"

#include "panes/busdevices/ByteReader.h"
#include "panes/busdevices/RegisterList.h"
#include "panes/busdevices/Reports.h"
#include "panes/busdevices/ScanSession.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace busdev;

void ReportAll(const PciDeviceRecord& r, const std::uint8_t* ext, const ReportContext& context) {
    RecordingSink info, layout, vpd;
    ShowPciInformation(info, &r, context);
    ShowExtendedCapabilities(info, &r, context);
    ShowPciHeaderLayout(layout, &r, context);
    ShowVpdInformation(vpd, &r);
    RegisterList list;
    FillRegisterList(list, &r, ext);
    for (std::size_t row = 0; row < list.rows.size(); ++row) OnRegisterListTip(list, row, 2, context);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ReportContext context{"/nonexistent/", size > 0 ? static_cast<std::uint32_t>(data[0] & 3) : 0};

    // One function from a whole configuration space.
    std::vector<std::uint8_t> space(4096 + 1024 + kVmeEntrySize, 0);
    if (size > 0) std::memcpy(space.data(), data, std::min(size, space.size()));
    const std::uint32_t sizes[6] = {Le32(space.data() + 0x10) ^ 0xFFFFFFFF, 0x1000, 0, 0x20, 0, 0};
    const unsigned readable = static_cast<unsigned>(std::clamp<std::size_t>(size, 16, kConfigHeaderSize));
    const auto entry =
        BuildPciScanEntry(space.data(), space[0x19], space[0x1A] & 0x1F, space[0x1B] & 7, sizes, 0, readable);
    auto record = BuildPciDeviceRecord(entry.data(), entry.size(), context.busKind);
    std::vector<std::uint8_t> ext(space.begin() + 0x100, space.begin() + 0x100 + kExtRecordSize);
    AttachExtRecord(*record, ext.data(), 0);
    if (const PciCapEntry* vpd = record->FirstCap(3)) {
        const std::size_t from = space.size();
        VpdDataRecord data_{vpd->vpd.key, {}};
        if (size > from) data_.data.assign(data + from, data + size);
        AttachVpdRecord(*record, data_);
    }
    ReportAll(*record, ext.data(), context);

    VmeScanEntry slot;
    std::memcpy(slot.bytes.data(), space.data() + 4096 + 1024, kVmeEntrySize);
    RecordingSink info, layout;
    ShowVmeInformation(info, &slot, context);
    ShowVmeHeaderLayout(layout, &slot, context);
    RegisterList vmeList;
    FillVmeRegisterList(vmeList, &slot);

    // The bytes as a scan file, scan data and replies.
    qbfuzz::FuzzInput input(data, size);
    const auto bytes = input.Rest();
    ScanSession session;
    std::string error;
    if (session.LoadScanFile(bytes, &error)) {
        for (const auto& f : session.functions) {
            const std::uint8_t* e =
                f->extIndex >= 0 ? session.extRecords[static_cast<std::size_t>(f->extIndex)].data() : nullptr;
            ReportAll(*f, e, context);
        }
        for (const auto& s : session.vmeSlots) ShowVmeInformation(info, &s, context);
        const auto saved = session.SaveScanFile();
        ScanSession again;
        if (!again.LoadScanFile(saved, &error) || again.SaveScanFile() != saved) __builtin_trap();
    }
    ScanSession replies;
    replies.ShowScanData(bytes.data(), bytes.size(), context.busKind, 1, nullptr, &error);
    replies.AddScanReply(bytes.data(), bytes.size());
    replies.UpdateCapabilityRecord(bytes.data(), bytes.size());
    ConvertVersion00(bytes.data(), bytes.size());
    return 0;
}
