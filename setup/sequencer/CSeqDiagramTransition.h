#pragma once
// A guarded transition of the state diagram: its target, guard (If, Count
// or Delay), trigger flag, and its route: start point on the source state,
// control point (the curve's middle and the label's anchor) and end point on
// the target, placed automatically unless the user has dragged the control
// point (manual route).

#include "setup/sequencer/SeqDiagramPainter.h"

#include <cstdint>
#include <string>

namespace plat { class Archive; }

class CSeqDiagramTransition {
public:
    // Target kinds: the type of the state the transition leads to.
    enum TargetKind : int { kToNumbered = 0, kToEnd = 2, kToHalt = 3, kFromStart = 4 };
    // Guard kinds.
    enum GuardKind : int { kGuardIf = 0, kGuardCount = 1, kGuardDelay = 2 };
    static constexpr int kNoDelay = 3;

    CSeqDiagramTransition() = default;
    CSeqDiagramTransition(const CSeqDiagramTransition&) = default;
    CSeqDiagramTransition& operator=(const CSeqDiagramTransition&) = default;
    virtual ~CSeqDiagramTransition() = default;

    SeqRect GetHandleRect() const;
    // In the label rectangle or the handle rectangle.
    bool HitTest(SeqPoint point) const;
    // Moves the control point, keeping each coordinate at 5 or more; a
    // non-zero manual marks the route as dragged.
    void MoveHandle(int dx, int dy, int manual);

    const std::string& GetGuard() const { return guard_; }
    void SetGuard(const std::string& guard) { guard_ = guard; }
    int GetTarget() const { return target_; }
    void SetTarget(int target) { target_ = target; }
    int GetTargetKind() const { return targetKind_; }
    void SetTargetKind(int kind) { targetKind_ = kind; }
    int GetGuardKind() const { return guardKind_; }
    void SetGuardKind(int kind) { guardKind_ = kind; }
    std::uint32_t GetCount() const { return count_; }
    void SetCount(std::uint32_t count) { count_ = count; }
    std::uint32_t GetDelay() const { return delay_; }
    void SetDelay(std::uint32_t delay) { delay_ = delay; }
    int GetDelayUnit() const { return delayUnit_; }
    void SetDelayUnit(int unit) { delayUnit_ = unit; }
    int GetTrigger() const { return trigger_; }
    void SetTrigger(int trigger) { trigger_ = trigger; }
    int GetManualRoute() const { return manual_; }
    void SetManualRoute(int manual) { manual_ = manual; }
    SeqPoint GetControlPoint() const { return control_; }
    void SetControlPoint(SeqPoint p) { control_ = p; }
    SeqPoint GetStartPoint() const { return start_; }
    void SetStartPoint(SeqPoint p) { start_ = p; }
    SeqPoint GetEndPoint() const { return end_; }
    void SetEndPoint(SeqPoint p) { end_ = p; }
    // Where the curve ends and the arrow begins (set by the routing).
    SeqPoint GetArrowBase() const { return arrowBase_; }
    void SetArrowBase(SeqPoint p) { arrowBase_ = p; }
    const std::string& GetLabel() const { return label_; }
    void SetLabel(const std::string& label) { label_ = label; }
    std::uint32_t GetLabelFormat() const { return labelFormat_; }
    const SeqRect& GetLabelRect() const { return labelRect_; }
    void SetLabelRect(const SeqRect& rect) { labelRect_ = rect; }
    int GetOrdinal() const { return ordinal_; }
    void SetOrdinal(int ordinal) { ordinal_ = ordinal; }

    // The body of the stored form; items from the start point on exist from
    // version 3. Throws plat::ArchiveError when the stream ends early.
    void Serialize(plat::Archive& ar, int version);

private:
    int manual_ = 0;
    SeqPoint control_;
    SeqPoint start_;
    SeqPoint end_;
    int delayUnit_ = kNoDelay;
    std::string label_;
    std::uint32_t labelFormat_ = kSeqTextNoClip;
    SeqRect labelRect_;
    int targetKind_ = kFromStart;
    int ordinal_ = 0;
    int target_ = 0;
    std::string guard_;
    int trigger_ = 0;
    std::uint32_t count_ = 1;
    std::uint32_t delay_ = 1;
    int guardKind_ = kGuardIf;
    SeqPoint arrowBase_;
};
