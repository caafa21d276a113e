#pragma once
// The state-diagram editor's and the sequencer view's way to a sequencer of
// the setup. Every operation names the sequencer by sub-setup and sequencer
// index, looks it up anew and forwards to the sequencer, its diagram or a
// state or transition of it; when anything on the way is missing the
// operation answers its neutral value and changes nothing. Holds a pointer
// to the document's setup; owns nothing.

#include "setup/sequencer/CSequencer.h"
#include "setup/sequencer/SeqDiagramPainter.h"

#include <string>

class CSeqDiagramState;
class CSeqDiagramTransition;
class CSeqStateDiagramModel;
class CSetup;

class CSequencerDiagramInterface {
public:
    explicit CSequencerDiagramInterface(CSetup* setup) : setup_(setup) {}
    virtual ~CSequencerDiagramInterface() = default;

    int TextToDiagram(int sub, int seq, int changeCode, int line);
    void Draw(int sub, int seq, ISeqDiagramPainter& painter);
    void DrawSelection(int sub, int seq, ISeqDiagramPainter& painter, int state, int transition);
    SeqDiagramObjectIndex GetLineObject(int sub, int seq, int line) const;   // (-1, -1)
    int FindLine(int sub, int seq, int state, int transition) const;          // -1
    int CountNumberedStates(int sub, int seq) const;                          // -1
    int GetTransitionCount(int sub, int seq, int state) const;                // 0
    int GetUsedEventCount(int sub, int seq) const;                            // 0
    // The distinct events of the text the diagram converts to (the program
    // text stays as it is): what an edit of the diagram would make of it.
    int GetDiagramEventCount(int sub, int seq) const;                         // -1
    SeqRect GetObjectRect(int sub, int seq, int state, int transition) const; // empty
    int HitTest(int sub, int seq, SeqPoint point, int& state, int& transition) const;   // 0
    CSeqStateDiagramModel* GetDiagram(int sub, int seq) const;
    CSeqDiagramState* GetState(int sub, int seq, int state) const;
    CSeqDiagramTransition* GetTransition(int sub, int seq, int state, int transition) const;
    SeqRect GetExtent(int sub, int seq) const;
    std::string GetStoreExpression(int sub, int seq, int state) const;
    int GetStateType(int sub, int seq, int state) const;                      // 4: no state type
    int GetStateCount(int sub, int seq) const;                                // -1
    std::uint32_t GetCount(int sub, int seq, int state, int transition) const;
    std::uint32_t GetDelay(int sub, int seq, int state, int transition) const;
    int GetDelayUnit(int sub, int seq, int state, int transition) const;      // 3
    int GetTarget(int sub, int seq, int state, int transition) const;
    int GetTargetKind(int sub, int seq, int state, int transition) const;     // 4
    std::string GetGuard(int sub, int seq, int state, int transition) const;
    int GetGuardKind(int sub, int seq, int state, int transition) const;      // 3
    int GetTriggerPosition(int sub, int seq) const;                           // 0

    // Moves every state by the delta (a state stopped at the border shrinks
    // the delta for the states after it) with its transitions' handles; the
    // number of states.
    int MoveAll(int sub, int seq, int dx, int dy);
    // Moves one state and, by half of the distance it moved, the handles of
    // the transitions that leave or enter it.
    void MoveState(int sub, int seq, int state, int dx, int dy);
    // A handle the user drags: its route becomes manual.
    void MoveHandle(int sub, int seq, int state, int transition, int dx, int dy);
    void SetStoreExpression(int sub, int seq, int state, const std::string& text);
    void SetGuard(int sub, int seq, int state, int transition, const std::string& text);

private:
    CSequencer* Sequencer(int sub, int seq) const;

    CSetup* setup_;
};
