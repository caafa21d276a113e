#include "setup/analyzer/CSequencerDiagramInterface.h"

#include "setup/analyzer/CSetup.h"
#include "setup/sequencer/CSeqDiagramState.h"
#include "setup/sequencer/CSeqDiagramTransition.h"
#include "setup/sequencer/CSeqStateDiagramModel.h"

CSequencer* CSequencerDiagramInterface::Sequencer(int sub, int seq) const
{
    return setup_ ? setup_->GetSequencer(sub, seq) : nullptr;
}

int CSequencerDiagramInterface::TextToDiagram(int sub, int seq, int changeCode, int line)
{
    CSequencer* q = Sequencer(sub, seq);
    return q && q->TextToDiagram(changeCode, line) ? 1 : 0;
}

void CSequencerDiagramInterface::Draw(int sub, int seq, ISeqDiagramPainter& painter)
{
    if (CSeqStateDiagramModel* d = GetDiagram(sub, seq))
        d->Draw(painter, Sequencer(sub, seq)->GetTriggerPosition(), setup_->GetModelDefinition());
}

void CSequencerDiagramInterface::DrawSelection(int sub, int seq, ISeqDiagramPainter& painter, int state,
                                               int transition)
{
    if (CSeqStateDiagramModel* d = GetDiagram(sub, seq))
        d->DrawSelection(painter, state, transition);
}

SeqDiagramObjectIndex CSequencerDiagramInterface::GetLineObject(int sub, int seq, int line) const
{
    CSequencer* q = Sequencer(sub, seq);
    return q ? q->GetLineObject(line) : SeqDiagramObjectIndex{};
}

int CSequencerDiagramInterface::FindLine(int sub, int seq, int state, int transition) const
{
    CSequencer* q = Sequencer(sub, seq);
    return q ? q->FindLine(state, transition) : -1;
}

int CSequencerDiagramInterface::CountNumberedStates(int sub, int seq) const
{
    CSeqStateDiagramModel* d = GetDiagram(sub, seq);
    return d ? d->CountNumberedStates() : -1;
}

int CSequencerDiagramInterface::GetTransitionCount(int sub, int seq, int state) const
{
    CSeqDiagramState* s = GetState(sub, seq, state);
    return s ? s->GetTransitionCount() : 0;
}

int CSequencerDiagramInterface::GetUsedEventCount(int sub, int seq) const
{
    CSequencer* q = Sequencer(sub, seq);
    return q ? q->GetUsedEventCount() : 0;
}

int CSequencerDiagramInterface::GetDiagramEventCount(int sub, int seq) const
{
    CSequencer* q = Sequencer(sub, seq);
    return q ? q->GetDiagramEventCount() : -1;
}

SeqRect CSequencerDiagramInterface::GetObjectRect(int sub, int seq, int state, int transition) const
{
    CSeqDiagramState* s = GetState(sub, seq, state);
    if (!s)
        return {};
    if (transition < 0)
        return s->GetRect();
    CSeqDiagramTransition* t = s->GetTransition(transition);
    return t ? t->GetHandleRect() : SeqRect{};
}

int CSequencerDiagramInterface::HitTest(int sub, int seq, SeqPoint point, int& state, int& transition) const
{
    CSeqStateDiagramModel* d = GetDiagram(sub, seq);
    return d && d->HitTest(point, state, transition) ? 1 : 0;
}

CSeqStateDiagramModel* CSequencerDiagramInterface::GetDiagram(int sub, int seq) const
{
    CSequencer* q = Sequencer(sub, seq);
    return q ? q->GetDiagram() : nullptr;
}

CSeqDiagramState* CSequencerDiagramInterface::GetState(int sub, int seq, int state) const
{
    CSeqStateDiagramModel* d = state >= 0 ? GetDiagram(sub, seq) : nullptr;
    return d ? d->GetState(state) : nullptr;
}

CSeqDiagramTransition* CSequencerDiagramInterface::GetTransition(int sub, int seq, int state, int transition) const
{
    CSeqDiagramState* s = transition >= 0 ? GetState(sub, seq, state) : nullptr;
    return s ? s->GetTransition(transition) : nullptr;
}

SeqRect CSequencerDiagramInterface::GetExtent(int sub, int seq) const
{
    CSeqStateDiagramModel* d = GetDiagram(sub, seq);
    return d ? d->GetExtent() : SeqRect{};
}

std::string CSequencerDiagramInterface::GetStoreExpression(int sub, int seq, int state) const
{
    CSeqDiagramState* s = GetState(sub, seq, state);
    return s ? s->GetStoreExpression() : std::string();
}

int CSequencerDiagramInterface::GetStateType(int sub, int seq, int state) const
{
    CSeqDiagramState* s = GetState(sub, seq, state);
    return s ? s->GetType() : 4;
}

int CSequencerDiagramInterface::GetStateCount(int sub, int seq) const
{
    CSeqStateDiagramModel* d = GetDiagram(sub, seq);
    return d ? d->GetStateCount() : -1;
}

std::uint32_t CSequencerDiagramInterface::GetCount(int sub, int seq, int state, int transition) const
{
    CSeqDiagramTransition* t = GetTransition(sub, seq, state, transition);
    return t ? t->GetCount() : 0;
}

std::uint32_t CSequencerDiagramInterface::GetDelay(int sub, int seq, int state, int transition) const
{
    CSeqDiagramTransition* t = GetTransition(sub, seq, state, transition);
    return t ? t->GetDelay() : 0;
}

int CSequencerDiagramInterface::GetDelayUnit(int sub, int seq, int state, int transition) const
{
    CSeqDiagramTransition* t = GetTransition(sub, seq, state, transition);
    return t ? t->GetDelayUnit() : 3;
}

int CSequencerDiagramInterface::GetTarget(int sub, int seq, int state, int transition) const
{
    CSeqDiagramTransition* t = GetTransition(sub, seq, state, transition);
    return t ? t->GetTarget() : 0;
}

int CSequencerDiagramInterface::GetTargetKind(int sub, int seq, int state, int transition) const
{
    CSeqDiagramTransition* t = GetTransition(sub, seq, state, transition);
    return t ? t->GetTargetKind() : 4;
}

std::string CSequencerDiagramInterface::GetGuard(int sub, int seq, int state, int transition) const
{
    CSeqDiagramTransition* t = GetTransition(sub, seq, state, transition);
    return t ? t->GetGuard() : std::string();
}

int CSequencerDiagramInterface::GetGuardKind(int sub, int seq, int state, int transition) const
{
    CSeqDiagramTransition* t = GetTransition(sub, seq, state, transition);
    return t ? t->GetGuardKind() : 3;
}

int CSequencerDiagramInterface::GetTriggerPosition(int sub, int seq) const
{
    CSequencer* q = Sequencer(sub, seq);
    return q ? q->GetTriggerPosition() : 0;
}

int CSequencerDiagramInterface::MoveAll(int sub, int seq, int dx, int dy)
{
    CSeqStateDiagramModel* d = GetDiagram(sub, seq);
    if (!d)
        return 0;
    SeqPoint delta{dx, dy};
    for (int i = 0; i < d->GetStateCount(); ++i) {
        CSeqDiagramState* s = d->GetState(i);
        s->Move(delta);
        for (int t = 0; t < s->GetTransitionCount(); ++t)
            s->GetTransition(t)->MoveHandle(delta.x, delta.y, 0);
    }
    return d->GetStateCount();
}

void CSequencerDiagramInterface::MoveState(int sub, int seq, int state, int dx, int dy)
{
    CSeqDiagramState* moved = GetState(sub, seq, state);
    if (!moved)
        return;
    SeqPoint delta{dx, dy};
    moved->Move(delta);
    const int hx = delta.x / 2;
    const int hy = delta.y / 2;
    CSeqStateDiagramModel* d = GetDiagram(sub, seq);
    const int numbered = d->CountNumberedStates();
    for (int i = 0; i < numbered && i < d->GetStateCount(); ++i) {
        CSeqDiagramState* s = d->GetState(i);
        for (int t = 0; t < s->GetTransitionCount(); ++t) {
            CSeqDiagramTransition* tr = s->GetTransition(t);
            if (i == state || tr->GetTarget() == state)
                tr->MoveHandle(hx, hy, 0);
        }
    }
}

void CSequencerDiagramInterface::MoveHandle(int sub, int seq, int state, int transition, int dx, int dy)
{
    if (CSeqDiagramTransition* t = GetTransition(sub, seq, state, transition))
        t->MoveHandle(dx, dy, 1);
}

void CSequencerDiagramInterface::SetStoreExpression(int sub, int seq, int state, const std::string& text)
{
    if (CSeqDiagramState* s = GetState(sub, seq, state))
        s->SetStoreExpression(text);
}

void CSequencerDiagramInterface::SetGuard(int sub, int seq, int state, int transition, const std::string& text)
{
    if (CSeqDiagramTransition* t = GetTransition(sub, seq, state, transition))
        t->SetGuard(text);
}
