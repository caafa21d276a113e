/*
 * Implements the states of the sequencer diagram: hit testing, drawing, moving, copying and
 * storing them. A state owns its transitions, so copying a state makes new transition objects. The
 * base class serves the numbered state; the start, end and halt classes replace Init, Clone and
 * Draw, and the last two also ignore transitions when hit or selected. To load a state, create an
 * object of the stored type first, then call Serialize on it.
 */
#include "setup/sequencer/CSeqDiagramState.h"

#include "platform/Archive.h"
#include "platform/Text.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kCentred = kSeqTextCentre | kSeqTextVCentre | kSeqTextSingleLine | kSeqTextNoClip;
// Smallest stored transition body (versions 1 and 2).
constexpr std::uint64_t kMinTransitionBody = 54;

SeqRect Mark(SeqPoint p) { return {p.x - 5, p.y - 5, p.x + 5, p.y + 5}; }

} // namespace

// The vector holds unique pointers, so each transition has to be copied by hand. type_ comes from
// the source, which is why the defaulted copy constructors of the derived classes keep their type
// without running Init.
CSeqDiagramState::CSeqDiagramState(const CSeqDiagramState& other)
    : type_(other.type_), x_(other.x_), y_(other.y_), store_(other.store_), samplingMode_(other.samplingMode_)
{
    for (const auto& t : other.transitions_)
        transitions_.push_back(std::make_unique<CSeqDiagramTransition>(*t));
}

std::unique_ptr<CSeqDiagramState> CSeqDiagramState::Create(int type, int x, int y)
{
    switch (type) {
    case kNumbered: return std::make_unique<CSeqDiagramState>(x, y);
    case kStart: return std::make_unique<CSeqDiagramStartState>(x, y);
    case kEnd: return std::make_unique<CSeqDiagramEndState>(x, y);
    case kHalt: return std::make_unique<CSeqDiagramHaltState>(x, y);
    default: return nullptr;
    }
}

std::unique_ptr<CSeqDiagramState> CSeqDiagramState::Clone() const { return std::make_unique<CSeqDiagramState>(*this); }

// Leaves the transitions alone, so calling it on a state in use resets everything but those.
int CSeqDiagramState::Init(int x, int y)
{
    x_ = x;
    y_ = y;
    type_ = kNumbered;
    samplingMode_ = 0;
    store_ = "ALL";
    return 1;
}

bool CSeqDiagramState::HitTest(SeqPoint point, int& transitionIndex) const
{
    transitionIndex = -1;
    // The state's box is tested first, so it wins over a transition that crosses it; true with
    // index -1 means the state itself. Among overlapping transitions the lowest index wins.
    if (GetRect().Contains(point))
        return true;
    for (std::size_t i = 0; i < transitions_.size(); ++i)
        if (transitions_[i]->HitTest(point)) {
            transitionIndex = static_cast<int>(i);
            return true;
        }
    return false;
}

// Each mark is a 10 by 10 square from 20 to 30 units off the centre on both axes, so it straddles
// a corner of the state's box at 25.
void CSeqDiagramState::DrawCorners(ISeqDiagramPainter& painter) const
{
    using F = ISeqDiagramPainter::Fill;
    painter.FillRect({x_ - 30, y_ - 30, x_ - 20, y_ - 20}, F::Highlight);
    painter.FillRect({x_ + 20, y_ - 30, x_ + 30, y_ - 20}, F::Highlight);
    painter.FillRect({x_ + 20, y_ + 20, x_ + 30, y_ + 30}, F::Highlight);
    painter.FillRect({x_ - 30, y_ + 20, x_ - 20, y_ + 30}, F::Highlight);
}

void CSeqDiagramState::DrawSelection(ISeqDiagramPainter& painter, int transitionIndex, int flag) const
{
    if (transitionIndex < 0) {
        DrawCorners(painter);
        return;
    }
    const CSeqDiagramTransition* t = GetTransition(transitionIndex);
    if (!t)
        return;
    using F = ISeqDiagramPainter::Fill;
    if (flag != 0) {
        // The fill comes before the text, which it would otherwise cover.
        painter.FillRect(t->GetLabelRect(), F::Highlight);
        painter.Text(t->GetLabel(), t->GetLabelRect(), t->GetLabelFormat(), ISeqDiagramPainter::Ink::Highlighted);
    }
    painter.FillRect(Mark(t->GetStartPoint()), F::Highlight);
    painter.FillRect(Mark(t->GetEndPoint()), F::Highlight);
    painter.FillRect(Mark(t->GetControlPoint()), F::Highlight);
}

void CSeqDiagramState::Draw(ISeqDiagramPainter& painter, int number, const CModelDefinition*) const
{
    painter.Circle({x_, y_}, kRadius, ISeqDiagramPainter::Fill::StatePattern);
    painter.Text(plat::Format("%d", number), TextBox(), kCentred, ISeqDiagramPainter::Ink::Normal);
}

std::vector<SeqPoint> CSeqDiagramState::Octagon() const
{
    return {{x_ - 12, y_ - 25}, {x_ - 25, y_ - 12}, {x_ - 25, y_ + 12}, {x_ - 12, y_ + 25},
            {x_ + 12, y_ + 25}, {x_ + 25, y_ + 12}, {x_ + 25, y_ - 12}, {x_ + 12, y_ - 25}};
}

CSeqDiagramTransition* CSeqDiagramState::GetTransition(int i) const
{
    return i >= 0 && i < GetTransitionCount() ? transitions_[static_cast<std::size_t>(i)].get() : nullptr;
}

int CSeqDiagramState::AddTransition(std::unique_ptr<CSeqDiagramTransition> transition)
{
    transitions_.push_back(std::move(transition));
    return GetTransitionCount() - 1;
}

// Out-of-range positions are clamped: with 3 transitions, -1 inserts at the front and 9 appends.
void CSeqDiagramState::InsertTransition(int index, std::unique_ptr<CSeqDiagramTransition> transition)
{
    const auto at = static_cast<std::size_t>(std::clamp(index, 0, GetTransitionCount()));
    transitions_.insert(transitions_.begin() + static_cast<std::ptrdiff_t>(at), std::move(transition));
}

void CSeqDiagramState::RemoveTransition(int index)
{
    if (index >= 0 && index < GetTransitionCount())
        transitions_.erase(transitions_.begin() + index);
}

void CSeqDiagramState::Copy(const CSeqDiagramState* other)
{
    // Copying from itself has to stop here, since clearing the transitions below would destroy the
    // source.
    if (!other || other == this)
        return;
    store_ = other->store_;
    samplingMode_ = other->samplingMode_;
    x_ = other->x_;
    y_ = other->y_;
    type_ = other->type_;
    transitions_.clear();
    for (const auto& t : other->transitions_)
        transitions_.push_back(std::make_unique<CSeqDiagramTransition>(*t));
}

int CSeqDiagramState::Move(SeqPoint& delta)
{
    // From (40, 50), a delta of (-20, 5) gives x 30 instead of 20, so delta comes back as (-10,
    // 5). The limit of 30 is also the reach of the corner marks, which thus stay at 0 or above.
    // Transitions are not moved here.
    const int x = std::max(x_ + delta.x, 30);
    const int y = std::max(y_ + delta.y, 30);
    delta = {x - x_, y - y_};
    x_ = x;
    y_ = y;
    return 1;
}

void CSeqDiagramState::Serialize(plat::Archive& ar, int version)
{
    if (ar.IsStoring()) {
        ar << static_cast<std::int32_t>(type_) << static_cast<std::int32_t>(x_) << static_cast<std::int32_t>(y_)
           << store_ << static_cast<std::int32_t>(samplingMode_) << static_cast<std::uint32_t>(transitions_.size());
        for (const auto& t : transitions_)
            t->Serialize(ar, version);
        return;
    }
    std::int32_t type = 0, x = 0, y = 0, sampling = 0;
    std::uint32_t count = 0;
    std::string store;
    ar >> type >> x >> y >> store >> sampling >> count;
    // The type cannot be adopted from the stream, because the object's class, and with it its
    // drawing and hit testing, is already fixed.
    if (type != type_)
        throw plat::ArchiveError(plat::Format("A diagram state of type %d holds a body of type %d.", type_, type));
    // Checked before the reserve, so a damaged count fails here instead of asking for a huge
    // allocation. The product is taken in 64 bits because a count of 100000000 gives 5400000000,
    // too large for 32.
    ar.RequireRemaining(std::uint64_t(count) * kMinTransitionBody);
    std::vector<std::unique_ptr<CSeqDiagramTransition>> transitions;
    transitions.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        auto t = std::make_unique<CSeqDiagramTransition>();
        t->Serialize(ar, version);
        transitions.push_back(std::move(t));
    }
    // The members change only after all transitions have been read, so an exception leaves the
    // state as it was.
    x_ = x;
    y_ = y;
    store_ = std::move(store);
    samplingMode_ = sampling;
    transitions_ = std::move(transitions);
}

// Each class overrides Clone because the base version would build a plain CSeqDiagramState and
// lose the derived drawing.
std::unique_ptr<CSeqDiagramState> CSeqDiagramStartState::Clone() const
{
    return std::make_unique<CSeqDiagramStartState>(*this);
}

int CSeqDiagramStartState::Init(int x, int y)
{
    // The base Init sets type_ to numbered, so the start type must be assigned after it.
    CSeqDiagramState::Init(x, y);
    type_ = kStart;
    return 1;
}

void CSeqDiagramStartState::Draw(ISeqDiagramPainter& painter, int, const CModelDefinition*) const
{
    painter.Circle({x_, y_}, kRadius, ISeqDiagramPainter::Fill::StartPattern);
    painter.Text("START", TextBox(), kCentred, ISeqDiagramPainter::Ink::Normal);
}

std::unique_ptr<CSeqDiagramState> CSeqDiagramEndState::Clone() const
{
    return std::make_unique<CSeqDiagramEndState>(*this);
}

int CSeqDiagramEndState::Init(int x, int y)
{
    CSeqDiagramState::Init(x, y);
    type_ = kEnd;
    return 1;
}

// Transitions are not searched, so the index is -1 whether or not the box is hit.
bool CSeqDiagramEndState::HitTest(SeqPoint point, int& transitionIndex) const
{
    transitionIndex = -1;
    return GetRect().Contains(point);
}

void CSeqDiagramEndState::DrawSelection(ISeqDiagramPainter& painter, int, int) const { DrawCorners(painter); }

void CSeqDiagramEndState::Draw(ISeqDiagramPainter& painter, int, const CModelDefinition*) const
{
    painter.Polygon(Octagon(), ISeqDiagramPainter::Fill::End);
    painter.Text("Store", TextBox(), kCentred, ISeqDiagramPainter::Ink::Normal);
}

std::unique_ptr<CSeqDiagramState> CSeqDiagramHaltState::Clone() const
{
    return std::make_unique<CSeqDiagramHaltState>(*this);
}

int CSeqDiagramHaltState::Init(int x, int y)
{
    CSeqDiagramState::Init(x, y);
    type_ = kHalt;
    return 1;
}

bool CSeqDiagramHaltState::HitTest(SeqPoint point, int& transitionIndex) const
{
    transitionIndex = -1;
    return GetRect().Contains(point);
}

// Draws the corner marks whatever index is passed, in step with HitTest, which yields no
// transition index.
void CSeqDiagramHaltState::DrawSelection(ISeqDiagramPainter& painter, int, int) const { DrawCorners(painter); }

void CSeqDiagramHaltState::Draw(ISeqDiagramPainter& painter, int, const CModelDefinition*) const
{
    painter.Polygon(Octagon(), ISeqDiagramPainter::Fill::Halt);
    painter.Text("HALT", TextBox(), kCentred, ISeqDiagramPainter::Ink::Normal);
}
