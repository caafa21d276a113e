#pragma once
// The structured program text of one sequencer: a tree of statements, one
// per line, in the block shapes the editor keeps:
//   root sampling -> root store -> root condition (next links);
//   a condition, Elsif or Else holds its branch body as child and the
//   following Elsif, Else or Endif of its block as next; an Endif ends the
//   block;
//   a body is [trigger] [store (header of a nested state)] then a Goto (not
//   after a store), a Halt (only as the whole body) or a nested condition.
// Line i is the i-th statement in pre-order (statement, child subtree, next
// subtree). Edits refuse what would break the shapes and leave the tree
// unchanged then; they do not check the program as a whole (the sequencer
// compiles it). One level of undo and redo.

#include "setup/sequencer/CSeqStatement.h"

#include <memory>
#include <string>
#include <vector>

class CModelDefinition;

class CSeqTextModel {
public:
    // Looks the bus model up by bus type; with defaultProgram builds the
    // five-line default program.
    CSeqTextModel(int busType, int samplingMode, int timingFrequency, int triggerPosition, bool singleEvent,
                  bool defaultProgram);
    CSeqTextModel(const CSeqTextModel& other);   // deep copy, undo and redo included
    CSeqTextModel& operator=(const CSeqTextModel&) = delete;
    virtual ~CSeqTextModel();

    // Null past the end.
    CSeqStatement* GetLine(int line) const;
    int GetLineCount() const { return lineCount_; }
    int GetCounterCount() const { return counterCount_; }
    // The statement whose next or child link holds it, or null.
    CSeqStatement* GetParent(const CSeqStatement* statement) const;
    // Appends the program text; false when the tree is empty.
    bool GetProgramText(std::string& text) const;
    std::string GetListing() const;
    int GetStateCount() const;

    // Takes ownership on success; on refusal the caller keeps the statement.
    bool InsertStatement(std::unique_ptr<CSeqStatement>& statement, int line);
    bool InsertNewStatement(int kind, int line);
    bool DeleteLine(int line);
    bool Undo();
    bool Redo();
    bool CanUndo() const { return undoEnabled_ && undo_ != nullptr; }
    bool CanRedo() const { return undoEnabled_ && redo_ != nullptr; }
    void DisableUndo() { undoEnabled_ = 0; }
    void EnableUndo() { undoEnabled_ = 1; }

    void SetTriggerPosition(int position);
    int GetTriggerPosition() const { return triggerPosition_; }
    void SetTimingFrequency(int index);
    int GetTimingFrequency() const { return timingFrequency_; }
    int GetSamplingMode() const { return samplingMode_; }
    int GetBusType() const { return busType_; }
    const CModelDefinition* GetModel() const { return model_; }
    // Renames an event in every expression that parses against the names.
    void RenameEvent(const std::string& oldName, const std::string& newName, const std::vector<std::string>& names);

    // A copy of the tree, settings and counts without undo or redo copies.
    std::unique_ptr<CSeqTextModel> Snapshot() const;
    // Every statement in line order.
    std::vector<CSeqStatement*> Lines() const;

private:
    void TakeTree(const CSeqTextModel& from);
    bool Insert(CSeqStatement* s, int line);
    void FreeTree();
    static CSeqStatement* CopyTree(const CSeqStatement* root);
    static void FreeSubtree(CSeqStatement* s, int& lines, int& counters);
    CSeqStatement* BlockHeadOf(const CSeqStatement* s) const;
    int CounterLimit() const;
    void BuildDefaultProgram(bool singleEvent);

    int busType_;
    std::unique_ptr<CSeqTextModel> undo_;
    std::unique_ptr<CSeqTextModel> redo_;
    int undoEnabled_ = 1;
    int samplingMode_;
    int triggerPosition_;
    int timingFrequency_;
    const CModelDefinition* model_ = nullptr;
    int lineCount_ = 0;
    int counterCount_ = 0;
    CSeqStatement* root_ = nullptr;   // owns the whole tree
};
