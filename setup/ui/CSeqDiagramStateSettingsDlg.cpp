/*
 * Edits one expression as text and hands it back through GetExpression, without changing any
 * model. Setup must come before the first show, when the base class loads the initial expression
 * and the event list into the controls. OK validates and may ask to continue.
 */
#include "setup/ui/CSeqDiagramStateSettingsDlg.h"

#include "grid/ui/CLexEdit.h"
#include "setup/analyzer/CEventPatternInterface.h"
#include "setup/sequencer/SeqDiagramEditRules.h"

CSeqDiagramStateSettingsDlg::CSeqDiagramStateSettingsDlg(QWidget* parent)
    : CSeqExpressionDlg("SequencerDiagramStateSettingsDlg", parent)
{
}

void CSeqDiagramStateSettingsDlg::Setup(bool store, const std::string& expression, const CModelDefinition* model,
                                        CEventPatternInterface* events, int sub)
{
    store_ = store;
    initial_ = expression;
    expression_ = expression;
    SetModel(model);
    SetEvents(store ? std::vector<std::string>{"NOTHING", "ALL"} : std::vector<std::string>{"ANYTHING"},
              events ? events->GetEventPatterns(sub) : nullptr);
}

QString CSeqDiagramStateSettingsDlg::Title() const
{
    return store_ ? QStringLiteral("Store Event Expression") : QStringLiteral("Event Expression");
}

void CSeqDiagramStateSettingsDlg::accept()
{
    Validate();
    // Checked after Validate, which has just read expression_ from the edit.
    const seqrules::OkCheck check =
        seqrules::CheckStateOk(expression_, ExpressionEdit()->GetLexArray(), GetAvailableEvents(), Model());
    if (!check.question.empty()) {
        // On No this call has already rejected the dialog, so both answers return here.
        ContinueToEdit(check.question, check.caret);
        return;
    }
    CSeqExpressionDlg::accept();
}

void CSeqDiagramStateSettingsDlg::reject()
{
    // Validate overwrites expression_ at every change, so cancelling puts the initial text back.
    expression_ = initial_;
    CSeqExpressionDlg::reject();
}
