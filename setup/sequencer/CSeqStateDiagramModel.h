#pragma once
// The state diagram of one sequencer: its states (index = state number,
// START at 0), drawing with automatic routes, hit testing, the consistency
// check and the stored form.

#include "setup/sequencer/CSeqDiagramState.h"

#include <memory>
#include <string>
#include <vector>

class CModelDefinition;

namespace plat { class Archive; }

class CSeqStateDiagramModel {
public:
    CSeqStateDiagramModel() = default;
    CSeqStateDiagramModel(const CSeqStateDiagramModel& other) { Copy(other); }
    CSeqStateDiagramModel& operator=(const CSeqStateDiagramModel& other)
    {
        Copy(other);
        return *this;
    }
    virtual ~CSeqStateDiagramModel() = default;

    // Appends the state and returns its index; -1 for a null state, a type
    // above 3 or a second HALT state (the caller then keeps the state).
    int AddState(std::unique_ptr<CSeqDiagramState>& state, int type);
    void RemoveAll();
    void Copy(const CSeqStateDiagramModel& other);

    CSeqDiagramState* GetState(int i) const;
    int GetStateCount() const { return static_cast<int>(states_.size()); }
    // States of type 0 or 1.
    int CountNumberedStates() const;
    bool HitTest(SeqPoint point, int& stateIndex, int& transitionIndex) const;
    SeqRect GetExtent() const;

    // Routes every transition, draws states, curves and labels (the labels
    // name the trigger position's text for trigger transitions).
    void Draw(ISeqDiagramPainter& painter, int triggerPosition, const CModelDefinition* model);
    void DrawSelection(ISeqDiagramPainter& painter, int stateIndex, int transitionIndex) const;
    // Only the routes (control points, ends, label boxes), as drawing does.
    void Route();

    void RenameEvent(const std::string& oldName, const std::string& newName, const std::vector<std::string>& names);
    // 1 when consistent; 0 with the message of the first state that fails.
    int CheckTransitions(std::string& message) const;

    // The stored form of the version (1 to 4). Reading replaces the diagram
    // only when the whole record is sound: a short stream, a state type
    // outside 0-3 or a transition target outside the state list raises
    // plat::ArchiveError and leaves the diagram unchanged.
    void Serialize(plat::Archive& ar, int version);

    // The label of a transition of the state with the given number.
    static std::string TransitionLabel(const CSeqDiagramTransition& t, int stateNumber, int transitionIndex,
                                       int triggerPosition, const CModelDefinition* model);

    const std::vector<std::string>& GetNames() const { return names_; }
    int GetHaltPresent() const { return haltPresent_; }
    int GetEndStateCount() const { return endStateCount_; }

private:
    void RouteState(int s, int& forward, int& backward);

    std::vector<std::string> names_;
    std::vector<std::unique_ptr<CSeqDiagramState>> states_;
    int haltPresent_ = 0;
    int forwardTotal_ = 0;
    int endStateCount_ = 0;
    int backwardTotal_ = 0;
    int spare_ = 50;
};
