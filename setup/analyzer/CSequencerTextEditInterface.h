#pragma once
// The sequencer text editor's, the sequencer view's and the event editors'
// way to a sequencer of the setup, named by sub-setup and sequencer index
// and looked up anew on every call. Sequencer 0 of a sub-setup (the
// single-event sequencer) is not edited as text: the line and undo
// operations answer their neutral value for it. A missing sub-setup or
// sequencer gives the neutral value and changes nothing. Holds a pointer to
// the document's setup; owns nothing.

#include <string>
#include <vector>

class CSeqStatement;
class CSeqTextModel;
class CSequencer;
class CSetup;

class CSequencerTextEditInterface {
public:
    explicit CSequencerTextEditInterface(CSetup* setup) : setup_(setup) {}
    virtual ~CSequencerTextEditInterface() = default;

    // Only sequencer 0 takes the expression; other indexes do nothing.
    void SetSingleEventExpression(int sub, int seq, const std::string& expression);
    int DiagramToText(int sub, int seq);
    // Lines 0 and 1 (sampling and store) and lines past the program stay.
    int DeleteLine(int sub, int seq, int line);
    int CheckProgram(int sub, int seq, const std::string& text);
    // The statement kinds that may go in at the line; their number.
    int GetInsertableStatements(int sub, int seq, std::vector<int>* list, int line);
    std::string GetSequencerName(int sub, int seq) const;
    int CountProgramStates(int sub, int seq) const;
    int GetSequencerCount(int sub) const;
    // Sequencer 0 its program text, the others their listing.
    std::string GetProgramText(int sub, int seq) const;
    std::string GetText(int sub, int seq) const;
    int GetSamplingMode(int sub) const;
    CSeqTextModel* GetTextModel(int sub, int seq) const;
    CSeqStatement* GetLineStatement(int sub, int seq, int line) const;
    // The line as the listing shows it, indented to its depth in the program.
    std::string GetLineText(int sub, int seq, int line) const;
    int GetLineType(int sub, int seq, int line) const;      // 12 when there is no line
    int GetTimingFrequency(int sub, int seq) const;         // 14 when there is no sequencer
    // A new statement at a line above 1 and inside the program, or at its
    // end when the last line is a Store.
    int InsertStatement(int sub, int seq, int type, int line);
    int CanRedo(int sub, int seq) const;
    int CanUndo(int sub, int seq) const;
    int Redo(int sub, int seq);
    int Undo(int sub, int seq);
    void SetTimingFrequency(int sub, int seq, int index);
    void SetTriggerPosition(int sub, int seq, int position);

    // The nesting depth of a statement of the model (0 for the top level).
    static unsigned LineDepth(const CSeqTextModel& model, const CSeqStatement* statement);

private:
    CSequencer* Sequencer(int sub, int seq) const;
    // A sequencer other than sequencer 0, or null.
    CSequencer* Editable(int sub, int seq) const;

    CSetup* setup_;
};
