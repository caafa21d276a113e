// The frame's Tools > Trace Compare on serial traces, wired: the compare
// dialog answered, both trace files opened by the command, the views bound
// and registered, the settings written back, and 500 ms later the first
// compare step of the reference view; the command's refusals as a table.
// Then the packet display's side of the searches: the class filter hides
// its rows, a found packet (a compare) moves its current row.

#include "app/ui/AppFixture.h"

#include "app/Profile.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "tests/trace/serial/SerialTraceTestSource.h"
#include "trace/serial/SerialClassFilter.h"
#include "trace/serial/SerialTraceCompare.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "trace/serial/ui/CTracePacketCtrl.h"
#include "trace/parallel/ui/CTraceCompareDlg.h"
#include "uikit/MdiChildFrame.h"

#include <QApplication>
#include <QMdiArea>

namespace {

class TraceCompareCommand : public qbtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        qbtest::RegisterBusModels();
        app::CProfile p;
        for (const char* v : {"ReferenceType", "ReferenceSync", "ReferenceLineNo", "CompareType", "CompareSync",
                              "CompareLineNo"})
            p.WriteInt(CTraceCompareDlg::kSection, v, 0);
        for (const char* v : {"ReferenceFile", "CompareFile"})
            p.WriteString(CTraceCompareDlg::kSection, v, "");
    }
    void TearDown() override
    {
        if (app) {
            for (CSerialTraceDoc* doc : Docs())
                WaitFor([doc] { return !doc->GetTrace().GetCache().HasSearchJob(); });
            for (CSerialTraceDoc* doc : Docs())
                doc->OnCloseDocument();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        AppFixture::TearDown();
    }
    std::vector<CSerialTraceDoc*> Docs() const { return DocumentsOf<CSerialTraceDoc>(res::IDR_SERIAL_TRACE); }
    std::string Write(const std::string& name, const qbtest::GoldenSerialTrace& golden)
    {
        const std::string path = env.Path(name);
        EXPECT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(golden)));
        return path;
    }
    static qbtest::GoldenSerialTrace Golden()
    {
        qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace(30);
        qbtest::GiveBlockLineCounts(golden);
        return golden;
    }
    CSerialTraceDoc* DocOf(const std::string& path) const
    {
        for (CSerialTraceDoc* doc : Docs())
            if (doc->GetPathName() == path)
                return doc;
        return nullptr;
    }
    // Answers the compare dialog with these values and OK.
    void AnswerCompare(int refType, std::string refFile, int refSync, int refLine, int cmpType, std::string cmpFile,
                       int cmpSync, int cmpLine)
    {
        modalAnswer = [=](QDialog& d) -> std::optional<int> {
            auto* dlg = dynamic_cast<CTraceCompareDlg*>(&d);
            if (!dlg)
                return QDialog::Rejected;
            dlg->referenceType = refType;
            dlg->referenceFile = refFile;
            dlg->referenceSync = refSync;
            dlg->referenceLine = refLine;
            dlg->compareType = cmpType;
            dlg->compareFile = cmpFile;
            dlg->compareSync = cmpSync;
            dlg->compareLine = cmpLine;
            return QDialog::Accepted;
        };
    }
    bool Told(const std::string& text) const
    {
        for (const uikit::MessageBoxRequest& r : boxes)
            if (r.text == text && r.caption == "Trace Compare")
                return true;
        return false;
    }
};

} // namespace

TEST_F(TraceCompareCommand, OpensBothFilesBindsTheirViewsAndStepsOnceAfterHalfASecond)
{
    const std::string ref = Write("cmdref.str", Golden());
    const std::string cmp = Write("cmdcmp.str", Golden());
    ASSERT_TRUE(Start({}));
    // The reference at its trigger, the compare one packet after its trigger.
    AnswerCompare(1, ref, 0, 0, 1, cmp, 2, 1);
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TOOLS_TRACE_COMPARE));
    modalAnswer = {};
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    CSerialTraceDoc* refDoc = DocOf(ref);
    CSerialTraceDoc* cmpDoc = DocOf(cmp);
    ASSERT_TRUE(refDoc && cmpDoc) << Docs().size() << " documents";
    CSerialTraceView* a = refDoc->GetSerialTraceView();
    CSerialTraceView* b = cmpDoc->GetSerialTraceView();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Frame()->GetComparedSerialView(0), a);
    EXPECT_EQ(Frame()->GetComparedSerialView(1), b);
    EXPECT_EQ(a->GetCompareDocument(), cmpDoc);
    EXPECT_EQ(b->GetCompareDocument(), refDoc);
    EXPECT_EQ(a->GetCompareOffset(), 1);
    EXPECT_EQ(b->GetCompareOffset(), -1);
    // The values are kept for the next time.
    app::CProfile p;
    EXPECT_EQ(p.GetString(CTraceCompareDlg::kSection, "CompareFile"), cmp);
    EXPECT_EQ(p.GetInt(CTraceCompareDlg::kSection, "CompareSync", 9), 2u);
    EXPECT_EQ(p.GetInt(CTraceCompareDlg::kSection, "CompareLineNo", 9), 1u);
    EXPECT_EQ(p.GetInt(CTraceCompareDlg::kSection, "ReferenceType", 9), 1u);

    // Not at once: the timer's step runs the reference view's compare.
    EXPECT_NE(a->GetSearchMode(), serialfilter::kCompare);
    ASSERT_TRUE(WaitFor([&] { return a->GetSearchMode() == serialfilter::kCompare; }));
    EXPECT_NE(b->GetSearchMode(), serialfilter::kCompare);
    ASSERT_TRUE(WaitFor([&] { return !a->GetFoundPackets().empty(); }));
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

TEST_F(TraceCompareCommand, RefusalsSayWhyAndBindNothing)
{
    qbtest::GoldenSerialTrace otherMode = Golden();
    otherMode.samplingMode = 1;
    const std::string good = Write("cmdgood.str", Golden());
    const std::string other = Write("cmdmode.str", otherMode);
    struct Case {
        int refType;
        std::string refFile;
        int cmpType;
        std::string cmpFile;
        const char* text;
    };
    const Case cases[] = {
        {1, good, 1, "", "Can not compare, no compare file specified!"},
        {1, "", 1, good, "Can not compare, no reference file specified!"},
        {1, good, 0, "", "Can not compare, no current trace available!"},
        {1, other, 1, good, "Can not compare tracefiles with different sampling modes!"},
    };
    ASSERT_TRUE(Start({}));
    for (const Case& c : cases) {
        boxes.clear();
        AnswerCompare(c.refType, c.refFile, 0, 0, c.cmpType, c.cmpFile, 0, 0);
        ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TOOLS_TRACE_COMPARE)) << c.text;
        modalAnswer = {};
        EXPECT_TRUE(Told(c.text)) << c.text << ": " << (boxes.empty() ? std::string("no box") : boxes.back().text);
        EXPECT_EQ(Frame()->GetComparedSerialView(0), nullptr) << c.text;
        for (CSerialTraceDoc* doc : Docs())
            if (CSerialTraceView* v = doc->GetSerialTraceView())
                EXPECT_EQ(v->GetCompareDocument(), nullptr) << c.text;
        // No step follows a refusal.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
        while (std::chrono::steady_clock::now() < until)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        for (CSerialTraceDoc* doc : Docs())
            if (CSerialTraceView* v = doc->GetSerialTraceView())
                EXPECT_NE(v->GetSearchMode(), serialfilter::kCompare) << c.text;
    }
    // Cancel changes nothing.
    boxes.clear();
    const std::size_t open = Docs().size();
    modalAnswer = [](QDialog&) -> std::optional<int> { return QDialog::Rejected; };
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TOOLS_TRACE_COMPARE));
    modalAnswer = {};
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Docs().size(), open);
}

TEST_F(TraceCompareCommand, ThePacketDisplayHidesFilteredRowsAndMovesToADifference)
{
    const std::string ref = Write("pktref.str", Golden());
    const std::string cmp = Write("pktcmp.str", Golden());
    ASSERT_TRUE(Start({}));
    AnswerCompare(1, ref, 0, 0, 1, cmp, 2, 1);
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TOOLS_TRACE_COMPARE));
    modalAnswer = {};
    CSerialTraceDoc* cmpDoc = DocOf(cmp);
    ASSERT_NE(cmpDoc, nullptr);
    CSerialTraceView* b = cmpDoc->GetSerialTraceView();
    ASSERT_TRUE(b && WaitFor([b] { return b->AreDisplaysReady(); }));
    const auto idle = [&] { return !cmpDoc->GetTrace().GetCache().HasSearchJob(); };
    ASSERT_TRUE(WaitFor(idle));
    for (uikit::MdiChildFrame* child : Frame()->ChildFrames())
        if (child->GetDocument() == cmpDoc)
            Frame()->MdiArea()->setActiveSubWindow(child);
    ASSERT_TRUE(WaitFor([&] { return Frame()->ActiveView() == b; }));
    ASSERT_TRUE(Frame()->ExecuteCommand(CSerialTraceView::kPacketDisplayCommand));
    CTracePacketCtrl* ctrl = b->GetPacketCtrl();
    ASSERT_TRUE(WaitFor([&] { return !ctrl->IsBuilding() && ctrl->GetRowCount() == 9; })) << ctrl->GetRowCount();

    // Hiding TLP: the three TLP rows go, showing them again brings them back.
    const auto shown = [ctrl] {
        std::int32_t n = 0;
        for (std::int32_t r = 0; r < ctrl->GetRowCount(); ++r)
            n += ctrl->GetLineHeight(r) > 0;
        return n;
    };
    struct Step {
        bool hideTlp;
        std::int32_t rows;
    };
    for (const Step s : {Step{true, 6}, Step{false, 9}}) {
        ASSERT_TRUE(Frame()->ExecuteCommand(CSerialTraceView::kHideTlpCommand));
        ASSERT_TRUE(WaitFor([&] { return idle() && !ctrl->IsBuilding() && shown() == s.rows; }))
            << s.hideTlp << ": " << shown() << " mode " << b->GetSearchMode() << " found " << b->GetFoundPackets().size() << " ctrl " << ctrl->IsFoundPacket(2) << " swaps " << ctrl->GetBuildsSwapped();
        EXPECT_EQ(ctrl->GetLineHeight(2) == 0, s.hideTlp) << "the TLP of packet 2";
    }

    // A difference found from marker X on packet 4 becomes the current row.
    ctrl->SetMarker(4, 4);
    ASSERT_TRUE(ctrl->GoToPacket(0));
    b->CompareWithReference(0, false);
    ASSERT_TRUE(WaitFor([&] { return idle() && !b->GetFoundPackets().empty(); }));
    const std::int64_t want = ctrl->PacketIndexToRow(b->GetFoundPackets().front());
    ASSERT_GT(want, 0);
    ASSERT_TRUE(WaitFor([&] { return ctrl->Info()->currentRow == want; })) << ctrl->Info()->currentRow << " " << want;
}
