#pragma once
// A multi-line text view that can be scrolled, selected and copied but not
// changed from the keyboard: key presses are filtered as the report view's
// were (navigation, function and system keys pass; Ctrl+C copies; every
// other key, Backspace, Space, Delete, letters, digits, keypad and
// punctuation among them, is swallowed).

#include <QPlainTextEdit>

namespace crash {

class CROEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CROEdit(QWidget* parent = nullptr);

    // Whether a key with this Windows virtual-key code passes (Ctrl held or not).
    static bool KeyPasses(int virtualKey, bool ctrl);
    // The virtual-key code of a Qt key event (0 when it has none).
    static int VirtualKeyOf(int qtKey);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace crash
