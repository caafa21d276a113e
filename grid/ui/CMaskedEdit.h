#pragma once
// A masked edit ("09#L?Aa&C" with literals) that types in insert or
// overwrite mode; the Insert key and command 34010 ("&Insert\tIns" in its
// context menu) switch between them. It serves the kit grids' masked cells
// (the grid shows it through SetEditWidget) and any dialog.

#include "grid/CMaskEngine.h"

#include <QLineEdit>

#include <string>

namespace grid {

class CMaskedEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kInsertCommand = 34010;
    explicit CMaskedEdit(QWidget* parent = nullptr);

    // An empty mask switches masking off.
    void SetMask(const std::string& mask);
    const CMaskEngine& Mask() const { return mask_; }
    bool IsOverwrite() const { return overwrite_; }
    void SetOverwrite(bool overwrite) { overwrite_ = overwrite; }
    // Command 34010.
    void OnCommand(int id);
    // Types c at the caret as the mask allows; false when refused.
    bool TypeChar(QChar c);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ApplyMask();
    CMaskEngine mask_;
    bool overwrite_ = false;
    bool updating_ = false;
};

} // namespace grid
