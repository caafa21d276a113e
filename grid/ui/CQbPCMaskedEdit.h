#pragma once
// The in-cell masked edit of the packet editors' packet grids: the packet
// grid's masked edit with insert and overwrite typing (the Insert key, or
// command 34010 "&Insert\tIns" in its context menu, switches). On gaining
// the focus it takes the edit cell's mask and then its text; Enter
// continues in the next column of the row.

#include "grid/ui/CPCMaskedEdit.h"

namespace grid {

class CQbPCMaskedEdit : public CPCMaskedEdit {
    Q_OBJECT
public:
    static constexpr int kInsertCommand = CMaskedTyping::kInsertCommand;
    explicit CQbPCMaskedEdit(QWidget* parent = nullptr);

    bool IsOverwrite() const { return typing_.IsOverwrite(); }
    void SetOverwrite(bool overwrite) { typing_.SetOverwrite(overwrite); }
    // Command 34010 toggles insert and overwrite.
    void OnCommand(int id) { typing_.OnCommand(id); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void EnterStep(int* colStep, int* rowStep) const override
    {
        *colStep = 1;
        *rowStep = 0;
    }
    void OnFocusGained() override;
};

} // namespace grid
