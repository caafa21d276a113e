#pragma once
// A state of the state diagram: a numbered state (type 0), the START state
// (1), an end state that keeps storing until the trace is full (2) or the
// HALT state (3), with its centre, its store qualifier, its sampling mode and
// its ordered transitions (the first is the If branch, later ones Elsif or
// Else). States are numbered by their index in the diagram.

#include "setup/sequencer/CSeqDiagramTransition.h"
#include "setup/sequencer/SeqDiagramPainter.h"

#include <memory>
#include <string>
#include <vector>

class CModelDefinition;

namespace plat { class Archive; }

class CSeqDiagramState {
public:
    enum Type : int { kNumbered = 0, kStart = 1, kEnd = 2, kHalt = 3 };
    static constexpr int kRadius = 25;

    CSeqDiagramState() { CSeqDiagramState::Init(0, 0); }
    CSeqDiagramState(int x, int y) { CSeqDiagramState::Init(x, y); }
    CSeqDiagramState(const CSeqDiagramState& other);   // copies the transitions too
    CSeqDiagramState& operator=(const CSeqDiagramState&) = delete;
    virtual ~CSeqDiagramState() = default;

    // A state of the type (0-3), or null.
    static std::unique_ptr<CSeqDiagramState> Create(int type, int x = 0, int y = 0);
    virtual std::unique_ptr<CSeqDiagramState> Clone() const;

    // transitionIndex -1 and true inside the state's box; otherwise (numbered
    // and START states) the first transition hit.
    virtual bool HitTest(SeqPoint point, int& transitionIndex) const;
    SeqRect GetRect() const { return {x_ - 25, y_ - 25, x_ + 25, y_ + 25}; }
    // Corner marks for transitionIndex below 0; else the transition's marks
    // (its label only when flag, the state's index, is not 0).
    virtual void DrawSelection(ISeqDiagramPainter& painter, int transitionIndex, int flag) const;
    virtual void Draw(ISeqDiagramPainter& painter, int number, const CModelDefinition* model) const;
    // Position, type, sampling mode 0 and store "ALL"; 1.
    virtual int Init(int x, int y);
    // type, x, y, store, sampling mode, transition count and transitions.
    // Throws plat::ArchiveError on a short stream or a body of another type.
    virtual void Serialize(plat::Archive& ar, int version);

    CSeqDiagramTransition* GetTransition(int i) const;
    int GetTransitionCount() const { return static_cast<int>(transitions_.size()); }
    int AddTransition(std::unique_ptr<CSeqDiagramTransition> transition);
    void InsertTransition(int index, std::unique_ptr<CSeqDiagramTransition> transition);
    void RemoveTransition(int index);
    void RemoveAllTransitions() { transitions_.clear(); }
    // Store, sampling mode, position, type and copies of the transitions.
    void Copy(const CSeqDiagramState* other);
    // Moves the centre, keeping x and y at 30 or more; delta becomes the
    // distance actually moved. 1.
    int Move(SeqPoint& delta);

    int GetType() const { return type_; }
    SeqPoint GetPosition() const { return {x_, y_}; }
    void SetPosition(SeqPoint p) { x_ = p.x; y_ = p.y; }
    const std::string& GetStoreExpression() const { return store_; }
    void SetStoreExpression(const std::string& store) { store_ = store; }
    int GetSamplingMode() const { return samplingMode_; }
    void SetSamplingMode(int mode) { samplingMode_ = mode; }

protected:
    void DrawCorners(ISeqDiagramPainter& painter) const;
    std::vector<SeqPoint> Octagon() const;
    SeqRect TextBox() const { return {x_ - 25, y_ - 8, x_ + 25, y_ + 8}; }

    std::vector<std::unique_ptr<CSeqDiagramTransition>> transitions_;
    int type_ = kNumbered;
    int x_ = 0;
    int y_ = 0;
    std::string store_ = "ALL";
    int samplingMode_ = 0;
};

class CSeqDiagramStartState : public CSeqDiagramState {
public:
    CSeqDiagramStartState() { CSeqDiagramStartState::Init(0, 0); }
    CSeqDiagramStartState(int x, int y) { CSeqDiagramStartState::Init(x, y); }
    CSeqDiagramStartState(const CSeqDiagramStartState&) = default;
    std::unique_ptr<CSeqDiagramState> Clone() const override;
    int Init(int x, int y) override;
    void Draw(ISeqDiagramPainter& painter, int number, const CModelDefinition* model) const override;
};

class CSeqDiagramEndState : public CSeqDiagramState {
public:
    CSeqDiagramEndState() { CSeqDiagramEndState::Init(0, 0); }
    CSeqDiagramEndState(int x, int y) { CSeqDiagramEndState::Init(x, y); }
    CSeqDiagramEndState(const CSeqDiagramEndState&) = default;
    std::unique_ptr<CSeqDiagramState> Clone() const override;
    int Init(int x, int y) override;
    bool HitTest(SeqPoint point, int& transitionIndex) const override;
    void DrawSelection(ISeqDiagramPainter& painter, int transitionIndex, int flag) const override;
    void Draw(ISeqDiagramPainter& painter, int number, const CModelDefinition* model) const override;
};

class CSeqDiagramHaltState : public CSeqDiagramState {
public:
    CSeqDiagramHaltState() { CSeqDiagramHaltState::Init(0, 0); }
    CSeqDiagramHaltState(int x, int y) { CSeqDiagramHaltState::Init(x, y); }
    CSeqDiagramHaltState(const CSeqDiagramHaltState&) = default;
    std::unique_ptr<CSeqDiagramState> Clone() const override;
    int Init(int x, int y) override;
    bool HitTest(SeqPoint point, int& transitionIndex) const override;
    void DrawSelection(ISeqDiagramPainter& painter, int transitionIndex, int flag) const override;
    void Draw(ISeqDiagramPainter& painter, int number, const CModelDefinition* model) const override;
};
