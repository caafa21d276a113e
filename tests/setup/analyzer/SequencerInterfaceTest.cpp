// The sequencer accessors: forwarding to the sequencer, its diagram and its
// text, the neutral values for missing sub-setups, sequencers, states and
// transitions, and the refusals of the text edits.

#include "SetupTestSupport.h"
#include "setup/analyzer/CSequencerDiagramInterface.h"
#include "setup/analyzer/CSequencerTextEditInterface.h"
#include "setup/sequencer/CSeqDiagramState.h"
#include "setup/sequencer/CSeqDiagramTransition.h"
#include "setup/sequencer/CSeqStatement.h"
#include "setup/sequencer/CSeqTextModel.h"
#include "setup/sequencer/CSequencer.h"

#include <gtest/gtest.h>

namespace {

class SequencerInterface : public setuptest::Fixture {
protected:
    void SetUp() override
    {
        setuptest::Fixture::SetUp();
        setup = New(0);
    }
    CSetup setup;
    CSequencerDiagramInterface diagram{&setup};
    CSequencerTextEditInterface text{&setup};
};

const char* const kNested = "Sampling in TRANSFER mode\r\nStore (ALL)\r\nIf (PCI0) then\r\nIf (PCI1) then\r\n"
                            "Goto 1\r\nEndif\r\nEndif\r\n";

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

class NullPainter : public ISeqDiagramPainter {
public:
    void Circle(SeqPoint, int, Fill) override { ++calls; }
    void Polygon(const std::vector<SeqPoint>&, Fill) override { ++calls; }
    void FillRect(const SeqRect&, Fill) override { ++calls; }
    void Text(const std::string&, const SeqRect&, std::uint32_t, Ink) override { ++calls; }
    SeqSize MeasureText(const std::string& t, std::uint32_t) override { return {int(t.size()) * 6, 12}; }
    void CardinalSpline(const std::vector<SeqPoint>&, double) override { ++calls; }
    void ArrowLine(SeqPoint, SeqPoint, double) override { ++calls; }
    int calls = 0;
};

TEST_F(SequencerInterface, MissingSequencersGiveNeutralValues)
{
    CSetup empty;
    CSequencerDiagramInterface nullDiagram(nullptr);
    CSequencerTextEditInterface nullText(nullptr);
    CSequencerDiagramInterface emptyDiagram(&empty);
    CSequencerTextEditInterface emptyText(&empty);
    struct Where { CSequencerDiagramInterface* d; CSequencerTextEditInterface* t; int sub; int seq; };
    for (const Where& w : {Where{&diagram, &text, 0, 2}, Where{&diagram, &text, 3, 0}, Where{&diagram, &text, -1, 1},
                           Where{&diagram, &text, 0, -1}, Where{&nullDiagram, &nullText, 0, 1},
                           Where{&emptyDiagram, &emptyText, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << w.sub << "/" << w.seq);
        CSequencerDiagramInterface& d = *w.d;
        CSequencerTextEditInterface& t = *w.t;
        NullPainter p;
        d.Draw(w.sub, w.seq, p);
        d.DrawSelection(w.sub, w.seq, p, 0, -1);
        EXPECT_EQ(p.calls, 0);
        EXPECT_EQ(d.TextToDiagram(w.sub, w.seq, 0, 0), 0);
        EXPECT_EQ(d.GetLineObject(w.sub, w.seq, 2), (SeqDiagramObjectIndex{-1, -1}));
        EXPECT_EQ(d.FindLine(w.sub, w.seq, 0, -1), -1);
        EXPECT_EQ(d.CountNumberedStates(w.sub, w.seq), -1);
        EXPECT_EQ(d.GetTransitionCount(w.sub, w.seq, 0), 0);
        EXPECT_EQ(d.GetUsedEventCount(w.sub, w.seq), 0);
        EXPECT_EQ(d.GetObjectRect(w.sub, w.seq, 0, -1), SeqRect{});
        int s = 7, tr = 7;
        EXPECT_EQ(d.HitTest(w.sub, w.seq, {60, 60}, s, tr), 0);
        EXPECT_EQ(d.GetDiagram(w.sub, w.seq), nullptr);
        EXPECT_EQ(d.GetState(w.sub, w.seq, 0), nullptr);
        EXPECT_EQ(d.GetTransition(w.sub, w.seq, 0, 0), nullptr);
        EXPECT_EQ(d.GetExtent(w.sub, w.seq), SeqRect{});
        EXPECT_EQ(d.GetStoreExpression(w.sub, w.seq, 0), "");
        EXPECT_EQ(d.GetStateType(w.sub, w.seq, 0), 4);
        EXPECT_EQ(d.GetStateCount(w.sub, w.seq), -1);
        EXPECT_EQ(d.GetCount(w.sub, w.seq, 0, 0), 0u);
        EXPECT_EQ(d.GetDelay(w.sub, w.seq, 0, 0), 0u);
        EXPECT_EQ(d.GetDelayUnit(w.sub, w.seq, 0, 0), 3);
        EXPECT_EQ(d.GetTarget(w.sub, w.seq, 0, 0), 0);
        EXPECT_EQ(d.GetTargetKind(w.sub, w.seq, 0, 0), 4);
        EXPECT_EQ(d.GetGuard(w.sub, w.seq, 0, 0), "");
        EXPECT_EQ(d.GetGuardKind(w.sub, w.seq, 0, 0), 3);
        EXPECT_EQ(d.GetTriggerPosition(w.sub, w.seq), 0);
        EXPECT_EQ(d.MoveAll(w.sub, w.seq, 5, 5), 0);

        EXPECT_EQ(t.DiagramToText(w.sub, w.seq), 0);
        EXPECT_EQ(t.DeleteLine(w.sub, w.seq, 2), 0);
        EXPECT_EQ(t.CheckProgram(w.sub, w.seq, kNested), 0);
        std::vector<int> kinds;
        EXPECT_EQ(t.GetInsertableStatements(w.sub, w.seq, &kinds, 2), 0);
        EXPECT_EQ(t.GetSequencerName(w.sub, w.seq), "");
        EXPECT_EQ(t.CountProgramStates(w.sub, w.seq), 0);
        EXPECT_EQ(t.GetProgramText(w.sub, w.seq), "");
        EXPECT_EQ(t.GetText(w.sub, w.seq), "");
        EXPECT_EQ(t.GetTextModel(w.sub, w.seq), nullptr);
        EXPECT_EQ(t.GetLineStatement(w.sub, w.seq, 0), nullptr);
        EXPECT_EQ(t.GetLineText(w.sub, w.seq, 0), "");
        EXPECT_EQ(t.GetLineType(w.sub, w.seq, 0), 12);
        EXPECT_EQ(t.GetTimingFrequency(w.sub, w.seq), 14);
        EXPECT_EQ(t.InsertStatement(w.sub, w.seq, kSeqIf, 2), 0);
        EXPECT_EQ(t.CanUndo(w.sub, w.seq), 0);
        EXPECT_EQ(t.CanRedo(w.sub, w.seq), 0);
        EXPECT_EQ(t.Undo(w.sub, w.seq), 0);
        EXPECT_EQ(t.Redo(w.sub, w.seq), 0);
        t.SetTimingFrequency(w.sub, w.seq, 3);
        t.SetTriggerPosition(w.sub, w.seq, 10);
    }
    EXPECT_EQ(text.GetSequencerCount(3), 0);
    EXPECT_EQ(text.GetSamplingMode(-1), 0);
    EXPECT_EQ(nullText.GetSequencerCount(0), 0);
    // The setup's sequencers kept their settings.
    EXPECT_EQ(setup.GetSequencer(0, 1)->GetTriggerPosition(), 50);
    EXPECT_EQ(setup.GetSequencer(0, 1)->GetTimingFrequency(), 0);
}

TEST_F(SequencerInterface, ForwardsToTheSequencer)
{
    CSequencer* q = setup.GetSequencer(1, 1);
    EXPECT_EQ(text.GetSequencerCount(1), 2);
    EXPECT_EQ(text.GetSamplingMode(2), 2);
    EXPECT_EQ(text.GetSequencerName(1, 1), "Sequencer");
    EXPECT_EQ(text.GetText(1, 1), q->GetText());
    EXPECT_EQ(text.GetProgramText(1, 1), q->GetListing());
    EXPECT_EQ(text.GetProgramText(1, 0), setup.GetSequencer(1, 0)->GetText());
    EXPECT_EQ(text.GetTextModel(1, 1), q->GetTextModel());
    EXPECT_EQ(diagram.GetDiagram(1, 1), q->GetDiagram());
    EXPECT_EQ(diagram.GetStateCount(1, 1), q->GetDiagram()->GetStateCount());
    EXPECT_EQ(diagram.CountNumberedStates(1, 1), q->GetDiagram()->CountNumberedStates());
    text.SetTriggerPosition(1, 1, 20);
    text.SetTimingFrequency(1, 1, 4);
    EXPECT_EQ(diagram.GetTriggerPosition(1, 1), 20);
    EXPECT_EQ(q->GetTriggerPosition(), 20);
    EXPECT_EQ(text.GetTimingFrequency(1, 1), 4);
    EXPECT_EQ(diagram.GetUsedEventCount(1, 1), q->GetUsedEventCount());
    EXPECT_EQ(text.CountProgramStates(1, 1), q->CountProgramStates());
    NullPainter p;
    diagram.Draw(1, 1, p);
    EXPECT_GT(p.calls, 0);

    // States and transitions, and what a missing one answers.
    const int states = diagram.GetStateCount(1, 1);
    ASSERT_GT(states, 0);
    CSeqDiagramState* s0 = q->GetDiagram()->GetState(0);
    EXPECT_EQ(diagram.GetState(1, 1, 0), s0);
    EXPECT_EQ(diagram.GetState(1, 1, -1), nullptr);
    EXPECT_EQ(diagram.GetStateType(1, 1, 0), s0->GetType());
    EXPECT_EQ(diagram.GetStateType(1, 1, states), 4);
    EXPECT_EQ(diagram.GetObjectRect(1, 1, 0, -1), s0->GetRect());
    EXPECT_EQ(diagram.GetObjectRect(1, 1, -1, -1), SeqRect{});
    EXPECT_EQ(diagram.GetTransitionCount(1, 1, 0), s0->GetTransitionCount());
    ASSERT_GT(s0->GetTransitionCount(), 0);
    CSeqDiagramTransition* t0 = s0->GetTransition(0);
    EXPECT_EQ(diagram.GetTransition(1, 1, 0, 0), t0);
    EXPECT_EQ(diagram.GetTransition(1, 1, 0, -1), nullptr);
    EXPECT_EQ(diagram.GetObjectRect(1, 1, 0, 0), t0->GetHandleRect());
    EXPECT_EQ(diagram.GetGuard(1, 1, 0, 0), t0->GetGuard());
    EXPECT_EQ(diagram.GetGuardKind(1, 1, 0, 0), t0->GetGuardKind());
    EXPECT_EQ(diagram.GetTarget(1, 1, 0, 0), t0->GetTarget());
    EXPECT_EQ(diagram.GetTargetKind(1, 1, 0, 0), t0->GetTargetKind());
    EXPECT_EQ(diagram.GetDelayUnit(1, 1, 0, 0), t0->GetDelayUnit());
    EXPECT_EQ(diagram.GetDelayUnit(1, 1, 0, 99), 3);
    EXPECT_EQ(diagram.GetTargetKind(1, 1, 0, 99), 4);
    diagram.SetGuard(1, 1, 0, 0, "PCI3");
    EXPECT_EQ(t0->GetGuard(), "PCI3");
    diagram.SetStoreExpression(1, 1, 0, "PCI4");
    EXPECT_EQ(s0->GetStoreExpression(), "PCI4");
    const SeqDiagramObjectIndex o = q->GetLineObject(2);
    EXPECT_EQ(diagram.GetLineObject(1, 1, 2), o);
    EXPECT_EQ(diagram.FindLine(1, 1, o.state, o.transition), q->FindLine(o.state, o.transition));
}

TEST_F(SequencerInterface, MovingStatesAndHandles)
{
    CSequencer* q = setup.GetSequencer(0, 1);
    ASSERT_TRUE(q->SetProgramText(SplitLines(kNested)));
    CSeqStateDiagramModel* d = q->GetDiagram();
    ASSERT_GE(d->GetStateCount(), 2);
    std::vector<SeqPoint> before;
    for (int i = 0; i < d->GetStateCount(); ++i)
        before.push_back(d->GetState(i)->GetPosition());
    // A move to the left that the leftmost state stops at the border.
    int minX = before[0].x;
    for (const SeqPoint& p : before)
        minX = std::min(minX, p.x);
    const int dx = -(minX - 30) - 40;
    EXPECT_EQ(diagram.MoveAll(0, 1, dx, 10), d->GetStateCount());
    for (int i = 0; i < d->GetStateCount(); ++i) {
        EXPECT_GE(d->GetState(i)->GetPosition().x, 30);
        EXPECT_EQ(d->GetState(i)->GetPosition().y, before[static_cast<std::size_t>(i)].y + 10);
    }
    // Moving one state moves the handles of its transitions by half as much,
    // not as the user's own route.
    CSeqDiagramTransition* t = d->GetState(0)->GetTransition(0);
    ASSERT_NE(t, nullptr);
    const SeqPoint handle = t->GetControlPoint();
    const SeqPoint state = d->GetState(0)->GetPosition();
    diagram.MoveState(0, 1, 0, 40, 21);
    EXPECT_EQ(d->GetState(0)->GetPosition(), (SeqPoint{state.x + 40, state.y + 21}));
    EXPECT_EQ(t->GetControlPoint(), (SeqPoint{handle.x + 20, handle.y + 10}));
    EXPECT_EQ(t->GetManualRoute(), 0);
    diagram.MoveHandle(0, 1, 0, 0, 3, 4);
    EXPECT_EQ(t->GetControlPoint(), (SeqPoint{handle.x + 23, handle.y + 14}));
    EXPECT_EQ(t->GetManualRoute(), 1);
    diagram.MoveState(0, 1, 99, 5, 5);   // a missing state: nothing
}

TEST_F(SequencerInterface, LineTextAtItsDepth)
{
    CSequencer* q = setup.GetSequencer(0, 1);
    ASSERT_TRUE(q->SetProgramText(SplitLines(kNested)));
    struct Line { int line; const char* text; int type; };
    for (const Line& l : {Line{0, "Sampling in TRANSFER mode\r\n", kSeqSampling}, Line{1, "Store (ALL)\r\n", kSeqStore},
                          Line{2, "If (PCI0) then\r\n", kSeqIf}, Line{3, "   If (PCI1) then\r\n", kSeqIf},
                          Line{4, "      Goto 1\r\n", kSeqGoto}, Line{5, "   Endif\r\n", kSeqEndif},
                          Line{6, "Endif\r\n", kSeqEndif}}) {
        EXPECT_EQ(text.GetLineText(0, 1, l.line), l.text) << l.line;
        EXPECT_EQ(text.GetLineType(0, 1, l.line), l.type) << l.line;
    }
    // The line texts make up the program text.
    std::string all;
    for (int i = 0; i < q->GetTextModel()->GetLineCount(); ++i)
        all += text.GetLineText(0, 1, i);
    EXPECT_EQ(all, q->GetText());
    // Sequencer 0 has no text lines for the editor.
    EXPECT_EQ(text.GetLineType(0, 0, 0), 12);
    EXPECT_EQ(text.GetLineText(0, 0, 0), "");
    EXPECT_EQ(text.GetLineStatement(0, 0, 0), nullptr);
}

TEST_F(SequencerInterface, DeleteAndInsertLines)
{
    CSequencer* q = setup.GetSequencer(0, 1);
    CSeqTextModel* m = q->GetTextModel();
    const int lines = m->GetLineCount();
    const std::string listing = q->GetListing();
    // Sampling and store lines, the line count and sequencer 0 are refused.
    for (int line : {0, 1, lines, lines + 1, -1})
        EXPECT_EQ(text.DeleteLine(0, 1, line), 0) << line;
    EXPECT_EQ(text.DeleteLine(0, 0, 2), 0);
    EXPECT_EQ(q->GetListing(), listing);
    EXPECT_EQ(text.InsertStatement(0, 1, kSeqTrigger, 1), 0);
    EXPECT_EQ(text.InsertStatement(0, 1, kSeqTrigger, lines + 1), 0);
    EXPECT_EQ(text.InsertStatement(0, 0, kSeqTrigger, 2), 0);
    // The default program ends in an Endif: its end takes nothing.
    ASSERT_NE(m->GetLine(lines - 1)->GetType(), kSeqStore);
    EXPECT_EQ(text.InsertStatement(0, 1, kSeqIf, lines), 0);
    EXPECT_EQ(q->GetListing(), listing);
    // Inside the program the text model decides.
    const int inserted = text.InsertStatement(0, 1, kSeqIf, 2);
    EXPECT_EQ(inserted, m->GetLineCount() > lines ? 1 : 0);

    // A program of only the sampling and store lines takes a statement at its end.
    CSequencer* r = setup.GetSequencer(1, 1);
    CSeqTextModel* rm = r->GetTextModel();
    while (rm->GetLineCount() > 2 && rm->DeleteLine(2)) {
    }
    if (rm->GetLineCount() == 2) {
        EXPECT_EQ(rm->GetLine(1)->GetType(), kSeqStore);
        EXPECT_EQ(text.InsertStatement(1, 1, kSeqIf, 2), 1);
        EXPECT_GT(rm->GetLineCount(), 2);
    }
}

TEST_F(SequencerInterface, SingleEventExpressionOnlyForSequencerZero)
{
    CSequencer* single = setup.GetSequencer(0, 0);
    CSequencer* other = setup.GetSequencer(0, 1);
    const std::string otherText = other->GetText();
    text.SetSingleEventExpression(0, 1, "PCI5");
    EXPECT_EQ(other->GetText(), otherText);
    EXPECT_EQ(single->GetText().find("PCI5"), std::string::npos);
    text.SetSingleEventExpression(0, 0, "PCI5");
    EXPECT_NE(single->GetText().find("PCI5"), std::string::npos);
    EXPECT_EQ(text.CheckProgram(0, 1, kNested), 1);
    EXPECT_EQ(text.CheckProgram(0, 1, "no program"), 0);
    EXPECT_EQ(text.DiagramToText(0, 1), 1);
}

} // namespace
