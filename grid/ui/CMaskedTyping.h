#pragma once
// The typing of the masked edits, shared by the kit grids' masked edit and
// the packet grids' masked edits: characters go in through the mask engine
// at the caret, in insert or overwrite mode; command 34010 ("&Insert\tIns",
// also the Insert key) switches the mode. One instance per edit.

#include "grid/CMaskEngine.h"

#include <QChar>

class QKeyEvent;
class QLineEdit;
class QMenu;

namespace grid {

class CMaskedTyping {
public:
    static constexpr int kInsertCommand = 34010;

    explicit CMaskedTyping(QLineEdit* edit) : edit_(edit) {}

    CMaskEngine& Mask() { return mask_; }
    const CMaskEngine& Mask() const { return mask_; }
    // An empty mask switches masking off; otherwise the text is limited to
    // the mask's positions and rebuilt to fit it.
    void SetMask(const std::string& mask);
    bool IsOverwrite() const { return overwrite_; }
    void SetOverwrite(bool overwrite) { overwrite_ = overwrite; }
    // Command 34010 toggles the mode; true when id was that command.
    bool OnCommand(int id);

    // Types c at the caret as the mask allows, replacing a selection first
    // (a read-only edit takes nothing). False when refused.
    bool TypeChar(QChar c);
    // Rebuilds the text to fit the mask (after a paste or edit).
    void ApplyMask();
    // The Insert key toggles the mode (true: handled). In overwrite mode
    // without a mask, a plain character replaces the one under the caret.
    bool PrepareKey(QKeyEvent* event);
    // Adds the checkable "&Insert\tIns" entry to a context menu.
    void AddToMenu(QMenu* menu);

private:
    QLineEdit* edit_;
    CMaskEngine mask_;
    bool overwrite_ = false;
    bool updating_ = false;
};

} // namespace grid
