#pragma once
// The hexadecimal answer fields of the command input pane: letters are
// upper-cased and everything but 0-9 and A-F is removed as it is typed or
// pasted (with the refusal beep for a removed character). Typed characters
// are offered to the pane's answer keys first.

#include <QLineEdit>

class CExerciserCommandInputFormView;

class CExerciserHexEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CExerciserHexEdit(QWidget* parent = nullptr);
    void SetPane(CExerciserCommandInputFormView* pane) { pane_ = pane; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Filter();
    CExerciserCommandInputFormView* pane_ = nullptr;
    bool filtering_ = false;
};
