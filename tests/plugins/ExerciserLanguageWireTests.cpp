// The command language against the simulated exerciser: every golden line
// of the PCI, PCI-X and E2 sets whose payload goes to the board as it is
// (file, list, help and script commands are the document's own work) is
// parsed, sent through the real 25x plug-in library and answered under its
// command; a display page and a fill read back through the language.

#include "ExerciserWireFixture.h"

#include "exerciser/GoldenRows.h"

#include <set>

namespace {

using namespace exerwire;
using exertest::Row;
using exertest::Set;

// Codes the board takes straight from the parser's payload.
const std::set<std::uint32_t> kBoardCodes = {501, 502, 503, 504, 505, 506, 507, 508, 509, 510, 512, 513, 514,
                                             515, 516, 517, 519, 520, 521, 522, 523, 538, 539, 564, 565, 570,
                                             571, 572, 574};

class ExerciserLanguageWire : public ExerciserWire {
protected:
    // Board bus type of the simulator (1 PCI, 2 PCI-X); E2 is PCI-X with the
    // E2 configuration.
    void StartFor(Set set)
    {
        StartBoard(set == Set::Pci ? 1 : 2);
        if (set == Set::E2) {
            ASSERT_EQ(client_.RequestBytes(HOST_CMD_CONTROL_28, Words({2})).command, HOST_CMD_CONTROL_28);
            ASSERT_EQ(CarrierKind(), 5);
        }
    }
    // Parses the line for the set and sends its payload; the reply under
    // the same command, if one comes.
    std::optional<ReceivedMessage> Send(Set set, const std::string& line, std::uint32_t* code = nullptr)
    {
        auto parsed = exertest::MakeParser(set, exertest::N, exertest::kDef, 0);
        CExerciserCmdParser& parser = *parsed->parser;
        if (parser.ParseCommand(line) != 1) {
            ADD_FAILURE() << line << ": " << parser.GetErrorText();
            return std::nullopt;
        }
        const auto c = static_cast<std::uint16_t>(parser.GetCommandCode());
        if (code)
            *code = c;
        const std::vector<std::uint8_t> payload(parser.Payload().begin(), parser.Payload().end());
        if (!client_.Send(c, payload))
            return std::nullopt;
        ReceivedMessage m;
        if (!client_.WaitFor(c, &m, simtest::kReplyWait))
            return std::nullopt;
        return m;
    }
    // Sends one golden line: answered under its own command, with a result the program knows.
    void SendGolden(Set set, const Row& row, std::set<std::uint32_t>* answered)
    {
        SCOPED_TRACE(testing::Message() << "\"" << row.line << "\"");
        std::uint32_t code = 0;
        const std::optional<ReceivedMessage> reply = Send(set, row.line, &code);
        EXPECT_EQ(code, row.code);
        ASSERT_TRUE(reply.has_value()) << "no answer under " << row.code;
        ASSERT_GE(reply->payload.size(), row.code == 523 ? 0u : 4u);
        if (reply->payload.size() >= 4) {
            EXPECT_LE(Le32(reply->payload, 0), 16u) << "a result the program knows";
        }
        answered->insert(row.code);
    }
    // Ends any dialogue and waits until the board answers again.
    void Quit()
    {
        ASSERT_TRUE(client_.Send(527, {}));
        Sync();
    }
};

TEST_F(ExerciserLanguageWire, EveryBoardCommandOfTheGoldenTableIsAnswered)
{
    int lines = 0;
    std::set<std::uint32_t> answered;
    for (Set set : {Set::Pci, Set::Pcix, Set::E2}) {
        SCOPED_TRACE(testing::Message() << "set " << static_cast<int>(set));
        StartFor(set);
        for (const Row& row : exertest::kRows) {
            if (row.set != set || row.state != exertest::N || row.block != 0 || row.local != exertest::kDef ||
                !kBoardCodes.count(row.code))
                continue;
            SendGolden(set, row, &answered);
            ASSERT_FALSE(HasFatalFailure());
            ++lines;
            Quit();
        }
        client_.Close();
        sim_->Stop();
        delete sim_;
        sim_ = nullptr;
    }
    // Every board command of the language is among the golden lines sent.
    EXPECT_EQ(answered, kBoardCodes);
    EXPECT_GT(lines, static_cast<int>(kBoardCodes.size()));
}

// The VME set's golden lines on the VME board, pm and pd among them.
TEST_F(ExerciserLanguageWire, EveryVmeBoardCommandOfTheGoldenTableIsAnswered)
{
    const std::set<std::uint32_t> vmeCodes = {501, 502, 503, 504, 505, 506, 507, 508, 509, 512, 513, 514, 515,
                                              516, 517, 519, 520, 521, 522, 523, 538, 539, 564, 565, 566, 567};
    StartBoard(3);
    std::set<std::uint32_t> present, answered;
    for (const Row& row : exertest::kRows) {
        if (row.set != Set::Vme || row.state != exertest::N || row.block != 0 || row.local != exertest::kDef ||
            !vmeCodes.count(row.code))
            continue;
        present.insert(row.code);
        SendGolden(Set::Vme, row, &answered);
        ASSERT_FALSE(HasFatalFailure());
        Quit();
        ASSERT_TRUE(client_.Send(517, {})); // a DMA a line started
        Sync();
    }
    EXPECT_EQ(answered, present);
    for (std::uint32_t c : {501u, 502u, 503u, 504u, 505u, 506u, 507u, 508u, 509u, 512u, 514u, 515u, 516u, 564u})
        EXPECT_EQ(answered.count(c), 1u) << c;
}

TEST_F(ExerciserLanguageWire, DisplayPageAndFillReadBack)
{
    StartFor(Set::Pci);
    // d 1000: the first page, its 20-byte header and 256 data bytes.
    const std::optional<ReceivedMessage> page = Send(Set::Pci, "d 1000");
    ASSERT_TRUE(page.has_value());
    ASSERT_EQ(page->payload.size(), 4u + 20u + 256u);
    EXPECT_EQ(Le32(page->payload, 0), 0u);
    EXPECT_EQ(Le32(page->payload, 4), 0x1000u);   // the page's address, low word
    Quit();

    // lf 0 ff 12 fills local memory with the value 0x12 in units of the
    // default data size (4 bytes); ld 0 shows them.
    const std::optional<ReceivedMessage> fill = Send(Set::Pci, "lf 0 ff 12");
    ASSERT_TRUE(fill.has_value());
    EXPECT_EQ(Le32(fill->payload, 0), 0u);
    Sync();
    const std::optional<ReceivedMessage> shown = Send(Set::Pci, "ld 0");
    ASSERT_TRUE(shown.has_value());
    ASSERT_GE(shown->payload.size(), 16u + 256u);
    EXPECT_EQ(Le32(shown->payload, 0), 0u);
    for (std::size_t i = 0; i < 256; i += 4)
        ASSERT_EQ(Le32(shown->payload, 16 + i), 0x12u) << "byte " << i;
    Quit();
}

} // namespace
