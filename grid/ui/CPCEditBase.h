#pragma once
// The in-cell edit of the packet grid: shown over a cell while it is edited.
// Tab, Enter, the arrows Up and Down and Escape end the edit and say where
// editing continues (Control+Enter in a multi-line cell types a line feed); losing the focus hands the text to the control's
// FinishEdit, and a refusal takes the focus back. Typed characters pass
// through the data source's and the control's OnEditKey first.

#include <QLineEdit>

#include <cstdint>

namespace grid {

class CPacketCtrl;

class CPCEditBase : public QLineEdit {
    Q_OBJECT
public:
    explicit CPCEditBase(QWidget* parent = nullptr);

    void SetControl(CPacketCtrl* ctrl) { ctrl_ = ctrl; }
    CPacketCtrl* Control() const { return ctrl_; }
    int LastKey() const { return lastKey_; }
    bool IsCancelled() const { return cancel_; }
    bool Continues() const { return continue_; }
    // Ends the edit as a focus loss would: FinishEdit with the text and the
    // flags the last key left. False when the control kept the edit open.
    bool Finish();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab and Shift+Tab end the edit instead of moving the focus.
    bool event(QEvent* event) override;
    // Whether a printable character may go into the text; the masked edit
    // tests it against its mask and types it itself (true: handled).
    virtual bool TypeCharacter(QChar c) { return false; }
    virtual void OnFocusGained() {}
    virtual void OnFocusLost() {}
    // Asks the source and then the control about a key; they may change it.
    bool AllowKey(int* key);
    // Where Enter continues, as steps from the edit cell: the next row.
    virtual void EnterStep(int* colStep, int* rowStep) const
    {
        *colStep = 0;
        *rowStep = 1;
    }
    // Whether the edit cell's cell type style marks it multi-line (0x2).
    bool IsMultiLineCell() const;
    // True while a refused finish gives the focus back (the text stays).
    bool RegainingFocus() const { return regaining_; }
    // Ends the edit and continues (or cancels) at the edit cell plus steps.
    void EndByKey(int colStep, int rowStep, bool cancel);

    CPacketCtrl* ctrl_ = nullptr;

private:
    // A typed character, after the source and the control allowed it.
    void TypeAllowed(int character);

    int continueCol_ = -1;
    std::int32_t continueRow_ = -1;
    bool cancel_ = false;
    bool continue_ = false;
    bool finishing_ = false;
    bool regaining_ = false;
    int lastKey_ = 0;
};

} // namespace grid
