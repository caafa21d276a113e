// The trace check dialog, offscreen: the range edits clamp to the trace,
// Cancel stops a running check at the next packet, Ctrl+C copies the
// report's selection, and a dialog destroyed during a check ends cleanly.
#include "trace/serial/ui/CTraceCheckDlg.h"

#include "../SerialUploadSupport.h"
#include "grid/CHistoryLines.h"
#include "grid/ui/CHistoryCtrl.h"
#include "platform/MessageBus.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "trace/serial/CSerialTrace.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace tracetest;
using Clock = std::chrono::steady_clock;

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        qbtest::PumpEvents(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Every packet has a wrong CRC; the read of packet holdAt waits until released
// (or 300 ms have passed).
struct HeldSource : ISerialCheckSource {
    std::uint32_t holdAt = 0xFFFFFFFFu;
    std::atomic<bool> reached{false};
    std::atomic<bool> release{false};
    bool ReadCheckPacket(std::uint32_t index, SerialCheckPacket& out) override
    {
        if (index == holdAt) {
            reached.store(true);
            const auto deadline = Clock::now() + std::chrono::milliseconds(300);
            while (!release.load() && Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        out = {0x0100, 0, true};
        return true;
    }
};

class TraceCheckDlgTest : public testing::Test {
protected:
    TempFolder folder;
    NoteRecorder rec;
    std::unique_ptr<CSerialTrace> trace;
    void SetUp() override
    {
        qbtest::RegisterBusModels();
        trace = std::make_unique<CSerialTrace>(&rec.bus);
        const std::string path = folder.path + "check.str";
        ASSERT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(qbtest::MakeGoldenSerialTrace())));
        ASSERT_TRUE(trace->OpenFile(path));
        ASSERT_TRUE(WaitFor([&] { return trace->IsComplete(); }));
    }
    std::vector<std::string> ReportLines(CTraceCheckDlg& dlg)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < dlg.Report()->GetCount(); ++i)
            lines.push_back(dlg.Report()->Lines().LineText(i));
        return lines;
    }
};

// 9 packets, trigger at 4: lines -4 .. 4.
TEST_F(TraceCheckDlgTest, RangeEditsClampAndMoveTheOtherEnd)
{
    CTraceCheckDlg dlg(*trace);
    dlg.SetRange(0, 1);
    dlg.SetMode(2);
    dlg.show();
    struct Case {
        bool from;
        const char* typed;
        const char* otherBefore;
        const char* fromAfter;
        const char* toAfter;
    };
    const Case cases[] = {
        {true, "99", "0", "4", "4"},      // past the end: clamped, To follows
        {true, "-2", "3", "-2", "3"},     // inside: kept
        {false, "-99", "2", "-4", "-4"},  // before the start: clamped, From follows
        {false, "50", "-1", "-1", "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        (c.from ? dlg.ToEdit() : dlg.FromEdit())->setText(QString::fromLatin1(c.otherBefore));
        (c.from ? dlg.FromEdit() : dlg.ToEdit())->setText(QString::fromLatin1(c.typed));
        if (c.from)
            dlg.OnFromLeft();
        else
            dlg.OnToLeft();
        EXPECT_EQ(dlg.FromEdit()->text().toStdString(), c.fromAfter);
        EXPECT_EQ(dlg.ToEdit()->text().toStdString(), c.toAfter);
    }
}

TEST_F(TraceCheckDlgTest, CrcOnlyDisablesTheModesAndCtrlCCopies)
{
    HeldSource source;
    CTraceCheckDlg dlg(*trace, nullptr, &source);
    dlg.SetRange(0, -1);   // To below From: the whole trace
    dlg.SetMode(2);
    dlg.SetCrcOnly(true);
    dlg.show();
    for (int m = 0; m < 3; ++m)
        EXPECT_FALSE(dlg.ModeButton(m)->isEnabled());
    EXPECT_TRUE(dlg.ModeButton(0)->isChecked());
    dlg.VerifyButton()->click();
    EXPECT_FALSE(dlg.VerifyButton()->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return !dlg.IsChecking() && dlg.VerifyButton()->isEnabled(); }));
    const std::vector<std::string> lines = ReportLines(dlg);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines.front(), "CRC error in packet -4");
    EXPECT_EQ(lines.back(), "--- 9 CRC errors in trace ---") << "no sequence summary with CRC only";
    dlg.Report()->Lines().SetSelectionEnds(0, 0, 0, 22);
    QApplication::clipboard()->clear();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(dlg.Report(), &key);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "CRC error in packet -4\r\n");
}

TEST_F(TraceCheckDlgTest, CancelStopsAtTheNextPacketAndDestructionMidCheckIsClean)
{
    {
        HeldSource source;
        source.holdAt = 2;
        CTraceCheckDlg dlg(*trace, nullptr, &source);
        dlg.SetRange(-4, 4);
        dlg.SetMode(0);
        dlg.show();
        dlg.StartCheck();
        ASSERT_TRUE(WaitFor([&] { return source.reached.load(); }));
        dlg.reject();
        source.release.store(true);
        ASSERT_TRUE(WaitFor([&] { return !dlg.IsChecking(); }));
        QApplication::processEvents();
        EXPECT_EQ(ReportLines(dlg), (std::vector<std::string>{"CRC error in packet -4", "CRC error in packet -3"}))
            << "nothing after the stop, no summary";
        EXPECT_FALSE(dlg.isVisible());
    }
    HeldSource source;
    source.holdAt = 3;
    auto dlg = std::make_unique<CTraceCheckDlg>(*trace, nullptr, &source);
    dlg->SetRange(-4, 4);
    dlg->SetMode(0);
    dlg->show();
    dlg->StartCheck();
    ASSERT_TRUE(WaitFor([&] { return source.reached.load(); }));
    dlg.reset();   // waits for the check; its queued lines go with it
    QApplication::processEvents();
    SUCCEED();
}

}  // namespace
