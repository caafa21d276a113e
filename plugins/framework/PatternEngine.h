#pragma once
// Test patterns over the exerciser's memory: fill a range with a pattern,
// check a range against it, compare two ranges. Works in units of the data
// size (1, 2, 4 or 8 bytes), keeps the bytes of a unit outside the range,
// and keeps its place, so that a check that stopped at a mismatch goes on
// with the next unit when called again. Random patterns draw from the
// calling thread's own generator (plat::SeedRandom / plat::Random15).

#include <cstdint>

namespace sim {

class CExerciserHW;

enum PatternKind : std::uint32_t {
    kPatternWalkingOne = 0,
    kPatternWalkingZero = 1,
    kPatternAddressAsData = 2,
    kPatternRandom = 3,
    kPatternValue = 4,
    kPatternLocalMemory = 5,
};

// One compare mismatch as the host receives it (32 bytes, little-endian).
struct MismatchReport {
    std::uint64_t address = 0;
    std::uint32_t zero = 0;
    std::uint32_t dataSize = 0;
    std::uint64_t read = 0;
    std::uint64_t expected = 0;
};
static_assert(sizeof(MismatchReport) == 32);

class CPatternEngine {
public:
    explicit CPatternEngine(CExerciserHW* hardware) : hw_(hardware) {}

    static bool ValidDataSize(std::uint32_t size) { return size == 1 || size == 2 || size == 4 || size == 8; }

    // False (and nothing kept) for a data size other than 1, 2, 4 or 8.
    bool SetPattern(std::uint32_t kind, std::uint32_t seedLow, std::uint32_t seedHigh, std::uint32_t dataSize);
    // False (and the job left as it was) when the range leaves the memory.
    // A length of 0 gives an empty job.
    bool SetRange(std::uint32_t address, std::uint32_t length);
    bool SetCompare(std::uint32_t addressA, std::uint32_t addressB, std::uint32_t dataSize, std::uint32_t length);

    bool Fill();
    // 1 at the end without a mismatch; 0 after the first mismatching unit.
    bool Check(std::uint64_t* read, std::uint64_t* expected, std::uint32_t* offset);
    bool Compare(std::uint64_t* a, std::uint64_t* b, std::uint32_t* offset);
    bool Done() const { return unitIndex_ >= unitCount_; }

    std::uint32_t DataSize() const { return dataSize_; }
    std::uint32_t UnitCount() const { return unitCount_; }

private:
    struct UnitShape {
        std::uint64_t mask;
        std::uint32_t bytes;
    };
    void Split(std::uint32_t offsetInUnit, std::uint32_t length);
    UnitShape Shape(std::uint32_t index) const;
    void StartJob();
    template <typename T> bool RunFill();
    template <typename T> bool RunCheck(std::uint64_t* read, std::uint64_t* expected, std::uint32_t* offset);
    template <typename T> bool RunCompare(std::uint64_t* a, std::uint64_t* b, std::uint32_t* offset);
    std::uint32_t WholeRun(std::uint32_t unitBytes) const;
    template <typename T, typename F> std::uint32_t RunWhole(std::uint32_t count, F&& visit);
    void SkipUnits(std::uint32_t count, std::uint32_t unitBytes);
    std::uint64_t MakeValue();
    void Advance(std::uint64_t unitMask);
    std::uint64_t TopMask() const;
    std::uint64_t SizeMask() const;

    CExerciserHW* hw_;
    std::uint64_t seed_ = 0;
    std::uint64_t value_ = 0;
    std::uint32_t dataSize_ = 4;
    std::uint32_t length_ = 0;
    std::uint32_t kind_ = kPatternValue;
    std::uint64_t firstMask_ = 0, lastMask_ = 0, middleMask_ = 0;
    std::uint32_t firstBytes_ = 0, lastBytes_ = 0;
    std::uint32_t unitCount_ = 0;
    std::uint32_t unitIndex_ = 0;
    std::uint32_t offset_ = 0;
    std::uint32_t address_ = 0;
    std::uint32_t addressA_ = 0, addressB_ = 0;
    bool started_ = false;
};

} // namespace sim
