// The exerciser command lines of the compliance scripts: their operands and
// the request each one becomes, byte by byte.
#include "checker/compliance/CComplianceTestExecuter.h"
#include "checker/compliance/ComplianceExerciserBytes.h"
#include "checker/compliance/ComplianceOperands.h"

#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "platform/Text.h"

#include <cstring>

namespace compliance {

namespace {

constexpr const char* kWrongParameter = "Wrong parameter!";
constexpr const char* kBlockSizeZero = "Block size cannot be 0!";

// The attribute lists of the operand kinds.
#define QB_VALUES "VALUE1", "VALUE2", "VALUE3", "VALUE4", "VALUE5"

bool ReadDecimalToken(const std::string& token, std::uint64_t& value) { return ReadDecimalUnsigned(token, value); }

} // namespace

// Resolves one operand: a word from names goes to GetAttribute, and anything else must be a script
// number. The list belongs to the operand's position, so COUNT is accepted as a block size but not
// as an offset. The text is set only when lastError_ is empty, which lets BuildBarMessage put a
// more exact one there beforehand.
bool CComplianceTestExecuter::ReadExerOperand(const std::string& token, std::initializer_list<const char*> names,
                                              std::uint64_t& value)
{
    for (const char* name : names)
        if (token == name)
            return GetAttribute(name, value);
    if (ReadScriptNumber(token, value))
        return true;
    if (lastError_.empty())
        lastError_ = kWrongParameter;
    return false;
}

// Looks the space word up for this command and gives both the bus command to send and the base
// that offsets are added to. Unlike ReadExerOperand, it replaces a text already in lastError_.
bool CComplianceTestExecuter::ReadSpace(const std::string& command, const std::string& token, int& busCommand,
                                        std::uint64_t& base)
{
    if (GetBusCommand(command, token, busCommand, base))
        return true;
    lastError_ = kWrongParameter;
    return false;
}

// Wraps a finished payload together with the current bus mode. An empty payload, as get_exer_info
// has, is passed as length 0 with a null pointer.
std::unique_ptr<CMessage> CComplianceTestExecuter::NewExerMessage(std::uint16_t command,
                                                                  const std::vector<std::uint8_t>& payload) const
{
    return std::make_unique<CMessage>(command, static_cast<std::uint8_t>(BusMode()),
                                      static_cast<std::uint32_t>(payload.size()),
                                      payload.empty() ? nullptr : payload.data());
}

// Reads offset, space, data and an optional mask into a 20-byte request: the 64-bit address, then
// three 32-bit words. Without a mask operand the mask goes out as all ones.
std::unique_ptr<CMessage> CComplianceTestExecuter::BuildCompareMessage(const std::string& operands)
{
    const auto t = SplitOperand(operands);
    if (!CheckParameterCount(static_cast<unsigned>(t.size()), 3, 4))
        return nullptr;
    std::uint64_t offset = 0, data = 0, mask = 0xFFFFFFFFu, base = 0;
    int bus = 0;
    // The size test in front of t[3] keeps a three-operand line from reading past the vector.
    if (!ReadExerOperand(t[0], {"ADDR_OFFSET", QB_VALUES}, offset) || !ReadSpace("cm", t[1], bus, base) ||
        !ReadExerOperand(t[2], {QB_VALUES}, data) || (t.size() > 3 && !ReadExerOperand(t[3], {"MASK"}, mask)))
        return nullptr;
    PayloadWriter p;
    // The request has no separate base: with base 0xE0000000 and offset 0x10 it carries
    // 0xE0000010.
    p.U64(base + offset);
    p.U32(static_cast<std::uint32_t>(bus));
    p.U32(static_cast<std::uint32_t>(data));
    p.U32(static_cast<std::uint32_t>(mask));
    return NewExerMessage(HOST_CMD_EXER_554, p.bytes);
}

// Shared by rd and rd_abs_addr. The number of operands picks the request: two give 555 with the
// bus command as a 32-bit word, 12 bytes in all; a third gives 560, where the bus command and that
// operand take one byte each, 10 bytes in all.
std::unique_ptr<CMessage> CComplianceTestExecuter::BuildReadDword(const std::string& operands, bool absolute)
{
    const auto t = SplitOperand(operands);
    if (!CheckParameterCount(static_cast<unsigned>(t.size()), 2, 3))
        return nullptr;
    std::uint64_t offset = 0, base = 0, qualifier = 0;
    int bus = 0;
    // The space is looked up as rd for the absolute form too, since the bus command table has no
    // row for rd_abs_addr.
    if (!ReadExerOperand(t[0], {"ADDR_OFFSET", QB_VALUES}, offset) || !ReadSpace("rd", t[1], bus, base) ||
        (t.size() > 2 && !ReadExerOperand(t[2], {"ADDR_OFFSET", QB_VALUES}, qualifier)))
        return nullptr;
    // The absolute form needs a valid space for its bus command but drops the base that came with
    // it. With base 0xE0000000, offset 0x100 is sent as 0x100 when absolute and as 0xE0000100
    // otherwise.
    const std::uint64_t address = absolute ? offset : base + offset;
    PayloadWriter p;
    p.U64(address);
    if (t.size() == 2) {
        p.U32(static_cast<std::uint32_t>(bus));
        return NewExerMessage(HOST_CMD_EXER_555, p.bytes);
    }
    p.U8(static_cast<std::uint8_t>(bus));
    // Only the low 8 bits of the operand are sent, so 0x1FF goes out as 0xFF.
    p.U8(static_cast<std::uint8_t>(qualifier));
    return NewExerMessage(HOST_CMD_EXER_560, p.bytes);
}

std::unique_ptr<CMessage> CComplianceTestExecuter::BuildReadDwordMessage(const std::string& operands)
{
    return BuildReadDword(operands, false);
}

std::unique_ptr<CMessage> CComplianceTestExecuter::BuildReadDwordAbsMessage(const std::string& operands)
{
    return BuildReadDword(operands, true);
}

// Follows BuildReadDword with the data as third operand: three operands give the 16-byte request
// 556, a fourth gives the 14-byte 561.
std::unique_ptr<CMessage> CComplianceTestExecuter::BuildWriteDword(const std::string& operands, bool absolute)
{
    const auto t = SplitOperand(operands);
    if (!CheckParameterCount(static_cast<unsigned>(t.size()), 3, 4))
        return nullptr;
    std::uint64_t offset = 0, base = 0, data = 0, qualifier = 0;
    int bus = 0;
    if (!ReadExerOperand(t[0], {"ADDR_OFFSET", QB_VALUES}, offset) || !ReadSpace("wd", t[1], bus, base) ||
        !ReadExerOperand(t[2], {QB_VALUES, "EXER_RESULT"}, data) ||
        (t.size() > 3 && !ReadExerOperand(t[3], {"ADDR_OFFSET", QB_VALUES}, qualifier)))
        return nullptr;
    PayloadWriter p;
    p.U64(absolute ? offset : base + offset);
    if (t.size() == 3) {
        p.U32(static_cast<std::uint32_t>(bus));
        p.U32(static_cast<std::uint32_t>(data));
        return NewExerMessage(HOST_CMD_EXER_556, p.bytes);
    }
    // In this form the 32-bit data stands between two one-byte fields, so the order of these calls
    // is the wire format.
    p.U8(static_cast<std::uint8_t>(bus));
    p.U32(static_cast<std::uint32_t>(data));
    p.U8(static_cast<std::uint8_t>(qualifier));
    return NewExerMessage(HOST_CMD_EXER_561, p.bytes);
}

std::unique_ptr<CMessage> CComplianceTestExecuter::BuildWriteDwordMessage(const std::string& operands)
{
    return BuildWriteDword(operands, false);
}

std::unique_ptr<CMessage> CComplianceTestExecuter::BuildWriteDwordAbsMessage(const std::string& operands)
{
    return BuildWriteDword(operands, true);
}

// Reads offset, space, size and an optional width. The space is matched against the rb rows, which
// in PCI-X mode differ from those of rd.
std::unique_ptr<CMessage> CComplianceTestExecuter::BuildReadBlockMessage(const std::string& operands)
{
    const auto t = SplitOperand(operands);
    if (!CheckParameterCount(static_cast<unsigned>(t.size()), 3, 4))
        return nullptr;
    std::uint64_t offset = 0, base = 0, size = 0, width = 4;
    int bus = 0;
    if (!ReadExerOperand(t[0], {"ADDR_OFFSET", QB_VALUES}, offset) || !ReadSpace("rb", t[1], bus, base) ||
        !ReadExerOperand(t[2], {"COUNT", QB_VALUES}, size) ||
        (t.size() > 3 && !ReadExerOperand(t[3], {"COUNT", QB_VALUES}, width)))
        return nullptr;
    // Tested after narrowing because only 32 bits are sent: 0x100000000 would otherwise go out as
    // size 0.
    if (static_cast<std::uint32_t>(size) == 0) {
        lastError_ = kBlockSizeZero;
        return nullptr;
    }
    PayloadWriter p;
    p.U64(base + offset);
    p.U32(static_cast<std::uint32_t>(bus));
    p.U32(static_cast<std::uint32_t>(size));
    // Only a width of 8 is kept; other values, 0 included, become 4 without an error.
    p.U32(static_cast<std::uint32_t>(width) == 8 ? 8 : 4);
    return NewExerMessage(HOST_CMD_EXER_557, p.bytes);
}

// Builds one of two requests by where the data comes from: 558 carries the bytes of a stored
// buffer, 559 carries one value and the size to fill. The operands are offset, space, data, size
// and width, and the size may be left out only for a buffer, which then goes out whole.
std::unique_ptr<CMessage> CComplianceTestExecuter::BuildWriteBlockMessage(const std::string& operands)
{
    const auto t = SplitOperand(operands);
    if (!CheckParameterCount(static_cast<unsigned>(t.size()), 3, 5))
        return nullptr;
    std::uint64_t offset = 0, base = 0, size = 0, width = 4;
    int bus = 0;
    if (!ReadExerOperand(t[0], {"ADDR_OFFSET", QB_VALUES}, offset) || !ReadSpace("wb", t[1], bus, base))
        return nullptr;
    // The data: a buffer of the executer, or a value repeated.
    const std::vector<std::uint8_t>* buffer = nullptr;
    std::size_t bufferSize = 0;
    std::uint64_t value = 0;
    // The order of the branches carries the fallbacks: MEMORY_BLOCK with nothing stored becomes
    // the value 0, and CONFIG_SPACE with nothing saved goes on to ReadExerOperand, whose list does
    // not have it.
    if (t[2] == "MEMORY_BLOCK" && !memoryBlock_.empty()) {
        buffer = &memoryBlock_;
        bufferSize = memoryBlock_.size();
    } else if (t[2] == "CONFIG_SPACE" && configSpaceSaved_) {
        buffer = &configSpace_;
        // Limits the write to the device's own configuration size when the saved array is longer.
        bufferSize = std::min<std::size_t>(iutConfigSize_, configSpace_.size());
    } else if (t[2] == "MEMORY_BLOCK") {
        value = 0;   // no block stored: the value 0
    } else if (!ReadExerOperand(t[2], {QB_VALUES, "EXER_RESULT"}, value)) {
        return nullptr;
    }
    if (t.size() > 3 && !ReadExerOperand(t[3], {"COUNT", QB_VALUES}, size))
        return nullptr;
    if (t.size() > 4 && !ReadExerOperand(t[4], {"COUNT", QB_VALUES}, width))
        return nullptr;
    const std::uint32_t unit = static_cast<std::uint32_t>(width) == 8 ? 8 : 4;
    PayloadWriter p;
    // These 12 bytes are common to both requests. After them the layouts part: the width stands
    // before a buffer's bytes but after a repeated value.
    p.U64(base + offset);
    p.U32(static_cast<std::uint32_t>(bus));
    if (buffer) {
        std::size_t n = t.size() > 3 ? static_cast<std::uint32_t>(size) : bufferSize;
        if (t.size() > 3 && n == 0) {
            lastError_ = kBlockSizeZero;
            return nullptr;
        }
        // A size past the buffer is cut down without an error: 64 asked from a 40-byte block sends
        // 40. The insert below relies on this to stay inside the buffer.
        n = std::min(n, bufferSize);
        p.U32(static_cast<std::uint32_t>(n));
        p.U32(unit);
        p.bytes.insert(p.bytes.end(), buffer->begin(), buffer->begin() + static_cast<std::ptrdiff_t>(n));
        return NewExerMessage(HOST_CMD_EXER_558, p.bytes);
    }
    // The count check at the top lets three operands through for the buffer form; a single value
    // has no length of its own, so it needs the fourth.
    if (t.size() < 4) {
        lastError_ = "Too few parameters!";
        return nullptr;
    }
    if (static_cast<std::uint32_t>(size) == 0) {
        lastError_ = kBlockSizeZero;
        return nullptr;
    }
    p.U32(static_cast<std::uint32_t>(size));
    p.U64(value);
    p.U32(unit);
    return NewExerMessage(HOST_CMD_EXER_559, p.bytes);
}

// Takes a bare offset: no space and no base, and only the low 32 bits are sent.
std::unique_ptr<CMessage> CComplianceTestExecuter::BuildLocalReadMessage(const std::string& operands)
{
    const auto t = SplitOperand(operands);
    if (!CheckParameterCount(static_cast<unsigned>(t.size()), 1, 1))
        return nullptr;
    std::uint64_t offset = 0;
    if (!ReadExerOperand(t[0], {"ADDR_OFFSET", QB_VALUES}, offset))
        return nullptr;
    PayloadWriter p;
    p.U32(static_cast<std::uint32_t>(offset));
    return NewExerMessage(HOST_CMD_EXER_563, p.bytes);
}

// Operands are offset, data and an optional size that defaults to 4; like lrd, the command names
// no space.
std::unique_ptr<CMessage> CComplianceTestExecuter::BuildLocalWriteBlockMessage(const std::string& operands)
{
    const auto t = SplitOperand(operands);
    if (!CheckParameterCount(static_cast<unsigned>(t.size()), 2, 3))
        return nullptr;
    std::uint64_t offset = 0, data = 0, size = 4;
    if (!ReadExerOperand(t[0], {"ADDR_OFFSET", QB_VALUES}, offset) ||
        !ReadExerOperand(t[1], {QB_VALUES, "EXER_RESULT"}, data) ||
        (t.size() > 2 && !ReadExerOperand(t[2], {"COUNT", QB_VALUES}, size)))
        return nullptr;
    if (static_cast<std::uint32_t>(size) == 0) {
        lastError_ = kBlockSizeZero;
        return nullptr;
    }
    PayloadWriter p;
    p.U32(static_cast<std::uint32_t>(offset));
    // The size goes ahead of the data here, the reverse of the operand order.
    p.U32(static_cast<std::uint32_t>(size));
    p.U32(static_cast<std::uint32_t>(data));
    return NewExerMessage(HOST_CMD_EXER_562, p.bytes);
}

// The operand list depends on the bus mode: PCI takes enable, base, window type and shadow, while
// PCI-X takes enable and window type. Both fill the same 28-byte request, and in PCI-X mode base
// and shadow stay 0.
std::unique_ptr<CMessage> CComplianceTestExecuter::BuildTargetMessage(const std::string& operands)
{
    const auto t = SplitOperand(operands);
    const bool pcix = BusMode() == 1;
    if (!CheckParameterCount(static_cast<unsigned>(t.size()), 1, pcix ? 2 : 4))
        return nullptr;
    int enable = 0;
    if (!ReadDecimalInt(t[0], enable)) {
        lastError_ = kWrongParameter;
        return nullptr;
    }
    std::uint64_t base = 0, shadow = 0;
    std::uint32_t kind = 0;
    // The window type stands after the base in PCI and directly after enable in PCI-X. If it is
    // left out, kind stays 0, the same as M.
    const std::size_t spaceAt = pcix ? 1 : 2;
    if (!pcix && t.size() > 1 && !ReadExerOperand(t[1], {"ADDR_OFFSET", QB_VALUES}, base))
        return nullptr;
    if (t.size() > spaceAt) {
        if (t[spaceAt] == "M") {
            kind = 0;
        } else if (t[spaceAt] == "I") {
            kind = 1;
        } else {
            lastError_ = pcix ? "Wrong window type!" : kWrongParameter;
            return nullptr;
        }
    }
    if (!pcix && t.size() > 3 && !ReadScriptNumber(t[3], shadow)) {
        lastError_ = kWrongParameter;
        return nullptr;
    }
    PayloadWriter p;
    // A nonzero number, negative ones included, is sent as 1.
    p.U32(enable != 0 ? 1 : 0);
    p.U32(kind);
    p.U64(base);
    // A fixed zero word; dropping it would move shadow from its offset of 20.
    p.U32(0);
    p.U64(shadow);
    return NewExerMessage(HOST_CMD_EXER_TARGET_WINDOW, p.bytes);
}

namespace {

// Both limits are themselves allowed, and text is the complete message for a token that is no
// decimal number or lies outside them.
struct RangeCheck {
    std::uint64_t low;
    std::uint64_t high;
    const char* text;
};

// Reads a decimal option value within its range; the range text otherwise.
bool ReadOptionValue(const std::string& token, const RangeCheck& check, std::uint32_t& value, std::string& error)
{
    std::uint64_t v = 0;
    if (!ReadDecimalToken(token, v) || v < check.low || v > check.high) {
        error = check.text;
        return false;
    }
    value = static_cast<std::uint32_t>(v);
    return true;
}

constexpr const char* kEnableText =
    "Enable new input or reset to default must have value 0 or 1 (Disable/Enable).";

} // namespace

// Builds the option block: opt 0 sends defaults, while opt 1 starts from options_ and changes only
// the operands given. The line opt 1 32 sets the latency to 32 and leaves the other five options
// as kept. options_ itself is not written here.
std::unique_ptr<CMessage> CComplianceTestExecuter::BuildOptMessage(const std::string& operands)
{
    const auto t = SplitOperand(operands);
    if (!CheckParameterCount(static_cast<unsigned>(t.size()), 1, 7))
        return nullptr;
    std::uint64_t enable = 0;
    if (!ReadDecimalToken(t[0], enable) || enable > 1) {
        lastError_ = kEnableText;
        return nullptr;
    }
    OptionBlock block{};
    if (enable == 0) {
        if (t.size() > 1) {
            lastError_ = "Too many parameters!";
            return nullptr;
        }
        // The default latency depends on the bus: 0 on PCI, 64 on PCI-X.
        PutLe32(block.data(), kOptLatency, BusMode() == 0 ? 0 : 64);
        PutLe32(block.data(), kOptMasterRetry, 255);
    } else {
        block = options_;
        // Entry i - 1 here and in kOffsets belongs to operand i, so both tables must keep the same
        // order. The limit of 7 operands holds the index at 5 or below.
        static const RangeCheck kChecks[] = {
            {0, 255, "Latency timer must be between 0 - 255."},
            {0, 1, "Generate SERR must have value 0 or 1 (Disable/Enable)."},
            {0, 1, "Parity checking enable must have value 0 or 1 (Disable/Enable)."},
            {0, 2, "Bus width must have a value 0 (Default width), 1 (32 bit) or 2 (64 bit)."},
            {0, 1, "Ignore initial latency must have value 0 or 1 (Disable/Enable)."},
            {0, 255, "Master retry must be between 0 - 255."}};
        static const std::size_t kOffsets[] = {kOptLatency, kOptSerr, kOptParity, kOptBusWidth, kOptIgnoreLatency,
                                               kOptMasterRetry};
        for (std::size_t i = 1; i < t.size(); ++i) {
            std::uint32_t v = 0;
            if (!ReadOptionValue(t[i], kChecks[i - 1], v, lastError_))
                return nullptr;
            PutLe32(block.data(), kOffsets[i - 1], v);
        }
    }
    // No operand covers the words at 20 and 24; they are zeroed even if the block taken from
    // options_ held something there.
    PutLe32(block.data(), 20, 0);
    PutLe32(block.data(), 24, 0);
    return NewExerMessage(HOST_CMD_EXER_OPTIONS, std::vector<std::uint8_t>(block.begin(), block.end()));
}

// Works as BuildOptMessage does, on extOptions_ and the extended block, but the eleven values are
// of mixed kinds, so a switch on the position takes the place of the tables. Operands can be left
// out at the end but not in the middle, since position alone says what a value is.
std::unique_ptr<CMessage> CComplianceTestExecuter::BuildOptxMessage(const std::string& operands)
{
    const auto t = SplitOperand(operands);
    if (!CheckParameterCount(static_cast<unsigned>(t.size()), 1, 12))
        return nullptr;
    std::uint64_t enable = 0;
    if (!ReadDecimalToken(t[0], enable) || enable > 1) {
        lastError_ = kEnableText;
        return nullptr;
    }
    ExtOptionBlock block{};
    if (enable == 0) {
        if (t.size() > 1) {
            lastError_ = "Too many parameters!";
            return nullptr;
        }
        SetDefaultExtOptions(block);
        return NewExerMessage(HOST_CMD_EXER_EXT_OPTIONS, std::vector<std::uint8_t>(block.begin(), block.end()));
    }
    // No operand reaches kExtLocalMemory, so with optx 1 that word goes out as extOptions_ has it.
    block = extOptions_;
    std::uint8_t* b = block.data();
    for (std::size_t i = 1; i < t.size(); ++i) {
        const std::string& w = t[i];
        std::uint32_t v = 0;
        switch (i) {
        case 1:
            if (!ReadOptionValue(w, {0, 1, "Retry enable must have value 0 or 1 (Disable/Enable)."}, v, lastError_))
                return nullptr;
            PutLe32(b, kExtRetryEnable, v);
            break;
        case 2:
            if (!ReadOptionValue(w, {0, 65535, "Retry delay must be between 0 - 65535."}, v, lastError_))
                return nullptr;
            PutLe32(b, kExtRetryDelay, v);
            break;
        case 3: {
            const int speed = DecodeSpeedFromWord(w);
            if (speed < 0) {
                lastError_ = "Decode speed must be 3-7, 'B', 'C', or 'SUB'.";
                return nullptr;
            }
            b[kExtDecodeSpeed] = static_cast<std::uint8_t>(speed);
            break;
        }
        case 4:
            if (!ReadOptionValue(w, {4, 15, "Force wait states must be between 4-15."}, v, lastError_))
                return nullptr;
            // A one-byte field; the range of 4 to 15 checked above makes the cast lossless.
            b[kExtWaitStates] = static_cast<std::uint8_t>(v);
            break;
        case 5: {
            const int term = TargetTermFromWord(w);
            if (term < 0) {
                lastError_ = "Force target term must be 'None', 'TAbort', 'SDtaPhD', 'Retry', or 'DNxtADB'.";
                return nullptr;
            }
            PutLe32(b, kExtTargetTerm, static_cast<std::uint32_t>(term));
            break;
        }
        // One operand sets two words: 1F stores flag 1 and index 31, NONE stores 0 in both. The
        // operand 0 is a real index and still sets the flag.
        case 6: {
            std::uint32_t index = 0;
            const bool none = w == "NONE";
            // The digit test comes first so that only bare hex digits reach ReadHexUnsigned; 0X1F
            // is refused for its X.
            if (!none && (w.find_first_not_of("0123456789ABCDEF") != std::string::npos ||
                          !ReadHexUnsigned(w, index) || index > 0xFF)) {
                lastError_ = "Split Completion Error must be 'None', or a hex value in range 0-FF).";
                return nullptr;
            }
            PutLe32(b, kExtForceSplitError, none ? 0 : 1);
            PutLe32(b, kExtSplitErrorIndex, none ? 0 : index);
            break;
        }
        case 7:
            if (!ReadOptionValue(w, {0, 4095, "Disconnect on next ADB delay must be between 0 - 4095."}, v,
                                 lastError_))
                return nullptr;
            PutLe32(b, kExtNextAdbDelay, v);
            break;
        // Both parity operands accept the same words; the position picks the field and the error
        // text.
        case 8:
        case 9: {
            const int par = ParFromWord(w);
            if (par < 0) {
                lastError_ = i == 8 ? "Force PAR must be 'None', '0'or '1'." : "Force PAR64 must be 'None', '0'or '1'.";
                return nullptr;
            }
            PutLe32(b, i == 8 ? kExtPar : kExtPar64, static_cast<std::uint32_t>(par));
            break;
        }
        case 10:
            if (!ReadOptionValue(w, {0, 1, "PERR_assert must have value 0 or 1."}, v, lastError_))
                return nullptr;
            PutLe32(b, kExtPerr, v);
            break;
        // Only position 11 gets here, as the count check allows 12 tokens including the enable.
        default:
            if (!ReadOptionValue(w, {0, 1, "SERR_assert must have value 0 or 1."}, v, lastError_))
                return nullptr;
            PutLe32(b, kExtSerr, v);
            break;
        }
    }
    return NewExerMessage(HOST_CMD_EXER_EXT_OPTIONS, std::vector<std::uint8_t>(block.begin(), block.end()));
}

// Reads up to six windows as triples of type, base and size, and sends six entries of 20 bytes
// each, 120 in all. Unlike opt 1, it does not start from earlier settings: entries the line does
// not give go out with kind 0.
std::unique_ptr<CMessage> CComplianceTestExecuter::BuildBarMessage(const std::string& operands)
{
    const auto t = SplitOperand(operands);
    if (!CheckParameterCount(static_cast<unsigned>(t.size()), 1, 18))
        return nullptr;
    // Refuses a line that ends inside a triple, including the one or two operands the count check
    // lets through.
    if (t.size() % 3 != 0) {
        lastError_ = "Wrong number of parameters!";
        return nullptr;
    }
    struct Entry {
        std::uint32_t kind = 0;
        std::uint64_t base = 0;
        std::uint64_t size = 0xFFFFFFFFu;
    };
    // The first triple fills entry 0, so a line cannot set a later entry without giving those
    // before it.
    Entry entries[6];
    for (std::size_t i = 0; i < t.size() / 3; ++i) {
        static const std::pair<const char*, std::uint32_t> kKinds[] = {
            {"M", 1}, {"MN", 2}, {"M64", 3}, {"MN64", 4}, {"I", 5}};
        // 0 marks a word that matched nothing, which works because the codes start at 1.
        std::uint32_t kind = 0;
        for (const auto& [word, code] : kKinds)
            if (t[3 * i] == word)
                kind = code;
        if (kind == 0) {
            lastError_ = "Wrong BAR type!";
            return nullptr;
        }
        std::uint64_t base = 0, size = 0;
        // Set ahead of the call because ReadExerOperand keeps a text it finds. The size text below
        // works the same way, and the clear after it stops a good triple from leaving an error
        // behind.
        lastError_ = "Wrong address parameter!";
        if (!ReadExerOperand(t[3 * i + 1],
                             {"HALVAREX_IO_SPACE_BASE_ADDR", "HALVAREX_MEMORY_SPACE_BASE_ADDR",
                              "HALVAREX_MEMORY_SPACE_BASE_ADDR_64", QB_VALUES},
                             base))
            return nullptr;
        lastError_ = "Wrong size parameter!";
        if (!ReadExerOperand(t[3 * i + 2], {"COUNT", QB_VALUES}, size))
            return nullptr;
        lastError_.clear();
        // A window's size minus one: a run of ones from bit 0.
        if ((size & (size + 1)) != 0) {
            // 0xFFF gets past the test because 0xFFF & 0x1000 is 0; 0xFFE ends here because 0xFFE
            // & 0xFFF is 0xFFE.
            lastError_ = "All significant bits of the size parameter must be 1!";
            return nullptr;
        }
        // Clears the base bits that lie inside the window: base 0xD0001234 with size 0xFFF becomes
        // 0xD0001000.
        entries[i] = {kind, base & ~size, size};
    }
    PayloadWriter p;
    for (const Entry& e : entries) {
        p.U32(e.kind);
        p.U64(e.base);
        p.U64(e.size);
    }
    return NewExerMessage(HOST_CMD_EXER_BAR, p.bytes);
}

// Takes no operands and sends no payload. BuildExerciserMessage tests exerInfoOpen_ before it
// calls this, so a script line has to pass both that gate and the bus mode test here.
std::unique_ptr<CMessage> CComplianceTestExecuter::BuildGetExerInfoMessage(const std::string& operands)
{
    if (!CheckParameterCount(static_cast<unsigned>(SplitOperand(operands).size()), 0, 0))
        return nullptr;
    // The board initialisation asks in both bus modes; a script only in PCI-X.
    if (BusMode() != 1 && !boardInitRequest_) {
        lastError_ = "Command get_exer_info is only valid for PCI-X!";
        return nullptr;
    }
    return NewExerMessage(HOST_CMD_EXER_GET_INFO, {});
}

#undef QB_VALUES

} // namespace compliance
