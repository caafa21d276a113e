/*
 * Holds the states of a sequencer diagram, lays out the transitions between them, draws, checks
 * and stores them. Transitions name their target by its index in the state list, so the order of
 * the list carries meaning, and index 0 is handled as the start. RouteState does the geometry from
 * the state positions; Draw runs it for each state before painting that state's curves and labels,
 * while Route runs it without painting. Hit tests rely on the control points and label boxes that
 * the last routing or drawing left behind.
 */
#include "setup/sequencer/CSeqStateDiagramModel.h"

#include "model/CModelDefinition.h"
#include "platform/Archive.h"
#include "platform/Text.h"
#include "setup/sequencer/CSeqEventExpressionModel.h"
#include "setup/sequencer/CSeqStatement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Smallest stored state record: type, then a body without transitions.
constexpr std::uint64_t kMinStateRecord = 25;

// The point at the given distance from the first point on the way to the second, rounded to whole
// units: from (0, 0) towards (30, 40) with distance 25, the length is 50 and the result (15, 20).
SeqPoint Toward(SeqPoint from, SeqPoint to, double distance)
{
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double length = std::hypot(dx, dy);
    // Coinciding points give no direction, and going on would divide by zero.
    if (length == 0)
        return from;
    return {from.x + static_cast<int>(std::lround(distance * dx / length)),
            from.y + static_cast<int>(std::lround(distance * dy / length))};
}

// The angle is in radians, and a positive one moves the point towards larger y.
SeqPoint OnCircle(SeqPoint centre, double angle, double radius)
{
    return {centre.x + static_cast<int>(std::lround(radius * std::cos(angle))),
            centre.y + static_cast<int>(std::lround(radius * std::sin(angle)))};
}

SeqPoint Midpoint(SeqPoint a, SeqPoint b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// A provisional box of 200 by 50, just right of the control point; Draw keeps its top left corner
// and replaces the size with that of the measured text.
SeqRect LabelBox(SeqPoint c) { return {c.x + 2, c.y, c.x + 202, c.y + 50}; }

// Start, end and arrow base of a transition between two centres, leaving
// and entering along the lines through the control point.
void PlaceToward(CSeqDiagramTransition& t, SeqPoint source, SeqPoint target, SeqPoint control)
{
    // All three points are measured from the circle centres, so the curve aims at the centres
    // although it starts and stops at the rim.
    t.SetStartPoint(Toward(source, control, CSeqDiagramState::kRadius));
    t.SetEndPoint(Toward(target, control, CSeqDiagramState::kRadius));
    t.SetArrowBase(Toward(target, control, 30));
}

} // namespace

// Returns the index of the new state, or -1 when it is refused. The pointer is moved from only on
// success, so after a refusal the caller still owns the state. The counters follow the type
// argument, not the type the state itself reports.
int CSeqStateDiagramModel::AddState(std::unique_ptr<CSeqDiagramState>& state, int type)
{
    if (!state || type < 0 || type > 3)
        return -1;
    if (type == CSeqDiagramState::kHalt) {
        // A diagram has at most one Halt state, while End states are merely counted.
        if (haltPresent_)
            return -1;
        haltPresent_ = 1;
    } else if (type == CSeqDiagramState::kEnd) {
        ++endStateCount_;
    }
    states_.push_back(std::move(state));
    return GetStateCount() - 1;
}

void CSeqStateDiagramModel::RemoveAll()
{
    while (!states_.empty())
        states_.pop_back();
    names_.clear();
    haltPresent_ = forwardTotal_ = backwardTotal_ = endStateCount_ = 0;
    spare_ = 50;
}

void CSeqStateDiagramModel::Copy(const CSeqStateDiagramModel& other)
{
    // Without this test a self-copy would empty its own source in RemoveAll.
    if (&other == this)
        return;
    RemoveAll();
    haltPresent_ = other.haltPresent_;
    forwardTotal_ = other.forwardTotal_;
    endStateCount_ = other.endStateCount_;
    backwardTotal_ = other.backwardTotal_;
    spare_ = other.spare_;
    names_ = other.names_;
    for (const auto& s : other.states_)
        states_.push_back(s->Clone());
}

CSeqDiagramState* CSeqStateDiagramModel::GetState(int i) const
{
    return i >= 0 && i < GetStateCount() ? states_[static_cast<std::size_t>(i)].get() : nullptr;
}

int CSeqStateDiagramModel::CountNumberedStates() const
{
    // The start state is included in this count; End and Halt states are not.
    return static_cast<int>(std::count_if(states_.begin(), states_.end(), [](const auto& s) {
        return s->GetType() == CSeqDiagramState::kNumbered || s->GetType() == CSeqDiagramState::kStart;
    }));
}

bool CSeqStateDiagramModel::HitTest(SeqPoint point, int& stateIndex, int& transitionIndex) const
{
    // Where items overlap, the state with the lowest index wins, since the search stops at the
    // first hit.
    for (int i = 0; i < GetStateCount(); ++i)
        if (states_[static_cast<std::size_t>(i)]->HitTest(point, transitionIndex)) {
            stateIndex = i;
            return true;
        }
    stateIndex = -1;
    // The calls above receive this variable too, so it is set again on a miss rather than trusted
    // to be unchanged.
    transitionIndex = -1;
    return false;
}

SeqRect CSeqStateDiagramModel::GetExtent() const
{
    SeqRect r;
    auto merge = [&](const SeqRect& b) {
        r.left = std::min(r.left, b.left);
        r.top = std::min(r.top, b.top);
        r.right = std::max(r.right, b.right);
        r.bottom = std::max(r.bottom, b.bottom);
    };
    for (const auto& s : states_) {
        const SeqPoint p = s->GetPosition();
        merge({p.x - 30, p.y - 30, p.x + 30, p.y + 30});
        for (int i = 0; i < s->GetTransitionCount(); ++i) {
            const SeqPoint c = s->GetTransition(i)->GetControlPoint();
            // The allowance covers the provisional label box with a small margin: a control point
            // at (100, 80) adds the area from (95, 75) to (305, 135).
            merge({c.x - 5, c.y - 5, c.x + 205, c.y + 55});
        }
    }
    return r;
}

// Places every transition of one state in list order. Both counters come in as 1 and grow with
// each forward or backward transition, which pushes later curves further out. Self-loops and
// transitions to an End state leave them alone. Automatic routes get a new control point; a manual
// route keeps its own and only has its ends, arrow base and label box recomputed.
void CSeqStateDiagramModel::RouteState(int s, int& forward, int& backward)
{
    CSeqDiagramState& state = *states_[static_cast<std::size_t>(s)];
    const SeqPoint source = state.GetPosition();
    int toEnd = 0;
    for (int i = 0; i < state.GetTransitionCount(); ++i) {
        CSeqDiagramTransition& t = *state.GetTransition(i);
        const int target = t.GetTarget();
        // A target outside the state list has no centre: it is neither
        // routed nor drawn.
        if (target < 0 || target >= GetStateCount())
            continue;
        const SeqPoint centre = states_[static_cast<std::size_t>(target)]->GetPosition();
        const bool manual = t.GetManualRoute() != 0;
        // A loop has source and target on the same centre, so the straight-line placement below
        // would have no direction to work with.
        if (target == s) {
            if (!manual) {
                t.SetStartPoint({source.x + 25, source.y + 8});
                t.SetEndPoint({source.x + 25, source.y - 8});
                t.SetArrowBase({source.x + 30, source.y - 8});
                // With the forward counter still at 1, the control point lies 70 to the right of
                // the centre.
                t.SetControlPoint({source.x + 25 + 45 * forward, source.y});
            } else {
                const SeqPoint c = t.GetControlPoint();
                // The loop turns to face the dragged control point: it leaves 30 degrees to one
                // side of that direction and returns 30 degrees to the other. For a point straight
                // to the right, the start is below the end in larger y, as in the automatic loop.
                const double angle = std::atan2(c.y - source.y, c.x - source.x);
                const double side = std::numbers::pi / 6;
                t.SetStartPoint(OnCircle(source, angle + side, CSeqDiagramState::kRadius));
                t.SetEndPoint(OnCircle(source, angle - side, CSeqDiagramState::kRadius));
                t.SetArrowBase(Toward(t.GetEndPoint(), c, 5));
            }
            t.SetLabelRect(LabelBox(t.GetControlPoint()));
            continue;
        }
        if (manual) {
            PlaceToward(t, source, centre, t.GetControlPoint());
        } else {
            // The straight line between the circles.
            t.SetStartPoint(Toward(source, centre, CSeqDiagramState::kRadius));
            t.SetEndPoint(Toward(centre, source, CSeqDiagramState::kRadius));
            t.SetArrowBase(Toward(centre, source, 30));
        }
        // Taken before any bending, so it is the middle of the straight line for an automatic
        // route.
        const SeqPoint mid = Midpoint(t.GetStartPoint(), t.GetEndPoint());
        if (t.GetTargetKind() == CSeqDiagramTransition::kToEnd) {
            // Several transitions to End states are stacked: the control points sit 25, 50, 75 and
            // so on below the middle. Manual ones take up a step as well.
            ++toEnd;
            if (!manual)
                t.SetControlPoint({mid.x, mid.y + 25 * toEnd});
            const SeqPoint c = t.GetControlPoint();
            t.SetLabelRect({c.x, c.y, c.x + 200, c.y + 50});
            continue;
        }
        if (target > s) {
            if (!manual) {
                // These cases stay a straight line: the start state's transition to state 1, and a
                // transition to the next state while no other forward one has been counted.
                if ((s == 0 && target == 1) || (target == s + 1 && forward == 1)) {
                    t.SetControlPoint(mid);
                } else {
                    // The start point read here is still that of the straight line; PlaceToward
                    // then moves the ends to face the new control point. Example: for centres
                    // (100, 100) and (100, 300) and a counter of 2, the control point becomes
                    // (190, 200).
                    t.SetControlPoint({t.GetStartPoint().x + 45 * forward, mid.y});
                    PlaceToward(t, source, centre, t.GetControlPoint());
                }
            }
            const SeqPoint c = t.GetControlPoint();
            // Transitions of state 0 get an empty box, as Draw writes no label for them.
            t.SetLabelRect(s == 0 ? SeqRect{c.x, c.y, c.x, c.y} : LabelBox(c));
            // The increment comes first, so the first forward transition of a state has ordinal 2;
            // the backward count works alike.
            t.SetOrdinal(++forward);
        } else {
            if (!manual) {
                // Backward curves bulge to the left and forward ones to the right, which keeps the
                // two directions apart.
                t.SetControlPoint({t.GetStartPoint().x - 45 * backward, mid.y});
                PlaceToward(t, source, centre, t.GetControlPoint());
            }
            t.SetLabelRect(LabelBox(t.GetControlPoint()));
            t.SetOrdinal(++backward);
        }
    }
}

void CSeqStateDiagramModel::Route()
{
    // Needed after loading before control points are used, because automatic ones are not stored.
    // Unlike Draw, this leaves the forward and backward totals unchanged.
    for (int s = 0; s < GetStateCount(); ++s) {
        int forward = 1, backward = 1;
        RouteState(s, forward, backward);
    }
}

// Builds the text from number, guard, guard kind and trigger note. State 2, transition index 0,
// guard "A*B" and a count of 5 give "2.1 A*B [Count 5] ", and a set trigger adds its note after
// that. Despite its name, the prefix follows the guard text.
std::string CSeqStateDiagramModel::TransitionLabel(const CSeqDiagramTransition& t, int stateNumber, int transitionIndex,
                                                   int triggerPosition, const CModelDefinition* model)
{
    std::string prefix;
    switch (t.GetGuardKind()) {
    case CSeqDiagramTransition::kGuardIf: break;
    case CSeqDiagramTransition::kGuardCount: prefix = plat::Format("[Count %u] ", t.GetCount()); break;
    case CSeqDiagramTransition::kGuardDelay:
        prefix = plat::Format("[Delay %u %s] ", t.GetDelay(), SeqDelayUnitText(t.GetDelayUnit()));
        break;
    default: prefix = "[Undefined Guard Condition] "; break;
    }
    std::string suffix;
    if (t.GetTrigger())
        suffix = plat::Format("/ Trigger at %s of trace",
                              model ? model->GetTriggerPositionText(triggerPosition).c_str() : "UNDEFINED");
    return plat::Format("%d.%d %s %s%s", stateNumber, transitionIndex + 1, t.GetGuard().c_str(), prefix.c_str(),
                        suffix.c_str());
}

// All states are painted first, then each state's curves, then its labels, so that text lies over
// the curves of its own state.
void CSeqStateDiagramModel::Draw(ISeqDiagramPainter& painter, int triggerPosition, const CModelDefinition* model)
{
    for (int i = 0; i < GetStateCount(); ++i)
        states_[static_cast<std::size_t>(i)]->Draw(painter, i, model);
    for (int s = 0; s < GetStateCount(); ++s) {
        CSeqDiagramState& state = *states_[static_cast<std::size_t>(s)];
        int forward = 1, backward = 1;
        // Routing has to precede both loops: it supplies the points of the curves and resets the
        // label boxes that are fitted to the text afterwards.
        RouteState(s, forward, backward);
        for (int i = 0; i < state.GetTransitionCount(); ++i) {
            const CSeqDiagramTransition& t = *state.GetTransition(i);
            if (t.GetTarget() < 0 || t.GetTarget() >= GetStateCount())
                continue;
            // The curve stops at the arrow base, and the arrow covers the rest of the way to the
            // rim.
            painter.CardinalSpline({t.GetStartPoint(), t.GetControlPoint(), t.GetArrowBase()}, 0.5);
            painter.ArrowLine(t.GetArrowBase(), t.GetEndPoint(), 5);
        }
        if (s != 0) {
            for (int i = 0; i < state.GetTransitionCount(); ++i) {
                CSeqDiagramTransition& t = *state.GetTransition(i);
                if (t.GetTarget() < 0 || t.GetTarget() >= GetStateCount())
                    continue;
                t.SetLabel(TransitionLabel(t, s, i, triggerPosition, model));
                const SeqSize size = painter.MeasureText(t.GetLabel(), t.GetLabelFormat());
                const SeqRect box = t.GetLabelRect();
                // The fitted box is kept in the transition, so later hit tests match the text as
                // drawn.
                t.SetLabelRect({box.left, box.top, box.left + size.cx, box.top + size.cy});
                painter.Text(t.GetLabel(), t.GetLabelRect(), t.GetLabelFormat(), ISeqDiagramPainter::Ink::Normal);
            }
        }
        forwardTotal_ += forward;
        backwardTotal_ += backward;
    }
}

void CSeqStateDiagramModel::DrawSelection(ISeqDiagramPainter& painter, int stateIndex, int transitionIndex) const
{
    if (const CSeqDiagramState* s = GetState(stateIndex))
        s->DrawSelection(painter, transitionIndex, stateIndex);
}

// The names must be those from before the rename and contain the old name; otherwise an expression
// that uses it fails to parse and keeps its text.
void CSeqStateDiagramModel::RenameEvent(const std::string& oldName, const std::string& newName,
                                        const std::vector<std::string>& names)
{
    auto rename = [&](const std::string& text, bool storeMode, std::string& out) {
        CSeqEventExpressionModel expression;
        if (!expression.Parse(text, names, storeMode))
            return false;   // a word missing from the names: left unchanged
        expression.ReplaceWord(oldName, newName);
        out = expression.GetText();
        return true;
    };
    // Index 0 is passed over, and so is any state that is not a numbered one.
    for (int i = 1; i < GetStateCount(); ++i) {
        CSeqDiagramState& s = *states_[static_cast<std::size_t>(i)];
        if (s.GetType() != CSeqDiagramState::kNumbered)
            continue;
        std::string text;
        if (rename(s.GetStoreExpression(), true, text))
            s.SetStoreExpression(text);
        for (int t = 0; t < s.GetTransitionCount(); ++t)
            if (rename(s.GetTransition(t)->GetGuard(), false, text))
                s.GetTransition(t)->SetGuard(text);
    }
}

// Returns 1 when the diagram passes and 0 at the first state that fails, with the reason in the
// message. Fewer than two states pass at once, and the message is then left as it was.
int CSeqStateDiagramModel::CheckTransitions(std::string& message) const
{
    const int count = GetStateCount();
    if (count < 2)
        return 1;
    for (int s = 1; s < count; ++s) {
        const CSeqDiagramState& state = *states_[static_cast<std::size_t>(s)];
        // A numbered state without transitions is refused only if its store expression equals that
        // of the state before it. A diagram of just two states is exempt.
        if (state.GetType() == CSeqDiagramState::kNumbered && state.GetTransitionCount() == 0 &&
            !(s == 1 && count == 2) &&
            state.GetStoreExpression() == states_[static_cast<std::size_t>(s - 1)]->GetStoreExpression()) {
            message = plat::Format("State %d has no out-going transitions", s);
            return 0;
        }
        bool reached = false;
        for (int u = 0; u < count && !reached; ++u) {
            // A loop onto itself does not make a state reachable, so its own transitions are not
            // searched.
            if (u == s)
                continue;
            const CSeqDiagramState& other = *states_[static_cast<std::size_t>(u)];
            for (int t = 0; t < other.GetTransitionCount() && !reached; ++t)
                reached = other.GetTransition(t)->GetTarget() == s;
        }
        if (!reached) {
            message = plat::Format("State %d has no in-going transitions", s);
            return 0;
        }
    }
    return 1;
}

// Writes five counters, the names, then each state as its type followed by its body. Reading keeps
// the same order, and since it fills a separate model, an exception on the way leaves this diagram
// as it was.
void CSeqStateDiagramModel::Serialize(plat::Archive& ar, int version)
{
    if (ar.IsStoring()) {
        ar << static_cast<std::int32_t>(haltPresent_) << static_cast<std::int32_t>(forwardTotal_)
           << static_cast<std::int32_t>(endStateCount_) << static_cast<std::int32_t>(backwardTotal_)
           << static_cast<std::int32_t>(spare_);
        ar.WriteCount(static_cast<std::uint32_t>(names_.size()));
        for (const std::string& n : names_)
            ar << n;
        ar << static_cast<std::uint32_t>(states_.size());
        for (const auto& s : states_) {
            ar << static_cast<std::int32_t>(s->GetType());
            s->Serialize(ar, version);
        }
        return;
    }
    CSeqStateDiagramModel loaded;
    std::int32_t words[5] = {};
    for (std::int32_t& w : words)
        ar >> w;
    loaded.haltPresent_ = words[0];
    loaded.forwardTotal_ = words[1];
    loaded.endStateCount_ = words[2];
    loaded.backwardTotal_ = words[3];
    loaded.spare_ = words[4];
    const std::uint32_t names = ar.ReadCount(1);
    for (std::uint32_t i = 0; i < names; ++i)
        loaded.names_.push_back(ar.ReadString());
    std::uint32_t count = 0;
    ar >> count;
    // The product is formed in 64 bits because a large count times 25 would overflow 32. The check
    // comes before the loop, so an impossible count fails before any state is created.
    ar.RequireRemaining(std::uint64_t(count) * kMinStateRecord);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int32_t type = 0;
        ar >> type;
        // The type is read ahead of the body because it decides which object has to read that
        // body.
        std::unique_ptr<CSeqDiagramState> state = CSeqDiagramState::Create(type);
        if (!state)
            throw plat::ArchiveError(plat::Format("Unknown diagram state type %d.", type));
        state->Serialize(ar, version);
        loaded.states_.push_back(std::move(state));
    }
    // Targets can be checked only now, since a transition may lead to a state stored after its
    // own. With 4 states, targets 0 to 3 are accepted and 4 is refused.
    for (const auto& s : loaded.states_)
        for (int t = 0; t < s->GetTransitionCount(); ++t) {
            const int target = s->GetTransition(t)->GetTarget();
            if (target < 0 || target >= static_cast<int>(count))
                throw plat::ArchiveError(plat::Format("A diagram transition leads to state %d of %u.", target, count));
        }
    // Nothing from here on reads the archive; the previous names and states go into the local
    // model and are destroyed with it.
    std::swap(names_, loaded.names_);
    std::swap(states_, loaded.states_);
    haltPresent_ = loaded.haltPresent_;
    forwardTotal_ = loaded.forwardTotal_;
    endStateCount_ = loaded.endStateCount_;
    backwardTotal_ = loaded.backwardTotal_;
    spare_ = loaded.spare_;
}
