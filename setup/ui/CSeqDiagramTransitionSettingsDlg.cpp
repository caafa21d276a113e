/*
 * Edits the guard of one transition, named by sub-setup, sequencer, state and transition index,
 * and writes it to the diagram on OK. Setup reads the guard and must come before the first show;
 * the diagram pointer must stay valid until the dialog closes.
 */
#include "setup/ui/CSeqDiagramTransitionSettingsDlg.h"

#include "grid/ui/CLexEdit.h"
#include "setup/analyzer/CEventPatternInterface.h"
#include "setup/analyzer/CSequencerDiagramInterface.h"
#include "setup/sequencer/SeqDiagramEditRules.h"

CSeqDiagramTransitionSettingsDlg::CSeqDiagramTransitionSettingsDlg(QWidget* parent)
    : CSeqExpressionDlg("SeqDiagramTransitionSettingsDlg", parent)
{
}

void CSeqDiagramTransitionSettingsDlg::Setup(const CModelDefinition* model, CSequencerDiagramInterface* diagram,
                                             CEventPatternInterface* events, int sub, int sequencer, int state,
                                             int transition)
{
    diagram_ = diagram;
    sub_ = sub;
    seq_ = sequencer;
    state_ = state;
    transition_ = transition;
    SetModel(model);
    initial_ = diagram ? diagram->GetGuard(sub, sequencer, state, transition) : std::string();
    expression_ = initial_;
    SetEvents({"ANYTHING"}, events ? events->GetEventPatterns(sub) : nullptr);
}

void CSeqDiagramTransitionSettingsDlg::accept()
{
    // Without a diagram there is nowhere to write the guard, so OK acts as Cancel.
    if (!diagram_) {
        reject();
        return;
    }
    Validate();
    const std::string old = diagram_->GetGuard(sub_, seq_, state_, transition_);
    const seqrules::OkCheck check =
        seqrules::CheckTransitionOk(expression_, ExpressionEdit()->GetLexArray(), GetAvailableEvents(), Model(),
                                    transition_, diagram_->GetTransitionCount(sub_, seq_, state_));
    if (!check.question.empty()) {
        ContinueToEdit(check.question, check.caret);
        return;
    }
    // An unchanged guard closes the dialog before the event limit is tested, so a program already
    // past the limit does not hold it open.
    if (expression_ == old) {
        CSeqExpressionDlg::accept();
        return;
    }
    // The guard is written first because the count is taken from the diagram. If the limit is
    // exceeded, the old guard goes back before the question is asked, so either answer leaves the
    // diagram as it was.
    diagram_->SetGuard(sub_, seq_, state_, transition_, expression_);
    // Counted on the text the edited diagram makes, not on the program
    // text, which does not hold the edit yet.
    if (seqrules::ExceedsEventLimit(diagram_->GetDiagramEventCount(sub_, seq_), Model())) {
        diagram_->SetGuard(sub_, seq_, state_, transition_, old);
        // The -1 leaves the caret where it is, as no single token is to blame.
        ContinueToEdit(seqrules::EventLimitQuestion(seqrules::MaxEvents(Model())), -1);
        return;
    }
    CSeqExpressionDlg::accept();
}
