// The download image: header words, events, counters and program of new
// setups; refusals; the PCI Express code words; the .ast line.

#include "SetupTestSupport.h"
#include "model/CModelDefinition.h"
#include "setup/analyzer/DownloadImage.h"
#include "setup/sequencer/CSequencer.h"

#include <gtest/gtest.h>

namespace {

class DownloadImage : public setuptest::Fixture {};

std::uint32_t Word(const std::vector<std::uint8_t>& b, std::size_t n)
{
    return std::uint32_t(b[4 * n]) | std::uint32_t(b[4 * n + 1]) << 8 | std::uint32_t(b[4 * n + 2]) << 16
           | std::uint32_t(b[4 * n + 3]) << 24;
}

std::vector<std::uint32_t> Header(const std::vector<std::uint8_t>& b)
{
    std::vector<std::uint32_t> w;
    for (std::size_t i = 0; i < 10 && 4 * i + 3 < b.size(); ++i)
        w.push_back(Word(b, i));
    return w;
}

} // namespace

TEST_F(DownloadImage, NewPciSequencer)
{
    CSetup s = New(0);
    std::vector<std::uint8_t> image;
    std::string error;
    ASSERT_TRUE(setup::BuildDownloadImage(s, 0, 1, 30000, image, error)) << error;
    EXPECT_EQ(image.size(), 208u);
    EXPECT_EQ(Header(image), (std::vector<std::uint32_t>{0, 0x7F, 32768, 16383, 0, 0, 0, 0, 0, 2}));
    const std::string line = setup::AnalyzerApiLine(0, image);
    EXPECT_EQ(line.rfind("Analyzer Setup API file#0#1#0#208#", 0), 0u);
    EXPECT_EQ(line.size(), std::string("Analyzer Setup API file#0#1#0#208#").size() + 416);
    EXPECT_EQ(line.find_first_not_of("0123456789abcdef", 35), std::string::npos);
}

TEST_F(DownloadImage, NewSetupsOfEveryBus)
{
    struct Case { int bus; std::uint32_t eventBytes; std::uint32_t traceSize; };
    for (const Case& c : {Case{0, 400, 32}, Case{1, 400, 32}, Case{3, 460, 32}, Case{100, 120, 256}}) {
        CSetup s = New(c.bus);
        for (int q : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.bus << " sequencer " << q);
            std::vector<std::uint8_t> image;
            std::string error;
            ASSERT_TRUE(setup::BuildDownloadImage(s, 0, q, 30000, image, error)) << error;
            const std::vector<std::uint32_t> w = Header(image);
            ASSERT_EQ(w.size(), 10u);
            EXPECT_EQ(w[2], c.traceSize * 1024);
            EXPECT_EQ(w[8], 0u);
            EXPECT_GT(w[9], 0u);
            EXPECT_GT(image.size(), 40u + w[7] * c.eventBytes);
            if (q == 0) {
                EXPECT_EQ(w[7], 1u);   // the single event
            }
        }
    }
}

TEST_F(DownloadImage, PcieEventWithoutDirectionBits)
{
    CSetup s = New(100);
    s.GetSequencer(0, 0)->SetSingleEventExpression("PCIe0");
    std::vector<std::uint8_t> image;
    std::string error;
    ASSERT_TRUE(setup::BuildDownloadImage(s, 0, 0, 30000, image, error)) << error;
    ASSERT_EQ(Word(image, 7), 1u);
    // Packet class 1 in both code words; a pattern comparing nothing has comparator 0.
    EXPECT_EQ(Word(image, 10), 1u);
    EXPECT_EQ(Word(image, 11), 1u);
}

TEST_F(DownloadImage, VmeTimingSubSetup)
{
    CSetup s = New(3);
    CSequencer* q = s.GetSequencer(1, 1);
    q->SetTimingFrequency(5);
    std::vector<std::uint8_t> image;
    std::string error;
    ASSERT_TRUE(setup::BuildDownloadImage(s, 1, 1, 30000, image, error)) << error;
    EXPECT_EQ(Word(image, 0), 1u);
    EXPECT_EQ(Word(image, 5), 5u);
}

TEST_F(DownloadImage, SamplesAfterTheTrigger)
{
    CSetup s = New(0);
    struct Case { int position; std::uint32_t w3; };
    for (const Case& c : {Case{0, 32767}, Case{50, 16383}, Case{100, 0}}) {
        s.GetSequencer(0, 1)->SetTriggerPosition(c.position);
        std::vector<std::uint8_t> image;
        std::string error;
        ASSERT_TRUE(setup::BuildDownloadImage(s, 0, 1, 30000, image, error));
        EXPECT_EQ(Word(image, 3), c.w3) << c.position;
    }
}

TEST_F(DownloadImage, RefusedWithoutAProgram)
{
    CSetup s = New(0);
    std::vector<std::uint8_t> image{1, 2};
    std::string error;
    EXPECT_FALSE(setup::BuildDownloadImage(s, 0, 5, 30000, image, error));
    EXPECT_TRUE(image.empty());
    EXPECT_FALSE(setup::BuildDownloadImage(s, 3, 0, 30000, image, error));
    // A single event naming no event does not compile.
    s.GetSequencer(0, 0)->SetSingleEventExpression("NoSuchEvent");
    EXPECT_FALSE(setup::BuildDownloadImage(s, 0, 0, 30000, image, error));
    EXPECT_NE(error.find("Single Event"), std::string::npos);
    EXPECT_TRUE(image.empty());
}

TEST(DownloadImageCodes, PcieCodes)
{
    struct Flag { std::uint32_t flags; std::uint32_t code; };
    for (const Flag& f : {Flag{0, 0}, Flag{1, 0x38}, Flag{2, 0x58}, Flag{4, 0x18}, Flag{5, 0x18}, Flag{6, 0xB8},
                          Flag{8, 0xD8}, Flag{10, 0x98}, Flag{12, 0x88}, Flag{14, 0}, Flag{40, 0}})
        EXPECT_EQ(setup::PcieComparatorCode(f.flags), f.code) << f.flags;
    struct Class { int type; std::uint32_t k; };
    for (const Class& c : {Class{0, 7}, Class{1, 1}, Class{15, 1}, Class{16, 2}, Class{20, 2}, Class{21, 3},
                           Class{23, 3}, Class{24, 0}, Class{25, 4}, Class{26, 5}, Class{27, 0}, Class{40, 0}})
        EXPECT_EQ(setup::PciePacketClass(c.type), c.k) << c.type;
}
