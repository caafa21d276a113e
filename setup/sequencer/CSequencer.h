#pragma once
// One trigger sequencer of an analyzer sub-setup: its name and settings and
// its program in two editable forms kept in step, the structured text
// (master) and the state diagram, plus the compiled hardware form computed
// from the text on every request.

#include "setup/sequencer/CSeqStateDiagramModel.h"
#include "setup/sequencer/CSeqSyntaxCheckAndCompile.h"
#include "setup/sequencer/CSeqTextModel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CEventPattern;
class CModelDefinition;
class ISequencerOwner;

namespace plat { class Archive; }

// The remembered layout of one diagram transition and one diagram state.
struct SeqTransitionPos {
    int manual = 0;
    int x = 0;
    int y = 0;
};
struct SeqStatePos {
    int x = 0;
    int y = 0;
    int endState = 0;   // one of the state's transitions reaches an end state
    int endX = 0;
    int endY = 0;
    std::vector<SeqTransitionPos> transitions;
};
// What a text line stands for in the diagram.
struct SeqDiagramObjectIndex {
    std::int32_t state = -1;
    std::int32_t transition = -1;   // -1: the state itself
    bool operator==(const SeqDiagramObjectIndex&) const = default;
};

class CSequencer {
public:
    static constexpr int kNoBus = 200;
    static constexpr std::uint32_t kVersion = 4;
    // Text-to-diagram change codes of the text editor.
    enum Change : int {
        kParameterChanged = 0,
        kStoreBeforeConditionDeleted = 1,
        kInsertedStatesGrew = 2,
        kDeletedStatesFell = 3,
        kConditionDeletedStatesFell = 4,
        kInsertedSameStates = 5,
        kDeletedSameStates = 6,
    };

    explicit CSequencer(ISequencerOwner* owner = nullptr);
    // A new sequencer with the default program and its diagram.
    CSequencer(ISequencerOwner* owner, int busType, int samplingMode, const std::string& name, bool singleEvent);
    // A copy for a (new) owner; a single-event source becomes a free program
    // unless keepSingleEvent.
    CSequencer(const CSequencer& source, ISequencerOwner* owner, bool keepSingleEvent);
    CSequencer(const CSequencer&) = delete;
    CSequencer& operator=(const CSequencer&) = delete;
    virtual ~CSequencer();

    void SetOwner(ISequencerOwner* owner);
    ISequencerOwner* GetOwner() const { return owner_; }

    bool CheckProgram(const std::string& text);
    std::string GetText() const;
    std::string GetListing() const;
    // Reads the program from its lines; refused for a single-event sequencer.
    bool SetProgramText(const std::vector<std::string>& lines);

    // Number of compiled states (0 when the program does not compile), the
    // image and the store-qualified flag.
    int Compile(std::size_t& size, std::vector<std::uint8_t>& image, int& storeQualified);
    // Size 0 when the program does not compile, has no counters, or a delay
    // does not fit 32 bits at the clock period (picoseconds; 0 fails).
    void GetCounterBlock(std::size_t& size, std::vector<std::uint32_t>& words, std::uint32_t clockPeriod);
    CEventPattern* GetUsedEvent(int variable);
    int GetUsedEventCount();
    // Count and Delay counters of the program (0 when it does not compile).
    int GetCounterCount();
    int IsEventUsed(const CEventPattern* pattern);
    int CountProgramStates() const;
    void GetInsertableStatements(std::vector<int>& kinds, int line) const;

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    int GetTimingFrequency() const { return timingFrequency_; }
    void SetTimingFrequency(int index);
    int GetTriggerPosition() const { return triggerPosition_; }
    void SetTriggerPosition(int position);
    void SetSingleEventExpression(const std::string& text);
    bool IsSingleEvent() const { return singleEvent_ != 0; }
    int GetSamplingMode() const { return samplingMode_; }
    int GetBusType() const { return busType_; }
    std::uint32_t GetReservedWord() const { return reserved_; }

    bool DiagramToText(bool showMessages);
    // The distinct events of the program the diagram converts to, counted
    // on a text built aside (the program text stays); -1 when the diagram
    // does not convert to statements.
    int GetDiagramEventCount();
    bool TextToDiagram(int changeCode, int line);

    SeqDiagramObjectIndex GetLineObject(int line) const;
    int FindLine(int state, int transition) const;
    const std::vector<SeqDiagramObjectIndex>& GetLineObjects() const { return lineObjects_; }
    void RenameEvent(const std::string& oldName, const std::string& newName, const std::vector<std::string>* names);

    void SaveDiagramUndo();
    bool Undo();
    bool Redo();
    bool CanUndo() const;
    bool CanRedo() const;

    // Writes version 4; reads versions 1 to 4. A short stream or an unknown
    // version raises plat::ArchiveError and leaves the sequencer unchanged.
    void Serialize(plat::Archive& ar);

    CSeqTextModel* GetTextModel() const { return text_.get(); }
    CSeqStateDiagramModel* GetDiagram() const { return diagram_.get(); }
    const std::vector<SeqStatePos>& GetSavedLayout() const { return layout_; }

private:
    const std::vector<CEventPattern*>* Patterns() const;
    std::unique_ptr<CSeqTextModel> NewTextModel() const;
    bool ReadProgram(const std::string& text);
    // The diagram as a new text model and its text; false (with the message
    // when asked) when it does not convert or (with compile) not compile.
    bool ConvertDiagram(std::unique_ptr<CSeqTextModel>& model, std::string& text, std::string* message, bool compile);
    bool ConvertState(CSeqTextModel& model, int s, int from, int& line, std::vector<int>& numbers);
    bool BuildDiagram(CSeqStateDiagramModel& diagram, std::vector<SeqDiagramObjectIndex>& objects) const;
    void TakeLayout();
    void ApplyLayout();
    bool CompileText(const std::string& text, CSeqSyntaxCheckAndCompile& compiler, int& trigger, int& sampling) const;

    ISequencerOwner* owner_ = nullptr;
    int singleEvent_ = 0;
    std::unique_ptr<CSeqTextModel> text_;
    std::unique_ptr<CSeqStateDiagramModel> diagram_;
    CSeqSyntaxCheckAndCompile compiler_;
    int samplingMode_ = 0;
    int timingFrequency_ = 0;
    int triggerPosition_ = 50;
    std::uint32_t reserved_ = 1;
    std::string name_;
    const CModelDefinition* model_ = nullptr;
    int busType_ = kNoBus;
    std::vector<SeqStatePos> layout_;
    std::vector<SeqDiagramObjectIndex> lineObjects_;
    std::unique_ptr<CSeqStateDiagramModel> diagramUndo_;
    std::unique_ptr<CSeqStateDiagramModel> diagramRedo_;
};
