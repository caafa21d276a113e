// The debug monitor on the simulators over loopback, opened with
// Ctrl+Shift+D while the hidden debug commands are on: the 25x answers from
// its memories (board RAM, trace and sequencer memory, raw trace), every
// command ends with a prompt, also a failed one; the 27x's raw trace saved with "rs" is
// byte for byte what its replies carry (the first 256 bytes and the
// header's extra length, then the blocks up to the two sizes' sum).
#include "SimulatorSessionFixture.h"

#include "app/ui/HelpWindow.h"
#include "app/ui/MainFrameTestPeer.h"
#include "comm/DeviceMessageConsumer.h"
#include "exerciser/ui/CExerciserDebugDoc.h"
#include "exerciser/ui/CExerciserDebugView.h"
#include "platform/Files.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// Sees the raw trace replies before the monitor does (slot 6 is offered
// first) and leaves them to it.
class RawTraceSpy final : public IDeviceMessageConsumer {
public:
    std::vector<std::vector<std::uint8_t>> replies;
    bool OnDeviceMessage(CMessage* m) override {
        if (m->GetCommand() == HOST_CMD_READ_RAW_TRACE)
            replies.emplace_back(m->GetPayload(), m->GetPayload() + m->GetPayloadLength());
        return false;
    }
};

std::uint32_t Word(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

class DebugMonitorEndToEndTest : public qbtest::SimulatorSessionFixture {
protected:
    // Ctrl+Shift+D with the hidden debug commands on; the monitor's prompt shown.
    CExerciserDebugView* OpenMonitor() {
        CMainFrameTestPeer peer(*Frame());
        peer.SetDebugMode(1);
        Frame()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Frame()));
        QTest::keyClick(Frame(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        const auto docs = DocumentsOf<CExerciserDebugDoc>(res::IDR_EXERCISER_DEBUG);
        EXPECT_EQ(docs.size(), 1u);
        if (docs.size() != 1) return nullptr;
        CExerciserDebugView* view = docs[0]->FirstView();
        EXPECT_NE(view, nullptr);
        if (!view) return nullptr;
        EXPECT_TRUE(WaitFor([view] { return view->Monitor().IsReady(); })) << Text(view);
        return view->Monitor().IsReady() ? view : nullptr;
    }
    static std::string Text(CExerciserDebugView* view) { return view->Edit()->toPlainText().toStdString(); }
    static void TypeLine(CExerciserDebugView* view, const QString& line) {
        QTest::keyClicks(view->Edit(), line);
        QTest::keyClick(view->Edit(), Qt::Key_Return);
    }
};

TEST_F(DebugMonitorEndToEndTest, OpensWithCtrlShiftDAndDisplaysTheBoardsRam) {
    ASSERT_TRUE(StartConnected()) << Log();
    // With the hidden debug commands off the key does nothing.
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    QTest::keyClick(Frame(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(DocumentsOf<CExerciserDebugDoc>(res::IDR_EXERCISER_DEBUG).empty());
    CExerciserDebugView* view = OpenMonitor();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument()->GetTitle(), "Exerciser Debug1");
    uikit::DocTemplate* monitors = app->GetDocTemplate(res::IDR_EXERCISER_DEBUG);
    EXPECT_EQ(monitors->GetDocString(res::DocString::FileNewName), "Exerciser  Debug");
    EXPECT_EQ(monitors->GetDocString(res::DocString::FilterName), "Exerciser Debug Files (*.xrc)");
    EXPECT_EQ(monitors->GetDocString(res::DocString::FilterExt), ".xrc");
    EXPECT_EQ(monitors->GetDocString(res::DocString::RegFileTypeId), "Quorbit.ExerciserDebugDocument");
    EXPECT_EQ(monitors->GetDocString(res::DocString::RegFileTypeName), "Quorbit Exerciser  DebugDocument");
    EXPECT_FALSE(app->IsPlaceholderType(res::IDR_EXERCISER_DEBUG));
    EXPECT_NE(Text(view).find("PCI (Debug): "), std::string::npos);
    TypeLine(view, QStringLiteral("d 0 10"));
    ASSERT_TRUE(WaitFor([view] {
        return Text(view).find("00000000: 00000000 00000000 00000000 00000000 ................") != std::string::npos;
    })) << Text(view);
    // The Edit menu while the monitor is active: Cut and Paste off, Copy
    // with a selection, which it copies.
    Frame()->UpdateCommandUI();
    QAction* cut = MenuItem({"Edit", "Cut"});
    QAction* paste = MenuItem({"Edit", "Paste"});
    QAction* copy = MenuItem({"Edit", "Copy"});
    ASSERT_TRUE(cut && paste && copy);
    EXPECT_FALSE(cut->isEnabled());
    EXPECT_FALSE(paste->isEnabled());
    EXPECT_FALSE(copy->isEnabled());
    view->Edit()->selectAll();
    Frame()->UpdateCommandUI();
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_FALSE(paste->isEnabled());
    copy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), view->Edit()->toPlainText());
    // A second Ctrl+Shift+D opens no second monitor.
    QTest::keyClick(Frame(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(DocumentsOf<CExerciserDebugDoc>(res::IDR_EXERCISER_DEBUG).size(), 1u);
}

// The 25x's memories through the monitor as a user types: a fill of the
// board RAM read back, an address outside every memory failing with a
// prompt after it (so "seq" typed next is a command, not the old one's
// input), a parameter that is no number refused, the sequencer memory with
// the downloaded setup's program, the trace memory of a run and its raw
// trace saved with "rs".
TEST_F(DebugMonitorEndToEndTest, The25xAnswersFromItsMemories) {
    ASSERT_TRUE(StartConnected()) << Log();
    ASSERT_TRUE(ChooseMenu({"Control", "Run", "Analyzer"})) << Frame()->DisabledReason(res::ID_RUN_ANALYZER);
    ASSERT_TRUE(WaitFor([this] { return Log().find("Trace loaded") != std::string::npos; }))
        << Log();
    CExerciserDebugView* view = OpenMonitor();
    ASSERT_NE(view, nullptr);
    const auto prompted = [view](std::size_t from) {
        return WaitFor([view, from] {
            const std::string t = Text(view);
            return view->Monitor().IsReady() && !view->Monitor().IsCommandRunning() && t.size() > from &&
                   t.compare(t.size() - 13, 13, "PCI (Debug): ") == 0;
        });
    };
    const auto typed = [&](const char* line) {
        const std::size_t from = Text(view).size();
        TypeLine(view, QString::fromLatin1(line));
        return from;
    };
    const auto since = [view](std::size_t from) { return Text(view).substr(from); };

    std::size_t at = typed("f 100 10 41424344");
    ASSERT_TRUE(prompted(at)) << since(at);
    EXPECT_NE(since(at).find("Fill completed"), std::string::npos) << since(at);
    at = typed("d 100 10");
    ASSERT_TRUE(WaitFor([&] { return since(at).find("DCBA") != std::string::npos; })) << since(at);
    EXPECT_NE(since(at).find("00000100: 41424344 41424344 41424344 41424344 DCBADCBADCBADCBA"), std::string::npos)
        << since(at);
    QTest::keyClick(view->Edit(), Qt::Key_Q);
    ASSERT_TRUE(prompted(at));

    // Outside every memory: the failure, then the prompt; "seq" typed next runs.
    at = typed("d 20000000");
    ASSERT_TRUE(prompted(at)) << since(at);
    EXPECT_NE(since(at).find("20000000: Access failed"), std::string::npos) << since(at);
    at = typed("seq 0");
    ASSERT_TRUE(WaitFor([&] { return since(at).find("Address  Value Sta Sen CC Events") != std::string::npos; }))
        << since(at);
    EXPECT_TRUE(view->Monitor().IsCommandRunning());
    EXPECT_NE(since(at).find("10C00800 "), std::string::npos) << since(at);
    QTest::keyClick(view->Edit(), Qt::Key_Q);
    ASSERT_TRUE(prompted(at));

    // A parameter that is no number: refused, nothing read at address 0.
    at = typed("d zz");
    ASSERT_TRUE(prompted(at)) << since(at);
    EXPECT_NE(since(at).find("Invalid number 'zz' in 'd'"), std::string::npos) << since(at);
    EXPECT_EQ(since(at).find("00000000:"), std::string::npos) << since(at);

    // The trace memory holds the run's samples; "rs" saves them as its raw trace.
    at = typed("d 10000000 20");
    ASSERT_TRUE(WaitFor([&] { return since(at).find("10000010:") != std::string::npos; })) << since(at);
    const std::string shown = since(at);
    QTest::keyClick(view->Edit(), Qt::Key_Q);
    ASSERT_TRUE(prompted(at));
    const std::string folder = "/tmp/rs_" + std::to_string(::getpid());
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string path = folder + "/trace.rts";
    at = typed(("rs " + path).c_str());
    ASSERT_TRUE(WaitFor([&] { return since(at).find("Rawtrace saved to file: " + path) != std::string::npos; }))
        << since(at);
    ASSERT_TRUE(prompted(at));
    const auto saved = plat::ReadFileBytes(path);
    ASSERT_TRUE(saved);
    ASSERT_GT(saved->size(), 256u + 32u);
    const std::uint64_t size = Word(*saved, 72);
    EXPECT_EQ(size % 32, 0u);
    EXPECT_EQ(saved->size(), 256u + size);
    // The file's first sample is what "d" showed, word by word.
    std::string words;
    for (std::size_t i = 0; i < 32; i += 4) {
        char w[16];
        std::snprintf(w, sizeof w, " %08X", Word(*saved, 256 + i));
        words += w;
        if (i == 12) {
            EXPECT_NE(shown.find("10000000:" + words), std::string::npos) << shown << words;
            words.clear();
        }
    }
    EXPECT_NE(shown.find("10000010:" + words), std::string::npos) << shown << words;
    std::filesystem::remove_all(folder);
    if (const char* dir = std::getenv("QB_SCREENSHOT_DIR"))
        Frame()->grab().save(QString::fromLatin1(dir) + "/debug-monitor-25x.png");
}

class DebugMonitor27xEndToEndTest : public DebugMonitorEndToEndTest {
protected:
    void SetUp() override {
        DebugMonitorEndToEndTest::SetUp();
        busChoice = CSimulatorSettingsDialog::kPcie;
    }
};

// F1 in the monitor opens the manual's page about it.
TEST_F(DebugMonitorEndToEndTest, TheHelpKeyOpensTheDebugMonitorPage) {
    ASSERT_TRUE(StartConnected()) << Log();
    CExerciserDebugView* view = OpenMonitor();
    ASSERT_NE(view, nullptr);
    view->Edit()->setFocus();
    QTest::keyClick(view->Edit(), Qt::Key_F1);
    auto* help = Frame()->findChild<CHelpWindow*>();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->CurrentFile(), "debugmonitor.html");
    EXPECT_EQ(help->Manual().TitleOf("debugmonitor.html"), "Debug monitor");
}

TEST_F(DebugMonitor27xEndToEndTest, RawTraceSavedByteForByte) {
    ASSERT_TRUE(StartConnected()) << Log();
    CExerciserDebugView* view = OpenMonitor();
    ASSERT_NE(view, nullptr);
    EXPECT_NE(Text(view).find("PCIe (Debug): "), std::string::npos);
    RawTraceSpy spy;
    Frame()->SetDataConsumer(6, &spy);
    // Typed at the prompt, an "h" or "q" of the name would show the help or
    // be refused: the folder's name has none.
    const std::string folder = "/tmp/rs_" + std::to_string(::getpid());
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string path = folder + "/trace.rts";
    TypeLine(view, QString::fromStdString("rs " + path));
    const bool done = WaitFor([view] {
        const std::string t = Text(view);
        return t.find("Rawtrace saved to file: ") != std::string::npos || t.find("Not allowed") != std::string::npos ||
               t.find("Unable") != std::string::npos || t.find("too big") != std::string::npos;
    });
    Frame()->SetDataConsumer(6, nullptr);
    ASSERT_TRUE(done) << Text(view);
    EXPECT_NE(Text(view).find("Saving rawtrace to file. Please wait!\nRawtrace saved to file: " + path + "\n"),
              std::string::npos)
        << Text(view);
    ASSERT_GE(spy.replies.size(), 2u);
    const std::vector<std::uint8_t>& header = spy.replies[0];
    ASSERT_GE(header.size(), 256u);
    const std::uint64_t size = std::uint64_t{Word(header, 72)} + Word(header, 100);
    const std::size_t headerBytes = 256 + Word(header, 104);
    ASSERT_GE(header.size(), headerBytes);
    std::vector<std::uint8_t> expected(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(headerBytes));
    for (std::size_t i = 1; i < spy.replies.size(); ++i)
        expected.insert(expected.end(), spy.replies[i].begin(), spy.replies[i].end());
    ASSERT_GE(expected.size(), headerBytes + size);
    expected.resize(headerBytes + size);
    const auto saved = plat::ReadFileBytes(path);
    ASSERT_TRUE(saved);
    EXPECT_GT(size, 0u);
    EXPECT_EQ(saved->size(), expected.size());
    EXPECT_TRUE(*saved == expected);
    std::filesystem::remove_all(folder);
}

} // namespace
