// The exerciser output log: the writers' lines and colours, the silent
// rule, the line limit, the plain log file across sessions and the
// settings it stores.
#include "ExerciserWindowTestSupport.h"

#include "platform/Files.h"

#include <QTest>

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace exerui {
namespace {

// Drives the output window's writers directly and checks the log's lines, the status bar texts,
// the file and the stored settings.
class OutputLog : public ExerciserWindowFixture {
protected:
    // Deletes what an earlier run may have left, because logging appends to an existing file, and
    // notes the path for TearDown.
    std::string Path(const char* name) {
        const std::string p = plat::TempFolder() + "qb-exer-log-" + std::to_string(::getpid()) + "-" + name;
        std::remove(p.c_str());
        made.push_back(p);
        return p;
    }
    // Read in binary mode so that "\r\n" is compared as written. A file that does not exist yet
    // gives an empty string, which lets the waits below poll for it.
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void TearDown() override {
        for (const std::string& p : made) std::remove(p.c_str());
        ExerciserWindowFixture::TearDown();
    }
    std::vector<std::string> made;
};

TEST_F(OutputLog, WriteCommandAddsABlankLineAndTheArrow) {
    Open();
    CExerciserOutputWnd& out = *frame->Output();
    // Opening the window can write lines and status texts of its own, so both are cleared first.
    out.ClearHistory();
    services.currentStatus.clear();
    out.WriteCommand("x");
    ASSERT_EQ(Log(), (std::vector<std::string>{" ", "->x"}));
    const auto entries = out.Lines().Lines(0, 2);
    // 0x00BBGGRR of the command colour.
    const QColor c = out.CommandColor();
    // Red is in the lowest byte, so pure blue (0, 0, 255) would give 0x00FF0000.
    const std::uint32_t ref = static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
                              (static_cast<std::uint32_t>(c.blue()) << 16);
    EXPECT_EQ(entries[0].textColor, ref);
    EXPECT_EQ(entries[1].textColor, ref);
    EXPECT_EQ(services.currentStatus, std::vector<std::string>{"3/0 x"});
    out.WriteError("bad");
    EXPECT_EQ(services.currentStatus.back(), "3/2 bad");
    out.WriteStatus("fine");
    EXPECT_EQ(services.currentStatus.back(), "3/0 fine");
    // Extends the last line instead of starting a new one.
    out.AppendText(" more");
    EXPECT_EQ(Log().back(), "fine more");
}

TEST_F(OutputLog, SilentScriptShowsOnlyErrors) {
    Open();
    const std::string script = Path("silent.scr");
    // The long wait keeps the script running while the writers are tried; a script that had ended
    // would no longer be silent.
    std::ofstream(script) << "wait 100000\n";
    ASSERT_TRUE(doc->Core().LoadScript(script));
    Pump();
    ASSERT_TRUE(doc->Core().RunScript(1, true));
    Pump();
    ASSERT_TRUE(doc->Core().IsRunningSilent());
    CExerciserOutputWnd& out = *frame->Output();
    out.ClearHistory();
    out.WriteCommand("a");
    out.WriteText("b");
    out.WriteStatus("c");
    out.AppendText("d");
    out.WriteError("e");
    EXPECT_EQ(Log(), std::vector<std::string>{"e"});
    // Ends the wait, so the window is not closed on a running script.
    doc->Core().StopScript();
}

// The limit is kept between 1 and 1000000: 0 becomes 1 and 5000000 becomes 1000000. When it is
// exceeded the oldest lines go, so of 5000 lines with a limit of 1000, 4000 to 4999 stay.
TEST_F(OutputLog, LineLimits) {
    Open();
    CExerciserOutputWnd& out = *frame->Output();
    out.SetSettings({0, false, out.GetSettings().logFileName});
    EXPECT_EQ(out.GetMaxLines(), 1);
    out.WriteText("one");
    out.WriteText("two");
    EXPECT_EQ(Log(), std::vector<std::string>{"two"});
    out.SetSettings({1000, false, out.GetSettings().logFileName});
    out.ClearHistory();
    for (int i = 0; i < 5000; ++i) out.WriteText("line " + std::to_string(i));
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 1000u);
    EXPECT_EQ(log.front(), "line 4000");
    EXPECT_EQ(log.back(), "line 4999");
    out.SetSettings({5000000, false, out.GetSettings().logFileName});
    EXPECT_EQ(out.GetSettings().lines, 1000000);
}

TEST_F(OutputLog, StoredLineCountIsClampedOnOpening) {
    // Stored before Open, which is when the window reads it. The result is the lower limit 1 and
    // not 1000000, as for the signed value -1.
    services.WriteProfileInt(CExerciserOutputWnd::kSection, "ExerciserOutputNumberOfLines", 0xFFFFFFFFu);
    Open();
    EXPECT_EQ(frame->Output()->GetMaxLines(), 1);
}

// The line break is written ahead of the next line, not after each one. The file thus ends without
// one, the second session continues with "\r\nl3", and appended text still joins the last line.
TEST_F(OutputLog, PlainFileAcrossTwoSessions) {
    const std::string log = Path("sessions.log");
    {
        Open();
        CExerciserOutputWnd& out = *frame->Output();
        out.SetSettings({1000, true, log});
        out.WriteText("l1");
        out.WriteText("l2");
        // Written out by the control's timer a second after the first line.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Bytes(log) == "l1\r\nl2"; }, 5000)) << Bytes(log);
        // Ends the first session only: services lives on with the stored settings, from which the
        // second window takes its logging.
        delete frame;
        frame = nullptr;
        doc.reset();
    }
    Open(0, 0, false, false);   // logging on from the stored settings
    frame->Output()->WriteText("l3");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Bytes(log) == "l1\r\nl2\r\nl3"; }, 5000)) << Bytes(log);
    frame->Output()->AppendText("+");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Bytes(log) == "l1\r\nl2\r\nl3+"; }, 5000)) << Bytes(log);
}

TEST_F(OutputLog, OnlyTheEnableIsWrittenWhenOnlyItChanges) {
    Open();
    CExerciserOutputWnd& out = *frame->Output();
    CExerciserOutputWnd::Settings s = out.GetSettings();
    services.profileWrites.clear();
    s.logEnable = !s.logEnable;
    s.logFileName = Path("enable.log");
    out.SetSettings(s);
    // The first SetSettings brought in the new file name as well, so its writes are dropped. The
    // second call differs only in the enable and must write that one entry once.
    services.profileWrites.clear();
    s.logEnable = !s.logEnable;
    out.SetSettings(s);
    EXPECT_EQ(services.profileWrites, (std::map<std::string, int>{{"ExerciserOutputLogFileEnable", 1}}));
}

} // namespace
} // namespace exerui
