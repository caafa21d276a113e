// Time tags, time fields and wait fields.

#include "FieldTestSupport.h"
#include "model/CBinFieldDefinition.h"
#include "model/CHexFieldDefinition.h"
#include "model/CTimeFieldDefinition.h"
#include "model/CWaitFieldDefinition.h"
#include "model/TimeTag.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Each base continues where the range before it ends: base[r + 1] = base[r] + 4096 * step[r]. For
// example 1 + 4096 * 1 = 4097 and 4097 + 4096 * 2 = 12289. A changed step therefore moves every
// later base.
TEST(TimeTags, StepAndBaseTables)
{
    const std::uint64_t step[16] = {1, 2, 4, 8, 16, 32, 64, 256, 1024, 4096, 16384, 131072, 1048576, 8388608,
                                    134217728, 2147483648ull};
    const std::uint64_t base[16] = {1, 4097, 12289, 28673, 61441, 126977, 258049, 520193, 1568769, 5763073,
                                    22540289, 89649153, 626520065, 4921487361ull, 39281225729ull, 589037039617ull};
    const TimeTagTables& t = GetTimeTagTables();
    for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(t.step[r], step[r]) << r;
        EXPECT_EQ(t.base[r], base[r]) << r;
    }
}

// The top four bits of a tag pick the range r and the low twelve bits count steps in it. The value
// is (base[r] + count * step[r] + step[r] / 2) * factor, the half step giving the middle of the
// interval. Tag 0x1000 gives 4097 + 0 + 1 = 4098; tag 0x0001 gives 1 + 1 + 0 = 2, as half of step
// 1 is 0 in integers.
TEST(TimeTags, DecodeTable)
{
    const struct { std::uint16_t tag; std::uint64_t factor, value; } cases[] = {
        {0x0000, 8000, 8000},
        {0x0001, 1, 2},
        {0x1000, 1, 4098},
        {0xF000, 1, 589037039617ull + 1073741824ull},
        {0xFFFF, 1, 9384056320001ull},
        {0x0FFF, 4, 4096 * 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeTimeTag(c.tag, c.factor), c.value) << std::hex << c.tag;
}

TEST(TimeTags, TablesAreBuiltOnceForAllThreads)
{
    const TimeTagTables* seen[4] = {};
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, and the slots are read after the joins, so the array
    // needs no lock.
    for (auto& s : seen)
        threads.emplace_back([&s] { s = &GetTimeTagTables(); });
    for (auto& t : threads)
        t.join();
    for (auto* s : seen)
        EXPECT_EQ(s, &GetTimeTagTables());
}

// The unit changes where rounding would otherwise print 1000: 999949 ps still gives 999.9ns, while
// 999950 ps would round to 1000.0ns and becomes 1.000us. A negative value that rounds to zero,
// such as -40 ps, loses its sign.
TEST(TimeText, AroundTheUnitThresholds)
{
    const struct { std::int64_t ps; const char* text; } cases[] = {
        {0, "     0.0ns"},
        {999949, "   999.9ns"},
        {999950, "   1.000us"},
        {-1500, "    -1.5ns"},
        {-500, "    -0.5ns"},
        {-40, "     0.0ns"},
        {-999949, "  -999.9ns"},
        {999999499, " 999.999us"},
        {999999500, "   1.000ms"},
        {999999499999ll, " 999.999ms"},
        {999999500000ll, "   1.000s"},
        {59999499999999ll, "  59.999s"},
        {59999500000000ll, "  1m00.000s"},
        {-150000000000000ll, " - 2m30.000s"},
        {119999600000000ll, "  2m00.000s"},      // rounding carries into the minutes
        {3599999499999999ll, " 59m59.999s"},
        {3599999500000000ll, " 1h00m00.0s"},
        {-7384000000000000ll, " -2h03m04.0s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTimeFieldDefinition::FormatTime(c.ps, ' '), c.text) << c.ps;
    // The second argument fills the first column, which is how a saturated counter gets its ">".
    EXPECT_EQ(CTimeFieldDefinition::FormatTime(5000, '>'), ">    5.0ns");
    // The magnitude of INT64_MIN does not fit in a signed 64-bit integer, so plain negation would
    // overflow. Only the sign column is checked.
    EXPECT_EQ(CTimeFieldDefinition::FormatTime(INT64_MIN, ' ').substr(0, 2), " -");
}

TEST(TimeField, CompressedTagModes)
{
    auto tag = std::make_unique<CTimeFieldDefinition>();
    tag->Init(kFlagConsecutive | kFlagEdgeOrTimeTag, "RelTime", "relative", Positions(0, 16), "");
    // In the mode, 0x1 asks for decoding, 0x2 for a time instead of a clock count, and 0x8 for the
    // placeholder, which wins over both. Factor is the clock period in picoseconds: tag 1 means 2
    // clocks, hence 2 * 1000 ps = 2.0ns in the last row.
    const struct { std::uint32_t word; int mode; std::uint32_t factor; const char* text; } cases[] = {
        {0x0000, 0x3, 1000, "     1.0ns"},     // tag 0: one clock of 1 ns
        {0x0001, 0x1, 1000, " 2"},             // count of clocks
        {0xFFFF, 0x1, 1, ">9384056320001"},    // saturated counter
        {0x0001, 0x0, 1000, "1"},              // raw form
        {0x00FF, 0x0, 1000, "FF"},
        {0x0001, 0x9, 1000, "."},              // placeholder
        {0x0001, 0xB, 1000, "."},
        {0x0001, 0x1, 0, "."},                 // no clock period
        {0x0001, 0x10, 1000, "     2.0ns"},    // tooltip form is a time
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::uint32_t sample[] = {c.word};
        std::string text;
        EXPECT_EQ(tag->FormatValue(text, sample, c.mode, c.factor, nullptr, nullptr, {}), 1);
        EXPECT_EQ(text, c.text);
    }
}

TEST(TimeField, CountersWithSubFields)
{
    // Time counter in bits 0..7 with a status field (bit 0x2 = valid) in bits 8..9.
    auto status = MakeField<CHexFieldDefinition>("St", 2, kFlagConsecutive, 8);
    auto overflow = MakeField<CBinFieldDefinition>("Ov", 1, kFlagConsecutive, 10);
    auto counter = std::make_unique<CTimeFieldDefinition>();
    counter->Init(kFlagConsecutive, "Wait", "", Positions(0, 8), "");
    // The null entry still takes up a place in the list. Sub-fields are passed as raw pointers, so
    // the objects behind them must outlive the counter.
    counter->AddSubFields({status.get(), nullptr});
    auto single = std::make_unique<CTimeFieldDefinition>();
    single->Init(kFlagConsecutive, "Abs", "", Positions(0, 8), "");
    single->AddSubFields({overflow.get()});
    // The two lists lead to different arithmetic. With the status list the counter holds clocks
    // less one: 0x04 gives 5 clocks, times 4000 ps is 20.0ns. With the single overflow field it
    // holds picoseconds: 0x64 is 100 ps, which is 0.1ns as a time or 100 / 4 = 25 clocks as a
    // count.
    const struct { CTimeFieldDefinition* d; std::uint32_t word; int mode; std::uint32_t factor; const char* text; } cases[] = {
        {counter.get(), 0x204, 0x1, 4000, " 5"},      // (4 + 1) clocks
        {counter.get(), 0x004, 0x1, 4000, "."},       // not valid
        {counter.get(), 0x2FF, 0x1, 4000, ">256"},    // counter ran full
        {counter.get(), 0x204, 0x3, 4000, "    20.0ns"},
        {single.get(), 0x464, 0x1, 4, ">25"},         // the value as read, overflow bit set
        {single.get(), 0x064, 0x3, 4, "     0.1ns"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::uint32_t sample[] = {c.word};
        std::string text;
        c.d->FormatValue(text, sample, c.mode, c.factor, nullptr, nullptr, {});
        EXPECT_EQ(text, c.text);
    }
    // Decoding has to read a sub-field, so a field without any throws. Mode 0 prints the raw bits
    // and never gets that far.
    auto bare = std::make_unique<CTimeFieldDefinition>();
    bare->Init(kFlagConsecutive, "T", "", Positions(0, 8), "");
    std::string text;
    const std::uint32_t sample[] = {1};
    EXPECT_THROW(bare->FormatValue(text, sample, 1, 4, nullptr, nullptr, {}), std::out_of_range);
    EXPECT_NO_THROW(bare->FormatValue(text, sample, 0, 4, nullptr, nullptr, {}));
}

TEST(WaitField, CorrectedWaits)
{
    // Wait 16 bits at 0; sub-fields: state (bit 0x2) at 16..17, flag at 18, latency at 20..27, tag at 32..47.
    auto state = MakeField<CHexFieldDefinition>("S", 2, kFlagConsecutive, 16);
    auto flag = MakeField<CBinFieldDefinition>("F", 1, kFlagConsecutive, 18);
    auto latency = MakeField<CHexFieldDefinition>("L", 8, kFlagConsecutive, 20);
    auto tag = MakeField<CHexFieldDefinition>("T", 16, kFlagConsecutive, 32);
    auto wait = std::make_unique<CWaitFieldDefinition>();
    wait->Init(kFlagConsecutive, "Wait", "", Positions(0, 16), "");
    // The order is part of the contract: state, flag, latency, tag.
    wait->AddSubFields({state.get(), flag.get(), latency.get(), tag.get()});
    // With state bit 0x2 set the wait is taken from its own bits, less latency + 1 when the flag
    // is set: 2506 - 6 = 2500 clocks, times 4 ns is 10 us. With that bit clear the time tag
    // supplies the wait, less one clock, so tag 0 gives 1 - 1 = 0. Bit 32 is the lowest bit of w1.
    const struct { std::uint32_t w0, w1; int mode; std::uint32_t factor; const char* text; } cases[] = {
        {0x00020000u | 2506 | (5u << 20) | (1u << 18), 0, 0x3, 4000, " 10.000us"},   // 2506 - (5 + 1) clocks of 4 ns
        {0x000209C4u, 0, 0x0, 4000, "09C4"},
        {0x000209C4u, 0, 0x1, 4000, "2500"},
        {0x000209C4u, 0, 0x9, 4000, "."},
        {0x000209C4u, 0, 0x3, 1000, "  2.500us"},
        {0x00000000u, 0x1000, 0x1, 1000, "4097"},    // from the time tag: 4098 - 1
        {0x00000000u, 0x0000, 0x3, 2000, "    0.0ns"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::uint32_t sample[] = {c.w0, c.w1};
        std::string text;
        wait->FormatValue(text, sample, c.mode, c.factor, nullptr, nullptr, {});
        EXPECT_EQ(text, c.text);
    }
}

} // namespace
