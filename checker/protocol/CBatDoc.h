#pragma once
// The protocol checker setup: which checks of the bus are enabled, the
// checker's operating mode and the violations the instrument last reported
// per check. It receives the checker's replies (401-500) in consumer slot
// 2 and passes reported statuses on to the main frame; the checker's run
// state lives in the frame. No Qt: the document of the window carries it
// and is reached through IBatDocOwner, the main frame through appbase's
// frame services.

#include "checker/protocol/BatFile.h"
#include "comm/DeviceMessageConsumer.h"

#include <cstdint>
#include <string>
#include <vector>

class CMessage;

namespace pchk {

// What the document needs of the window document that carries it.
class IBatDocOwner {
public:
    virtual ~IBatDocOwner() = default;
    virtual void SetModifiedFlag(bool modified) = 0;
    virtual void UpdateAllViews() = 0;
};

// The texts, lamp and colour kind of one reported checker status.
struct BatStatusReport {
    const char* logText;
    const char* pageText;
    unsigned bitmap;
    int kind;   // 0 normal, 2 red
};
BatStatusReport StatusReportOf(std::uint32_t status);

// Consumer slot of the protocol checker's replies.
inline constexpr int kBatConsumerSlot = 2;
// Status bar pane and current-status line of the checker.
inline constexpr int kBatStatusPane = 8;
inline constexpr int kBatStatusLine = 2;

class CBatDoc : public IDeviceMessageConsumer {
public:
    // Sized and filled from the connected board's bus: every check of its
    // tree enabled, no violations; takes consumer slot 2 when it is free.
    explicit CBatDoc(IBatDocOwner* owner = nullptr);
    ~CBatDoc() override;
    CBatDoc(const CBatDoc&) = delete;
    CBatDoc& operator=(const CBatDoc&) = delete;

    int GetBusMode() const { return busMode_; }
    std::uint32_t GetOperatingMode() const { return operatingMode_; }
    // OperatingMode = set | (OperatingMode & ~clear).
    void UpdateOperatingMode(std::uint32_t set, std::uint32_t clear);

    bool IsCheckEnabled(int bit) const;
    void SetCheckEnabled(int bit, bool value);   // the modified flag is left alone
    bool HasViolation(int bit) const;
    const std::vector<std::uint8_t>& CheckMask() const { return checkMask_; }
    std::vector<std::uint8_t> GetViolationFlags() const { return violationFlags_; }
    void SetViolationFlags(const std::vector<std::uint8_t>& flags) { violationFlags_ = flags; }

    // The payload of the check selection (405): the number of mask bytes
    // (its low 8 bits), then the mask.
    std::vector<std::uint8_t> GetRuleMaskBuffer() const;

    // Takes 401 with at least 4 bytes and 406 with at least 2; anything else
    // is left to the other receivers.
    bool OnDeviceMessage(CMessage* message) override;

    // Shows a reported checker status: status bar pane 8, the status log,
    // and the checker's line of the current-status page. Status 3 also
    // clears every violation.
    void ReportStatus(std::uint32_t status);

    // Clears every violation flag (the frame's Run Protocol Checker).
    void ClearViolations();

    // The file's contents (viewMode is the view's word, if any) and a file
    // read into the document: on anything but Ok the document is unchanged.
    BatFileContents Contents(std::optional<std::uint32_t> viewMode) const;
    BatFileResult Load(const BatFileContents& contents);

    bool HoldsConsumerSlot() const;

private:
    void Modified();

    IBatDocOwner* owner_;
    std::int32_t busMode_ = 0;
    std::uint32_t operatingMode_ = 4;
    std::vector<std::uint8_t> checkMask_;
    std::vector<std::uint8_t> violationFlags_;
};

} // namespace pchk
