/*
 * Checks the map that copies bits of a 32-byte trace sample to their places in an event pattern,
 * and the parser that turns text such as "224-227" into bit numbers. The map is tested from both
 * sides: a single sample bit in an empty pattern shows where it lands, and a pattern full of ones
 * shows which bits are written at all. Buffers that are too short must be refused before anything
 * is written.
 */
#include "model/parallel/BitList.h"
#include "model/parallel/PciSamplePatternMap.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <vector>

namespace {

// Bits count from the least significant bit of byte 0: bit 611 is bit 3 of byte 76. The caller
// keeps b below eight times the size.
bool Bit(const std::vector<std::uint8_t>& bytes, std::size_t b) { return (bytes[b / 8] >> (b % 8)) & 1; }

// Takes bit numbers from 0 to 255, the extent of 32 bytes; bit 100 becomes bit 4 of byte 12.
std::array<std::uint8_t, 32> SampleWith(std::initializer_list<int> bits)
{
    std::array<std::uint8_t, 32> s{};
    for (int b : bits)
        s[static_cast<std::size_t>(b) / 8] |= static_cast<std::uint8_t>(1u << (b % 8));
    return s;
}

} // namespace

TEST(PciSamplePatternMap, SignalsReachTheirEventBits)
{
    const CSamplePatternMap& map = pci::SamplePatternMap();
    // pattern lists every bit that the one sample bit must set, since a signal can feed more than
    // one place.
    struct Case { int sample; std::vector<int> pattern; };
    const Case cases[] = {
        {5, {5}},                       // address bits keep their place
        {100, {100}},                   // data bits keep their place
        {164, {160}},                   // command
        {168, {611}}, {169, {612}},     // A64, D64
        {170, {192}}, {177, {199}},     // byte enables
        {178, {544, 230}},              // FRAME# and the state code's FRAME# bit
        {183, {549, 224}},              // TRDY#
        {196, {617, 231}},              // DAC
        {199, {565, 512}},              // INTA# and INTx# bit 0
        {207, {129, 232}},              // Start: Transfer bit 1 and state bit 8
        {208, {128}},                   // Burst
        {209, {228}}, {210, {227}},     // Retry, MAbort
        {217, {448}}, {220, {576}}, {248, {584}}, {255, {591}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> pattern(80, 0);
        const auto sample = SampleWith({c.sample});
        map.Apply(sample, pattern);
        int set = 0;
        // Counting all 640 bits catches a stray extra target, which checking the listed bits alone
        // would miss.
        for (std::size_t b = 0; b < pattern.size() * 8; ++b)
            set += Bit(pattern, b);
        EXPECT_EQ(set, static_cast<int>(c.pattern.size())) << c.sample;
        for (int p : c.pattern)
            EXPECT_TRUE(Bit(pattern, static_cast<std::size_t>(p))) << c.sample << " -> " << p;
    }
    EXPECT_EQ(map.Target(164), 160);
    EXPECT_EQ(map.Target(130), 130);   // unused sample bits keep their place
    // 256 is the first number past the last bit of a 32-byte sample.
    EXPECT_THROW(map.Target(256), std::out_of_range);
}

TEST(PciSamplePatternMap, UnmappedBitsKeepTheirValueAndShortBuffersAreRefused)
{
    const CSamplePatternMap& map = pci::SamplePatternMap();
    // With all bits set beforehand, a zero afterwards proves that the map wrote that bit, and 639
    // staying set shows that it was left alone.
    std::vector<std::uint8_t> pattern(80, 0xFF);
    const auto sample = SampleWith({1, 100});
    EXPECT_EQ(map.Apply(sample, pattern), 11);
    EXPECT_TRUE(Bit(pattern, 1));
    EXPECT_FALSE(Bit(pattern, 0));
    EXPECT_TRUE(Bit(pattern, 100));
    EXPECT_FALSE(Bit(pattern, 101));
    EXPECT_FALSE(Bit(pattern, 160));   // written from the sample's command bits
    EXPECT_TRUE(Bit(pattern, 639));    // nothing writes the last bit of the plane
    // 78 bytes reach up to bit 623. DAC goes to bit 617, in the last of them, so 77 bytes, which
    // end at bit 615, are too few.
    EXPECT_EQ(map.PatternBytesNeeded(), 78u);

    std::vector<std::uint8_t> shortPattern(77, 0xAA);
    EXPECT_THROW(map.Apply(sample, shortPattern), std::invalid_argument);
    // The fill pattern is intact, so the size check comes before the first write and a refused
    // call leaves no half-written pattern.
    EXPECT_EQ(shortPattern, std::vector<std::uint8_t>(77, 0xAA));
    const std::array<std::uint8_t, 31> shortSample{};
    EXPECT_THROW(map.Apply(shortSample, pattern), std::invalid_argument);
}

TEST(BitList, Parse)
{
    // Both ends of a range belong to it.
    EXPECT_EQ(parallel::ParseBitList("224-227"), (std::vector<std::uint16_t>{224, 225, 226, 227}));
    // The order of the text is kept, not sorted.
    EXPECT_EQ(parallel::ParseBitList("208,207"), (std::vector<std::uint16_t>{208, 207}));
    EXPECT_EQ(parallel::ParseBitList("5"), (std::vector<std::uint16_t>{5}));
    // 70000 does not fit into 16 bits, 3-1 runs backwards, and a trailing or doubled comma leaves
    // an item without a number.
    for (const char* bad : {"", "a", "3-1", "1,", "1,,2", "70000", "-3"}) {
        if (*bad) {
            EXPECT_THROW(parallel::ParseBitList(bad), std::invalid_argument) << bad;
        }
    }
    EXPECT_TRUE(parallel::ParseBitList("").empty());
}
