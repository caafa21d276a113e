/*
 * Gives a read-only text view that lets only a chosen set of keys through. keyPressEvent turns
 * each Qt key into a Windows virtual-key code with VirtualKeyOf, asks KeyPasses, and then hands
 * the event to QPlainTextEdit or drops it.
 */
#include "crashreport/ui/CROEdit.h"

#include <QKeyEvent>

namespace crash {

CROEdit::CROEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    // Text is set by the program only; the keyboard never changes it.
    setReadOnly(true);
    // setReadOnly sets interaction flags of its own, so this has to follow it.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

bool CROEdit::KeyPasses(int vk, bool ctrl)
{
    if (vk == 'C') return ctrl;
    // The gaps are what matters: 8 Backspace, 32 Space, 46 Delete, 48 to 57 digits and 65 to 90
    // letters fail.
    return (vk >= 0 && vk <= 7) || (vk >= 9 && vk <= 31) || (vk >= 33 && vk <= 45) || vk == 47
           || (vk >= 91 && vk <= 95) || (vk >= 112 && vk <= 183);
}

// F5 gives 112 + 4 = 116, which passes; the default 186 lies above the last passing code, 183.
int CROEdit::VirtualKeyOf(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Menu: return 93;
    default: return 186;   // punctuation and everything else: swallowed
    }
}

void CROEdit::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    if (!KeyPasses(VirtualKeyOf(event->key()), ctrl)) {
        // Accepting a dropped key keeps it from going on to the parent widget.
        event->accept();
        return;
    }
    // Only navigation, selection and copy reach the view, which is read-only besides.
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace crash
