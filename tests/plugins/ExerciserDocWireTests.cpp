// The exerciser document against the simulated PCI exerciser over the
// wire: the real plug-in library on a private port (QB_SIM_TCP_PORT),
// reached through the host link client. The document's frame sends through
// the client; the test's loop delivers the replies and the posted script
// steps, as the program's message loop does. No GUI.

#include "ExerciserWireFixture.h"

#include "appbase/FrameServices.h"
#include "comm/HwInfo.h"
#include "comm/Message.h"
#include "exerciser/ExerciserCmdParser.h"
#include "exerciser/ExerciserDoc.h"
#include "tests/exerciser/ExerciserDocDoubles.h"

#include <chrono>
#include <fstream>
#include <sstream>

namespace {

using exerwire::ReceivedMessage;

class CWireFrame final : public appbase::IFrameServices {
public:
    simtest::AnalyzerClient* client = nullptr;
    HwInfo_T record = MakeInitialHwInfo();
    std::vector<std::uint16_t> sent;
    std::vector<std::uint32_t> lengths;
    bool SendDeviceMessage(CMessage** m) override
    {
        const CMessage& msg = **m;
        const bool ok = client->Send(msg.GetCommand(),
                                     std::vector<std::uint8_t>(msg.GetPayload(), msg.GetPayload() + msg.GetPayloadLength()),
                                     msg.GetBusType());
        sent.push_back(msg.GetCommand());
        lengths.push_back(msg.GetPayloadLength());
        delete *m;
        *m = nullptr;
        return ok;
    }
    HwInfo_T GetHwInfo() override { return record; }
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct ScriptCase;

class ExerciserDocWire : public exerwire::ExerciserWire {
protected:
    void SetUp() override
    {
        ExerciserWire::SetUp();
        work_ = simtest::MakeTempFolder();
    }
    void TearDown() override
    {
        doc_.reset();
        ExerciserWire::TearDown();
    }
    // The board with its exerciser, then a connected document on it.
    void StartBoard(int product)
    {
        ExerciserWire::StartBoard(product);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(client_.Send(HOST_CMD_GET_BOARD_INFO, {}));
        ReceivedMessage info;
        ASSERT_TRUE(client_.WaitFor(HOST_CMD_BOARD_INFO, &info, simtest::kReplyWait));
        ASSERT_GE(info.payload.size(), kHwInfoSize);
        std::memcpy(&frame_.record, info.payload.data(), kHwInfoSize);

        frame_.client = &client_;
        posts_.timerOk = false;
        ExerciserDocSeams seams;
        seams.frame = &frame_;
        seams.output = &out_;
        seams.windows = &posts_;
        doc_ = std::make_unique<CExerciserDoc>(seams);
        ASSERT_TRUE(doc_->OnNewDocument("Exerciser1"));
        doc_->SetConnected(true);
        ASSERT_TRUE(PumpUntil([&] { return doc_->IsReady(); })) << Dump();
        out_.lines.clear();
    }
    // Delivers replies and posted steps until the condition holds; false
    // after a generous time-out.
    template <typename F>
    bool PumpUntil(F done, int seconds = 60)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done())
                return true;
            if (posts_.runPosts > 0) {
                --posts_.runPosts;
                doc_->OnRunNextScriptLine();
                continue;
            }
            ReceivedMessage m;
            if (client_.Receive(&m, 100) != plughost::ReceiveResult::Ok)
                continue;
            replies_.push_back({m.command, m.payload.empty() ? -1 : static_cast<int>(m.payload[0])});
            auto* message = new CMessage(m.command, m.busType, static_cast<std::uint32_t>(m.payload.size()),
                                         m.payload.empty() ? nullptr : m.payload.data());
            if (!doc_->OnDeviceMessage(message))
                delete message;
        }
        return done();
    }
    bool Line(const std::string& text)
    {
        CExerciserCmdParser parser(doc_->GetBusType(), doc_->IsHostMode() ? 1 : 0, doc_->GetVariant(), doc_.get(),
                                   &doc_->ParserFileSystem());
        if (!parser.ParseCommand(text)) {
            ADD_FAILURE() << text << ": " << parser.GetErrorText();
            return false;
        }
        return doc_->ExecuteParsedLine(parser, text);
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = work_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string Dump() const
    {
        std::string s;
        for (const std::string& l : out_.lines)
            s += l + "\n";
        return s;
    }
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> e;
        for (const std::string& l : out_.lines)
            if (l.rfind("error:", 0) == 0)
                e.push_back(l);
        return e;
    }

    // The replies the document received, each with its status byte (-1: no payload).
    std::vector<std::pair<std::uint16_t, int>> Replies(std::uint16_t command) const
    {
        std::vector<std::pair<std::uint16_t, int>> out;
        for (const auto& r : replies_)
            if (r.first == command)
                out.push_back(r);
        return out;
    }
    // Loads and runs the script on its board, and checks its output.
    void RunScriptCase(const ScriptCase& c);
    bool HasLineStarting(const std::string& start) const
    {
        for (const std::string& l : out_.lines)
            if (l.rfind(start, 0) == 0)
                return true;
        return false;
    }

    std::string work_;
    std::vector<std::pair<std::uint16_t, int>> replies_;
    CWireFrame frame_;
    exertest::CFakeOutput out_;
    exertest::CFakeWindows posts_;
    std::unique_ptr<CExerciserDoc> doc_;
};

// One script in the forms of each bus: modify, display with its next page,
// fill, compare and test (the q after t is dropped by the verification).
struct ScriptCase {
    int product;
    int busType;
    const char* file;
    const char* text;
    const char* modifyLine;
};

const ScriptCase kPciScript = {1, 0, "pci.scr",
                               "# memory, fill, compare and test\n"
                               "m 1000\n"
                               "abcd1234\n"
                               "q\n"
                               "d 1000\n"
                               "n\n"
                               "q\n"
                               "f 2000 20fc 5a5a5a5a m 4\n"
                               "c 2000 20fc 5a5a5a5a 4 m 4\n"
                               "t 3000 30fc s\n"
                               "q\n",
                               "cmd:m 1000"};
const ScriptCase kVmeScript = {3, 2, "vme.scr",
                               "# memory, fill, compare and test\n"
                               "m 1000 A32sD 4\n"
                               "abcd1234\n"
                               "q\n"
                               "d 1000 A32sD 4\n"
                               "n\n"
                               "q\n"
                               "f 2000 20fc 5a5a5a5a A32sD 4\n"
                               "c 2000 20fc 5a5a5a5a 1 A32sD 4\n"
                               "t 3000 30fc s\n"
                               "q\n",
                               "cmd:m 1000 A32sD 4"};

void ExerciserDocWire::RunScriptCase(const ScriptCase& c)
{
    StartBoard(c.product);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(doc_->GetBusType(), c.busType);
    const std::string script = Write(c.file, c.text);
    ASSERT_TRUE(doc_->LoadScript(script)) << Dump();
    ASSERT_TRUE(doc_->RunScript(1, false));
    ASSERT_TRUE(PumpUntil([&] { return !doc_->IsScriptRunning(); })) << Dump();
    EXPECT_TRUE(out_.Has("status:Script finished")) << Dump();
    EXPECT_TRUE(Errors().empty()) << Dump();
    EXPECT_TRUE(out_.Has(c.modifyLine)) << Dump();
    // The modified word shows in the dump that follows, and the next page after it.
    EXPECT_TRUE(HasLineStarting("text:00001000: ABCD1234 ")) << Dump();
    EXPECT_TRUE(HasLineStarting("text:00001100: ")) << Dump();
    // The compare and the test.
    EXPECT_EQ(out_.Count("status:No errors found in test pattern, OK!"), 2u) << Dump();
    for (std::uint16_t code : {502, 503, 504, 506, 501})
        EXPECT_EQ(std::count(frame_.sent.begin(), frame_.sent.end(), code), 1) << code;
    EXPECT_TRUE(PumpUntil([&] { return doc_->IsReady(); })) << Dump();
}

TEST_F(ExerciserDocWire, PciScriptRunsToTheEnd)
{
    RunScriptCase(kPciScript);
}

TEST_F(ExerciserDocWire, LocalMemoryLoadThenSaveGivesTheSameFile)
{
    StartBoard(1);
    std::string image = "LOCAL MEMORY VERSION 1\nSTART: 00000000\nEND  : 00005000\n";
    static const char* hex = "0123456789ABCDEF";
    for (std::size_t i = 0; i < 0x5004; ++i) {
        const auto b = static_cast<std::uint8_t>(i * 31 + (i >> 8));
        image += hex[b >> 4];
        image += hex[b & 15];
        if (i % 32 == 31 || i + 1 == 0x5004)
            image += '\n';
    }
    const std::string in = Write("in.drd", image);
    ASSERT_TRUE(Line("ll 0 5000 " + in));
    ASSERT_TRUE(PumpUntil([&] { return doc_->IsReady(); })) << Dump();
    EXPECT_TRUE(out_.Has("status:Local Load operation completed successfully!")) << Dump();
    const std::string saved = work_ + "/out.drd";
    ASSERT_TRUE(Line("ls 0 5000 " + saved));
    ASSERT_TRUE(PumpUntil([&] { return doc_->IsReady(); })) << Dump();
    EXPECT_TRUE(out_.Has("status:Local Save operation completed successfully!")) << Dump();
    EXPECT_EQ(std::count(frame_.sent.begin(), frame_.sent.end(), 536), 3);
    EXPECT_EQ(ReadFile(saved), image);
}

// A 3-row list read from its file is sent whole as one 551; the board
// answers 12 (running), then 0 when the list has run; the document ends the
// command with 523 and is ready again. The end of a list sends the
// terminate command without asking for "Exerciser Ready", so that text
// comes only when the user ends a command with an empty line.
TEST_F(ExerciserDocWire, CommandListRunsToItsEnd)
{
    StartBoard(1);
    // Three 4-byte memory reads of 0x100 bytes each (start, end, size,
    // burst, command, pattern kind, value, local flag, local address).
    const std::string list = Write("three.rcl", "PCI COMMAND LIST\nVERSION 1\n3\n1\n0\n"
                                                "0000000000001000 00000000000010FC 00000004 00000000 00000006 00000004 0000000000000000 00000000 00000000\n"
                                                "0000000000002000 00000000000020FC 00000004 00000000 00000006 00000004 0000000000000000 00000000 00000000\n"
                                                "0000000000003000 00000000000030FC 00000004 00000000 00000006 00000004 0000000000000000 00000000 00000000\n");
    ASSERT_TRUE(Line("rcl 1 " + list));
    ASSERT_EQ(frame_.sent.back(), 551);
    EXPECT_EQ(frame_.lengths.back(), 12u + 3 * 48);
    EXPECT_EQ(doc_->GetCurrentCommand(), 551u);
    ASSERT_TRUE(PumpUntil([&] { return doc_->IsReady(); }, 60)) << Dump();
    // Nothing more comes: the list ended once.
    PumpUntil([] { return false; }, 1);
    const std::vector<std::pair<std::uint16_t, int>> expected = {{551, 12}, {551, 0}};
    EXPECT_EQ(Replies(551), expected);
    EXPECT_TRUE(Errors().empty()) << Dump();
    const std::vector<std::uint16_t> sent = {HOST_CMD_EXER_GET_INFO, 551, HOST_CMD_EXER_ABORT};
    EXPECT_EQ(frame_.sent, sent);
    EXPECT_EQ(Replies(523).size(), 1u);
    EXPECT_TRUE(doc_->IsReady());
    EXPECT_EQ(doc_->GetCurrentCommand(), 0u);
    EXPECT_FALSE(out_.Has("status:Exerciser Ready")) << Dump();
    // An empty line now asks the board and reports it ready.
    ASSERT_TRUE(doc_->SendAbort(true));
    ASSERT_TRUE(PumpUntil([&] { return out_.Has("status:Exerciser Ready"); }, 60)) << Dump();
    EXPECT_TRUE(doc_->IsReady());
}

// The script of the PCI run in the VME forms, on the VME board, then a VME
// command list of three rows.
TEST_F(ExerciserDocWire, VmeScriptRunsToTheEnd)
{
    RunScriptCase(kVmeScript);
    if (HasFatalFailure())
        return;

    // Three VME rows (start, end, size, block length, modifier 13 = A32sD,
    // kind 6 = read, seed, unused, local address, slave select): 8 + 3 * 52 bytes.
    const std::string list = Write("three.rcl", "VME COMMAND LIST\nVERSION 1\n3\n1\n"
                                                "0000000000001000 00000000000010FC 00000004 00000001 00000013 00000006 0000000000000000 00000000 00000000 00000000\n"
                                                "0000000000002000 00000000000020FC 00000004 00000001 00000013 00000006 0000000000000000 00000000 00000000 00000000\n"
                                                "0000000000003000 00000000000030FC 00000002 00000001 00000013 00000006 0000000000000000 00000000 00000000 00000000\n");
    replies_.clear();
    ASSERT_TRUE(Line("rcl 1 " + list));
    ASSERT_EQ(frame_.sent.back(), 551);
    EXPECT_EQ(frame_.lengths.back(), 8u + 3 * 52);
    ASSERT_TRUE(PumpUntil([&] { return doc_->IsReady(); }, 60)) << Dump();
    const std::vector<std::pair<std::uint16_t, int>> expected = {{551, 12}, {551, 0}};
    EXPECT_EQ(Replies(551), expected);
    EXPECT_TRUE(Errors().empty()) << Dump();
}

} // namespace
