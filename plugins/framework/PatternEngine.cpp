/*
 * Fills, checks and compares the exerciser's memory in units of 1, 2, 4 or 8 bytes, where a range
 * may begin or end inside a unit. SetPattern chooses the values, SetRange or SetCompare places the
 * range, and Split turns it into masks for the first, middle and last unit; Fill, Check or Compare
 * then walk the units. The pattern's state (value_) is separate from the position, so a further
 * range continues the pattern until SetPattern restarts it. Split works with dataSize_, so
 * SetPattern must come before SetRange.
 */
#include "plugins/framework/PatternEngine.h"

#include "plugins/framework/ExerciserHW.h"
#include "platform/Clock.h"

#include <cstring>

namespace sim {

namespace {

// memcpy keeps the access valid for any alignment and type of the underlying bytes.
template <typename T> T LoadUnit(const std::uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

template <typename T> void StoreUnit(std::uint8_t* p, T v) { std::memcpy(p, &v, sizeof(T)); }

} // namespace

bool CPatternEngine::SetPattern(std::uint32_t kind, std::uint32_t seedLow, std::uint32_t seedHigh,
                                std::uint32_t dataSize)
{
    // A refused size leaves the former pattern in place.
    if (!ValidDataSize(dataSize))
        return false;
    // A kind above the last known one is treated as the plain value pattern.
    kind_ = kind <= kPatternLocalMemory ? kind : kPatternValue;
    seed_ = (static_cast<std::uint64_t>(seedHigh) << 32) | seedLow;
    value_ = seed_;
    dataSize_ = dataSize;
    // Makes the next Fill or Check run StartJob's preparation again.
    started_ = false;
    return true;
}

// Cuts length bytes, starting o bytes into an aligned unit, into units. With 4-byte units, o = 3
// and length = 6, end is 8, which gives 3 units of 1, 4 and 1 bytes. o must be below dataSize_ and
// dataSize_ a power of two, or the masks are wrong. A mask's low bits stand for a unit's lowest
// addresses, as on a little-endian host.
void CPatternEngine::Split(std::uint32_t o, std::uint32_t length)
{
    const std::uint32_t s = dataSize_;
    length_ = length;
    unitIndex_ = 0;
    offset_ = 0;
    if (length == 0) {
        unitCount_ = 0;
        firstMask_ = lastMask_ = middleMask_ = 0;
        firstBytes_ = lastBytes_ = 0;
        return;
    }
    const std::uint64_t end = static_cast<std::uint64_t>(o) + length - 1;
    unitCount_ = static_cast<std::uint32_t>(end / s) + 1;
    // From 1 to 8, so the shift for lastMask_ stays between 0 and 56 and never reaches the
    // undefined 64.
    lastBytes_ = static_cast<std::uint32_t>(end & (s - 1)) + 1;
    firstMask_ = ~0ull << (8 * o);
    lastMask_ = ~0ull >> (8 * (8 - lastBytes_));
    middleMask_ = ~0ull;
    // The range ends inside its first unit, so both cuts apply to it: with 4-byte units, o = 1 and
    // length = 2 give the mask 0xFFFF00 and 2 bytes.
    if (static_cast<std::uint64_t>(o) + length < s) {
        firstMask_ &= lastMask_;
        firstBytes_ = length;
        lastBytes_ = 0;
        lastMask_ = 0;
        middleMask_ = 0;
    } else {
        firstBytes_ = s - o;
    }
}

bool CPatternEngine::SetRange(std::uint32_t address, std::uint32_t length)
{
    if (!hw_ || !hw_->HasMemory() || !CExerciserHW::InRange(address, length))
        return false;
    // The walk starts at the unit's aligned address; the bytes before the range are kept out by
    // firstMask_.
    address_ = address & ~(dataSize_ - 1);
    Split(address & (dataSize_ - 1), length);
    return true;
}

bool CPatternEngine::SetCompare(std::uint32_t addressA, std::uint32_t addressB, std::uint32_t dataSize,
                                std::uint32_t length)
{
    if (!hw_ || !hw_->HasMemory() || !CExerciserHW::InRange(addressA, length) ||
        !CExerciserHW::InRange(addressB, length))
        return false;
    if (!ValidDataSize(dataSize)) {
        // Compare answers 1 at once for such a size.
        Split(0, 0);
        return true;
    }
    // Replaces the size set by SetPattern too, so a Fill or Check after a compare needs its own
    // SetPattern and SetRange.
    dataSize_ = dataSize;
    addressA_ = addressA & ~(dataSize - 1);
    addressB_ = addressB & ~(dataSize - 1);
    // One set of masks, made from addressA's place in its unit, serves both sides.
    Split(addressA & (dataSize - 1), length);
    return true;
}

CPatternEngine::UnitShape CPatternEngine::Shape(std::uint32_t index) const
{
    // Tested before the last unit, because for a range of one unit the first mask already holds
    // both cuts.
    if (index == 0)
        return {firstMask_ & SizeMask(), firstBytes_};
    if (index + 1 == unitCount_)
        return {lastMask_ & SizeMask(), lastBytes_};
    return {middleMask_ & SizeMask(), dataSize_};
}

// Size 8 is apart because shifting a 64-bit value by 64 is undefined.
std::uint64_t CPatternEngine::SizeMask() const { return dataSize_ == 8 ? ~0ull : ((1ull << (8 * dataSize_)) - 1); }

std::uint64_t CPatternEngine::TopMask() const { return 0xFFull << (8 * (dataSize_ - 1)); }

void CPatternEngine::StartJob()
{
    if (started_)
        return;
    // Done once per SetPattern, not per range: later ranges must go on from value_ as the previous
    // one left it.
    started_ = true;
    // Addresses as data are those of whole units: a seed of 0x1003 with 4-byte units starts at
    // 0x1000.
    if (kind_ == kPatternAddressAsData)
        value_ &= ~static_cast<std::uint64_t>(dataSize_ - 1);
}

// Gives the current unit's value without moving the pattern on, which is Advance's work; the
// random pattern alone draws anew on each call. Bits above the unit size may be set, and the
// callers cut them off.
std::uint64_t CPatternEngine::MakeValue()
{
    switch (kind_) {
    case kPatternWalkingOne:
    case kPatternWalkingZero: {
        // The walking bit starts again at 0 after the unit's top bit, or when the seed lies beyond
        // it; this also keeps the shift below 64.
        if (value_ >= 8u * dataSize_ || (value_ >> 32) != 0)
            value_ = 0;
        const std::uint64_t bit = 1ull << value_;
        return kind_ == kPatternWalkingOne ? bit : ~bit;
    }
    case kPatternAddressAsData:
        return value_;
    case kPatternRandom: {
        const auto draw = [] { return static_cast<std::uint64_t>(plat::Random15()); };
        if (dataSize_ <= 2)
            return draw();
        if (dataSize_ == 4) {
            // Draws are held in variables because the order in which the operands of | are
            // evaluated is not fixed.
            const std::uint64_t r1 = draw();
            return (r1 << 16) | draw();
        }
        const std::uint64_t r1 = draw(), r2 = draw(), r3 = draw();
        return (r1 << 48) | (r2 << 32) | (r3 << 16) | draw();
    }
    case kPatternLocalMemory: {
        std::uint64_t v = 0;
        const std::uint32_t a = static_cast<std::uint32_t>(value_);
        // value_ is an address in the exerciser's memory here; a unit outside it reads as 0.
        if (value_ <= 0xFFFFFFFFull && CExerciserHW::InRange(a, dataSize_))
            std::memcpy(&v, hw_->Memory() + a, dataSize_);
        return v;
    }
    default:
        return value_;
    }
}

void CPatternEngine::Advance(std::uint64_t unitMask)
{
    const std::uint64_t top = TopMask();
    // Moves on only when the unit's top byte was covered. If a range ends after 2 bytes of a
    // 4-byte unit, the value stays, and a next range starting at the third byte takes the rest of
    // the same value.
    if ((unitMask & top) != top)
        return;
    switch (kind_) {
    case kPatternWalkingOne:
    case kPatternWalkingZero:
        value_ += 1;
        break;
    case kPatternAddressAsData:
    case kPatternLocalMemory:
        value_ += dataSize_;
        break;
    default:
        break;
    }
}

// Whole units from the current one up to the last one (not included), when
// the current unit is whole: only the last unit may be cut by the range.
std::uint32_t CPatternEngine::WholeRun(std::uint32_t unitBytes) const
{
    // The last unit is left to the unit-by-unit path, as it may be partial.
    if (unitIndex_ + 1 >= unitCount_)
        return 0;
    const UnitShape u = Shape(unitIndex_);
    if (u.bytes != unitBytes || u.mask != SizeMask())
        return 0;
    return unitCount_ - 1 - unitIndex_;
}

// The values of the next whole units of the patterns that follow from the
// last one alone (value, address as data, walking bits), in a tight loop:
// visit(i, value) for i = 0 .. count - 1 until it answers false. The
// pattern's own state moves as the unit-by-unit path moves it; returns the
// units visited with true. Random and local-memory patterns return 0 and
// take the unit-by-unit path.
template <typename T, typename F> std::uint32_t CPatternEngine::RunWhole(std::uint32_t count, F&& visit)
{
    switch (kind_) {
    case kPatternValue: {
        const T v = static_cast<T>(value_);
        for (std::uint32_t i = 0; i < count; ++i)
            if (!visit(i, v))
                return i;
        return count;
    }
    case kPatternAddressAsData: {
        std::uint64_t v = value_;
        std::uint32_t i = 0;
        // A break skips the step of v, so value_ still belongs to the unit that was refused and
        // MakeValue gives it again.
        for (; i < count; ++i, v += sizeof(T))
            if (!visit(i, static_cast<T>(v)))
                break;
        value_ = v;
        return i;
    }
    case kPatternWalkingOne:
    case kPatternWalkingZero: {
        const bool zero = kind_ == kPatternWalkingZero;
        std::uint64_t w = value_;
        std::uint32_t i = 0;
        for (; i < count; ++i, ++w) {
            // Wraps before use, as MakeValue does: for bytes, w = 8 becomes 0.
            if (w >= 8 * sizeof(T))
                w = 0;
            const std::uint64_t bit = 1ull << w;
            if (!visit(i, static_cast<T>(zero ? ~bit : bit)))
                break;
        }
        value_ = w;
        return i;
    }
    default:
        return 0;
    }
}

void CPatternEngine::SkipUnits(std::uint32_t count, std::uint32_t unitBytes)
{
    unitIndex_ += count;
    // In a run each unit is whole, so offset and address move by the same amount; at a partial
    // unit they differ.
    offset_ += count * unitBytes;
    address_ += count * unitBytes;
}

template <typename T> bool CPatternEngine::RunFill()
{
    std::uint8_t* mem = hw_->Memory();
    while (unitIndex_ < unitCount_) {
        if (const std::uint32_t run = WholeRun(sizeof(T))) {
            std::uint8_t* p = mem + address_;
            const std::uint32_t done = RunWhole<T>(run, [p](std::uint32_t i, T v) {
                StoreUnit<T>(p + static_cast<std::size_t>(i) * sizeof(T), v);
                return true;
            });
            // 0 means that the pattern has no fast path, and the unit is then written below.
            if (done != 0) {
                SkipUnits(done, sizeof(T));
                continue;
            }
        }
        const UnitShape u = Shape(unitIndex_);
        std::uint8_t* p = mem + address_;
        const std::uint64_t v = MakeValue();
        if (u.bytes == sizeof(T)) {
            StoreUnit<T>(p, static_cast<T>(v));
        } else {
            // A partial unit is read, changed under the mask and written back, so the neighbouring
            // bytes outside the range keep their values.
            const std::uint64_t old = LoadUnit<T>(p);
            StoreUnit<T>(p, static_cast<T>((old & ~u.mask) | (v & u.mask)));
        }
        Advance(u.mask);
        // offset_ counts bytes of the range, whereas address_ steps by whole units: a first unit
        // cut to 1 byte adds 1 here and sizeof(T) there.
        offset_ += u.bytes;
        address_ += sizeof(T);
        ++unitIndex_;
    }
    return true;
}

bool CPatternEngine::Fill()
{
    if (!hw_ || !hw_->HasMemory())
        return false;
    // The position is left at the end of the range, so another call writes nothing until SetRange.
    StartJob();
    switch (dataSize_) {
    case 1: return RunFill<std::uint8_t>();
    case 2: return RunFill<std::uint16_t>();
    case 8: return RunFill<std::uint64_t>();
    default: return RunFill<std::uint32_t>();
    }
}

template <typename T>
bool CPatternEngine::RunCheck(std::uint64_t* read, std::uint64_t* expected, std::uint32_t* offset)
{
    const std::uint8_t* mem = hw_->Memory();
    while (unitIndex_ < unitCount_) {
        // Whole units up to the first mismatch in a tight loop; the
        // mismatching unit itself is reported by the unit-by-unit path.
        if (const std::uint32_t run = WholeRun(sizeof(T))) {
            const std::uint8_t* p = mem + address_;
            const std::uint32_t done = RunWhole<T>(run, [p](std::uint32_t i, T v) {
                return LoadUnit<T>(p + static_cast<std::size_t>(i) * sizeof(T)) == v;
            });
            // 0 also comes back when the first unit of the run differs; the code below then reads
            // it again and reports it.
            if (done != 0) {
                SkipUnits(done, sizeof(T));
                continue;
            }
        }
        const UnitShape u = Shape(unitIndex_);
        const std::uint64_t v = MakeValue() & u.mask;
        const std::uint64_t r = static_cast<std::uint64_t>(LoadUnit<T>(mem + address_)) & u.mask;
        // Taken before the position moves, so that a mismatch is reported with the start of its
        // own unit, counted from the start of the range.
        const std::uint32_t at = offset_;
        Advance(u.mask);
        offset_ += u.bytes;
        address_ += sizeof(T);
        ++unitIndex_;
        // Pattern and position already stand behind the differing unit, so a further Check goes on
        // with the next one and can find several errors in one range.
        if (r != v) {
            hw_->SignalError(0);
            if (read)
                *read = r;
            if (expected)
                *expected = v;
            if (offset)
                *offset = at;
            return false;
        }
    }
    return true;
}

bool CPatternEngine::Check(std::uint64_t* read, std::uint64_t* expected, std::uint32_t* offset)
{
    // Without memory there is nothing to differ, so the answer is true, whereas Fill answers
    // false.
    if (!hw_ || !hw_->HasMemory())
        return true;
    StartJob();
    switch (dataSize_) {
    case 1: return RunCheck<std::uint8_t>(read, expected, offset);
    case 2: return RunCheck<std::uint16_t>(read, expected, offset);
    case 8: return RunCheck<std::uint64_t>(read, expected, offset);
    default: return RunCheck<std::uint32_t>(read, expected, offset);
    }
}

template <typename T>
bool CPatternEngine::RunCompare(std::uint64_t* a, std::uint64_t* b, std::uint32_t* offset)
{
    const std::uint8_t* mem = hw_->Memory();
    while (unitIndex_ < unitCount_) {
        const UnitShape u = Shape(unitIndex_);
        // Bytes outside the range are masked out on both sides and cannot cause a mismatch.
        const std::uint64_t va = static_cast<std::uint64_t>(LoadUnit<T>(mem + addressA_)) & u.mask;
        const std::uint64_t vb = static_cast<std::uint64_t>(LoadUnit<T>(mem + addressB_)) & u.mask;
        const std::uint32_t at = offset_;
        offset_ += u.bytes;
        addressA_ += sizeof(T);
        addressB_ += sizeof(T);
        ++unitIndex_;
        // As in RunCheck, the position has already moved on, so another call continues behind the
        // mismatch.
        if (va != vb) {
            hw_->SignalError(0);
            if (a)
                *a = va;
            if (b)
                *b = vb;
            if (offset)
                *offset = at;
            return false;
        }
    }
    return true;
}

bool CPatternEngine::Compare(std::uint64_t* a, std::uint64_t* b, std::uint32_t* offset)
{
    if (!hw_ || !hw_->HasMemory())
        return true;
    // No StartJob here: comparing two memory areas leaves the pattern's value_ untouched.
    switch (dataSize_) {
    case 1: return RunCompare<std::uint8_t>(a, b, offset);
    case 2: return RunCompare<std::uint16_t>(a, b, offset);
    case 4: return RunCompare<std::uint32_t>(a, b, offset);
    case 8: return RunCompare<std::uint64_t>(a, b, offset);
    default: return true;
    }
}

} // namespace sim
