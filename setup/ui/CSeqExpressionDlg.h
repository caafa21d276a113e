#pragma once
// The shared design of the sequencer's two expression dialogs: the list of
// available events (the dialog's fixed keywords, then the sub-setup's
// events from the second on), the token edit of the expression, the
// operator and editing buttons and the red note that every change
// validates. The state and transition dialogs add their set-up and OK.

#include "setup/ui/CResizableDialog.h"

#include <QColor>

#include <array>
#include <memory>
#include <string>
#include <vector>

class CEventPattern;
class CModelDefinition;
class QLabel;
class QListWidget;
class QPushButton;

namespace grid { class CLexEdit; }

class CSeqExpressionDlg : public CResizableDialog {
    Q_OBJECT
public:
    // The ten buttons in their order: ( ) + x ! <- Cut Co Pa De.
    enum Button { kOpen, kClose, kOr, kAnd, kNot, kBack, kCut, kCopy, kPaste, kDelete, kButtonCount };

    grid::CLexEdit* ExpressionEdit() const { return edit_; }
    QListWidget* EventList() const { return list_; }
    QLabel* NoteLabel() const { return noteLabel_; }
    QPushButton* GetButton(Button b) const { return buttons_[static_cast<std::size_t>(b)]; }
    const std::string& GetNote() const { return note_; }
    const std::vector<CEventPattern*>& GetAvailableEvents() const { return available_; }
    // The edited text as the controls hold it.
    std::string EditedText() const;

    // Inserts the event of a list row at the caret (the list's double click).
    void InsertEvent(int row);

protected:
    CSeqExpressionDlg(std::string section, QWidget* parent);
    ~CSeqExpressionDlg() override;

    // The fixed patterns, then the sub-setup's from the second one on.
    void SetEvents(const std::vector<std::string>& fixed, const std::vector<CEventPattern*>* events);
    void SetModel(const CModelDefinition* model) { model_ = model; }
    const CModelDefinition* Model() const { return model_; }
    virtual bool IsStateDialog() const = 0;
    virtual QString Title() const = 0;

    void OnInitDialog() override;
    // Reads the controls, sets the note and the expression's colour.
    void Validate();
    // Asks a "continue to edit" question: true on Yes (the caret goes to
    // caret when it is 0 or more), false after cancelling the dialog.
    bool ContinueToEdit(const std::string& question, int caret);

    std::string expression_;
    std::string initial_;

private:
    std::vector<std::unique_ptr<CEventPattern>> fixed_;
    std::vector<CEventPattern*> available_;
    const CModelDefinition* model_ = nullptr;
    std::string note_;
    QColor normalColour_;
    QListWidget* list_;
    grid::CLexEdit* edit_;
    QLabel* noteLabel_;
    std::array<QPushButton*, kButtonCount> buttons_{};
};
