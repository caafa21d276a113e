/*
 * Hit-tests and drags the handle and label of one diagram transition, and reads or writes its
 * stored form. The handle is derived from the control point, so moving that point moves the
 * clickable square with it. Loading works on a copy that replaces the object at the end.
 */
#include "setup/sequencer/CSeqDiagramTransition.h"

#include "platform/Archive.h"

#include <algorithm>

namespace {

void Point(plat::Archive& ar, SeqPoint& p)
{
    std::int32_t x = p.x, y = p.y;
    if (ar.IsStoring()) {
        ar << x << y;
    } else {
        ar >> x >> y;
        p = {x, y};
    }
}

template <class T>
void Word(plat::Archive& ar, T& v)
{
    if (ar.IsStoring()) {
        ar << static_cast<std::uint32_t>(v);
    } else {
        std::uint32_t w = 0;
        ar >> w;
        v = static_cast<T>(w);
    }
}

} // namespace

SeqRect CSeqDiagramTransition::GetHandleRect() const
{
    return {control_.x - 15, control_.y - 15, control_.x + 15, control_.y + 15};
}

bool CSeqDiagramTransition::HitTest(SeqPoint point) const
{
    return labelRect_.Contains(point) || GetHandleRect().Contains(point);
}

void CSeqDiagramTransition::MoveHandle(int dx, int dy, int manual)
{
    control_.x = std::max(control_.x + dx, 5);
    control_.y = std::max(control_.y + dy, 5);
    if (manual)
        manual_ = 1;
}

void CSeqDiagramTransition::Serialize(plat::Archive& ar, int version)
{
    // An archive error thrown halfway leaves this object untouched, because only the copy has
    // changed by then.
    CSeqDiagramTransition t = *this;
    if (ar.IsStoring())
        ar << t.label_;
    else
        ar >> t.label_;
    Word(ar, t.labelFormat_);
    Word(ar, t.ordinal_);
    // The rectangle is stored as right, left, bottom, top; another order here would misread
    // existing files.
    Word(ar, t.labelRect_.right);
    Word(ar, t.labelRect_.left);
    Word(ar, t.labelRect_.bottom);
    Word(ar, t.labelRect_.top);
    Word(ar, t.target_);
    Word(ar, t.targetKind_);
    if (ar.IsStoring())
        ar << t.guard_;
    else
        ar >> t.guard_;
    Word(ar, t.guardKind_);
    Word(ar, t.count_);
    Word(ar, t.delay_);
    Word(ar, t.delayUnit_);
    Word(ar, t.trigger_);
    if (version >= 3) {
        Point(ar, t.start_);
        Point(ar, t.end_);
        Word(ar, t.manual_);
        // Only a dragged control point is stored; an automatic one is reset on loading and has to
        // come from routing again.
        if (t.manual_)
            Point(ar, t.control_);
        else if (ar.IsLoading())
            t.control_ = {};
    } else if (ar.IsLoading()) {
        t.start_ = t.end_ = t.control_ = {};
        t.manual_ = 0;
    }
    if (ar.IsLoading())
        *this = t;
}
