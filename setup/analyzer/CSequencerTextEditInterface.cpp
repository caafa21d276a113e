#include "setup/analyzer/CSequencerTextEditInterface.h"

#include "setup/analyzer/CSetup.h"
#include "setup/sequencer/CSeqStatement.h"
#include "setup/sequencer/CSeqTextModel.h"
#include "setup/sequencer/CSequencer.h"

CSequencer* CSequencerTextEditInterface::Sequencer(int sub, int seq) const
{
    return setup_ ? setup_->GetSequencer(sub, seq) : nullptr;
}

CSequencer* CSequencerTextEditInterface::Editable(int sub, int seq) const
{
    return seq == 0 ? nullptr : Sequencer(sub, seq);
}

unsigned CSequencerTextEditInterface::LineDepth(const CSeqTextModel& model, const CSeqStatement* statement)
{
    unsigned depth = 0;
    for (const CSeqStatement* s = statement; s;) {
        const CSeqStatement* parent = model.GetParent(s);
        if (parent && parent->GetChild() == s)
            ++depth;
        s = parent;
    }
    return depth;
}

void CSequencerTextEditInterface::SetSingleEventExpression(int sub, int seq, const std::string& expression)
{
    if (seq != 0)
        return;
    if (CSequencer* q = Sequencer(sub, 0))
        q->SetSingleEventExpression(expression);
}

int CSequencerTextEditInterface::DiagramToText(int sub, int seq)
{
    CSequencer* q = Sequencer(sub, seq);
    return q && q->DiagramToText(true) ? 1 : 0;
}

int CSequencerTextEditInterface::DeleteLine(int sub, int seq, int line)
{
    CSequencer* q = Editable(sub, seq);
    CSeqTextModel* m = q ? q->GetTextModel() : nullptr;
    if (!m || line <= 1 || line >= m->GetLineCount())
        return 0;
    return m->DeleteLine(line) ? 1 : 0;
}

int CSequencerTextEditInterface::CheckProgram(int sub, int seq, const std::string& text)
{
    CSequencer* q = Sequencer(sub, seq);
    return q && q->CheckProgram(text) ? 1 : 0;
}

int CSequencerTextEditInterface::GetInsertableStatements(int sub, int seq, std::vector<int>* list, int line)
{
    CSequencer* q = Sequencer(sub, seq);
    if (!q || !list)
        return 0;
    q->GetInsertableStatements(*list, line);
    return static_cast<int>(list->size());
}

std::string CSequencerTextEditInterface::GetSequencerName(int sub, int seq) const
{
    CSequencer* q = Sequencer(sub, seq);
    return q ? q->GetName() : std::string();
}

int CSequencerTextEditInterface::CountProgramStates(int sub, int seq) const
{
    CSequencer* q = Sequencer(sub, seq);
    return q ? q->CountProgramStates() : 0;
}

int CSequencerTextEditInterface::GetSequencerCount(int sub) const
{
    CSubSetup* s = setup_ ? setup_->GetSubSetup(sub) : nullptr;
    return s ? s->GetSequencerCount() : 0;
}

std::string CSequencerTextEditInterface::GetProgramText(int sub, int seq) const
{
    CSequencer* q = Sequencer(sub, seq);
    if (!q)
        return {};
    return seq == 0 ? q->GetText() : q->GetListing();
}

std::string CSequencerTextEditInterface::GetText(int sub, int seq) const
{
    CSequencer* q = Sequencer(sub, seq);
    return q ? q->GetText() : std::string();
}

int CSequencerTextEditInterface::GetSamplingMode(int sub) const
{
    CSubSetup* s = setup_ ? setup_->GetSubSetup(sub) : nullptr;
    return s ? s->GetSamplingMode() : 0;
}

CSeqTextModel* CSequencerTextEditInterface::GetTextModel(int sub, int seq) const
{
    CSequencer* q = Sequencer(sub, seq);
    return q ? q->GetTextModel() : nullptr;
}

CSeqStatement* CSequencerTextEditInterface::GetLineStatement(int sub, int seq, int line) const
{
    CSequencer* q = Editable(sub, seq);
    CSeqTextModel* m = q ? q->GetTextModel() : nullptr;
    return m ? m->GetLine(line) : nullptr;
}

std::string CSequencerTextEditInterface::GetLineText(int sub, int seq, int line) const
{
    CSeqStatement* s = GetLineStatement(sub, seq, line);
    if (!s)
        return {};
    return s->GetText(LineDepth(*GetTextModel(sub, seq), s), setup_->GetModelDefinition());
}

int CSequencerTextEditInterface::GetLineType(int sub, int seq, int line) const
{
    CSeqStatement* s = GetLineStatement(sub, seq, line);
    return s ? s->GetType() : 12;
}

int CSequencerTextEditInterface::GetTimingFrequency(int sub, int seq) const
{
    CSequencer* q = Sequencer(sub, seq);
    return q ? q->GetTimingFrequency() : 14;
}

int CSequencerTextEditInterface::InsertStatement(int sub, int seq, int type, int line)
{
    CSequencer* q = Editable(sub, seq);
    CSeqTextModel* m = q ? q->GetTextModel() : nullptr;
    if (!m || line <= 1)
        return 0;
    const int count = m->GetLineCount();
    const CSeqStatement* last = m->GetLine(count - 1);
    const bool atEndAfterStore = line == count && last && last->GetType() == kSeqStore;
    if (line > count || (line == count && !atEndAfterStore))
        return 0;
    return m->InsertNewStatement(type, line) ? 1 : 0;
}

int CSequencerTextEditInterface::CanRedo(int sub, int seq) const
{
    CSequencer* q = Editable(sub, seq);
    return q && q->CanRedo() ? 1 : 0;
}

int CSequencerTextEditInterface::CanUndo(int sub, int seq) const
{
    CSequencer* q = Editable(sub, seq);
    return q && q->CanUndo() ? 1 : 0;
}

int CSequencerTextEditInterface::Redo(int sub, int seq)
{
    CSequencer* q = Editable(sub, seq);
    return q && q->Redo() ? 1 : 0;
}

int CSequencerTextEditInterface::Undo(int sub, int seq)
{
    CSequencer* q = Editable(sub, seq);
    return q && q->Undo() ? 1 : 0;
}

void CSequencerTextEditInterface::SetTimingFrequency(int sub, int seq, int index)
{
    if (CSequencer* q = Sequencer(sub, seq))
        q->SetTimingFrequency(index);
}

void CSequencerTextEditInterface::SetTriggerPosition(int sub, int seq, int position)
{
    if (CSequencer* q = Sequencer(sub, seq))
        q->SetTriggerPosition(position);
}
