// The exerciser statements of the compliance scripts: the requests each
// command line becomes (payloads written out byte by byte), the refusals,
// the replies, and the passes that run through the exerciser.
#include "checker/compliance/CComplianceTestExecuter.h"

#include "ComplianceTestHost.h"
#include "comm/Message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace compliance;
using checker_test::FakeFrame;
using checker_test::Le32s;
using checker_test::MakeReply;
using checker_test::MakeTest;
using checker_test::TestHost;

using Bytes = std::vector<std::uint8_t>;
using Script = std::vector<std::pair<int, std::string>>;

namespace {

// A braced piece such as {10, 0xFF} becomes two raw bytes, while Le32s spends four bytes on each
// value. A row must pick the right one, because the two forms mark where a request carries a
// single byte instead of a word.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
// The low word goes first, so the eight bytes come out little-endian: 0x1DEADBEEF gives EF BE AD
// DE 01 00 00 00.
Bytes Le64(std::uint64_t v) { return Le32s({static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32)}); }

} // namespace

// Tests drive the executer in a fixed rhythm: Start loads a script, host_.Drain lets the queued
// work run, the requests then show up in frame_.sent_, and Reply feeds back the answer that lets
// the script go on. A second Drain is needed after a reply before the next statement's effects can
// be checked.
class ExerciserStatements : public ::testing::Test {
protected:
    // The bus type reaches only the fake frame. The default argument gives the plain fixture mode
    // 0, and the derived PCI-X fixture passes 1.
    explicit ExerciserStatements(int busType = 0) : frame_(busType)
    {
        // Configuration requests are expected at this base plus the register offset, so "rd 4 c"
        // must read 0x80000804.
        device_.configAddress = 0x80000800;
        executer_ = std::make_unique<CComplianceTestExecuter>(host_);
    }
    // The assignment replaces the items of an earlier Start, so one test can run several scripts
    // in turn, and {0} selects the single entry. Statements wait for the next Drain, which leaves
    // room to change settings between the two calls.
    void Start(const Script& script)
    {
        host_.items_ = {MakeTest("T1", script)};
        executer_->StartTests(device_, 0, {0});
    }
    // A reply handed to the executer as the sheet does; true when consumed.
    bool Reply(std::uint16_t command, const Bytes& payload)
    {
        // Ownership depends on the return value: a consumed message belongs to the executer and
        // must not be touched again, while 0 leaves it with the caller, who has to delete it.
        CMessage* reply = MakeReply(command, payload);
        const int consumed = executer_->OnDeviceMessage(reply);
        if (!consumed)
            delete reply;
        return consumed == 1;
    }
    // The first line of the test wins, so later lines need host_.results_.at(1), and a test that
    // runs several scripts has to clear results_ in between or it reads the old outcome.
    std::string ResultOf(const std::string& test = "T1") const
    {
        for (const auto& line : host_.results_)
            if (line.test == test)
                return line.text;
        return "no result";
    }

    // Declaration order matters here: members are destroyed in reverse, so the executer goes first
    // while the host it was built with still exists.
    FakeFrame frame_;
    TestHost host_;
    CompCheckDeviceInfo device_{};
    std::unique_ptr<CComplianceTestExecuter> executer_;
};

// Runs the same statements in PCI-X mode, where some requests differ: the space word of "rb 0 m"
// is 6 in PCI mode but 14 here, and "opt 0" sets a first word of 64 instead of 0.
class ExerciserStatementsPcix : public ExerciserStatements {
protected:
    ExerciserStatementsPcix() : ExerciserStatements(1) {}
};

namespace {

// One command line with the command number and the complete payload expected for it.
struct PayloadRow {
    const char* line;
    std::uint16_t command;
    Bytes payload;
};

// Builds the messages directly, so nothing is sent and no reply is needed between rows. A line
// that yields no message ends this helper at once, because the assertion returns from it and the
// later rows are not checked, but the calling test still continues.
void CheckPayloads(CComplianceTestExecuter& executer, const std::vector<PayloadRow>& rows)
{
    for (const PayloadRow& row : rows) {
        SCOPED_TRACE(row.line);
        std::unique_ptr<CMessage> m = executer.BuildExerciserMessage(row.line);
        ASSERT_NE(m, nullptr) << executer.GetLastError();
        EXPECT_EQ(m->GetCommand(), row.command);
        // Comparing whole vectors also catches a payload that is too long or too short.
        const Bytes got(m->GetPayload(), m->GetPayload() + m->GetPayloadLength());
        EXPECT_EQ(got, row.payload);
    }
}

} // namespace

// IUT configuration address 0x80000800; the memory window 0xA0000000 and
// the IO window 0x80000000 before any placement.
TEST_F(ExerciserStatements, PciCommandLinesBecomeTheirRequestsByteForByte)
{
    // The long wait keeps the run open while the lines are built.
    Start({{kWaitEvent, "100000"}});
    host_.Drain(*executer_);
    // The value is wider than 32 bits on purpose: "wd 8 m VALUE1" must send only the low word
    // 0xDEADBEEF, while the fill value of "wb 0 m VALUE1 8 8" keeps the full 64 bits.
    executer_->SetVariable(kValue1, 0x1DEADBEEFull);
    // Offsets are added to the window of their space, so "rd 0x10 m" reads 0xA0000010, while the
    // _abs_addr forms take the address as it stands. An extra last operand moves rd from 555 to
    // 560 and wd from 556 to 561, whose space and extra fields are single bytes, so 0x1FF is cut
    // to 0xFF. Left-out operands get defaults: the cm mask is 0xFFFFFFFF and the lwb size is 4. A
    // last rb operand of 7 is replaced by 4, but 8 is kept.
    const std::vector<PayloadRow> rows = {
        {"rd 0x10 m", 555, Cat({Le64(0xA0000010), Le32s({6})})},
        {"rd 4 c 0x1FF", 560, Cat({Le64(0x80000804), {10, 0xFF}})},
        {"rd_abs_addr 0x1234 m", 555, Cat({Le64(0x1234), Le32s({6})})},
        {"wd 8 m VALUE1", 556, Cat({Le64(0xA0000008), Le32s({7, 0xDEADBEEF})})},
        {"wd 0 i 0x12345678 3", 561, Cat({Le64(0x80000000), {3, 0x78, 0x56, 0x34, 0x12, 3}})},
        {"wd_abs_addr 0x80001004 c 0", 556, Cat({Le64(0x80001004), Le32s({11, 0})})},
        {"cm 0 m 1", 554, Cat({Le64(0xA0000000), Le32s({6, 1, 0xFFFFFFFF})})},
        {"cm 4 mb 2 0xFF", 554, Cat({Le64(0xA0000004), Le32s({14, 2, 0xFF})})},
        {"rb 0 m 16 8", 557, Cat({Le64(0xA0000000), Le32s({6, 16, 8})})},
        {"rb 0 m 16 7", 557, Cat({Le64(0xA0000000), Le32s({6, 16, 4})})},
        {"rb 0 m 16", 557, Cat({Le64(0xA0000000), Le32s({6, 16, 4})})},
        {"wb 0 m 5 16", 559, Cat({Le64(0xA0000000), Le32s({7, 16}), Le64(5), Le32s({4})})},
        {"wb 0 m VALUE1 8 8", 559, Cat({Le64(0xA0000000), Le32s({7, 8}), Le64(0x1DEADBEEF), Le32s({8})})},
        {"wb 0 m MEMORY_BLOCK 8", 559, Cat({Le64(0xA0000000), Le32s({7, 8}), Le64(0), Le32s({4})})},
        {"lrd 0x20", 563, Le32s({0x20})},
        {"lwb 0 7", 562, Le32s({0, 4, 7})},
        {"lwb 0x10 7 0x40", 562, Le32s({0x10, 0x40, 7})},
        {"target 1 0x1000 i 0x2000", 512, Cat({Le32s({1, 1}), Le64(0x1000), Le32s({0}), Le64(0x2000)})},
        {"target 5", 512, Cat({Le32s({1, 0}), Le64(0), Le32s({0}), Le64(0)})},
        {"opt 0", 514, Le32s({0, 0, 0, 0, 0, 0, 0, 255})},
        {"opt 1 32 1", 514, Le32s({32, 1, 0, 0, 0, 0, 0, 255})},
    };
    CheckPayloads(*executer_, rows);
}

// Block writes with real data go out as 558, with the bytes after the size and width words, unlike
// the 559 requests that carry one fill value. The data comes either from the saved configuration
// space or from the block that an earlier read stored.
TEST_F(ExerciserStatements, ConfigurationSpaceAndMemoryBlockAreWrittenBack)
{
    Start({{kWaitEvent, "100000"}});
    host_.Drain(*executer_);
    Bytes space(64);
    // Counting from 1 makes the bytes distinct and nonzero, so a shifted, zeroed or wrongly cut
    // copy would show.
    for (std::size_t i = 0; i < space.size(); ++i)
        space[i] = static_cast<std::uint8_t>(i + 1);
    executer_->SetConfigSpaceSaved(space);
    std::unique_ptr<CMessage> m = executer_->BuildExerciserMessage("wb 0 c CONFIG_SPACE");
    ASSERT_NE(m, nullptr) << executer_->GetLastError();
    EXPECT_EQ(m->GetCommand(), 558);
    const Bytes whole = Cat({Le64(0x80000800), Le32s({11, 64, 4}), space});
    EXPECT_EQ(Bytes(m->GetPayload(), m->GetPayload() + m->GetPayloadLength()), whole);
    // A size past the buffer is cut to it; a smaller one takes the first bytes.
    m = executer_->BuildExerciserMessage("wb 0 c CONFIG_SPACE 1000");
    ASSERT_NE(m, nullptr);
    // The fixed part is 20 bytes, an 8-byte address and three 4-byte words; the requested 1000
    // bytes shrink to the 64 that exist.
    EXPECT_EQ(m->GetPayloadLength(), 20u + 64u);
    m = executer_->BuildExerciserMessage("wb 0 c CONFIG_SPACE 8 8");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Bytes(m->GetPayload(), m->GetPayload() + m->GetPayloadLength()),
              Cat({Le64(0x80000800), Le32s({11, 8, 8}), {1, 2, 3, 4, 5, 6, 7, 8}}));

    // A read block stores the block, and "wb ... MEMORY_BLOCK" sends it.
    executer_->StopRun();
    // The second statement may only go out after the first one's reply, since that reply supplies
    // its data.
    Start({{kCmdExer, "rb 0 m 6"}, {kCmdExer, "wb 0x100 m MEMORY_BLOCK"}, {kWaitEvent, "100000"}});
    host_.Drain(*executer_);
    // Dropping the recorded read request leaves the block write as the only entry counted below.
    frame_.sent_.clear();
    // A block reply holds a status word, a byte count and then that many bytes, here 0, 6 and six
    // data bytes.
    EXPECT_TRUE(Reply(557, Cat({Le32s({0, 6}), {9, 8, 7, 6, 5, 4}})));
    host_.Drain(*executer_);
    EXPECT_EQ(executer_->GetMemoryBlock(), (Bytes{9, 8, 7, 6, 5, 4}));
    ASSERT_EQ(frame_.sent_.size(), 1u);
    EXPECT_EQ(frame_.sent_[0].command, 558);
    // With no size operand the write takes the stored block's length, 6, and the default width of
    // 4.
    EXPECT_EQ(frame_.sent_[0].payload, Cat({Le64(0xA0000100), Le32s({7, 6, 4}), {9, 8, 7, 6, 5, 4}}));
}

TEST_F(ExerciserStatementsPcix, PcixCommandLinesBecomeTheirRequestsByteForByte)
{
    Start({{kWaitEvent, "100000"}});
    host_.Drain(*executer_);
    // A BAR entry takes 20 bytes: a type word, an 8-byte address and an 8-byte size. The address
    // loses the bits covered by the size, so 0xA0000123 with 0xFFF becomes 0xA0000000, while
    // 0x1100 with 0xFF is already aligned. BARs not named on the line are still sent, with type 0
    // and size 0xFFFFFFFF.
    Bytes bar = Cat({Le32s({1}), Le64(0xA0000000), Le64(0xFFF), Le32s({5}), Le64(0x1100), Le64(0xFF)});
    for (int i = 2; i < 6; ++i)
        bar = Cat({bar, Le32s({0}), Le64(0), Le64(0xFFFFFFFF)});
    // The optx payload mixes widths: two words, two single bytes and nine words, 46 bytes in all.
    // In the longer row below, SUB becomes byte 6, RETRY becomes word 4, and 1F is read as hex
    // without a prefix, with a word 1 ahead of it.
    Bytes optxDefaults = Cat({Le32s({1, 0}), {3, 4}, Le32s({0, 0, 0, 1, 0, 0, 0, 0, 0})});
    const std::vector<PayloadRow> rows = {
        {"bar M 0xA0000123 0xFFF I 0x1100 0xFF", 568, bar},
        {"target 1 I", 512, Cat({Le32s({1, 1}), Le64(0), Le32s({0}), Le64(0)})},
        {"rb 0 m 32", 557, Cat({Le64(0xA0000000), Le32s({14, 32, 4})})},
        {"opt 0", 514, Le32s({64, 0, 0, 0, 0, 0, 0, 255})},
        {"optx 0", 564, optxDefaults},
        {"optx 1 0 100 SUB 5 RETRY 1F 7 0 1 1 0", 564,
         Cat({Le32s({0, 100}), {6, 5}, Le32s({4, 1, 0x1F, 7, 1, 2, 1, 0, 0})})},
    };
    CheckPayloads(*executer_, rows);
    // Checks the expected value itself: six BARs of 20 bytes make 120.
    EXPECT_EQ(bar.size(), 120u);
}

TEST_F(ExerciserStatements, RefusedLinesSayWhy)
{
    Start({{kWaitEvent, "100000"}});
    host_.Drain(*executer_);
    // Numeric rows sit just past a limit: 256 for the 0 to 255 ranges, 2 for a switch, 3 for the
    // bus width. A left-out block size gets a default, but an explicit 0 is refused, and "opt 0"
    // accepts no further operands because it resets to defaults.
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"rb 0 m 0", "Block size cannot be 0!"},
        {"lwb 0 1 0", "Block size cannot be 0!"},
        {"wb 0 m 1 0", "Block size cannot be 0!"},
        {"rd 10X m", "Wrong parameter!"},
        {"rd 0x1 0x2", "Wrong parameter!"},
        {"rd 0 q", "Wrong parameter!"},
        {"rd 0 ma", "Wrong parameter!"},   // a PCI-X space in PCI mode
        {"cm 0 m", "Too few parameters!"},
        {"rd 0 m 1 2", "Too many parameters!"},
        {"wb 0 m 5", "Too few parameters!"},
        {"opt 0 1", "Too many parameters!"},
        {"opt 1 0 0 0 0 0 256", "Master retry must be between 0 - 255."},
        {"opt 1 256", "Latency timer must be between 0 - 255."},
        {"opt 1 0 2", "Generate SERR must have value 0 or 1 (Disable/Enable)."},
        {"opt 1 0 0 0 3", "Bus width must have a value 0 (Default width), 1 (32 bit) or 2 (64 bit)."},
        {"opt 2", "Enable new input or reset to default must have value 0 or 1 (Disable/Enable)."},
        {"target 1 0 x", "Wrong parameter!"},
        {"lrd", "Too few parameters!"},
    };
    for (const auto& [line, text] : rows) {
        SCOPED_TRACE(line);
        // A refused line yields no message, and the reason has to be fetched from GetLastError
        // before the next line is built.
        EXPECT_EQ(executer_->BuildExerciserMessage(line), nullptr);
        EXPECT_EQ(executer_->GetLastError(), text);
    }
}

// No script is started here, so these refusals do not depend on an open run.
TEST_F(ExerciserStatementsPcix, PcixRefusalsSayWhy)
{
    // A BAR size must be an unbroken row of ones starting at bit 0: 0xFFF is accepted elsewhere,
    // 0xFF0 lacks the low bits and 0xF0F has a gap. BAR operands come in groups of three, so a
    // lone trailing 1 gives the wrong count.
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"bar M 0 0xFF0", "All significant bits of the size parameter must be 1!"},
        {"bar M 0 0xF0F", "All significant bits of the size parameter must be 1!"},
        {"bar M 0 0xF 1", "Wrong number of parameters!"},
        {"bar X 0 0xF", "Wrong BAR type!"},
        {"bar M MASK 0xF", "Wrong address parameter!"},
        {"bar M 0 MASK", "Wrong size parameter!"},
        {"optx 1 2", "Retry enable must have value 0 or 1 (Disable/Enable)."},
        {"optx 1 0 0 9", "Decode speed must be 3-7, 'B', 'C', or 'SUB'."},
        {"optx 1 0 0 B 16", "Force wait states must be between 4-15."},
        {"optx 1 0 0 B 4 NONE", "Force target term must be 'None', 'TAbort', 'SDtaPhD', 'Retry', or 'DNxtADB'."},
        {"optx 1 0 0 B 4 DATA 100", "Split Completion Error must be 'None', or a hex value in range 0-FF)."},
        {"optx 1 0 0 B 4 DATA NONE 4096", "Disconnect on next ADB delay must be between 0 - 4095."},
        {"optx 1 0 0 B 4 DATA NONE 1 2", "Force PAR must be 'None', '0'or '1'."},
        {"optx 0 1", "Too many parameters!"},
        {"target 1 X", "Wrong window type!"},
    };
    for (const auto& [line, text] : rows) {
        SCOPED_TRACE(line);
        EXPECT_EQ(executer_->BuildExerciserMessage(line), nullptr);
        EXPECT_EQ(executer_->GetLastError(), text);
    }
}

// ---- Replies

TEST_F(ExerciserStatements, SplitCompletionIsSuccessAndTheFirstFailureNamesTheTest)
{
    // Status 15 takes the success path but sets the split completion flag, so the first IF is
    // entered. The master abort that follows does not end the test by itself: the next read is
    // still sent, and only the IF on its target abort reaches the quit statement. That statement
    // has no text of its own, so the earliest recorded failure is reported.
    Start({{kCmdExer, "rd 0 m"},
           {kIf, "LAST_EXER_CMD_GENERATED_SPLIT_COMP == 1"},
           {kTextOutPassed, "split #EXER_RESULT# #EXER_CMD_STATUS#"},
           {kEndIf, ""},
           {kCmdExer, "rd 0 m"},
           {kCmdExer, "rd 4 m"},
           {kIf, "EXER_CMD_STATUS == EXERCISER_STATUS_TARGET_ABORT"},
           {kTestQuitFailed, ""},
           {kEndIf, ""}});
    host_.Drain(*executer_);
    EXPECT_TRUE(Reply(555, Le32s({15, 0x1234})));
    host_.Drain(*executer_);
    // The status reads 0x0 although the reply carried 15. This is checked before another reply
    // comes in, because EXER_CMD_STATUS follows the latest one.
    EXPECT_EQ(executer_->SubstituteAttributes(executer_->GetPassText()), "split 0x1234 0x0");
    EXPECT_TRUE(Reply(555, Le32s({1, 0})));   // master abort: the fail text
    host_.Drain(*executer_);
    EXPECT_TRUE(Reply(555, Le32s({2, 0})));   // target abort: the text stays
    host_.Drain(*executer_);
    EXPECT_EQ(ResultOf(), "Master Abort");
    EXPECT_EQ(host_.results_.at(0).kind, kResultFailed);
}

TEST_F(ExerciserStatements, ShortAndErrorRepliesFailWithoutReadingPastTheirEnd)
{
    struct Row {
        const char* name;
        std::uint16_t command;
        Bytes payload;
        std::string failText;
    };
    // Status 10 is followed by an error text that ends at a zero byte or at the end of the
    // payload, so the 'x' after "Boom" is dropped and "XYZ" needs no terminator. The other rows
    // break a length rule: a read needs a result word after its status, a block must hold the
    // bytes it announces, and an opt reply is a status and eight words, 36 bytes, where this row
    // has 40.
    const std::vector<Row> rows = {
        {"ErrorText", 556, Cat({Le32s({10}), {'B', 'o', 'o', 'm', 0, 'x'}}), "Boom"},
        {"ErrorTextWithoutEnd", 556, Cat({Le32s({10}), {'X', 'Y', 'Z'}}), "XYZ"},
        {"StatusOnlyRead", 555, Le32s({0}), "Exerciser reply 555 is too short (4 bytes)"},
        {"TwoBytes", 556, {0, 0}, "Exerciser reply 556 is too short (2 bytes)"},
        {"BlockPastItsEnd", 557, Cat({Le32s({0, 100}), {1, 2, 3}}), "Exerciser reply 557 holds 3 bytes, not 100"},
        {"Empty", 512, {}, "Exerciser reply 512 is too short (0 bytes)"},
        {"OptOfTheWrongSize", 514, Cat({Le32s({0}), Bytes(36)}), "Exerciser reply 514 is not of 36 bytes"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // ResultOf returns the first match, so a line left from the previous row would hide this
        // row's result.
        host_.results_.clear();
        Start({{kWaitEvent, "100000"}, {kTestQuitFailed, ""}});
        host_.Drain(*executer_);
        ASSERT_TRUE(executer_->IsRunning());
        // The reply's statement is the wait; the fail text comes from it.
        EXPECT_TRUE(Reply(row.command, row.payload));
        EXPECT_EQ(executer_->GetFailText(), row.failText);
        // A malformed reply is recorded as status 10 even when its own status word said 0, as in
        // the StatusOnlyRead row.
        std::uint64_t status = 0;
        executer_->GetAttribute("EXER_CMD_STATUS", status);
        EXPECT_EQ(status, 10u);
        host_.Drain(*executer_);
        EXPECT_EQ(ResultOf(), row.failText);
        // The block that announced 100 bytes but held 3 must not be stored in part.
        EXPECT_TRUE(executer_->GetMemoryBlock().empty());
    }
}

TEST_F(ExerciserStatements, RepliesOutsideARunAreTakenAndChangeNothing)
{
    EXPECT_TRUE(Reply(555, Le32s({0, 0x77})));
    // Starting at 1 proves that the attribute call really writes the 0; the 0x77 of the reply must
    // not appear.
    std::uint64_t value = 1;
    executer_->GetAttribute("EXER_RESULT", value);
    EXPECT_EQ(value, 0u);
    // The same all-zero record would be reported as a board that is not ready if an initialisation
    // were open.
    EXPECT_TRUE(Reply(511, Bytes(423)));   // no board initialisation open
    EXPECT_TRUE(host_.results_.empty());
    EXPECT_TRUE(host_.posts_.empty());
}

// ---- Board initialisation and the options it restores

TEST_F(ExerciserStatementsPcix, BoardInitialisationKeepsTheOptionsThatAreRestoredOnClose)
{
    // The numbers can be traced to the attributes below: the low byte of 0x0108 gives the device
    // and function value 0x08, and the upper half of the last argument gives device number 3.
    executer_->InitializeBoard(0x80001000, 0x0108, (std::uint64_t{3} << 32) | 1);
    ASSERT_EQ(frame_.Commands(), std::vector<std::uint16_t>{511});
    EXPECT_TRUE(frame_.sent_[0].payload.empty());
    EXPECT_TRUE(executer_->IsExerInfoRequestOpen());
    std::uint64_t v = 0;
    executer_->GetAttribute("HALVAREX_DEVICE_AND_FUNC_NO", v);
    EXPECT_EQ(v, 0x08u);
    executer_->GetAttribute("HALVAREX_DEVICE_NO", v);
    EXPECT_EQ(v, 3u);

    // The record is 423 bytes long. The opt block fills bytes 72 to 103, the 46-byte optx block
    // follows directly from 104 to 149, and the ready word takes the last four bytes from 419.
    Bytes record(423);
    record[419] = 1;   // ready
    const Bytes opt = Le32s({40, 1, 1, 2, 1, 0, 0, 7});
    const Bytes ext = Cat({Le32s({1, 100}), {6, 5}, Le32s({4, 1, 0x1F, 7, 1, 2, 1, 0, 0})});
    std::copy(opt.begin(), opt.end(), record.begin() + 72);
    std::copy(ext.begin(), ext.end(), record.begin() + 104);
    EXPECT_TRUE(Reply(511, record));
    EXPECT_FALSE(executer_->IsExerInfoRequestOpen());
    EXPECT_TRUE(host_.results_.empty());

    // The script changes the options; closing the sheet sends the saved ones back.
    EXPECT_TRUE(Reply(514, Cat({Le32s({0}), Le32s({0, 0, 0, 0, 0, 0, 0, 255})})));
    // Forgets the information request, so that only the restoring requests are compared.
    frame_.sent_.clear();
    executer_->RestoreExerciserOptions();
    // In PCI-X mode both option sets go back, opt before optx.
    ASSERT_EQ(frame_.Commands(), (std::vector<std::uint16_t>{514, 564}));
    EXPECT_EQ(frame_.sent_[0].payload, Le32s({40, 1, 1, 2, 1, 0, 0, 7}));
    EXPECT_EQ(frame_.sent_[1].payload, ext);
    // The current options match the saved ones as soon as the requests are out; no reply has been
    // delivered yet.
    EXPECT_EQ(executer_->GetOptions(), executer_->GetSavedOptions());
    EXPECT_TRUE(host_.results_.empty()) << host_.results_[0].text;
}

TEST_F(ExerciserStatements, ExerciserInformationThatIsShortOrNotReady)
{
    // PCI mode asks too; a script's get_exer_info in PCI mode stays refused.
    executer_->InitializeBoard(0, 0, 0);
    EXPECT_EQ(frame_.Commands(), std::vector<std::uint16_t>{511});
    EXPECT_EQ(executer_->BuildExerciserMessage("get_exer_info"), nullptr);
    EXPECT_EQ(executer_->GetLastError(), "Command get_exer_info is only valid for PCI-X!");
    // One byte short of the 423-byte record is enough to refuse it.
    EXPECT_TRUE(Reply(511, Bytes(422)));
    ASSERT_EQ(host_.results_.size(), 1u);
    EXPECT_EQ(host_.results_[0].text, "Failed to read exerciser extended E2 options. Cannot restore options to "
                                      "current setting when Compliance Checker is done!");
    executer_->InitializeBoard(0, 0, 0);
    EXPECT_TRUE(Reply(511, Bytes(423)));   // ready word 0
    ASSERT_EQ(host_.results_.size(), 2u);
    EXPECT_EQ(host_.results_[1].text,
              "Exerciser is not ready. Close Compliance Checker dialog, generate PCI reset, and try again!");
    EXPECT_EQ(host_.runControls_, std::vector<bool>{false});
    // The PCI options restored: "opt 1" with the saved values of construction.
    frame_.sent_.clear();
    // Neither record delivered usable options, so the initial values go out, zeros with a last
    // word of 255. PCI mode sends no 564 request.
    executer_->RestoreExerciserOptions();
    ASSERT_EQ(frame_.Commands(), std::vector<std::uint16_t>{514});
    EXPECT_EQ(frame_.sent_[0].payload, Le32s({0, 0, 0, 0, 0, 0, 0, 255}));
}

// The reply is well formed, a zero status and the 46 option bytes, so it is the bus mode alone
// that ends the run.
TEST_F(ExerciserStatements, OptxReplyOutsidePcixStopsTheRun)
{
    Start({{kWaitEvent, "100000"}});
    host_.Drain(*executer_);
    EXPECT_TRUE(Reply(564, Cat({Le32s({0}), Bytes(46)})));
    EXPECT_FALSE(executer_->IsRunning());
    EXPECT_EQ(ResultOf(), "Extended PCI-X  exerciser options setting requested (optx) when not in PCI-X mode.");
    EXPECT_EQ(host_.results_.at(1).text, "Compliance Checker stopped");
}

// ---- Statements and passes through the exerciser

TEST_F(ExerciserStatements, ResetSwitchesTheOtherDevicesOffBeforeTheTestGoesOn)
{
    CompCheckDeviceInfo other1, other2;
    other1.configAddress = 0x80001000;
    other2.configAddress = 0x80002100;
    // The device under test stands between the other two, so the pass has to step over it rather
    // than merely stop before it.
    host_.devices_ = {other1, device_, other2};
    Start({{kResetRequired, ""}, {kTextOutPassed, "after reset"}});
    host_.Drain(*executer_);
    // The reset message is not consumed, so the Reply helper does not fit and the test deletes the
    // message itself.
    CMessage* reset = MakeReply(533, {});
    EXPECT_EQ(executer_->OnDeviceMessage(reset), 0);
    delete reset;
    // The pass begins only after this waiting time, with a write of 0 to offset 4 of the first
    // other device, 0x80001000 + 4.
    host_.Advance(4000);
    ASSERT_EQ(frame_.sent_.size(), 1u);
    EXPECT_EQ(frame_.sent_[0].command, 556);
    EXPECT_EQ(frame_.sent_[0].payload, Cat({Le64(0x80001004), Le32s({11, 0})}));
    EXPECT_TRUE(executer_->IsDevicePassUnderWay());
    // The next write goes out from within the handling of this reply, without a Drain. The script
    // itself stays parked, with nothing posted, until the last device has answered.
    EXPECT_TRUE(Reply(556, Le32s({0})));   // the IUT is skipped
    ASSERT_EQ(frame_.sent_.size(), 2u);
    EXPECT_EQ(frame_.sent_[1].payload, Cat({Le64(0x80002104), Le32s({11, 0})}));
    EXPECT_TRUE(host_.posts_.empty());
    EXPECT_TRUE(Reply(556, Le32s({0})));
    EXPECT_FALSE(executer_->IsDevicePassUnderWay());
    host_.Drain(*executer_);
    EXPECT_EQ(ResultOf(), "after reset");

    // A device that does not take the write stops the run.
    host_.results_.clear();
    Start({{kResetRequired, ""}, {kTextOutPassed, "after reset"}});
    host_.Drain(*executer_);
    reset = MakeReply(533, {});
    executer_->OnDeviceMessage(reset);
    delete reset;
    host_.Advance(4000);
    // A nonzero status on the first device is enough: the run ends inside this call and the second
    // device is never written.
    EXPECT_TRUE(Reply(556, Le32s({1})));
    EXPECT_EQ(ResultOf(), "Unable to restore system after PCI Reset!");
    EXPECT_EQ(host_.results_.at(1).text, "Compliance Checker stopped");
    EXPECT_FALSE(executer_->IsRunning());
}

TEST_F(ExerciserStatements, ExpansionRomDecoderIsSwitchedThroughItsRegister)
{
    device_.expansionRomSize = 0x8000;
    Start({{kEnableIutExpRomDecoder, ""}, {kEnableIutExpRomDecoder, "TRUE"}, {kEnableIutExpRomDecoder, "0"},
           {kIf, "IS_IUT_EXPANSION_ROM_ENABLED == 0"}, {kTextOutPassed, "off"}, {kEndIf, ""}});
    host_.Drain(*executer_);
    ASSERT_EQ(frame_.sent_.size(), 1u);
    // The register lies at offset 0x30 of the configuration space. Bit 0 switches the decoder, so
    // on and off differ only in 0xA0000001 against 0xA0000000, and an empty operand means on.
    EXPECT_EQ(frame_.sent_[0].payload, Cat({Le64(0x80000830), Le32s({11, 0xA0000001})}));
    EXPECT_TRUE(Reply(556, Le32s({0})));
    host_.Drain(*executer_);   // "TRUE": already on, nothing sent
    ASSERT_EQ(frame_.sent_.size(), 2u);
    EXPECT_EQ(frame_.sent_[1].payload, Cat({Le64(0x80000830), Le32s({11, 0xA0000000})}));
    EXPECT_TRUE(Reply(556, Le32s({0})));
    host_.Drain(*executer_);
    EXPECT_EQ(ResultOf(), "off");

    struct Row {
        std::uint64_t romSize;
        std::uint32_t header;
        const char* operand;
        const char* text;
    };
    // The first row fails on the missing ROM size, the second on the header type and the third on
    // the operand.
    for (const Row& row : std::vector<Row>{{0, 0, "", "IUT Expansion ROM not defined"},
                                           {0x800, 2, "", "Illegal header type (0x2) for Expansion ROM"},
                                           {0x800, 1, "MAYBE", "Illegal parameter MAYBE for ENABLE_IUT_EXP_ROM_DECODER command!"}}) {
        SCOPED_TRACE(row.text);
        host_.results_.clear();
        device_.expansionRomSize = row.romSize;
        device_.ulHeaderType = row.header;
        Start({{kEnableIutExpRomDecoder, row.operand}});
        host_.Drain(*executer_);
        EXPECT_EQ(ResultOf(), row.text);
    }
    // This looks at the last row's run: the text appears a second time as its own line, and the
    // run is over.
    EXPECT_EQ(host_.results_.at(1).text, "Illegal parameter MAYBE for ENABLE_IUT_EXP_ROM_DECODER command!");
    EXPECT_FALSE(executer_->IsRunning());
}

TEST_F(ExerciserStatementsPcix, OneBarServingBothWidthsIsReprogrammedInTwoHalves)
{
    device_.barKinds = 4;   // a 64-bit memory BAR only
    device_.mem64Bars = 1;
    Start({{kSetUse64BitAddr, ""}, {kSetUse32BitAddr, ""}, {kTextOutPassed, "switched"}});
    // Choosing the same BAR for both widths forces the rewrite. BAR 1 sits at 0x10 + 4 x 1 = 0x14,
    // and its upper half at 0x18.
    executer_->SetMemoryBarChoices(1, 1);
    host_.Drain(*executer_);
    ASSERT_EQ(frame_.sent_.size(), 1u);
    // BAR 1's lower half at 0x14 gets the low word of 0x100000000.
    EXPECT_EQ(frame_.sent_[0].payload, Cat({Le64(0x80000814), Le32s({11, 0})}));
    EXPECT_TRUE(executer_->IsAddressSwitchPending());
    // The reply to the lower half triggers the upper half at once, here the high word 1 of
    // 0x100000000. The script must not go on in between, since the BAR would hold a mixed address.
    EXPECT_TRUE(Reply(556, Le32s({0})));
    ASSERT_EQ(frame_.sent_.size(), 2u);
    EXPECT_EQ(frame_.sent_[1].payload, Cat({Le64(0x80000818), Le32s({11, 1})}));
    EXPECT_TRUE(host_.posts_.empty());
    EXPECT_TRUE(Reply(556, Le32s({0})));
    host_.Drain(*executer_);
    ASSERT_EQ(frame_.sent_.size(), 3u);   // back to 32 bits: lower half 0xA0000000
    EXPECT_EQ(frame_.sent_[2].payload, Cat({Le64(0x80000814), Le32s({11, 0xA0000000})}));
    EXPECT_TRUE(Reply(556, Le32s({0})));
    EXPECT_EQ(frame_.sent_.at(3).payload, Cat({Le64(0x80000818), Le32s({11, 0})}));
    EXPECT_TRUE(Reply(556, Le32s({0})));
    host_.Drain(*executer_);
    EXPECT_EQ(ResultOf(), "switched");

    // A failed half stops the run.
    host_.results_.clear();
    Start({{kSetUse64BitAddr, ""}});
    executer_->SetMemoryBarChoices(1, 1);
    host_.Drain(*executer_);
    EXPECT_TRUE(Reply(556, Le32s({1})));
    EXPECT_EQ(ResultOf(), "Unable to set 64 bit addressing!");
    EXPECT_EQ(host_.results_.at(1).text, "Compliance Checker stopped");

    // A BAR of each kind: only the flag changes.
    host_.Drain(*executer_);   // what the stopped run left in the queue
    host_.results_.clear();
    frame_.sent_.clear();
    device_.barKinds = 6;
    Start({{kSetUse64BitAddr, ""}, {kCmdExer, "rd 0 m"}});
    // Different BARs now serve the two widths, so no configuration write is needed, and the read
    // simply moves to the 64-bit window.
    executer_->SetMemoryBarChoices(0, 2);
    host_.Drain(*executer_);
    ASSERT_EQ(frame_.Commands(), std::vector<std::uint16_t>{555}) << ResultOf();
    EXPECT_EQ(frame_.sent_[0].payload, Cat({Le64(0x100000000ull), Le32s({6})}));
}

TEST_F(ExerciserStatements, ALineThatCannotBeSentEndsTheRunAsALostConnection)
{
    Start({{kCmdExer, "rd 0 m"}});
    // Set after Start and before Drain, so the run opens normally and the first send is what
    // fails.
    frame_.refuseSends_ = true;
    host_.Drain(*executer_);
    EXPECT_EQ(host_.connectionChanges_, std::vector<int>{2});
    // Outside a run a refused line is an error line of the results page.
    executer_->StopRun();
    host_.results_.clear();
    executer_->ExecuteCmdExer("frob");
    ASSERT_EQ(host_.results_.size(), 1u);
    EXPECT_EQ(host_.results_[0].kind, kResultError);
    EXPECT_EQ(host_.results_[0].text, "Syntax error in exerciser command frob: Illegal command frob!");
}

// ---- The debugger hooks

TEST_F(ExerciserStatements, AVisibleDebuggerRunsEachStatementAndTakesTheResult)
{
    executer_->ShowDebugger();
    ASSERT_NE(host_.debugger_, nullptr);
    // The reference stays in use after the debugger is hidden, as hiding keeps the window for a
    // later ShowDebugger.
    checker_test::FakeDebugger& debugger = *host_.debugger_;
    EXPECT_TRUE(debugger.IsVisible());
    EXPECT_EQ(debugger.snapshots_.size(), 1u);
    Start({{kCount, "= 7"}, {kTextOutPassed, "done"}});
    EXPECT_EQ(debugger.sources_, std::vector<std::string>{"T1"});
    host_.Drain(*executer_);
    // The debugger holds each statement until it posts 0x8210 for it.
    ASSERT_EQ(debugger.statements_.size(), 1u);
    EXPECT_EQ(debugger.statements_[0], (std::pair<std::string, int>{"T1", 0}));
    EXPECT_EQ(executer_->GetVariable(kCount), 0u);
    // The message parameter is the index of the statement to run. Until it arrives COUNT stays 0,
    // which shows that presenting a statement does not run it.
    host_.PostMessage(kMsgExecuteStatement, 0);
    host_.Drain(*executer_);
    EXPECT_EQ(executer_->GetVariable(kCount), 7u);
    ASSERT_EQ(debugger.statements_.size(), 2u);
    const auto& values = debugger.snapshots_.back().values;
    const auto count = std::find_if(values.begin(), values.end(), [](const auto& v) { return v.first == "COUNT"; });
    ASSERT_NE(count, values.end());
    EXPECT_EQ(count->second, 7u);
    host_.PostMessage(kMsgExecuteStatement, 1);
    host_.PostMessage(kMsgExecuteStatement, 2);   // past the end: passed
    host_.Drain(*executer_);
    ASSERT_EQ(debugger.statuses_.size(), 1u);
    EXPECT_EQ(debugger.statuses_[0].kind, kResultPassed);
    EXPECT_EQ(debugger.statuses_[0].comment, "done");
    EXPECT_TRUE(host_.posts_.empty());   // the debugger posts 0x820E when the user goes on
    EXPECT_TRUE(executer_->IsRunning());
    // With a visible debugger the run stays open after the test's result and ends only on this
    // message.
    host_.PostMessage(kMsgEndOfTest, 0);
    host_.Drain(*executer_);
    EXPECT_FALSE(executer_->IsRunning());

    // Hidden, it steps no more.
    executer_->HideDebugger();
    EXPECT_FALSE(debugger.IsVisible());
    host_.results_.clear();
    Start({{kTestQuitPassed, "NA"}});
    host_.Drain(*executer_);
    EXPECT_EQ(host_.results_.at(0).kind, kResultPassedNa);
    // The count stays at 1 because the hidden debugger no longer receives results; they go to the
    // results page instead.
    EXPECT_EQ(debugger.statuses_.size(), 1u);
    executer_->ShowDebugger();   // the same window again
    EXPECT_TRUE(debugger.IsVisible());
}

// ---- The analyzer download image of a script's run

namespace {

// The index counts 4-byte words, not bytes, and there is no bounds check, so callers must first
// make sure the image is long enough. Widening each byte before the shift keeps the top byte out
// of the sign bit.
std::uint32_t WordAt(const Bytes& b, std::size_t n)
{
    return std::uint32_t(b[4 * n]) | std::uint32_t(b[4 * n + 1]) << 8 | std::uint32_t(b[4 * n + 2]) << 16 |
           std::uint32_t(b[4 * n + 3]) << 24;
}

} // namespace

// The run operands land in the header: 64 is the trace size in units of 1024, and 3F is read as
// hex. Position 50 gives 32767.5 samples after the trigger, which is cut to 32767.
TEST_F(ExerciserStatements, TheRunsDownloadImageHoldsTheScriptsSettings)
{
    Start({{kCmdAna, "run x 50 64 3F 1"}});
    host_.Drain(*executer_);
    ASSERT_EQ(frame_.Commands(), (std::vector<std::uint16_t>{201, 101}));
    const Bytes& image = frame_.sent_[0].payload;
    // The ten header words take 40 bytes; checking this first keeps the WordAt calls below inside
    // the image.
    ASSERT_GE(image.size(), 40u);
    EXPECT_EQ(WordAt(image, 0), 0u);          // sub-setup 0
    EXPECT_EQ(WordAt(image, 1), 0x3Fu);       // cycle filter
    EXPECT_EQ(WordAt(image, 2), 64u * 1024);  // trace size in samples
    // Samples after the trigger: (100 - 50) x (65536 - 1) / 100.
    EXPECT_EQ(WordAt(image, 3), 32767u);
    EXPECT_EQ(WordAt(image, 6), 1u);          // latch mask
    // The header, then 400 bytes for each PCI event, then counters and program.
    const std::uint32_t events = WordAt(image, 7);
    EXPECT_EQ(events, 1u);
    EXPECT_GT(image.size(), 40u + events * 400u);
    // A fault in the setup's program fails the test instead of running.
    host_.results_.clear();
    frame_.sent_.clear();
    executer_->StopRun();
    // Empties the queue of the stopped run, so that its leftovers cannot act on the next one.
    host_.Drain(*executer_);
    Start({{kCmdAna, "seq no such program"}, {kCmdAna, "run"}});
    host_.Drain(*executer_);
    ASSERT_FALSE(host_.results_.empty());
    EXPECT_EQ(host_.results_[0].text, "Syntax error in sequencer statements");
}

TEST_F(ExerciserStatements, AVisibleDebuggerIsShownTheTargetOfAJump)
{
    executer_->ShowDebugger();
    checker_test::FakeDebugger& debugger = *host_.debugger_;
    Start({{kGoto, "2"}, {kCount, "++"}, {kTextOutPassed, "target"}});
    host_.Drain(*executer_);
    host_.PostMessage(kMsgExecuteStatement, 0);
    host_.Drain(*executer_);
    ASSERT_EQ(debugger.statements_.size(), 2u);
    // Targets count from 0, so "2" names the third statement. COUNT staying 0 confirms that the
    // increment at index 1 was skipped.
    EXPECT_EQ(debugger.statements_[1].second, 2);
    EXPECT_EQ(executer_->GetVariable(kCount), 0u);
}
