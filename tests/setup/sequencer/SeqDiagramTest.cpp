// The state diagram: consistency check, moving, labels, routes, label boxes
// and extent worked by hand, and the stored form.

#include "SequencerTestSupport.h"

#include "platform/Archive.h"
#include "setup/sequencer/CSeqStateDiagramModel.h"
#include "support/ArchiveTestSupport.h"

#include <gtest/gtest.h>

using namespace seqtest;

namespace {

// Every character 6 units wide, every line 16 high; records what is drawn.
class FakePainter : public ISeqDiagramPainter {
public:
    void Circle(SeqPoint c, int r, Fill) override { log.push_back("circle " + P(c) + " " + std::to_string(r)); }
    // Only the first corner is logged, which is enough to place the shape; the vector must not be
    // empty.
    void Polygon(const std::vector<SeqPoint>& v, Fill) override { log.push_back("polygon " + P(v[0])); }
    void FillRect(const SeqRect& r, Fill) override { log.push_back("fill " + R(r)); }
    void Text(const std::string& text, const SeqRect& box, std::uint32_t, Ink ink) override
    {
        // The ink is logged as a prefix, "text" for normal and "white" for the other, so that
        // selected labels can be told from ordinary ones.
        log.push_back(std::string(ink == Ink::Normal ? "text " : "white ") + text + " " + R(box));
    }
    SeqSize MeasureText(const std::string& text, std::uint32_t) override
    {
        return {static_cast<int>(6 * text.size()), 16};
    }
    void CardinalSpline(const std::vector<SeqPoint>& p, double) override
    {
        // Logs three points, so a spline with fewer would read past the vector.
        log.push_back("spline " + P(p[0]) + " " + P(p[1]) + " " + P(p[2]));
    }
    void ArrowLine(SeqPoint a, SeqPoint b, double) override { log.push_back("arrow " + P(a) + " " + P(b)); }

    static std::string P(SeqPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    static std::string R(const SeqRect& r)
    {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }
    std::vector<std::string> log;
};

// Builds a transition for AddTransition to take over. With the default guard the label is six
// characters, such as "1.1 A ", so the label boxes below are 6 * 6 = 36 wide.
std::unique_ptr<CSeqDiagramTransition> To(int target, int kind = CSeqDiagramTransition::kToNumbered,
                                          const std::string& guard = "A")
{
    auto t = std::make_unique<CSeqDiagramTransition>();
    t->SetTarget(target);
    t->SetTargetKind(kind);
    t->SetGuard(guard);
    return t;
}

// START at (60, 60) leading to state 1, and numbered states 1..n below it.
CSeqStateDiagramModel Chain(int numbered)
{
    CSeqStateDiagramModel d;
    std::unique_ptr<CSeqDiagramState> start = std::make_unique<CSeqDiagramStartState>(60, 60);
    start->AddTransition(To(1, CSeqDiagramTransition::kFromStart, ""));
    // AddState takes the state out of the pointer when it accepts it. START goes first to get
    // index 0, so that the index of a numbered state equals its number and can serve as a target.
    d.AddState(start, CSeqDiagramState::kStart);
    for (int i = 1; i <= numbered; ++i) {
        // State i sits at (60, 60 + 100 * i), so neighbours are 100 apart: state 1 at y 160, state
        // 3 at y 360.
        std::unique_ptr<CSeqDiagramState> s = std::make_unique<CSeqDiagramState>(60, 60 + 100 * i);
        d.AddState(s, CSeqDiagramState::kNumbered);
    }
    return d;
}

// EXPECT_EQ cannot take a bare braced list as a value, so the expected points are made by a call.
SeqPoint Pt(int x, int y) { return {x, y}; }

// The check returns 1 with an empty message, or 0 with a message that names the state by its
// index. A state without a way out passes if it stores something different from its predecessor; a
// state's own loop does not count as a way in.
TEST(SeqDiagramCheck, Table)
{
    struct Case {
        const char* name;
        std::function<void(CSeqStateDiagramModel&)> build;
        int ok;
        std::string message;
    };
    const Case cases[] = {
        {"start and state 1 without transitions", [](auto& d) { d = Chain(1); }, 1, ""},
        {"final state with its own store", [](auto& d) {
             d = Chain(2);
             d.GetState(1)->AddTransition(To(2));
             d.GetState(2)->SetStoreExpression("B");
         }, 1, ""},
        {"final state storing like its predecessor", [](auto& d) {
             d = Chain(2);
             d.GetState(1)->AddTransition(To(2));
         }, 0, "State 2 has no out-going transitions"},
        {"only a self loop comes in", [](auto& d) {
             d = Chain(2);
             d.GetState(1)->AddTransition(To(1));
             d.GetState(2)->AddTransition(To(2));
         }, 0, "State 2 has no in-going transitions"},
        {"halt nobody reaches", [](auto& d) {
             d = Chain(1);
             d.GetState(1)->AddTransition(To(1));
             std::unique_ptr<CSeqDiagramState> h = std::make_unique<CSeqDiagramHaltState>(60, 300);
             d.AddState(h, CSeqDiagramState::kHalt);
         }, 0, "State 2 has no in-going transitions"},
        {"single state", [](auto& d) { d = CSeqStateDiagramModel(); }, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh model for each case; the build functions replace it by assignment, so nothing
        // carries over.
        CSeqStateDiagramModel d;
        c.build(d);
        std::string message;
        EXPECT_EQ(d.CheckTransitions(message), c.ok);
        EXPECT_EQ(message, c.message);
    }
}

// A position is held at its lower limit, and the delta is rewritten to the distance really moved.
// From x 40 a move of -25 would reach 15, but stops at 30, so the caller gets -10 back and can
// apply the same shift elsewhere.
TEST(SeqDiagramState, MoveAndHandle)
{
    CSeqDiagramState s(40, 100);
    SeqPoint delta{-25, 5};
    EXPECT_EQ(s.Move(delta), 1);
    EXPECT_EQ(s.GetPosition(), Pt(30, 105));
    EXPECT_EQ(delta, Pt(-10, 5));
    CSeqDiagramTransition t;
    t.SetControlPoint({20, 8});
    // (20 - 30, 8 - 4) is (-10, 4), and both coordinates are raised to the minimum of 5. The last
    // argument decides whether the route becomes manual; 0 leaves it automatic.
    t.MoveHandle(-30, -4, 0);
    EXPECT_EQ(t.GetControlPoint(), Pt(5, 5));
    EXPECT_EQ(t.GetManualRoute(), 0);
    t.MoveHandle(10, 10, 1);
    EXPECT_EQ(t.GetControlPoint(), Pt(15, 15));
    EXPECT_EQ(t.GetManualRoute(), 1);
    // The handle reaches 15 to each side of the control point (15, 15).
    EXPECT_EQ(t.GetHandleRect(), (SeqRect{0, 0, 30, 30}));
}

TEST(SeqDiagramState, AddStateAndHitTest)
{
    CSeqStateDiagramModel d = Chain(1);
    std::unique_ptr<CSeqDiagramState> h = std::make_unique<CSeqDiagramHaltState>(60, 300);
    EXPECT_EQ(d.AddState(h, CSeqDiagramState::kHalt), 2);
    std::unique_ptr<CSeqDiagramState> second = std::make_unique<CSeqDiagramHaltState>(60, 400);
    // A diagram holds at most one halt state, so the second is refused with -1, as is a null
    // pointer further down.
    EXPECT_EQ(d.AddState(second, CSeqDiagramState::kHalt), -1);
    EXPECT_NE(second, nullptr);   // the caller keeps a refused state
    std::unique_ptr<CSeqDiagramState> none;
    EXPECT_EQ(d.AddState(none, 0), -1);
    EXPECT_EQ(d.CountNumberedStates(), 2);
    // The states are START, state 1 and the halt state, so index 3 is just past the end and gives
    // null.
    EXPECT_EQ(d.GetState(3), nullptr);
    int s = 0, t = 0;
    // (70, 170) is about 14 from the centre of state 1, inside its radius of 25. A hit on a state
    // reports transition -1.
    EXPECT_TRUE(d.HitTest({70, 170}, s, t));
    EXPECT_EQ(s, 1);
    EXPECT_EQ(t, -1);
    EXPECT_FALSE(d.HitTest({500, 500}, s, t));
    EXPECT_EQ(s, -1);
    d.GetState(1)->AddTransition(To(1));
    // The handle has no useful position until the routes are computed, so Route has to run before
    // the hit test.
    d.Route();
    // The self loop's handle sits at (130, 160).
    EXPECT_TRUE(d.HitTest({131, 161}, s, t));
    EXPECT_EQ(s, 1);
    EXPECT_EQ(t, 0);
    // Removing the states also resets the halt mark, which is kept apart from the list.
    d.RemoveAll();
    EXPECT_EQ(d.GetStateCount(), 0);
    EXPECT_EQ(d.GetHaltPresent(), 0);
}

TEST(SeqDiagramLabel, Texts)
{
    const CModelDefinition* pci = Model(0);
    CSeqDiagramTransition t;
    t.SetGuard("A");
    t.SetGuardKind(CSeqDiagramTransition::kGuardCount);
    t.SetCount(5);
    t.SetTrigger(1);
    // The transition index counts from 0 but is shown from 1, so state 3 with index 0 becomes
    // "3.1". The trigger percentage comes in as an argument, not from the transition.
    EXPECT_EQ(CSeqStateDiagramModel::TransitionLabel(t, 3, 0, 50, pci), "3.1 A [Count 5] / Trigger at 50% of trace");
    t.SetTrigger(0);
    t.SetGuardKind(CSeqDiagramTransition::kGuardDelay);
    t.SetDelay(100);
    t.SetDelayUnit(1);
    EXPECT_EQ(CSeqStateDiagramModel::TransitionLabel(t, 2, 1, 50, pci), "2.2 A [Delay 100 us] ");
    // An unknown guard kind still gives a label with a fixed text instead of failing.
    t.SetGuardKind(7);
    EXPECT_EQ(CSeqStateDiagramModel::TransitionLabel(t, 2, 1, 50, pci), "2.2 A [Undefined Guard Condition] ");
    t.SetGuardKind(0);
    // Without a condition or a trigger the label keeps its trailing blank, which counts towards
    // its measured width.
    EXPECT_EQ(CSeqStateDiagramModel::TransitionLabel(t, 1, 0, 50, pci), "1.1 A ");
}

// State 1 at (60, 160) with a self loop, a forward step to state 2, a second
// forward transition to state 3 and one to its end state; state 2 leads back
// to state 1.
TEST(SeqDiagramRoute, WorkedByHand)
{
    CSeqStateDiagramModel d = Chain(3);
    std::unique_ptr<CSeqDiagramState> end = std::make_unique<CSeqDiagramEndState>(360, 160);
    // The end state must get index 4, because the transition to it below names that target.
    ASSERT_EQ(d.AddState(end, CSeqDiagramState::kEnd), 4);
    CSeqDiagramState& one = *d.GetState(1);
    one.AddTransition(To(1));
    one.AddTransition(To(2));
    one.AddTransition(To(3));
    one.AddTransition(To(4, CSeqDiagramTransition::kToEnd));
    d.GetState(2)->AddTransition(To(1));
    d.GetState(3)->SetStoreExpression("B");
    FakePainter painter;
    // Draw computes the routes as well and measures the labels with the painter, so no separate
    // Route call is needed. The label boxes therefore have the fake text sizes.
    d.Draw(painter, 50, Model(0));

    struct Route {
        int state, transition;
        SeqPoint start, control, base, end;
        SeqRect label;
        int ordinal;
    };
    // The curved routes leave the circle toward the control point. For 1.3 the control point is
    // (60 + 90, 260); going 25 from (60, 160) along (90, 100) gives (77, 179). The arrow base lies
    // 5 before the end point. Labels start 2 to the right of the control point, except for the
    // point box of START and the transition to the end state.
    const Route routes[] = {
        // START to state 1: the midpoint, a point box, no label.
        {0, 0, {60, 85}, {60, 110}, {60, 130}, {60, 135}, {60, 110, 60, 110}, 2},
        // Self loop: out at (85, 168), in at (85, 152), control 45 to the right.
        {1, 0, {85, 168}, {130, 160}, {90, 152}, {85, 152}, {132, 160, 132 + 6 * 6, 176}, 0},
        // Next state: the midpoint of the straight line.
        {1, 1, {60, 185}, {60, 210}, {60, 230}, {60, 235}, {62, 210, 62 + 36, 226}, 2},
        // Second forward transition: 45 * 2 to the right, ends toward the control point.
        {1, 2, {77, 179}, {150, 260}, {80, 338}, {77, 341}, {152, 260, 152 + 36, 276}, 3},
        // To the end state: the midpoint, 25 lower per end transition.
        {1, 3, {85, 160}, {210, 185}, {330, 160}, {335, 160}, {210, 185, 210 + 36, 201}, 0},
        // Backward: 45 to the left of the start.
        {2, 0, {43, 241}, {15, 210}, {40, 182}, {43, 179}, {17, 210, 17 + 36, 226}, 2},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(std::to_string(r.state) + "." + std::to_string(r.transition));
        const CSeqDiagramTransition& t = *d.GetState(r.state)->GetTransition(r.transition);
        EXPECT_EQ(t.GetStartPoint(), r.start);
        EXPECT_EQ(t.GetControlPoint(), r.control);
        EXPECT_EQ(t.GetArrowBase(), r.base);
        EXPECT_EQ(t.GetEndPoint(), r.end);
        EXPECT_EQ(t.GetLabelRect(), r.label);
        EXPECT_EQ(t.GetOrdinal(), r.ordinal);
    }
    EXPECT_EQ(d.GetState(1)->GetTransition(2)->GetLabel(), "1.3 A ");
    EXPECT_EQ(d.GetState(0)->GetTransition(0)->GetLabel(), "");
    // Extent: from (0, 0) to the end transition's label allowance
    // (210 + 205) and below state 3 (360 + 30).
    EXPECT_EQ(d.GetExtent(), (SeqRect{0, 0, 415, 390}));
    // The states are drawn first, in index order with shape and then name, followed by the routes.
    // The end state is a polygon instead of a circle.
    const std::vector<std::string> expectedStart = {
        "circle 60,60 25", "text START 35,52,85,68", "circle 60,160 25", "text 1 35,152,85,168",
        "circle 60,260 25", "text 2 35,252,85,268", "circle 60,360 25", "text 3 35,352,85,368",
        "polygon 348,135", "text Store 335,152,385,168", "spline 60,85 60,110 60,130", "arrow 60,130 60,135"};
    // Must stop the test here, since the next line would step past the end of a shorter log.
    ASSERT_GE(painter.log.size(), expectedStart.size());
    EXPECT_EQ(std::vector<std::string>(painter.log.begin(), painter.log.begin() + expectedStart.size()), expectedStart);

    // A selected state gets four marks of 10 by 10 on the corners of its bounding square. A
    // transition gets its label filled and written in white, then marks at its start, end and
    // control point. The START transition has no label, so only the marks are drawn, and state 9
    // does not exist and draws nothing.
    FakePainter marks;
    d.DrawSelection(marks, 1, -1);
    d.DrawSelection(marks, 1, 1);
    d.DrawSelection(marks, 0, 0);
    d.DrawSelection(marks, 9, -1);
    EXPECT_EQ(marks.log, (std::vector<std::string>{
                             "fill 30,130,40,140", "fill 80,130,90,140", "fill 80,180,90,190", "fill 30,180,40,190",
                             "fill 62,210,98,226", "white 1.2 A  62,210,98,226", "fill 55,180,65,190",
                             "fill 55,230,65,240", "fill 55,205,65,215", "fill 55,80,65,90", "fill 55,130,65,140",
                             "fill 55,105,65,115"}));
}

TEST(SeqDiagramRoute, ManualRoutesKeepTheirControlPoint)
{
    CSeqStateDiagramModel d = Chain(2);
    d.GetState(1)->AddTransition(To(1));
    d.GetState(1)->AddTransition(To(2));
    CSeqDiagramTransition& loop = *d.GetState(1)->GetTransition(0);
    // The direction to the control point is the middle of the loop; the ends lie 30 degrees to
    // either side of it on the circle. Out: (60 + 25 * cos 6.87, 160 - 25 * sin 6.87), which
    // rounds to (85, 157).
    loop.SetControlPoint({100, 130});   // 40 right, 30 up: -36.87 degrees
    loop.SetManualRoute(1);
    CSeqDiagramTransition& step = *d.GetState(1)->GetTransition(1);
    step.SetControlPoint({160, 210});
    step.SetManualRoute(1);
    d.Route();
    // Out at -6.87 degrees, in at -66.87 degrees, the arrow 5 units from
    // the end toward the control point.
    EXPECT_EQ(loop.GetStartPoint(), Pt(85, 157));
    EXPECT_EQ(loop.GetEndPoint(), Pt(70, 137));
    EXPECT_EQ(loop.GetArrowBase(), Pt(75, 136));
    EXPECT_EQ(loop.GetControlPoint(), Pt(100, 130));
    // Route has no painter to measure with, so the label gets a fixed allowance of 200 by 50,
    // again starting 2 to the right of the control point.
    EXPECT_EQ(loop.GetLabelRect(), (SeqRect{102, 130, 302, 180}));
    EXPECT_EQ(step.GetControlPoint(), Pt(160, 210));
    // From (60, 160) toward (160, 210) the 25 units of the radius split into 22.4 and 11.2, giving
    // (82, 171). The end mirrors it around y 210.
    EXPECT_EQ(step.GetStartPoint(), Pt(82, 171));
    EXPECT_EQ(step.GetEndPoint(), Pt(82, 249));
}

// A diagram with all state types, a delay, a count, a trigger and a manual route, for the archive
// and copy tests. The halt state gets index 3 and the end state index 4, and the transitions of
// state 2 rely on that.
CSeqStateDiagramModel Sample()
{
    CSeqStateDiagramModel d = Chain(2);
    d.GetState(1)->SetStoreExpression("A+B");
    d.GetState(1)->SetSamplingMode(2);
    auto t = To(2, CSeqDiagramTransition::kToNumbered, "A*!B");
    t->SetGuardKind(CSeqDiagramTransition::kGuardDelay);
    t->SetDelay(7);
    t->SetDelayUnit(1);
    t->SetTrigger(1);
    t->SetControlPoint({200, 220});
    t->SetManualRoute(1);
    d.GetState(1)->AddTransition(std::move(t));
    std::unique_ptr<CSeqDiagramState> h = std::make_unique<CSeqDiagramHaltState>(60, 400);
    d.AddState(h, CSeqDiagramState::kHalt);
    std::unique_ptr<CSeqDiagramState> e = std::make_unique<CSeqDiagramEndState>(360, 260);
    d.AddState(e, CSeqDiagramState::kEnd);
    d.GetState(2)->AddTransition(To(3, CSeqDiagramTransition::kToHalt));
    auto c = To(4, CSeqDiagramTransition::kToEnd, "B");
    c->SetGuardKind(CSeqDiagramTransition::kGuardCount);
    c->SetCount(9);
    d.GetState(2)->AddTransition(std::move(c));
    FakePainter p;
    // Drawn once so that the stored points and label boxes hold computed values rather than
    // initial ones.
    d.Draw(p, 25, Model(0));
    return d;
}

// Serialize works in both directions, so the diagram cannot be const even for storing. The caller
// passes the version and has to load with the same one.
std::vector<std::uint8_t> StoreDiagram(CSeqStateDiagramModel& d, int version)
{
    plat::MemoryStream out;
    plat::Archive ar(out, plat::Archive::Mode::Store);
    d.Serialize(ar, version);
    return out.Bytes();
}

void LoadDiagram(CSeqStateDiagramModel& d, const std::vector<std::uint8_t>& bytes, int version)
{
    plat::MemoryStream in(bytes);
    plat::Archive ar(in, plat::Archive::Mode::Load);
    d.Serialize(ar, version);
}

TEST(SeqDiagramArchive, Version4RoundTrip)
{
    CSeqStateDiagramModel d = Sample();
    const auto bytes = StoreDiagram(d, 4);
    CSeqStateDiagramModel loaded;
    LoadDiagram(loaded, bytes, 4);
    ASSERT_EQ(loaded.GetStateCount(), 5);
    // Storing again and comparing bytes covers whatever the record holds; the single checks below
    // also catch a value that would be lost in both directions.
    EXPECT_EQ(StoreDiagram(loaded, 4), bytes);
    const CSeqDiagramTransition& t = *loaded.GetState(1)->GetTransition(0);
    EXPECT_EQ(t.GetManualRoute(), 1);
    EXPECT_EQ(t.GetControlPoint(), Pt(200, 220));
    EXPECT_EQ(t.GetLabelRect(), d.GetState(1)->GetTransition(0)->GetLabelRect());
    EXPECT_EQ(loaded.GetState(2)->GetTransition(1)->GetTargetKind(), CSeqDiagramTransition::kToEnd);
    EXPECT_EQ(loaded.GetState(3)->GetType(), CSeqDiagramState::kHalt);
    EXPECT_EQ(loaded.GetState(1)->GetStoreExpression(), "A+B");
    EXPECT_EQ(loaded.GetHaltPresent(), 1);
    EXPECT_EQ(loaded.GetEndStateCount(), 1);
}

// A version 2 record carries no route data. The sample has a manual route at (200, 220), so the
// zeros after loading show that the route starts out automatic and still has to be computed.
TEST(SeqDiagramArchive, Version2HasAutomaticRoutes)
{
    CSeqStateDiagramModel d = Sample();
    const auto bytes = StoreDiagram(d, 2);
    CSeqStateDiagramModel loaded;
    LoadDiagram(loaded, bytes, 2);
    const CSeqDiagramTransition& t = *loaded.GetState(1)->GetTransition(0);
    EXPECT_EQ(t.GetManualRoute(), 0);
    EXPECT_EQ(t.GetControlPoint(), Pt(0, 0));
    EXPECT_EQ(t.GetStartPoint(), Pt(0, 0));
    EXPECT_EQ(t.GetGuard(), "A*!B");
    EXPECT_EQ(StoreDiagram(loaded, 2), bytes);
}

TEST(SeqDiagramArchive, DamagedRecordsFailAndChangeNothing)
{
    CSeqStateDiagramModel d = Sample();
    const auto bytes = StoreDiagram(d, 4);
    CSeqStateDiagramModel target = Chain(1);
    const auto before = StoreDiagram(target, 4);
    // Tries each proper prefix, from no bytes at all to one byte short. A failed load must leave
    // the target as it was, so a new diagram has to be complete before it replaces the old one.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_THROW(LoadDiagram(target, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut), 4),
                     plat::ArchiveError);
        EXPECT_EQ(StoreDiagram(target, 4), before);
    }
    // A state of type 4, and a transition leading past the state list.
    const auto one = Bytes().U32(0).U32(0).U32(0).U32(0).U32(50).b;
    auto unknown = Bytes();
    // The record is written by hand because the type 4 it needs is refused on loading.
    unknown.b = one;
    unknown.b.push_back(0);   // no names (16-bit count)
    unknown.b.push_back(0);
    unknown.U32(1).U32(4).U32(4).U32(60).U32(60).Text("ALL").U32(0).U32(0);
    EXPECT_THROW(LoadDiagram(target, unknown.b, 4), plat::ArchiveError);
    CSeqStateDiagramModel bad = Chain(1);
    // Only states 0 and 1 exist here. Storing does not check targets, so the ordinary store path
    // can produce the bad record, and the load has to refuse it.
    bad.GetState(1)->AddTransition(To(5));
    EXPECT_THROW(LoadDiagram(target, StoreDiagram(bad, 4), 4), plat::ArchiveError);
    EXPECT_EQ(StoreDiagram(target, 4), before);
}

TEST(SeqDiagram, CopyAndRename)
{
    CSeqStateDiagramModel d = Sample();
    CSeqStateDiagramModel copy(d);
    EXPECT_EQ(StoreDiagram(copy, 4), StoreDiagram(d, 4));
    // The copy owns its own states, so the edits below do not reach the original.
    EXPECT_NE(copy.GetState(1), d.GetState(1));
    // The list holds the names that may occur in an expression. The name is replaced as a whole
    // word inside it, also next to operators: "A*!B" becomes "X*!B".
    copy.RenameEvent("A", "X", {"A", "B"});
    EXPECT_EQ(copy.GetState(1)->GetStoreExpression(), "X+B");
    EXPECT_EQ(copy.GetState(1)->GetTransition(0)->GetGuard(), "X*!B");
    copy.GetState(1)->SetStoreExpression("A+Z");
    // Z is not in the list, so the whole expression is left alone, including the A that would
    // otherwise be renamed.
    copy.RenameEvent("A", "Y", {"A", "B"});
    EXPECT_EQ(copy.GetState(1)->GetStoreExpression(), "A+Z");   // a word it does not know: unchanged
}

} // namespace
