/*
 * Holds one checker setup as a bus mode, an operating mode and two bit arrays of equal size, one
 * for enabled checks and one for violations. The constructor fills them from the connected board,
 * and Load replaces them from a file. Device messages arrive through a consumer slot that one
 * document at a time can hold; they update the violations or go on to the frame as a status.
 * Changes that come from the device mark the owner modified and refresh its views, while the plain
 * setters do neither.
 */
#include "checker/protocol/CBatDoc.h"

#include "appbase/FrameServices.h"
#include "checker/protocol/BatCheckTree.h"
#include "comm/DeviceCommands.h"
#include "comm/HwInfo.h"
#include "comm/Message.h"
#include "model/ProtocolRuleRecord.h"

#include <algorithm>
#include <cstring>

namespace pchk {

// A status outside 0 to 3 is shown as an error, with the same red lamp and kind as a triggered
// checker.
BatStatusReport StatusReportOf(std::uint32_t status)
{
    switch (status) {
    case 0: return {"Protocol Checker enabled...", "Enabled...", 226, 0};
    case 1: return {"Protocol Checker triggered, violations found...", "Triggered, violations found...", 228, 2};
    case 2: return {"Protocol Checker disabled", "Disabled", 225, 0};
    case 3: return {"Protocol Checker cleared...", "Cleared...", 226, 0};
    default: return {"Error in Protocol Checker", "Undefined Error", 228, 2};
    }
}

CBatDoc::CBatDoc(IBatDocOwner* owner) : owner_(owner)
{
    appbase::IFrameServices& frame = appbase::FrameServices();
    bool hasChecks = false;
    busMode_ = BusModeOfBoard(frame.GetHwInfo().busType, &hasChecks);
    const std::size_t size = CheckArraySize(busMode_);
    checkMask_.assign(size, 0);
    violationFlags_.assign(size, 0);
    // A board type without checks still gets arrays of PCI size, but with every bit off.
    if (hasChecks) {
        const bool pcie = busMode_ == kBusPcie;
        ForEachRuleNode(RuleTreeOfBusMode(busMode_, frame.AreDebugCommandsEnabled()),
                        [&](const ProtocolRuleRecord& node, int) {
                            // Nodes without a bit are passed over. On PCI Express a check owns two
                            // bits, one for each link direction: id2 5 also enables bit 389, which
                            // is bit 5 of byte 48.
                            if (node.id2 < 0) return;
                            SetBit(checkMask_, node.id2, true);
                            if (pcie) SetBit(checkMask_, node.id2 + kSecondDirectionBit, true);
                        });
    }
    // The first document keeps the slot; a later one works without device messages and does not
    // take over when the slot falls free.
    if (!frame.GetDataConsumer(kBatConsumerSlot)) frame.SetDataConsumer(kBatConsumerSlot, this);
}

CBatDoc::~CBatDoc()
{
    appbase::IFrameServices& frame = appbase::FrameServices();
    // Just the holder empties the slot, so closing another document does not cut off the one that
    // receives.
    if (frame.GetDataConsumer(kBatConsumerSlot) == this) frame.SetDataConsumer(kBatConsumerSlot, nullptr);
}

bool CBatDoc::HoldsConsumerSlot() const
{
    return appbase::FrameServices().GetDataConsumer(kBatConsumerSlot) == this;
}

void CBatDoc::UpdateOperatingMode(std::uint32_t set, std::uint32_t clear)
{
    // A bit named in both words ends up set, since set is applied after clear.
    operatingMode_ = set | (operatingMode_ & ~clear);
}

bool CBatDoc::IsCheckEnabled(int bit) const { return GetBit(checkMask_, bit); }
void CBatDoc::SetCheckEnabled(int bit, bool value) { SetBit(checkMask_, bit, value); }
bool CBatDoc::HasViolation(int bit) const { return GetBit(violationFlags_, bit); }

std::vector<std::uint8_t> CBatDoc::GetRuleMaskBuffer() const
{
    std::vector<std::uint8_t> payload;
    payload.reserve(checkMask_.size() + 1);
    // The length byte can count to 255, which covers the largest mask of 96 bytes.
    payload.push_back(static_cast<std::uint8_t>(checkMask_.size() & 0xFF));
    payload.insert(payload.end(), checkMask_.begin(), checkMask_.end());
    return payload;
}

void CBatDoc::Modified()
{
    if (owner_) owner_->SetModifiedFlag(true);
}

// Returning true means the message was consumed and deleted here. On false it is untouched and
// still belongs to the caller.
bool CBatDoc::OnDeviceMessage(CMessage* message)
{
    if (!message) return false;
    const std::uint32_t length = message->GetPayloadLength();
    const std::uint8_t* payload = message->GetPayload();
    switch (message->GetCommand()) {
    case HOST_CMD_PCHK_STATUS: {
        if (length < 4) return false;
        std::uint32_t status = 0;
        // The status is little-endian, so the loop starts at the highest byte: 03 00 00 00 gives
        // 3.
        for (int i = 3; i >= 0; --i) status = (status << 8) | payload[i];
        appbase::IFrameServices& frame = appbase::FrameServices();
        // A frame state of 2 is not overwritten by a reported status, though the status is still
        // shown below.
        if (frame.GetProtocolCheckerState() != 2) frame.SetProtocolCheckerState(static_cast<int>(status));
        // The status has been copied out by now; the payload must not be read once the message is
        // gone.
        delete message;
        ReportStatus(status);
        return true;
    }
    case HOST_CMD_PCHK_406: {
        if (length < 2) return false;
        // The copy is bounded by the announced count, the bytes that follow it and the array
        // itself. With 96 announced, a payload of 50 bytes and an array of 96, 49 bytes are
        // copied. Flags past the copied bytes keep their earlier values.
        const std::size_t count = std::min<std::size_t>({payload[0], length - 1u, violationFlags_.size()});
        std::copy_n(payload + 1, count, violationFlags_.begin());
        delete message;
        Modified();
        if (owner_) owner_->UpdateAllViews();
        return true;
    }
    default:
        return false;
    }
}

void CBatDoc::ClearViolations()
{
    std::fill(violationFlags_.begin(), violationFlags_.end(), 0);
}

void CBatDoc::ReportStatus(std::uint32_t status)
{
    const BatStatusReport report = StatusReportOf(status);
    // The flags are emptied before the views are told, so that they redraw without the old
    // violations.
    if (status == 3) {
        ClearViolations();
        Modified();
        if (owner_) owner_->UpdateAllViews();
    }
    appbase::IFrameServices& frame = appbase::FrameServices();
    frame.SetStatusPaneColor(kBatStatusPane, report.bitmap, 4);
    frame.AddStatusLog(report.kind, report.logText);
    frame.SetStatusBitmap(kBatStatusLine, report.bitmap);
    frame.SetCurrentStatus(kBatStatusLine, report.kind, report.pageText);
}

BatFileContents CBatDoc::Contents(std::optional<std::uint32_t> viewMode) const
{
    BatFileContents c;
    c.busMode = busMode_;
    c.operatingMode = operatingMode_;
    c.checkMask = checkMask_;
    c.violationFlags = violationFlags_;
    c.viewMode = viewMode;
    return c;
}

// Refits both arrays even though ReadBatFile has done so, because contents can also be built by
// hand. The owner is not notified, so marking and redrawing are left to the caller.
BatFileResult CBatDoc::Load(const BatFileContents& contents)
{
    busMode_ = contents.busMode;
    operatingMode_ = contents.operatingMode;
    const std::size_t size = CheckArraySize(busMode_);
    checkMask_ = contents.checkMask;
    checkMask_.resize(size, 0);
    violationFlags_ = contents.violationFlags;
    violationFlags_.resize(size, 0);
    return BatFileResult::Ok;
}

} // namespace pchk
