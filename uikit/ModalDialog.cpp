/*
 * Runs a dialog modally, first offering it to a responder kept in a function-local static; with
 * none installed, or one that returns nullopt and leaves the dialog open, exec runs it.
 */
#include "uikit/ModalDialog.h"

#include "uikit/WindowSize.h"

#include <QDialog>

namespace uikit {

namespace {
ModalResponder& ModalResponderSlot() {
    static ModalResponder responder;
    return responder;
}
} // namespace

int RunModal(QDialog& dialog) {
    // Never a sliver of a window, however little the dialog holds.
    dialog.setMinimumSize(dialog.minimumSize().expandedTo(SmallestWindow()));
    // A copy is called, so the responder may replace itself through SetModalResponder while it
    // runs.
    if (ModalResponder responder = ModalResponderSlot()) {
        dialog.setModal(true);
        dialog.show();
        if (std::optional<int> result = responder(dialog)) {
            if (dialog.isVisible()) dialog.done(*result);
            return *result;
        }
        // The responder closed the dialog itself; exec would show it again.
        if (!dialog.isVisible()) return dialog.result();
    }
    return dialog.exec();
}

ModalResponder SetModalResponder(ModalResponder responder) {
    ModalResponder old = std::move(ModalResponderSlot());
    ModalResponderSlot() = std::move(responder);
    return old;
}

} // namespace uikit
