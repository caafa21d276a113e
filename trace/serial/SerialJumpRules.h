#pragma once
// Where the serial trace view's jumps land, without the windows: the jump
// memory of "Jump to Line/Time", an absolute or relative packet number or
// time turned into a row of the active display, and the move to a time
// clicked in the packet time distribution pane. The display is seen
// through ISerialJumpDisplay (rows, packets, packet times); every read of a
// packet time may fail.

#include <cstdint>
#include <optional>

namespace serialjump {

enum Kind : int { kAbsLine = 0, kRelLine = 1, kAbsTime = 2, kRelTime = 3 };
// Units of the dialog; the eighth is the trace's time stamp unit ("symbols").
enum Unit : int { kNs = 0, kUs = 1, kMs = 2, kS = 3, kMinutes = 4, kHours = 5, kDays = 6, kSymbols = 7 };

// The view's memory of the last jump (it survives between jumps).
struct JumpMemory {
    int kind = kAbsLine;
    int absLine = 0;
    int relLine = 100;
    double absTime = 0.0;
    double relTime = 1.0;
    int absTimeUnit = kS;
    int relTimeUnit = kS;
};

// The active display as the jumps see it.
class ISerialJumpDisplay {
public:
    virtual ~ISerialJumpDisplay() = default;
    virtual bool IsLaneDisplay() const = 0;
    virtual std::int64_t RowCount() = 0;
    virtual std::int64_t CurrentRow() = 0;
    virtual std::int64_t RowToPacket(std::int64_t row) = 0;
    // The packet's first row in the display (0 for a packet beyond the trace).
    virtual std::int64_t PacketToRow(std::int64_t packet) = 0;
    // The packet's 48-bit time stamp; none when it cannot be read.
    virtual std::optional<std::uint64_t> PacketTime(std::int64_t packet) = 0;
};

struct JumpTrace {
    std::int64_t triggerPacket = 0;
    // -1 the trigger, -2 as recorded, else the packet of absolute time zero.
    std::int64_t absTimeZero = -1;
    // Length of one time stamp unit in picoseconds (the clock period).
    std::uint32_t stampUnitPs = 0;
};

// A value in a dialog unit as time stamp units (truncated toward zero);
// none without a clock period or when it does not fit in 64 bits.
std::optional<std::int64_t> ToStampUnits(double value, int unit, std::uint32_t stampUnitPs);

// The row the jump goes to (before the view limits it to the display);
// the memory takes the dialog's answer for its kind first.
std::int64_t JumpTargetRow(const JumpMemory& answer, const JumpTrace& trace, ISerialJumpDisplay& display);

// The time search between packets lo and hi for the time target (time
// stamp units); absolute: lo is packet 0 and an early target gives row 0.
std::int64_t TimeSearchRow(std::int64_t target, std::int64_t lo, std::int64_t hi, bool absolute,
                           ISerialJumpDisplay& display);

// The row of a click in the time distribution pane: offset in time stamp
// units after packet 0's time; with hit the click fell on the drawn packet
// (its length in symbol times given for the lane display).
std::int64_t ClickedTimeRow(std::int64_t offset, bool hit, std::int64_t packet, std::int64_t packetSymbolTimes,
                            ISerialJumpDisplay& display);

} // namespace serialjump
