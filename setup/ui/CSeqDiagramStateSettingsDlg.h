#pragma once
// Edits one event expression of a sequencer: a state's store qualifier
// (store mode, NOTHING and ALL offered first) or a statement's guard
// (ANYTHING first). It never touches the model: the caller reads the
// expression after OK; after Cancel the expression is the initial one.

#include "setup/ui/CSeqExpressionDlg.h"

class CEventPatternInterface;

class CSeqDiagramStateSettingsDlg : public CSeqExpressionDlg {
    Q_OBJECT
public:
    explicit CSeqDiagramStateSettingsDlg(QWidget* parent = nullptr);

    void Setup(bool store, const std::string& expression, const CModelDefinition* model,
               CEventPatternInterface* events, int sub);
    const std::string& GetExpression() const { return expression_; }
    bool IsStoreMode() const { return store_; }

    void accept() override;
    void reject() override;

protected:
    bool IsStateDialog() const override { return true; }
    QString Title() const override;

private:
    bool store_ = true;
};
