#pragma once
// Message boxes with the program's texts, captions, buttons and icons.
// Tests install a responder that answers in place of the user.

#include <functional>
#include <string>

class QWidget;

namespace uikit {

enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    unsigned type = MB_OK;
};
using MessageBoxResponder = std::function<int(const MessageBoxRequest&)>;

// Shows the box modally; an empty caption is the program's name.
int MessageBox(const std::string& text, const std::string& caption = {}, unsigned type = MB_OK,
               QWidget* parent = nullptr);
// Replaces the responder (empty: real message boxes); returns the previous one.
MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder);

} // namespace uikit
