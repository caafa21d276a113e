#pragma once
// Edits the guard of one diagram transition and, on OK, writes it into the
// diagram itself: an empty guard only on the last of several transitions,
// and never a guard that takes the program past the model's event limit
// (counted on the text the edited diagram converts to; refused with the
// old guard written back).

#include "setup/ui/CSeqExpressionDlg.h"

class CEventPatternInterface;
class CSequencerDiagramInterface;

class CSeqDiagramTransitionSettingsDlg : public CSeqExpressionDlg {
    Q_OBJECT
public:
    explicit CSeqDiagramTransitionSettingsDlg(QWidget* parent = nullptr);

    void Setup(const CModelDefinition* model, CSequencerDiagramInterface* diagram, CEventPatternInterface* events,
               int sub, int sequencer, int state, int transition);
    const std::string& GetExpression() const { return expression_; }

    void accept() override;

protected:
    bool IsStateDialog() const override { return false; }
    QString Title() const override { return QStringLiteral("Event Expression"); }

private:
    CSequencerDiagramInterface* diagram_ = nullptr;
    int sub_ = 0;
    int seq_ = 0;
    int state_ = -1;
    int transition_ = -1;
};
