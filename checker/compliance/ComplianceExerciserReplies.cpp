// The exerciser statements at work: a command line sent, its reply turned
// into the script's attributes, the expansion ROM decoder, the switching
// off of the other devices on the bus and a reset seen during a run.
#include "checker/compliance/CComplianceTestExecuter.h"
#include "checker/compliance/ComplianceExerciserBytes.h"
#include "checker/compliance/ComplianceOperands.h"

#include "appbase/FrameServices.h"
#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "platform/Text.h"

#include <cstring>

namespace compliance {

namespace {

// Replies with this status bring their own text from byte 4 on. The handlers also set it
// themselves for replies that are too short or contradict their own length, so a malformed reply
// takes the same path as an error from the device.
constexpr std::uint32_t kStatusError = 10;
// The two read handlers note this status in lastSplitComp_ and then turn it into 0, because the
// data has arrived all the same.
constexpr std::uint32_t kStatusSplitCompletion = 15;

// The fail texts of the exerciser statuses (status 10 brings its own).
const char* StatusFailText(std::uint32_t status)
{
    switch (status) {
    case 1: return "Master Abort";
    case 2: return "Target Abort";
    case 3: return "Verify Error";
    case 4: return "Data Parity Abort";
    case 5: return "Address Parity Error";
    case 6: return "System Error";
    case 7: return "Retry Expired";
    case 8: return "Target disconnect";
    case 9: return "Split Completion Error";
    case 13: return "Out of tags";
    // Null covers success and the statuses without a text here. ReportExerciserStatus then leaves
    // failText_ as it was.
    default: return nullptr;
    }
}

const char* StatusKeyword(std::uint32_t status)
{
    static const char* const kWords[] = {
        "EXERCISER_STATUS_OK",           "EXERCISER_STATUS_MASTER_ABORT",      "EXERCISER_STATUS_TARGET_ABORT",
        "EXERCISER_STATUS_VERIFY_ERROR", "EXERCISER_STATUS_DATA_PERR",         "EXERCISER_STATUS_ADDRESS_PERR",
        "EXERCISER_STATUS_SERR",         "EXERCISER_STATUS_RETRY_EXPIRED",     "EXERCISER_STATUS_TARGET_DISCONNECT",
        "EXERCISER_STATUS_SPLIT_COMP_ERROR", "EXERCISER_STATUS_ERROR",         "EXERCISER_STATUS_CMD_QUIT",
        "EXERCISER_STATUS_RUNNING",      "EXERCISER_STATUS_OUT_OF_TAGS",       "EXERCISER_VME_BUS_ERROR",
        "EXERCISER_STATUS_SPLIT_COMP_OK"};
    // The words stand in status order, 0 to 15. The whole status is compared, not its low byte, so
    // 16 and above give the general error word.
    return status < std::size(kWords) ? kWords[status] : "EXERCISER_STATUS_ERROR";
}

} // namespace

// Sending does not finish the step. On success this method posts no next step; the reply handlers
// below move the script or the pre-initialisation on. A caller that sends nothing must therefore
// post the next step itself.
void CComplianceTestExecuter::ExecuteCmdExer(const std::string& text)
{
    // Cleared before anything can return, so the flag speaks of the latest command and not of an
    // earlier read.
    lastSplitComp_ = false;
    if (!host_.IsConnected())
        return;   // the sheet's connection handling ends the run
    std::unique_ptr<CMessage> message = BuildExerciserMessage(text);
    if (message) {
        // The message leaves the unique_ptr before the send because a sent message must not be
        // deleted here. When the send fails it is still ours, so it is deleted and the host is
        // told of the connection change.
        CMessage* raw = message.release();
        if (!appbase::FrameServices().SendDeviceMessage(&raw)) {
            delete raw;
            host_.OnConnectionChanged(2);
        }
        return;
    }
    const std::string failure =
        plat::Format("Syntax error in exerciser command %s: %s", text.c_str(), lastError_.c_str());
    // A syntax error has three ways out: a plain result line outside a run, the end of
    // pre-initialisation during that phase, or a failed test during the script.
    if (!running_)
        host_.AddResult(kResultError, failure, "");
    else if (preInitializing_)
        PreInitFailed(failure);
    else
        FailTest(failure);
}

// ---- Pre-initialisation as the replies drive it

void CComplianceTestExecuter::AdvancePreInit()
{
    // The counter moves before the state runs, so a reply to a command sent by that state finds
    // its own number in preInitState_. OnWriteDwordReply chooses its path by that number.
    ++preInitState_;
    RunPreInitState(preInitState_);
}

void CComplianceTestExecuter::PreInitFailed(const std::string& text)
{
    PreInitError(text);
}

void CComplianceTestExecuter::StopWithError(const std::string& failure)
{
    FailTest(failure);
    host_.AddResult(kResultError, "Compliance Checker stopped", "");
    StopRun();
}

// ---- Replies

bool CComplianceTestExecuter::ReadReplyStatus(const CMessage& reply, std::uint32_t minimumLength,
                                              std::uint32_t& status, std::string& errorText) const
{
    const std::uint32_t length = reply.GetPayloadLength();
    const std::uint8_t* p = reply.GetPayload();
    errorText.clear();
    // Both lengths are checked before any byte is read. Since the status is set to 10 on this
    // path, handlers that ignore the return value still see a failure.
    if (length < 4 || length < minimumLength) {
        // Too short for what it must carry: it fails like a device error.
        status = kStatusError;
        errorText = plat::Format("Exerciser reply %u is too short (%u bytes)", reply.GetCommand(), length);
        return false;
    }
    status = GetLe32(p, 0);
    // The low byte alone decides whether a text follows, but the caller gets the status whole. A
    // status of 0x10A has the low byte 0x0A and so brings a text.
    if ((status & 0xFF) == kStatusError) {
        const char* text = reinterpret_cast<const char*>(p + 4);
        // The text need not end in a zero: strnlen stops at the end of the payload. A reply of
        // exactly four bytes gives an empty text.
        errorText.assign(text, strnlen(text, length - 4));
    }
    // True says that the reply was long enough, not that the command succeeded.
    return true;
}

// A bad status does not fail the test here. It is stored with its text and the script goes on to
// the next step.
void CComplianceTestExecuter::ReportExerciserStatus(std::uint32_t status, const std::string& errorText)
{
    const std::uint32_t code = status & 0xFF;
    const char* text = code == kStatusError ? errorText.c_str() : StatusFailText(code);
    // The first text stays, so a later error does not hide the one that came before it.
    if (text && failText_.empty())
        failText_ = text;
    exerCmdStatus_ = code;
    PostNextStep();
}

void CComplianceTestExecuter::FinishExerReply(std::uint32_t status, const std::string& errorText,
                                              const char* failure)
{
    // During pre-initialisation the caller's fixed text is reported and the device's own text is
    // dropped. During the script it is the other way round: failure goes unused and the status and
    // its text are stored.
    if (preInitializing_) {
        if (status == 0)
            AdvancePreInit();
        else
            PreInitFailed(failure);
        return;
    }
    if (status == 0)
        PostNextStep();
    else
        ReportExerciserStatus(status, errorText);
}

// A compare reply is read like a dword reply, status first and value at byte 4. The command number
// tells the two apart later, for the failure text.
void CComplianceTestExecuter::OnCompareReply(const CMessage& reply)
{
    OnReadDwordReply(reply);
}

void CComplianceTestExecuter::OnReadDwordReply(const CMessage& reply)
{
    std::uint32_t status = 0;
    std::string error;
    const bool whole = ReadReplyStatus(reply, 8, status, error);
    exerCmdStatus_ = status;
    // For status 15 followed by the value 0x12345678, lastSplitComp_ becomes true, the status
    // becomes 0 and exerResult_ takes 0x12345678. On any failure exerResult_ keeps its earlier
    // value.
    if (whole && status == kStatusSplitCompletion) {
        lastSplitComp_ = true;
        status = exerCmdStatus_ = 0;
    }
    if (whole && status == 0)
        exerResult_ = GetLe32(reply.GetPayload(), 4);
    const bool compare = reply.GetCommand() == HOST_CMD_EXER_554;
    FinishExerReply(status, error, compare ? "Compare Command Failed" : "Read Dword Command Failed");
}

void CComplianceTestExecuter::OnReadBlockReply(const CMessage& reply)
{
    std::uint32_t status = 0;
    std::string error;
    bool whole = ReadReplyStatus(reply, 8, status, error);
    const std::uint32_t length = reply.GetPayloadLength();
    std::uint32_t n = whole ? GetLe32(reply.GetPayload(), 4) : 0;
    // The subtraction cannot wrap, as a whole reply has at least 8 bytes. A reply of 24 bytes
    // holds 16 data bytes, so a count of 20 is refused before the copy, while a count of 12 is
    // accepted and 12 bytes are taken.
    if (whole && (status == 0 || status == kStatusSplitCompletion) && n > length - 8) {
        status = kStatusError;
        error = plat::Format("Exerciser reply %u holds %u bytes, not %u", reply.GetCommand(), length - 8, n);
        whole = false;
    }
    exerCmdStatus_ = status;
    if (whole && status == kStatusSplitCompletion) {
        lastSplitComp_ = true;
        status = exerCmdStatus_ = 0;
    }
    if (whole && status == 0)
        memoryBlock_.assign(reply.GetPayload() + 8, reply.GetPayload() + 8 + n);
    FinishExerReply(status, error, "Read Block Command Failed");
}

void CComplianceTestExecuter::ExerciserReadConfigSpaceReply(const CMessage& reply)
{
    // This reply belongs to pre-initialisation alone. Seen at another time, it ends the run.
    if (!preInitializing_) {
        StopWithError("Illegal call of ExerciserReadConfigSpaceReply caused error.");
        return;
    }
    std::uint32_t status = 0;
    std::string error;
    if (!ReadReplyStatus(reply, 8, status, error)) {
        PreInitFailed(plat::Format("%s occured when reading the config space", StatusKeyword(kStatusError)));
        return;
    }
    const std::uint32_t length = reply.GetPayloadLength();
    std::uint32_t n = GetLe32(reply.GetPayload(), 4);
    if (n > length - 8)
        status = kStatusError;   // more than it holds: refused as a device error
    // Master abort, target abort and expired retries may strike after part of the space has been
    // read. Such a read is accepted if it brought the 64 header bytes; an abort after exactly 64
    // gives an iutConfigSize_ of 64.
    const bool aborted = status == 1 || status == 2 || status == 7;
    if (status != 0 && status != kStatusSplitCompletion && !aborted) {
        PreInitFailed(plat::Format("%s occured when reading the config space", StatusKeyword(status)));
        return;
    }
    // The old copy goes before the header check, so a read aborted too early leaves no saved space
    // behind.
    configSpace_.clear();
    configSpaceSaved_ = false;
    if (aborted && n < 64) {
        PreInitFailed(plat::Format("%s occured when reading the predefined 64 byte header part of config space",
                                   "EXERCISER_STATUS_MASTER_ABORT"));
        return;
    }
    n = std::min<std::uint32_t>(n, 256);
    // The buffer has 256 bytes whatever was read, with zeros after the first n. iutConfigSize_
    // tells how many of them came from the device.
    configSpace_.assign(256, 0);
    std::memcpy(configSpace_.data(), reply.GetPayload() + 8, n);
    iutConfigSize_ = n;
    configSpaceSaved_ = true;
    AdvancePreInit();
}

void CComplianceTestExecuter::OnWriteBlockReply(const CMessage& reply)
{
    std::uint32_t status = 0;
    std::string error;
    ReadReplyStatus(reply, 4, status, error);
    exerCmdStatus_ = status;
    FinishExerReply(status, error, "Write Block Command Failed");
}

void CComplianceTestExecuter::OnTargetReply(const CMessage& reply)
{
    std::uint32_t status = 0;
    std::string error;
    ReadReplyStatus(reply, 4, status, error);
    exerCmdStatus_ = status;
    FinishExerReply(status, error, "Target Command Failed");
}

void CComplianceTestExecuter::OnBarReply(const CMessage& reply)
{
    std::uint32_t status = 0;
    std::string error;
    ReadReplyStatus(reply, 4, status, error);
    exerCmdStatus_ = status;
    FinishExerReply(status, error, "Bar Command Failed");
}

void CComplianceTestExecuter::OnOptReply(const CMessage& reply)
{
    std::uint32_t status = 0;
    std::string error;
    // ReadReplyStatus checks the minimum alone, so a reply longer than the status and 32 option
    // bytes has to be caught here.
    if (ReadReplyStatus(reply, 4 + 32, status, error) && reply.GetPayloadLength() != 4 + 32) {
        status = kStatusError;
        error = plat::Format("Exerciser reply %u is not of 36 bytes", reply.GetCommand());
    }
    if ((status & 0xFF) == 0)
        std::memcpy(options_.data(), reply.GetPayload() + 4, options_.size());
    FinishExerReply(status & 0xFF, error, "Opt Command Failed");
}

void CComplianceTestExecuter::OnOptxReply(const CMessage& reply)
{
    if (BusMode() != 1) {
        StopWithError("Extended PCI-X  exerciser options setting requested (optx) when not in PCI-X mode.");
        return;
    }
    std::uint32_t status = 0;
    std::string error;
    if (ReadReplyStatus(reply, 4 + 46, status, error) && reply.GetPayloadLength() != 4 + 46) {
        status = kStatusError;
        error = plat::Format("Exerciser reply %u is not of 50 bytes", reply.GetCommand());
    }
    if ((status & 0xFF) == 0)
        std::memcpy(extOptions_.data(), reply.GetPayload() + 4, extOptions_.size());
    FinishExerReply(status & 0xFF, error, "Optx Command Failed");
}

void CComplianceTestExecuter::OnExerInfoReply(const CMessage& reply)
{
    // One reply is taken for each time the flag is raised; later ones are ignored.
    if (!exerInfoOpen_)
        return;
    exerInfoOpen_ = false;
    // The last field read lies at bytes 419 to 422, so 423 bytes are the least that the reads
    // below need.
    constexpr std::uint32_t kRecordSize = 423;
    if (exerCmdStatus_ != 0 || reply.GetPayloadLength() < kRecordSize) {
        host_.AddResult(kResultError,
                        "Failed to read exerciser extended E2 options. Cannot restore options to current setting "
                        "when Compliance Checker is done!",
                        "");
        return;
    }
    const std::uint8_t* p = reply.GetPayload();
    if (GetLe32(p, 4) != 0 || GetLe32(p, 419) != 1) {
        host_.AddResult(kResultError,
                        "Exerciser is not ready. Close Compliance Checker dialog, generate PCI reset, and try again!",
                        "");
        host_.EnableRunControls(false);
        return;
    }
    std::memcpy(options_.data(), p + 72, options_.size());
    // The saved copy keeps the settings found on the device apart from options_, which OnOptReply
    // overwrites during a run.
    savedOptions_ = options_;
    if (BusMode() == 1) {
        std::memcpy(extOptions_.data(), p + 104, extOptions_.size());
        savedExtOptions_ = extOptions_;
    }
}

void CComplianceTestExecuter::OnWriteDwordReply(const CMessage& reply)
{
    std::uint32_t status = 0;
    std::string error;
    ReadReplyStatus(reply, 4, status, error);
    exerCmdStatus_ = status;
    // One kind of reply serves four senders, told apart by state. Pre-initialisation is tested
    // first because the device pass may be part of it, with devicePass_ set at the same time.
    if (preInitializing_) {
        if (status != 0) {
            PreInitFailed("Write Dword Command Failed");
        } else if (preInitState_ == 4) {
            // State 4 is the device pass: each reply asks for the next device, and the pass
            // advances the state when its list is done.
            DisableDevicesNotUnderTest(false);
        } else if (preInitState_ >= 10 && preInitState_ <= 12) {
            // These states run again without a step of the counter, so one state can send several
            // writes.
            RunPreInitState(preInitState_);
        } else {
            AdvancePreInit();
        }
        return;
    }
    if (devicePass_) {
        if (status == 0)
            DisableDevicesNotUnderTest(false);
        else
            StopWithError("Unable to restore system after PCI Reset!");
        return;
    }
    if (barSwitchPending_) {
        // The flag falls before the second write goes out, so that the reply to that write ends
        // the statement instead of starting the switch again.
        barSwitchPending_ = false;
        if (status != 0) {
            StopWithError(use64BitAddress_ ? "Unable to set 64 bit addressing!" : "Unable to set 32 bit addressing!");
            return;
        }
        const int bar = use64BitAddress_ ? memBar64_ : memBar32_;
        // BAR n lies at 0x10 + 4n, so 0x14 + 4n is the register after it, the upper half of a
        // 64-bit BAR. With BAR 2 and the base 0x120000000 the command writes 1 to 0x1c.
        const std::uint32_t upper = use64BitAddress_ ? static_cast<std::uint32_t>(iutMemBase64_ >> 32) : 0;
        ExecuteCmdExer(plat::Format("%s 0x%x c 0x%x", "wd", 0x14 + 4 * bar, upper));
        return;
    }
    FinishExerReply(status, error, "Write Dword Command Failed");
}

void CComplianceTestExecuter::OnPciReset()
{
    if (!running_)
        return;
    if (resetExpected_) {
        resetSeen_ = true;
        return;
    }
    // Read before StopRun, so that the choice below does not depend on what StopRun leaves in the
    // flag.
    const bool pre = preInitializing_;
    StopRun();
    if (!pre)
        FailTest("PCI Reset Signaled");
    host_.AddResult(kResultError, "Compliance Checker stopped due to illegal PCI reset!", "");
}

// ---- Statements and passes that go through the exerciser

void CComplianceTestExecuter::ExecuteEnableExpRomDecoder(const std::string& operand)
{
    if (!romDefined_) {
        FailTest("IUT Expansion ROM not defined");
        return;
    }
    if (iut_.ulHeaderType != 0 && iut_.ulHeaderType != 1) {
        FailTest(plat::Format("Illegal header type (0x%X) for Expansion ROM", iut_.ulHeaderType));
        return;
    }
    const auto tokens = SplitOperand(operand);
    // A statement without an operand switches the decoder on.
    bool enable = true;
    if (!tokens.empty()) {
        const std::string& t = tokens[0];
        if (t == "1" || t == "TRUE") {
            enable = true;
        } else if (t == "0" || t == "FALSE") {
            enable = false;
        } else {
            const std::string text =
                plat::Format("Illegal parameter %s for ENABLE_IUT_EXP_ROM_DECODER command!", t.c_str());
            FailTest(text);
            host_.AddResult(kResultError, text, "");
            StopRun();
            return;
        }
    }
    // No command goes out and so no reply will come; without this post the script would stand
    // still.
    if (enable == iutRomEnabled_) {
        PostNextStep();
        return;
    }
    // Bit 0 is the enable bit of the ROM register. The base 0xFFF00000 is written as 0xFFF00001 to
    // enable and unchanged to disable.
    const std::uint32_t address = static_cast<std::uint32_t>(iutRomBase_) | (enable ? 1u : 0u);
    ExecuteCmdExer(plat::Format("%s 0x%x c 0x%x", "wd", iut_.ulHeaderType == 0 ? 0x30 : 0x38,
                                enable ? address : (address & ~1u)));
    iutRomEnabled_ = enable;
}

// Each call sends at most one write, and its reply calls again with restart false, so cursor and
// flag live in members. With three devices and the tested one second, devices 0 and 2 are written
// and the call after that ends the pass.
void CComplianceTestExecuter::DisableDevicesNotUnderTest(bool restart)
{
    if (restart) {
        deviceCursor_ = 0;
        devicePass_ = true;
    }
    while (deviceCursor_ < host_.GetDeviceCount()) {
        CompCheckDeviceInfo device;
        if (!host_.GetDeviceInfo(deviceCursor_, device)) {
            devicePass_ = false;
            if (preInitializing_)
                PreInitFailed("Failed to disable devices not under test");
            else
                StopWithError("Unable to restore system after PCI Reset!");
            return;
        }
        // The cursor moves before the send, so the reply goes on with the following device and not
        // the same one.
        ++deviceCursor_;
        if (device.configAddress == iut_.configAddress)
            continue;
        // Offset 4 holds the command register. Zero there switches off I/O decoding, memory
        // decoding and bus mastering.
        ExecuteCmdExer(plat::Format("%s 0x%x c 0x%x", "wd_abs_addr", device.configAddress + 4, 0));
        return;
    }
    // Also reached when the list is empty or holds just the tested device. The flag falls first,
    // so later write replies count as ordinary ones.
    devicePass_ = false;
    if (preInitializing_)
        AdvancePreInit();
    else
        PostNextStep();
}

} // namespace compliance
