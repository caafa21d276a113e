// Reply 701 through the slot rules, and the samples, running totals and
// play position of the chart document.
#include "ChartDocTestSupport.h"

#include "chart/doc/StatisticsReply701.h"
#include "model/CModelDefinition.h"
#include "statistics/CStatisticsEventExpression.h"
#include "statistics/model/CStatisticsEventCounter.h"
#include "statistics/model/CSubStatisticsSetup.h"

#include <memory>
#include <vector>

namespace {

using chartdoc::ParseReply701;
using chartdoc::Reply701Slots;
using chartdoc::Sample;

// A payload of N and then the given words, exactly as long as given (the
// words need not fill N samples).
std::vector<std::uint8_t> Payload(std::uint32_t n, const std::vector<std::uint32_t>& words)
{
    std::vector<std::uint8_t> b;
    auto put = [&](std::uint32_t v) {
        // Each word goes out low byte first, so a count of 5 becomes the bytes 05 00 00 00.
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // The count is written as given and not checked against the words, which lets a case announce
    // more samples than it carries.
    put(n);
    for (std::uint32_t w : words)
        put(w);
    return b;
}

// One sample of n words: word k is base + k.
std::vector<std::uint32_t> SampleWords(std::uint32_t n, std::uint32_t base)
{
    // Distinct values let a check tell which word a slot was filled from: with base 100, a slot
    // holding 112 came from word 12.
    std::vector<std::uint32_t> w(n);
    for (std::uint32_t k = 0; k < n; ++k)
        w[k] = base + k;
    return w;
}

TEST(Reply701, SlotRulesAndShortPayloads)
{
    constexpr std::uint32_t n = 16;
    // Mask 0b00100101 marks event counters 0, 2 and 5 as used. The reply packs their values into
    // words 4, 5 and 6, and the parser has to spread them to slots 4, 6 and 9 and put zero in the
    // unused slots between.
    const Reply701Slots slots{n, 0b00100101, 7777, false, 0, 1};
    std::vector<std::uint32_t> one = SampleWords(n, 100);
    one[4] = 0xA;
    one[5] = 0xB;
    one[6] = 0xC;
    std::vector<std::uint32_t> two = one;
    two.insert(two.end(), one.begin(), one.end());
    // Two samples are 32 words; without the last one 31 remain, which is one whole sample of 16
    // and a rest of 15 words that must not become a sample.
    std::vector<std::uint32_t> cut = two;
    cut.pop_back();

    struct Case {
        const char* what;
        std::vector<std::uint8_t> payload;
        std::size_t samples;
    };
    // The result is the smaller of the announced count and the whole samples present: N = 5 with
    // two samples gives 2. N = 0xFFFFFFFF is there because N times the sample size does not fit in
    // 32 bits, so a size check done at that width would wrap.
    const std::vector<Case> cases = {
        {"N = 0", Payload(0, one), 0},
        {"no payload words", {}, 0},
        {"three bytes", {1, 0, 0}, 0},
        {"one sample", Payload(1, one), 1},
        {"N above the samples present", Payload(5, two), 2},
        {"partial last sample dropped", Payload(2, cut), 1},
        {"N = 0xFFFFFFFF with one sample", Payload(0xFFFFFFFFu, one), 1},
        {"only N", Payload(3, {}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Sample> got = ParseReply701(c.payload, slots);
        // For the cases that expect no samples this is the whole check, as the loop below then has
        // nothing to visit.
        ASSERT_EQ(got.size(), c.samples);
        for (const Sample& s : got) {
            ASSERT_EQ(s.size(), n);
            EXPECT_EQ(s[0], 7777u) << "slot 0 is the board's time base";
            EXPECT_EQ(s[1], 101u);
            EXPECT_EQ(s[3], 103u);
            const std::vector<std::uint64_t> events(s.begin() + 4, s.begin() + 12);
            EXPECT_EQ(events, (std::vector<std::uint64_t>{0xA, 0, 0xB, 0, 0, 0xC, 0, 0}));
            EXPECT_EQ(s[12], 112u) << "slot 12 reads word 12 of the sample";
            EXPECT_EQ(s[15], 115u);
        }
    }
}

TEST(Reply701, PciExpressSlots82And83)
{
    constexpr std::uint32_t n = 84;
    const std::vector<std::uint8_t> payload = Payload(1, SampleWords(n, 1000));
    struct Case {
        std::int32_t word56;
        std::uint64_t divider;
        std::uint64_t slot82;
    };
    // Slots 82 and 83 come from the setup values and not from the payload, whose words there are
    // 1082 and 1083. The signed -2 is widened with its sign to 0xFFFFFFFFFFFFFFFE, and it is
    // stored undivided although the divider is 2.
    for (const Case& c : {Case{-2, 2, 0xFFFFFFFFFFFFFFFEull}, Case{250, 1, 250}}) {
        const std::vector<Sample> got = ParseReply701(payload, Reply701Slots{n, 0xFF, 4, true, c.word56, c.divider});
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0][82], c.slot82);
        EXPECT_EQ(got[0][83], c.divider);
        EXPECT_EQ(got[0][81], 1081u);
        EXPECT_EQ(got[0][11], 1011u) << "all eight counters used: words 4-11 in order";
    }
    // The payload is long enough for samples of 16 words, so the empty result comes from the
    // counter count in the slots, which is too small to hold slots 82 and 83.
    EXPECT_TRUE(ParseReply701(payload, Reply701Slots{16, 0xFF, 4, true, 0, 1}).empty())
        << "a PCI Express sample holds at least 84 counters";
}

class Document : public ::testing::Test {
protected:
    std::unique_ptr<chartdoc::CStatisticsSamples> Doc(int bus, std::uint32_t mode, std::uint32_t options = 0)
    {
        CStatisticsSetup setup = charttest::NewSetup(bus, mode);
        // The flags must be in the setup before the document receives it, since the link divider
        // is derived from them.
        setup.GetSubSetup(0)->SetControlFlags(options);
        auto doc = std::make_unique<chartdoc::CStatisticsSamples>();
        doc->SetStatisticsSetup(setup, 0, 1);
        return doc;
    }
};

TEST_F(Document, CounterCountUsedCountersAndLinkDividerComeFromTheSetup)
{
    auto pci = Doc(CModelDefinition::kBusPci, 0);
    EXPECT_EQ(pci->GetCounterCount(),
              pci->GetSetup().GetModelDefinition()->GetStatisticsCounterDefinitions()->size());
    EXPECT_GE(pci->GetCounterCount(), 12u);
    EXPECT_FALSE(pci->IsPciExpress());
    // The counters are edited in a setup taken from the document, which is then handed back so
    // that the used counter mask is derived again. Counters 0, 2 and 5 give 1 + 4 + 32, or
    // 0b00100101.
    CStatisticsSetup setup = pci->GetSetup();
    CStatisticsEventCounter* page = setup.GetEventCounter(0, 1);
    ASSERT_NE(page, nullptr);
    for (int k = 0; k < 8; ++k)
        page->GetCounter(k)->SetEnabled(k == 0 || k == 2 || k == 5);
    pci->SetStatisticsSetup(setup, 0, 1);
    EXPECT_EQ(pci->GetUsedCounterMask(), 0b00100101);

    // The divider is 2 when both bits 0x10 and 0x20 are set; either bit alone leaves it at 1.
    for (auto [options, divider] : {std::pair{0x30u, 2u}, std::pair{0x10u, 1u}, std::pair{0x20u, 1u}}) {
        auto pcie = Doc(CModelDefinition::kBusPcie, 0, options);
        EXPECT_TRUE(pcie->IsPciExpress());
        EXPECT_GE(pcie->GetCounterCount(), 84u);
        EXPECT_EQ(pcie->GetLinkDivider(), divider) << options;
    }
}

TEST_F(Document, AccumulateStoresRunningTotalsAndListenersSeeTheInterval)
{
    // Mode 1 stores running totals, mode 0 stores each sample as it came. The listener must see
    // the same interval values in both.
    for (std::uint32_t mode : {0u, 1u}) {
        SCOPED_TRACE(mode);
        auto doc = Doc(CModelDefinition::kBusPci, mode);
        std::vector<std::pair<std::uint32_t, std::uint64_t>> seen;
        // Registered before the first sample, so index 0 is reported too. Slot 7 stands for the
        // accumulated counters.
        doc->AddSampleListener([&](std::uint32_t i, std::span<const std::uint64_t> v) { seen.emplace_back(i, v[7]); });
        const std::uint32_t n = doc->GetCounterCount();
        Sample a(n, 0), b(n, 0);
        a[0] = 40, a[7] = 10;
        b[0] = 40, b[7] = 5;
        ASSERT_TRUE(doc->AddSample(a));
        EXPECT_EQ(doc->GetPlayPosition(), 0u);
        ASSERT_TRUE(doc->AddSample(b));
        EXPECT_EQ(doc->GetPlayPosition(), 1u);
        EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, std::uint64_t>>{{0, 10}, {1, 5}}));
        EXPECT_EQ((*doc->GetSample(0))[7], 10u);
        // In mode 1 the second entry is 10 + 5 = 15, while the listener was given 5.
        EXPECT_EQ((*doc->GetSample(1))[7], mode ? 15u : 5u);
        EXPECT_EQ((*doc->GetSample(1))[0], 40u) << "slot 0 is never accumulated";
        EXPECT_EQ(doc->GetSample(2), nullptr);
        EXPECT_FALSE(doc->AddSample(Sample(n - 1, 0))) << "a sample of another length is refused";
        EXPECT_EQ(doc->GetSampleCount(), 2u);
        // The conversion subtracts the previous entry whatever the mode. Running totals give 15 -
        // 10 = 5, but plain samples give 5 - 10, which wraps around in unsigned 64-bit arithmetic,
        // so it is meaningful for running totals alone.
        EXPECT_EQ(chartdoc::CStatisticsSamples::ToPerInterval(doc->GetSamples())[1][7], mode ? 5u : 0xFFFFFFFFFFFFFFFBull);
    }
}

TEST_F(Document, ASecondSetupKeepsTheRunningTotals)
{
    auto doc = Doc(CModelDefinition::kBusPci, 1);
    Sample a(doc->GetCounterCount(), 0);
    a[20] = 7;
    doc->AddSample(a);
    // Setting the setup again must neither drop the stored sample nor restart the totals: the next
    // sample lands at index 1 and slot 20 continues from 7 to 14.
    doc->SetStatisticsSetup(doc->GetSetup(), 0, 0);
    doc->AddSample(a);
    EXPECT_EQ((*doc->GetSample(1))[20], 14u);
}

} // namespace
