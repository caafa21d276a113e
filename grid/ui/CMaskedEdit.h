#pragma once
// A masked edit ("09#L?Aa&C" with literals) that types in insert or
// overwrite mode; the Insert key and command 34010 ("&Insert\tIns" in its
// context menu) switch between them. It serves the kit grids' masked cells
// (the grid shows it through SetEditWidget) and any dialog.

#include "grid/ui/CMaskedTyping.h"

#include <QLineEdit>

#include <string>

namespace grid {

class CMaskedEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kInsertCommand = CMaskedTyping::kInsertCommand;
    explicit CMaskedEdit(QWidget* parent = nullptr);

    // An empty mask switches masking off.
    void SetMask(const std::string& mask) { typing_.SetMask(mask); }
    const CMaskEngine& Mask() const { return typing_.Mask(); }
    bool IsOverwrite() const { return typing_.IsOverwrite(); }
    void SetOverwrite(bool overwrite) { typing_.SetOverwrite(overwrite); }
    // Command 34010.
    void OnCommand(int id) { typing_.OnCommand(id); }
    // Types c at the caret as the mask allows; false when refused.
    bool TypeChar(QChar c) { return typing_.TypeChar(c); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CMaskedTyping typing_{this};
};

} // namespace grid
