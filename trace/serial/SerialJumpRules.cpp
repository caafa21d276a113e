/*
 * Turns a jump answer or a click in the time pane into a row of the active display. JumpTargetRow
 * resolves line jumps through packet numbers; time jumps pass through ToStampUnits and end in
 * TimeSearchRow, a binary search over packet stamps. ClickedTimeRow has its own search, which
 * picks the nearer packet. Both searches need stamps that rise with the packet number. On a lane
 * display a row also stands for one stamp unit, so leftover time can be added to a row.
 */
#include "trace/serial/SerialJumpRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace serialjump {

namespace {

// a + b held at the ends of the 64-bit range.
std::int64_t Add(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    // Only operands of the same sign can overflow, so the sign of b alone tells which end to hold.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

// The mask keeps 48 bits, so a stamp is never negative as a signed value and the difference of two
// stamps cannot overflow.
std::int64_t Stamp(std::uint64_t t) { return static_cast<std::int64_t>(t & 0xFFFFFFFFFFFFull); }

// The row of a packet: before the first packet the view's limit gives row 0.
std::int64_t RowOfPacket(ISerialJumpDisplay& display, std::int64_t packet)
{
    return packet < 0 ? -1 : display.PacketToRow(packet);
}

std::int64_t LastRow(ISerialJumpDisplay& display) { return std::max<std::int64_t>(display.RowCount() - 1, 0); }

} // namespace

std::optional<std::int64_t> ToStampUnits(double value, int unit, std::uint32_t stampUnitPs)
{
    if (stampUnitPs == 0 || !std::isfinite(value))
        return std::nullopt;
    // Nanoseconds have no case of their own: 1000 ps is the start value, and an unknown unit keeps
    // it too. With a 4000 ps stamp unit, 1.5 us is 1.5 * 1e6 / 4000 = 375 units.
    double ps = 1000.0;
    switch (unit) {
    case kUs: ps = 1e6; break;
    case kMs: ps = 1e9; break;
    case kS: ps = 1e12; break;
    case kMinutes: ps = 60e12; break;
    case kHours: ps = 3600e12; break;
    case kDays: ps = 86400e12; break;
    case kSymbols: ps = static_cast<double>(stampUnitPs); break;
    default: break;
    }
    const double units = std::trunc(value * ps / static_cast<double>(stampUnitPs));
    constexpr double kLimit = 9223372036854775808.0;   // 2^63
    // 2^63 is exact as a double while the largest int64 is not, hence the strict test against
    // 2^63. It must precede the cast, which is undefined for a value out of range.
    if (!(units < kLimit && units > -kLimit))
        return std::nullopt;
    return static_cast<std::int64_t>(units);
}

std::int64_t TimeSearchRow(std::int64_t target, std::int64_t lo, std::int64_t hi, bool absolute,
                           ISerialJumpDisplay& display)
{
    const std::int64_t current = display.CurrentRow();
    const bool lane = display.IsLaneDisplay();
    const std::optional<std::uint64_t> loTime = display.PacketTime(lo);
    if (!loTime)
        return current;
    if (Stamp(*loTime) >= target)
        return absolute ? 0 : display.PacketToRow(lo);
    const std::optional<std::uint64_t> hiTime = display.PacketTime(hi);
    if (!hiTime)
        return current;
    if (target >= Stamp(*hiTime)) {
        if (!lane)
            return display.PacketToRow(hi);
        return std::min(Add(display.PacketToRow(hi), target - Stamp(*hiTime)), LastRow(display));
    }
    std::int64_t result = lo;
    // result follows the bound moved last. With stamps 0, 10, 20, 30, 40 and target 25, packet 2
    // moves lo to 3, then packet 3 moves hi and result back to 2. An unreadable stamp ends the
    // search with the result so far.
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        const std::optional<std::uint64_t> t = display.PacketTime(mid);
        if (!t)
            break;
        if (Stamp(*t) == target) {
            result = mid;
            break;
        }
        if (Stamp(*t) > target)
            result = hi = mid - 1;
        else
            result = lo = mid + 1;
    }
    if (!lane)
        return display.PacketToRow(result);
    std::optional<std::uint64_t> t = display.PacketTime(result);
    // The search can end one packet late: target 35 in the same stamps ends at packet 4. The lane
    // display steps back to packet 3 and adds 35 - 30 = 5 rows.
    if (t && Stamp(*t) > target && result != 0) {
        --result;
        t = display.PacketTime(result);
    }
    const std::int64_t row = display.PacketToRow(result);
    return t ? Add(row, target - Stamp(*t)) : row;
}

std::int64_t JumpTargetRow(const JumpMemory& answer, const JumpTrace& trace, ISerialJumpDisplay& display)
{
    const std::int64_t current = display.CurrentRow();
    const std::int64_t lastPacket = display.RowToPacket(LastRow(display));
    switch (answer.kind) {
    case kAbsLine:
        // Lines count from the trigger packet: with trigger 100, line -5 is packet 95, and line
        // -101 gives packet -1 and so row -1.
        return RowOfPacket(display, Add(answer.absLine, trace.triggerPacket));
    case kRelLine:
        return RowOfPacket(display, Add(display.RowToPacket(current), answer.relLine));
    case kAbsTime: {
        const std::optional<std::int64_t> value = ToStampUnits(answer.absTime, answer.absTimeUnit, trace.stampUnitPs);
        if (!value)
            return current;
        std::int64_t reference = 0;
        // With -2 the reference stays 0, so the value is compared with the recorded stamps
        // themselves.
        if (trace.absTimeZero != -2) {
            const std::int64_t packet = trace.absTimeZero >= 0 ? trace.absTimeZero : trace.triggerPacket;
            const std::optional<std::uint64_t> t = display.PacketTime(packet);
            if (!t)
                return current;
            reference = Stamp(*t);
        }
        return TimeSearchRow(Add(reference, *value), 0, lastPacket, true, display);
    }
    case kRelTime: {
        const std::optional<std::int64_t> value = ToStampUnits(answer.relTime, answer.relTimeUnit, trace.stampUnitPs);
        const std::int64_t packet = display.RowToPacket(current);
        const std::optional<std::uint64_t> t = display.PacketTime(packet);
        if (!value || !t)
            return current;
        std::int64_t target = Add(Stamp(*t), *value);
        // A lane row may lie inside the packet, so its distance from the packet's first row counts
        // as time already passed. 50 rows in, a jump back by 10 aims 40 units after the packet's
        // stamp and lands 40 rows after its first row.
        if (display.IsLaneDisplay())
            target = Add(target, current - display.PacketToRow(packet));
        return answer.relTime < 0 ? TimeSearchRow(target, 0, packet, false, display)
                                  : TimeSearchRow(target, packet, lastPacket, false, display);
    }
    default:
        return 0;
    }
}

std::int64_t ClickedTimeRow(std::int64_t offset, bool hit, std::int64_t packet, std::int64_t packetSymbolTimes,
                            ISerialJumpDisplay& display)
{
    const bool lane = display.IsLaneDisplay();
    if (hit) {
        if (!lane)
            return display.PacketToRow(packet);
        if (offset < 0)
            return std::max<std::int64_t>(Add(display.PacketToRow(0), offset), 0);
        const std::optional<std::uint64_t> clicked = display.PacketTime(packet);
        const std::optional<std::uint64_t> first = display.PacketTime(0);
        if (!clicked || !first)
            return 0;
        const std::int64_t since = std::int64_t(std::uint32_t(*clicked)) - std::int64_t(std::uint32_t(*first));
        // With first row 200, length 8, offset 95 and since 90, the row is 200 + 8 + 95 - 90 =
        // 213.
        const std::int64_t row = Add(Add(display.PacketToRow(packet), packetSymbolTimes), offset) - since;
        return std::max<std::int64_t>(row, 0);
    }
    const std::int64_t current = display.CurrentRow();
    const std::int64_t last = display.RowToPacket(LastRow(display));
    const std::optional<std::uint64_t> firstTime = display.PacketTime(0);
    const std::optional<std::uint64_t> lastTime = display.PacketTime(last);
    if (!firstTime || !lastTime)
        return current;
    const std::int64_t target = Add(Stamp(*firstTime), offset);
    if (target <= Stamp(*firstTime))
        return 0;
    if (target >= Stamp(*lastTime)) {
        if (!lane)
            return display.PacketToRow(last);
        return std::min(Add(display.PacketToRow(last), target - Stamp(*lastTime)), LastRow(display));
    }
    std::int64_t lo = 0, hi = last;
    std::int64_t loTime = Stamp(*firstTime), hiTime = Stamp(*lastTime);
    std::int64_t result = -1;
    while (hi - lo > 1) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        const std::optional<std::uint64_t> t = display.PacketTime(mid);
        if (!t || Stamp(*t) == target) {
            result = mid;
            break;
        }
        if (Stamp(*t) > target) {
            hi = mid;
            hiTime = Stamp(*t);
        } else {
            lo = mid;
            loTime = Stamp(*t);
        }
    }
    // No stamp matched, so the nearer neighbour wins and a tie goes to hi: between 100 and 110,
    // target 104 takes lo and 105 takes hi.
    if (result < 0)
        result = target - loTime < hiTime - target ? lo : hi;
    return display.PacketToRow(result);
}

} // namespace serialjump
