#pragma once
// Modal runs of the program's dialogs. Tests install a responder that acts
// on the shown dialog through its widgets in place of the user.

#include <functional>
#include <optional>

class QDialog;

namespace uikit {

// Called with the dialog shown; a result ends the run with it, nullopt
// runs the dialog's own event loop as without a responder.
using ModalResponder = std::function<std::optional<int>(QDialog&)>;

// The dialog's result (QDialog::Accepted is uikit::IDOK's 1).
int RunModal(QDialog& dialog);
// Replaces the responder (empty: real modal runs); returns the previous one.
ModalResponder SetModalResponder(ModalResponder responder);

} // namespace uikit
