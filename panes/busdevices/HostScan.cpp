/*
 * Runs a scan of this machine's PCI functions into a session and answers, through a requester
 * object, the follow-up requests for VPD and extended capability data made for single functions.
 */
#include "panes/busdevices/HostScan.h"

#include "panes/busdevices/ByteReader.h"

namespace busdev {

namespace {

class HostRequester : public CapabilityRequester {
public:
    HostRequester(const HostScan& scan, ScanSession& session) : scan_(scan), session_(session) {}
    void RequestVpd(const PciDeviceRecord& r, std::uint32_t capOffset, std::uint32_t key) override {
        auto record = scan_.ScanVpd(r.Bus(), r.Device(), r.Function(), capOffset);
        if (!record) return;
        // The key overwrites the first four bytes before the hand-over, so the session receives
        // the record already marked with it.
        PutLe32(record->data(), key);
        session_.UpdateCapabilityRecord(record->data(), record->size());
    }
    void RequestExtRecord(const PciDeviceRecord& r) override {
        if (auto ext = scan_.ScanExtended(r.Bus(), r.Device(), r.Function()))
            session_.AddScanRecord(ext->data(), ext->size(), r.entry.data());
    }

private:
    const HostScan& scan_;
    ScanSession& session_;
};

} // namespace

bool HostScan::Run(ScanSession& session, int fullHeader, std::uint32_t ownSerial, std::uint32_t busKind) const {
    auto data = ScanDevices(fullHeader, ownSerial);
    if (!data) return false;
    // Lives on the stack, so its address must not be used after Run returns.
    HostRequester requester(*this, session);
    return session.ShowScanData(data->data(), data->size(), busKind, 0, &requester);
}

} // namespace busdev
